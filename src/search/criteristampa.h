#pragma once
// The criteria of the print selection, kept as plain state with every cascade made
// explicit: category, lock brand, vehicle make, country, transponder, date, novelty.
//
// As in the key search (search/criteribase.h), changes made by the code raise the same
// rules a user's action raises; only the lists, the switch and the restore differ.

#include "platform/engine.h"
#include "search/criteribase.h"
#include "search/querystampa.h"

#include <functional>

namespace ricerca {

class CriteriStampa : public CriteriBase {
public:
    CriteriStampa();

    // Opens the window's own connection anew and returns it (may be null). The
    // category change and the vehicle-make choice read their lists on a fresh one.
    std::function<db::Database*()> apriConnessione;

    // categorie, marche (in the order added, names in upper case), marcheAuto, data,
    // novita: CriteriBase.
    ListaCriterio paesi;
    ListaCriterio tipiTransponder;
    bool transponder = false; // the tick box
    bool transponderAbilitato = false;

    // Activation: on a fresh connection every list is rebuilt (countries,
    // transponders, categories with the first one selected), then the criteria are
    // restored.
    void attiva();

    // --- Actions, by the user or by code ---
    void clickCategorie() override;
    // Choosing a make reads nothing itself; the connection starts over.
    void clickMarcheAuto() override { connessione(); }
    void selezionaPaese(int indice) { paesi.seleziona(indice); }
    void selezionaTipoTransponder(int indice) { tipiTransponder.seleziona(indice); }
    void impostaTransponder(bool spuntato);
    void impostaData(const QString& testo) override;
    void impostaNovita(bool spuntata);

    // The restore of every criterion (reset, emptied date, unticked novelty box).
    void abilitaCriteri() override;

    // The criteria as the print queries read them.
    CriteriStampaSql perStampa() const;

private:
    enum class Innesco { Data, Novita };
    void esclusivo(Innesco innesco);
    db::Database* connessione();
};

} // namespace ricerca

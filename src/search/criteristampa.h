#pragma once
// The criteria of the print selection, kept as plain state with every cascade made
// explicit: category, lock brand, vehicle make, country, transponder, date, novelty.
//
// As in the key search, changes made by the code raise the same rules a user's action
// raises: selecting a list entry runs the list's click when the selection moves,
// changing the date runs its change rule when the text really changes, setting a tick
// box runs its click when its value changes. While the exclusive switch or the restore
// empties the date or unticks the novelty box on purpose, those two rules stay quiet,
// so that the switch is not undone halfway.

#include "platform/engine.h"
#include "search/criteri.h"
#include "search/querystampa.h"

#include <functional>

namespace ricerca {

class CriteriStampa {
public:
    CriteriStampa();

    // Opens the window's own connection anew and returns it (may be null). The
    // category change and the vehicle-make choice read their lists on a fresh one.
    std::function<db::Database*()> apriConnessione;
    // Called by the category change: the arrows of the substitute list stop answering.
    std::function<void()> disabilitaFrecce;

    ListaCriterio categorie;
    ListaCriterio marche; // in the order added, names in upper case
    ListaCriterio marcheAuto;
    ListaCriterio paesi;
    ListaCriterio tipiTransponder;
    bool transponder = false; // the tick box
    bool transponderAbilitato = false;
    CampoCriterio data;
    bool novita = false;
    bool novitaAbilitata = true;

    // Activation: on a fresh connection every list is rebuilt (countries,
    // transponders, categories with the first one selected), then the criteria are
    // restored.
    void attiva();

    // --- Actions, by the user or by code ---
    // `utente`: a choice of the user runs the click also on the entry already selected.
    void selezionaCategoria(int indice, bool utente = false);
    void clickCategorie();
    void selezionaMarcaAuto(int indice, bool utente = false);
    void selezionaMarca(int indice);
    void selezionaPaese(int indice);
    void selezionaTipoTransponder(int indice);
    // The user typed into a list's box: the selection follows an entry of exactly that
    // text (letter case aside), or none.
    void digitaInLista(ListaCriterio& lista, const QString& testo);
    void impostaTransponder(bool spuntato);
    void impostaData(const QString& testo);
    void impostaNovita(bool spuntata);

    // --- Lost focus: a text that names no entry, or no date, does not stay ---
    void esceMarche();
    void escePaesi();
    void esceTipiTransponder();
    void esceData();

    // The restore of every criterion (reset, emptied date, unticked novelty box).
    void abilitaCriteri();

    // The criteria as the print queries read them.
    CriteriStampaSql perStampa() const;

private:
    enum class Innesco { Data, Novita };
    void esclusivo(Innesco innesco);
    void primaCategoria();
    db::Database* connessione();
    void aggiungiDaQuery(db::Database* d, ListaCriterio& lista, const QString& sql, const QString& colonna,
                         bool maiuscolo, bool saltaVuoti);

    int m_silenzio = 0;
};

} // namespace ricerca

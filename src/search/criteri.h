#pragma once
// The criteria of the key search, kept as plain state with every cascade made explicit.
//
// The window mirrors this state in its controls and forwards the user's actions here.
// Changes made by the code raise the same handlers a user's action raises, as the
// catalogue always did:
//   - selecting a list entry runs the list's click, but only when the selection moves;
//   - changing a text field runs its change rule, but only when the text really changes;
//   - ticking or unticking the novelty box runs its click;
//   - selecting a code option runs its click.
// Where the dependent lists must be rebuilt although the selection stays, the code
// calls the category click directly.
//
// While the exclusive switch or the restore empties the other text fields, their own
// change rules stay quiet: emptying a field on purpose must not restore every criterion
// in the middle of the switch (which used to swallow the character just typed when
// another field held a pasted text).

#include "search/criteribase.h"
#include "search/sqlricerca.h"

namespace ricerca {

class Criteri : public CriteriBase {
public:
    Criteri() { marche.ordinata = true; }

    // The connection the lists are read from (the window's own); may be null.
    void impostaDatabase(db::Database* database) { m_db = database; }

    // categorie, marche (sorted), marcheAuto, data, novita: CriteriBase.
    ListaCriterio modelli;
    CampoCriterio codice;
    CampoCriterio comparativo;
    bool opzCompleto = false; // which option is selected
    bool opzioniAbilitate = false;
    bool campoCompleto = false;

    // --- The window's lifecycle ---
    // Activation: options disabled, the four lists emptied, the categories loaded,
    // then the reset's criteria part (AbilitaCriteri).
    void attiva();

    // --- Actions, by the user or by code ---
    void clickCategorie() override;
    void clickMarcheAuto() override;
    void selezionaModello(int indice) { modelli.seleziona(indice); }
    void impostaData(const QString& testo) override { regolaTesto(data, Innesco::Data, testo); }
    void impostaCodice(const QString& testo) { regolaTesto(codice, Innesco::Codice, testo); }
    void impostaComparativo(const QString& testo) { regolaTesto(comparativo, Innesco::Comparativo, testo); }
    void impostaNovita(bool spuntata);
    void selezionaOpzione(bool completo);

    void abilitaCriteri() override;

    // The criteria as the search reads them.
    CriteriSql perRicerca() const;

private:
    enum class Innesco { Codice, Comparativo, Data, Novita };
    void regolaTesto(CampoCriterio& campo, Innesco innesco, const QString& testo);
    void esclusivo(Innesco innesco);
    void svuotaCampo(CampoCriterio& campo, Innesco innesco);

    db::Database* m_db = nullptr;
};

} // namespace ricerca

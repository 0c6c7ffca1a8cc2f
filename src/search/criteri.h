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

#include "platform/engine.h"
#include "search/sqlricerca.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <functional>

namespace ricerca {

// Colours of the criteria fields (Windows colour values).
inline constexpr qint32 Bianco = 16777215; // enabled
inline constexpr qint32 Grigio = 13421772; // disabled

// A drop-down list whose text the user may also edit.
struct ListaCriterio {
    QStringList voci;
    QVector<QVariant> dati; // item data, one per entry
    int indice = -1;        // selected entry, -1 for none
    QString testo;          // the text in the list's box
    bool abilitata = true;
    qint32 colore = Bianco;
    bool ordinata = false; // keeps its entries sorted by text, ignoring case

    // Empties entries, selection and text.
    void svuota();
    // Adds an entry (in order for a sorted list) and returns its index. The selection
    // stays on the entry it was on.
    int aggiungi(const QString& voce, const QVariant& dato = {});
    QVariant datoScelto() const { return indice >= 0 && indice < dati.size() ? dati[indice] : QVariant(); }
};

// Selects entry `indice` and puts its text in the box; an index outside the list
// changes nothing. Raises no click: each caller decides whether the selection moved.
void seleziona(ListaCriterio& lista, int indice);

// The vehicle-key categories (2, 7 and 8), listed by vehicle make. False for no
// category (an empty or Null identifier).
bool eVeicolo(const QVariant& id);

struct CampoCriterio {
    QString testo;
    bool abilitato = true;
    qint32 colore = Bianco;
};

class Criteri {
public:
    Criteri() { marche.ordinata = true; }

    // The connection the lists are read from (the window's own); may be null.
    void impostaDatabase(db::Database* database) { m_db = database; }
    // Called by the category click: the jump arrows of the substitute panel are disabled.
    std::function<void()> disabilitaFrecce;

    ListaCriterio categorie;
    ListaCriterio marche; // sorted
    ListaCriterio marcheAuto;
    ListaCriterio modelli;
    CampoCriterio data;
    CampoCriterio codice;
    CampoCriterio comparativo;
    bool novita = false;
    bool novitaAbilitata = true;
    bool opzCompleto = false; // which option is selected
    bool opzioniAbilitate = false;
    bool campoCompleto = false;

    // --- The window's lifecycle ---
    // Activation: options disabled, the four lists emptied, the categories loaded,
    // then the reset's criteria part (AbilitaCriteri).
    void attiva();

    // --- Actions, by the user or by code ---
    // Selecting an entry runs the list's click when the selection moves; a choice of
    // the user (`utente`) runs it also on the entry already selected.
    void selezionaCategoria(int indice, bool utente = false);
    void clickCategorie();
    void selezionaMarcaAuto(int indice, bool utente = false);
    void clickMarcheAuto();
    void selezionaMarca(int indice);
    void selezionaModello(int indice);
    // The user typed into a list's box: the text changes, the selection follows an
    // entry of exactly that text (ignoring case), or none.
    void digitaInLista(ListaCriterio& lista, const QString& testo);
    void impostaData(const QString& testo);
    void impostaCodice(const QString& testo);
    void impostaComparativo(const QString& testo);
    void impostaNovita(bool spuntata);
    void selezionaOpzione(bool completo);

    // --- Lost focus ---
    void esceMarche();
    void esceModelli();
    void esceData();

    void abilitaCriteri();

    // The criteria as the search reads them.
    CriteriSql perRicerca() const;

private:
    enum class Innesco { Codice, Comparativo, Data, Novita };
    void regolaTesto(CampoCriterio& campo, Innesco innesco, const QString& testo);
    void esclusivo(Innesco innesco);
    void svuotaCampo(CampoCriterio& campo, Innesco innesco);
    void primaCategoria();
    void aggiungiDaQuery(ListaCriterio& lista, const QString& sql, const QString& colonna, bool saltaVuoti);

    db::Database* m_db = nullptr;
    int m_silenzio = 0; // > 0 while the switch or the restore empties fields
};

} // namespace ricerca

#pragma once
// What the key search's criteria and the print selection's criteria share: the
// category, lock-brand and vehicle-make lists, the date box and the novelty box, the
// way the lists are filled, and how a list answers a pick, typing and being left.
//
// Changes made by the code raise the same rules a user's action raises: selecting a
// list entry runs the list's click when the selection moves (a user's pick also on the
// entry already selected); the date rule and the novelty rule run when the value
// really changes. While a switch or a restore empties fields on purpose (`silenzio`),
// those rules stay quiet, so that the switch is not undone halfway.

#include "core/listacriterio.h"
#include "platform/engine.h"
#include "search/sqlricerca.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <utility>

namespace ricerca {

// The colours of the criteria fields under the names the search code uses.
inline constexpr qint32 Bianco = ColoreBianco;
inline constexpr qint32 Grigio = ColoreGrigio;

// The vehicle-key categories (2, 7 and 8), listed by vehicle make. False for no
// category (an empty or Null identifier).
bool eVeicolo(const QVariant& id);

struct CampoCriterio {
    QString testo;
    bool abilitato = true;
    qint32 colore = Bianco;
};

class CriteriBase {
public:
    virtual ~CriteriBase() = default;

    // Called by the category click: the jump arrows of the substitute panel stop answering.
    std::function<void()> disabilitaFrecce;

    ListaCriterio categorie;
    ListaCriterio marche;
    ListaCriterio marcheAuto;
    CampoCriterio data;
    bool novita = false;
    bool novitaAbilitata = true;

    // --- A list, as the user handles it ---
    // The user picked entry `i`: the list's click runs, also on the entry already selected.
    void scegli(ListaCriterio& lista, int i);
    // The user typed into the list's box.
    void digita(ListaCriterio& lista, const QString& testo) { lista.digita(testo); }
    // The guard of a list the focus left: a text that names no entry goes back to the
    // first entry (an empty list only loses its text). The lists guarded this way have
    // no click of their own, so nothing else runs.
    void lascia(ListaCriterio& lista) { lista.lascia(); }

    // Selecting an entry by code: the click runs when the selection moves, or always
    // for the user's own choice (`utente`).
    void selezionaCategoria(int indice, bool utente = false);
    void selezionaMarcaAuto(int indice, bool utente = false);
    void selezionaMarca(int indice) { marche.seleziona(indice); }
    // The jump to a brand of the substitute panel: selects the entry of that exact
    // text; false when the list holds none.
    bool selezionaMarca(const QString& testo);

    virtual void clickCategorie() = 0;
    virtual void clickMarcheAuto() {}
    virtual void abilitaCriteri() = 0;

    // The date box is left: a text that is no date is emptied (which restores).
    void esceData();
    virtual void impostaData(const QString& testo) = 0;

    // Adds to `lista` the column `colonna` of each row of `sql` (upper-cased with
    // `maiuscolo`), with the column `chiave`, when named, as item data. A Null value adds
    // no entry, nor an empty one with `saltaVuoti`. The engine's fault when the rows
    // could not be read (none otherwise).
    static db::Fault aggiungiDaQuery(db::Database* d, ListaCriterio& lista, const QString& sql, const QString& colonna,
                                     bool maiuscolo, bool saltaVuoti, const QString& chiave = {});

    // The first fault of the file (guasti::eGuastoDelFile) that left a list short since
    // the last call, which takes it: the window tells it, for a list the catalogue
    // refused (locked, damaged, a saved query too large to read or refused by the
    // engine) is not a catalogue without entries.
    db::Fault prendiGuasto() { return std::exchange(m_guasto, db::Fault()); }

protected:
    // What a change of the date box or of the novelty box sets off.
    enum class Regola { Nessuna, Esclusivo, Ripristino };
    Regola cambiaTesto(CampoCriterio& campo, const QString& testo);
    Regola cambiaSpunta(bool& spunta, bool valore);

    // Selects the first category, or runs its click again when it is already selected,
    // so the dependent lists are rebuilt in either case.
    void primaCategoria();
    // The categories (not category 6) in ORDINE order, names in upper case; a row whose
    // name is Null adds an empty entry, or none with `saltaNulli`.
    void caricaCategorie(db::Database* d, bool saltaNulli);
    // " TOUTES", the brands of the category, then its alternative names; entry 0 selected.
    void riempiMarche(db::Database* d, const QVariant& idCategoria, bool maiuscolo);
    // " TOUTES" then the category's vehicle makes, none empty.
    void riempiMarcheAuto(db::Database* d, qint64 idCategoria);
    // Runs the rule a change set off: the exclusive switch, or the restore.
    void segui(Regola regola, const std::function<void()>& esclusivo);

    // Keeps `guasto` when it is the first fault of the file since prendiGuasto.
    void nota(const db::Fault& guasto);

    int m_silenzio = 0; // > 0 while a switch or the restore empties fields

private:
    db::Fault m_guasto;
};

} // namespace ricerca

#pragma once
// The personal list behind the window `ListaPers`: the connection opened at each
// activation, the list read through the saved query QLISTA, its pages, and every
// change the user makes (a tick, a hook number, whole groups, deletion), written to
// LISTA at once.
//
// The window shows what this class holds. Building a page only reads: a value is
// written only when the user changes it. After a statement that changes many rows the
// list is read again, so every page shows what LISTA holds.

#include "personal_list/impaginazione.h"
#include "platform/engine.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <memory>

namespace listapers {

// The list in the order the pages show it.
QString SQLLista();

// One entry of the list as QLISTA gives it.
struct Voce {
    QString categoria;        // CATEGORIACAT: grouping key of the category headers
    QString categoriaLingua;  // CATEGORIACAT + the build's language code: the header's caption
    QVariant idCategoria;     // IDCATEGORIACAT (Null when the row has none)
    QString marca;            // MARCA
    QString profilo;          // PROFILO: also the name of the profile picture
    QString codice;           // CODICE, empty when Null
    bool selezionato = false; // SELEZIONATO
};

// The longest hook number LISTA keeps.
inline constexpr int LunghezzaCodice = 4;

class ListaPersonale {
public:
    ListaPersonale() = default;
    ~ListaPersonale();
    ListaPersonale(const ListaPersonale&) = delete;
    ListaPersonale& operator=(const ListaPersonale&) = delete;

    // Activation: releases the previous connection, opens one on the database and reads
    // the list. False when the database or the list cannot be opened (the list is then
    // empty).
    bool apri(const QString& percorsoDb);
    // Reads the list again from the database and counts its pages.
    bool rileggi();

    const QVector<Voce>& voci() const { return m_voci; }
    bool vuota() const { return m_voci.isEmpty(); }
    // The first entry of each page: Segnalibri()[p - 1] opens page p.
    const QVector<int>& Segnalibri() const { return m_inizi; }
    int NPagine() const { return int(m_inizi.size()); }
    // Page p (from 1); an empty page outside 1..NPagine.
    Pagina pagina(int p) const;

    // --- Changes of one entry, written through the updatable list ---
    // An entry that another program changed or deleted since the list was read is not
    // written, nor is any other (the fault's kind is Changed): the list is then read
    // again, so that voci() and the pages show what LISTA holds now.
    // SELEZIONATO of entry `voce` (index in voci()).
    bool salvaSelezione(int voce, bool selezionato);
    // CODICE of entry `voce`; the empty text is stored as such. A text longer than 4
    // characters is not stored (false).
    bool salvaCodice(int voce, const QString& testo);

    // --- Changes of many entries; the list is read again afterwards ---
    bool selezionaTutti(bool selezionato);
    // Every entry of a category (on every page and of every brand). `idCategoria` is the
    // category header's id as text; one that is not a whole number selects nothing.
    bool selezionaCategoria(const QString& idCategoria, bool selezionato);
    // Every entry of a category and brand; the brand compares without regard to case.
    bool selezionaMarca(const QString& idCategoria, const QString& marca, bool selezionato);

    // True when LISTA holds a ticked entry.
    bool ciSonoSelezionati();
    // Deletes the ticked entries and reads the list again.
    bool eliminaSelezionati();

    // The engine's fault of the last open, edit or statement that failed (none when it
    // succeeded), so that a fault of the file can be told to the user.
    const db::Fault& ultimoGuasto() const { return m_guasto; }

private:
    bool esegui(const QString& sql);
    bool posiziona(int voce);
    // Writes `valore` into `campo` of entry `voce`; false, with the fault, when it failed.
    bool salvaCampo(int voce, const QString& campo, const QVariant& valore);
    void carica();

    db::Fault m_guasto;
    std::unique_ptr<db::Database> m_db;
    std::unique_ptr<db::Recordset> m_rs;
    QVector<Voce> m_voci;
    QVector<Chiavi> m_chiavi;
    QVector<int> m_inizi;
};

// --- Statements and hand-off texts -------------------------------------------------------

QString sqlSelezionaTutti(bool selezionato);
// Empty when the id is not a whole number.
QString sqlSelezionaCategoria(const QString& idCategoria, bool selezionato);
QString sqlSelezionaMarca(const QString& idCategoria, const QString& marca, bool selezionato);
QString sqlTestSelezione();
QString sqlEliminaSelezionati();

// The print of the list through the generator: entries outside the vehicle categories
// by lock brand, those of categories 2, 7 and 8 by car make.
QString stampaQuerySQL();
QString stampaQuerySQL2();
QString stampaNomePDF();

// The picture of a cell: the profile picture when it exists, otherwise the blank
// picture. Empty when neither exists.
QString fileImmagine(const QString& percorsoProfili, const QString& percorsoThumb, const QString& profilo);

} // namespace listapers

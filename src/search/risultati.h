#pragma once
// The search itself, the result table RISRICERCA with its ticks, and the result pages.
//
// The search empties RISRICERCA and fills it with one INSERT ... SELECT (or, for a
// competitor code, two of them and a removal of duplicates through QDuplicati), then
// opens the on-screen result on QRISRICERCA. The database does the grouping; the
// program reads no row of QRICERCA itself.
//
// Pages hold five results. A page reads only its own rows: it moves to the page by
// position from the first row.

#include "platform/engine.h"
#include "search/sqlricerca.h"

#include "core/guasti.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <memory>

namespace ricerca {

// Runs the search with these criteria on `db` and opens the on-screen result, moved to
// its last row and back so that its row count is complete. Every statement the
// database refuses is skipped; a refused INSERT leaves an empty result. Null only when
// the result itself cannot be opened. A fault of the file (busy, damaged, a write
// refused) is kept in `guasto` when given: the result is then not the search's.
// An insert the work table refuses as a whole (a value longer than its field) is made
// again a row at a time, each text cut to its field's size; a row still refused is
// passed over alone and counted in `righeSaltate` when given.
std::unique_ptr<db::Recordset> CercaProdotti(db::Database& db, const CriteriSql& criteri,
                                             guasti::PrimoGuasto* guasto = nullptr, int* righeSaltate = nullptr);

// The rows of an "INSERT INTO table ( columns ) SELECT ..." copied one at a time, each
// text cut to its field's size; a row still refused is passed over alone. Returns the
// rows passed over, -1 when the statement is not of that form or its rows cannot be
// read (a fault of the file is kept in `guasto`).
int copiaRigaPerRiga(db::Database& db, const QString& insert, guasti::PrimoGuasto& guasto);

// Opens the on-screen result (QRISRICERCA) and completes its row count; the second form
// with a text of the same rows and order (sqldiretta.h).
std::unique_ptr<db::Recordset> apriRisultati(db::Database& db);
std::unique_ptr<db::Recordset> apriRisultati(db::Database& db, const QString& sql);
// Re-reads the on-screen result after a change made by SQL, keeping its row count complete.
void rileggi(db::Recordset& risultati);

// The tick of one result, found by its key. False when the row is not found or the
// change is refused; nothing changes then.
bool impostaSpunta(db::Recordset& risultati, qint64 idRisultato, bool spuntata);
// Ticks or unticks every result, on every page (also those already in the personal
// list), and re-reads the on-screen result.
void spuntaTutti(db::Database& db, db::Recordset& risultati, bool spuntati, guasti::PrimoGuasto* guasto = nullptr);
// Appends the ticked results to the personal list (QAGGLISTA) and re-reads the result.
// The ticks stay.
void aggiungiALista(db::Database& db, db::Recordset& risultati, guasti::PrimoGuasto* guasto = nullptr);

// --- Pages ---

inline constexpr int RisultatiPerPagina = 5;

int numeroPagine(int righe);
// "2 / 3" for page 1 of 12 rows.
QString contatore(int pagina, int righe);
// Left edges (twips) of the n columns of a page across the band of 7500 twips that
// starts `inizioBanda` twips from the strip's left edge (870 in the search window,
// 780 in the print selection); the gap is rounded half to even.
QVector<int> inizioColonne(int n, int inizioBanda);

// One result of a page.
struct Risultato {
    qint64 id = 0; // IDRISRICERCA (0 when the result carries no key)
    QString profilo;
    QString marca;
    QVariant frontale;
    qint64 idCategoria = 0;
    bool inLista = false; // LISTA not Null
    bool selezionato = false;
};

struct Pagina {
    QVector<Risultato> risultati; // 0..5
    QString contatore;
    bool indietro = false; // PSx shown
    bool avanti = false;   // PDx shown
    QString sqlMarche;     // brands of the page, for the substitute panel
};

// Reads page `pagina` of a result whose row count is `righe`.
Pagina leggiPagina(db::Recordset& risultati, int pagina, int righe);

// Thumbnail file of a result: \Img\Thumb\<FRONTALE>.JPG (empty when the value makes no
// safe file name). A thumbnail that cannot be loaded shows the blank picture fileVuoto().
QString fileMiniatura(const QVariant& frontale);
QString fileVuoto();

} // namespace ricerca

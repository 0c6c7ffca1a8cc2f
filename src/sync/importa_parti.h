#pragma once
// The three steps of storing a page of rows (ImportaRighe), apart so that each can be
// checked alone: reading the page's rows and keys, planning the one statement that
// reads the stored rows the page names, and writing the rows into the table.

#include "platform/engine.h"

#include <QString>
#include <QStringView>
#include <QVector>

namespace sinc::importa {

// One row of a page: its first pair (the key) and the whole row, as views of the page.
struct Riga {
    QStringView chiaveNome;
    QStringView chiaveValore;
    double chiave = 0; // the key read as a number (not for FOTOCOPY)
    QStringView coppie;
};

struct Pagina {
    QVector<Riga> righe;
    QVector<double> chiavi; // the rows' keys in order, each once
    QVector<double> doppie; // the keys that more than one row carries, in order
    QStringView nomeChiave; // the key column named by the first row with a valid key
};

// The rows of `testo` from `inizio` up to its last CR LF; what follows it is no row. A
// row without a complete key pair is left out, and so, but for FOTOCOPY, is a row whose
// key is not a number.
Pagina leggiPagina(QStringView testo, qsizetype inizio, bool fotocopy);

// The statement that reads the stored rows of `def` the page names, looked up once for
// the whole page by its key column: none for FOTOCOPY (always added) or a key column
// the table lacks; a list of the keys for a short page, else the ranges of its keys.
struct Piano {
    QString fonte;
    const db::FieldDef* campoChiave = nullptr; // within `def`
};
Piano pianoRicerche(const db::TableDef& def, const Pagina& pagina, bool fotocopy);

// Writes the page's rows through `rs` (opened on the plan's statement, in the caller's
// transaction): a row whose key is stored edits it, any other is added; a row that
// cannot be saved is lost alone. False when the database itself failed, which fails
// the page; `guasto` then holds that fault.
bool scriviRighe(db::Database& db, const db::TableDef& def, bool fotocopy, const Pagina& pagina, const Piano& piano,
                 db::Recordset& rs, db::Fault* guasto = nullptr);

} // namespace sinc::importa

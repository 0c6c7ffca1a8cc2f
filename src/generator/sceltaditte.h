#pragma once
// The choice of the print-layout dialog frmComparativi2: the competitor companies the
// user may put into the cross-reference columns, which of them are chosen and in
// which column order, and the limit of three columns ("CODE" takes one of them).

#include "platform/engine.h"

#include <QString>
#include <QVector>

namespace generator {

// One company of the list, in the company query's order.
struct VoceDitta {
    QString nome; // upper case
    bool scelta = false;
};

class SceltaDitte {
public:
    // The company list of the dialog: one entry per row of
    //   SELECT DITTA, ORDINE FROM QCOMPARATIVI WHERE (NOT DITTA IS NULL) AND NOT
    //   (DITTA LIKE 'VOSTREL') GROUP BY DITTA, ORDINE ORDER BY ORDINE ASC
    // in that order, none chosen (a company with two ORDINE values is listed twice).
    // A list that cannot be read is empty: only the substitute-brand layout, which
    // needs no company, can then be printed.
    void carica(db::Database* db);

    // No company chosen, three columns allowed.
    void azzera();

    // The limit: 3 columns, or 2 companies beside "CODE".
    void impostaCodice(bool codice) { MaxScelte = codice ? 2 : 3; }

    // The entries not chosen, in list order (what LComp shows).
    QVector<int> disponibili() const;
    // The chosen entries in column order (what lstSelected shows).
    const QVector<int>& scelte() const { return scelte_; }

    // Chooses entry `voce` as the last column. Refused when it is chosen already, does
    // not exist, or the limit is reached.
    bool aggiungi(int voce);
    // Gives back the company in column `posizione` (0-based).
    bool rimuovi(int posizione);
    // Swaps column `posizione` with the one above (verso -1) or below (+1); nothing
    // happens at the ends.
    bool sposta(int posizione, int verso);

    // The chosen companies' names in column order.
    QStringList nomiScelti() const;

    // The caption of the chosen list: text 123 with " (n / max)".
    QString didascaliaScelte() const;

    QVector<VoceDitta> ElencoDitte;
    qint16 NumScelte = 0;
    qint16 MaxScelte = 3;

private:
    QVector<int> scelte_;
};

} // namespace generator

/*
 * Keeps an ordered choice of companies as indices into the loaded list. The scelta flags, scelte_
 * and NumScelte describe the same choice, so azzera, aggiungi and rimuovi change them together. An
 * argument named voce indexes ElencoDitte, while posizione indexes scelte_.
 */
#include "generator/sceltaditte.h"

#include "core/testi.h"

namespace generator {

void SceltaDitte::carica(db::Database* db)
{
    ElencoDitte.clear();
    // Comes before the database check, so a failed load also drops the old choice, whose indices
    // would point into the cleared list.
    azzera();
    if (!db)
        return;
    auto rs = db->openRecordset(QStringLiteral(
                                    "SELECT DITTA, ORDINE FROM QCOMPARATIVI WHERE (NOT DITTA IS NULL) AND NOT "
                                    "(DITTA LIKE 'VOSTREL') GROUP BY DITTA, ORDINE ORDER BY ORDINE ASC"),
                                db::dbOpenSnapshot);
    if (!rs)
        return;
    for (; !rs->eof(); rs->moveNext())
        ElencoDitte.push_back({rs->value(QStringLiteral("DITTA")).toString().toUpper(), false});
}

void SceltaDitte::azzera()
{
    for (VoceDitta& v : ElencoDitte)
        v.scelta = false;
    scelte_.clear();
    NumScelte = 0;
    // This also undoes impostaCodice(true): the limit of 2 has to be set again after carica or
    // azzera.
    MaxScelte = 3;
}

QVector<int> SceltaDitte::disponibili() const
{
    QVector<int> r;
    for (int i = 0; i < ElencoDitte.size(); ++i)
        if (!ElencoDitte[i].scelta)
            r.push_back(i);
    return r;
}

bool SceltaDitte::aggiungi(int voce)
{
    if (voce < 0 || voce >= ElencoDitte.size() || ElencoDitte[voce].scelta || NumScelte >= MaxScelte)
        return false;
    ElencoDitte[voce].scelta = true;
    scelte_.push_back(voce);
    ++NumScelte;
    return true;
}

bool SceltaDitte::rimuovi(int posizione)
{
    if (posizione < 0 || posizione >= scelte_.size())
        return false;
    // The flag is cleared while posizione still names this entry: with scelte_ holding 4, 1, 6,
    // removing position 1 frees entry 1 and shifts 6 into its place.
    ElencoDitte[scelte_[posizione]].scelta = false;
    scelte_.remove(posizione);
    --NumScelte;
    return true;
}

bool SceltaDitte::sposta(int posizione, int verso)
{
    const int altra = posizione + verso;
    if (posizione < 0 || posizione >= scelte_.size() || altra < 0 || altra >= scelte_.size())
        return false;
    // Only the column order changes, so flags and count stay as they are.
    std::swap(scelte_[posizione], scelte_[altra]);
    return true;
}

QStringList SceltaDitte::nomiScelti() const
{
    QStringList r;
    for (int v : scelte_)
        r << ElencoDitte[v].nome;
    return r;
}

QString SceltaDitte::didascaliaScelte() const
{
    return TestoRisorsa(123) + QStringLiteral(" (") + QString::number(NumScelte) + QStringLiteral(" / ")
           + QString::number(MaxScelte) + QStringLiteral(")");
}

} // namespace generator

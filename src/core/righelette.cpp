/*
 * Copies a query's remaining rows into one flat array, so they can be walked and read by column
 * name once the record set is gone.
 */
#include "core/righelette.h"

#include "platform/engine.h"

std::unique_ptr<RigheLette> RigheLette::da(db::Recordset* rs)
{
    if (!rs)
        return nullptr;
    auto out = std::make_unique<RigheLette>();
    const int n = rs->fieldCount();
    for (int c = 0; c < n; ++c) {
        out->colonne_ << rs->fieldName(c);
        out->prima_.push_back(c);
        // Columns ID, Nome, id give prima_ 0, 1, 0: the last points back to the first.
        for (int k = 0; k < c; ++k)
            if (out->colonne_[k].compare(out->colonne_[c], Qt::CaseInsensitive) == 0) {
                out->prima_.back() = k;
                break;
            }
    }
    // Leaves the caller's set at its end.
    for (; !rs->eof(); rs->moveNext()) {
        for (int c = 0; c < n; ++c)
            out->valori_.push_back(rs->value(c));
        ++out->righe_;
    }
    return out;
}

db::Esito<std::unique_ptr<RigheLette>> RigheLette::leggi(db::Database& database, const QString& sql)
{
    const std::unique_ptr<db::Recordset> rs = database.openRecordset(sql, db::dbOpenForwardOnly);
    if (!rs)
        return database.lastFault();
    return da(rs.get());
}

int RigheLette::fieldIndex(const QString& nome) const
{
    // Nearly always spelt as the query spells it: a plain comparison finds it.
    for (int c = 0; c < colonne_.size(); ++c)
        if (colonne_[c] == nome)
            return prima_[std::size_t(c)];
    // Scanning upwards already meets the first of equal names, so prima_ is not needed here.
    for (int c = 0; c < colonne_.size(); ++c)
        if (colonne_[c].compare(nome, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QVariant RigheLette::value(int colonna) const
{
    // The -1 that fieldIndex gives for an unknown name ends here as Null.
    if (colonna < 0 || colonna >= colonne_.size() || eof())
        return QVariant();
    // With 3 columns, row 2, column 1 is at 2 * 3 + 1 = 7.
    return valori_[riga_ * std::size_t(colonne_.size()) + std::size_t(colonna)];
}

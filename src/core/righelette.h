#pragma once
// The rows of a query read into memory, with a place to walk them as a record set is
// walked: what a thread that reads with a connection of its own hands to another (a
// record set belongs to its connection's thread, and a connection to the thread that
// opened it). Column names are found as the record set finds them: in any case, the
// first of a name.

#include "platform/esito.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace db {
class Database;
class Recordset;
} // namespace db

class RigheLette {
public:
    // Every row of `rs` from its current one; null when there is no set.
    static std::unique_ptr<RigheLette> da(db::Recordset* rs);
    // Every row of `sql`, read forward on `database`; the connection's fault when the
    // statement cannot be run.
    static db::Esito<std::unique_ptr<RigheLette>> leggi(db::Database& database, const QString& sql);

    bool eof() const { return riga_ >= righe_; }
    void moveNext() { ++riga_; }
    void moveFirst() { riga_ = 0; }
    int recordCount() const { return int(righe_); }
    int fieldCount() const { return int(colonne_.size()); }
    int fieldIndex(const QString& nome) const;
    // Null for a column not there or when no row is current.
    QVariant value(int colonna) const;
    QVariant value(const QString& nome) const { return value(fieldIndex(nome)); }

private:
    QStringList colonne_;
    std::vector<int> prima_;       // by column: the first column of the same name in any case
    std::vector<QVariant> valori_; // row after row
    std::size_t righe_ = 0;
    std::size_t riga_ = 0;
};

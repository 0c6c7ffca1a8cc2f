#include "platform/engine_misura.h"

#include <QByteArray>
#include <QString>

#include <atomic>

namespace db {

namespace {

constexpr qint64 kDefaultRows = 2'000'000;
constexpr qint64 kDefaultBytes = qint64(512) << 20;

std::atomic<qint64> budgetRows{kDefaultRows};
std::atomic<qint64> budgetBytes{kDefaultBytes};
std::atomic<qint64> rowsRead{0};

// What a value holds beside its slot: the characters of a text, the bytes of a blob,
// each with the header and the rounding of its own block.
qint64 heldBytes(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QString:
        return 32 + 2 * qint64(static_cast<const QString*>(v.constData())->size());
    case QMetaType::QByteArray:
        return 32 + qint64(static_cast<const QByteArray*>(v.constData())->size());
    default:
        return 0;
    }
}

} // namespace

void setRecordsetBudget(RecordsetBudget budget)
{
    budgetRows.store(budget.rows > 0 ? budget.rows : kDefaultRows, std::memory_order_relaxed);
    budgetBytes.store(budget.bytes > 0 ? budget.bytes : kDefaultBytes, std::memory_order_relaxed);
}

RecordsetBudget recordsetBudget()
{
    return {budgetRows.load(std::memory_order_relaxed), budgetBytes.load(std::memory_order_relaxed)};
}

qint64 recordsetRowsRead() { return rowsRead.load(std::memory_order_relaxed); }

Esito<bool> hasRows(Database& database, const QString& source)
{
    bool found = false;
    if (!database.forEachRow(source, {}, [&found](const QVariantList&) {
            found = true;
            return false; // one row says it all
        }))
        return database.lastFault();
    return found;
}

Esito<void> fitsRecordset(Database& database, const QString& source)
{
    std::optional<detail::RowCost> cost;
    Fault tooLarge;
    const bool read = database.forEachRow(
        source, [&cost](const QStringList& names, const QVector<int>&) { cost.emplace(int(names.size()), 0); },
        [&](const QVariantList& values) {
            for (const QVariant& v : values)
                cost->hold(v);
            return cost->endRow(&tooLarge);
        });
    if (!tooLarge.none())
        return tooLarge;
    if (!read)
        return database.lastFault();
    return {};
}

namespace detail {

RowCost::RowCost(int columns, int rowids)
    : m_perRow(qint64(columns) * qint64(sizeof(QVariant)) + qint64(rowids) * qint64(sizeof(qint64))
               + qint64(sizeof(quint32)) + qint64(sizeof(qsizetype))),
      m_budget(recordsetBudget())
{
}

void RowCost::hold(const QVariant& value) { m_bytes += heldBytes(value); }

bool RowCost::endRow(Fault* err)
{
    rowsRead.fetch_add(1, std::memory_order_relaxed);
    ++m_rows;
    m_bytes += m_perRow;
    if (m_rows <= m_budget.rows && m_bytes <= m_budget.bytes)
        return true;
    *err = Fault::said(QStringLiteral("The result is too large to be read: it passes the program's limit of %1 rows "
                                      "or %2 MB (a saved query may join tables without a condition).")
                           .arg(m_budget.rows)
                           .arg(m_budget.bytes / (1024 * 1024)),
                       ErrorKind::TooLarge);
    return false;
}

} // namespace detail
} // namespace db

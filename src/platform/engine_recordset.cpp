// Record sets: every row is read when the set opens (and on requery), so no SQLite
// statement stays active between calls and other connections can always write; a
// result that passes the budget of engine_misura.h fails instead of filling memory.
// Edits go straight to the base rows, found by the rowids that the translator carries
// through each level of saved-query expansion. A rowid alone does not make a row the
// one that was read: another program may delete it and insert another under the same
// rowid. So an edit or a deletion reaches its base row only while the row still holds
// every value the set read from it, and fails (ErrorKind::Changed) otherwise.

#include "platform/engine_conn.h"
#include "platform/engine_misura.h"
#include "platform/jetsql.h"

#include <QHash>
#include <QSet>
#include <QVector>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace db::detail {
namespace {

struct Column {
    QString name;
    int type = 0;       // Jet type code; 0 until a value tells
    int size = 0;       // text: the field's size from its declaration (0 = unknown)
    int result = -1;    // index in the SQLite result
    QString baseTable;  // origin table (as stored), empty for an expression
    QString baseColumn; // origin column
    int rid = -1;       // index into Row::rids of the origin table's rowid, -1 when none
    int first = -1;     // the first column whose name matches this one's in any case
};

// A growing array kept in blocks of a fixed, moderate size. A large set never asks for
// one huge block: the C library serves those as fresh memory mappings and gives them
// back when freed, so each large set paid a page fault for every page of its values
// again (several times the work of reading the rows on a busy machine).
// Elements past size() always hold T(): a block is made of them, and erase resets the
// places it leaves.
template <typename T> class Blocks {
public:
    static constexpr int kShift = 11; // 2048 elements per block (64 KiB of QVariant)
    static constexpr qsizetype kBlock = qsizetype(1) << kShift;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    T& operator[](qsizetype i) { return m_blocks[size_t(i >> kShift)][i & (kBlock - 1)]; }
    const T& operator[](qsizetype i) const { return m_blocks[size_t(i >> kShift)][i & (kBlock - 1)]; }
    void clear()
    {
        m_blocks.clear();
        m_size = 0;
    }
    // Grows to n elements; the new ones hold T().
    void grow(qsizetype n)
    {
        while (qsizetype(m_blocks.size()) * kBlock < n)
            m_blocks.push_back(std::make_unique<T[]>(size_t(kBlock)));
        m_size = std::max(m_size, n);
    }
    template <typename V> T& push_back(V&& v)
    {
        if (m_size == qsizetype(m_blocks.size()) * kBlock)
            m_blocks.push_back(std::make_unique<T[]>(size_t(kBlock)));
        T& x = (*this)[m_size++];
        x = std::forward<V>(v);
        return x;
    }
    void erase(qsizetype pos, qsizetype n)
    {
        for (qsizetype i = pos; i + n < m_size; ++i)
            (*this)[i] = std::move((*this)[i + n]);
        for (qsizetype i = m_size - n; i < m_size; ++i)
            (*this)[i] = T();
        m_size -= n;
    }
    QVector<T> mid(qsizetype pos, qsizetype n) const
    {
        QVector<T> out;
        out.reserve(n);
        for (qsizetype i = pos; i < pos + n; ++i)
            out.push_back((*this)[i]);
        return out;
    }

private:
    std::vector<std::unique_ptr<T[]>> m_blocks;
    qsizetype m_size = 0;
};

// The values of the rows a set read, packed one row after the other in blocks of
// memory: a set most often shows a page of a large result, and making every value a
// QVariant (a text its own QString) as the set opened cost more than the page, and
// several times the memory the values need. Each value is a byte of its kind, then 4
// bytes of an Int, 8 of a Long or a Real, or the length (7 bits a byte) and the bytes of
// a Text (UTF-8, as SQLite held it) or a Blob. A value becomes a QVariant when it is
// asked for, as readValue would have made it.
class Packed {
public:
    static qsizetype size(const Cell& c)
    {
        switch (c.kind) {
        case Cell::Int:
            return 1 + 4;
        case Cell::Long:
        case Cell::Real:
            return 1 + 8;
        case Cell::Text:
        case Cell::Blob:
            return 1 + lengthBytes(c.n) + c.n;
        default:
            return 1;
        }
    }
    static char* put(char* d, const Cell& c)
    {
        *d++ = char(c.kind);
        switch (c.kind) {
        case Cell::Int: {
            const qint32 v = qint32(c.i);
            std::memcpy(d, &v, 4);
            return d + 4;
        }
        case Cell::Long:
            std::memcpy(d, &c.i, 8);
            return d + 8;
        case Cell::Real:
            std::memcpy(d, &c.d, 8);
            return d + 8;
        case Cell::Text:
        case Cell::Blob: {
            quint32 n = quint32(c.n);
            while (n >= 0x80) {
                *d++ = char(0x80 | (n & 0x7F));
                n >>= 7;
            }
            *d++ = char(n);
            if (c.n > 0)
                std::memcpy(d, c.p, size_t(c.n));
            return d + c.n;
        }
        default:
            return d;
        }
    }
    // The value at `s`; `s` moves past it.
    static Cell get(const char*& s)
    {
        Cell c;
        c.kind = Cell::Kind(quint8(*s++));
        switch (c.kind) {
        case Cell::Int: {
            qint32 v = 0;
            std::memcpy(&v, s, 4);
            c.i = v;
            s += 4;
            break;
        }
        case Cell::Long:
            std::memcpy(&c.i, s, 8);
            s += 8;
            break;
        case Cell::Real:
            std::memcpy(&c.d, s, 8);
            s += 8;
            break;
        case Cell::Text:
        case Cell::Blob: {
            quint32 n = 0;
            for (int shift = 0;; shift += 7) {
                const quint8 b = quint8(*s++);
                n |= quint32(b & 0x7F) << shift;
                if (!(b & 0x80))
                    break;
            }
            // An empty blob is SQLite's null pointer, and reads as a null QByteArray.
            c.p = c.kind == Cell::Blob && n == 0 ? nullptr : s;
            c.n = int(n);
            s += n;
            break;
        }
        default:
            break;
        }
        return c;
    }
    // Value `k` of the row that starts at `s`.
    static Cell at(const char* s, int k)
    {
        for (int i = 0; i < k; ++i)
            get(s);
        return get(s);
    }

private:
    static qsizetype lengthBytes(int n)
    {
        qsizetype b = 1;
        for (quint32 v = quint32(n); v >= 0x80; v >>= 7)
            ++b;
        return b;
    }
};

// Memory handed out in pieces that never move, taken from blocks of a moderate size
// (see Blocks); a piece larger than a block gets one of its own.
class Arena {
public:
    char* take(qsizetype n)
    {
        if (n > kBlock / 4) {
            m_blocks.push_back(std::make_unique<char[]>(size_t(n)));
            return m_blocks.back().get();
        }
        if (m_free < n) {
            m_blocks.push_back(std::make_unique<char[]>(size_t(kBlock)));
            m_next = m_blocks.back().get();
            m_free = kBlock;
        }
        char* p = m_next;
        m_next += n;
        m_free -= n;
        return p;
    }
    void clear()
    {
        m_blocks.clear();
        m_next = nullptr;
        m_free = 0;
    }

private:
    static constexpr qsizetype kBlock = qsizetype(64) * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    qsizetype m_free = 0;
};

// The rows of a set in a few arrays of blocks (not one allocation per row): the rows
// read, packed; the values of a row written through the set, as QVariants; the rowid of
// each base table (0 = no base row), a serial per row that bookmarks name. A row read
// keeps its packed values until it is written through the set (v() unpacks it). A row
// added through the set has no values until it is first looked at (see
// RecordsetImpl::readIfAdded): a bulk add then keeps nothing of what it wrote.
struct RowStore {
    int nc = 0; // values per row
    int nt = 0; // rowids per row
    Arena packed;
    Blocks<const char*> rows; // by row: its packed values, null once unpacked or when added
    Blocks<QVariant> vals;
    Blocks<qint64> rids;
    Blocks<quint32> serials;
    Blocks<qsizetype> at; // by row: index of its first value in vals, -1 until there

    int size() const { return int(serials.size()); }
    bool isEmpty() const { return serials.isEmpty(); }
    void clear()
    {
        packed.clear();
        rows.clear();
        vals.clear();
        rids.clear();
        serials.clear();
        at.clear();
        byRidTable = -1;
    }
    // An added row not yet read back.
    bool unread(int r) const { return at[r] < 0 && !rows[r]; }
    // Value `c` of row `r` (which has values).
    QVariant value(int r, int c) const
    {
        if (at[r] >= 0)
            return vals[at[r] + c];
        return toVariant(Packed::at(rows[r], c));
    }
    // The place of value `c` of row `r`, for writing: the row is unpacked first.
    QVariant& v(int r, int c)
    {
        if (at[r] < 0 && rows[r]) {
            const QVector<QVariant> read = row(r);
            fill(r);
            for (int k = 0; k < nc; ++k)
                vals[at[r] + k] = read[k];
            rows[r] = nullptr;
        }
        return vals[at[r] + c];
    }
    qint64 rid(int r, int t) const { return rids[qsizetype(r) * nt + t]; }
    void setRid(int r, int t, qint64 rowid)
    {
        rids[qsizetype(r) * nt + t] = rowid;
        byRidTable = -1;
    }
    quint32 serial(int r) const { return serials[r]; }
    // A row read, its values packed in `n` bytes: where to write them.
    char* appendRead(quint32 serial, qsizetype n)
    {
        // At least a byte: a null place means a row without values.
        char* d = packed.take(std::max<qsizetype>(n, 1));
        rows.push_back(d);
        serials.push_back(serial);
        at.push_back(qsizetype(-1));
        return d;
    }
    // A new row with no values yet.
    int append(quint32 serial)
    {
        rids.grow(rids.size() + nt);
        rows.push_back(nullptr);
        serials.push_back(serial);
        at.push_back(qsizetype(-1));
        byRidTable = -1;
        return size() - 1;
    }
    // Room for the values of a row that has none yet (all Null).
    void fill(int r)
    {
        at[r] = vals.size();
        vals.grow(vals.size() + nc);
    }
    void remove(int r)
    {
        if (at[r] >= 0) // its values stay in place, no longer held
            for (int c = 0; c < nc; ++c)
                vals[at[r] + c] = QVariant();
        rows.erase(r, 1);
        rids.erase(qsizetype(r) * nt, nt);
        serials.erase(r, 1);
        at.erase(r, 1);
        byRidTable = -1;
    }
    // The rows that show one row of base table `t`. Found through an index of that
    // table's rowids, built when first asked for and dropped whenever rows come or go
    // or a rowid is written: a walk over every row for every edit made a long run of
    // edits cost the square of the rows.
    QList<int> rowsWithRid(int t, qint64 rowid) const
    {
        if (byRidTable != t) {
            byRid.clear();
            byRid.reserve(size());
            for (int r = 0; r < size(); ++r)
                byRid.insert(rid(r, t), r);
            byRidTable = t;
        }
        return byRid.values(rowid);
    }

private:
    mutable QMultiHash<qint64, int> byRid;
    mutable int byRidTable = -1;

public:
    QVector<QVariant> row(int r) const
    {
        if (at[r] >= 0)
            return vals.mid(at[r], nc);
        QVector<QVariant> out;
        out.reserve(nc);
        const char* s = rows[r];
        for (int c = 0; c < nc; ++c)
            out.push_back(toVariant(Packed::get(s)));
        return out;
    }
};

class RecordsetImpl final : public Recordset {
public:
    RecordsetImpl(std::shared_ptr<Conn> c, QString source, int type)
        : m_c(std::move(c)), m_source(std::move(source)), m_type(type)
    {
    }

    bool load(Fault* err);

    bool bof() const override { return m_bof; }
    bool eof() const override { return m_eof; }
    bool moveFirst() override { return moveTo(0, true); }
    bool moveLast() override { return moveTo(int(m_rows.size()) - 1, true); }
    bool moveNext() override
    {
        if (!check())
            return false;
        if (m_eof)
            return fail(QStringLiteral("No current record."));
        endEdit();
        const int next = m_deletedCurrent ? m_pos : m_pos + 1;
        m_deletedCurrent = false;
        return place(next);
    }
    bool movePrevious() override
    {
        if (!check())
            return false;
        if (m_bof)
            return fail(QStringLiteral("No current record."));
        endEdit();
        m_deletedCurrent = false;
        return place(m_pos - 1);
    }
    bool move(int rows) override
    {
        if (!check())
            return false;
        if (rows == 0)
            return current() ? ok() : fail(QStringLiteral("No current record."));
        if ((m_bof && rows < 0) || (m_eof && rows > 0))
            return fail(QStringLiteral("No current record."));
        endEdit();
        int base = m_pos;
        if (m_deletedCurrent && rows > 0)
            base -= 1;
        m_deletedCurrent = false;
        return place(base + rows);
    }
    int recordCount() const override { return int(m_rows.size()); }
    int absolutePosition() const override { return current() ? m_pos : -1; }

    QByteArray bookmark() const override
    {
        if (!current()) {
            m_err = Fault::said(QStringLiteral("No current record."));
            return QByteArray();
        }
        return encode(m_rows.serial(m_pos));
    }
    bool setBookmark(const QByteArray& bm) override
    {
        if (!check())
            return false;
        const int i = findSerial(bm);
        if (i < 0)
            return fail(QStringLiteral("Not a valid bookmark."));
        endEdit();
        m_deletedCurrent = false;
        return place(i);
    }

    int fieldCount() const override { return int(m_cols.size()); }
    QString fieldName(int i) const override { return i >= 0 && i < m_cols.size() ? m_cols[i].name : QString(); }
    int fieldType(int i) const override
    {
        return i >= 0 && i < m_cols.size() ? (m_cols[i].type ? m_cols[i].type : dbText) : 0;
    }
    int fieldIndex(const QString& name) const override
    {
        if (m_cols.size() <= 32) { // a short walk beats hashing an upper-cased copy
            // Callers nearly always spell a name as the set does: a plain comparison
            // finds it, and leads to the first column of that name in any case.
            for (const Column& col : m_cols)
                if (col.name == name)
                    return col.first;
            for (int k = 0; k < m_cols.size(); ++k)
                if (m_cols[k].name.compare(name, Qt::CaseInsensitive) == 0)
                    return k;
            return -1;
        }
        const auto it = m_index.constFind(name.toUpper());
        return it == m_index.constEnd() ? -1 : it.value();
    }
    QVariant value(int i) const override
    {
        if (i < 0 || i >= m_cols.size()) {
            m_err = Fault::said(QStringLiteral("Item not found in this collection."), ErrorKind::Missing);
            return QVariant();
        }
        if (m_mode != None)
            return m_buf[i];
        if (!current()) {
            m_err = Fault::said(QStringLiteral("No current record."));
            return QVariant();
        }
        readIfAdded(m_pos);
        return m_rows.value(m_pos, i);
    }
    QVariant value(const QString& name) const override
    {
        const int i = fieldIndex(name);
        if (i < 0) {
            m_err = Fault::said(QStringLiteral("Item not found in this collection: '%1'.").arg(name),
                                ErrorKind::Missing);
            return QVariant();
        }
        return value(i);
    }
    bool setValue(int i, const QVariant& v) override;
    bool setValue(const QString& name, const QVariant& v) override
    {
        const int i = fieldIndex(name);
        if (i < 0)
            return fail(
                Fault::said(QStringLiteral("Item not found in this collection: '%1'.").arg(name), ErrorKind::Missing));
        return setValue(i, v);
    }

    bool edit() override;
    bool addNew() override;
    bool update() override;
    void cancelUpdate() override { endEdit(); }
    QByteArray lastModified() const override { return m_hasLastModified ? encode(m_lastModified) : QByteArray(); }
    bool deleteRow() override;

    bool findFirst(const QString& criteria) override { return find(criteria, 0); }
    bool findNext(const QString& criteria) override { return find(criteria, current() ? m_pos + 1 : 0); }
    bool noMatch() const override { return m_noMatch; }

    bool requery() override
    {
        if (!check())
            return false;
        Fault e;
        if (!load(&e))
            return fail(e);
        return ok();
    }
    void close() override
    {
        m_open = false;
        m_rows.clear();
        m_mode = None;
    }
    bool isOpen() const override { return m_open; }
    bool updatable() const override { return m_updatable; }
    Fault lastFault() const override { return m_err; }

private:
    enum Mode { None, Editing, Adding };

    bool fail(const Fault& e) const
    {
        m_err = e;
        return false;
    }
    // A fault of the engine's own words.
    bool fail(const QString& words) const { return fail(Fault::said(words)); }
    bool ok() const
    {
        m_err = Fault();
        return true;
    }
    bool check() const
    {
        if (!m_open)
            return fail(QStringLiteral("Object is closed."));
        if (!m_c->h)
            return fail(QStringLiteral("Database is closed"));
        return true;
    }
    bool notUpdatable() const
    {
        if (!m_readOnlyReason.isEmpty())
            return fail(QStringLiteral("Cannot update: the rows of this record set cannot be tied to their "
                                       "base tables (%1).")
                            .arg(m_readOnlyReason));
        return fail(QStringLiteral("Operation is not supported for this type of object."));
    }
    bool current() const
    {
        return m_open && !m_bof && !m_eof && !m_deletedCurrent && m_pos >= 0 && m_pos < m_rows.size();
    }
    void endEdit()
    {
        m_mode = None;
        m_buf.clear();
        m_dirty.clear();
    }
    bool moveTo(int i, bool needRows)
    {
        if (!check())
            return false;
        endEdit();
        m_deletedCurrent = false;
        if (needRows && m_rows.isEmpty()) {
            m_bof = m_eof = true;
            m_pos = -1;
            return fail(QStringLiteral("No current record."));
        }
        return place(i);
    }
    bool place(int i)
    {
        const int n = int(m_rows.size());
        if (i < 0) {
            m_pos = -1;
            m_bof = true;
            m_eof = n == 0;
        } else if (i >= n) {
            m_pos = n;
            m_eof = true;
            m_bof = n == 0;
        } else {
            m_pos = i;
            m_bof = m_eof = false;
        }
        return ok();
    }
    static QByteArray encode(quint32 s)
    {
        QByteArray b(4, '\0');
        b[0] = char(s & 0xFF);
        b[1] = char((s >> 8) & 0xFF);
        b[2] = char((s >> 16) & 0xFF);
        b[3] = char((s >> 24) & 0xFF);
        return b;
    }
    int findSerial(const QByteArray& bm) const
    {
        if (bm.size() != 4)
            return -1;
        const quint32 s = quint32(uchar(bm[0])) | (quint32(uchar(bm[1])) << 8) | (quint32(uchar(bm[2])) << 16)
                          | (quint32(uchar(bm[3])) << 24);
        if (m_pos >= 0 && m_pos < m_rows.size() && m_rows.serial(m_pos) == s)
            return m_pos;
        for (int i = 0; i < m_rows.size(); ++i)
            if (m_rows.serial(i) == s)
                return i;
        return -1;
    }
    bool find(const QString& criteria, int from);
    // Copies a written value of column `k` into every loaded row that shows the same
    // base cell, in every column that shows it.
    void spread(int k, qint64 rowid, const QVariant& v)
    {
        for (int i : m_rows.rowsWithRid(m_cols[k].rid, rowid)) {
            readIfAdded(i);
            for (int c : std::as_const(m_sameCell[k]))
                m_rows.v(i, c) = v;
        }
    }
    std::shared_ptr<Conn> m_c;
    QString m_source;
    int m_type;
    bool m_open = false;
    bool m_updatable = false;
    QString m_tableSet; // table of a table-type set
    QVector<Column> m_cols;
    QVector<QVector<int>> m_sameCell; // by column: the columns showing the same base column
    QHash<QString, int> m_index;      // upper-case name -> column
    QStringList m_ridTables;          // base tables (as stored) with a rowid per row
    mutable RowStore m_rows;          // added rows are read back on first use
    struct ReadBack {
        QString sql;        // reads the columns of one base table by rowid
        QVector<int> which; // the set's columns it reads
    };
    mutable QVector<ReadBack> m_readBack; // by base table, written when first needed
    // An added row shows what its base row holds (the engine's key, defaults, values as
    // the table stored them), read when the row is first looked at: most adds are never
    // looked at again (bulk stores), and keeping or reading back each one cost as much as
    // writing it.
    void readIfAdded(int r) const
    {
        if (m_rows.unread(r))
            readBack(r);
    }
    // load(), in steps: the statement that reads the set (a table's rows with their
    // rowids, or a query as translated; `ridTables` receives the base tables whose
    // rowids it carries); the set's columns from its result (`rids` and `ridCols`: the
    // base tables whose rowid the result holds, and where; true when a column can be
    // written); every row, numbered from `serial` on; the columns taken as the set's
    // own, with their names, base tables and shared cells.
    sqlite3_stmt* prepareRead(Fault* err, QStringList& ridTables);
    static bool describeColumns(sqlite3_stmt* st, const QStringList& ridTables, QVector<Column>& cols,
                                QStringList& rids, QVector<int>& ridCols);
    bool readRows(sqlite3_stmt* st, QVector<Column>& cols, const QVector<int>& ridCols, RowStore& rows, quint32& serial,
                  Fault* err);
    void adoptColumns(const QVector<Column>& cols, const QStringList& rids);
    void readBack(int r) const;
    // Update(), for a row being edited and for one being added.
    bool saveEdit();
    bool saveNew();
    // The statements that write the fields `fields` (edited ones, of base table `t`) or
    // the set fields of a row added to base table `table`; `bound` receives the fields
    // to bind, in order.
    QString editSql(const QVector<int>& fields, int t, QVector<int>& bound, QVector<int>& checked) const;
    QString insertSql(int table, QVector<int>& bound) const;
    // The condition that finds base row `t` of the current row only while it holds what
    // the set read: its rowid (parameter `first`) and each column of that table the set
    // shows, once (parameters from `first` + 1, the columns in `checked`).
    QString sameRowSql(int t, int first, QVector<int>& checked) const;
    // Binds the rowid and the values read of `checked` from parameter `first` on, the
    // texts into m_text from `scratch` on. The row's values are already read (an added
    // row's included: readIfAdded prepares a statement, which could evict `st`).
    void bindSameRow(sqlite3_stmt* st, int row, int t, int first, const QVector<int>& checked, int scratch);
    // The fault of an edit or a deletion that found its row changed or gone.
    Fault rowChanged(const char* what, int t) const
    {
        return Fault::said(QStringLiteral("Cannot %1: the row of '%2' was changed or deleted elsewhere since it "
                                          "was read.")
                               .arg(QLatin1String(what), m_ridTables[t]),
                           ErrorKind::Changed);
    }
    quint32 m_nextSerial = 1;
    int m_pos = -1;
    bool m_bof = true, m_eof = true;
    bool m_deletedCurrent = false;
    Mode m_mode = None;
    QVector<QVariant> m_buf;
    QVector<bool> m_dirty;
    quint32 m_lastModified = 0; // serial of the row last written, when there is one
    bool m_hasLastModified = false;
    QVector<QByteArray> m_text; // text values as bound for the statement being run
    struct InsertPlan {
        QVector<int> bound;
        sqlite3_stmt* st = nullptr;
        quint64 generation = 0;
    };
    QHash<quint64, InsertPlan> m_plans; // by the set of fields written
    struct EditPlan {
        QVector<int> bound;   // the fields written, in order
        QVector<int> checked; // the fields whose values read the row must still hold
        QString sql;
    };
    QHash<quint64, EditPlan> m_editPlans; // by the set of fields written (one base table each)
    bool m_noMatch = true;
    QString m_readOnlyReason; // why an editable set opened read-only
    mutable Fault m_err;
};

bool RecordsetImpl::load(Fault* err)
{
    QStringList ridTables;
    sqlite3_stmt* st = prepareRead(err, ridTables);
    if (!st)
        return false;
    StmtGuard g(st);
    if (sqlite3_column_count(st) == 0) {
        *err = Fault::said(QStringLiteral("Cannot open a record set on an action statement."));
        return false;
    }
    QVector<Column> cols;
    QStringList rids;
    QVector<int> ridCols;
    const bool anyWritable = describeColumns(st, ridTables, cols, rids, ridCols);
    RowStore rows;
    quint32 serial = m_nextSerial;
    if (!readRows(st, cols, ridCols, rows, serial, err))
        return false;
    // Done with the statement: reset it before preparing others (which may evict it).
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    g.st = nullptr;
    m_nextSerial = serial;
    adoptColumns(cols, rids);
    m_editPlans.clear();
    m_readBack.clear();
    m_rows = std::move(rows);
    m_updatable = m_type != dbOpenSnapshot && m_type != dbOpenForwardOnly && (anyWritable || !m_tableSet.isEmpty());
    if (m_type == dbOpenForwardOnly)
        m_updatable = false;
    m_open = true;
    endEdit();
    m_deletedCurrent = false;
    m_noMatch = true;
    place(0);
    return true;
}

sqlite3_stmt* RecordsetImpl::prepareRead(Fault* err, QStringList& ridTables)
{
    Conn& c = *m_c;
    const QString src = m_source.trimmed();
    QString jet = m_source;
    m_tableSet.clear();
    const Esito<NamedSource> named = sourceByName(c, m_source);
    if (!named.ok()) {
        *err = named.fault();
        return nullptr;
    }
    QString sqlite;
    if (const QString& table = named.value().table; !table.isEmpty()) {
        m_tableSet = table;
        sqlite = QStringLiteral("SELECT rowid AS %1, * FROM %2")
                     .arg(quoteIdent(QString::fromLatin1(jetsql::hiddenPrefix()) + table.toUpper()), quoteIdent(table));
        ridTables << table.toUpper();
    } else if (named.value().query) {
        jet = *named.value().query;
    }
    if (m_type == dbOpenTable && m_tableSet.isEmpty()) {
        *err = Fault::said(
            QStringLiteral("Invalid operation: a table-type record set needs a table name ('%1').").arg(src));
        return nullptr;
    }
    sqlite3_stmt* st = nullptr;
    m_readOnlyReason.clear();
    if (m_tableSet.isEmpty()) {
        // Only a set that can be edited needs the base rows' rowids.
        const bool editable = m_type != dbOpenSnapshot && m_type != dbOpenForwardOnly;
        Esito<jetsql::Translation> tradotta = translateCached(c, jet, editable);
        if (!tradotta.ok()) {
            logStatement(jet, QString());
            *err = tradotta.fault();
            return nullptr;
        }
        jetsql::Translation tr = std::move(tradotta).value();
        logStatement(jet, tr.sql);
        if (tr.ok)
            st = c.prepare(tr.sql, err, true);
        if (!st && editable) {
            // The rows are still worth reading when they cannot be tied to their base
            // rows: the set opens read-only and says why when asked to write.
            const QString why = tr.ok ? err->text : tr.error;
            tradotta = translateCached(c, jet, false);
            if (!tradotta.ok()) {
                logStatement(jet, QString());
                *err = tradotta.fault();
                return nullptr;
            }
            tr = std::move(tradotta).value();
            logStatement(jet, tr.sql);
            if (tr.ok && (st = c.prepare(tr.sql, err, true)))
                m_readOnlyReason = why;
        }
        if (!tr.ok) {
            *err = Fault::said(tr.error);
            return nullptr;
        }
        if (!st)
            return nullptr;
        ridTables = tr.rowidTables;
    } else {
        logStatement(m_source, sqlite);
        st = c.prepare(sqlite, err);
        if (!st)
            return nullptr;
    }
    return st;
}

bool RecordsetImpl::describeColumns(sqlite3_stmt* st, const QStringList& ridTables, QVector<Column>& cols,
                                    QStringList& rids, QVector<int>& ridCols)
{
    // Columns: hidden rowids first found by name, then the visible ones.
    QHash<QString, int> ridResult; // upper base table -> result column
    const int n = sqlite3_column_count(st);
    for (int i = 0; i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(st, i));
        if (name.startsWith(QLatin1String(jetsql::hiddenPrefix()))) {
            QString base = name.mid(int(qstrlen(jetsql::hiddenPrefix())));
            const int colon = int(base.indexOf(u':'));
            if (colon >= 0)
                base.truncate(colon);
            if (!ridResult.contains(base.toUpper()))
                ridResult.insert(base.toUpper(), i);
            continue;
        }
        Column col;
        col.name = name;
        col.result = i;
        col.type = typeFromDecl(sqlite3_column_decltype(st, i));
        if (col.type == dbText)
            col.size = sizeFromDecl(sqlite3_column_decltype(st, i));
        if (const char* t = sqlite3_column_table_name(st, i))
            col.baseTable = QString::fromUtf8(t);
        if (const char* o = sqlite3_column_origin_name(st, i))
            col.baseColumn = QString::fromUtf8(o);
        cols.push_back(col);
    }
    for (const QString& t : std::as_const(ridTables)) {
        if (ridResult.contains(t)) {
            rids << t;
            ridCols << ridResult.value(t);
        }
    }
    bool anyWritable = false;
    for (Column& col : cols) {
        if (!col.baseTable.isEmpty() && !col.baseTable.startsWith(QLatin1String("_jet_"))) {
            col.rid = int(rids.indexOf(col.baseTable.toUpper()));
            if (col.rid >= 0)
                anyWritable = true;
        }
    }
    return anyWritable;
}

bool RecordsetImpl::readRows(sqlite3_stmt* st, QVector<Column>& cols, const QVector<int>& ridCols, RowStore& rows,
                             quint32& serial, Fault* err)
{
    Conn& c = *m_c;
    rows.nc = int(cols.size());
    rows.nt = int(ridCols.size());
    int rc;
    // A result larger than the budget fails here, before it takes more memory than the
    // program has (the rows read so far go with `rows`).
    RowCost cost(rows.nt);
    QVector<Cell> cells(cols.size());
    // Each row packed straight onto the end of the store (see Packed).
    while ((rc = step(st)) == SQLITE_ROW) {
        qsizetype bytes = 0;
        for (qsizetype k = 0; k < cols.size(); ++k) {
            Column& col = cols[k];
            const Cell& cell = cells[k] = readCell(st, col.result, col.type);
            bytes += Packed::size(cell);
            if (col.type == 0 && cell.kind != Cell::Null) {
                switch (sqlite3_column_type(st, col.result)) {
                case SQLITE_INTEGER:
                    col.type = dbLong;
                    break;
                case SQLITE_FLOAT:
                    col.type = dbDouble;
                    break;
                case SQLITE_BLOB:
                    col.type = dbLongBinary;
                    break;
                default:
                    col.type = dbText;
                    break;
                }
            }
        }
        // A text's bytes stay SQLite's until the statement steps: reading the rowids
        // reads other columns only.
        char* d = rows.appendRead(serial++, bytes);
        for (const Cell& cell : std::as_const(cells))
            d = Packed::put(d, cell);
        for (int rid : ridCols)
            rows.rids.push_back(sqlite3_column_int64(st, rid)); // Null reads 0: no base row
        cost.hold(bytes);
        if (!cost.endRow(err))
            return false;
    }
    if (rc != SQLITE_DONE) {
        *err = sqliteError(c.h);
        return false;
    }
    return true;
}

void RecordsetImpl::adoptColumns(const QVector<Column>& cols, const QStringList& rids)
{
    Conn& c = *m_c;
    m_cols = cols;
    m_index.clear();
    for (int k = m_cols.size() - 1; k >= 0; --k)
        m_index.insert(m_cols[k].name.toUpper(), k);
    for (int k = 0; k < m_cols.size(); ++k) {
        m_cols[k].first = k;
        for (int j = 0; j < k; ++j)
            if (m_cols[j].name.compare(m_cols[k].name, Qt::CaseInsensitive) == 0) {
                m_cols[k].first = j;
                break;
            }
    }
    m_ridTables.clear();
    for (const QString& t : std::as_const(rids)) {
        // Keep the stored spelling of each base table for the statements we write.
        QString stored = t;
        for (const Column& col : std::as_const(m_cols))
            if (col.baseTable.toUpper() == t)
                stored = col.baseTable;
        if (stored == t) {
            // Only the spelling of the name the set writes with: a look-up that could
            // not be made leaves it in capitals, which names the same table.
            const Esito<QString> actual = tableName(c, t);
            if (actual.ok() && !actual.value().isEmpty())
                stored = actual.value();
        }
        m_ridTables << stored;
    }
    for (Column& col : m_cols)
        if (col.rid >= 0)
            col.baseTable = m_ridTables[col.rid];
    m_sameCell = QVector<QVector<int>>(m_cols.size());
    for (int k = 0; k < m_cols.size(); ++k)
        if (m_cols[k].rid >= 0)
            for (int j = 0; j < m_cols.size(); ++j)
                if (m_cols[j].rid == m_cols[k].rid
                    && m_cols[j].baseColumn.compare(m_cols[k].baseColumn, Qt::CaseInsensitive) == 0)
                    m_sameCell[k] << j;
}

bool RecordsetImpl::setValue(int i, const QVariant& v)
{
    if (!check())
        return false;
    if (m_mode == None)
        return fail(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    if (i < 0 || i >= m_cols.size())
        return fail(Fault::said(QStringLiteral("Item not found in this collection."), ErrorKind::Missing));
    const Column& col = std::as_const(m_cols)[i];
    if (col.rid < 0 || col.baseColumn.isEmpty())
        return fail(QStringLiteral("Field '%1' cannot be updated.").arg(col.name));
    // A value the field cannot hold is refused here, as Jet refused the assignment: the
    // field keeps the value it had.
    if (takenAsGiven(v, col.type)) {
        m_buf[i] = v;
    } else {
        QVariant valore = v;
        Fault e;
        if (!convertForField(valore, col.type, col.size, col.name, &e))
            return fail(e);
        m_buf[i] = std::move(valore);
    }
    m_dirty[i] = true;
    return ok();
}

bool RecordsetImpl::edit()
{
    if (!check())
        return false;
    if (!m_updatable)
        return notUpdatable();
    if (!current())
        return fail(QStringLiteral("No current record."));
    m_mode = Editing;
    readIfAdded(m_pos);
    m_buf = m_rows.row(m_pos);
    m_dirty = QVector<bool>(m_cols.size(), false);
    return ok();
}

bool RecordsetImpl::addNew()
{
    if (!check())
        return false;
    if (!m_updatable)
        return notUpdatable();
    m_mode = Adding;
    m_buf.clear();
    m_buf.resize(m_cols.size());
    for (int k = 0; k < m_cols.size(); ++k)
        if (m_cols[k].type == dbBoolean && m_cols[k].rid >= 0)
            m_buf[k] = QVariant(false);
    m_dirty.clear();
    m_dirty.resize(m_cols.size());
    return ok();
}

bool RecordsetImpl::update()
{
    if (!check())
        return false;
    if (m_mode == None)
        return fail(QStringLiteral("Update or CancelUpdate without AddNew or Edit."));
    return m_mode == Editing ? saveEdit() : saveNew();
}

bool RecordsetImpl::saveEdit()
{
    Conn& c = *m_c;
    Fault e;
    if (!current()) {
        endEdit();
        return fail(QStringLiteral("No current record."));
    }
    const int row = m_pos;
    // Group the changed fields by base table.
    QVector<QVector<int>> byTable(m_ridTables.size());
    for (int k = 0; k < m_cols.size(); ++k)
        if (m_dirty[k])
            byTable[m_cols[k].rid] << k;
    for (int t = 0; t < byTable.size(); ++t)
        if (!byTable[t].isEmpty() && m_rows.rid(row, t) == 0)
            return fail(QStringLiteral("Cannot update: the row of '%1' does not exist.").arg(m_ridTables[t]));
    const bool several = std::count_if(byTable.begin(), byTable.end(), [](const auto& v) { return !v.isEmpty(); }) > 1;
    QHash<int, QVariant> stored; // by field written: the value its base column holds now
    if (several && execAll(c.h, "SAVEPOINT jetedit") != SQLITE_OK)
        return fail(sqliteError(c.h));
    for (int t = 0; t < byTable.size(); ++t) {
        if (byTable[t].isEmpty())
            continue;
        // The statement for this set of fields is written once and kept (a long run of
        // edits repeats it).
        quint64 mask = 0;
        const bool cacheable = m_cols.size() <= 64;
        if (cacheable)
            for (int k : std::as_const(byTable[t]))
                mask |= quint64(1) << k;
        EditPlan local;
        EditPlan* plan = cacheable ? &m_editPlans[mask] : &local;
        if (plan->sql.isEmpty())
            plan->sql = editSql(byTable[t], t, plan->bound, plan->checked);
        const QVector<int>& bound = plan->bound;
        const QString& sql = plan->sql;
        sqlite3_stmt* st = c.prepare(sql, &e);
        bool good = st != nullptr;
        if (st) {
            StmtGuard g(st);
            if (m_text.size() < bound.size() + plan->checked.size())
                m_text.resize(bound.size() + plan->checked.size());
            for (int b = 0; b < bound.size(); ++b)
                bindValueNow(st, b + 1, std::as_const(m_buf)[bound[b]], m_cols[bound[b]].type, m_text[b]);
            bindSameRow(st, row, t, int(bound.size()) + 1, plan->checked, int(bound.size()));
            // The row as stored comes back (RETURNING): the set shows what a new read
            // would, so that its next edit finds the row as it read it.
            int rc = step(st);
            if (rc == SQLITE_ROW) {
                for (int b = 0; b < bound.size(); ++b)
                    stored[bound[b]] = readValue(st, b, m_cols[bound[b]].type);
                rc = step(st);
                good = rc == SQLITE_DONE;
                if (!good)
                    e = sqliteError(c.h);
            } else if (rc == SQLITE_DONE) {
                // No row holds what was read any more: nothing was written.
                good = false;
                e = rowChanged("update", t);
            } else {
                good = false;
                e = sqliteError(c.h);
            }
        }
        if (!good) {
            if (several)
                execAll(c.h, "ROLLBACK TO jetedit; RELEASE jetedit");
            return fail(e);
        }
    }
    if (several)
        execAll(c.h, "RELEASE jetedit");
    for (int t = 0; t < byTable.size(); ++t)
        for (int k : std::as_const(byTable[t])) {
            // Each field written as its base column now holds it (two fields showing one
            // column wrote the first one's value).
            int shown = k;
            for (int j : std::as_const(m_sameCell[k]))
                if (stored.contains(j)) {
                    shown = j;
                    break;
                }
            spread(k, m_rows.rid(row, t), stored.value(shown));
        }
    m_lastModified = m_rows.serial(row);
    m_hasLastModified = true;
    endEdit();
    return ok();
}

QString RecordsetImpl::editSql(const QVector<int>& fields, int t, QVector<int>& bound, QVector<int>& checked) const
{
    QStringList sets;
    QStringList back;
    QSet<QString> done;
    for (int k : fields) {
        const QString key = m_cols[k].baseColumn.toUpper();
        if (done.contains(key))
            continue;
        done.insert(key);
        bound << k;
        // Joined, never filled in by a second arg(): a name holding "%1" stays as it is.
        sets << quoteIdent(m_cols[k].baseColumn) + QStringLiteral(" = ?") + QString::number(bound.size());
        back << quoteIdent(m_cols[k].baseColumn);
    }
    return QStringLiteral("UPDATE %1 SET %2 WHERE %3 RETURNING %4")
        .arg(quoteIdent(m_ridTables[t]), sets.join(QStringLiteral(", ")), sameRowSql(t, int(bound.size()) + 1, checked),
             back.join(QStringLiteral(", ")));
}

QString RecordsetImpl::sameRowSql(int t, int first, QVector<int>& checked) const
{
    QString where = QStringLiteral("rowid = ?") + QString::number(first);
    QSet<QString> done;
    for (int k = 0; k < m_cols.size(); ++k) {
        const Column& col = m_cols[k];
        if (col.rid != t || col.baseColumn.isEmpty() || done.contains(col.baseColumn.toUpper()))
            continue;
        done.insert(col.baseColumn.toUpper());
        checked << k;
        const QString name = quoteIdent(col.baseColumn);
        // The column in the form the set read it (readValue): a yes/no stored as a
        // number as true or false, any other value of a text field as text. The
        // column's own comparison (its collation) decides what is equal.
        QString term;
        switch (col.type) {
        case dbBoolean:
            term = QStringLiteral(
                       "(CASE WHEN %1 IS NULL OR typeof(%1) = 'text' THEN %1 ELSE CAST(%1 AS REAL) <> 0 END)")
                       .arg(name);
            break;
        case dbText:
        case dbMemo:
        case dbGUID:
            term = QStringLiteral("CAST(%1 AS TEXT)").arg(name);
            break;
        default:
            term = name;
            break;
        }
        where += QStringLiteral(" AND ") + term + QStringLiteral(" IS ?") + QString::number(first + checked.size());
    }
    return where;
}

void RecordsetImpl::bindSameRow(sqlite3_stmt* st, int row, int t, int first, const QVector<int>& checked, int scratch)
{
    sqlite3_bind_int64(st, first, m_rows.rid(row, t));
    // Each value as it was read, whatever the field's type: what readValue gave.
    for (int i = 0; i < checked.size(); ++i)
        bindValueNow(st, first + 1 + i, m_rows.value(row, checked[i]), 0, m_text[scratch + i]);
}

bool RecordsetImpl::saveNew()
{
    Conn& c = *m_c;
    Fault e;
    // Adding: all set fields must belong to one base table.
    const QVector<Column>& cols = m_cols;
    const QVector<bool>& dirty = m_dirty;
    int table = -1;
    for (int k = 0; k < cols.size(); ++k) {
        if (!dirty[k])
            continue;
        if (table >= 0 && table != cols[k].rid)
            return fail(QStringLiteral("Cannot add a row to more than one table at once."));
        table = cols[k].rid;
    }
    if (table < 0) {
        if (m_ridTables.size() == 1)
            table = 0;
        else
            return fail(QStringLiteral("Cannot add a row: no field was set."));
    }
    // The statement for this set of fields is planned once and kept (bulk adds repeat it).
    quint64 mask = 0;
    const bool cacheable = cols.size() <= 64;
    if (cacheable)
        for (int k = 0; k < cols.size(); ++k)
            if (dirty[k])
                mask |= quint64(1) << k;
    InsertPlan* plan = cacheable ? &m_plans[mask] : nullptr;
    InsertPlan local;
    if (!plan)
        plan = &local;
    if (!plan->st || plan->generation != c.generation) {
        plan->bound.clear();
        const QString sql = insertSql(table, plan->bound);
        plan->st = c.prepare(sql, &e);
        plan->generation = c.generation;
        if (!plan->st)
            return fail(e);
    }
    sqlite3_stmt* st = plan->st;
    const QVector<int>& bound = plan->bound;
    {
        StmtGuard g(st);
        if (m_text.size() < bound.size())
            m_text.resize(bound.size());
        for (int b = 0; b < bound.size(); ++b)
            bindValueNow(st, b + 1, std::as_const(m_buf)[bound[b]], cols[bound[b]].type, m_text[b]);
        if (step(st) != SQLITE_DONE)
            return fail(sqliteError(c.h));
    }
    const qint64 rowid = sqlite3_last_insert_rowid(c.h);
    const int r = m_rows.append(m_nextSerial++); // read when first looked at
    m_rows.setRid(r, table, rowid);
    m_lastModified = m_rows.serial(r);
    m_hasLastModified = true;
    endEdit();
    return ok();
}

QString RecordsetImpl::insertSql(int table, QVector<int>& bound) const
{
    const QString& base = m_ridTables[table];
    QStringList names, params;
    QSet<QString> done;
    for (int k = 0; k < m_cols.size(); ++k) {
        if (!m_dirty[k] || m_cols[k].rid != table)
            continue;
        const QString key = m_cols[k].baseColumn.toUpper();
        if (done.contains(key))
            continue;
        done.insert(key);
        bound << k;
        names << quoteIdent(m_cols[k].baseColumn);
        params << QStringLiteral("?%1").arg(bound.size());
    }
    return bound.isEmpty()
               ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdent(base))
               : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(quoteIdent(base), names.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
}

void RecordsetImpl::readBack(int r) const
{
    m_rows.fill(r);
    int table = -1; // an added row has the rowid of the one table it was added to
    for (int t = 0; t < m_rows.nt && table < 0; ++t)
        if (m_rows.rid(r, t) != 0)
            table = t;
    if (table < 0)
        return;
    if (m_readBack.size() <= table)
        m_readBack.resize(m_ridTables.size());
    ReadBack& plan = m_readBack[table];
    if (plan.sql.isEmpty()) {
        QStringList cols;
        for (int k = 0; k < m_cols.size(); ++k)
            if (m_cols[k].rid == table) {
                cols << quoteIdent(m_cols[k].baseColumn);
                plan.which << k;
            }
        plan.sql = QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1")
                       .arg(cols.join(QStringLiteral(", ")), quoteIdent(m_ridTables[table]));
    }
    if (plan.which.isEmpty() || !m_c->h)
        return;
    sqlite3_stmt* rd = m_c->prepare(plan.sql, nullptr);
    if (!rd)
        return;
    StmtGuard g(rd);
    sqlite3_bind_int64(rd, 1, m_rows.rid(r, table));
    if (step(rd) == SQLITE_ROW)
        for (int w = 0; w < plan.which.size(); ++w)
            m_rows.v(r, plan.which[w]) = readValue(rd, w, m_cols[plan.which[w]].type);
}

bool RecordsetImpl::deleteRow()
{
    if (!check())
        return false;
    if (!m_updatable)
        return notUpdatable();
    if (!current())
        return fail(QStringLiteral("No current record."));
    const int row = m_pos;
    int t = -1;
    for (int k = 0; k < m_rows.nt; ++k)
        if (m_rows.rid(row, k) != 0) {
            t = k;
            break;
        }
    if (t < 0)
        return fail(QStringLiteral("Cannot delete: no base row."));
    Fault e;
    // The values an added row's base row holds, read before the statement is prepared
    // (reading them prepares one of their own).
    readIfAdded(row);
    QVector<int> checked;
    const QString sql = QStringLiteral("DELETE FROM ") + quoteIdent(m_ridTables[t]) + QStringLiteral(" WHERE ")
                        + sameRowSql(t, 1, checked);
    sqlite3_stmt* st = m_c->prepare(sql, &e);
    if (!st)
        return fail(e);
    StmtGuard g(st);
    if (m_text.size() < checked.size())
        m_text.resize(checked.size());
    bindSameRow(st, row, t, 1, checked, 0);
    if (step(st) != SQLITE_DONE)
        return fail(sqliteError(m_c->h));
    // Only the row that was read is deleted: one that changed or went stays as it is.
    if (sqlite3_changes(m_c->h) != 1)
        return fail(rowChanged("delete", t));
    endEdit();
    m_rows.remove(m_pos);
    m_deletedCurrent = true;
    return ok();
}

bool RecordsetImpl::find(const QString& criteria, int from)
{
    if (!check())
        return false;
    QStringList names;
    QStringList fields;
    for (const Column& col : std::as_const(m_cols))
        fields << col.name;
    const jetsql::Translation tr = jetsql::translateCriteria(criteria, fields, &names);
    if (!tr.ok)
        return fail(tr.error);
    Fault e;
    sqlite3_stmt* st = m_c->prepare(tr.sql, &e, true);
    if (!st)
        return fail(e);
    StmtGuard g(st);
    QVector<int> cols;
    for (const QString& n : std::as_const(names))
        cols << fieldIndex(n);
    for (int i = std::max(0, from); i < m_rows.size(); ++i) {
        sqlite3_reset(st);
        readIfAdded(i);
        for (int p = 0; p < cols.size(); ++p)
            bindValue(st, p + 1, m_rows.value(i, cols[p]));
        const int rc = step(st);
        if (rc == SQLITE_ROW) {
            endEdit();
            m_deletedCurrent = false;
            m_noMatch = false;
            return place(i);
        }
        if (rc != SQLITE_DONE)
            return fail(sqliteError(m_c->h));
    }
    m_noMatch = true;
    return ok();
}

} // namespace

qint64 packedBytes(const QVariant& v)
{
    Cell c;
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        break;
    case QMetaType::Bool:
        c.kind = Cell::False;
        break;
    case QMetaType::Int:
        c.kind = Cell::Int;
        break;
    case QMetaType::LongLong:
        c.kind = Cell::Long;
        break;
    case QMetaType::Double:
        c.kind = Cell::Real;
        break;
    case QMetaType::QByteArray:
        c.kind = Cell::Blob;
        c.n = int(static_cast<const QByteArray*>(v.constData())->size());
        break;
    default:
        c.kind = Cell::Text;
        c.n = int(v.toString().toUtf8().size());
        break;
    }
    return Packed::size(c);
}

std::unique_ptr<Recordset> openRecordsetOn(std::shared_ptr<Conn> conn, const QString& source, int type, Fault* err)
{
    auto rs = std::make_unique<RecordsetImpl>(std::move(conn), source, type);
    if (!rs->load(err))
        return nullptr;
    return rs;
}

} // namespace db::detail

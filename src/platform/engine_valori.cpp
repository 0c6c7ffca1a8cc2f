// Values between Jet and SQLite: the declared types of fields, the conversion of a value
// written into a field as Jet made it, and binding and reading values of statements.

#include "platform/engine_conn.h"
#include "platform/engine_traccia.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>

#include <charconv>
#include <climits>
#include <cmath>

namespace db::detail {

// Cuts the declared type down to its bare upper-case word and matches that word whole: "text(50)"
// becomes "TEXT" and gives dbText. A null declaration or a word not listed gives 0. declForField
// writes these words the other way, so a word changed there must stay known here.
int typeFromDecl(const char* decl)
{
    if (!decl)
        return 0;
    QByteArray d = QByteArray(decl).toUpper();
    const int paren = int(d.indexOf('('));
    if (paren >= 0)
        d.truncate(paren);
    // A blank before the bracket survives the cut: "TEXT (50)" leaves "TEXT ", which would match
    // nothing untrimmed.
    d = d.trimmed();
    if (d == "YESNO" || d == "BIT" || d == "BOOLEAN")
        return dbBoolean;
    if (d == "BYTE")
        return dbByte;
    // dbInteger is the 16-bit whole number, as the limits in convertForField show, so INTEGER and
    // INT belong to dbLong below.
    if (d == "SHORTINT" || d == "SMALLINT")
        return dbInteger;
    if (d == "LONGINT" || d == "INTEGER" || d == "INT" || d == "COUNTER" || d == "LONG")
        return dbLong;
    if (d == "CURRENCY" || d == "MONEY")
        return dbCurrency;
    if (d == "SINGLE" || d == "FLOAT4")
        return dbSingle;
    if (d == "DOUBLE" || d == "REAL" || d == "FLOAT")
        return dbDouble;
    if (d == "DATETIME" || d == "DATE")
        return dbDate;
    if (d == "BINARY" || d == "VARBINARY")
        return dbBinary;
    if (d == "TEXT" || d == "VARCHAR" || d == "CHAR")
        return dbText;
    if (d == "LONGBINARY" || d == "BLOB")
        return dbLongBinary;
    if (d == "LONGTEXT" || d == "MEMO")
        return dbMemo;
    if (d == "GUID")
        return dbGUID;
    return 0;
}

// Reads the number between the first "(" and the next ")": "TEXT(50)" gives 50. No brackets, a
// number not above zero, or anything that is not one whole number, such as "10,2", gives 0,
// meaning no size declared.
int sizeFromDecl(const char* decl)
{
    if (!decl)
        return 0;
    const QByteArray d(decl);
    const int open = int(d.indexOf('('));
    const int close = int(d.indexOf(')', open + 1));
    if (open < 0 || close < 0)
        return 0;
    bool ok = false;
    const int n = d.mid(open + 1, close - open - 1).trimmed().toInt(&ok);
    return ok && n > 0 ? n : 0;
}

// Brings v, in place, to the number type its field holds. False means refused: v is then unchanged
// and err, when given, says why. Types that are neither whole nor real, such as text, memo, binary
// and yes/no, pass through as they came.
bool convertForField(QVariant& v, int jetType, int textSize, const QString& field, Fault* err)
{
    // Null fits every type here; whether the field may be Null is not decided at this point.
    if (v.isNull() || !v.isValid())
        return true;
    auto mismatch = [&] {
        qCInfo(lcEngine) << "a value refused by the field" << field;
        if (err)
            *err = Fault::said(
                QStringLiteral("Data type conversion error: the field '%1' takes no such value.").arg(field),
                ErrorKind::Refused);
        return false;
    };
    auto overflow = [&] {
        qCInfo(lcEngine) << "a value too large for the field" << field;
        if (err)
            *err = Fault::said(QStringLiteral("Overflow: the value does not fit the field '%1'.").arg(field),
                               ErrorKind::Refused);
        return false;
    };
    const int id0 = v.typeId();
    if (jetType == dbLong && id0 == QMetaType::Int)
        return true; // the common case, already a 32-bit whole number
    const bool whole = jetType == dbByte || jetType == dbInteger || jetType == dbLong;
    const bool real = jetType == dbCurrency || jetType == dbSingle || jetType == dbDouble || jetType == dbDate;
    if (whole || real) {
        double d = 0;
        const int id = v.typeId();
        // Yes/no is written as 0 / 1, as before; a date value as it is.
        if (id == QMetaType::Bool || id == QMetaType::QDate || id == QMetaType::QDateTime)
            return true;
        if (id == QMetaType::QString || id == QMetaType::QByteArray) {
            const QString s = v.toString().trimmed();
            bool ok = false;
            // A plain number (the common case of rows arriving as text) is read without
            // the locale machinery; anything else goes the general way.
            char buffer[64];
            qsizetype k = 0;
            if (s.size() < qsizetype(sizeof buffer))
                for (QChar c : s) {
                    const char16_t u = c.unicode();
                    if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'e' || u == u'E')) {
                        k = 0;
                        break;
                    }
                    buffer[k++] = char(u);
                }
            if (k > 0) {
                const auto [fine, errore] = std::from_chars(buffer, buffer + k, d);
                // from_chars stops at the first character it cannot use and still reports success,
                // so the end must be checked too: "2024-01-05" would otherwise pass as 2024.
                ok = errore == std::errc() && fine == buffer + k;
            }
            if (!ok)
                d = s.toDouble(&ok); // QString::toDouble ignores the locale: a point
            if (!ok) {
                // v keeps its text here, so bindValue later binds it as text and not as a day
                // number.
                if (jetType == dbDate)
                    return true; // a date written as text: the column's own check decides
                return mismatch();
            }
        } else {
            bool ok = false;
            d = v.toDouble(&ok);
            if (!ok)
                return mismatch();
        }
        // Must come before the range tests: every comparison with NaN is false, so NaN would slip
        // through them and reach the cast to qint64.
        if (!std::isfinite(d))
            return overflow();
        if (whole) {
            // Under the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and
            // 3.5 becomes 4. The limits apply to the rounded value, so for a byte 255.4 is stored
            // as 255 while 255.5 becomes 256 and overflows.
            const double r = std::nearbyint(d);
            const double lo = jetType == dbByte ? 0.0 : jetType == dbInteger ? -32768.0 : -2147483648.0;
            const double hi = jetType == dbByte ? 255.0 : jetType == dbInteger ? 32767.0 : 2147483647.0;
            if (r < lo || r > hi)
                return overflow();
            v = QVariant(qint64(r));
            return true;
        }
        // Only the range is tested: the value stays a double and is not rounded to single
        // precision.
        if (jetType == dbSingle && std::fabs(d) > 3.402823466e38)
            return overflow();
        // Day numbers counted from 30 December 1899, covering the years 100 to 9999. The upper
        // bound is excluded rather than the last day included, so that a time on 31 December 9999,
        // such as 2958465.75, still fits.
        if (jetType == dbDate && (d < -657434.0 || d >= 2958466.0))
            return overflow();
        v = QVariant(d);
        return true;
    }
    // A text longer than its field is refused when the row is written (the table's check).
    (void)textSize;
    return true;
}

// Gives the declaration that typeFromDecl reads back as the same type and sizeFromDecl as the same
// size. A type not listed gives an empty string, which the caller has to expect.
QString declForField(const FieldDef& f)
{
    switch (f.type) {
    case dbBoolean:
        return QStringLiteral("YESNO");
    case dbByte:
        return QStringLiteral("BYTE");
    case dbInteger:
        return QStringLiteral("SHORTINT");
    case dbLong:
        return QStringLiteral("LONGINT");
    case dbCurrency:
        return QStringLiteral("CURRENCY");
    case dbSingle:
        return QStringLiteral("SINGLE");
    case dbDouble:
        return QStringLiteral("DOUBLE");
    case dbDate:
        return QStringLiteral("DATETIME");
    case dbBinary:
        // A size of zero or less counts as not given and becomes 255, here and for TEXT.
        return QStringLiteral("BINARY(%1)").arg(f.size > 0 ? f.size : 255);
    case dbText:
        return QStringLiteral("TEXT(%1)").arg(f.size > 0 ? f.size : 255);
    case dbLongBinary:
        return QStringLiteral("LONGBINARY");
    case dbMemo:
        return QStringLiteral("LONGTEXT");
    case dbGUID:
        return QStringLiteral("GUID");
    default:
        return QString();
    }
}

// Binds by the type the variant holds; jetType matters only for yes/no. Texts and blobs are bound
// as SQLITE_TRANSIENT, so SQLite takes its own copy and neither v nor the local copies need to
// outlive the call.
void bindValue(sqlite3_stmt* st, int index, const QVariant& v, int jetType)
{
    if (jetType == dbBoolean) {
        // A yes/no is never Null under Jet: anything written becomes 0 or 1.
        bool b = false;
        if (!v.isNull()) {
            if (v.typeId() == QMetaType::QString) {
                const QString s = v.toString().trimmed();
                bool ok = false;
                const double d = s.toDouble(&ok);
                // A text that reads as a number counts by its value, so "-1" gives 1 and "0" gives
                // 0. Otherwise only the three words, in either case, give 1; "no" or any other
                // word gives 0.
                b = ok ? d != 0
                       : (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0
                          || s.compare(QStringLiteral("yes"), Qt::CaseInsensitive) == 0
                          || s.compare(QStringLiteral("on"), Qt::CaseInsensitive) == 0);
            } else {
                // The two tests complement each other: a byte array holding "true" is 0 as a
                // number but true as a bool.
                b = v.toDouble() != 0 || v.toBool();
            }
        }
        sqlite3_bind_int(st, index, b ? 1 : 0);
        return;
    }
    if (v.isNull() || !v.isValid()) {
        sqlite3_bind_null(st, index);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(st, index, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        sqlite3_bind_int64(st, index, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, index, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // The pointer of an empty array is not null, so it is bound as a blob of no bytes and not
        // as Null.
        sqlite3_bind_blob(st, index, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate: {
        // A date alone is a whole number of days: 1 January 1900 gives 2.
        sqlite3_bind_double(st, index, double(QDate(1899, 12, 30).daysTo(v.toDate())));
        return;
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        const QTime t = dt.time();
        // The date and clock time are taken as the value shows them, with no change of time zone.
        // Milliseconds travel as a fraction of the second: 5 s and 250 ms give 5.25.
        sqlite3_bind_double(st, index,
                            toDaySerial(dt.date().year(), dt.date().month(), dt.date().day(), t.hour(), t.minute(),
                                        t.second() + t.msec() / 1000.0));
        return;
    }
    default: {
        const QString s = v.toString();
        // The length is in bytes, two for each UTF-16 unit.
        sqlite3_bind_text16(st, index, s.utf16(), int(s.size() * 2), SQLITE_TRANSIENT);
        return;
    }
    }
}

namespace {

// UTF-8 of a text into `out`, ended by a zero byte; false when the text holds a surrogate
// or a zero character (left to SQLite's own conversion, so such a text is stored exactly
// as before).
bool utf8Into(const QString& s, QByteArray& out)
{
    // Three bytes a unit is the most the loop can write, since surrogates are turned away, so d
    // needs no bounds check. "é€" reserves 6 bytes and uses 5.
    out.resize(s.size() * 3);
    char* d = out.data();
    for (const QChar ch : s) {
        const char16_t u = ch.unicode();
        if (u < 0x80) {
            if (u == 0)
                return false;
            *d++ = char(u);
        } else if (u < 0x800) {
            *d++ = char(0xC0 | (u >> 6));
            *d++ = char(0x80 | (u & 0x3F));
        } else if (u >= 0xD800 && u < 0xE000) {
            // On a false return `out` holds half-written bytes at its full reserved size, so the
            // caller must not use it.
            return false;
        } else {
            *d++ = char(0xE0 | (u >> 12));
            *d++ = char(0x80 | ((u >> 6) & 0x3F));
            *d++ = char(0x80 | (u & 0x3F));
        }
    }
    // Shrinking to the bytes written also puts the zero byte right after them, which bindValueNow
    // relies on when it binds with length -1.
    out.resize(d - out.constData());
    return true;
}

} // namespace

// A quicker bindValue that reads the common types straight from the variant's storage. A text is
// bound without a copy, so `scratch` must stay alive and unchanged until the statement has run or
// the parameter is bound again; two texts of one statement need two buffers. v itself may go at
// once.
void bindValueNow(sqlite3_stmt* st, int index, const QVariant& v, int jetType, QByteArray& scratch)
{
    // Yes/no always takes the full path, because a 5 or a "yes" must first become 0 or 1.
    if (jetType != dbBoolean) {
        switch (v.typeId()) {
        case QMetaType::QString:
            if (utf8Into(*static_cast<const QString*>(v.constData()), scratch)) {
                // Bound as ended by its zero byte: SQLite can then hand the text to the
                // table's checks as it is instead of copying it to add one.
                sqlite3_bind_text(st, index, scratch.constData(), -1, SQLITE_STATIC);
                return;
            }
            // A text utf8Into turned away goes on to bindValue, which binds it as UTF-16.
            break;
        case QMetaType::Int:
            sqlite3_bind_int(st, index, *static_cast<const int*>(v.constData()));
            return;
        case QMetaType::LongLong:
            sqlite3_bind_int64(st, index, *static_cast<const qlonglong*>(v.constData()));
            return;
        case QMetaType::Double:
            sqlite3_bind_double(st, index, *static_cast<const double*>(v.constData()));
            return;
        case QMetaType::Bool:
            sqlite3_bind_int(st, index, *static_cast<const bool*>(v.constData()) ? 1 : 0);
            return;
        default:
            break;
        }
    }
    bindValue(st, index, v, jetType);
}

// Picks the cell's form from the declared type first and from what SQLite stored when the two
// disagree. Text and blob cells only point into SQLite's memory: they hold until the statement is
// stepped, reset or finalized, so convert them with toVariant before that.
Cell readCell(sqlite3_stmt* st, int col, int jetType)
{
    // The column's value is read through once: each column call of the API checks the
    // statement again. (SQLite calls it an unprotected value: that only matters to a
    // connection shared between threads, and each of ours is opened without SQLite's
    // mutex and used by one thread at a time.)
    sqlite3_value* const value = sqlite3_column_value(st, col);
    // Read before any other call on the value, since asking for it as text or as a number may
    // convert it and blur its type.
    const int storage = sqlite3_value_type(value);
    Cell c;
    if (storage == SQLITE_NULL)
        return c;
    auto integer = [&] {
        c.i = sqlite3_value_int64(value);
        // A number that fits 32 bits becomes an int in toVariant, a larger one, such as
        // 3000000000, a qint64.
        c.kind = c.i >= INT_MIN && c.i <= INT_MAX ? Cell::Int : Cell::Long;
        return c;
    };
    auto real = [&] {
        c.kind = Cell::Real;
        c.d = sqlite3_value_double(value);
        return c;
    };
    auto text = [&] {
        // Stored as UTF-8: kept as such, converted once when made a QString.
        c.kind = Cell::Text;
        c.p = reinterpret_cast<const char*>(sqlite3_value_text(value));
        // Asked after the text, so that it counts the bytes of the UTF-8 form just produced.
        c.n = sqlite3_value_bytes(value);
        return c;
    };
    switch (jetType) {
    case dbBoolean:
        if (storage == SQLITE_TEXT)
            return text();
        // Any number other than zero is true, -1 as well as 1.
        c.kind = sqlite3_value_double(value) != 0 ? Cell::True : Cell::False;
        return c;
    case dbByte:
    case dbInteger:
    case dbLong:
        if (storage == SQLITE_INTEGER)
            return integer();
        // A fraction stored in a whole-number field comes back as it is, not cut to a whole
        // number.
        if (storage == SQLITE_FLOAT)
            return real();
        break;
    case dbCurrency:
    case dbSingle:
    case dbDouble:
    case dbDate:
        // A stored whole number is still read as a double, so that a field holding 5 and 5.5 gives
        // one type for both.
        if (storage == SQLITE_INTEGER || storage == SQLITE_FLOAT)
            return real();
        break;
    case dbText:
    case dbMemo:
    case dbGUID:
        // Whatever is stored is asked for as text: a number 12 in such a field comes back as "12".
        return text();
    default:
        break;
    }
    // Reached by binary and unknown types, and by number fields that hold a text or a blob: the
    // stored form alone decides.
    switch (storage) {
    case SQLITE_INTEGER:
        return integer();
    case SQLITE_FLOAT:
        return real();
    case SQLITE_BLOB:
        c.kind = Cell::Blob;
        c.p = static_cast<const char*>(sqlite3_value_blob(value));
        c.n = sqlite3_value_bytes(value);
        return c;
    default:
        return text();
    }
}

// Copies the bytes of texts and blobs, so the result outlives the row the cell points into. A Null
// cell gives an invalid variant.
QVariant toVariant(const Cell& c)
{
    switch (c.kind) {
    case Cell::Null:
        break;
    case Cell::False:
        return QVariant(false);
    case Cell::True:
        return QVariant(true);
    case Cell::Int:
        return QVariant(int(c.i));
    case Cell::Long:
        return QVariant(qint64(c.i));
    case Cell::Real:
        return QVariant(c.d);
    case Cell::Text:
        return QVariant(QString::fromUtf8(c.p, c.n));
    case Cell::Blob:
        return QVariant(QByteArray(c.p, c.n));
    }
    return QVariant();
}

// Reads and copies in one step, so the value stays good after the statement moves on.
QVariant readValue(sqlite3_stmt* st, int col, int jetType) { return toVariant(readCell(st, col, jetType)); }

} // namespace db::detail

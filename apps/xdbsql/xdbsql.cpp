#include "xdbsql.h"

#include "platform/engine.h"

#include <QFileInfo>
#include <QMetaType>
#include <QTextStream>

namespace xdbsql {

namespace {

struct Word {
    QString text; // upper case
    int depth;    // parenthesis depth where it stands
};

// The words of a statement outside quoted texts and bracketed names, up to the end
// or, when stopAtSemicolon, the first top-level ';' (whose position goes to *end).
QVector<Word> words(const QString& sql, bool stopAtSemicolon = false, int* end = nullptr)
{
    QVector<Word> result;
    int depth = 0;
    int i = 0;
    const int n = int(sql.size());
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'' || c == u'"') {
            // A doubled quote inside a text just closes and reopens it: same outcome.
            const int close = int(sql.indexOf(c, i + 1));
            i = close < 0 ? n : close + 1;
        } else if (c == u'[') {
            const int close = int(sql.indexOf(u']', i + 1));
            i = close < 0 ? n : close + 1;
        } else if (c == u'(') {
            ++depth;
            ++i;
        } else if (c == u')') {
            --depth;
            ++i;
        } else if (c == u';' && stopAtSemicolon) {
            if (end)
                *end = i;
            return result;
        } else if (c.isLetterOrNumber() || c == u'_') {
            int j = i;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == u'_'))
                ++j;
            result.push_back({sql.mid(i, j - i).toUpper(), depth});
            i = j;
        } else {
            ++i;
        }
    }
    if (end)
        *end = n;
    return result;
}

QString formatValue(const QVariant& v, int fieldType)
{
    if (!v.isValid() || v.isNull())
        return {};
    const int id = v.metaType().id();
    if (id == QMetaType::Bool || fieldType == db::dbBoolean)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (fieldType == db::dbDate
        && (id == QMetaType::Double || id == QMetaType::Float || id == QMetaType::LongLong || id == QMetaType::Int))
        return db::daySerialLiteral(v.toDouble());
    if (id == QMetaType::Float || (id == QMetaType::Double && fieldType == db::dbSingle))
        return QString::number(v.toDouble(), 'g', 7);
    if (id == QMetaType::Double)
        return QString::number(v.toDouble(), 'g', 15); // always a point, whatever the locale
    if (id == QMetaType::QByteArray)
        return QString::fromLatin1(v.toByteArray().toHex());
    return v.toString();
}

QString engineMessage(const QString& message)
{
    return message.isEmpty() ? QStringLiteral("the statement failed") : message;
}

// Runs one statement (or a saved query given by name) in a transaction of its own.
// A select's rows are printed as the engine steps through them, so the memory used
// does not grow with the result; a select that fails part-way has printed the rows
// before the fault. An action's count is printed once it is committed. On failure
// *error is set and the transaction rolled back.
bool runStatement(db::Database& database, const QString& statement, QTextStream& out, QString* error)
{
    const QString text = statement.trimmed();
    const std::optional<db::QueryDef> saved = database.queryDef(text);
    const Kind kind = classify(saved ? saved->sql : text);

    if (!database.beginTrans()) {
        *error = engineMessage(database.lastError());
        return false;
    }
    if (kind == Kind::Select) {
        QVector<int> types;
        QString line;
        const bool read = database.forEachRow(
            text,
            [&](const QStringList& names, const QVector<int>& t) {
                types = t;
                out << names.join(u'\t') << u'\n';
            },
            [&](const QVariantList& values) {
                line.clear();
                for (int i = 0; i < values.size(); ++i) {
                    if (i > 0)
                        line += u'\t';
                    line += formatValue(values[i], types.value(i));
                }
                line += u'\n';
                out << line;
                return true;
            });
        if (!read) {
            *error = engineMessage(database.lastError());
            database.rollback();
            return false;
        }
    } else {
        int rows = 0;
        if (!database.execute(text, &rows)) {
            *error = engineMessage(database.lastError());
            database.rollback();
            return false;
        }
        if (!database.commitTrans()) {
            *error = engineMessage(database.lastError());
            database.rollback();
            return false;
        }
        out << rows << u'\n';
        return true;
    }
    if (!database.commitTrans()) {
        *error = engineMessage(database.lastError());
        database.rollback();
        return false;
    }
    return true;
}

// The lists stop at the first definition that cannot be read (*error says why): a
// list printed short would pass for the whole one.
bool listTables(db::Database& database, QTextStream& out, QString* error)
{
    const std::optional<QStringList> names = database.tableNames();
    if (!names) {
        *error = engineMessage(database.lastError());
        return false;
    }
    for (const QString& name : *names) {
        const std::optional<db::TableDef> def = database.tableDef(name);
        if (!def) {
            *error = engineMessage(database.lastError());
            return false;
        }
        for (const db::FieldDef& f : def->fields)
            out << name << u'\t' << f.name << u'\t' << f.type << u'\t' << f.size << u'\n';
    }
    return true;
}

bool listQueries(db::Database& database, QTextStream& out, QString* error)
{
    const std::optional<QStringList> names = database.queryNames();
    if (!names) {
        *error = engineMessage(database.lastError());
        return false;
    }
    for (const QString& name : *names) {
        const std::optional<db::QueryDef> def = database.queryDef(name);
        if (!def) {
            *error = engineMessage(database.lastError());
            return false;
        }
        out << name << u'\t' << def->sql << u'\n';
    }
    return true;
}

void usage(QTextStream& s)
{
    s << "usage: xdbsql DATABASE [\"SQL\" | QUERYNAME]\n"
         "       xdbsql --queries DATABASE\n"
         "       xdbsql --tables DATABASE\n"
         "Without SQL, statements are read from standard input, one per line.\n";
}

} // namespace

Kind classify(const QString& sql)
{
    int end = 0;
    QVector<Word> w = words(sql, true, &end);
    if (!w.isEmpty() && w.first().text == u"PARAMETERS")
        w = words(sql.mid(end + 1));
    else
        w = words(sql);
    if (w.isEmpty())
        return Kind::Action;
    const Word& first = w.first();
    // A pragma a statement may run reads (the engine refuses the others).
    if (first.text == u"TRANSFORM" || first.text == u"PRAGMA")
        return Kind::Select;
    if (first.text != u"SELECT")
        return Kind::Action;
    // SELECT ... INTO table FROM ... makes a table.
    for (const Word& x : w) {
        if (x.depth != first.depth)
            continue;
        if (x.text == u"FROM")
            break;
        if (x.text == u"INTO")
            return Kind::Action;
    }
    return Kind::Select;
}

int run(const QStringList& args, QTextStream& in, QTextStream& out, QTextStream& err)
{
    bool queries = false;
    bool tables = false;
    QStringList positional;
    for (const QString& a : args) {
        if (a == u"--queries")
            queries = true;
        else if (a == u"--tables")
            tables = true;
        else if (a == u"--help" || a == u"-h") {
            usage(out);
            return 0;
        } else if (a.startsWith(u"--")) {
            err << "xdbsql: unknown option " << a << u'\n';
            usage(err);
            return 2;
        } else
            positional << a;
    }
    if (positional.isEmpty() || positional.size() > 2 || (queries && tables)
        || ((queries || tables) && positional.size() > 1)) {
        usage(err);
        return 2;
    }

    const QString path = positional.first();
    // Opening a missing file would create an empty database.
    if (!QFileInfo(path).isFile()) {
        err << "xdbsql: no such database: " << path << u'\n';
        return 1;
    }
    auto opened = db::Database::open(path);
    if (!opened.ok()) {
        err << engineMessage(opened.fault().text) << u'\n';
        return 1;
    }
    std::unique_ptr<db::Database> database = std::move(opened).value();

    QString error;
    if (queries || tables) {
        if (!(queries ? listQueries(*database, out, &error) : listTables(*database, out, &error))) {
            out.flush();
            err << error << u'\n';
            return 1;
        }
        return 0;
    }

    if (positional.size() == 2) {
        if (!runStatement(*database, positional.at(1), out, &error)) {
            err << error << u'\n';
            return 1;
        }
        return 0;
    }

    bool failed = false;
    int lineNumber = 0;
    QString line;
    while (in.readLineInto(&line)) {
        ++lineNumber;
        if (line.trimmed().isEmpty())
            continue;
        if (!runStatement(*database, line, out, &error)) {
            out.flush();
            err << "line " << lineNumber << ": " << error << u'\n';
            err.flush();
            failed = true;
        }
        out.flush();
    }
    return failed ? 1 : 0;
}

} // namespace xdbsql

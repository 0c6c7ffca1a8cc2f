#include "platform/jetsql.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QVector>

#include <cmath>

namespace db::jetsql {

QString transactionRefusal(const QString& operation)
{
    return QStringLiteral("A statement may not begin, end or mark a transaction (%1): transactions belong to the "
                          "database engine.")
        .arg(operation);
}

namespace {

enum class Kind { Ident, QIdent, Str, Num, Op, LParen, RParen, Comma, Semi, Date, Raw };

struct Tok {
    Kind k;
    QString text; // Ident/Op/Num: as written; QIdent/Str/Date: the content
    QString up;   // upper-case text of an Ident
};

bool isIdentStart(QChar c) { return c.isLetter() || c == u'_' || c == u'$'; }
bool isIdentPart(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$'; }

bool tokenize(const QString& s, QVector<Tok>& out, QString& err)
{
    const int n = int(s.size());
    int i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && s.at(i + 1) == u'*') {
            // A block comment counts as a space.
            const int j = int(s.indexOf(QStringLiteral("*/"), i + 2));
            if (j < 0) {
                err = QStringLiteral("Unterminated comment");
                return false;
            }
            i = j + 2;
            continue;
        }
        if (c == u'\'' || c == u'"') {
            // Jet takes both quote kinds for text; a doubled quote stands for itself.
            QString v;
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                if (s.at(j) == c) {
                    if (j + 1 < n && s.at(j + 1) == c) {
                        v += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                v += s.at(j++);
            }
            if (!closed) {
                err = QStringLiteral("Unterminated text literal");
                return false;
            }
            out.push_back({Kind::Str, v, {}});
            i = j;
            continue;
        }
        if (c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? u']' : u'`';
            const int j = int(s.indexOf(close, i + 1));
            if (j < 0) {
                err = QStringLiteral("Unterminated name in brackets");
                return false;
            }
            out.push_back({Kind::QIdent, s.mid(i + 1, j - i - 1), {}});
            i = j + 1;
            continue;
        }
        if (c == u'#') {
            const int j = int(s.indexOf(u'#', i + 1));
            if (j < 0) {
                err = QStringLiteral("Unterminated date literal");
                return false;
            }
            out.push_back({Kind::Date, s.mid(i + 1, j - i - 1), {}});
            i = j + 1;
            continue;
        }
        if (c.isDigit()
            || (c == u'.' && i + 1 < n && s.at(i + 1).isDigit()
                && (out.isEmpty() || (out.back().k != Kind::Ident && out.back().k != Kind::QIdent)))) {
            int j = i;
            while (j < n && s.at(j).isDigit())
                ++j;
            if (j < n && s.at(j) == u'.') {
                ++j;
                while (j < n && s.at(j).isDigit())
                    ++j;
            }
            if (j < n && (s.at(j) == u'e' || s.at(j) == u'E')) {
                int k = j + 1;
                if (k < n && (s.at(k) == u'+' || s.at(k) == u'-'))
                    ++k;
                if (k < n && s.at(k).isDigit()) {
                    j = k;
                    while (j < n && s.at(j).isDigit())
                        ++j;
                }
            }
            out.push_back({Kind::Num, s.mid(i, j - i), {}});
            i = j;
            continue;
        }
        if (isIdentStart(c)) {
            int j = i + 1;
            while (j < n && isIdentPart(s.at(j)))
                ++j;
            const QString t = s.mid(i, j - i);
            out.push_back({Kind::Ident, t, t.toUpper()});
            i = j;
            continue;
        }
        if (c == u'(') {
            out.push_back({Kind::LParen, QStringLiteral("("), {}});
            ++i;
            continue;
        }
        if (c == u')') {
            out.push_back({Kind::RParen, QStringLiteral(")"), {}});
            ++i;
            continue;
        }
        if (c == u',') {
            out.push_back({Kind::Comma, QStringLiteral(","), {}});
            ++i;
            continue;
        }
        if (c == u';') {
            out.push_back({Kind::Semi, QStringLiteral(";"), {}});
            ++i;
            continue;
        }
        static const char* two[] = {"<=", ">=", "<>", "!=", "||", "=="};
        bool matched = false;
        if (i + 1 < n) {
            for (const char* t : two) {
                if (s.at(i) == QLatin1Char(t[0]) && s.at(i + 1) == QLatin1Char(t[1])) {
                    out.push_back({Kind::Op, QString::fromLatin1(t, 2), {}});
                    i += 2;
                    matched = true;
                    break;
                }
            }
        }
        if (matched)
            continue;
        if (QStringLiteral("=<>+-*/&.\\^?:%|!").contains(c)) {
            out.push_back({Kind::Op, QString(c), {}});
            ++i;
            continue;
        }
        err = QStringLiteral("Unexpected character '%1'").arg(c);
        return false;
    }
    return true;
}

bool isKw(const Tok& t, const char* kw) { return t.k == Kind::Ident && t.up == QLatin1String(kw); }

bool isTransactionKeyword(const Tok& t)
{
    for (const char* kw : {"BEGIN", "COMMIT", "END", "ROLLBACK", "SAVEPOINT", "RELEASE"})
        if (isKw(t, kw))
            return true;
    return false;
}

// Words that end a table reference (so they are no alias).
bool endsTableRef(const Tok& t)
{
    if (t.k != Kind::Ident)
        return t.k != Kind::QIdent;
    static const QSet<QString> words
        = {QStringLiteral("ON"),     QStringLiteral("INNER"),  QStringLiteral("LEFT"),      QStringLiteral("RIGHT"),
           QStringLiteral("FULL"),   QStringLiteral("OUTER"),  QStringLiteral("CROSS"),     QStringLiteral("JOIN"),
           QStringLiteral("WHERE"),  QStringLiteral("GROUP"),  QStringLiteral("ORDER"),     QStringLiteral("HAVING"),
           QStringLiteral("UNION"),  QStringLiteral("LIMIT"),  QStringLiteral("NATURAL"),   QStringLiteral("SET"),
           QStringLiteral("VALUES"), QStringLiteral("SELECT"), QStringLiteral("INTO"),      QStringLiteral("IN"),
           QStringLiteral("WITH"),   QStringLiteral("EXCEPT"), QStringLiteral("INTERSECT"), QStringLiteral("USING")};
    return words.contains(t.up);
}

bool isAggregate(const QString& up)
{
    static const QSet<QString> f = {QStringLiteral("COUNT"), QStringLiteral("SUM"),          QStringLiteral("AVG"),
                                    QStringLiteral("MIN"),   QStringLiteral("MAX"),          QStringLiteral("FIRST"),
                                    QStringLiteral("LAST"),  QStringLiteral("GROUP_CONCAT"), QStringLiteral("TOTAL"),
                                    QStringLiteral("STDEV"), QStringLiteral("VAR")};
    return f.contains(up);
}

QString quoteIdent(const QString& name)
{
    QString q = name;
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

QString quoteText(const QString& v)
{
    const auto quoted = [](QString q) {
        q.replace(u'\'', QStringLiteral("''"));
        return u'\'' + q + u'\'';
    };
    if (!v.contains(QChar(0)))
        return quoted(v);
    // SQLite reads a statement's text up to its first zero character: a text that holds
    // one goes in as its pieces joined by char(0), the same text whole.
    QStringList pieces;
    for (const QString& piece : v.split(QChar(0)))
        pieces << quoted(piece);
    return u'(' + pieces.join(QStringLiteral(" || char(0) || ")) + u')';
}

// #m/d/yyyy [h:mm[:ss]]# as a day serial.
bool dateLiteral(const QString& text, QString& out)
{
    const QStringList parts = text.trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    QDate d;
    const QStringList dp = parts[0].split(QRegularExpression(QStringLiteral("[/-]")));
    if (dp.size() != 3)
        return false;
    if (dp[0].size() == 4)
        d = QDate(dp[0].toInt(), dp[1].toInt(), dp[2].toInt());
    else
        d = QDate(dp[2].toInt(), dp[0].toInt(), dp[1].toInt());
    if (!d.isValid())
        return false;
    double serial = double(QDate(1899, 12, 30).daysTo(d));
    if (parts.size() > 1) {
        const QStringList tp = parts[1].split(u':');
        double secs = 0;
        if (!tp.isEmpty())
            secs += tp[0].toInt() * 3600.0;
        if (tp.size() > 1)
            secs += tp[1].toInt() * 60.0;
        if (tp.size() > 2)
            secs += tp[2].toDouble();
        if (parts.size() > 2 && parts[2].compare(QStringLiteral("PM"), Qt::CaseInsensitive) == 0 && tp[0].toInt() < 12)
            secs += 12 * 3600.0;
        serial += secs / 86400.0;
    }
    out = QString::number(serial, 'g', 15);
    return true;
}

// Jet's & joins texts and treats Null as empty text; SQLite's || binds tighter than
// anything, so each operand of a chain is wrapped whole.
bool isConcatBoundary(const Tok& t)
{
    switch (t.k) {
    case Kind::Comma:
    case Kind::Semi:
        return true;
    case Kind::Op:
        return t.text == QLatin1String("=") || t.text == QLatin1String("<") || t.text == QLatin1String(">")
               || t.text == QLatin1String("<=") || t.text == QLatin1String(">=") || t.text == QLatin1String("<>")
               || t.text == QLatin1String("!=") || t.text == QLatin1String("&");
    case Kind::Ident: {
        static const QSet<QString> words = {
            QStringLiteral("AND"),     QStringLiteral("OR"),     QStringLiteral("NOT"),      QStringLiteral("SELECT"),
            QStringLiteral("WHERE"),   QStringLiteral("ON"),     QStringLiteral("SET"),      QStringLiteral("WHEN"),
            QStringLiteral("THEN"),    QStringLiteral("ELSE"),   QStringLiteral("END"),      QStringLiteral("LIKE"),
            QStringLiteral("BY"),      QStringLiteral("HAVING"), QStringLiteral("AS"),       QStringLiteral("IS"),
            QStringLiteral("BETWEEN"), QStringLiteral("IN"),     QStringLiteral("DISTINCT"), QStringLiteral("FROM"),
            QStringLiteral("CASE"),    QStringLiteral("ORDER"),  QStringLiteral("GROUP"),    QStringLiteral("ASC"),
            QStringLiteral("DESC"),    QStringLiteral("VALUES")};
        return words.contains(t.up);
    }
    default:
        return false;
    }
}

QVector<Tok> rewriteConcat(const QVector<Tok>& in)
{
    bool any = false;
    for (const Tok& t : in)
        if (t.k == Kind::Op && t.text == QLatin1String("&"))
            any = true;
    if (!any)
        return in;
    // Work level by level: find each run "a & b & c" between boundaries at one depth.
    QVector<Tok> toks = in;
    for (int amp = 0; amp < toks.size(); ++amp) {
        if (!(toks[amp].k == Kind::Op && toks[amp].text == QLatin1String("&")))
            continue;
        // Start of the chain: walk left over balanced groups to a boundary.
        int start = amp;
        int depth = 0;
        for (int j = amp - 1; j >= 0; --j) {
            if (toks[j].k == Kind::RParen) {
                ++depth;
            } else if (toks[j].k == Kind::LParen) {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0 && isConcatBoundary(toks[j])
                       && !(toks[j].k == Kind::Op && toks[j].text == QLatin1String("&"))) {
                break;
            }
            start = j;
        }
        // Operands of the chain, split at & of depth 0, up to the end boundary.
        QVector<QVector<Tok>> operands(1);
        int end = start;
        depth = 0;
        for (int j = start; j < toks.size(); ++j) {
            const Tok& t = toks[j];
            if (t.k == Kind::LParen) {
                ++depth;
            } else if (t.k == Kind::RParen) {
                if (depth == 0)
                    break;
                --depth;
            } else if (depth == 0 && t.k == Kind::Op && t.text == QLatin1String("&")) {
                operands.push_back({});
                end = j + 1;
                continue;
            } else if (depth == 0 && isConcatBoundary(t)) {
                break;
            }
            operands.back().push_back(t);
            end = j + 1;
        }
        QVector<Tok> repl;
        repl.push_back({Kind::LParen, QStringLiteral("("), {}});
        for (int k = 0; k < operands.size(); ++k) {
            if (k > 0)
                repl.push_back({Kind::Op, QStringLiteral("||"), {}});
            repl.push_back({Kind::Raw, QStringLiteral("COALESCE"), {}});
            repl.push_back({Kind::LParen, QStringLiteral("("), {}});
            repl.push_back({Kind::LParen, QStringLiteral("("), {}});
            repl += operands[k];
            repl.push_back({Kind::RParen, QStringLiteral(")"), {}});
            repl.push_back({Kind::Comma, QStringLiteral(","), {}});
            repl.push_back({Kind::Str, QString(), {}});
            repl.push_back({Kind::RParen, QStringLiteral(")"), {}});
        }
        repl.push_back({Kind::RParen, QStringLiteral(")"), {}});
        toks = toks.mid(0, start) + repl + toks.mid(end);
        amp = start + int(repl.size()) - 1;
    }
    return toks;
}

bool isName(const Tok& t) { return t.k == Kind::Ident || t.k == Kind::QIdent; }

// Jet's UPDATE over joined tables, "UPDATE (A INNER JOIN B ON c) INNER JOIN C ON d SET
// A.x = B.y WHERE w", becomes SQLite's "UPDATE A SET x = B.y FROM B, C WHERE (c) AND (d)
// AND (w)"; and a qualified column being set ("SET A.x = 1") loses its qualifier, which
// SQLite does not take. Outer joins are left alone (SQLite then reports the error).
QVector<Tok> rewriteUpdate(const QVector<Tok>& in)
{
    if (in.isEmpty() || !isKw(in[0], "UPDATE"))
        return in;
    int set = -1, where = -1, depth = 0;
    for (int i = 1; i < in.size(); ++i) {
        if (in[i].k == Kind::LParen)
            ++depth;
        else if (in[i].k == Kind::RParen)
            --depth;
        else if (depth == 0 && set < 0 && isKw(in[i], "SET"))
            set = i;
        else if (depth == 0 && set >= 0 && isKw(in[i], "WHERE")) {
            where = i;
            break;
        }
    }
    if (set < 0)
        return in;
    const int end = where < 0 ? int(in.size()) : where;
    // Assignments: drop "T." before each column being set.
    QVector<Tok> assigns;
    depth = 0;
    bool atStart = true;
    for (int i = set + 1; i < end; ++i) {
        const Tok& t = in[i];
        if (atStart && depth == 0 && isName(t) && i + 2 < end && in[i + 1].k == Kind::Op
            && in[i + 1].text == QLatin1String(".") && isName(in[i + 2])) {
            i += 1; // skip the qualifier and its dot; the column follows
            atStart = false;
            continue;
        }
        atStart = false;
        if (t.k == Kind::LParen)
            ++depth;
        else if (t.k == Kind::RParen)
            --depth;
        else if (depth == 0 && t.k == Kind::Comma)
            atStart = true;
        assigns.push_back(t);
    }
    // The tables part, without the parentheses that only group joins.
    QVector<Tok> tables = in.mid(1, set - 1);
    bool joined = false;
    for (const Tok& t : std::as_const(tables))
        if (isKw(t, "JOIN"))
            joined = true;
    QVector<Tok> out;
    out.push_back(in[0]);
    if (!joined) {
        out += tables;
        out.push_back(in[set]);
        out += assigns;
        out += in.mid(end);
        return out;
    }
    QVector<bool> drop(tables.size(), false);
    for (int i = 0; i < tables.size(); ++i) {
        if (tables[i].k != Kind::LParen)
            continue;
        int j = i + 1;
        bool structural = j < tables.size() && tables[j].k == Kind::LParen;
        if (!structural && j < tables.size() && isName(tables[j])) {
            int k = j + 1;
            if (k < tables.size() && isKw(tables[k], "AS"))
                k += 2;
            else if (k < tables.size() && isName(tables[k]) && !endsTableRef(tables[k]))
                k += 1;
            structural = k < tables.size()
                         && (isKw(tables[k], "INNER") || isKw(tables[k], "JOIN") || isKw(tables[k], "LEFT")
                             || isKw(tables[k], "RIGHT"));
        }
        if (!structural)
            continue;
        int d = 0;
        for (int k = i; k < tables.size(); ++k) {
            if (tables[k].k == Kind::LParen)
                ++d;
            else if (tables[k].k == Kind::RParen && --d == 0) {
                drop[i] = drop[k] = true;
                break;
            }
        }
    }
    QVector<Tok> flat;
    for (int i = 0; i < tables.size(); ++i)
        if (!drop[i])
            flat.push_back(tables[i]);
    // flat: target [alias] (INNER JOIN X [alias] ON cond)*
    QVector<QVector<Tok>> parts(1);
    depth = 0;
    for (int i = 0; i < flat.size(); ++i) {
        if (flat[i].k == Kind::LParen)
            ++depth;
        else if (flat[i].k == Kind::RParen)
            --depth;
        if (depth == 0 && isKw(flat[i], "INNER") && i + 1 < flat.size() && isKw(flat[i + 1], "JOIN")) {
            parts.push_back({});
            ++i;
            continue;
        }
        if (depth == 0 && (isKw(flat[i], "LEFT") || isKw(flat[i], "RIGHT") || isKw(flat[i], "OUTER")))
            return in;
        parts.back().push_back(flat[i]);
    }
    QVector<Tok> from, conds;
    for (int p = 1; p < parts.size(); ++p) {
        int on = -1;
        for (int i = 0; i < parts[p].size(); ++i)
            if (isKw(parts[p][i], "ON")) {
                on = i;
                break;
            }
        if (on < 0)
            return in;
        if (!from.isEmpty())
            from.push_back({Kind::Comma, QStringLiteral(","), {}});
        from += parts[p].mid(0, on);
        if (!conds.isEmpty())
            conds.push_back({Kind::Ident, QStringLiteral("AND"), QStringLiteral("AND")});
        conds.push_back({Kind::LParen, QStringLiteral("("), {}});
        conds += parts[p].mid(on + 1);
        conds.push_back({Kind::RParen, QStringLiteral(")"), {}});
    }
    out += parts[0];
    out.push_back(in[set]);
    out += assigns;
    out.push_back({Kind::Ident, QStringLiteral("FROM"), QStringLiteral("FROM")});
    out += from;
    out.push_back({Kind::Ident, QStringLiteral("WHERE"), QStringLiteral("WHERE")});
    out += conds;
    if (where >= 0) {
        out.push_back({Kind::Ident, QStringLiteral("AND"), QStringLiteral("AND")});
        out.push_back({Kind::LParen, QStringLiteral("("), {}});
        QVector<Tok> rest = in.mid(where + 1);
        while (!rest.isEmpty() && rest.back().k == Kind::Semi)
            rest.pop_back();
        out += rest;
        out.push_back({Kind::RParen, QStringLiteral(")"), {}});
    }
    return out;
}

// Jet's RIGHT JOIN becomes a LEFT JOIN with its operands swapped: "A RIGHT JOIN B ON c"
// keeps every row of B, as "B LEFT JOIN A ON c" does, and SQLite plans the LEFT form
// with index searches where it scans inside scans for the RIGHT one. The rewritten
// FROM is written left-deep: a join standing as the left operand loses its parentheses
// (joins associate to the left anyway), so that its tables stay flat in the outer
// select, where SQLite can search them by index and reach their rowids. A join on the
// right side keeps its parentheses. A select list that is a bare * is spelled out
// table by table in the order Jet gives its columns.
namespace joins {

struct Node {
    enum Type { Leaf, Inner, Left, Right, Cross } type = Leaf;
    QVector<Tok> toks; // Leaf: the table reference; a join: its ON condition
    QString alias;     // Leaf: name the statement uses for it (empty for an unnamed sub-select)
    Tok aliasTok{Kind::Ident, {}, {}};
    int l = -1, r = -1; // operands of a join
};

class Parser {
public:
    Parser(const QVector<Tok>& t, int b, int e) : m_t(t), m_pos(b), m_end(e) {}
    QVector<Node> nodes;
    bool anyRight = false;

    // Comma-separated chains; false when the clause is not in a shape this pass knows.
    bool list(QVector<int>& roots)
    {
        for (;;) {
            const int c = chain();
            if (c < 0)
                return false;
            roots << c;
            if (m_pos >= m_end)
                return true;
            if (m_t[m_pos].k != Kind::Comma)
                return false;
            ++m_pos;
        }
    }

private:
    const QVector<Tok>& m_t;
    int m_pos, m_end;

    bool kw(int i, const char* w) const { return i < m_end && isKw(m_t[i], w); }

    // Length of a join operator at i (0 when there is none) and its type.
    int joinOp(int i, Node::Type& type) const
    {
        if (kw(i, "JOIN")) {
            type = Node::Inner;
            return 1;
        }
        if (kw(i, "INNER") && kw(i + 1, "JOIN")) {
            type = Node::Inner;
            return 2;
        }
        if (kw(i, "CROSS") && kw(i + 1, "JOIN")) {
            type = Node::Cross;
            return 2;
        }
        for (const auto& [w, ty] : {std::pair{"LEFT", Node::Left}, std::pair{"RIGHT", Node::Right}}) {
            if (!kw(i, w))
                continue;
            if (kw(i + 1, "JOIN")) {
                type = ty;
                return 2;
            }
            if (kw(i + 1, "OUTER") && kw(i + 2, "JOIN")) {
                type = ty;
                return 3;
            }
        }
        return 0;
    }

    int matching(int open) const
    {
        int d = 0;
        for (int k = open; k < m_end; ++k) {
            if (m_t[k].k == Kind::LParen)
                ++d;
            else if (m_t[k].k == Kind::RParen && --d == 0)
                return k;
        }
        return -1;
    }

    int add(Node n)
    {
        nodes.push_back(std::move(n));
        return int(nodes.size()) - 1;
    }

    int chain()
    {
        int left = primary();
        while (left >= 0 && m_pos < m_end && m_t[m_pos].k != Kind::Comma) {
            Node::Type type;
            const int len = joinOp(m_pos, type);
            if (len == 0)
                return -1;
            m_pos += len;
            const int right = primary();
            if (right < 0)
                return -1;
            Node j;
            j.type = type;
            j.l = left;
            j.r = right;
            if (type != Node::Cross) {
                if (!kw(m_pos, "ON"))
                    return -1;
                ++m_pos;
                int d = 0;
                Node::Type dummy;
                while (m_pos < m_end) {
                    const Tok& t = m_t[m_pos];
                    if (t.k == Kind::LParen)
                        ++d;
                    else if (t.k == Kind::RParen)
                        --d;
                    else if (d == 0 && (t.k == Kind::Comma || joinOp(m_pos, dummy) > 0))
                        break;
                    j.toks.push_back(t);
                    ++m_pos;
                }
                if (j.toks.isEmpty())
                    return -1;
            }
            if (type == Node::Right)
                anyRight = true;
            left = add(std::move(j));
        }
        return left;
    }

    int primary()
    {
        if (m_pos >= m_end)
            return -1;
        if (m_t[m_pos].k == Kind::LParen) {
            const int close = matching(m_pos);
            if (close < 0)
                return -1;
            if (!kw(m_pos + 1, "SELECT")) {
                // A parenthesised join: one chain.
                Parser inner(m_t, m_pos + 1, close);
                QVector<int> roots;
                if (!inner.list(roots) || roots.size() != 1)
                    return -1;
                const int base = int(nodes.size());
                for (Node n : std::as_const(inner.nodes)) {
                    if (n.l >= 0)
                        n.l += base;
                    if (n.r >= 0)
                        n.r += base;
                    nodes.push_back(std::move(n));
                }
                anyRight = anyRight || inner.anyRight;
                m_pos = close + 1;
                return roots[0] + base;
            }
            Node leaf;
            leaf.toks = m_t.mid(m_pos, close - m_pos + 1);
            m_pos = close + 1;
            alias(leaf);
            return add(std::move(leaf));
        }
        if (!isName(m_t[m_pos]) || (m_t[m_pos].k == Kind::Ident && endsTableRef(m_t[m_pos])))
            return -1;
        Node leaf;
        leaf.toks.push_back(m_t[m_pos]);
        leaf.alias = m_t[m_pos].text;
        leaf.aliasTok = m_t[m_pos];
        ++m_pos;
        alias(leaf);
        return add(std::move(leaf));
    }

    void alias(Node& leaf)
    {
        if (kw(m_pos, "AS") && m_pos + 1 < m_end && isName(m_t[m_pos + 1])) {
            leaf.toks += m_t.mid(m_pos, 2);
            leaf.alias = m_t[m_pos + 1].text;
            leaf.aliasTok = m_t[m_pos + 1];
            m_pos += 2;
        } else if (m_pos < m_end && isName(m_t[m_pos]) && (m_t[m_pos].k == Kind::QIdent || !endsTableRef(m_t[m_pos]))) {
            leaf.toks.push_back(m_t[m_pos]);
            leaf.alias = m_t[m_pos].text;
            leaf.aliasTok = m_t[m_pos];
            ++m_pos;
        }
    }
};

QVector<Tok> rewrite(const QVector<Tok>& in);

void writeJoin(const QVector<Node>& nodes, int n, bool right, QVector<Tok>& out)
{
    const Node& node = nodes[n];
    if (node.type == Node::Leaf) {
        out += rewrite(node.toks); // a sub-select may hold joins of its own
        return;
    }
    if (right)
        out.push_back({Kind::LParen, QStringLiteral("("), {}});
    const bool swap = node.type == Node::Right;
    writeJoin(nodes, swap ? node.r : node.l, false, out);
    auto word = [&](const char* w) { out.push_back({Kind::Ident, QString::fromLatin1(w), QString::fromLatin1(w)}); };
    switch (node.type) {
    case Node::Inner:
        word("INNER");
        break;
    case Node::Cross:
        word("CROSS");
        break;
    default:
        word("LEFT");
        break;
    }
    word("JOIN");
    writeJoin(nodes, swap ? node.l : node.r, true, out);
    if (node.type != Node::Cross) {
        word("ON");
        out += rewrite(node.toks);
    }
    if (right)
        out.push_back({Kind::RParen, QStringLiteral(")"), {}});
}

// Table references in the order Jet lists their columns for *.
void leaves(const QVector<Node>& nodes, int n, QVector<const Node*>& out)
{
    const Node& node = nodes[n];
    if (node.type == Node::Leaf) {
        out << &node;
        return;
    }
    leaves(nodes, node.l, out);
    leaves(nodes, node.r, out);
}

// The select list that ends at out's end is a bare *: spell it out per table.
void spellOutStar(QVector<Tok>& out, const QVector<const Node*>& tables)
{
    if (out.isEmpty() || !(out.back().k == Kind::Op && out.back().text == QLatin1String("*")))
        return;
    int k = int(out.size()) - 2;
    while (k >= 0
           && (isKw(out[k], "DISTINCT") || isKw(out[k], "DISTINCTROW") || isKw(out[k], "ALL")
               || (out[k].k == Kind::Num && k > 0 && isKw(out[k - 1], "TOP")) || isKw(out[k], "TOP")))
        --k;
    if (k < 0 || !isKw(out[k], "SELECT"))
        return;
    QVector<Tok> cols;
    for (const Node* t : tables) {
        if (t->alias.isEmpty())
            return; // an unnamed sub-select: SQLite's order stays
        if (!cols.isEmpty())
            cols.push_back({Kind::Comma, QStringLiteral(","), {}});
        cols.push_back(t->aliasTok);
        cols.push_back({Kind::Op, QStringLiteral("."), {}});
        cols.push_back({Kind::Op, QStringLiteral("*"), {}});
    }
    out.pop_back();
    out += cols;
}

QVector<Tok> rewrite(const QVector<Tok>& in)
{
    bool any = false;
    for (const Tok& t : in)
        if (isKw(t, "RIGHT"))
            any = true;
    if (!any)
        return in;
    QVector<Tok> out;
    const int n = int(in.size());
    for (int i = 0; i < n; ++i) {
        out.push_back(in[i]);
        if (!isKw(in[i], "FROM"))
            continue;
        // The FROM clause runs to the next clause of its own level.
        int e = i + 1, d = 0;
        for (; e < n; ++e) {
            const Tok& t = in[e];
            if (t.k == Kind::LParen) {
                ++d;
            } else if (t.k == Kind::RParen) {
                if (--d < 0)
                    break;
            } else if (d == 0
                       && (t.k == Kind::Semi || isKw(t, "WHERE") || isKw(t, "GROUP") || isKw(t, "ORDER")
                           || isKw(t, "HAVING") || isKw(t, "UNION") || isKw(t, "EXCEPT") || isKw(t, "INTERSECT")
                           || isKw(t, "LIMIT"))) {
                break;
            }
        }
        Parser p(in, i + 1, e);
        QVector<int> roots;
        if (!p.list(roots) || !p.anyRight)
            continue; // copied as written; a sub-select inside is reached as the walk goes on
        QVector<const Node*> tables;
        for (int r : std::as_const(roots))
            leaves(p.nodes, r, tables);
        out.pop_back();
        spellOutStar(out, tables);
        out.push_back(in[i]);
        for (int r = 0; r < roots.size(); ++r) {
            if (r > 0)
                out.push_back({Kind::Comma, QStringLiteral(","), {}});
            writeJoin(p.nodes, roots[r], false, out);
        }
        i = e - 1;
    }
    return out;
}

} // namespace joins

struct Item {
    bool query = false;
    QString name;  // as written
    QString alias; // how the statement refers to it
    QString base;  // upper-case base table name (tables)
    QString sql;   // saved query text (queries)
    int piece = -1;
    bool nested = false; // inside a join group SQLite keeps as a sub-select: its rowid is out of reach
};

struct Frame {
    enum Type { Top, Select, JoinGroup, Expr } type = Top;
    int owner = 0; // index of the select frame this frame's FROM items belong to
    bool isSelect = false;
    bool plain = true;
    bool wantRowids = false;
    enum Clause { None, List, From, Other } clause = None;
    bool expectTable = false;
    int fromPiece = -1;
    bool nested = false; // a join group that SQLite keeps as a sub-select
    QString topN;
    QVector<Item> items;
    QStringList rids;
};

class Translator {
public:
    Translator(const QueryLookup& lookup, QSet<QString>* expanding, int level, qsizetype* expanded, int* expansions)
        : m_lookup(lookup), m_expanding(expanding), m_level(level), m_expanded(expanded), m_expansions(expansions)
    {
    }

    Translation run(QVector<Tok> toks, bool withRowids)
    {
        Translation tr;
        toks = normalise(std::move(toks));
        m_isUpdate = !toks.isEmpty() && isKw(toks[0], "UPDATE");
        m_frames.clear();
        Frame top;
        top.type = Frame::Top;
        top.owner = 0;
        top.wantRowids = withRowids;
        m_frames.push_back(top);
        m_isDelete = false;
        m_deleteFromSeen = false;
        const int n = int(toks.size());
        for (int i = 0; i < n; ++i) {
            const bool itemStart = m_itemStart;
            m_itemStart = false;
            if (!token(toks, i, itemStart))
                return fail(m_error);
        }
        if (m_frames.size() != 1)
            return fail(QStringLiteral("Syntax error: missing closing parenthesis"));
        if ((m_frames[0].isSelect || !m_frames[0].items.isEmpty()) && !finalizeSelect(0))
            return fail(m_error);
        tr.ok = true;
        tr.sql = m_pieces.join(QString());
        tr.rowidTables = m_frames[0].rids;
        return tr;
    }

    QString m_error;
    bool m_tooLong = false;
    bool m_refused = false;

private:
    // The statement in the form the token walk takes: "&" joins as "||", no closing
    // ";", an UPDATE of a join and Jet's nested joins written the SQLite way.
    static QVector<Tok> normalise(QVector<Tok> toks)
    {
        toks = rewriteConcat(toks);
        // A closing ";" (and anything blank after it) is dropped.
        while (!toks.isEmpty() && toks.back().k == Kind::Semi)
            toks.pop_back();
        toks = rewriteUpdate(toks);
        return joins::rewrite(toks);
    }

    bool failed(const QString& e)
    {
        m_error = e;
        return false;
    }

    // Writes the token at `i` (and any it takes with it, moving `i` past them). False,
    // with m_error, when the statement cannot be translated.
    bool token(const QVector<Tok>& toks, int& i, bool itemStart)
    {
        const Tok& t = toks[i];
        Frame& f = m_frames.back();
        Frame& sel = m_frames[f.owner];
        switch (t.k) {
        case Kind::Semi:
            return failed(QStringLiteral("Characters found after end of SQL statement"));
        case Kind::Str:
            put(quoteText(t.text));
            break;
        case Kind::Num:
        case Kind::Raw:
            put(t.text);
            break;
        case Kind::Date: {
            QString v;
            if (!dateLiteral(t.text, v))
                return failed(QStringLiteral("Syntax error in date in query expression '#%1#'").arg(t.text));
            put(v);
            break;
        }
        case Kind::Comma:
            put(QStringLiteral(","));
            if (f.type != Frame::Expr && sel.clause == Frame::From)
                sel.expectTable = true;
            if ((f.type == Frame::Top || f.type == Frame::Select) && f.clause == Frame::List)
                m_itemStart = true;
            break;
        case Kind::Op:
            if (t.text == QLatin1String(".")) {
                m_pieces.back() += u'.';
                m_glue = true;
            } else if (t.text == QLatin1String("/")) {
                // Jet's / always divides as fractions (1/3 is 0.333...), SQLite's
                // divides integers as integers. Multiplying what stands on the left
                // by 1.0 first is the same at every precedence: * binds as / does.
                put(QStringLiteral("* 1.0 /"));
            } else {
                put(t.text);
            }
            break;
        case Kind::LParen:
            openParen(toks, i);
            break;
        case Kind::RParen:
            if (m_frames.size() <= 1)
                return failed(QStringLiteral("Syntax error: unbalanced parenthesis"));
            if (f.type == Frame::Select && !finalizeSelect(int(m_frames.size()) - 1))
                return false;
            m_frames.pop_back();
            put(QStringLiteral(")"));
            break;
        case Kind::QIdent:
        case Kind::Ident:
            return name(toks, i, itemStart);
        }
        return true;
    }

    // An opening parenthesis: a sub-select, a group of joined tables or a part of an
    // expression, each a frame of its own until its closing one.
    void openParen(const QVector<Tok>& toks, int i)
    {
        Frame& f = m_frames.back();
        Frame& sel = m_frames[f.owner];
        const bool subSelect = i + 1 < toks.size() && isKw(toks[i + 1], "SELECT");
        Frame nf;
        if (subSelect) {
            nf.type = Frame::Select;
            nf.owner = int(m_frames.size());
        } else if (sel.clause == Frame::From && sel.expectTable && f.type != Frame::Expr) {
            nf.type = Frame::JoinGroup;
            nf.owner = f.owner;
            // SQLite drops the parentheses of a group that opens the FROM clause;
            // any later group becomes a sub-select that hides its tables' rowids.
            nf.nested = (f.type == Frame::JoinGroup && f.nested) || !sel.items.isEmpty();
        } else {
            nf.type = Frame::Expr;
            nf.owner = f.owner;
        }
        if (subSelect && sel.clause == Frame::From && sel.expectTable)
            sel.expectTable = false; // an inline sub-select stands as a table
        put(QStringLiteral("("));
        m_frames.push_back(nf);
    }

    // A name: a keyword, a table or saved query in table position, a column of the
    // select list, or any other name, written as it stands.
    bool name(const QVector<Tok>& toks, int& i, bool itemStart)
    {
        const Tok& t = toks[i];
        const bool afterDot = m_glue;
        if (t.k == Kind::Ident && !afterDot) {
            bool done = false;
            if (!keyword(toks, i, done))
                return false;
            if (done)
                return true;
        }
        const Frame& f = m_frames.back();
        const Frame& sel = m_frames[f.owner];
        // A name in table position: a table or a saved query.
        if (!afterDot && sel.clause == Frame::From && sel.expectTable && (t.k == Kind::QIdent || !endsTableRef(t))) {
            tableRef(toks, i);
            return true;
        }
        if (itemStart && !afterDot && selectColumn(toks, i))
            return true;
        if (t.k == Kind::QIdent)
            put(quoteIdent(t.text));
        else
            put(t.text);
        return true;
    }

    // The keywords that move the walk from clause to clause or are written otherwise
    // in SQLite; `done` says whether the word was one of them.
    bool keyword(const QVector<Tok>& toks, int& i, bool& done)
    {
        const int n = int(toks.size());
        const Tok& t = toks[i];
        Frame& f = m_frames.back();
        Frame& sel = m_frames[f.owner];
        const QString& up = t.up;
        done = true;
        if (up == QLatin1String("SELECT")) {
            if (f.isSelect) { // a UNION's next part
                if (!finalizeSelect(int(m_frames.size()) - 1))
                    return false;
                f.plain = false;
            }
            const bool keepPlain = !f.isSelect;
            f.isSelect = true;
            f.plain = keepPlain && f.plain;
            f.clause = Frame::List;
            f.items.clear();
            f.fromPiece = -1;
            f.topN.clear();
            put(t.text);
            // Predicates: ALL, DISTINCT, DISTINCTROW, TOP n [PERCENT].
            while (i + 1 < n) {
                const Tok& p = toks[i + 1];
                if (isKw(p, "DISTINCT")) {
                    f.plain = false;
                    put(p.text);
                    ++i;
                } else if (isKw(p, "DISTINCTROW") || isKw(p, "ALL")) {
                    ++i;
                } else if (isKw(p, "TOP") && i + 2 < n && toks[i + 2].k == Kind::Num) {
                    f.topN = toks[i + 2].text;
                    i += 2;
                    if (i + 1 < n && isKw(toks[i + 1], "PERCENT"))
                        return failed(QStringLiteral("TOP n PERCENT is not supported"));
                } else {
                    break;
                }
            }
            m_itemStart = true;
            return true;
        }
        if (up == QLatin1String("DELETE") && m_frames.size() == 1) {
            m_isDelete = true;
            put(t.text);
            // "DELETE * FROM T" and "DELETE T.* FROM T" are "DELETE FROM T".
            while (i + 1 < n && !isKw(toks[i + 1], "FROM"))
                ++i;
            return true;
        }
        if (up == QLatin1String("FROM")) {
            if (m_isDelete && !m_deleteFromSeen && m_frames.size() == 1) {
                m_deleteFromSeen = true;
                put(t.text);
                return true;
            }
            if (m_isUpdate && m_frames.size() == 1 && !f.isSelect) {
                f.clause = Frame::From;
                f.expectTable = true;
                put(t.text);
                f.fromPiece = -1;
                return true;
            }
            if (sel.isSelect && sel.clause == Frame::List && (f.type == Frame::Top || f.type == Frame::Select)) {
                sel.clause = Frame::From;
                sel.expectTable = true;
                put(t.text);
                sel.fromPiece = int(m_pieces.size()) - 1;
                return true;
            }
            put(t.text);
            return true;
        }
        if (up == QLatin1String("JOIN")) {
            if (sel.clause == Frame::From)
                sel.expectTable = true;
            put(t.text);
            return true;
        }
        if (up == QLatin1String("WHERE") || up == QLatin1String("ORDER") || up == QLatin1String("LIMIT")) {
            if (f.type == Frame::Top || f.type == Frame::Select) {
                f.clause = Frame::Other;
                f.expectTable = false;
            }
            put(t.text);
            return true;
        }
        if (up == QLatin1String("GROUP") || up == QLatin1String("HAVING") || up == QLatin1String("UNION")
            || up == QLatin1String("EXCEPT") || up == QLatin1String("INTERSECT")) {
            if (f.type == Frame::Top || f.type == Frame::Select) {
                f.clause = Frame::Other;
                f.expectTable = false;
                f.plain = false;
            }
            put(t.text);
            return true;
        }
        if (up == QLatin1String("TRUE")) {
            put(QStringLiteral("1"));
            return true;
        }
        if (up == QLatin1String("FALSE")) {
            put(QStringLiteral("0"));
            return true;
        }
        if (up == QLatin1String("ON") && sel.clause == Frame::From) {
            sel.expectTable = false;
            put(t.text);
            return true;
        }
        if (i + 1 < n && toks[i + 1].k == Kind::LParen && isAggregate(up)) {
            sel.plain = false;
            if (up == QLatin1String("FIRST")) {
                put(QStringLiteral("min"));
                return true;
            }
            if (up == QLatin1String("LAST")) {
                put(QStringLiteral("max"));
                return true;
            }
        }
        done = false;
        return true;
    }

    // A table or a saved query in the FROM clause, with its alias ("AS x" or a bare
    // name); a saved query's text is put in its place when the select is finished.
    void tableRef(const QVector<Tok>& toks, int& i)
    {
        const int n = int(toks.size());
        const Tok& t = toks[i];
        const Frame& f = m_frames.back();
        Frame& sel = m_frames[f.owner];
        sel.expectTable = false;
        Item it;
        it.name = t.text;
        it.alias = t.text;
        it.nested = f.type == Frame::JoinGroup && f.nested;
        int j = i + 1;
        bool hasAlias = false;
        if (j < n && isKw(toks[j], "AS") && j + 1 < n
            && (toks[j + 1].k == Kind::Ident || toks[j + 1].k == Kind::QIdent)) {
            it.alias = toks[j + 1].text;
            hasAlias = true;
            j += 2;
        } else if (j < n && (toks[j].k == Kind::QIdent || (toks[j].k == Kind::Ident && !endsTableRef(toks[j])))) {
            it.alias = toks[j].text;
            hasAlias = true;
            j += 1;
        }
        const std::optional<QString> q = m_lookup ? m_lookup(t.text) : std::nullopt;
        if (q) {
            it.query = true;
            it.sql = *q;
            put(QString());
            it.piece = int(m_pieces.size()) - 1;
            put(QStringLiteral("AS ") + quoteIdent(it.alias));
        } else {
            it.base = t.text.toUpper();
            put(quoteIdent(t.text));
            if (hasAlias)
                put(QStringLiteral("AS ") + quoteIdent(it.alias));
        }
        sel.items.push_back(it);
        i = j - 1;
    }

    // A plain column in the select list is named by its column, as Jet does, even when
    // it comes out of a parenthesised join that holds the name twice. False when the
    // item at `i` is no plain column (nothing is written then).
    bool selectColumn(const QVector<Tok>& toks, int& i)
    {
        const int n = int(toks.size());
        const Tok& t = toks[i];
        const Frame& f = m_frames.back();
        if (!(f.type == Frame::Top || f.type == Frame::Select) || f.clause != Frame::List
            || (t.k == Kind::Ident && t.up == QLatin1String("NULL")))
            return false;
        int j = i;
        QString text = t.k == Kind::QIdent ? quoteIdent(t.text) : t.text;
        QString last = t.text;
        if (j + 2 < n && toks[j + 1].k == Kind::Op && toks[j + 1].text == QLatin1String(".")
            && (toks[j + 2].k == Kind::Ident || toks[j + 2].k == Kind::QIdent)) {
            last = toks[j + 2].text;
            text += u'.' + (toks[j + 2].k == Kind::QIdent ? quoteIdent(last) : last);
            j += 2;
        }
        if (j + 1 >= n || toks[j + 1].k == Kind::Comma || isKw(toks[j + 1], "FROM")) {
            put(text + QStringLiteral(" AS ") + quoteIdent(last));
            i = j;
            return true;
        }
        return false;
    }
    void put(const QString& s)
    {
        if (m_glue) {
            m_pieces.back() += s;
            m_pieces.push_back(QString()); // keep piece indexes meaningful
            m_glue = false;
            return;
        }
        if (s.isEmpty()) {
            m_pieces.push_back(QString());
            return;
        }
        m_pieces.push_back(m_pieces.isEmpty() ? s : u' ' + s);
    }

    Translation fail(const QString& e)
    {
        Translation tr;
        tr.ok = false;
        tr.error = e;
        return tr;
    }

    bool finalizeSelect(int fi)
    {
        Frame& f = m_frames[fi];
        const bool rowids = f.wantRowids && f.plain;
        QHash<QString, int> seen;
        QStringList order;
        QStringList hidden;
        for (Item& it : f.items) {
            if (!it.query) {
                hidden << (it.nested ? QString() : QStringLiteral("%1.rowid").arg(quoteIdent(it.alias)));
                order << it.base;
                seen[it.base]++;
                continue;
            }
            const QString key = it.name.toUpper();
            if (m_expanding->contains(key) || m_level > 40) {
                m_error = QStringLiteral("Circular reference caused by '%1'").arg(it.name);
                return false;
            }
            QVector<Tok> toks;
            QString err;
            if (!tokenize(it.sql, toks, err)) {
                m_error = QStringLiteral("Saved query '%1': %2").arg(it.name, err);
                return false;
            }
            // A saved query read as a table that would begin, end or mark a
            // transaction is refused as the engine's guard refuses the statement run by
            // its name, in the guard's words: pasted into the statement, SQLite would only
            // see a name it does not know.
            if (!toks.isEmpty() && isTransactionKeyword(toks[0])) {
                m_refused = true;
                m_error = QStringLiteral("Saved query '%1': %2").arg(it.name, transactionRefusal(toks[0].up));
                return false;
            }
            m_expanding->insert(key);
            Translator sub(m_lookup, m_expanding, m_level + 1, m_expanded, m_expansions);
            Translation tr = sub.run(toks, rowids);
            m_expanding->remove(key);
            if (!tr.ok) {
                // The bound is said once, in its own words, however deep it was met.
                m_error = m_tooLong || sub.m_tooLong ? tr.error
                                                     : QStringLiteral("Saved query '%1': %2").arg(it.name, tr.error);
                m_tooLong = m_tooLong || sub.m_tooLong;
                m_refused = m_refused || sub.m_refused;
                return false;
            }
            // Every expansion is counted where it is written, so the work of a
            // translation is bounded as its text is.
            *m_expanded += tr.sql.size();
            if (++*m_expansions > kMaxExpansions) {
                m_tooLong = true;
                m_error = QStringLiteral("The saved queries this statement names would be expanded more than %1 "
                                         "times ('%2' and the queries it names): a saved query may name another "
                                         "many times over.")
                              .arg(QString::number(kMaxExpansions), it.name);
                return false;
            }
            if (*m_expanded > kMaxExpandedText) {
                m_tooLong = true;
                m_error = QStringLiteral("The saved queries this statement names would make it longer than %1 "
                                         "characters ('%2' and the queries it names): a saved query may name "
                                         "another many times over.")
                              .arg(QString::number(kMaxExpandedText), it.name);
                return false;
            }
            m_pieces[it.piece] = (it.piece == 0 ? QString() : QStringLiteral(" ")) + u'(' + tr.sql + u')';
            for (const QString& r : tr.rowidTables) {
                hidden << QStringLiteral("%1.%2").arg(quoteIdent(it.alias),
                                                      quoteIdent(QString::fromLatin1(hiddenPrefix()) + r));
                order << r;
                seen[r]++;
            }
        }
        if (rowids && f.fromPiece >= 0 && !order.isEmpty()) {
            QStringList cols;
            QSet<QString> done;
            for (int k = 0; k < order.size(); ++k) {
                const QString& base = order[k];
                if (done.contains(base))
                    continue;
                done.insert(base);
                const QString name = quoteIdent(QString::fromLatin1(hiddenPrefix()) + base);
                if (seen.value(base) > 1 || hidden[k].isEmpty()) {
                    cols << QStringLiteral("NULL AS ") + name; // the same table twice: no way to tell rows apart
                } else {
                    cols << hidden[k] + QStringLiteral(" AS ") + name;
                    f.rids << base;
                }
            }
            m_pieces[f.fromPiece] = QStringLiteral(", ") + cols.join(QStringLiteral(", ")) + m_pieces[f.fromPiece];
        }
        if (!f.topN.isEmpty()) {
            m_pieces.push_back(QStringLiteral(" LIMIT ") + f.topN);
            f.topN.clear();
        }
        return true;
    }

    const QueryLookup& m_lookup;
    QSet<QString>* m_expanding;
    int m_level;
    qsizetype* m_expanded; // characters written by the expansions of the whole statement
    int* m_expansions;     // and how many they were
    QVector<Frame> m_frames;
    QStringList m_pieces;
    bool m_glue = false;
    bool m_itemStart = false;
    bool m_isUpdate = false;
    bool m_isDelete = false;
    bool m_deleteFromSeen = false;
};

} // namespace

Translation translate(const QString& jet, const QueryLookup& lookup, bool withRowids)
{
    QVector<Tok> toks;
    QString err;
    if (!tokenize(jet, toks, err)) {
        Translation tr;
        tr.error = err;
        return tr;
    }
    QSet<QString> expanding;
    qsizetype expanded = 0;
    int expansions = 0;
    Translator t(lookup, &expanding, 0, &expanded, &expansions);
    Translation tr = t.run(toks, withRowids);
    tr.tooLong = !tr.ok && t.m_tooLong;
    tr.refused = !tr.ok && t.m_refused;
    return tr;
}

Translation translateCriteria(const QString& jet, const QStringList& fieldNames, QStringList* names)
{
    QVector<Tok> toks;
    QString err;
    Translation tr;
    if (!tokenize(jet, toks, err)) {
        tr.error = err;
        return tr;
    }
    QVector<Tok> out;
    out.push_back({Kind::Ident, QStringLiteral("SELECT"), QStringLiteral("SELECT")});
    out.push_back({Kind::Num, QStringLiteral("1"), {}});
    out.push_back({Kind::Ident, QStringLiteral("WHERE"), QStringLiteral("WHERE")});
    QHash<QString, int> index;
    for (int i = 0; i < toks.size(); ++i) {
        const Tok& t = toks[i];
        if ((t.k == Kind::Ident || t.k == Kind::QIdent)
            && !(i + 1 < toks.size()
                 && (toks[i + 1].k == Kind::LParen
                     || (toks[i + 1].k == Kind::Op && toks[i + 1].text == QLatin1String("."))))) {
            const QString key = t.text.toUpper();
            int f = -1;
            for (int k = 0; k < fieldNames.size(); ++k)
                if (fieldNames[k].toUpper() == key) {
                    f = k;
                    break;
                }
            if (f >= 0) {
                // Drop a "Table." qualifier written before the field.
                if (!out.isEmpty() && out.back().k == Kind::Op && out.back().text == QLatin1String(".")) {
                    out.pop_back();
                    if (!out.isEmpty() && (out.back().k == Kind::Ident || out.back().k == Kind::QIdent))
                        out.pop_back();
                }
                int p = index.value(key, -1);
                if (p < 0) {
                    p = int(names->size());
                    names->push_back(fieldNames[f]);
                    index.insert(key, p);
                }
                out.push_back({Kind::Raw, QStringLiteral("(?%1 COLLATE JET)").arg(p + 1), {}});
                continue;
            }
        }
        out.push_back(t);
    }
    QSet<QString> expanding;
    QueryLookup none;
    qsizetype expanded = 0;
    int expansions = 0;
    Translator tx(none, &expanding, 0, &expanded, &expansions);
    return tx.run(out, false);
}

} // namespace db::jetsql

#include "platform/engine_text.h"

#include <sqlite3.h>

#include <QVector>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

namespace db::text {
namespace {

// Weights of one character: primary = class (0 punctuation/space/symbol, 1 digit,
// 2 letter) and base letter without accent or case; secondary = the case-folded
// character itself, so that accents still tell letters apart.
struct Weights {
    uint32_t primary[0x10000];
    uint32_t secondary[0x10000];
    Weights()
    {
        for (uint32_t c = 0; c < 0x10000; ++c) {
            const QChar ch{char16_t(c)};
            uint32_t cls = 0;
            uint32_t w = c;
            const uint32_t folded = ch.toCaseFolded().unicode();
            if (ch.isDigit()) {
                cls = 1;
                w = c < 0x80 ? c : uint32_t('0' + std::max(0, ch.digitValue()));
            } else if (ch.isLetter()) {
                cls = 2;
                QChar base = ch;
                for (int guard = 0; guard < 4; ++guard) {
                    if (base.decompositionTag() != QChar::Canonical)
                        break;
                    const QString d = base.decomposition();
                    if (d.isEmpty() || !d.at(0).isLetter())
                        break;
                    base = d.at(0);
                }
                w = base.toCaseFolded().unicode();
            } else if (ch.isSurrogate()) {
                cls = 2;
            }
            primary[c] = (cls << 21) | w;
            secondary[c] = folded;
        }
    }
};

const Weights& weights()
{
    static const std::unique_ptr<Weights> w(new Weights);
    return *w;
}

inline uint32_t decode(const unsigned char*& p, const unsigned char* end)
{
    uint32_t c = *p++;
    if (c < 0x80)
        return c;
    int extra = 0;
    if ((c & 0xE0) == 0xC0) {
        c &= 0x1F;
        extra = 1;
    } else if ((c & 0xF0) == 0xE0) {
        c &= 0x0F;
        extra = 2;
    } else if ((c & 0xF8) == 0xF0) {
        c &= 0x07;
        extra = 3;
    } else {
        return 0xFFFD;
    }
    while (extra-- > 0 && p < end && (*p & 0xC0) == 0x80)
        c = (c << 6) | (*p++ & 0x3F);
    return c;
}

inline uint32_t primaryOf(uint32_t c, const Weights& w) { return c < 0x10000 ? w.primary[c] : ((2u << 21) | c); }
inline uint32_t secondaryOf(uint32_t c, const Weights& w) { return c < 0x10000 ? w.secondary[c] : c; }

int xCompare(void*, int na, const void* a, int nb, const void* b)
{
    return compareUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

inline uint32_t foldChar(uint32_t c) { return secondaryOf(c, weights()); }

struct RangeKey {
    uint32_t p, s;
    bool operator<=(const RangeKey& o) const { return p < o.p || (p == o.p && s <= o.s); }
};
inline RangeKey keyOf(uint32_t c)
{
    const Weights& w = weights();
    return {primaryOf(c, w), secondaryOf(c, w)};
}

bool isDigitChar(uint32_t c) { return c < 0x10000 && QChar(char16_t(c)).isDigit(); }

// Matches pattern[pi..] against value[vi..]; '*' backtracks by the usual two-pointer walk.
bool matchFrom(const uint32_t* pat, int np, const uint32_t* val, int nv)
{
    int p = 0, v = 0;
    int starP = -1, starV = 0;
    auto matchOne = [&](int& pi, uint32_t c) -> bool {
        // Returns whether the pattern element at pi matches c; advances pi past it.
        const uint32_t pc = pat[pi];
        if (pc == '?') {
            ++pi;
            return true;
        }
        if (pc == '#') {
            ++pi;
            return isDigitChar(c);
        }
        if (pc == '[') {
            // The first "]" closes the set: Jet has no way to name "]" inside one.
            int j = pi + 1;
            bool negate = false;
            if (j < np && pat[j] == '!') {
                negate = true;
                ++j;
            }
            bool found = false;
            while (j < np && pat[j] != ']') {
                uint32_t lo = pat[j];
                if (j + 2 < np && pat[j + 1] == '-' && pat[j + 2] != ']') {
                    const uint32_t hi = pat[j + 2];
                    if (keyOf(lo) <= keyOf(c) && keyOf(c) <= keyOf(hi))
                        found = true;
                    j += 3;
                } else {
                    if (foldChar(lo) == foldChar(c))
                        found = true;
                    ++j;
                }
            }
            if (j >= np) { // no closing bracket: a literal '['
                ++pi;
                return foldChar('[') == foldChar(c);
            }
            pi = j + 1;
            return found != negate;
        }
        ++pi;
        return foldChar(pc) == foldChar(c);
    };
    while (v < nv) {
        if (p < np && pat[p] == '*') {
            starP = p++;
            starV = v;
            continue;
        }
        if (p < np) {
            int q = p;
            if (matchOne(q, val[v])) {
                p = q;
                ++v;
                continue;
            }
        }
        if (starP >= 0) {
            p = starP + 1;
            v = ++starV;
            continue;
        }
        return false;
    }
    while (p < np && pat[p] == '*')
        ++p;
    return p == np;
}

QVector<uint32_t> codePoints(const unsigned char* s, int n)
{
    QVector<uint32_t> out;
    out.reserve(n);
    const unsigned char* end = s + n;
    while (s < end)
        out.push_back(decode(s, end));
    return out;
}

// A LIKE pattern read once per statement (SQLite keeps it beside a constant pattern):
// the common forms a search writes are told apart, so that a value is compared as it is
// read instead of being converted first.
struct Pattern {
    enum Kind { Any, Exact, Prefix, Suffix, Contains, General } kind = General;
    QVector<uint32_t> code;    // the whole pattern (General)
    QVector<uint32_t> literal; // the folded literal part of the other forms
};

bool isWildcard(uint32_t c) { return c == '*' || c == '?' || c == '#' || c == '['; }

// Jet's "[]" stands for no character at all: the pattern reads as if it were not there.
// Inside a set "[" is a character, and a "[" that no "]" closes is one too.
QVector<uint32_t> withoutEmptySets(const QVector<uint32_t>& code)
{
    QVector<uint32_t> out;
    out.reserve(code.size());
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code[i] != '[') {
            out.push_back(code[i]);
            continue;
        }
        if (i + 1 < code.size() && code[i + 1] == ']') {
            ++i;
            continue;
        }
        // A whole set goes over as it is, up to its "]" (or to the end when none closes it).
        qsizetype j = i + 1;
        while (j < code.size() && code[j] != ']')
            ++j;
        if (j == code.size()) {
            out.push_back(code[i]);
            continue;
        }
        for (qsizetype k = i; k <= j; ++k)
            out.push_back(code[k]);
        i = j;
    }
    return out;
}

Pattern compile(const unsigned char* p, int n)
{
    Pattern out;
    out.code = withoutEmptySets(codePoints(p, n));
    const int np = out.code.size();
    // The empty pattern matches the empty text alone, as a literal of no characters.
    if (np == 0) {
        out.kind = Pattern::Exact;
        return out;
    }
    int first = 0;
    while (first < np && out.code[first] == '*')
        ++first;
    int last = np;
    while (last > first && out.code[last - 1] == '*')
        --last;
    if (first == np) {
        out.kind = Pattern::Any;
        return out;
    }
    for (int i = first; i < last; ++i) {
        if (isWildcard(out.code[i]))
            return out; // General
        out.literal.push_back(foldChar(out.code[i]));
    }
    const bool lead = first > 0;
    const bool trail = last < np;
    out.kind = lead && trail ? Pattern::Contains : lead ? Pattern::Suffix : trail ? Pattern::Prefix : Pattern::Exact;
    return out;
}

// The value's characters folded, into a buffer kept by the thread (no allocation once warm).
const QVector<uint32_t>& folded(const unsigned char* s, int n, bool fold)
{
    thread_local QVector<uint32_t> buf;
    buf.resize(0);
    const Weights& w = weights();
    const unsigned char* end = s + n;
    while (s < end) {
        const uint32_t c = decode(s, end);
        buf.push_back(fold ? secondaryOf(c, w) : c);
    }
    return buf;
}

bool matches(const Pattern& pt, const unsigned char* val, int nv)
{
    if (pt.kind == Pattern::Any)
        return true;
    if (pt.kind == Pattern::General) {
        const QVector<uint32_t>& v = folded(val, nv, false);
        return matchFrom(pt.code.constData(), int(pt.code.size()), v.constData(), int(v.size()));
    }
    const QVector<uint32_t>& v = folded(val, nv, true);
    const int n = int(pt.literal.size());
    const int m = int(v.size());
    if (m < n || (pt.kind == Pattern::Exact && m != n))
        return false;
    const auto at = [&](int from) { return std::equal(pt.literal.begin(), pt.literal.end(), v.begin() + from); };
    switch (pt.kind) {
    case Pattern::Exact:
    case Pattern::Prefix:
        return at(0);
    case Pattern::Suffix:
        return at(m - n);
    default:
        for (int i = 0; i + n <= m; ++i)
            if (at(i))
                return true;
        return false;
    }
}

void dropPattern(void* p) { delete static_cast<Pattern*>(p); }

void xLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    // like(pattern, value[, escape]): the escape argument is accepted and ignored.
    (void)argc;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* val = sqlite3_value_text(argv[1]);
    const int nv = sqlite3_value_bytes(argv[1]);
    if (const auto* kept = static_cast<const Pattern*>(sqlite3_get_auxdata(ctx, 0))) {
        sqlite3_result_int(ctx, matches(*kept, val, nv) ? 1 : 0);
        return;
    }
    auto* pt = new Pattern(compile(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0])));
    sqlite3_result_int(ctx, matches(*pt, val, nv) ? 1 : 0);
    // Last: SQLite may drop the pattern at once (a pattern that is not a constant).
    sqlite3_set_auxdata(ctx, 0, pt, dropPattern);
}

void appendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// jet_fold(text): every character in the form that LIKE and equality compare, so that a
// plain substring test on two folded texts is the LIKE "*text*" of the originals.
void xFold(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* p = sqlite3_value_text(argv[0]);
    const int n = sqlite3_value_bytes(argv[0]);
    const auto* end = p + n;
    std::string out;
    out.reserve(size_t(n));
    while (p < end)
        appendUtf8(out, foldChar(decode(p, end)));
    sqlite3_result_text(ctx, out.data(), int(out.size()), SQLITE_TRANSIENT);
}

} // namespace

QString fold(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (char32_t c : value.toUcs4()) {
        const uint32_t f = foldChar(uint32_t(c));
        out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&f), 1);
    }
    return out;
}

int compareUtf8(const char* a, int na, const char* b, int nb)
{
    const Weights& w = weights();
    const auto* pa = reinterpret_cast<const unsigned char*>(a);
    const auto* pb = reinterpret_cast<const unsigned char*>(b);
    const auto* ea = pa + na;
    const auto* eb = pb + nb;
    // A common leading run of whole characters weighs nothing in either pass: both
    // passes start after it. Sorts and groups compare many texts that are equal or
    // share a long start, and walked them twice from the first letter.
    {
        const int n = na < nb ? na : nb;
        int i = 0;
        while (i < n && pa[i] == pb[i])
            ++i;
        if (i == na && i == nb)
            return 0;
        // Back to the start of the character the first difference falls in.
        while (i > 0 && ((i < na && (pa[i] & 0xC0) == 0x80) || (i < nb && (pb[i] & 0xC0) == 0x80)))
            --i;
        pa += i;
        pb += i;
    }
    // Primary pass.
    {
        const unsigned char* x = pa;
        const unsigned char* y = pb;
        while (x < ea && y < eb) {
            const uint32_t cx = decode(x, ea);
            const uint32_t cy = decode(y, eb);
            if (cx == cy)
                continue;
            const uint32_t px = primaryOf(cx, w);
            const uint32_t py = primaryOf(cy, w);
            if (px != py)
                return px < py ? -1 : 1;
        }
        if (x < ea)
            return 1;
        if (y < eb)
            return -1;
    }
    // Secondary pass: same letters, maybe other accents.
    while (pa < ea && pb < eb) {
        const uint32_t cx = decode(pa, ea);
        const uint32_t cy = decode(pb, eb);
        if (cx == cy)
            continue;
        const uint32_t sx = secondaryOf(cx, w);
        const uint32_t sy = secondaryOf(cy, w);
        if (sx != sy)
            return sx < sy ? -1 : 1;
    }
    return 0;
}

int compare(const QString& a, const QString& b)
{
    const QByteArray x = a.toUtf8();
    const QByteArray y = b.toUtf8();
    return compareUtf8(x.constData(), int(x.size()), y.constData(), int(y.size()));
}

std::optional<LikeRange> likeRange(const QString& pattern)
{
    const QList<uint32_t> code = pattern.toUcs4();
    qsizetype n = 0;
    while (n < code.size() && !isWildcard(code[n]))
        ++n;
    if (n == 0)
        return std::nullopt;
    // A value the pattern matches starts with characters that fold as the literal's do,
    // so none compares below the literal; and each of those characters weighs as the
    // literal's in the first pass of compare(), so the value stays below the literal
    // whose last character is the next weight up.
    LikeRange r;
    r.lower = QString::fromUcs4(reinterpret_cast<const char32_t*>(code.constData()), n);
    const Weights& w = weights();
    const uint32_t last = code[n - 1];
    if (last >= 0x10000)
        return r;
    const uint32_t weight = w.primary[last];
    uint32_t next = 0;
    uint32_t nextWeight = 0;
    for (uint32_t c = 1; c < 0x10000; ++c) {
        if (c >= 0xD800 && c < 0xE000)
            continue;
        const uint32_t p = w.primary[c];
        if (p > weight && (next == 0 || p < nextWeight)) {
            next = c;
            nextWeight = p;
        }
    }
    if (next == 0)
        return r;
    QList<uint32_t> upper = code.mid(0, n);
    upper.last() = next;
    r.upper = QString::fromUcs4(reinterpret_cast<const char32_t*>(upper.constData()), n);
    return r;
}

bool like(const QString& pattern, const QString& value)
{
    const QByteArray p = pattern.toUtf8();
    const QByteArray v = value.toUtf8();
    return matches(compile(reinterpret_cast<const unsigned char*>(p.constData()), int(p.size())),
                   reinterpret_cast<const unsigned char*>(v.constData()), int(v.size()));
}

bool registerOn(sqlite3* handle)
{
    weights();
    int rc = sqlite3_create_collation(handle, "JET", SQLITE_UTF8, nullptr, xCompare);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(handle, "like", 2, flags, nullptr, xLike, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(handle, "like", 3, flags, nullptr, xLike, nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function(handle, "jet_fold", 1, flags, nullptr, xFold, nullptr, nullptr);
    return rc == SQLITE_OK;
}

} // namespace db::text

/*
 * Turns a TrueType file into a table of 256 advance widths in ems, one per cp1252 code, and sums
 * texts against it. The loader finds the tables, picks a character map, then asks it for the glyph
 * of each code and the width of that glyph; afterwards the file's bytes are no longer needed.
 * Encoding and measuring both go through winAnsiCode and treat control and unmappable characters
 * alike, so a measured width matches the bytes written. The two shared faces are loaded on first
 * use and kept.
 */
#include "platform/textmetrics.h"

#include "platform/cp1252.h"

#include <QDir>
#include <QFile>

#include <mutex>

namespace textmetrics {

namespace {

quint16 u16(const QByteArray& d, qsizetype at)
{
    // Reads past the end give 0, so a truncated table yields zeros that the loader's later checks
    // or the glyph lookup take as absent.
    if (at < 0 || at + 2 > d.size())
        return 0;
    return quint16((uchar(d[at]) << 8) | uchar(d[at + 1]));
}

qint16 s16(const QByteArray& d, qsizetype at) { return qint16(u16(d, at)); }

quint32 u32(const QByteArray& d, qsizetype at) { return (quint32(u16(d, at)) << 16) | u16(d, at + 2); }

// Glyph of a BMP character from a cmap format 4 subtable at `at`; 0 when none.
int glyphFormat4(const QByteArray& d, qsizetype at, char16_t c)
{
    const int segX2 = u16(d, at + 6);
    const qsizetype ends = at + 14;
    // The 2 skips a padding word between the end codes and the start codes.
    const qsizetype starts = ends + segX2 + 2;
    const qsizetype deltas = starts + segX2;
    const qsizetype offsets = deltas + segX2;
    for (int i = 0; i < segX2; i += 2) {
        const int end = u16(d, ends + i);
        if (c > end)
            continue;
        const int start = u16(d, starts + i);
        if (c < start)
            return 0;
        // The delta is added modulo 65536, so a negative one works unsigned: 'A' (65) with delta
        // 65507 gives 65572, masked to glyph 36.
        const int delta = u16(d, deltas + i);
        const int ro = u16(d, offsets + i);
        if (ro == 0)
            return (c + delta) & 0xFFFF;
        // The range offset counts from its own position in the file, hence `offsets + i` in the
        // sum.
        const int g = u16(d, offsets + i + ro + 2 * (c - start));
        return g == 0 ? 0 : (g + delta) & 0xFFFF;
    }
    return 0;
}

} // namespace

int winAnsiCode(char32_t c)
{
    // Control characters have no glyph to print.
    if (c < 0x20 || c == 0x7F)
        return -1;
    return cp1252::codice(c);
}

QByteArray toWinAnsi(const QString& text)
{
    QByteArray out;
    out.reserve(text.size());
    // UCS-4 joins surrogate pairs, so a character beyond the BMP becomes one "?", not two.
    for (char32_t c : text.toUcs4()) {
        if (c < 0x20 || c == 0x7F)
            continue;
        const int code = winAnsiCode(c);
        out.append(char(code < 0 ? '?' : code));
    }
    return out;
}

std::unique_ptr<FontMetrics> FontMetrics::load(const QString& ttfPath)
{
    QFile f(ttfPath);
    if (!f.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray d = f.readAll();
    if (d.size() < 12)
        return nullptr;

    qsizetype head = -1, hhea = -1, hmtx = -1, cmap = -1, os2 = -1;
    const int numTables = u16(d, 4);
    for (int i = 0; i < numTables; ++i) {
        const qsizetype rec = 12 + 16 * i;
        const QByteArray tag = d.mid(rec, 4);
        const qsizetype off = u32(d, rec + 8);
        const qsizetype len = u32(d, rec + 12);
        // One table running past the end rejects the whole font, even a table not used here.
        if (off + len > d.size())
            return nullptr;
        if (tag == "head")
            head = off;
        else if (tag == "hhea")
            hhea = off;
        else if (tag == "hmtx")
            hmtx = off;
        else if (tag == "cmap")
            cmap = off;
        else if (tag == "OS/2")
            os2 = off;
    }
    if (head < 0 || hhea < 0 || hmtx < 0 || cmap < 0)
        return nullptr;
    const double upem = u16(d, head + 18);
    const int numHMetrics = u16(d, hhea + 34);
    if (upem <= 0 || numHMetrics <= 0)
        return nullptr;

    qsizetype sub = -1;
    const int numSub = u16(d, cmap + 2);
    for (int i = 0; i < numSub; ++i) {
        const qsizetype rec = cmap + 4 + 8 * i;
        // Platform 3, encoding 1 is Windows Unicode BMP; its offset counts from the start of cmap.
        if (u16(d, rec) == 3 && u16(d, rec + 2) == 1) {
            const qsizetype at = cmap + u32(d, rec + 4);
            if (u16(d, at) == 4)
                sub = at;
        }
    }
    if (sub < 0)
        return nullptr;

    std::unique_ptr<FontMetrics> m(new FontMetrics);
    auto advanceOfGlyph = [&](int g) {
        // Glyphs past the last full metric share its advance.
        const int i = g < numHMetrics ? g : numHMetrics - 1;
        return u16(d, hmtx + 4 * i) / upem;
    };
    for (int code = 0; code < 256; ++code) {
        char16_t c = 0;
        if ((code >= 0x20 && code < 0x7F) || code >= 0xA0)
            c = char16_t(code);
        else if (code >= 0x80 && code < 0xA0)
            c = cp1252::carattere(uchar(code));
        // A character the font lacks maps to glyph 0 and takes that glyph's width; an unassigned
        // code stays 0.
        m->advance_[code] = c == 0 ? 0.0 : advanceOfGlyph(glyphFormat4(d, sub, c));
    }
    if (os2 >= 0) {
        m->ascent_ = u16(d, os2 + 74) / upem;
        m->descent_ = u16(d, os2 + 76) / upem;
    } else {
        m->ascent_ = s16(d, hhea + 4) / upem;
        // hhea stores the descent as negative below the baseline: -434 at 2048 units per em
        // becomes 0.212, positive like the OS/2 value.
        m->descent_ = -s16(d, hhea + 6) / upem;
    }
    return m;
}

double FontMetrics::advanceForCode(int code) const { return advance_[code < 0 ? '?' : code]; }

double FontMetrics::advanceEm(char32_t c) const
{
    if (c < 0x20 || c == 0x7F)
        return 0.0;
    return advanceForCode(winAnsiCode(c));
}

double FontMetrics::widthEm(const QString& text) const
{
    double w = 0;
    for (char32_t c : text.toUcs4())
        w += advanceEm(c);
    return w;
}

const FontMetrics* arial(bool bold)
{
    static std::once_flag once;
    static std::unique_ptr<FontMetrics> regular, boldFace;
    // A failed load is not retried: that face stays null until the process ends. The statics own
    // both objects, so callers must not delete them.
    std::call_once(once, [] {
        const QDir dir(QString::fromLatin1(kFontDir));
        regular = FontMetrics::load(dir.filePath(QString::fromLatin1(kRegularFile)));
        boldFace = FontMetrics::load(dir.filePath(QString::fromLatin1(kBoldFile)));
    });
    return bold ? boldFace.get() : regular.get();
}

} // namespace textmetrics

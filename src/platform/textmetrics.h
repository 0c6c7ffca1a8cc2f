#pragma once
// Text widths for layouts, from the Liberation Sans files' own advance widths
// (the same metrics as Arial). The desktop's font database is never asked, so a
// layout comes out the same on every machine.
//
// Texts are measured as the PDF kit prints them: the kit writes the Windows
// Western character set (cp1252), and a character outside it prints, and
// measures, as "?". Control characters measure 0. No kerning is applied.

#include <QByteArray>
#include <QString>

#include <array>
#include <memory>

namespace textmetrics {

// fonts-liberation2's folder.
inline constexpr const char* kFontDir = "/usr/share/fonts/truetype/liberation2";
inline constexpr const char* kRegularFile = "LiberationSans-Regular.ttf";
inline constexpr const char* kBoldFile = "LiberationSans-Bold.ttf";

// cp1252 code of a character, or -1 when the character set has none.
int winAnsiCode(char32_t c);
// The text as the kit prints it: cp1252 bytes, "?" for what cp1252 lacks; control
// characters are left out.
QByteArray toWinAnsi(const QString& text);

class FontMetrics {
public:
    // Reads a TrueType file (head, hhea, hmtx, OS/2 and the Unicode cmap);
    // nullptr when the file is missing or not a usable TrueType font.
    static std::unique_ptr<FontMetrics> load(const QString& ttfPath);

    // Advance width of a character in ems (1.0 = the font size).
    double advanceEm(char32_t c) const;
    // Width of a text in ems, as printed (see above).
    double widthEm(const QString& text) const;
    // Width of a text at `points` points on a device of `dpi` pixels per inch,
    // in that device's pixels, unrounded.
    double width(const QString& text, double points, double dpi) const { return widthEm(text) * points * dpi / 72.0; }

    // Windows ascent and descent (usWinAscent, usWinDescent) in ems: the top
    // of a line lies ascentEm above its baseline, its bottom descentEm below.
    double ascentEm() const { return ascent_; }
    double descentEm() const { return descent_; }

private:
    FontMetrics() = default;
    double advanceForCode(int winAnsi) const;

    std::array<double, 256> advance_{}; // by cp1252 code
    double ascent_ = 0;
    double descent_ = 0;
};

// The "Arial" of the PDFs and of layout measuring: Liberation Sans from kFontDir,
// regular or bold, read once. nullptr when the file is missing.
const FontMetrics* arial(bool bold);

} // namespace textmetrics

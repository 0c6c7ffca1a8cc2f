#pragma once
// Page geometry of the key-blank catalogue PDFs and the four drawing procedures
// the page-drawing stages share.
//
// Units are page units: 5.9 to the millimetre, one page unit being one kit pixel
// at 150 per inch. The page is 195 x 280 mm = 1150.5 x 1652 units; the kit gets
// 1150 x 1652 pixels (1150.5 rounded half to even), while layout formulas keep the
// unrounded 1150.5.
//
// The four procedures multiply the coordinates they hand to the kit by kScala
// (1.015): the kit takes lines and texts in drawing units of 1.015 to a pixel
// (pdfkit.h), so a line drawn here at page unit p lands on page pixel p.
// DisegnaRettangolo and DisegnaLinea scale x and y; ScriviTesto and
// CalcolaXCentrato scale x only, the y of a text goes to the kit as the caller
// gives it (callers wanting page-unit y pass y x 1.015; callers of DisegnaLinea
// wanting its y unscaled pass y / 1.015).
//
// Every coordinate handed to the kit is rounded to the nearest integer, halves to
// the even neighbour (arrotonda).

#include "platform/pdfkit.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace generator {

inline constexpr double kUnitaPerMm = 5.9;
inline constexpr double kLarghezzaPagina = 1150.5;
inline constexpr double kAltezzaPagina = 1652;
inline constexpr int kLarghezzaPaginaKit = 1150;
inline constexpr int kAltezzaPaginaKit = 1652;
inline constexpr int kRisoluzione = 150;
inline constexpr double kScala = 1.015;

// Nearest integer, halves to the even neighbour (973.5 gives 974, 1150.5 gives 1150).
int arrotonda(double v);

// Width of a text at size s as the hidden label ProvaTesto measures it: Arial
// regular at 1.5 x s points on a 96-per-inch screen, in whole pixels (rounded). It
// is compared directly with page units.
int MisuraTesto(const QString& testo, double s);

// The text cut the way dropping its last character until it fits would cut it (a
// surrogate pair goes whole), found in a logarithmic number of measures: `entra` tells
// whether a cut text fits, and must hold for every shorter cut of one that fits (a
// text's width never shrinks as it grows). The whole text when it fits; empty when no
// cut does.
QString TagliaPerEntrare(const QString& testo, const std::function<bool(const QString&)>& entra);

// Outline from (x1, y1) to (x2, y1), (x2, y2), (x1, y2) and back, every corner
// scaled, with a solid black pen of width 2 that stays in force. The corners are
// 16-bit integers: fractions are rounded first, as the conversion did.
void DisegnaRettangolo(pdfkit::PdfKit& kit, double x1, double y1, double x2, double y2);

// One line from (x1, y1) to (x2, y2), both ends scaled, with a solid pen of that
// colour and width that stays in force.
void DisegnaLinea(pdfkit::PdfKit& kit, double x1, double y1, double x2, double y2, int colore, int spessore);

// Writes the text fitted between x1 and x2 (cut at its end, a character at a time,
// until it is strictly narrower than the span) at y: alignment 0 left at x1,
// 1 centred. Only x is scaled. The caller sets the font at size s beforehand; the
// variable form hands the fitted text back.
void ScriviTesto(pdfkit::PdfKit& kit, double x1, double x2, double y, double s, QString& testo, int allineamento);
// The same for any value, written in its text form (a number as its digits).
void ScriviTesto(pdfkit::PdfKit& kit, double x1, double x2, double y, double s, const QVariant& valore,
                 int allineamento);

// The scaled x at which the text, fitted between x1 and x2 (a text exactly as wide
// as the span stays whole), starts when centred; unrounded. Hands the fitted text
// back.
double CalcolaXCentrato(double x1, double x2, double s, QString& testo);

} // namespace generator

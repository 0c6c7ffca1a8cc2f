#pragma once
// The margins of the key-label sheet: millimetres typed with a decimal comma, kept as
// typed in the settings row (OPZIONI.MARGINE_SX, OPZIONI.MARGINE_Sup), and the checks
// that come before a new label sheet.
//
// The numbers are read and written in the French format (decimal comma, no digit
// grouping) whatever the machine's locale: the stored texts were typed that way, and
// a margin must not change meaning when the desktop's language does.

#include <QString>
#include <QVariant>

#include <limits>
#include <optional>

namespace db {
class Recordset;
}

namespace listapers {

// The margins that still put labels on the A4 landscape sheet (297 x 210 mm): from a
// little below 0 (a printer's offset made up for) to the sheet's width less one
// 39 mm label column, and to its height less a label's head. A margin outside them
// would print pages without a label (1e300 is a number too).
inline constexpr double MargineMinimo = -20;
inline constexpr double MargineSxMassimo = 297 - 39;
inline constexpr double MargineSupMassimo = 200;
inline constexpr double SenzaLimite = std::numeric_limits<double>::infinity();

// The number a box holds: an optional sign, digits with one decimal comma, an optional
// exponent; blanks around it are ignored. nullopt for anything else (an empty box, a
// word, a decimal point, a number too large to be finite), and, when `massimo` is
// finite, for a margin outside MargineMinimo to `massimo`.
std::optional<double> numeroMargine(const QString& testo, double massimo = SenzaLimite);

// A number written as the box shows it: decimal comma, no grouping, up to 15
// significant digits (2,5; 10; 0).
QString testoMargine(double valore);

// The text a box shows once it loses the focus: points become commas; a text that is
// then not a number is replaced by `valore` (the number read at the dialog's opening,
// 0 when none was ever read).
QString testoDopoUscita(const QString& testo, double valore, double massimo = SenzaLimite);

// A stored margin: Null when never set (or the row cannot be read).
QVariant leggiMargine(db::Recordset* opzioni, const char* campo);

// Stores both texts in the settings row as they stand. False when the row could not be
// written (the row is then left as it was).
bool salvaMargini(db::Recordset* opzioni, const QString& sinistro, const QString& superiore);

// The label sheet below the program folder: STAMPE/Bindellini.PDF.
QString percorsoBindellini();

// Before a new label sheet, in this order: the earlier sheet deleted (else text 22),
// a PDF reader registered (else text 23), the user's go-ahead to text 24 (OK / Cancel;
// on Cancel the earlier sheet stays deleted). True when the sheet may be written.
bool controlliBindellini(const QString& percorsoPdf, const QString& percorsoAcrobat);

} // namespace listapers

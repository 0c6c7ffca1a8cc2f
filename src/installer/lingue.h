#pragma once
// The launcher's five languages and the geometry of their rows, in twips.

#include <QString>
#include <QStringList>
#include <QVector>

namespace installer {

struct Lingua {
    QString codice;      // ITA, ENG, TED, SPA, FRA
    QString didascalia;  // the row's caption
    QString lettore;     // the PDF reader's installer below the media folder
    QString domanda;     // asked when an earlier installation is found
    int topBandiera;     // the row flag's top
    int leftBandieraPdf; // the reader flag's left inside the reader panel
};

// Top to bottom as in the window.
const QVector<Lingua>& lingue();
// The language of a code, nullptr for another code.
const Lingua* lingua(const QString& codice);

// The language an installation speaks (ITA ... FRA): the one its setup wrote into the
// updater's key file "Vostrel.cfg" in `cartella` as the software id "Vostrel_<code>"
// (updates keep it). A UTF-8 byte-order mark before the first line (an editor's) is
// skipped. Empty when that cannot be read or names no language of ours.
QString linguaInstallata(const QString& cartella);

// The refusal told when a registered folder is not an installation, in the language.
QString testoRifiuto(const QString& codice, const QString& cartella);

// Told, in the language (English for a code of none of the five), when data folders
// could not be deleted whole: `restano` says each one and why.
QString testoNonEliminate(const QString& codice, const QStringList& restano);

// The texts of a language's setup program, in its language (English for a code of
// none of the five). Placeholders %1 and %2 are filled with QString::arg.
enum class TestoSetup {
    Cartella,          // the window's line above the folder
    Sfoglia,           // Browse...
    Installa,          // Install
    Annulla,           // Cancel
    Installato,        // %1 folder
    ListaIlleggibile,  // %1 list
    ListaNomeErrato,   // %1 name
    ListaIncompleta,   // %1 list
    PercorsoCompleto,  //
    NonCartella,       // %1 path
    CartellaNonAdatta, // %1 folder
    NonVuota,          // %1 folder
    GiaInstallato,     // %1 folder
    NonCrea,           // %1 folder
    NonCopia,          // %1 file, %2 folder
    NonScrive,         // %1 file
    NonScriveMotivo,   // %1 file, %2 the system's reason
    ChiaveNonRiga,     // %1 entry
    NonRegistra,       // %1 file
};
QString testoSetup(const QString& codice, TestoSetup t);

// The language of a setup folder on the media: the code of the folder above it
// ("<code>/CZT", the language the user chose in the launcher), else the Lingua of its
// list Setup.lst; empty when neither is one of the five.
QString linguaSetup(const QString& cartellaSetup);

// Geometry (twips).
constexpr int kLeftBandiera = 885;
constexpr int kLarghezzaBandiera = 450;
constexpr int kAltezzaBandiera = 300;
constexpr int kLeftDidascalia = 1410;
constexpr int kLarghezzaDidascalia = 2325;
constexpr int kAltezzaDidascalia = 240;
constexpr int kScostamentoDidascalia = 30; // below the flag's top
constexpr int kLeftRetSel = 1350;
constexpr int kLarghezzaRetSel = 2400;
constexpr int kAltezzaRetSel = 300;
constexpr int kTopBandieraPdf = 300;
constexpr int kLarghezzaRetSel2 = 465;
constexpr int kAltezzaRetSel2 = 330;

// Where the row highlight goes for a flag top: nearest(top - (RetSel height - flag
// height) / 2), halves to the even neighbour.
int topSelezione(int topBandiera);
// Where the reader highlight goes for a reader flag's left.
int leftSelezione(int leftBandiera);

} // namespace installer

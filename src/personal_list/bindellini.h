#pragma once
// The key-label sheet: STAMPE/Bindellini.PDF, written from the saved query QBINDELLINI.
//
// Each key (consecutive rows with one profile picture) becomes a label: a strip 39 mm
// wide with, from the top, a grey band with the brand, the front picture, the profile
// picture, the codes that the chosen competitor firms give the same key, and the hook
// number in a second grey band; a separator and two L-shaped cut lines close it at
// the bottom of its content. Seven labels stand side by side on an A4 landscape page.
//
// Units: kit pixels at 150 per inch, counted as 5.9 to the millimetre. Bands, lines
// and texts go to the kit in its drawing units (1.015 to a pixel, pdfkit.h), pictures
// in pixels; hence the factor 1.015 in the formulas below, which the sheets printed so
// far were laid out with (the margins get it twice, and a label is placed at X0 in
// drawing units while its pictures are centred from X0 / 1.015).
//
// The window GeneraBindellini (ui/generabindellini.h) is thin: it hands the chosen
// firms and the margin texts over and calls Genera() once per showing. The run reads
// the label rows and saves the document on threads of its own, and draws the labels on
// the caller's thread, letting the window's events run meanwhile (AvanzamentoBindellini).

#include "platform/engine.h"
#include "platform/pdfkit.h"

#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <functional>
#include <memory>

namespace listapers {

inline constexpr double PixelPerMm = 5.9;
inline constexpr double Correzione = 1.015;
inline constexpr int LarghezzaBindellino = 234;   // nearest(39 mm): column pitch and label width
inline constexpr int AltezzaBindellino = 958;     // nearest(160 mm): row pitch
inline constexpr double LarghezzaFoglio = 1758.2; // 298 x 5.9
inline constexpr double AltezzaFoglio = 1239;     // 210 x 5.9
inline constexpr int ColonneFoglio = 7;
inline constexpr int RigheFoglio = 1;
inline constexpr int RisoluzioneFoglio = 150;
inline constexpr int GrigioBande = 0xCCCCCC;

// Nearest whole number, halves to the even neighbour; saturates at +-1e9.
int vicino(double v);

// Kit pixels of a margin in millimetres: mm x 5.9 x 1.015.
double pixelMargine(double mm);

// Pages of a sheet of n labels: one per seven, and one empty page for none.
int pagineBindellini(int etichette);

QString sqlBindellini();

// Natural size of a picture file in pixels; an empty size when it cannot be read.
QSize dimensioneImmagine(const QString& file);

// One chosen firm and, while a label is built, its code for the label's key.
struct Confronto {
    QString Ditta;      // as the choice lists it (upper case)
    QString CodiceComp; // "" when the firm has no code for the key
};

// What the run shows: the progress bar of the window.
class AvanzamentoBindellini {
public:
    virtual ~AvanzamentoBindellini() = default;
    virtual void impostaMassimo(int massimo) = 0;
    // One row read; a value past the maximum leaves the bar full.
    virtual void passo() = 0;
    // Lets the window's events run (about every 20 ms of the run): it repaints and
    // answers the window manager while the rows are read, the labels drawn and the
    // document saved.
    virtual void eventi() {}
};

// How a run ended.
enum class EsitoBindellini {
    Scritto,         // the sheet is written
    MotoreFermo,     // the PDF kit did not start: no document
    DatiIlleggibili, // the database or the label query could not be read: no document
    NonScritto,      // the document could not be begun or finished
};

class Bindellini {
public:
    // The kit the sheet is written with; null means the PDF kit over libharu.
    explicit Bindellini(std::unique_ptr<pdfkit::PdfKit> kit = nullptr);
    ~Bindellini();
    Bindellini(const Bindellini&) = delete;
    Bindellini& operator=(const Bindellini&) = delete;

    // --- Kept from one run to the next while the program runs ----------------------
    qint16 NCmp = 0;         // firms ticked in the choice: the layout of the codes
    double MargineSxPx = 0;  // left margin (pixels)
    double MargineSupPx = 0; // top margin (pixels)

    // --- Reset by every run --------------------------------------------------------
    std::array<Confronto, 5> Confronti; // slots 1..4; element 0 unused
    qint16 NMarchi = 0;                 // firms copied into Confronti
    // The label query runs on `dbBindellini`, a connection to PercorsoDB that every run
    // opens, reads and closes on its reading thread.

    // The margins from the dialog's texts (millimetres, decimal comma); a text that is
    // not a number, or a margin that would leave the sheet without labels, leaves its
    // margin as it was.
    void ImpostaMargini(const QString& sinistro, const QString& superiore);

    // The ticked firms of the choice, in list order (at most four are kept).
    void CopiaDitte(const QStringList& ticked);

    // One sheet: page size, engine, firms, query, pages of labels, document end. The
    // caller opens the document when it was written. The rows are read and the document
    // saved on a thread of their own (nothing else touches the kit meanwhile); the
    // window's events run throughout.
    EsitoBindellini Genera(const QStringList& ditteScelte);
    // Why the label rows could not be read (DatiIlleggibili): the engine's fault.
    db::Fault ErroreDati;

    // One label with its origin at (X, Y) before the margins.
    void DisegnaBindellino(int X, int Y, const QString& nomeImmagine, const QString& marca, const QVariant& frontale,
                           const QString& codice);

    // Writes the text centred between X1 and X2 at y, cut at its end until it fits. The
    // caller has set the font; `grassetto` tells which weight it is measured in.
    void ScriviTesto(double X1, double X2, double y, double dimensione, QString testo, bool grassetto);

    // Width of a text as the measuring label gives it: Arial at 1.5 x size points on a
    // 96-per-inch screen, in whole pixels.
    static int MisuraTesto(const QString& testo, double dimensione, bool grassetto);

    // --- Collaborators -------------------------------------------------------------
    pdfkit::PdfKit& PDF() { return *kit_; }
    void impostaKit(std::unique_ptr<pdfkit::PdfKit> kit);
    void impostaAvanzamento(AvanzamentoBindellini* a) { avanzamento_ = a; }
    std::function<QSize(const QString&)> misuraImmagine = dimensioneImmagine;

private:
    void eventi();
    // Runs `lavoro` on a thread of its own while the window's events run.
    void aParte(const std::function<void()>& lavoro);

    std::unique_ptr<pdfkit::PdfKit> kit_;
    AvanzamentoBindellini* avanzamento_ = nullptr;
};

} // namespace listapers

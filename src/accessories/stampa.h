#pragma once
// One run of the accessories catalogue (CatalogueType 0) or of the catalogue of one
// key-cutting machine (CatalogueType 1): the page list, the content pages, the placing
// of the pictures and the drawing into STAMPE/VedozedadaG.pdf. The window
// frmStampaAccessori (ui/stampaaccessori.h) is thin: it shows the progress and calls
// GeneraCatalogo() once per showing.
//
// Drawing follows the PDF kit's units (pdfkit.h): the frame, bands, rules and texts
// in drawing units, pictures in page pixels; full-page pictures are given the
// drawing size 1169 x 1678 and so reach slightly past the declared page, and the
// footer bar is drawn at pixel PAGE_PDFHeight - 42 = 1611, 1169 wide. Pen, brush and
// text attributes stay as last set, except that every content page starts with the
// kit's default pen (solid, 1, black) for its frame and rules.
//
// Failures: a run that cannot begin, draw a page of, or finish its document abandons
// it (no file is left behind) and reports the reason; so does a run that cannot read a
// section's rows (the content's or an index's) because of the catalogue file itself,
// on whichever thread they were read. A missing picture leaves only that picture out.

#include "accessories/catalogo.h"
#include "accessories/modello.h"
#include "core/guasti.h"
#include "platform/pdfkit.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>

namespace accessori {

// What a run shows: the window's status line and progress bar.
class Avanzamento {
public:
    virtual ~Avanzamento() = default;
    virtual void messaggio(const QString& testo) = 0; // LMsg, repainted at once
    virtual void massimo(int valore) = 0;             // PB1: value 0, this maximum
    virtual void passo() = 0;                         // PB1 + 1
    // Lets the window's pending events run: between pages, and about every 20 ms while a
    // step runs on a thread of its own.
    virtual void eventi() {}
};

enum class EsitoStampa {
    Scritto,     // the document is written
    NessunTipo,  // CatalogueType neither 0 nor 1: no document
    MotoreFermo, // the PDF kit does not start: no document
    NonScritto,  // the document could not be begun, drawn or finished: no file
};

class StampaAccessori;
class LetturaIndici;

// The index sections drawn for the placeholder pages (types 4 to 8). Each draws its
// first page on the page started for it; for each further page it ends the current
// page, starts a new one and adds 1 to NumeroPagina; it returns with its last page
// open. Unset sections draw nothing.
struct SezioniIndice {
    std::function<void(StampaAccessori&, qint16& NumeroPagina)> StampaIndiceFrese;
    // column name, index list, number of columns
    std::function<void(StampaAccessori&, qint16& NumeroPagina, const QString& colonna, const clsIndex& indice,
                       int colonne)>
        StampaIndice;
    // competitor firm, number of columns
    std::function<void(StampaAccessori&, qint16& NumeroPagina, int ditta, int colonne)> StampaComparativi;
};

// The index sections every new run draws with (indici.h).
SezioniIndice& sezioniPredefinite();

class StampaAccessori {
public:
    // The kit the document is written with; null means the PDF kit over libharu.
    explicit StampaAccessori(std::unique_ptr<pdfkit::PdfKit> kit = nullptr);
    ~StampaAccessori();
    StampaAccessori(const StampaAccessori&) = delete;
    StampaAccessori& operator=(const StampaAccessori&) = delete;

    // --- Handed over by the caller -------------------------------------------------
    QString SQL;              // the rows of the content pages
    qint32 CatalogueType = 0; // 0 full catalogue, 1 one key-cutting machine

    // --- Rebuilt by every run ------------------------------------------------------
    Geometria geometria;
    clsDoc Documento;
    clsIndex IndiceCodici;
    clsIndex IndiceGruppi;
    QString FilePDF; // <program folder>/STAMPE/VedozedadaG.pdf

    // The run: page list, content, placing, drawing. The caller opens FilePDF when
    // the result is Scritto. `errore()` tells why a document was not written.
    EsitoStampa GeneraCatalogo();
    QString errore() const { return errore_; }
    // The engine's fault when the run stopped because the catalogue file could not be
    // read (busy, damaged, unreadable); none otherwise.
    const db::Fault& guastoFile() const { return guasto_.guasto(); }
    // A section's rows could not be read for `guasto`: when it is a fault of the file
    // (the first one is kept), the run ends without a document once the section returns.
    void notaGuasto(const db::Fault& guasto) { guasto_.nota(false, guasto); }

    // --- Steps (public for tests and for the index sections) -----------------------
    void ImpostaPagina();
    void AggiungiPagineImmagine(const QString& Prefisso);
    void CostruisciCatalogo();
    void CostruisciCatalogoDuplicatrice();
    void CostruisciPagine();
    void PosizionaElementi();
    EsitoStampa CreaPDF();

    // The frame, column rules, header bands and footer of one content page at
    // position `PosizionePagina`: the rules of the page's type, a band at the row of
    // each of its groups that opens with one (conFascia).
    void DisegnaCornice(const clsPag& pagina, int PosizionePagina);
    // One content page (type 2 or 3) at position i.
    void DisegnaPaginaContenuto(const clsPag& pagina, int i);

    // Writes `Testo` on one line between X1 and X2 at Y, cut at its end until it fits.
    // Allineamento 0 left, 1 centred, 2 right; a Null text or another alignment
    // writes nothing.
    void ScriviTestoAcc(int X1, int X2, double Y, const QVariant& Testo, qint32 Allineamento, const QString& Carattere,
                        int Dimensione, qint32 Colore, int Grassetto = 0, int Corsivo = 0, int Sottolineato = 0);
    void DisegnaRettangoloAcc(int X1, int Y1, int X2, int Y2, qint32 ColoreBordo, int Spessore, bool Pieno,
                              qint32 ColoreRiempimento);
    void DisegnaLineaAcc(int X1, int Y1, int X2, int Y2, qint32 Colore, int Spessore);
    // Width of a text as the window's measuring label gives it, in drawing units: whole
    // screen pixels at 96 per inch (never bold or italic), times Risoluzione / 96.
    double LarghezzaTesto(const QString& testo, const QString& carattere, int dimensione) const;

    // --- Collaborators -------------------------------------------------------------
    pdfkit::PdfKit& PDF() { return *kit_; }
    void impostaKit(std::unique_ptr<pdfkit::PdfKit> kit);
    void impostaAvanzamento(Avanzamento* a) { avanzamento_ = a; }
    // Lets the window's pending events run (nothing without a window): the index
    // sections call it between their pages.
    void eventi();
    // The index sections' rows, read ahead from CostruisciCatalogo (or the start of
    // CreaPDF) to the end of CreaPDF; null outside.
    LetturaIndici* letturaIndici() { return lettura_.get(); }
    SezioniIndice sezioni = sezioniPredefinite();
    // Whether a separator picture file exists (tests replace it).
    std::function<bool(const QString&)> esisteFile;
    // The content rows; by default read from `SQL` on a connection of its own.
    std::function<std::vector<RigaAccessorio>(const QString& sql)> leggiRighe;
    // Picture folders of the content; by default the program's _G folders.
    CartelleImmagini cartelle;
    QString cartellaImmagini; // decorations and separators (PercorsoImmagini)

private:
    bool fallisce(const QString& motivo);
    // Runs `lavoro` on a thread of its own while the window's events run (a read of
    // thousands of rows, the document's save); the run is touched by nothing else
    // meanwhile.
    void aParte(const std::function<void()>& lavoro);

    std::unique_ptr<pdfkit::PdfKit> kit_;
    Avanzamento* avanzamento_ = nullptr;
    std::unique_ptr<LetturaIndici> lettura_;
    QString errore_;
    guasti::PrimoGuasto guasto_;
};


} // namespace accessori

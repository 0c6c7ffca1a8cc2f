#pragma once
// One generation run of the key-blank catalogue and the state its stages share.
//
// The generator window `Genera` (generator/ui/genera.h) is thin: it shows the progress
// window, hands its public members over, and calls GeneraDocumento() once per
// OpenForm. Everything the run and its stages keep between steps lives here, in a
// plain class without widgets, so that the stages can be driven and checked without a
// window.
//
// Order of a run (GeneraDocumento):
//   1. own connection on PercorsoDB, "DELETE FROM INDICE";
//   2. page size 1150 x 1652 at 150 per inch, StartEngine, BeginDoc \STAMPE\<NomePDF>;
//   3. NumPagina 1, PaginaPerCategoria True, ImmaginiRegistrate False, no competitor codes;
//      transponder-only: QuerySQL "" and QuerySQL2 = QuerySQL_Trans, the covers of
//      category "0", one empty page when NumPagina is then odd;
//   4. PreparaDatiCatalogo; when it finds ordered rows: GeneraPagineCatalogo,
//      QAggProf_Indice, GeneraIndice, EndDoc and ApriDocumento; otherwise EndDoc only;
//   5. the hand-off is reset: SoloTransponder False, the three queries empty.
// When the engine does not start or the document cannot be begun, the run skips to 5
// at once; a document that cannot be finished is never opened (an older file of the
// same name would be shown as if it were the new one). No step shows a message.
//
// The stages are declared in generator/stadi.h. The run calls them through `stadi`
// (the real ones by default), so that tests can put scripted stages in their place.

#include "core/guasti.h"
#include "generator/stadi.h"
#include "platform/engine.h"
#include "platform/pdfkit.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace generator {

// What the run shows while it works: the status label LMsg and the progress bar PB1
// of the generator window. The window implements it; without a window nothing shows.
class Avanzamento {
public:
    virtual ~Avanzamento() = default;
    virtual void impostaMessaggio(const QString& testo) = 0; // LMsg
    virtual void impostaMassimo(int massimo) = 0;            // PB1 maximum
    virtual int massimo() const = 0;
    // PB1 value. A value outside 0..maximum is refused and the value stays as it was
    // (the old bar raised an error there, which the stages skipped).
    virtual void impostaValore(int valore) = 0;
    virtual int valore() const = 0;
    // Lets pending window events run, so that the label and the bar repaint.
    virtual void eventi() = 0;

    // One step forward, unless the bar is full.
    void passo()
    {
        if (valore() < massimo())
            impostaValore(valore() + 1);
    }
};

// An Avanzamento that only keeps its values (runs without a window, tests).
class AvanzamentoMuto : public Avanzamento {
public:
    void impostaMessaggio(const QString& testo) override { messaggio = testo; }
    void impostaMassimo(int m) override
    {
        max = m;
        if (val > max)
            val = max;
    }
    int massimo() const override { return max; }
    void impostaValore(int v) override
    {
        if (v >= 0 && v <= max)
            val = v;
    }
    int valore() const override { return val; }
    void eventi() override {}
    QString messaggio;
    int max = 100;
    int val = 0;
};

// A cross-reference column of the side column: its title ("CODE" or a company name)
// and the value printed for the profile at hand.
struct ColonnaConfronto {
    QString Nome;
    QString Valore;
};

// A block of the page layout: one front picture of one brand with the profile
// pictures of its work-table rows.
struct Gruppo {
    qint16 PosX = 0;            // left edge on its page (pixels)
    qint16 PosY = 0;            // top within its row (pixels)
    qint16 LarghezzaBlocco = 0; // width (pixels)
    qint32 PrimaRiga = 0;       // ordered rows before the block's first row
    QString Marca;              // MARCA of the block's rows
    qint16 IDCategoria = 0;     // IDCATEGORIACAT of its first row
    qint32 NumRighe = 0;        // rows in the block
};

// One row of blocks on a page.
struct RigaPagina {
    qint16 Blocchi = 0;
    qint16 LarghezzaTotale = 0;
    qint16 CambiMarca = 0;
    qint32 PrimoBlocco = 0;
};

// A decoration picture put into the document once per run and then drawn as a clone.
// IDBitmap 0 = absent (size 0 x 0).
struct ImmagineFissa {
    qint32 Altezza = 0;
    qint32 Larghezza = 0;
    qint32 IDBitmap = 0;
};

// The competitor codes of the run's pages (generator/comparativi.cpp).
struct CodiciComparativi;
// The car guide's lookups of the run (generator/guidaauto.cpp).
struct DatiGuidaAuto;
// The side columns' brands and substitutes of the run (generator/barralaterale.cpp).
struct DatiBarre;

inline constexpr int kMaxGruppi = 10000; // blocks 1..10000
inline constexpr int kMaxPagine = 1000;  // page rows of pages 1..1000
inline constexpr int kRighePerPagina = 3;

class Generazione {
public:
    // The kit the run writes with; null means the PDF kit over libharu.
    explicit Generazione(std::unique_ptr<pdfkit::PdfKit> kit = nullptr);
    ~Generazione();
    Generazione(const Generazione&) = delete;
    Generazione& operator=(const Generazione&) = delete;

    // --- Print hand-off (set by the callers through the window) -------------------
    qint16 Carb = 0;              // category selector; kept, used by no stage
    QString NomePDF;              // file name in \STAMPE\ below the program folder
    QString QuerySQL;             // rows listed by lock brand ("" = none)
    bool SoloTransponder = false; // transponder-only guide
    QString QuerySQL2;            // rows listed by car make ("" = none)
    QString QuerySQL_Trans;       // transponder rows by car make (transponder-only runs)

    // --- Run state ---------------------------------------------------------------
    qint16 TipoStampa = 0;                  // side-column kind: 0 fitting brands, 1 chosen columns, 2 fixed columns
    qint16 NumPagina = 1;                   // number of the next page to be written
    bool PaginaPerCategoria = true;         // a new category starts a new page (False: transponder-only)
    bool ImmaginiRegistrate = false;        // the picture registry is filled for this document
    std::unique_ptr<db::Database> dbGenera; // the stages' connection (opened by PreparaDatiCatalogo)
    std::unique_ptr<db::Recordset> rsRisRicerca; // the ordered work-table rows, updatable
    qint32 FineBlocchi = 1;                      // one more than the number of blocks (any number of them)
    qint16 TotGruppi = 0;                        // picture groups of the run (ContaRecord)
    qint16 UltimaPagina = 0;                     // page of the last block (pagination)
    QString MarcaIniziale;                       // first brand of the catalogue page being drawn
    QString MarcaFinale;                         // brand of the last row drawn on it
    std::array<ColonnaConfronto, 4> Colonne;     // columns 1 to 3; element 0 unused
    // The competitor codes of the cross-reference columns, read once on the run's first
    // page that shows them; emptied at the start of every run.
    std::shared_ptr<CodiciComparativi> Comparativi;
    // The car guide's lookups, read on the run's first guide page; emptied at the start
    // of every run.
    std::shared_ptr<DatiGuidaAuto> GuidaAuto;
    // The side columns' brands and substitutes, read on the run's first column that
    // shows them; emptied at the start of every run.
    std::shared_ptr<DatiBarre> Barre;
    // The first fault of the catalogue file met by this run (busy, damaged, a write
    // refused): a run with one writes no document, keeps the earlier one and says why.
    guasti::PrimoGuasto Guasto;
    // Categories of the printed rows left out of the document because their number of
    // block rows or their id cannot be laid out ("name (id)"), told when the run ends.
    QStringList CategorieEscluse;
    // Rows that could not be copied into the work table, even cut to the field sizes.
    int RigheNonCopiate = 0;

    // Blocks 1..kMaxGruppi, and one record past the last (empty Marca, width 0) that the
    // pagination reads; element 0 unused.
    std::vector<Gruppo> Gruppi;
    // RighePagina[page][row], pages 1..kMaxPagine, rows 1..3; index 0 unused.
    std::vector<std::array<RigaPagina, kRighePerPagina + 1>> RighePagina;

    // Picture registry (filled by RegistraImmagini once per document).
    ImmagineFissa ImmFreccia, ImmGAutoFreccia, ImmBarraMarche, ImmBarraPagSx, ImmBarraPagDx, ImmMarchioVar,
        ImmMarchioZT;
    std::array<ImmagineFissa, 31> ImmSerrCat; // by category id 1..30; 0 stays absent
    std::array<ImmagineFissa, 26> ImmGAuto;   // GAuto_0 .. GAuto_25

    // --- Collaborators -------------------------------------------------------------
    pdfkit::PdfKit& PDF() { return *kit_; }
    void impostaKit(std::unique_ptr<pdfkit::PdfKit> kit);
    Avanzamento& PB1() { return *avanzamento_; }
    // The window's label and bar (not owned; null: AvanzamentoMuto).
    void impostaAvanzamento(Avanzamento* a);
    Stadi stadi = Stadi::predefiniti();

    // --- The run -------------------------------------------------------------------
    // Fills the column titles from the print-layout dialog's choice (layout kind 1):
    // all three empty, "CODE" in column 1 when `codice`, then the companies in list
    // order into the next columns, never more than three columns in all.
    void ImpostaColonne(bool codice, const QStringList& ditte);

    // One whole generation (order above). Returns when the document is written and
    // opened, or the run has ended without one; the hand-off is reset in every case.
    void GeneraDocumento();

    // The full path of the document: \STAMPE\<NomePDF> below the program folder; empty
    // when NomePDF is not a plain file name.
    QString PercorsoDocumento() const;

private:
    void AzzeraConsegna();
    // Ends a run that met a fault of the file: the document is dropped, an earlier one
    // put back, and the fault told.
    void abbandona();
    // Ends the document (EndDoc) on a thread of its own while the window's events run.
    bool salva(pdfkit::PdfKit& kit);
    // Says that the document could not be written, and puts the earlier one back.
    void documentoNonScritto(const QString& percorso);

    std::unique_ptr<pdfkit::PdfKit> kit_;
    AvanzamentoMuto muto_;
    Avanzamento* avanzamento_ = &muto_;
};

// Counts the picture groups of the work table (distinct FRONTALE, MARCA,
// IDCATEGORIACAT of the printed firms) through dbGenera into TotGruppi. Called by
// PreparaDatiCatalogo right after the work table is filled and its firm column set.
// A count that fails leaves TotGruppi as it was (a fault of the file is kept in Guasto).
void ContaRecord(Generazione& g);

// `sql` opened as a snapshot on dbGenera (open); null when it cannot be run, and a
// fault of the file met is kept in Guasto: the run then keeps no document.
std::unique_ptr<db::Recordset> ApriLettura(Generazione& g, const QString& sql);

// Runs `lavoro` on a thread of its own and lets the window's events run (g.PB1().eventi)
// until it has ended: a step that would hold the window still for longer than a blink
// (a read of thousands of rows, the document's save). The work gets what it needs by
// value or from objects no event touches meanwhile (the run waits here, in the modal
// window that refuses to close), never a record set or a connection of this thread.
void AParte(Generazione& g, const std::function<void()>& lavoro);

// From here on the threads allocate from the process's one memory arena (set once for
// the process): a run frees on the window's thread what its reading threads read. The
// catalogue program sets it before its first thread starts; a run sets it too, for a
// program that did not.
void TrattieniPocaMemoria();

// Reads (or runs a statement) with a connection of its own on the file of g.dbGenera
// (PercorsoDB without one), opened, used and closed on a thread of its own (AParte), and
// hands `lettura` a place for the faults it meets; the first fault of the catalogue file
// met there (the opening's included) becomes the run's (g.Guasto). False, and `lettura`
// not run, when the connection could not be opened.
bool LeggiAParte(Generazione& g, const std::function<void(db::Database&, guasti::PrimoGuasto&)>& lettura);

// `sql` opened as a snapshot on `db`; null when it cannot be run, and a fault of the
// file met is kept in `guasto`.
std::unique_ptr<db::Recordset> ApriLettura(db::Database& db, guasti::PrimoGuasto& guasto, const QString& sql);

} // namespace generator

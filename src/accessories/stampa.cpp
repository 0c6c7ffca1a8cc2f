#include "accessories/stampa.h"
#include "accessories/traccia.h"

#include "accessories/indici.h"
#include "core/aparte.h"
#include "core/guasti.h"
#include "core/modulomain.h"
#include "core/testi.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/textmetrics.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <thread>

namespace accessori {

namespace {

inline constexpr int kGrigio = 0xCCCCCC;

void togliUltimo(QString& s)
{
    s.chop(1);
    if (!s.isEmpty() && s.back().isHighSurrogate())
        s.chop(1);
}

// Asks the system to read the document's pictures ahead, in drawing order, on a thread
// of its own: the disk works while the pages are drawn, which read each picture when
// they reach it. Only a hint: nothing is read into this process.
class LetturaAnticipata {
public:
    explicit LetturaAnticipata(QStringList file)
        : file_(std::move(file)), filo_([this] {
              for (const QString& f : file_) {
                  if (basta_)
                      return;
                  // Regular files only: the open of a FIFO under a picture's name
                  // would never end, and this thread is waited for.
                  const int fd = files::openRegular(f);
                  if (fd < 0)
                      continue;
                  ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
                  ::close(fd);
              }
          })
    {
    }
    ~LetturaAnticipata()
    {
        basta_ = true;
        filo_.join();
    }

private:
    const QStringList file_;
    std::atomic<bool> basta_{false};
    std::thread filo_;
};

// The picture files of the document in the order the pages draw them, each once.
QStringList immaginiInOrdine(const clsDoc& doc)
{
    QStringList out;
    QSet<QString> visti;
    const auto aggiungi = [&](const QString& f) {
        if (!f.isEmpty() && !visti.contains(f)) {
            visti.insert(f);
            out << f;
        }
    };
    for (const clsPag& p : doc.Pag) {
        aggiungi(p.Img.Name);
        for (const clsGrChiave& g : p.GrChiave) {
            if (g.ColGrChiave)
                aggiungi(g.Img.Name);
            for (const clsKitOpz& k : g.KitOpz) {
                aggiungi(k.Img.Name);
                for (const clsDuplicatrice& d : k.Dup)
                    aggiungi(d.Img.Name);
            }
        }
    }
    return out;
}

} // namespace

StampaAccessori::StampaAccessori(std::unique_ptr<pdfkit::PdfKit> kit)
    : kit_(kit ? std::move(kit) : pdfkit::makeHaruPdfKit())
{
    esisteFile = [](const QString& f) { return !f.isEmpty() && QFileInfo(f).isFile(); };
    leggiRighe = [this](const QString& sql) {
        std::vector<RigaAccessorio> righe;
        auto database = db::Database::open(PercorsoDB);
        if (!database.ok()) {
            notaGuasto(database.fault());
            return righe;
        }
        auto lette = LeggiRighe(*database.value(), sql);
        if (!lette.ok())
            notaGuasto(lette.fault());
        else
            righe = std::move(lette).value();
        return righe;
    };
}

StampaAccessori::~StampaAccessori() = default;

void StampaAccessori::impostaKit(std::unique_ptr<pdfkit::PdfKit> kit)
{
    if (kit)
        kit_ = std::move(kit);
}

EsitoStampa StampaAccessori::GeneraCatalogo()
{
    errore_.clear();
    guasto_ = guasti::PrimoGuasto();
    IndiceCodici = clsIndex();
    switch (CatalogueType) {
    case 0:
        ImpostaPagina();
        CostruisciCatalogo();
        break;
    case 1:
        ImpostaPagina();
        CostruisciCatalogoDuplicatrice();
        break;
    default:
        return EsitoStampa::NessunTipo;
    }
    // Rows that could not be read (the catalogue busy, damaged or unreadable) would make
    // a document of separators alone: none is begun, and the caller says why.
    if (guasto_.presente()) {
        lettura_.reset();
        errore_ = guasto_.guasto().text;
        return EsitoStampa::NonScritto;
    }
    PosizionaElementi();
    return CreaPDF();
}

void StampaAccessori::ImpostaPagina()
{
    FilePDF = files::below(QStringLiteral("\\STAMPE\\")) + QStringLiteral("VedozedadaG.pdf");
    if (cartelle.GrChiave.isEmpty() && cartelle.KitOpz.isEmpty() && cartelle.Dup.isEmpty())
        cartelle = {PercorsoGrChiave_G, PercorsoKitOpz_G, PercorsoDup_G};
    if (cartellaImmagini.isEmpty())
        cartellaImmagini = PercorsoImmagini;
    geometria = GeometriaPredefinita();
    pdfkit::PdfKit& pdf = PDF();
    pdf.setPAGE_PDFWidth(geometria.PAGE_PDFWidth);
    pdf.setPAGE_PDFHeight(geometria.PAGE_PDFHeight);
    pdf.setPAGE_PDFXRes(geometria.Risoluzione);
    pdf.setPAGE_PDFYRes(geometria.Risoluzione);
}

void StampaAccessori::AggiungiPagineImmagine(const QString& Prefisso)
{
    for (int i = 0; i <= 5; ++i) {
        const QString file = files::fileIn(cartellaImmagini.isEmpty() ? PercorsoImmaginiAcc : cartellaImmagini,
                                           Prefisso + u'_' + QString::number(i) + QStringLiteral(".jpg"));
        if (!esisteFile(file)) {
            qCInfo(lcAccessories) << "a picture page passed over: no file" << file;
            continue;
        }
        clsPag p;
        p.PageType = PaginaImmagine;
        p.Img.Name = file;
        Documento.Pag.push_back(std::move(p));
    }
}

void StampaAccessori::CostruisciCatalogo()
{
    const struct {
        const char* prefisso;
        TipoPagina tipo;
    } indici[] = {
        {"SG_SepIdxFrese", PaginaIndiceFrese},  {"SG_SepIdxCod", PaginaIndiceCodici},
        {"SG_SepIdxMar", PaginaIndiceGruppi},   {"SG_SepIdxComp1", PaginaComparativi2},
        {"SG_SepIdxComp2", PaginaComparativi3},
    };
    lettura_.reset();
    Documento = clsDoc();
    AggiungiPagineImmagine(QStringLiteral("SG_SepFronte"));
    CostruisciPagine();
    for (const auto& x : indici) {
        AggiungiPagineImmagine(QString::fromLatin1(x.prefisso));
        clsPag p;
        p.PageType = x.tipo;
        Documento.Pag.push_back(std::move(p));
    }
    // The index sections' rows are read while the pictures are placed and the content
    // pages drawn (CreaPDF ends the reading). Not while the content's rows are read:
    // two readings side by side slow each other down.
    lettura_ = std::make_unique<LetturaIndici>(PercorsoDB, Documento, sezioni, [this] { eventi(); });
}

void StampaAccessori::CostruisciCatalogoDuplicatrice()
{
    lettura_.reset();
    Documento = clsDoc();
    AggiungiPagineImmagine(QStringLiteral("SG_SepFronte"));
    CostruisciPagine();
}

void StampaAccessori::CostruisciPagine()
{
    // Thousands of rows: read on a thread of their own while the window's events run.
    std::vector<RigaAccessorio> righe;
    aParte([this, &righe] { righe = leggiRighe(SQL); });
    accessori::CostruisciPagine(righe, geometria, cartelle, Documento, IndiceCodici, IndiceGruppi,
                                [this](const QString& prefisso) { AggiungiPagineImmagine(prefisso); });
}

void StampaAccessori::PosizionaElementi() { accessori::PosizionaElementi(Documento, geometria); }

void StampaAccessori::eventi()
{
    if (avanzamento_)
        avanzamento_->eventi();
}

void StampaAccessori::aParte(const std::function<void()>& lavoro)
{
    aparte::esegui(lavoro, [this] { eventi(); });
}

bool StampaAccessori::fallisce(const QString& motivo)
{
    errore_ = motivo;
    // The kit puts a document under its name only once it is saved whole: a run that
    // fails leaves nothing there to remove, and whatever is there is not this run's.
    PDF().AbandonDoc();
    return false;
}

EsitoStampa StampaAccessori::CreaPDF()
{
    // Whatever way this run ends, the reading of the index sections' rows ends with it.
    struct FineLettura {
        std::unique_ptr<LetturaIndici>& l;
        ~FineLettura() { l.reset(); }
    } fineLettura{lettura_};
    pdfkit::PdfKit& pdf = PDF();
    if (!pdf.StartEngine(QDir(CartellaProgramma).filePath(QStringLiteral("DLL/GCZT.dll")))) {
        errore_ = QStringLiteral("le moteur PDF ne démarre pas");
        return EsitoStampa::MotoreFermo;
    }
    if (avanzamento_) {
        avanzamento_->messaggio(TestoRisorsa(9));
        avanzamento_->massimo(int(Documento.Pag.size()));
    }
    const LetturaAnticipata anticipo(immaginiInOrdine(Documento));
    if (!pdf.BeginDoc(FilePDF, 0)) {
        fallisce(QStringLiteral("le document %1 ne peut pas être créé").arg(QDir::toNativeSeparators(FilePDF)));
        return EsitoStampa::NonScritto;
    }
    // The index sections' queries run while the content pages are drawn, when they
    // have not begun with the page list.
    if (!lettura_)
        lettura_ = std::make_unique<LetturaIndici>(PercorsoDB, Documento, sezioni, [this] { eventi(); });
    qint16 NumeroPagina = 0;
    for (std::size_t k = 0; k < Documento.Pag.size(); ++k) {
        const int i = int(k) + 1;
        const clsPag& pagina = Documento.Pag[k];
        if (!pdf.StartPage()) {
            fallisce(QStringLiteral("la page %1 ne peut pas être commencée").arg(i));
            return EsitoStampa::NonScritto;
        }
        switch (pagina.PageType) {
        case PaginaImmagine:
            if (pdf.DrawBitmapFile(0, 0, geometria.LarghezzaPagina, geometria.AltezzaPagina, pagina.Img.Name) == 0)
                qCInfo(lcAccessories) << "a picture page left blank: the picture cannot be read" << pagina.Img.Name;
            if (NumeroPagina > 0)
                ++NumeroPagina;
            break;
        case PaginaConGruppi:
        case PaginaSenzaGruppi:
            DisegnaPaginaContenuto(pagina, i);
            break;
        case PaginaIndiceFrese:
            NumeroPagina = qint16(i);
            if (sezioni.StampaIndiceFrese)
                sezioni.StampaIndiceFrese(*this, NumeroPagina);
            break;
        case PaginaIndiceCodici:
            ++NumeroPagina;
            if (sezioni.StampaIndice)
                sezioni.StampaIndice(*this, NumeroPagina, QStringLiteral("ART_PARTE"), IndiceCodici, 3);
            break;
        case PaginaIndiceGruppi:
            ++NumeroPagina;
            if (sezioni.StampaIndice)
                sezioni.StampaIndice(*this, NumeroPagina,
                                     QStringLiteral("GR_CHIAVE") + QString::fromLatin1(CodiceLingua), IndiceGruppi, 2);
            break;
        case PaginaComparativi2:
            ++NumeroPagina;
            if (sezioni.StampaComparativi)
                sezioni.StampaComparativi(*this, NumeroPagina, 2, 2);
            break;
        case PaginaComparativi3:
            ++NumeroPagina;
            if (sezioni.StampaComparativi)
                sezioni.StampaComparativi(*this, NumeroPagina, 3, 2);
            break;
        default:
            break;
        }
        // A section whose rows the catalogue file kept from being read would print as an
        // empty one: the document is dropped instead, and the caller says why.
        if (guasto_.presente()) {
            fallisce(guasto_.guasto().text);
            return EsitoStampa::NonScritto;
        }
        pdf.EndPage();
        if (avanzamento_)
            avanzamento_->passo();
        eventi();
    }
    if (lettura_)
        lettura_->concludi(); // its thread ends while the document is written
    // Writing and syncing hundreds of pages and pictures takes a while: the window's
    // events run meanwhile, and the kit is touched by nothing else.
    bool scritto = false;
    aParte([&pdf, &scritto] { scritto = pdf.EndDoc(); });
    if (!scritto) {
        fallisce(QStringLiteral("le document %1 ne peut pas être écrit").arg(QDir::toNativeSeparators(FilePDF)));
        return EsitoStampa::NonScritto;
    }
    return EsitoStampa::Scritto;
}

void StampaAccessori::DisegnaPaginaContenuto(const clsPag& pagina, int i)
{
    pdfkit::PdfKit& pdf = PDF();
    Geometria& g = geometria;
    const bool pari = i % 2 == 0;
    const int W = g.LarghezzaPagina;
    const bool conGruppi = pagina.PageType == PaginaConGruppi;
    g.ImpostaColonne(pagina.PageType);
    // A content page starts with the kit's default pen: its frame and rules look the
    // same whatever the page before it drew.
    pdf.SetPenAttr(0, 1, 0);
    DisegnaCornice(pagina, i);

    const auto disegna = [&pdf](const clsImg& img) {
        if (pdf.DrawBitmapFile(img.Left, img.Top, img.Width, img.Height, img.Name) == 0)
            qCInfo(lcAccessories) << "a picture passed over: it cannot be read" << img.Name;
    };
    // A grey rule between two kits of a group: across the kits and the machine
    // column, with a small gap at each column edge (on pages without the key-group
    // column of the one-machine catalogue, across the kits only).
    const auto separatore = [&](double y) {
        const int ys = vicino(y);
        const bool colonnaDup = conGruppi || CatalogueType == 0;
        pdf.SetPenAttr(0, 5, kGrigio);
        if (pari) {
            if (colonnaDup) {
                pdf.MoveTo(g.ColonnaGruppi + 5, ys);
                pdf.LineTo(g.ColonnaDup - 5, ys);
            }
            pdf.MoveTo(g.ColonnaDup + 5, ys);
            pdf.LineTo(W - 5, ys);
        } else {
            pdf.MoveTo(5, ys);
            pdf.LineTo(W - g.ColonnaDup - 5, ys);
            if (colonnaDup) {
                pdf.MoveTo(W - g.ColonnaDup + 5, ys);
                pdf.LineTo(W - g.ColonnaGruppi - 5, ys);
            }
        }
    };

    // Every group that opens with a band (conFascia) has its name in it, so that its kits
    // never run on under the name of the group above, on a page with the key-group
    // column or without; a group's picture is drawn only when the group has the column
    // (the pages' heights count no room for the others'). The separator cursor starts
    // half a kit gap above the group's kits: below its band, or where the kits above
    // ended for a group without one.
    for (std::size_t j = 0; j < pagina.GrChiave.size(); ++j) {
        const clsGrChiave& G = pagina.GrChiave[j];
        double y = 0;
        if (conFascia(pagina, j)) {
            if (G.ColGrChiave)
                disegna(G.Img);
            ScriviTestoAcc(MmInPixel(10, 150), W - MmInPixel(1, 150), G.Riga + MmInPixel(1, 150), G.Description,
                           pari ? 0 : 2, QStringLiteral("Arial"), 18, 0);
            y = (G.Img.Top - g.SpazioKit / 2) * Fattore;
        } else if (!G.KitOpz.empty()) {
            y = (G.KitOpz.front().Img.Top - g.SpazioKit / 2) * Fattore;
        }
        const std::size_t m = G.KitOpz.size();
        for (std::size_t k = 0; k < m; ++k) {
            const clsKitOpz& kit = G.KitOpz[k];
            disegna(kit.Img);
            for (const clsDuplicatrice& d : kit.Dup)
                disegna(d.Img);
            y += kit.MaxHeight * Fattore;
            if (k + 1 < m)
                separatore(y);
        }
    }
}

void StampaAccessori::DisegnaCornice(const clsPag& pagina, int PosizionePagina)
{
    pdfkit::PdfKit& pdf = PDF();
    const Geometria& g = geometria;
    const int d = PosizionePagina % 2 != 0 ? 1 : -1;
    const int W = g.LarghezzaPagina, H = g.AltezzaPagina;
    pdf.MoveTo(0, 0);
    pdf.LineTo(W, 0);
    pdf.LineTo(W, H);
    pdf.LineTo(0, H);
    pdf.LineTo(0, 0);
    if (g.ColonnaGruppi != 0) {
        const int x = g.MetaPagina + d * (g.MetaPagina - g.ColonnaGruppi);
        pdf.MoveTo(x, 1);
        pdf.LineTo(x, H - g.AltezzaFascia);
    }
    if (g.ColonnaDup != 0) {
        const int x = g.MetaPagina + d * (g.MetaPagina - g.ColonnaDup);
        pdf.MoveTo(x, 1);
        pdf.LineTo(x, H - g.AltezzaFascia);
    }
    // A band at the row of each group that opens with one.
    bool pennello = false;
    for (std::size_t j = 0; j < pagina.GrChiave.size(); ++j) {
        const clsGrChiave& G = pagina.GrChiave[j];
        if (conFascia(pagina, j)) {
            if (!pennello)
                pdf.SetBrushAttr(pdfkit::kBrushFill, kGrigio);
            pennello = true;
            pdf.Rectangle(0, G.Riga + 1, W, g.AltezzaFascia);
            ScriviTestoAcc(6, 60, G.Riga + 6, QStringLiteral("TO"), 0, QStringLiteral("Arial"), 8, 0);
            ScriviTestoAcc(6, 60, G.Riga + 24, QStringLiteral("FIT :"), 0, QStringLiteral("Arial"), 8, 0);
        }
    }
    pdf.MoveTo(0, H - g.AltezzaFascia);
    pdf.LineTo(W, H - g.AltezzaFascia);
    // The footer bar, then the page number on it at the outer side (drawn the other
    // way round, the bar would hide the number).
    const bool pari = PosizionePagina % 2 == 0;
    const QString barra = files::fileIn(cartellaImmagini.isEmpty() ? PercorsoImmagini : cartellaImmagini,
                                        pari ? QStringLiteral("BarraPagSx.jpg") : QStringLiteral("BarraPagDx.jpg"));
    pdf.DrawBitmapFile(0, pdf.PAGE_PDFHeight() - g.AltezzaFascia, W, g.AltezzaFascia, barra);
    const int largo = MmInPixel(22, 150);
    const int yNumero = H - MmInPixel(6, 150);
    if (pari)
        ScriviTestoAcc(0, largo, yNumero, PosizionePagina, 1, QStringLiteral("Arial"), 16, 0);
    else
        ScriviTestoAcc(W - largo, W, yNumero, PosizionePagina, 1, QStringLiteral("Arial"), 16, 0);
}

double StampaAccessori::LarghezzaTesto(const QString& testo, const QString& /*carattere*/, int dimensione) const
{
    // Every font name is Arial's metrics (Liberation Sans), as the kit prints it.
    const textmetrics::FontMetrics* m = textmetrics::arial(false);
    if (!m)
        return 0;
    const double schermo = vicino(m->width(testo, dimensione, 96.0));
    return schermo * geometria.Risoluzione / 96.0;
}

void StampaAccessori::ScriviTestoAcc(int X1, int X2, double Y, const QVariant& Testo, qint32 Allineamento,
                                     const QString& Carattere, int Dimensione, qint32 Colore, int Grassetto,
                                     int Corsivo, int Sottolineato)
{
    if (Testo.isNull())
        return;
    QString s = Testo.toString();
    double w = LarghezzaTesto(s, Carattere, Dimensione);
    while (!s.isEmpty() && ((X2 - X1) - w) / 2 <= 0) {
        togliUltimo(s);
        w = LarghezzaTesto(s, Carattere, Dimensione);
    }
    pdfkit::PdfKit& pdf = PDF();
    pdf.SetTextAttrEx(Carattere, Dimensione, 0, Grassetto != 0, Corsivo != 0, Sottolineato != 0, Colore);
    switch (Allineamento) {
    case 0:
        pdf.TextOut(X1, vicino(Y), s);
        break;
    case 1:
        pdf.TextOut(vicino((X2 - X1 - w) / 2 + X1), vicino(Y), s);
        break;
    case 2:
        pdf.TextOut(vicino(X2 - w - 4), vicino(Y), s);
        break;
    default:
        break;
    }
}

void StampaAccessori::DisegnaRettangoloAcc(int X1, int Y1, int X2, int Y2, qint32 ColoreBordo, int Spessore, bool Pieno,
                                           qint32 ColoreRiempimento)
{
    pdfkit::PdfKit& pdf = PDF();
    pdf.SetPenAttr(0, Spessore, ColoreBordo);
    if (Pieno) {
        pdf.SetBrushAttr(pdfkit::kBrushFill, ColoreRiempimento);
        pdf.Rectangle(X1, Y1, X2 - X1, Y2 - Y1);
    } else {
        pdf.MoveTo(X1, Y1);
        pdf.LineTo(X2, Y1);
        pdf.LineTo(X2, Y2);
        pdf.LineTo(X1, Y2);
        pdf.LineTo(X1, Y1);
    }
}

void StampaAccessori::DisegnaLineaAcc(int X1, int Y1, int X2, int Y2, qint32 Colore, int Spessore)
{
    pdfkit::PdfKit& pdf = PDF();
    pdf.SetPenAttr(0, Spessore, Colore);
    pdf.MoveTo(X1, Y1);
    pdf.LineTo(X2, Y2);
}

} // namespace accessori

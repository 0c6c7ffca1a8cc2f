#include "personal_list/bindellini.h"
#include "personal_list/traccia.h"

#include "core/aparte.h"
#include "core/modulomain.h"
#include "generator/dimensioni.h"
#include "generator/generazione.h"
#include "generator/primitives.h"
#include "personal_list/margini.h"
#include "platform/files.h"
#include "platform/textmetrics.h"

#include <QElapsedTimer>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <vector>

namespace listapers {

namespace {

constexpr int OffsetIniziale = 43;
// Coordinates saturate well inside int, so that a label's own offsets added to them
// cannot overflow (a margin typed as 1e300 is a number too).
constexpr double LimiteCoordinate = 1e9;

QString testoDi(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// One label as the reading thread hands it over: what its key's first row says, each
// chosen firm's code from the key's rows (slots 1..4, "" where the firm has none), and
// the number of the key's rows.
struct EtichettaLetta {
    QString codice;
    QString nomeImmagine;
    QVariant frontale;
    QString marca;
    std::array<QString, 5> codici;
    int righe = 0;
};

struct LetturaEtichette {
    bool letta = false; // the query ran; otherwise `guasto` says why
    db::Fault guasto;
    std::vector<EtichettaLetta> etichette;
    int righe = 0;
};

// The label rows, read with a connection of its own on `percorso` and grouped into
// labels; `ditte` are the chosen firms by slot. Runs on the reading thread.
LetturaEtichette leggiEtichette(const QString& percorso, const std::array<QString, 5>& ditte)
{
    LetturaEtichette l;
    auto aperto = db::Database::open(percorso);
    if (!aperto.ok()) {
        l.guasto = aperto.fault();
        return l;
    }
    const std::unique_ptr<db::Database> dbBindellini = std::move(aperto).value();
    std::unique_ptr<db::Recordset> rs = dbBindellini->openRecordset(sqlBindellini(), db::dbOpenDynaset);
    if (!rs) {
        l.guasto = dbBindellini->lastFault();
        return l;
    }
    l.letta = true;
    while (!rs->eof()) {
        EtichettaLetta e;
        e.codice = testoDi(rs->value(QStringLiteral("CODICE")));
        e.nomeImmagine = testoDi(rs->value(QStringLiteral("JPGPROFILO")));
        e.frontale = rs->value(QStringLiteral("FRONTALE"));
        e.marca = testoDi(rs->value(QStringLiteral("MARCA")));
        // The key's rows: every row with the same profile picture, its first row always
        // (a Null picture name groups as an empty one). A firm's later row replaces its
        // earlier code.
        do {
            const QString ditta = testoDi(rs->value(QStringLiteral("DITTA"))).toUpper();
            for (int k = 1; k <= 4; ++k)
                if (!ditte[k].isEmpty() && ditte[k] == ditta)
                    e.codici[k] = testoDi(rs->value(QStringLiteral("COMPARATIVO")));
            rs->moveNext();
            ++e.righe;
        } while (!rs->eof() && testoDi(rs->value(QStringLiteral("JPGPROFILO"))) == e.nomeImmagine);
        l.righe += e.righe;
        l.etichette.push_back(std::move(e));
    }
    return l;
}

} // namespace

int vicino(double v)
{
    if (std::isnan(v))
        return 0;
    const double r = std::nearbyint(v);
    if (r >= LimiteCoordinate)
        return int(LimiteCoordinate);
    if (r <= -LimiteCoordinate)
        return -int(LimiteCoordinate);
    return int(r);
}

double pixelMargine(double mm) { return mm * PixelPerMm * Correzione; }

int pagineBindellini(int etichette)
{
    if (etichette <= 0)
        return 1;
    return (etichette + ColonneFoglio * RigheFoglio - 1) / (ColonneFoglio * RigheFoglio);
}

QString sqlBindellini()
{
    return QStringLiteral("SELECT * FROM QBINDELLINI ")
           + QStringLiteral(" ORDER BY ORDINE ASC, MARCA ASC, PROFILO ASC ");
}

QSize dimensioneImmagine(const QString& file)
{
    // The catalogue's rules: a regular file only, read from its header (a GIF or a BMP
    // may stand under a .jpg name), of a sane size and, for a JPEG, not cut short.
    const QSize s = generator::DimensioniImmagine(file);
    return s.isValid() && !s.isEmpty() ? s : QSize();
}

Bindellini::Bindellini(std::unique_ptr<pdfkit::PdfKit> kit) : kit_(kit ? std::move(kit) : pdfkit::makeHaruPdfKit()) {}

Bindellini::~Bindellini() = default;

void Bindellini::impostaKit(std::unique_ptr<pdfkit::PdfKit> kit)
{
    kit_ = kit ? std::move(kit) : pdfkit::makeHaruPdfKit();
}

void Bindellini::ImpostaMargini(const QString& sinistro, const QString& superiore)
{
    if (const auto v = numeroMargine(sinistro, MargineSxMassimo))
        MargineSxPx = pixelMargine(*v);
    if (const auto v = numeroMargine(superiore, MargineSupMassimo))
        MargineSupPx = pixelMargine(*v);
}

void Bindellini::CopiaDitte(const QStringList& ditte)
{
    NMarchi = 0;
    for (Confronto& c : Confronti)
        c = Confronto{};
    for (const QString& d : ditte) {
        if (NMarchi >= 4)
            break;
        ++NMarchi;
        Confronti[NMarchi].Ditta = d;
    }
}

int Bindellini::MisuraTesto(const QString& testo, double dimensione, bool grassetto)
{
    const textmetrics::FontMetrics* m = textmetrics::arial(grassetto);
    if (!m)
        return 0;
    return vicino(m->width(testo, 1.5 * dimensione, 96.0));
}

void Bindellini::ScriviTesto(double X1, double X2, double y, double dimensione, QString testo, bool grassetto)
{
    if (testo.isEmpty())
        return;
    testo = generator::TagliaPerEntrare(testo, [&](const QString& t) {
        return (X2 - X1 - MisuraTesto(t, dimensione, grassetto)) / 2 * Correzione > 0;
    });
    if (testo.isEmpty())
        return;
    const int W = MisuraTesto(testo, dimensione, grassetto);
    PDF().TextOut(vicino(Correzione * (X1 + (X2 - X1 - W) / 2)), vicino(y), testo);
}

void Bindellini::DisegnaBindellino(int X, int Y, const QString& nomeImmagine, const QString& marca,
                                   const QVariant& frontale, const QString& codice)
{
    pdfkit::PdfKit& pdf = PDF();
    const int X0 = vicino(MargineSxPx * Correzione + X);
    const int Y0 = vicino(MargineSupPx * Correzione + Y);
    const double Xs = X0 / Correzione;
    const double Ys = Y0 / Correzione;
    const double destra = (X0 + double(LarghezzaBindellino)) / Correzione;

    // Brand band: a filled grey band.
    pdf.SetBrushAttr(0, GrigioBande);
    pdf.Rectangle(X0, Y0, LarghezzaBindellino, 25);
    pdf.SetTextAttr(QStringLiteral("Arial"), 12, true, false, false);
    ScriviTesto(Xs, destra, Y0 + 2, 12, marca.toUpper(), true);

    // The two pictures at their natural size, centred; a picture that cannot be read
    // takes no room.
    QString fileFronte;
    bool numeroOk = false;
    const qlonglong numero = frontale.isNull() ? 0 : frontale.toLongLong(&numeroOk);
    if (numeroOk)
        fileFronte = files::fileIn(PercorsoFront, QString::number(numero) + QStringLiteral(".jpg"));
    const QString fileProfilo = nomeImmagine.isEmpty()
                                    ? QString()
                                    : files::fileIn(PercorsoProfili, nomeImmagine + QStringLiteral(".jpg"));
    const QSize dimFronte = misuraImmagine(fileFronte);
    const QSize dimProfilo = misuraImmagine(fileProfilo);
    const int Wf = dimFronte.isValid() ? dimFronte.width() : 0;
    const int Hf = dimFronte.isValid() ? dimFronte.height() : 0;
    const int Wp = dimProfilo.isValid() ? dimProfilo.width() : 0;
    const int Hp = dimProfilo.isValid() ? dimProfilo.height() : 0;
    for (const auto& [file, dim] : {std::pair(fileFronte, dimFronte), std::pair(fileProfilo, dimProfilo)})
        if (!file.isEmpty() && !dim.isValid())
            qCInfo(lcPersonalList) << "a picture of a label passed over: it cannot be read" << file;
    if (dimFronte.isValid())
        pdf.DrawBitmapFile(vicino(Xs + (LarghezzaBindellino - Wf) / 2.0), vicino(Ys + 30), Wf, Hf, fileFronte);
    if (dimProfilo.isValid())
        pdf.DrawBitmapFile(vicino(Xs + (LarghezzaBindellino - Wp) / 2.0), vicino(Ys + Hf + 30), Wp, Hp, fileProfilo);

    qint16 Off = OffsetIniziale;
    auto B = [&] { return (Off + Hf + Hp) * Correzione + Y0; };

    // Competitor codes: one centred line for a single firm, otherwise small lines of
    // firm and code.
    if (NCmp <= 1) {
        pdf.SetTextAttr(QStringLiteral("Arial"), 10, false, false, false);
        for (int k = 1; k <= 4; ++k) {
            const Confronto& c = Confronti[k];
            if (c.Ditta.isEmpty() || c.CodiceComp.isEmpty())
                continue;
            ScriviTesto(Xs, destra, Y0 + Hf + Hp + Off + 5, 10, c.CodiceComp, false);
            Off += 20;
        }
    } else {
        pdf.SetTextAttr(QStringLiteral("Arial"), 6, true, false, false);
        for (int k = 1; k <= 4; ++k) {
            const Confronto& c = Confronti[k];
            if (c.Ditta.isEmpty() || c.CodiceComp.isEmpty())
                continue;
            pdf.TextOut(X0 + 40, vicino(B()), c.Ditta + QStringLiteral(" : "));
            pdf.TextOut(X0 + 117, vicino(B()), c.CodiceComp);
            Off += 15;
        }
    }

    // Hook number in the second grey band.
    if (!codice.isEmpty()) {
        pdf.SetBrushAttr(0, GrigioBande);
        pdf.Rectangle(X0, vicino(B()), LarghezzaBindellino, 20);
        pdf.SetTextAttr(QStringLiteral("Arial"), 8, true, false, false);
        ScriviTesto(Xs, destra, B() + 3, 8, codice, true);
        Off += 20;
    }

    if (Off > OffsetIniziale) {
        pdf.MoveTo(X0, Y0 + Hf + Hp + 45);
        pdf.LineTo(X0 + LarghezzaBindellino, Y0 + Hf + Hp + 45);
    }

    // Cut lines at the bottom of the content.
    const int Yb = int(std::clamp(std::trunc(B()), -LimiteCoordinate, LimiteCoordinate));
    pdf.MoveTo(X0 + LarghezzaBindellino, Yb - 30);
    pdf.LineTo(X0 + LarghezzaBindellino, Yb);
    pdf.LineTo(X0 + LarghezzaBindellino - 30, Yb);
    pdf.MoveTo(X0 + 30, Yb);
    pdf.LineTo(X0, Yb);
    pdf.LineTo(X0, Yb - 30);
}

void Bindellini::eventi()
{
    if (avanzamento_)
        avanzamento_->eventi();
}

void Bindellini::aParte(const std::function<void()>& lavoro)
{
    aparte::esegui(lavoro, [this] { eventi(); });
}

EsitoBindellini Bindellini::Genera(const QStringList& ditteScelte)
{
    // The rows are read on a thread and freed on this one.
    generator::TrattieniPocaMemoria();
    pdfkit::PdfKit& pdf = PDF();
    const int larghezza = vicino(LarghezzaFoglio);
    const int altezza = vicino(AltezzaFoglio);
    pdf.setPAGE_PDFWidth(larghezza);
    pdf.setPAGE_PDFHeight(altezza);
    pdf.setPAGE_PDFXRes(RisoluzioneFoglio);
    pdf.setPAGE_PDFYRes(RisoluzioneFoglio);
    // Our kit loads no code: the old engine library's path is never named.
    if (!pdf.StartEngine(QString()))
        return EsitoBindellini::MotoreFermo;

    CopiaDitte(ditteScelte);

    // Thousands of rows: read on a thread of their own, with a connection of their own,
    // while the window's events run. Without the label rows there is nothing to put on a
    // sheet: no document is written, rather than an empty one that would look like a
    // list without labels.
    std::array<QString, 5> ditte;
    for (int k = 1; k <= 4; ++k)
        ditte[k] = Confronti[k].Ditta;
    LetturaEtichette lettura;
    aParte([&lettura, &ditte, percorso = PercorsoDB] { lettura = leggiEtichette(percorso, ditte); });
    if (!lettura.letta) {
        ErroreDati = lettura.guasto;
        return EsitoBindellini::DatiIlleggibili;
    }
    if (avanzamento_)
        avanzamento_->impostaMassimo(lettura.righe);

    if (!pdf.BeginDoc(percorsoBindellini(), 0))
        return EsitoBindellini::NonScritto;

    // The window's events run between labels, about every 20 ms.
    QElapsedTimer daEventi;
    daEventi.start();
    int c = 0, r = 0;
    bool paginaAperta = pdf.StartPageEx(larghezza, altezza, 0);
    const size_t etichette = lettura.etichette.size();
    for (size_t i = 0; i < etichette; ++i) {
        const EtichettaLetta& e = lettura.etichette[i];
        for (int k = 1; k <= 4; ++k)
            Confronti[k].CodiceComp = e.codici[k];
        if (avanzamento_)
            for (int riga = 0; riga < e.righe; ++riga)
                avanzamento_->passo();

        DisegnaBindellino(c * LarghezzaBindellino, r * AltezzaBindellino, e.nomeImmagine, e.marca, e.frontale,
                          e.codice);

        if (++c > ColonneFoglio - 1) {
            c = 0;
            ++r;
        }
        if (r > RigheFoglio - 1) {
            r = 0;
            pdf.EndPage();
            paginaAperta = false;
            if (i + 1 < etichette)
                paginaAperta = pdf.StartPageEx(larghezza, altezza, 0);
        }
        if (daEventi.elapsed() >= 20) {
            eventi();
            daEventi.restart();
        }
    }
    if (paginaAperta)
        pdf.EndPage();
    // Writing and syncing a sheet of thousands of labels takes a while: on a thread of
    // its own, the kit touched by nothing else meanwhile.
    bool scritto = false;
    aParte([&pdf, &scritto] { scritto = pdf.EndDoc(); });
    return scritto ? EsitoBindellini::Scritto : EsitoBindellini::NonScritto;
}

} // namespace listapers

// The complete catalogue of the demonstration data, through the main window's command
// (MGenera -> frmComparativi2 -> cmdAvanti -> Genera) into a real PDF, read back with
// poppler's tools: page sizes, the page numbers printed against the pages' places,
// every picture file embedded once, and the page plan in the work table.

#include "core/modulomain.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "generator/ui/comparativi2.h"
#include "generator/ui/genera.h"
#include "generator/ui/registrazione.h"
#include "platform/engine.h"
#include "platform/shell.h"
#include "support/esito_prova.h"
#include "support/fixture.h"
#include "support/parole_pdf.h"
#include "support/scripted_seams.h"

#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {

// The PDF kit over libharu, noting which files the document was asked to embed.
class KitOsservato : public pdfkit::PdfKit {
public:
    explicit KitOsservato(std::unique_ptr<pdfkit::PdfKit> interno) : k(std::move(interno)) {}
    QSet<QString> incluse; // canonical paths of the pictures put into the document

    void setPAGE_PDFWidth(int v) override { k->setPAGE_PDFWidth(v); }
    void setPAGE_PDFHeight(int v) override { k->setPAGE_PDFHeight(v); }
    void setPAGE_PDFXRes(int v) override { k->setPAGE_PDFXRes(v); }
    void setPAGE_PDFYRes(int v) override { k->setPAGE_PDFYRes(v); }
    int PAGE_PDFWidth() const override { return k->PAGE_PDFWidth(); }
    int PAGE_PDFHeight() const override { return k->PAGE_PDFHeight(); }
    int PAGE_PDFXRes() const override { return k->PAGE_PDFXRes(); }
    int PAGE_PDFYRes() const override { return k->PAGE_PDFYRes(); }
    bool StartEngine(const QString& d) override { return k->StartEngine(d); }
    bool BeginDoc(const QString& f, int s) override { return k->BeginDoc(f, s); }
    bool StartPage() override { return k->StartPage(); }
    bool StartPageEx(int w, int h, int r) override { return k->StartPageEx(w, h, r); }
    bool EndPage() override { return k->EndPage(); }
    bool EndDoc() override { return k->EndDoc(); }
    bool AbandonDoc() override { return k->AbandonDoc(); }
    bool SetTextAttr(const QString& f, double s, bool b, bool i, bool u) override
    {
        return k->SetTextAttr(f, s, b, i, u);
    }
    bool SetTextAttrEx(const QString& f, double s, int c, bool b, bool i, bool u, int col) override
    {
        return k->SetTextAttrEx(f, s, c, b, i, u, col);
    }
    bool SetPenAttr(int s, int w, int c) override { return k->SetPenAttr(s, w, c); }
    bool SetBrushAttr(int s, int c) override { return k->SetBrushAttr(s, c); }
    bool TextOut(int x, int y, const QString& t) override { return k->TextOut(x, y, t); }
    int TextRect(int x, int y, int w, int h, const QString& t, int s, int a) override
    {
        return k->TextRect(x, y, w, h, t, s, a);
    }
    bool MoveTo(int x, int y) override { return k->MoveTo(x, y); }
    bool LineTo(int x, int y) override { return k->LineTo(x, y); }
    bool Rectangle(int x, int y, int w, int h) override { return k->Rectangle(x, y, w, h); }
    int DrawBitmapFile(int x, int y, int w, int h, const QString& f) override
    {
        const int id = k->DrawBitmapFile(x, y, w, h, f);
        if (id > 0)
            incluse.insert(QFileInfo(f).canonicalFilePath());
        return id;
    }
    bool DrawBitmapClone(int x, int y, int w, int h, int id) override { return k->DrawBitmapClone(x, y, w, h, id); }

private:
    std::unique_ptr<pdfkit::PdfKit> k;
};

QString esegui(const QString& programma, const QStringList& argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestCatalogo : public QObject {
    Q_OBJECT

private slots:
    void completeCatalogueThroughTheMenu()
    {
        QTemporaryDir cartella;
        QVERIFY(!buildFixture(cartella, 80, true).isEmpty());
        SeamsDiProva seams;
        shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf"));
        registraFinestreCore();
        registraFinestreGeneratore();
        QVERIFY(Main(cartella.path()));
        Principale* principale = Principale::istanza();
        QVERIFY(principale);

        auto* genera = qobject_cast<Genera*>(finestre::genera());
        QVERIFY(genera);
        auto osservato = std::make_unique<KitOsservato>(pdfkit::makeHaruPdfKit());
        KitOsservato* kit = osservato.get();
        genera->generazione().impostaKit(std::move(osservato));

        // The user confirms (text 24) and goes on with the fitting brands; the progress
        // window stays until its run hides it.
        seams.messaggi.risposta(24, seams::Risposta::Ok);
        seams.modali.azioni.insert(QStringLiteral("frmComparativi2"), [](QDialog* d) {
            d->show();
            qobject_cast<FrmComparativi2*>(d)->cmdAvanti->click();
        });
        seams.modali.azioni.insert(QStringLiteral("Genera"), [](QDialog* d) {
            d->show();
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 300000);
        });
        principale->MGenera->trigger();

        const QString pdf = cartella.path() + QStringLiteral("/STAMPE/CatalogoZT.PDF");
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(seams.avviatore.documenti.size(), 1);
        QCOMPARE(seams.messaggi.numeri, QVector<int>({24}));

        // Every page 552 x 792.96 points (1150 x 1652 pixels at 150 per inch).
        const QString info = esegui(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                QStringLiteral("-l"), QStringLiteral("100000"), pdf});
        const int pagine = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
        QVERIFY(pagine > 4);
        QCOMPARE(int(info.count(QRegularExpression(QStringLiteral("Page +\\d+ size: +552 x 792.96 pts")))), pagine);
        QCOMPARE(int(genera->generazione().NumPagina) - 1, pagine);

        // The page plan in the work table: every placed row lies on a page of the file,
        // each category of the ordinary run begins on an even page, and the vehicle
        // categories only use even pages (their guide pages follow).
        VO_VALORE(auto db, db::Database::open(PercorsoDB));
        auto rs = db->openRecordset(QStringLiteral(
            "SELECT IDCATEGORIACAT, PAG FROM RISRICERCA WHERE PAG > 0 ORDER BY ORDINE, IDCATEGORIACAT, PAG"));
        QVERIFY(rs && !rs->eof());
        std::map<int, int> primaPagina;
        QSet<int> pagineVeicoli, pagineCatalogo;
        int righe = 0;
        for (; !rs->eof(); rs->moveNext(), ++righe) {
            const int c = rs->value(0).toInt(), p = rs->value(1).toInt();
            QVERIFY(p >= 1 && p <= pagine);
            primaPagina.emplace(c, p);
            pagineCatalogo.insert(p);
            if (c == 2 || c == 7 || c == 8) {
                QCOMPARE(p % 2, 0);
                pagineVeicoli.insert(p);
            }
        }
        for (const auto& [c, p] : primaPagina)
            QVERIFY2(p % 2 == 0, qPrintable(QStringLiteral("category %1 begins on %2").arg(c).arg(p)));
        QVERIFY(!pagineVeicoli.isEmpty());
        QVERIFY(righe > 80);

        // The numbers printed on the pages: in the footer of the vehicle pages, and in
        // the box atop the side column when that stage prints one. Each equals the
        // page's place in the file.
        const QVector<QVector<ParolaPdf>> perPagina = pagineDelPdf(pdf);
        QCOMPARE(perPagina.size(), pagine);
        const QRegularExpression numero(QStringLiteral("^\\d+$"));
        QSet<int> numerate;
        for (int p = 1; p <= pagine; ++p) {
            for (const ParolaPdf& w : perPagina[p - 1]) {
                if (!numero.match(w.testo).hasMatch())
                    continue;
                const bool piede = w.yMin > 765 && w.xMax < 75;
                const bool colonna = pagineCatalogo.contains(p) && w.yMin > 60 && w.yMin < 90
                                     && (w.xMin > 467 || w.xMax < 87);
                if (!piede && !colonna)
                    continue;
                QVERIFY2(w.testo.toInt() == p, qPrintable(QStringLiteral("page %1 shows %2").arg(p).arg(w.testo)));
                numerate.insert(p);
            }
        }
        for (int p : std::as_const(pagineVeicoli))
            QVERIFY2(numerate.contains(p), qPrintable(QStringLiteral("vehicle page %1 without its number").arg(p)));

        // Each picture file is in the document once: as many image objects as distinct
        // files were put in, and every use of the brand bar is the one object.
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray dati = f.readAll();
        QCOMPARE(int(dati.count("/Subtype /Image")), int(kit->incluse.size()));
        const QString elenco = esegui(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
        QSet<QString> oggettiBarra;
        int barre = 0;
        for (const QString& riga : elenco.split(u'\n')) {
            const QStringList c = riga.simplified().split(u' ');
            if (c.size() > 11 && c[3] == QLatin1String("1150") && c[4] == QLatin1String("42")) {
                ++barre;
                oggettiBarra.insert(c[10] + u' ' + c[11]);
            }
        }
        QVERIFY(barre >= pagineCatalogo.size());
        QCOMPARE(oggettiBarra.size(), 1);

        delete principale;
        finestre::azzera();
        ChiudiDati();
        shell::setPdfReaderOverride(std::nullopt);
    }
};

QTEST_MAIN(TestCatalogo)
#include "test_catalogo.moc"

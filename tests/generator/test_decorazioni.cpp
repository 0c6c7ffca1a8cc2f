// The demonstration catalogue as a reader sees it: the complete catalogue, the guides
// and the country print written through the real PDF kit, with every drawing noted on
// its way to the kit. The decorations are the data package's own pictures, so the
// zones where they carry text of their own are known: nothing the pages print may
// fall on those zones, what they print over a picture must stand on a light part of
// it, no picture may run past the page or over the side column's rule, and the page
// numbers read back from the file are exactly the numbers.

#include "core/modulomain.h"
#include "core/testi.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "dati/immagini.h"
#include "generator/ui/comparativi2.h"
#include "generator/ui/genera.h"
#include "generator/ui/registrazione.h"
#include "platform/pdfkit.h"
#include "platform/textmetrics.h"
#include "search/paese.h"
#include "support/fixture.h"
#include "support/parole_pdf.h"
#include "support/scripted_seams.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

constexpr double kUnita = pdfkit::kDrawingUnitsPerPixel; // drawing units to a page pixel

struct Figura {
    QRectF box; // page pixels
    QString file;
};
struct Scritta {
    QRectF box; // page pixels
    QString testo;
};
struct PaginaNotata {
    QVector<Figura> figure;
    QVector<Scritta> scritte;
};

// The kit over libharu, noting each page's pictures and texts in page pixels.
class KitNotato : public pdfkit::PdfKit {
public:
    explicit KitNotato(std::unique_ptr<pdfkit::PdfKit> interno) : k(std::move(interno)) {}
    QVector<PaginaNotata> pagine;

    void setPAGE_PDFWidth(int v) override { k->setPAGE_PDFWidth(v); }
    void setPAGE_PDFHeight(int v) override { k->setPAGE_PDFHeight(v); }
    void setPAGE_PDFXRes(int v) override { k->setPAGE_PDFXRes(v); }
    void setPAGE_PDFYRes(int v) override { k->setPAGE_PDFYRes(v); }
    int PAGE_PDFWidth() const override { return k->PAGE_PDFWidth(); }
    int PAGE_PDFHeight() const override { return k->PAGE_PDFHeight(); }
    int PAGE_PDFXRes() const override { return k->PAGE_PDFXRes(); }
    int PAGE_PDFYRes() const override { return k->PAGE_PDFYRes(); }
    bool StartEngine(const QString& d) override { return k->StartEngine(d); }
    bool BeginDoc(const QString& f, int s) override
    {
        pagine.clear();
        file.clear();
        return k->BeginDoc(f, s);
    }
    bool StartPage() override
    {
        pagine.push_back({});
        return k->StartPage();
    }
    bool StartPageEx(int w, int h, int r) override
    {
        pagine.push_back({});
        return k->StartPageEx(w, h, r);
    }
    bool EndPage() override { return k->EndPage(); }
    bool EndDoc() override { return k->EndDoc(); }
    bool SetTextAttr(const QString& f, double s, bool b, bool i, bool u) override
    {
        dimensione = s;
        grassetto = b;
        return k->SetTextAttr(f, s, b, i, u);
    }
    bool SetTextAttrEx(const QString& f, double s, int c, bool b, bool i, bool u, int col) override
    {
        dimensione = s;
        grassetto = b;
        return k->SetTextAttrEx(f, s, c, b, i, u, col);
    }
    bool SetPenAttr(int s, int w, int c) override { return k->SetPenAttr(s, w, c); }
    bool SetBrushAttr(int s, int c) override { return k->SetBrushAttr(s, c); }
    bool TextOut(int x, int y, const QString& t) override
    {
        // The glyphs of the line: its advance, from its top down by ascent and descent.
        const textmetrics::FontMetrics* m = textmetrics::arial(grassetto);
        const double px = dimensione * 150 / 72;
        const QString netto = t.trimmed();
        if (m && !netto.isEmpty() && !pagine.isEmpty()) {
            const double avanti
                = m->width(t.left(t.size() - QString(t).remove(QRegularExpression(QStringLiteral("^ +"))).size()),
                           dimensione, 150);
            pagine.back().scritte.push_back({QRectF(x / kUnita + avanti, y / kUnita, m->width(netto, dimensione, 150),
                                                    (m->ascentEm() + m->descentEm()) * px),
                                             netto});
        }
        return k->TextOut(x, y, t);
    }
    int TextRect(int x, int y, int w, int h, const QString& t, int s, int a) override
    {
        if (!pagine.isEmpty() && !t.trimmed().isEmpty())
            pagine.back().scritte.push_back({QRectF(x / kUnita, y / kUnita, w / kUnita, h / kUnita), t});
        return k->TextRect(x, y, w, h, t, s, a);
    }
    bool MoveTo(int x, int y) override { return k->MoveTo(x, y); }
    bool LineTo(int x, int y) override { return k->LineTo(x, y); }
    bool Rectangle(int x, int y, int w, int h) override { return k->Rectangle(x, y, w, h); }
    int DrawBitmapFile(int x, int y, int w, int h, const QString& f) override
    {
        const int id = k->DrawBitmapFile(x, y, w, h, f);
        if (id > 0) {
            file.insert(id, f);
            // The registry's 1 x 1 drawings put a picture into the document only.
            if (w > 1 && h > 1 && !pagine.isEmpty())
                pagine.back().figure.push_back({QRectF(x, y, w, h), f});
        }
        return id;
    }
    bool DrawBitmapClone(int x, int y, int w, int h, int id) override
    {
        if (file.contains(id) && w > 0 && h > 0 && !pagine.isEmpty())
            pagine.back().figure.push_back({QRectF(x, y, w, h), file.value(id)});
        return k->DrawBitmapClone(x, y, w, h, id);
    }

private:
    std::unique_ptr<pdfkit::PdfKit> k;
    QHash<int, QString> file;
    double dimensione = 10;
    bool grassetto = false;
};

QString nome(const QString& percorso) { return QFileInfo(percorso).fileName(); }
bool decorazione(const QString& percorso) { return percorso.contains(QLatin1String("IMMAGINI"), Qt::CaseInsensitive); }

// A picture file, read once.
const QImage& immagine(const QString& percorso)
{
    static QHash<QString, QImage> lette;
    auto it = lette.find(percorso);
    if (it == lette.end())
        it = lette.insert(percorso, QImage(percorso).convertToFormat(QImage::Format_RGB32));
    return *it;
}

// The mean lightness (0 to 255) of the part of a drawn picture under a page rectangle.
double luce(const Figura& f, const QRectF& zona)
{
    const QImage& img = immagine(f.file);
    const QRectF parte = zona.intersected(f.box);
    if (img.isNull() || parte.isEmpty())
        return 255;
    const double sx = img.width() / f.box.width(), sy = img.height() / f.box.height();
    const QRect r = QRectF((parte.left() - f.box.left()) * sx, (parte.top() - f.box.top()) * sy, parte.width() * sx,
                           parte.height() * sy)
                        .toAlignedRect()
                        .intersected(img.rect());
    double somma = 0;
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x, ++n)
            somma += qGray(img.pixel(x, y));
    return n ? somma / n : 255;
}

// A picture's text zones on the page.
QVector<QRectF> zone(const Figura& f)
{
    QVector<QRectF> out;
    const QImage& img = immagine(f.file);
    if (img.isNull())
        return out;
    const double sx = f.box.width() / img.width(), sy = f.box.height() / img.height();
    for (const QRect& z : dati::zoneTestoDecorazione(nome(f.file)))
        out << QRectF(f.box.left() + z.left() * sx, f.box.top() + z.top() * sy, z.width() * sx, z.height() * sy);
    return out;
}

// Everything wrong on the document's pages, one line each.
QStringList difetti(const QVector<PaginaNotata>& pagine)
{
    QStringList out;
    // The page is 1150.5 x 1652; a brand bar of an even page ends at 1151, and the
    // bar a vehicle page draws at the footer's place (covered by the footer) at 1654.
    const QRectF foglio(0, 0, 1151, 1654);
    for (int i = 0; i < pagine.size(); ++i) {
        const int n = i + 1;
        const PaginaNotata& p = pagine[i];
        auto difetto = [&](const QString& s) { out << QStringLiteral("page %1: %2").arg(n).arg(s); };
        // Is it a page with a side column (a catalogue page of an ordinary category)?
        bool colonna = false;
        for (const Figura& f : p.figure)
            colonna |= nome(f.file).startsWith(QLatin1String("MARCHIOZT"), Qt::CaseInsensitive);
        for (const Figura& f : p.figure) {
            const QString chi = nome(f.file);
            // Covers fill the page exactly; every other picture lies inside it.
            if (!foglio.contains(f.box))
                difetto(QStringLiteral("%1 at %2,%3 %4x%5 leaves the page")
                            .arg(chi)
                            .arg(f.box.x())
                            .arg(f.box.y())
                            .arg(f.box.width())
                            .arg(f.box.height()));
            if (colonna && decorazione(f.file)
                && (chi.startsWith(QLatin1String("MARCHIO"), Qt::CaseInsensitive)
                    || chi.startsWith(QLatin1String("SERRCAT"), Qt::CaseInsensitive))) {
                // The column's rule: at 974 on odd pages, at 177 on even ones (width 2).
                const bool sopra = n % 2 ? f.box.left() < 976 : f.box.right() > 175;
                if (sopra)
                    difetto(QStringLiteral("%1 from %2 to %3 crosses the column rule")
                                .arg(chi)
                                .arg(f.box.left())
                                .arg(f.box.right()));
            }
        }
        for (const Scritta& s : p.scritte) {
            for (const Figura& f : p.figure) {
                if (!decorazione(f.file) || !f.box.intersects(s.box))
                    continue;
                for (const QRectF& z : zone(f))
                    if (z.intersects(s.box))
                        difetto(QStringLiteral("\"%1\" printed over the text of %2").arg(s.testo, nome(f.file)));
                // Black print wants a light ground (the grey side bands of the guide
                // and the index are drawn rectangles, not pictures).
                const double l = luce(f, s.box);
                if (l < 170)
                    difetto(QStringLiteral("\"%1\" printed on a dark part of %2 (%3)")
                                .arg(s.testo, nome(f.file))
                                .arg(int(l)));
            }
        }
    }
    return out;
}

struct Parola {
    QString testo;
    QRectF box; // page pixels
};

// The words of each page with their boxes in page pixels (150 per inch).
QVector<QVector<Parola>> parole(const QString& pdf)
{
    const double k = 150.0 / 72;
    QVector<QVector<Parola>> out;
    for (const QVector<ParolaPdf>& lette : pagineDelPdf(pdf)) {
        QVector<Parola> pg;
        for (const ParolaPdf& w : lette)
            pg.push_back({w.testo, QRectF(QPointF(w.xMin * k, w.yMin * k), QPointF(w.xMax * k, w.yMax * k))});
        out.push_back(pg);
    }
    return out;
}

// The pages whose footer carries a number: what the file reads in the number's 25 mm
// (left on even pages, right on odd ones) is exactly that page's number.
QStringList numeriPiede(const QString& pdf, const QVector<PaginaNotata>& notate, int* contate)
{
    QStringList out;
    const QVector<QVector<Parola>> pagine = parole(pdf);
    if (pagine.size() != notate.size())
        return {QStringLiteral("%1 pages read, %2 written").arg(pagine.size()).arg(notate.size())};
    *contate = 0;
    for (int i = 0; i < pagine.size(); ++i) {
        bool piede = false;
        for (const Figura& f : notate[i].figure)
            piede |= nome(f.file).startsWith(QLatin1String("BARRAPAG"), Qt::CaseInsensitive);
        if (!piede)
            continue;
        ++*contate;
        const QRectF box = (i + 1) % 2 ? QRectF(1003, 1612, 147.5, 40) : QRectF(0, 1612, 147.5, 40);
        QStringList lette;
        for (const Parola& w : pagine[i])
            if (box.intersects(w.box))
                lette << w.testo;
        if (lette != QStringList{QString::number(i + 1)})
            out << QStringLiteral("page %1 reads \"%2\" at its number").arg(i + 1).arg(lette.join(u' '));
    }
    return out;
}

} // namespace

class TestDecorazioni : public QObject {
    Q_OBJECT

    QTemporaryDir cartella;
    SeamsDiProva* seams = nullptr;
    Genera* genera = nullptr;
    KitNotato* kit = nullptr;

    QString documento(const QString& nome) const { return cartella.path() + QStringLiteral("/STAMPE/") + nome; }

    void verifica(const QString& pdf, bool conPiede)
    {
        QVERIFY(QFileInfo(pdf).size() > 0);
        QVERIFY(kit->pagine.size() > 4);
        const QStringList d = difetti(kit->pagine);
        for (const QString& s : d.mid(0, 20))
            qWarning().noquote() << s;
        QCOMPARE(d.size(), 0);
        int contate = 0;
        const QStringList n = numeriPiede(pdf, kit->pagine, &contate);
        for (const QString& s : n.mid(0, 20))
            qWarning().noquote() << s;
        QCOMPARE(n.size(), 0);
        QVERIFY(contate > 0);
        Q_UNUSED(conPiede);
    }

    // The print-layout dialog with the brands' side column, as the main window starts it.
    void stampaDalDialogo(const QString& sql, const QString& sql2, const QString& trans, const QString& nomePdf)
    {
        auto* dialogo = qobject_cast<FrmComparativi2*>(finestre::comparativi2());
        QVERIFY(dialogo);
        dialogo->QuerySQL = sql;
        dialogo->QuerySQL2 = sql2;
        dialogo->QuerySQL_Trans = trans;
        dialogo->NomePDF = nomePdf;
        seams->messaggi.risposta(24, seams::Risposta::Ok);
        seams->modali.azioni.insert(QStringLiteral("frmComparativi2"), [dialogo](QDialog* d) {
            d->show();
            dialogo->cmdAvanti->click();
        });
        dialogo->Activate();
    }

    void copia(const QString& pdf, const QString& quale)
    {
        if (const QString c = qEnvironmentVariable("VOSTREL_KEEP_PDF"); !c.isEmpty())
            QFile::copy(pdf, c + u'_' + quale + QStringLiteral(".pdf"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!buildFixture(cartella, 400, true).isEmpty());
        QVERIFY(QDir(cartella.path()).mkpath(QStringLiteral("STAMPE")));
        ImpostaPercorsi(cartella.path());
        TitoloIndice = TestoRisorsa(116);
        PercorsoAcrobat = QStringLiteral("/usr/bin/lettore-pdf");
        seams = new SeamsDiProva;
        registraFinestreGeneratore();
        genera = qobject_cast<Genera*>(finestre::genera());
        QVERIFY(genera);
        auto k = std::make_unique<KitNotato>(pdfkit::makeHaruPdfKit());
        kit = k.get();
        genera->generazione().impostaKit(std::move(k));
        seams->modali.azioni.insert(QStringLiteral("Genera"), [](QDialog* d) {
            d->show();
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 120000);
        });
    }
    void cleanupTestCase()
    {
        finestre::azzera();
        delete seams;
        ChiudiDati();
    }

    // The decorations are drawn for their boxes: a picture without text under the
    // brand names, footers with a light place for the number.
    void zoneDelleDecorazioni()
    {
        QVERIFY(dati::zoneTestoDecorazione(QStringLiteral("BARRAMARCHE.JPG")).isEmpty());
        QVERIFY(!dati::zoneTestoDecorazione(QStringLiteral("barrapagsx.jpg")).isEmpty());
        QVERIFY(!dati::zoneTestoDecorazione(QStringLiteral("SERRCAT4.JPG")).isEmpty());
        const QString imm = cartella.path() + QStringLiteral("/IMMAGINI/");
        QCOMPARE(QImage(imm + QStringLiteral("BARRAPAGSX.JPG")).size(), QSize(1148, 40));
        QVERIFY(QImage(imm + QStringLiteral("MARCHIOZT.JPG")).width() <= 177 - 10 - 2);
        QVERIFY(QImage(imm + QStringLiteral("SERRCAT1.JPG")).width() <= 177 - 15 - 2);
        QVERIFY(QImage(imm + QStringLiteral("MarchioVar.jpg")).width() <= 177 - 4);
    }

    void catalogoCompleto()
    {
        stampaDalDialogo(consegne::catalogoQuerySQL(), consegne::catalogoQuerySQL2(),
                         consegne::catalogoQuerySQL_Trans(), QStringLiteral("CatalogoZT.PDF"));
        copia(documento(QStringLiteral("CatalogoZT.PDF")), QStringLiteral("catalogo"));
        verifica(documento(QStringLiteral("CatalogoZT.PDF")), true);
    }

    void stampaPaese()
    {
        const ricerca::QueryStampa q = ricerca::queryPaese(1);
        stampaDalDialogo(q.QuerySQL, q.QuerySQL2, q.QuerySQL_Trans, QStringLiteral("RicercaZT.PDF"));
        copia(documento(QStringLiteral("RicercaZT.PDF")), QStringLiteral("paese"));
        verifica(documento(QStringLiteral("RicercaZT.PDF")), true);
    }

    void guide_data()
    {
        QTest::addColumn<QString>("guida");
        QTest::newRow("car") << "car";
        QTest::newRow("cylinder") << "cylinder";
        QTest::newRow("transponder") << "transponder";
    }
    void guide()
    {
        QFETCH(QString, guida);
        QFile::remove(documento(QStringLiteral("RicercaZT.PDF")));
        genera->NomePDF = QStringLiteral("RicercaZT.PDF");
        qint16 tipo = 0;
        if (guida == QLatin1String("car")) {
            genera->QuerySQL = consegne::guidaAutoQuerySQL();
            genera->QuerySQL2 = consegne::guidaAutoQuerySQL2();
        } else if (guida == QLatin1String("cylinder")) {
            genera->QuerySQL = consegne::guidaCilindroQuerySQL();
            tipo = 2;
        } else {
            genera->SoloTransponder = true;
            genera->QuerySQL_Trans = consegne::guidaTransponderQuerySQL_Trans();
        }
        genera->OpenForm(tipo);
        const QString pdf = documento(QStringLiteral("RicercaZT.PDF"));
        copia(pdf, guida);
        verifica(pdf, true);

        if (guida != QLatin1String("cylinder")) {
            // Every line of the car guide's column titles is in the file.
            int titolate = 0;
            for (const QVector<Parola>& pg : parole(pdf)) {
                QStringList t;
                for (const Parola& w : pg)
                    if (w.box.top() < 60)
                        t << w.testo;
                if (!t.contains(QStringLiteral("For:")))
                    continue;
                ++titolate;
                for (const char* w : {"V32", "+", "HX60", "Various", "application", "(where", "available)", "Solvena"})
                    QVERIFY2(t.contains(QString::fromLatin1(w)), qPrintable(t.join(u' ')));
            }
            QVERIFY(titolate > 0);
        }
    }
};

QTEST_MAIN(TestDecorazioni)
#include "test_decorazioni.moc"

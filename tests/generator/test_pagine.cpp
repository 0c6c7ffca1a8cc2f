// The work table and layout of a run (PreparaDatiCatalogo), the catalogue pages
// (GeneraPagineCatalogo), the category covers and the picture registry, on the
// recording kit over a small catalogue with pictures of known sizes.

#include "core/modulomain.h"
#include "generator/dimensioni.h"
#include "generator/generazione.h"
#include "platform/engine.h"
#include "platform/pdfkit_recording.h"
#include "stampa_prova.h"
#include "support/esito_prova.h"
#include "support/scripted_seams.h"

#include <QDir>
#include <QImage>
#include <QImageWriter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <mutex>

using generator::Generazione;
using pdfkit::RecordingPdfKit;

namespace {

// Category 1 (3 rows a page, column arrangement): ABUS on front 10 with three profiles,
// the third named so that it would leave its folder; CISA on front 11, whose picture
// is missing; ZZ9 of firm 14. Category 5 (2 rows, sideways, three covers with a gap).
// Categories 9 and 3 with 0 and 5 rows a page. Category 2 (vehicle keys, grid) by car
// make: FIAT, and two rows without a make.
bool creaCatalogo(const QString& percorso)
{
    // STAMPA stands for the print query the window builds, with rows set by hand.
    auto db = prova::nuovoCatalogo(percorso);
    if (!db || !creaStampa(*db))
        return false;
    const char* const righe[] = {
        "INSERT INTO STAMPA VALUES (1, 1, 'CYL', 'AB1', 10, 'B', 3, 3, 1, 1, 'AB1', 'ABUS', NULL)",
        "INSERT INTO STAMPA VALUES (2, 1, 'CYL', 'AB2', 10, 'B', 3, 3, 1, 2, 'AB2', 'ABUS', NULL)",
        "INSERT INTO STAMPA VALUES (3, 1, 'CYL', 'AB3', 10, 'B', 3, 3, 1, 3, '../Front/10', 'ABUS', NULL)",
        "INSERT INTO STAMPA VALUES (4, 1, 'CYL', 'CI1', 11, 'B', 3, 3, 1, 1, 'CI1', 'CISA', NULL)",
        "INSERT INTO STAMPA VALUES (5, 1, 'CYL', 'ZZ9', 10, 'B', 3, 3, 1, 1, 'ZZ9', 'ABUS', NULL)",
        "INSERT INTO STAMPA VALUES (6, 5, 'DM', 'YA1', 12, 'B', 2, 1, 2, 1, 'YA1', 'YALE', NULL)",
        "INSERT INTO STAMPA VALUES (7, 9, 'X', 'X1', 14, 'B', 0, 1, 4, 1, 'X1', 'XX', NULL)",
        "INSERT INTO STAMPA VALUES (8, 3, 'Y', 'Y1', 15, 'B', 5, 1, 5, 1, 'Y1', 'YY', NULL)",
        "INSERT INTO STAMPA VALUES (9, 2, 'AUTO', 'FT1', 13, 'B', 2, 2, 3, 1, 'FT1', 'ABUS', 'FIAT')",
        "INSERT INTO STAMPA VALUES (9, 2, 'AUTO', 'FT1', 13, 'B', 2, 2, 3, 1, 'FT1', 'ABUS', '')",
        "INSERT INTO STAMPA VALUES (9, 2, 'AUTO', 'FT1', 13, 'B', 2, 2, 3, 1, 'FT1', 'ABUS', NULL)",
    };
    for (const char* sql : righe)
        if (!db->execute(QString::fromLatin1(sql)))
            return false;
    for (int id = 1; id <= 9; ++id)
        if (!db->execute(QStringLiteral("INSERT INTO PROFILI ( IDPROFILO, PROFILO, IDDITTA ) VALUES (%1, 'P%1', %2)")
                             .arg(id)
                             .arg(id == 5 ? 14 : 1)))
            return false;
    return true;
}

const QString kOrdinarie = QStringLiteral("SELECT * FROM STAMPA WHERE IDCATEGORIACAT <> 2");
const QString kVeicoli = QStringLiteral("SELECT * FROM STAMPA WHERE IDCATEGORIACAT = 2");

bool jpeg(const QString& percorso, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    return img.save(percorso, "JPG");
}

// The pages of a trace, each from its StartPageEx to its EndPage.
QList<QStringList> pagine(const QStringList& righe)
{
    QList<QStringList> r;
    for (const QString& l : righe) {
        if (l.startsWith(QLatin1String("StartPageEx")))
            r.append(QStringList());
        if (!r.isEmpty())
            r.last() << l;
    }
    return r;
}

} // namespace

class TestPagine : public QObject {
    Q_OBJECT

    QTemporaryDir* cartella = nullptr;
    SeamsDiProva* seams = nullptr;

    QString in(const QString& relativo) const { return cartella->path() + u'/' + relativo; }

    // Values of the work-table row of a profile.
    QVariantMap riga(const QString& profilo)
    {
        VO_VALORE_O(auto db, db::Database::open(PercorsoDB), {});
        auto rs = db->openRecordset(QStringLiteral("SELECT * FROM RISRICERCA WHERE PROFILO = '%1'").arg(profilo));
        QVariantMap m;
        if (rs && !rs->eof())
            for (int i = 0; i < rs->fieldCount(); ++i)
                m.insert(rs->fieldName(i), rs->value(i));
        return m;
    }

    std::unique_ptr<Generazione> run(RecordingPdfKit*& kit)
    {
        auto k = std::make_unique<RecordingPdfKit>();
        kit = k.get();
        auto g = std::make_unique<Generazione>(std::move(k));
        g->QuerySQL = kOrdinarie;
        g->QuerySQL2 = kVeicoli;
        kit->BeginDoc(in(QStringLiteral("STAMPE/x.pdf")), 0);
        return g;
    }

private slots:
    void init()
    {
        cartella = new QTemporaryDir;
        const QDir radice(cartella->path());
        for (const char* d : {"DB", "STAMPE", "IMMAGINI", "Img/Front", "Img/Profili"})
            QVERIFY(radice.mkpath(QString::fromLatin1(d)));
        ImpostaPercorsi(cartella->path());
        QVERIFY(creaCatalogo(PercorsoDB));
        seams = new SeamsDiProva;
        const std::tuple<const char*, int, int> immagini[] = {
            {"Img/Front/10.jpg", 150, 270},           {"Img/Front/12.jpg", 100, 200},
            {"Img/Front/13.jpg", 150, 270},           {"Img/Profili/AB1.jpg", 60, 200},
            {"Img/Profili/AB2.jpg", 50, 180},         {"Img/Profili/CI1.jpg", 60, 200},
            {"Img/Profili/YA1.jpg", 40, 150},         {"Img/Profili/FT1.jpg", 60, 200},
            {"IMMAGINI/BARRAMARCHE.JPG", 1150, 42},   {"IMMAGINI/BARRAPAGSX.JPG", 1169, 42},
            {"IMMAGINI/SERRCAT1.JPG", 120, 80},       {"IMMAGINI/SERRCAT31.JPG", 120, 80},
            {"IMMAGINI/CATEGORIA_5.JPG", 115, 165},   {"IMMAGINI/CATEGORIA_5_1.JPG", 115, 165},
            {"IMMAGINI/CATEGORIA_5_3.JPG", 115, 165}, {"IMMAGINI/CATEGORIA_5_11.JPG", 115, 165},
        };
        for (const auto& [nome, w, h] : immagini)
            QVERIFY(jpeg(in(QString::fromLatin1(nome)), w, h));
    }

    void cleanup()
    {
        delete seams;
        ChiudiDati();
        delete cartella;
    }

    void picturesAreMeasuredFromTheirHeaders()
    {
        QCOMPARE(generator::DimensioniImmagine(in(QStringLiteral("Img/Front/10.jpg"))), QSize(150, 270));
        // A progressive JPEG with a comment segment before its frame header, the header
        // within the first bytes read at once and well past them.
        QImage img(321, 123, QImage::Format_RGB32);
        img.fill(Qt::blue);
        for (int commento : {5000, 30000}) {
            QImageWriter w(in(QStringLiteral("p.jpg")), "jpeg");
            w.setProgressiveScanWrite(true);
            w.setText(QStringLiteral("Description"), QString(commento, u'x'));
            QVERIFY(w.write(img));
            QCOMPARE(generator::DimensioniImmagine(in(QStringLiteral("p.jpg"))), QSize(321, 123));
        }
        // A GIF under a .jpg name (a user's brand image may be one).
        QVERIFY(img.scaled(17, 9).save(in(QStringLiteral("g.jpg")), "GIF")
                || img.scaled(17, 9).save(in(QStringLiteral("g.jpg")), "BMP"));
        QCOMPARE(generator::DimensioniImmagine(in(QStringLiteral("g.jpg"))), QSize(17, 9));
        // Not a picture, a truncated JPEG, no file, no path: 0 x 0.
        QFile f(in(QStringLiteral("t.jpg")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        QFile j(in(QStringLiteral("Img/Front/10.jpg")));
        QVERIFY(j.open(QIODevice::ReadOnly));
        QFile c(in(QStringLiteral("c.jpg")));
        QVERIFY(c.open(QIODevice::WriteOnly));
        c.write(j.read(30));
        c.close();
        for (const char* nome : {"t.jpg", "c.jpg", "nothing.jpg"})
            QCOMPARE(generator::DimensioniImmagine(in(QString::fromLatin1(nome))), QSize(0, 0));
        QCOMPARE(generator::DimensioniImmagine(QString()), QSize(0, 0));
    }

    void workTableSizesBlocksAndPages()
    {
        RecordingPdfKit* kit = nullptr;
        auto g = run(kit);
        QVERIFY(generator::PreparaDatiCatalogo(*g));

        // Copied: every lock-brand row, the vehicle row with a make only.
        VO_VALORE(auto db, db::Database::open(PercorsoDB));
        auto rs = db->openRecordset(QStringLiteral("SELECT * FROM RISRICERCA"));
        rs->moveLast();
        QCOMPARE(rs->recordCount(), 9);
        QCOMPARE(riga(QStringLiteral("FT1")).value(QStringLiteral("MARCA")).toString(), QStringLiteral("FIAT"));
        QCOMPARE(riga(QStringLiteral("FT1")).value(QStringLiteral("CATEGORIACAT")).toString(), QStringLiteral("AUTO"));

        struct Atteso {
            const char* profilo;
            int DIMFW, DIMFH, DIMPW, DIMPH;
            double POSFX, POSPX, POSPY;
            int PAG, RIGA, NBR, DIMBW, POSBX;
        };
        // ABUS: a column under its front (x0 = (150 - 60) / 2 + 3); the name that would
        // leave its folder counts as a missing picture. CISA: its front is missing.
        // Row of page 2 (left-hand): gap round(749 / 4) = 187, shifted by 180.
        const Atteso attesi[] = {
            {"AB1", 150, 270, 60, 200, 3, 48, 273, 2, 1, 1, 156, 367},
            {"AB2", 150, 270, 50, 180, 3, 53, 473, 2, 1, 1, 156, 367},
            {"AB3", 150, 270, 0, 0, 3, 78, 673, 2, 1, 1, 156, 367},
            {"CI1", 0, 0, 60, 200, 33, 3, 3, 2, 1, 2, 66, 897},
            // Covers on 3, 4 and 5.
            {"YA1", 100, 200, 40, 150, 3, 103, 3, 6, 1, 1, 146, 592},
            // Page 7 blank, the vehicle page 8 has no side column.
            {"FT1", 150, 270, 60, 200, 3, 48, 273, 8, 1, 1, 156, 497},
        };
        for (const Atteso& a : attesi) {
            const QVariantMap m = riga(QString::fromLatin1(a.profilo));
            const QString chi = QString::fromLatin1(a.profilo);
            QCOMPARE(m.value(QStringLiteral("DIMFW")).toInt(), a.DIMFW);
            QCOMPARE(m.value(QStringLiteral("DIMFH")).toInt(), a.DIMFH);
            QCOMPARE(m.value(QStringLiteral("DIMPW")).toInt(), a.DIMPW);
            QCOMPARE(m.value(QStringLiteral("DIMPH")).toInt(), a.DIMPH);
            QCOMPARE(m.value(QStringLiteral("POSFX")).toDouble(), a.POSFX);
            QCOMPARE(m.value(QStringLiteral("POSFY")).toDouble(), 3.0);
            QCOMPARE(m.value(QStringLiteral("POSPX")).toDouble(), a.POSPX);
            QCOMPARE(m.value(QStringLiteral("POSPY")).toDouble(), a.POSPY);
            QVERIFY2(m.value(QStringLiteral("PAG")).toInt() == a.PAG, qPrintable(chi));
            QCOMPARE(m.value(QStringLiteral("RIGA")).toInt(), a.RIGA);
            QCOMPARE(m.value(QStringLiteral("NBR")).toInt(), a.NBR);
            QCOMPARE(m.value(QStringLiteral("DIMBW")).toInt(), a.DIMBW);
            QCOMPARE(m.value(QStringLiteral("POSBX")).toInt(), a.POSBX);
            QCOMPARE(m.value(QStringLiteral("POSBY")).toInt(), 42);
        }
        // Firm 14, and the categories with 0 and 5 rows a page: kept in the table, but
        // without sizes, block or page; the run went on with the others.
        for (const char* p : {"ZZ9", "X1", "Y1"}) {
            const QVariantMap m = riga(QString::fromLatin1(p));
            QVERIFY(!m.isEmpty());
            QVERIFY(m.value(QStringLiteral("PAG")).isNull());
            QVERIFY(m.value(QStringLiteral("DIMFW")).isNull());
        }

        QCOMPARE(g->FineBlocchi, 5);
        QCOMPARE(g->Gruppi[1].Marca, QStringLiteral("ABUS"));
        QCOMPARE(g->Gruppi[1].NumRighe, 3);
        QCOMPARE(g->Gruppi[2].PrimaRiga, 3);
        QCOMPARE(g->Gruppi[4].PosX, qint16(497));
        QCOMPARE(g->Gruppi[5].Marca, QString());
        QCOMPARE(g->RighePagina[2][1].Blocchi, qint16(2));
        QCOMPARE(g->RighePagina[2][1].PrimoBlocco, 1);
        QCOMPARE(g->UltimaPagina, qint16(8));
        // The block phase counts 3 steps per picture group of the printed firms.
        QCOMPARE(g->TotGruppi, qint16(6));
        QCOMPARE(g->PB1().massimo(), 18);
        // The ordered rows stay open for the pages.
        QVERIFY(g->rsRisRicerca && !g->rsRisRicerca->eof());
        QCOMPARE(g->rsRisRicerca->value(QStringLiteral("PROFILO")).toString(), QStringLiteral("AB1"));

        // Nothing to print: no query.
        g->QuerySQL.clear();
        g->QuerySQL2.clear();
        QVERIFY(!generator::PreparaDatiCatalogo(*g));
    }

    // The print rows are read on a thread of their own, with a connection of its own,
    // while the window's events run: an event posted once the reading has begun is
    // handled before it ends.
    void printRowsAreReadWhileTheWindowAnswers()
    {
        struct Finestra : generator::AvanzamentoMuto {
            void eventi() override { QCoreApplication::processEvents(); }
        } finestra;
        RecordingPdfKit* kit = nullptr;
        auto g = run(kit);
        g->impostaAvanzamento(&finestra);
        std::mutex m;
        std::condition_variable risposta;
        bool risposto = false, altroFilo = false, letta = false;
        db::Database::setLogHook([&](const QString& jet, const QString&) {
            if (jet != kOrdinarie)
                return;
            std::unique_lock<std::mutex> lock(m);
            altroFilo = QThread::currentThread() != QCoreApplication::instance()->thread();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [&] {
                    const std::lock_guard<std::mutex> l(m);
                    risposto = true;
                    risposta.notify_all();
                },
                Qt::QueuedConnection);
            letta = risposta.wait_for(lock, std::chrono::minutes(1), [&] { return risposto; });
        });
        QStringList regoleRotte;
        db::Database::setRuleHook([&](const QString& t) {
            const std::lock_guard<std::mutex> lock(m);
            regoleRotte << t;
        });
        const auto togli = qScopeGuard([] {
            db::Database::setLogHook({});
            db::Database::setRuleHook({});
        });
        QVERIFY(generator::PreparaDatiCatalogo(*g));
        const std::lock_guard<std::mutex> lock(m);
        QVERIFY(altroFilo);
        QVERIFY2(letta, "the window's events did not run while the rows were read");
        QCOMPARE(regoleRotte, QStringList());
        QCOMPARE(g->rsRisRicerca->value(QStringLiteral("PROFILO")).toString(), QStringLiteral("AB1"));
    }

    void coversAndRegistry()
    {
        QCOMPARE(generator::ContaCopertineCategoria(5), qint16(3));
        QCOMPARE(generator::ContaCopertineCategoria(2), qint16(0));
        RecordingPdfKit* kit = nullptr;
        auto g = run(kit);
        g->NumPagina = 7;
        kit->clear();
        generator::StampaCopertineCategoria(*g, QStringLiteral("5"));
        QCOMPARE(g->NumPagina, qint16(10));
        const QList<QStringList> p = pagine(kit->lines());
        QCOMPARE(p.size(), 3);
        const QString imm = PercorsoImmagini;
        // The registry is filled on the first cover page, each decoration once, before
        // the cover; the covers are drawn at their own size, _5_11 never.
        QCOMPARE(p[0].filter(QStringLiteral("DrawBitmapFile")),
                 QStringList({QStringLiteral("DrawBitmapFile(0, 0, 0, 0, \"%1BARRAMARCHE.JPG\") = 1").arg(imm),
                              QStringLiteral("DrawBitmapFile(0, 0, 0, 0, \"%1BARRAPAGSX.JPG\") = 2").arg(imm),
                              QStringLiteral("DrawBitmapFile(0, 0, 0, 0, \"%1SERRCAT1.JPG\") = 3").arg(imm),
                              QStringLiteral("DrawBitmapFile(0, 0, 115, 165, \"%1CATEGORIA_5.JPG\") = 4").arg(imm)}));
        QCOMPARE(p[1],
                 QStringList({QStringLiteral("StartPageEx(1150, 1652, 0)"),
                              QStringLiteral("DrawBitmapFile(0, 0, 115, 165, \"%1CATEGORIA_5_1.JPG\") = 5").arg(imm),
                              QStringLiteral("EndPage()")}));
        QVERIFY(p[2][1].contains(QLatin1String("CATEGORIA_5_3.JPG")));
        QCOMPARE(g->ImmBarraMarche.IDBitmap, 1);
        QCOMPARE(g->ImmBarraMarche.Larghezza, 1150);
        QCOMPARE(g->ImmBarraMarche.Altezza, 42);
        QCOMPARE(g->ImmSerrCat[1].Larghezza, 120);
        QCOMPARE(g->ImmSerrCat[0].IDBitmap, 0);
        QCOMPARE(g->ImmFreccia.IDBitmap, 0); // no file
        QVERIFY(!kit->trace().contains(QLatin1String("SERRCAT31")));

        // A category without covers prints nothing; a text that is not a category
        // number finds no picture.
        kit->clear();
        generator::StampaCopertineCategoria(*g, QStringLiteral("2"));
        generator::StampaCopertineCategoria(*g, QStringLiteral("../IMMAGINI/CATEGORIA_5"));
        QCOMPARE(kit->lines(), QStringList());
        QCOMPARE(g->NumPagina, qint16(10));

        // The next document registers everything again.
        kit->EndDoc();
        kit->BeginDoc(in(QStringLiteral("STAMPE/y.pdf")), 0);
        kit->clear();
        g->ImmaginiRegistrate = false;
        kit->StartPageEx(1150, 1652, 0);
        generator::RegistraImmagini(*g);
        generator::RegistraImmagini(*g);
        QCOMPARE(kit->lines().filter(QStringLiteral("DrawBitmapFile")).size(), 3);
    }

    void cataloguePages()
    {
        RecordingPdfKit* kit = nullptr;
        auto g = run(kit);
        QVERIFY(generator::PreparaDatiCatalogo(*g));
        g->PB1().impostaMassimo(6);
        g->PB1().impostaValore(0);
        kit->clear();
        generator::GeneraPagineCatalogo(*g, g->NumPagina, true);

        // Page 1 blank, category 1 on 2, covers of 5 on 3 to 5, category 5 on 6, page 7
        // blank, the vehicle page 8 and its guide page 9.
        QCOMPARE(g->NumPagina, qint16(10));
        QCOMPARE(g->PB1().valore(), 6);
        QVERIFY(g->rsRisRicerca->eof());
        const QList<QStringList> p = pagine(kit->lines());
        QCOMPARE(p.size(), 9);
        const QStringList bianca{QStringLiteral("StartPageEx(1150, 1652, 0)"), QStringLiteral("EndPage()")};
        QCOMPARE(p[0], bianca);
        QCOMPARE(p[6], bianca);
        QVERIFY(p[2].join(u'\n').contains(QLatin1String("CATEGORIA_5.JPG")));
        QVERIFY(p[3].join(u'\n').contains(QLatin1String("CATEGORIA_5_1.JPG")));
        QVERIFY(p[4].join(u'\n').contains(QLatin1String("CATEGORIA_5_3.JPG")));

        // Page 2, left-hand: frame from 177 to 1151, three bars 551 apart, the blocks'
        // pictures, the separator between ABUS and CISA in the middle of their gap,
        // and both names over the bar.
        const QStringList p2 = p[1];
        QVERIFY(p2.contains(QStringLiteral("MoveTo(180, 0)")));
        QVERIFY(p2.contains(QStringLiteral("LineTo(1168, 0)")));
        QCOMPARE(p2.filter(QRegularExpression(QStringLiteral("^DrawBitmapClone\\(177, \\d+, 974, 42, 1\\)$"))),
                 QStringList({QStringLiteral("DrawBitmapClone(177, 0, 974, 42, 1)"),
                              QStringLiteral("DrawBitmapClone(177, 551, 974, 42, 1)"),
                              QStringLiteral("DrawBitmapClone(177, 1102, 974, 42, 1)")}));
        const QString fr = PercorsoFront, pr = PercorsoProfili;
        QVERIFY(
            p2.contains(QStringLiteral("DrawBitmapFile(370, 45, 150, 270, \"") + fr + QStringLiteral("10.jpg\") = 4")));
        QVERIFY(p2.contains(QStringLiteral("DrawBitmapFile(415, 315, 60, 200, \"%1AB1.jpg\") = 5").arg(pr)));
        QVERIFY(p2.contains(QStringLiteral("DrawBitmapFile(420, 515, 50, 180, \"%1AB2.jpg\") = 6").arg(pr)));
        QVERIFY(p2.contains(QStringLiteral("DrawBitmapFile(930, 45, 0, 0, \"") + fr + QStringLiteral("11.jpg\") = 0")));
        QVERIFY(!kit->trace().contains(QLatin1String("..")));
        const int sep = int(p2.indexOf(QStringLiteral("MoveTo(721, 0)")));
        QVERIFY(sep > 0);
        QCOMPARE(p2[sep + 1], QStringLiteral("LineTo(721, 559)"));
        QCOMPARE(p2.filter(QRegularExpression(QStringLiteral("^TextOut\\(\\d+, 7, \"(ABUS|CISA)\"\\)$"))).size(), 2);

        // Page 6: category 5, two rows a page.
        QCOMPARE(p[5].filter(QRegularExpression(QStringLiteral("^DrawBitmapClone\\(177, \\d+, 974, 42, 1\\)$"))).size(),
                 2);
        // Page 8: whole width, bars 806 apart, the footer with its number.
        const QStringList p8 = p[7];
        QCOMPARE(p8.filter(QRegularExpression(QStringLiteral("^DrawBitmapClone\\(0, \\d+, 1150, 42, 1\\)$"))).size(),
                 3);
        QVERIFY(p8.contains(QStringLiteral("DrawBitmapClone(0, 1612, 1148, 40, 2)")));
        QCOMPARE(p8.filter(QRegularExpression(QStringLiteral("^TextOut\\(\\d+, 1644, \"8\"\\)$"))).size(), 1);
        QCOMPARE(p8.filter(QRegularExpression(QStringLiteral("^TextOut\\(\\d+, 7, \"FIAT\"\\)$"))).size(), 1);
        // Each key picture file goes into the document once per drawing; each
        // decoration only once.
        QCOMPARE(kit->lines().filter(QStringLiteral("BARRAMARCHE")).size(), 1);
    }

    void transponderOnlyRunStartsOnAnEvenPage()
    {
        // No cover for category "0": one empty page, the guide's first page is 2; one
        // cover: the cover is page 1 and the first catalogue page 2 again.
        for (int copertine : {0, 1, 2}) {
            for (const QString& f : QDir(PercorsoImmagini).entryList({QStringLiteral("CATEGORIA_0*")}))
                QFile::remove(PercorsoImmagini + f);
            for (int n = 0; n < copertine; ++n)
                QVERIFY(jpeg(PercorsoImmagini
                                 + (n == 0 ? QStringLiteral("CATEGORIA_0.JPG")
                                           : QStringLiteral("CATEGORIA_0_%1.JPG").arg(n)),
                             115, 165));
            auto k = std::make_unique<RecordingPdfKit>();
            RecordingPdfKit* kit = k.get();
            Generazione g(std::move(k));
            g.NomePDF = QStringLiteral("RicercaZT.PDF");
            g.SoloTransponder = true;
            g.QuerySQL_Trans = kVeicoli;
            g.GeneraDocumento();
            const QList<QStringList> p = pagine(kit->lines());
            const int primaPagina = copertine == 2 ? 4 : 2;
            QVERIFY(p.size() > primaPagina);
            // The catalogue page prints its number in its footer: its place in the file.
            QCOMPARE(p[primaPagina - 1]
                         .filter(
                             QRegularExpression(QStringLiteral("^TextOut\\(\\d+, 1644, \"%1\"\\)$").arg(primaPagina)))
                         .size(),
                     1);
            QCOMPARE(riga(QStringLiteral("FT1")).value(QStringLiteral("PAG")).toInt(), primaPagina);
            QCOMPARE(seams->avviatore.documenti.size(), copertine + 1);
        }
    }
};

QTEST_MAIN(TestPagine)
#include "test_pagine.moc"

// The key-label sheet's layout on the recording kit: one label call by call, the code
// layouts, the pages of a sheet, the grouping of a key's rows and the margins; its
// window, which cannot be closed while the run goes on.

#include "core/modulomain.h"
#include "core/ui/finestre.h"
#include "personal_list/bindellini.h"
#include "personal_list/ui/etichette.h"
#include "personal_list/ui/generabindellini.h"
#include "personal_list/ui/margini.h"
#include "platform/engine.h"
#include "platform/pdfkit_recording.h"
#include "support/catalogo_prova.h"
#include "support/esito_prova.h"
#include "support/eventi.h"
#include "support/scripted_seams.h"

#include <QLineEdit>
#include <QProgressBar>

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <condition_variable>
#include <mutex>

using listapers::Bindellini;
using listapers::EsitoBindellini;

namespace {

// A program folder with the catalogue's structure, whose label query reads the table RIGHE (ORDINE, MARCA, PROFILO,
// CODICE, JPGPROFILO, FRONTALE, DITTA, COMPARATIVO).
class Foglio {
public:
    Foglio()
    {
        QDir(dir.path()).mkpath(QStringLiteral("DB"));
        QDir(dir.path()).mkpath(QStringLiteral("STAMPE"));
        ImpostaPercorsi(dir.path());
        VO_VALORE(db, db::Database::create(PercorsoDB));
        // The label query reads a plain table in its place, so that each row is exactly
        // what the sheet is handed.
        QString err;
        if (!prova::creaStruttura(*db, {QStringLiteral("QBINDELLINI")}, &err)
            || !prova::creaTabella(*db, QStringLiteral("RIGHE"),
                                   QStringLiteral("ORDINE:L MARCA:T50 PROFILO:T50 CODICE:T50 JPGPROFILO:T50 "
                                                  "FRONTALE:I DITTA:T50 COMPARATIVO:T50"),
                                   &err))
            qFatal("fixture: %s", qPrintable(err));
        if (!db->createQueryDef(QStringLiteral("QBINDELLINI"), QStringLiteral("SELECT * FROM RIGHE")))
            qFatal("fixture: %s", qPrintable(db->lastError()));
    }
    ~Foglio()
    {
        db.reset();
        ChiudiDati();
    }

    // One row; a Null is written for an empty text.
    void riga(const QString& profilo, const QString& marca, const QString& codice, const QString& ditta = {},
              const QString& comparativo = {}, int frontale = 100)
    {
        auto lit = [](const QString& s) { return s.isEmpty() ? QStringLiteral("NULL") : db::sqlText(s); };
        if (!db->execute(QStringLiteral("INSERT INTO RIGHE VALUES (1, %1, %2, %3, %2, %4, %5, %6)")
                             .arg(lit(marca), lit(profilo), lit(codice))
                             .arg(frontale)
                             .arg(lit(ditta), lit(comparativo))))
            qFatal("fixture: %s", qPrintable(db->lastError()));
    }

    QTemporaryDir dir;
    std::unique_ptr<db::Database> db;
};

// A recording kit whose document is saved only once the test lets it: the run then
// waits in its save, with the window's events running.
class KitTrattenuto : public pdfkit::RecordingPdfKit {
public:
    bool EndDoc() override
    {
        std::unique_lock<std::mutex> l(m_);
        inSalvataggio_ = true;
        lasciato_.wait(l, [this] { return via_; });
        return RecordingPdfKit::EndDoc();
    }
    bool inSalvataggio()
    {
        const std::lock_guard<std::mutex> l(m_);
        return inSalvataggio_;
    }
    void lascia()
    {
        {
            const std::lock_guard<std::mutex> l(m_);
            via_ = true;
        }
        lasciato_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable lasciato_;
    bool inSalvataggio_ = false;
    bool via_ = false;
};

// A sheet writer on a recording kit whose pictures all exist: every front picture is
// 120 x 60 pixels, every profile picture 200 x 40.
struct Prova {
    Prova()
    {
        auto k = std::make_unique<pdfkit::RecordingPdfKit>();
        k->setFileExists([](const QString&) { return true; });
        kit = k.get();
        b.impostaKit(std::move(k));
        b.misuraImmagine = [](const QString& f) {
            if (f.contains(QLatin1String("/Front/")))
                return QSize(120, 60);
            return f.contains(QLatin1String("/Profili/")) ? QSize(200, 40) : QSize();
        };
    }
    QStringList righe(const QString& inizio) const
    {
        QStringList out;
        for (const QString& l : kit->lines())
            if (l.startsWith(inizio))
                out << l;
        return out;
    }
    Bindellini b;
    pdfkit::RecordingPdfKit* kit = nullptr;
};

} // namespace

class TestBindellini : public QObject {
    Q_OBJECT

private slots:
    // Margins of 10 and 5 mm, one chosen firm with a code, a hook number: the whole
    // label as the kit receives it.
    void unaEtichetta()
    {
        Foglio f;
        Prova p;
        p.b.ImpostaMargini(QStringLiteral("10"), QStringLiteral("5"));
        QCOMPARE(p.b.MargineSxPx, 59.885);
        QVERIFY(qAbs(p.b.MargineSupPx - 29.9425) < 1e-9);
        p.b.NCmp = 1;
        p.b.CopiaDitte({QStringLiteral("SILCA")});
        p.b.Confronti[1].CodiceComp = QStringLiteral("SL123");
        p.b.DisegnaBindellino(0, 0, QStringLiteral("AB1"), QStringLiteral("Abus"), 100, QStringLiteral("12"));
        const QString front = PercorsoFront + QStringLiteral("100.jpg");
        const QString profilo = PercorsoProfili + QStringLiteral("AB1.jpg");
        const QStringList atteso = {
            QStringLiteral("SetBrushAttr(0, 0xCCCCCC)"),
            QStringLiteral("Rectangle(61, 30, 234, 25)"),
            QStringLiteral("SetTextAttr(\"Arial\", 12, 1, 0, 0)"),
            QStringLiteral("TextOut(143, 32, \"ABUS\")"),
            QStringLiteral("DrawBitmapFile(117, 60, 120, 60, \"%1\") = 1").arg(front),
            QStringLiteral("DrawBitmapFile(77, 120, 200, 40, \"%1\") = 2").arg(profilo),
            QStringLiteral("SetTextAttr(\"Arial\", 10, 0, 0, 0)"),
            QStringLiteral("TextOut(149, 178, \"SL123\")"),
            QStringLiteral("SetBrushAttr(0, 0xCCCCCC)"),
            QStringLiteral("Rectangle(61, 195, 234, 20)"),
            QStringLiteral("SetTextAttr(\"Arial\", 8, 1, 0, 0)"),
            QStringLiteral("TextOut(169, 198, \"12\")"),
            QStringLiteral("MoveTo(61, 175)"),
            QStringLiteral("LineTo(295, 175)"),
            QStringLiteral("MoveTo(295, 185)"),
            QStringLiteral("LineTo(295, 215)"),
            QStringLiteral("LineTo(265, 215)"),
            QStringLiteral("MoveTo(91, 215)"),
            QStringLiteral("LineTo(61, 215)"),
            QStringLiteral("LineTo(61, 185)"),
        };
        QCOMPARE(p.kit->lines(), atteso);

        // Column 6 of the same sheet.
        p.kit->clear();
        p.b.DisegnaBindellino(6 * 234, 0, QStringLiteral("AB1"), QStringLiteral("Abus"), 100, QString());
        QCOMPARE(p.kit->lines().value(1), QStringLiteral("Rectangle(1465, 30, 234, 25)"));
    }

    // The codes by the number of firms ticked, and what a label without codes keeps.
    void codiciPerNCmp_data()
    {
        QTest::addColumn<int>("ncmp");
        QTest::addColumn<QStringList>("ditte");
        QTest::addColumn<QStringList>("codici");
        QTest::addColumn<QStringList>("testi");
        QTest::addColumn<QString>("taglio"); // the left cut corner's bottom line

        QTest::newRow("none chosen") << 0 << QStringList{} << QStringList{}
                                     << QStringList{"SetTextAttr(\"Arial\", 10, 0, 0, 0)"}
                                     << QStringLiteral("LineTo(61, 175)");
        QTest::newRow("one firm, centred")
            << 1 << QStringList{"SILCA"} << QStringList{"SL123"}
            << QStringList{"SetTextAttr(\"Arial\", 10, 0, 0, 0)", "TextOut(149, 178, \"SL123\")"}
            << QStringLiteral("LineTo(61, 195)");
        QTest::newRow("one firm without a code")
            << 1 << QStringList{"SILCA"} << QStringList{""} << QStringList{"SetTextAttr(\"Arial\", 10, 0, 0, 0)"}
            << QStringLiteral("LineTo(61, 175)");
        QTest::newRow("three firms, one without a code")
            << 3 << QStringList{"SILCA", "J M A", "KLAVO"} << QStringList{"SL123", "", "K9"}
            << QStringList{"SetTextAttr(\"Arial\", 6, 1, 0, 0)", "TextOut(101, 175, \"SILCA : \")",
                           "TextOut(178, 175, \"SL123\")", "TextOut(101, 190, \"KLAVO : \")",
                           "TextOut(178, 190, \"K9\")"}
            << QStringLiteral("LineTo(61, 205)");
    }
    void codiciPerNCmp()
    {
        QFETCH(int, ncmp);
        QFETCH(QStringList, ditte);
        QFETCH(QStringList, codici);
        QFETCH(QStringList, testi);
        QFETCH(QString, taglio);
        Foglio f;
        Prova p;
        p.b.ImpostaMargini(QStringLiteral("10"), QStringLiteral("5"));
        p.b.NCmp = qint16(ncmp);
        p.b.CopiaDitte(ditte);
        for (int k = 0; k < codici.size(); ++k)
            p.b.Confronti[k + 1].CodiceComp = codici[k];
        // An empty brand writes nothing; its band is still drawn.
        p.b.DisegnaBindellino(0, 0, QStringLiteral("AB1"), QString(), 100, QString());
        QCOMPARE(p.righe(QStringLiteral("Rectangle")), QStringList{QStringLiteral("Rectangle(61, 30, 234, 25)")});
        QStringList visti = p.righe(QStringLiteral("TextOut"));
        QStringList attributi = p.righe(QStringLiteral("SetTextAttr"));
        attributi.removeFirst(); // the brand's
        QCOMPARE(attributi + visti, testi);
        // The separator only under something written.
        QCOMPARE(p.righe(QStringLiteral("MoveTo(61, 175)")).size(), visti.isEmpty() ? 0 : 1);
        QCOMPARE(p.kit->lines().value(p.kit->lines().size() - 2), taglio);
    }

    // A brand wider than the label loses characters from its end until it fits.
    void marcaTroppoLarga()
    {
        Foglio f;
        Prova p;
        p.b.DisegnaBindellino(0, 0, QStringLiteral("AB1"), QStringLiteral("Serrature Meccaniche Italiane"), 100,
                              QString());
        const QStringList t = p.righe(QStringLiteral("TextOut"));
        QCOMPARE(t.size(), 1);
        const QString scritto = t[0].section(u'"', 1, 1);
        QVERIFY(QStringLiteral("SERRATURE MECCANICHE ITALIANE").startsWith(scritto));
        QVERIFY(scritto.size() < 29);
        const double spazio = 234 / 1.015;
        QVERIFY(Bindellini::MisuraTesto(scritto, 12, true) < spazio);
        QVERIFY(Bindellini::MisuraTesto(scritto + QStringLiteral("SERRATURE MECCANICHE ITALIANE").at(scritto.size()),
                                        12, true)
                >= spazio);
    }

    // Pages of a sheet: none, one, a full sheet and a sheet plus one; the rows of one
    // key make one label whose firms take their codes from all of its rows.
    void pagine_data()
    {
        QTest::addColumn<int>("etichette");
        QTest::addColumn<int>("pagine");
        QTest::newRow("empty list") << 0 << 1;
        QTest::newRow("one label") << 1 << 1;
        QTest::newRow("full sheet") << 7 << 1;
        QTest::newRow("sheet plus one") << 8 << 2;
    }
    void pagine()
    {
        QFETCH(int, etichette);
        QFETCH(int, pagine);
        QCOMPARE(listapers::pagineBindellini(etichette), pagine);
        Foglio f;
        for (int i = 1; i <= etichette; ++i) {
            // Two rows per key: the second firm's code and the first's.
            const QString prof = QStringLiteral("P%1").arg(i);
            f.riga(prof, QStringLiteral("abus"), QString(), QStringLiteral("J M A"), QStringLiteral("J%1").arg(i));
            f.riga(prof, QStringLiteral("abus"), QString(), QStringLiteral("Silca"), QStringLiteral("S%1").arg(i));
        }
        Prova p;
        p.b.NCmp = 1;
        QCOMPARE(p.b.Genera({QStringLiteral("SILCA")}), EsitoBindellini::Scritto);
        const QStringList l = p.kit->lines();
        QCOMPARE(l.mid(0, 6),
                 (QStringList{"PAGE_PDFWidth=1758", "PAGE_PDFHeight=1239", "PAGE_PDFXRes=150", "PAGE_PDFYRes=150",
                              "StartEngine(\"\")",
                              QStringLiteral("BeginDoc(\"%1/STAMPE/Bindellini.PDF\", 0)").arg(f.dir.path())}));
        QCOMPARE(p.righe(QStringLiteral("StartPageEx(1758, 1239, 0)")).size(), pagine);
        QCOMPARE(p.righe(QStringLiteral("EndPage()")).size(), pagine);
        QCOMPARE(l.last(), QStringLiteral("EndDoc()"));
        QCOMPARE(p.righe(QStringLiteral("Rectangle")).size(), etichette);
        // Only the chosen firm's code, one line per label.
        QStringList codici;
        for (const QString& t : p.righe(QStringLiteral("TextOut")))
            if (!t.contains(QLatin1String("ABUS")))
                codici << t.section(u'"', 1, 1);
        QStringList attesi;
        for (int i = 1; i <= etichette; ++i)
            attesi << QStringLiteral("S%1").arg(i);
        QCOMPARE(codici, attesi);
        if (etichette == 8) {
            // The eighth label opens the second page, in column 0.
            const int secondaPagina = int(l.indexOf(QStringLiteral("StartPageEx(1758, 1239, 0)"), 7));
            QVERIFY(secondaPagina > 0);
            QCOMPARE(l.indexOf(QStringLiteral("EndPage()")), secondaPagina - 1);
            QCOMPARE(l.mid(secondaPagina + 1, 2),
                     (QStringList{"SetBrushAttr(0, 0xCCCCCC)", "Rectangle(0, 0, 234, 25)"}));
        }
    }

    // A firm's last row wins; a Null picture name still moves the run on.
    void gruppiENull()
    {
        Foglio f;
        f.riga(QStringLiteral("A1"), QStringLiteral("abus"), QStringLiteral("7"), QStringLiteral("silca"),
               QStringLiteral("OLD"));
        f.riga(QStringLiteral("A1"), QStringLiteral("abus"), QStringLiteral("7"), QStringLiteral("SILCA"),
               QStringLiteral("NEW"));
        f.db->execute(QStringLiteral("INSERT INTO RIGHE VALUES (2, NULL, 'X1', NULL, NULL, NULL, NULL, NULL)"));
        // A picture name that would leave its folder is no picture.
        f.db->execute(
            QStringLiteral("INSERT INTO RIGHE VALUES (3, 'abus', 'X3', NULL, '../../Front/100', NULL, NULL, NULL)"));
        f.db->execute(QStringLiteral("INSERT INTO RIGHE VALUES (2, NULL, 'X2', NULL, NULL, NULL, NULL, NULL)"));
        Prova p;
        p.b.NCmp = 1;
        QCOMPARE(p.b.Genera({QStringLiteral("SILCA")}), EsitoBindellini::Scritto);
        QCOMPARE(p.righe(QStringLiteral("TextOut")),
                 (QStringList{"TextOut(82, 2, \"ABUS\")", "TextOut(93, 148, \"NEW\")", "TextOut(112, 168, \"7\")",
                              "TextOut(550, 2, \"ABUS\")"}));
        // The two Null keys make one label without pictures, brand or hook number; the
        // last key has a brand and no picture.
        QCOMPARE(p.righe(QStringLiteral("Rectangle")).size(), 4);
        QCOMPARE(p.righe(QStringLiteral("DrawBitmapFile")).size(), 2);
    }

    // A margin that is not a number keeps the previous one; a failing engine or an
    // unreadable query writes no document.
    void marginiEFallimenti()
    {
        Foglio f;
        Prova p;
        p.b.ImpostaMargini(QStringLiteral("abc"), QString());
        QCOMPARE(p.b.MargineSxPx, 0.0);
        QCOMPARE(p.b.MargineSupPx, 0.0);
        p.b.ImpostaMargini(QStringLiteral("7,5"), QStringLiteral("10"));
        QVERIFY(qAbs(p.b.MargineSxPx - 7.5 * 5.9 * 1.015) < 1e-9);
        p.b.ImpostaMargini(QStringLiteral("abc"), QString());
        QVERIFY(qAbs(p.b.MargineSxPx - 7.5 * 5.9 * 1.015) < 1e-9);
        QVERIFY(qAbs(p.b.MargineSupPx - 59.885) < 1e-9);

        p.kit->setStartEngineResult(false);
        QCOMPARE(p.b.Genera({}), EsitoBindellini::MotoreFermo);
        QVERIFY(p.righe(QStringLiteral("BeginDoc")).isEmpty());
        p.kit->setStartEngineResult(true);
        f.db->deleteQueryDef(QStringLiteral("QBINDELLINI"));
        QCOMPARE(p.b.Genera({}), EsitoBindellini::DatiIlleggibili);
        QVERIFY(p.righe(QStringLiteral("BeginDoc")).isEmpty());
    }

    // The window: the margins read from the margins dialog's boxes, its progress, and
    // how each ending leaves it.
    void finestra_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<bool>("aperto");   // the sheet opened
        QTest::addColumn<bool>("visibile"); // the window still shown afterwards
        QTest::newRow("two keys") << "righe" << true << false;
        QTest::newRow("no rows: one empty page") << "vuoto" << true << false;
        QTest::newRow("engine does not start") << "motore" << false << true;
        QTest::newRow("label query missing") << "query" << false << false;
    }
    void finestra()
    {
        QFETCH(QString, caso);
        QFETCH(bool, aperto);
        QFETCH(bool, visibile);
        SeamsDiProva s;
        Foglio f;
        etichette::registraFinestreEtichette();
        if (caso == QLatin1String("righe")) {
            f.riga(QStringLiteral("A1"), QStringLiteral("abus"), QStringLiteral("1"));
            f.riga(QStringLiteral("A1"), QStringLiteral("abus"), QStringLiteral("1"));
            f.riga(QStringLiteral("B1"), QStringLiteral("abus"), QString());
        }
        if (caso == QLatin1String("query"))
            f.db->deleteQueryDef(QStringLiteral("QBINDELLINI"));
        GeneraBindellini* g = etichette::generaBindellini();
        QVERIFY(g);
        QCOMPARE(g->windowTitle(), QStringLiteral("Etiquette de la clef"));
        auto k = std::make_unique<pdfkit::RecordingPdfKit>();
        auto* kit = k.get();
        kit->setStartEngineResult(caso != QLatin1String("motore"));
        g->bindellini().impostaKit(std::move(k));
        auto* m = qobject_cast<Margini*>(finestre::modale(QString::fromLatin1(etichette::Margini)));
        m->MargineSx->setText(QStringLiteral("10"));
        m->MargineSup->setText(QStringLiteral("5"));
        s.modali.azioni.insert(QStringLiteral("GeneraBindellini"), [kit, caso](QDialog* d) {
            d->show();
            // The run starts once the window is on screen; it ends by hiding the window,
            // or, when the engine does not start, at once with the window shown.
            if (caso == QLatin1String("motore"))
                QTRY_VERIFY_WITH_TIMEOUT(kit->lines().contains(QStringLiteral("StartEngine(\"\")")), 10000);
            else
                QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 10000);
            eseguiEventiInCoda();
        });
        g->mostraModale();
        QCOMPARE(g->isVisible(), visibile);
        QCOMPARE(s.avviatore.documenti.size(), aperto ? 1 : 0);
        if (aperto)
            QCOMPARE(s.avviatore.documenti[0].programma, f.dir.path() + QStringLiteral("/STAMPE/Bindellini.PDF"));
        QCOMPARE(kit->lines().filter(QStringLiteral("BeginDoc")).size(), aperto ? 1 : 0);
        if (caso == QLatin1String("righe")) {
            QCOMPARE(g->PB1->maximum(), 3);
            QCOMPARE(g->PB1->value(), 0); // reset when the window hides
            QCOMPARE(kit->lines().filter(QStringLiteral("Rectangle")).first(),
                     QStringLiteral("Rectangle(61, 30, 234, 25)"));
        }
        if (caso == QLatin1String("vuoto"))
            QCOMPARE(kit->lines().mid(6), (QStringList{"StartPageEx(1758, 1239, 0)", "EndPage()", "EndDoc()"}));
        if (visibile) {
            // No sheet and no message: the user closes the window.
            QCOMPARE(s.messaggi.numeri, QVector<int>());
            QVERIFY(g->close());
            QVERIFY(!g->isVisible());
        }
        finestre::azzera();
    }

    // While the run saves its sheet (on a thread of its own, the window's events
    // running), neither the window manager's close nor Escape takes the window away;
    // the run then ends as usual and hides it.
    void nonSiChiudeDuranteLaCorsa()
    {
        SeamsDiProva s;
        Foglio f;
        etichette::registraFinestreEtichette();
        f.riga(QStringLiteral("A1"), QStringLiteral("abus"), QStringLiteral("1"));
        GeneraBindellini* g = etichette::generaBindellini();
        QVERIFY(g);
        auto k = std::make_unique<KitTrattenuto>();
        auto* kit = k.get();
        g->bindellini().impostaKit(std::move(k));
        bool visibile = false;
        QTimer prova;
        QObject::connect(&prova, &QTimer::timeout, g, [&] {
            if (!kit->inSalvataggio())
                return;
            prova.stop();
            g->close();
            QTest::keyClick(g, Qt::Key_Escape);
            visibile = g->isVisible();
            kit->lascia();
        });
        s.modali.azioni.insert(QStringLiteral("GeneraBindellini"), [&prova](QDialog* d) {
            d->show();
            prova.start(1);
            QTRY_VERIFY_WITH_TIMEOUT(!prova.isActive() && !d->isVisible(), 20000);
        });
        g->mostraModale();
        QVERIFY(visibile);
        QVERIFY(!g->isVisible());
        QCOMPARE(kit->lines().last(), QStringLiteral("EndDoc()"));
        QCOMPARE(s.avviatore.documenti.size(), 1);
        finestre::azzera();
    }
};

QTEST_MAIN(TestBindellini)
#include "test_bindellini.moc"

// The reading of the data service's replies and the forms of what is sent: version
// check, counts, page flags, the stamp for the server, a row's dates and yes/no values,
// the request addresses; and a bounded fuzz of the reply and row readers.

#include "core/schema.h"
#include "core/testi.h"
#include "platform/engine.h"
#include "support/esito_prova.h"
#include "sync/importa.h"
#include "sync/protocollo.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using namespace sinc;

class TestProtocollo : public QObject {
    Q_OBJECT
private slots:
    void versione_data()
    {
        QTest::addColumn<QString>("risposta");
        QTest::addColumn<int>("esito");
        const int no = int(EsitoVersione::NessunAggiornamento), si = int(EsitoVersione::Aggiornamento),
                  bad = int(EsitoVersione::NonValida);
        QTest::newRow("no update") << "UpD@UPD_NX KO\r\n" << no;
        // Near misses of the no-update line are the update page's answer all the same.
        QTest::newRow("no CR LF") << "UpD@UPD_NX KO" << si;
        QTest::newRow("trailing blanks") << "UpD@UPD_NX KO  \r\n" << si;
        QTest::newRow("more lines") << "UpD@UPD_NX KO\r\nx" << si;
        QTest::newRow("cut inside the line") << "UpD@UPD_NX K" << bad;
        QTest::newRow("lower case") << "upd@upd_nx ko\r\n" << bad;
        QTest::newRow("manifest") << "UpD@UPD_NX OK\r\n\r\n\r\nName: Vostrel_FRA\r\n" << si;
        QTest::newRow("marker on line 2") << "hello\r\n@UPD_NX OK\r\n" << bad;
        QTest::newRow("error page") << "<html><body>500</body></html>" << bad;
        QTest::newRow("empty") << "" << bad;
    }
    void versione()
    {
        QFETCH(QString, risposta);
        QFETCH(int, esito);
        QCOMPARE(int(leggiVersione(risposta)), esito);
    }

    void conteggi_data()
    {
        QTest::addColumn<QString>("risposta");
        QTest::addColumn<int>("n");
        QTest::newRow("zero") << "0\r\n" << 0;
        QTest::newRow("five") << "5\r\n" << 5;
        QTest::newRow("without CR LF") << "5" << 0;
        QTest::newRow("letters") << "abc\r\n" << 0;
        QTest::newRow("above 16 bits") << "40000\r\n" << 40000;
        QTest::newRow("32-bit top") << "2147483647\r\n" << 2147483647;
        QTest::newRow("beyond 32 bits") << "2147483648\r\n" << 0;
        QTest::newRow("negative") << "-3\r\n" << 0;
        QTest::newRow("rest ignored") << "7\r\nnoise" << 7;
        QTest::newRow("blanks") << " 8 \r\n" << 8;
        QTest::newRow("decimal") << "1.5\r\n" << 0;
    }
    void conteggi()
    {
        QFETCH(QString, risposta);
        QFETCH(int, n);
        QCOMPARE(leggiConteggio(risposta), n);
    }

    // The flag as the row import reads it, and whether the run takes the reply for a
    // page at all: the flag, -1 no page (the run fails instead of ending the table), -2 a
    // transfer cut mid-row. `lunghezza`: the reply came whole with its length (or its
    // chunks); `chiusura`: its end was the connection's close.
    void flag_data()
    {
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<int>("flag");
        QTest::addColumn<int>("lunghezza");
        QTest::addColumn<int>("chiusura");
        QTest::newRow("more") << "1\r\nA=1|\r\n" << 1 << 1 << 1;
        QTest::newRow("last") << "0\r\n" << 0 << 0 << 0;
        QTest::newRow("255") << "255\r\n" << 255 << 255 << 255;
        QTest::newRow("256") << "256\r\n" << 0 << -1 << -1;
        QTest::newRow("letters") << "x\r\n" << 0 << -1 << -1;
        QTest::newRow("html with status 200") << "<html><body>Busy</body></html>\r\n" << 0 << -1 << -1;
        QTest::newRow("no CR LF") << "1" << 0 << -1 << -1;
        QTest::newRow("0 without CR LF") << "0" << 0 << 0 << 0;
        QTest::newRow("flag line alone, cut") << "0\r" << 0 << -1 << -1;
        // Text after the last CR LF is no row: after a whole transfer it ends the page; a
        // close mid-row leaves the start of a row there.
        QTest::newRow("a blank after the last row") << "0\r\nA=1|\r\n " << 0 << 0 << 0;
        QTest::newRow("a lone LF") << "0\r\nA=1|\r\n\n" << 0 << 0 << 0;
        QTest::newRow("an HTML comment") << "1\r\nA=1|\r\n<!-- served by host 7 -->" << 1 << 1 << 1;
        QTest::newRow("row cut") << "0\r\nA=1|B=x\r\nA=2|B" << 0 << 0 << -2;
        QTest::newRow("row cut after its CR") << "1\r\nA=1|\r" << 1 << 1 << -2;
        QTest::newRow("row cut after its key pair") << "0\r\nA=2|" << 0 << 0 << -2;
        // A close within the first field name, or right after a whole row, cannot be
        // told from a whole page.
        QTest::newRow("row cut in its first name") << "0\r\nA=1|\r\nIDDI" << 0 << 0 << 0;
    }
    void flag()
    {
        QFETCH(QString, pagina);
        QFETCH(int, flag);
        QFETCH(int, lunghezza);
        QFETCH(int, chiusura);
        QCOMPARE(leggiFlag(pagina), flag);
        const auto forma = [&pagina](bool perChiusura) {
            int f = -1;
            switch (flagPagina(pagina, perChiusura, &f)) {
            case FormaPagina::Intera:
                return f;
            case FormaPagina::NonPagina:
                return -1;
            case FormaPagina::Tagliata:
                return -2;
            }
            return -3;
        };
        QCOMPARE(forma(false), lunghezza);
        QCOMPARE(forma(true), chiusura);
    }

    void dataPerServer()
    {
        QCOMPARE(DataPerServer(QVariant()), QStringLiteral("2.31481481481481E-05"));
        QCOMPARE(DataPerServer(QVariant(db::toDaySerial(2012, 4, 6, 10, 0, 0))), QStringLiteral("41003.4166898148"));
        QCOMPARE(DataPerServer(QVariant(db::toDaySerial(2012, 4, 6))), QStringLiteral("41003.0000231481"));
    }

    void dateESiNo()
    {
        QCOMPARE(leggiDataRiga("41005.5"), 41005.5);
        QCOMPARE(leggiDataRiga(""), 0.0);
        QCOMPARE(leggiDataRiga("41005.5abc"), 41005.5);
        QCOMPARE(leggiDataRiga("12e"), 12.0);
        QCOMPARE(leggiDataRiga("1e2x"), 100.0);
        QCOMPARE(leggiDataRiga("abc"), 0.0);
        QCOMPARE(leggiDataRiga("."), 0.0);
        for (const char* f : {"FALSO", "false", "Falso", "FaLsE"})
            QVERIFY2(!leggiSiNo(f), f);
        for (const char* t : {"0", "NO", "", "True", "VERO", "-1", "falsey"})
            QVERIFY2(leggiSiNo(t), t);
    }

    void indirizzi()
    {
        QCOMPARE(urlVersione("https://u.example/", "Vostrel_FRA", "1.0.0"),
                 QStringLiteral("https://u.example/Update.Asp?Software=Vostrel_FRA&Relise=1.0.0"));
        QCOMPARE(urlConteggio("https://d.example/zt/prodotti/chiavi/", "PROF_AUTO", "IDPROF_AUTO",
                              "2.31481481481481E-05"),
                 QStringLiteral("https://d.example/zt/prodotti/chiavi/AggClient.asp?verifica=1&tabella=PROF_AUTO"
                                "&nomeid=IDPROF_AUTO&datamod=2.31481481481481E-05"));
        QCOMPARE(urlPagina("B/", "T&X", 3, "a b", "1"),
                 QStringLiteral("B/AggClient.asp?tabella=T%26X&sezione=3&nomeid=a%20b&datamod=1"));
        QCOMPARE(codificaSegmento(QStringLiteral("caf\u00e9 1.jpg")), QStringLiteral("caf%E9%201.jpg"));
        QCOMPARE(reliseDaVersione("3.4.0.12"), QStringLiteral("3.4.12"));
        QCOMPARE(reliseDaVersione("1.02.3"), QStringLiteral("1.2.3"));
        qputenv("VOSTREL_UPDATE_URL", "http://127.0.0.1:1/agg");
        QCOMPARE(IndirizzoAggiornamenti(), QStringLiteral("http://127.0.0.1:1/agg/"));
        qunsetenv("VOSTREL_UPDATE_URL");
        QVERIFY(IndirizzoAggiornamenti().startsWith(QLatin1String("https://")));
    }

    // Random and mutated replies and pages never crash the readers nor the row import
    // (a fixed number of cases from a fixed seed, so that a failure can be replayed).
    void fuzz()
    {
        QTemporaryDir dir;
        VO_VALORE(auto d, db::Database::create(dir.filePath("f.xdb")));
        QVERIFY(d);
        const db::Esito<void> catalogo = schema::CreaCatalogo(*d);
        QVERIFY2(catalogo.ok(), qPrintable(catalogo.fault().text));
        // Fields of the types the catalogue's PROFILI lacks, so that every conversion of
        // a page's values is driven too.
        const QVector<db::FieldDef> altri{{"FLAG", db::dbBoolean},
                                          {"N", db::dbInteger},
                                          {"B", db::dbByte},
                                          {"R", db::dbDouble}};
        for (const db::FieldDef& f : altri)
            QVERIFY(d->appendField("PROFILI", f));
        QStringList semi{"1\r\nIDPROFILO=1|PROFILO=A|FLAG=FALSO|N=40000|B=-1|R=1.5|DATAMOD=41005.5|\r\n",
                         "0\r\nIDPROFILO=2|PROFILO=x=y|\r\nIDPROFILO=abc|\r\n", "UpD@UPD_NX KO\r\n", "5\r\n"};
        // A long page (its stored rows looked up by runs of keys): two runs far apart.
        QString lunga = "1\r\n";
        for (int k = 0; k < 240; ++k)
            lunga += QStringLiteral("IDPROFILO=%1|PROFILO=L%1|N=%2|\r\n").arg(k < 120 ? k : 100000 + k).arg(k);
        semi << lunga;
        const QString alfabeto = QStringLiteral("0123456789|=\r\n.-eE ABCIDPROFILOFLAGNDATAMODR\u00e9'\"[]%;");
        QRandomGenerator rng(21);
        constexpr int kGiri = 2000; // the same cases on every machine
        for (int giri = 0; giri < kGiri; ++giri) {
            QString s = semi[rng.bounded(int(semi.size()))];
            const int mutazioni = rng.bounded(8);
            for (int m = 0; m < mutazioni; ++m) {
                const int pos = s.isEmpty() ? 0 : rng.bounded(int(s.size()) + 1);
                switch (rng.bounded(3)) {
                case 0:
                    s.insert(pos, alfabeto[rng.bounded(int(alfabeto.size()))]);
                    break;
                case 1:
                    if (pos < s.size())
                        s.remove(pos, 1 + rng.bounded(3));
                    break;
                default:
                    s.insert(pos, s.mid(rng.bounded(int(s.size()) + 1), rng.bounded(20)));
                    break;
                }
            }
            leggiVersione(s);
            leggiConteggio(s);
            const int f = leggiFlag(s);
            QVERIFY(f >= 0 && f <= 255);
            leggiDataRiga(s);
            QString pagina = s;
            const db::Esito<int> g = ImportaRighe(*d, "PROFILI", pagina);
            QVERIFY2(g.ok(), qPrintable(g.fault().text));
            QCOMPARE(g.value(), f);
        }
        QVERIFY(d->isOpen());
    }
};

QTEST_MAIN(TestProtocollo)
#include "test_protocollo.moc"

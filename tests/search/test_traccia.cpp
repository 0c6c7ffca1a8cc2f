// The search's trace of skipped steps: silent unless asked for; when asked for, a
// picture not shown and a list left unfilled each leave one line saying what and why.

#include "catalogo_prova.h"
#include "search/dettaglio.h"
#include "search/paese.h"
#include "support/esito_prova.h"
#include "support/traccia.h"

#include <QFile>
#include <QTest>

class TestTraccia : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogoProva> cat;

    // A profile without a picture, one whose picture is no picture, and the country
    // list of a database that holds no catalogue.
    void saltaPassi()
    {
        QVERIFY(!ricerca::immagineZoom(QStringLiteral("SENZAFOTO")));
        QFile f(PercorsoProfili + QStringLiteral("ROTTA.jpg"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
        f.close();
        QVERIFY(!ricerca::immagineZoom(QStringLiteral("ROTTA")));
        VO_VALORE(auto vuoto, db::Database::create(cat->cartella + QStringLiteral("/DB/vuoto.xdb")));
        QVERIFY(vuoto);
        QVERIFY(ricerca::leggiPaesi(vuoto.get()).isEmpty());
    }

private slots:
    void init() { cat = std::make_unique<CatalogoProva>(); }
    void cleanup() { cat.reset(); }

    void spentaSenzaRichiesta()
    {
        verificaTracciaSpenta([this] { saltaPassi(); });
    }

    void ogniPassoSaltato()
    {
        RaccoltaTraccia traccia;
        RaccoltaTraccia::accendi();
        saltaPassi();
        const QStringList r = traccia.di("vo.search");
        QCOMPARE(r.size(), 3);
        QVERIFY2(r[0].contains(QLatin1String("no file")) && r[0].contains(QLatin1String("SENZAFOTO")),
                 qPrintable(r[0]));
        QVERIFY2(r[1].contains(QLatin1String("not a picture")) && r[1].contains(QLatin1String("ROTTA.jpg")),
                 qPrintable(r[1]));
        // The engine's own reason follows the step.
        QVERIFY2(r[2].contains(QLatin1String("countries")) && r[2].size() > 40, qPrintable(r[2]));
    }
};

QTEST_MAIN(TestTraccia)
#include "test_traccia.moc"

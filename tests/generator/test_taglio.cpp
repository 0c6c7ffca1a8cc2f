// Cutting a text to fit a span: the same cut as dropping one character at a time and
// measuring again, found in a logarithmic number of measures (a 10,000-character text
// made the pages stage two hundred times slower).

#include "generator/primitives.h"

#include <QtTest>

namespace {

// The old way, as the reference.
QString tagliaUnoAllaVolta(QString testo, const std::function<bool(const QString&)>& entra)
{
    while (!testo.isEmpty() && !entra(testo)) {
        testo.chop(1);
        if (!testo.isEmpty() && testo.back().isHighSurrogate())
            testo.chop(1);
    }
    return testo;
}

} // namespace

class TestTaglio : public QObject {
    Q_OBJECT
private slots:
    void comeUnoAllaVolta_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<double>("spazio");
        const QString emoji = QString::fromUtf8("\xF0\x9F\x94\x91"); // a surrogate pair
        QTest::newRow("fits") << "ABUS" << 500.0;
        QTest::newRow("cut") << "ABUS SECURITY TECH" << 60.0;
        QTest::newRow("nothing fits") << "W" << 1.0;
        QTest::newRow("no room at all") << "ABC" << -5.0;
        QTest::newRow("empty") << "" << 10.0;
        QTest::newRow("pairs") << (emoji + QStringLiteral("AB") + emoji + emoji + QStringLiteral("CD")) << 40.0;
        QTest::newRow("pair at the cut") << (QStringLiteral("ABCDEFG") + emoji + QStringLiteral("HIJ")) << 60.0;
        QTest::newRow("ends inside a pair") << (QStringLiteral("ABCDEFGHIJKLMN") + emoji.left(1)) << 50.0;
        QTest::newRow("accents") << QString::fromUtf8("SÉCURITÉ ÉLÉGANCE ÂGE") << 90.0;
    }
    void comeUnoAllaVolta()
    {
        QFETCH(QString, testo);
        QFETCH(double, spazio);
        for (double s : {6.0, 8.0, 12.0}) {
            const auto entra = [&](const QString& t) { return spazio - generator::MisuraTesto(t, s) > 0; };
            QCOMPARE(generator::TagliaPerEntrare(testo, entra), tagliaUnoAllaVolta(testo, entra));
        }
    }

    void testoLunghissimo()
    {
        const QString testo = QStringLiteral("ABUS ").repeated(2000); // 10,000 characters
        int misure = 0;
        const auto entra = [&](const QString& t) {
            ++misure;
            return 150 - generator::MisuraTesto(t, 8) > 0;
        };
        const QString tagliato = generator::TagliaPerEntrare(testo, entra);
        QVERIFY(misure <= 20);
        misure = 0;
        QCOMPARE(tagliato, tagliaUnoAllaVolta(testo.left(200), entra));
    }
};

QTEST_GUILESS_MAIN(TestTaglio)
#include "test_taglio.moc"

// Label margins bounded to what fits the sheet: a margin such as 1e300 is a number, but
// one that would print pages without a label is refused like a word.

#include "personal_list/bindellini.h"
#include "personal_list/margini.h"
#include "platform/pdfkit_recording.h"

#include <QtTest>

class TestGuastiMargini : public QObject {
    Q_OBJECT
private slots:
    void limiti_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("sinistro");
        QTest::addColumn<bool>("accettato");
        QTest::newRow("ordinary") << "7,5" << true << true;
        QTest::newRow("zero") << "0" << true << true;
        QTest::newRow("small negative") << "-2" << false << true;
        QTest::newRow("widest left") << "258" << true << true;
        QTest::newRow("past the width") << "259" << true << false;
        QTest::newRow("top past the height") << "201" << false << false;
        QTest::newRow("huge") << "1e300" << true << false;
        QTest::newRow("huge negative") << "-1e300" << false << false;
        QTest::newRow("far negative") << "-21" << true << false;
    }
    void limiti()
    {
        QFETCH(QString, testo);
        QFETCH(bool, sinistro);
        QFETCH(bool, accettato);
        const double massimo = sinistro ? listapers::MargineSxMassimo : listapers::MargineSupMassimo;
        QCOMPARE(bool(listapers::numeroMargine(testo, massimo)), accettato);
        // The box after it loses the focus: refused, it shows the value read at opening.
        QCOMPARE(listapers::testoDopoUscita(testo, 7.5, massimo), accettato ? testo : QStringLiteral("7,5"));

        listapers::Bindellini b(std::make_unique<pdfkit::RecordingPdfKit>());
        b.ImpostaMargini(sinistro ? testo : QStringLiteral("3"), sinistro ? QStringLiteral("3") : testo);
        const double px = accettato ? listapers::pixelMargine(*listapers::numeroMargine(testo)) : 0.0;
        QCOMPARE(sinistro ? b.MargineSxPx : b.MargineSupPx, px);
    }
};

QTEST_MAIN(TestGuastiMargini)
#include "test_guasti_margini.moc"

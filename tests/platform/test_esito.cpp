// An outcome's value is there only when the step worked: asked after a fault, value()
// stops the program with the fault's words (checked in child runs of this program),
// instead of handing back a value nobody made.

#include "platform/esito.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

esito::Esito<int> fallito() { return esito::Fault{esito::ErrorKind::Busy, 5, QStringLiteral("the file is held")}; }

} // namespace

class TestEsito : public QObject {
    Q_OBJECT

private slots:
    void valoreDopoRiuscita()
    {
        esito::Esito<std::unique_ptr<int>> e(std::make_unique<int>(7));
        QVERIFY(e.ok());
        QVERIFY(e.fault().none());
        QCOMPARE(*e.value(), 7);
        const std::unique_ptr<int> preso = std::move(e).value();
        QCOMPARE(*preso, 7);
    }

    // Each way of asking for the value (a copy, a const reference, a move) stops the
    // program; the fault's words say what had failed.
    void valoreDopoGuastoFerma_data()
    {
        QTest::addColumn<QByteArray>("modo");
        QTest::newRow("lvalue") << QByteArray("lvalue");
        QTest::newRow("const") << QByteArray("const");
        QTest::newRow("moved") << QByteArray("moved");
    }
    void valoreDopoGuastoFerma()
    {
        QFETCH(QByteArray, modo);
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VO_ESITO_MODO", QString::fromLatin1(modo));
        env.insert("QTEST_DISABLE_STACK_DUMP", "1");
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {"figlio"});
        QVERIFY(p.waitForFinished(60000));
        const QString uscita = QString::fromLocal8Bit(p.readAll());
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        QVERIFY2(uscita.contains("value() after a fault") && uscita.contains("the file is held"), qPrintable(uscita));
        QVERIFY2(!uscita.contains("still running"), qPrintable(uscita));
    }
};

namespace {

// The child run of valoreDopoGuastoFerma: asks for the value of a failed outcome in the
// way the parent names, which must stop the program.
int figlio(const QByteArray& modo)
{
    esito::Esito<int> e = fallito();
    int v = 0;
    if (modo == "lvalue")
        v = e.value();
    else if (modo == "const")
        v = std::as_const(e).value();
    else
        v = std::move(e).value();
    qWarning("still running, with the value %d", v);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "figlio") == 0)
        return figlio(qgetenv("VO_ESITO_MODO"));
    QCoreApplication app(argc, argv);
    TestEsito t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}
#include "test_esito.moc"

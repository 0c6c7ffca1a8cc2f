// The installer's trace of skipped steps: silent unless asked for; when asked for, the
// uninstaller's line of the log it cannot read and the file it leaves (outside the
// program folder) each leave a line saying what and why.

#include "installer/registro.h"
#include "support/traccia.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class TestTraccia : public QObject {
    Q_OBJECT

    // An install log that lists one file of its folder, one outside it, and a line
    // that is no entry; the uninstall removes the first and leaves the second.
    void saltaPassi()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString base = QFileInfo(dir.path()).canonicalFilePath();
        const QString prog = base + QStringLiteral("/Vostrel");
        QVERIFY(QDir().mkpath(prog));
        const auto tocca = [](const QString& p) {
            QFile f(p);
            return f.open(QIODevice::WriteOnly) && f.write("x") == 1;
        };
        QVERIFY(tocca(prog + QStringLiteral("/dentro.txt")));
        QVERIFY(tocca(base + QStringLiteral("/fuori.txt")));
        QFile log(prog + QStringLiteral("/ST6UNST.LOG"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write(
            QStringLiteral("Vostrel install log\nFolder: %1\nFile: %1/dentro.txt\nFile: %2/fuori.txt\nnessuna voce\n")
                .arg(prog, base)
                .toUtf8());
        log.close();
        QStringList rimasti;
        QVERIFY(installer::rimuoviInstallazione(log.fileName(), &rimasti).ok());
        QCOMPARE(rimasti, QStringList{base + QStringLiteral("/fuori.txt")});
        QVERIFY(!QFile::exists(prog + QStringLiteral("/dentro.txt")));
    }

private slots:
    void spentaSenzaRichiesta()
    {
        verificaTracciaSpenta([this] { saltaPassi(); });
    }

    void ogniPassoSaltato()
    {
        RaccoltaTraccia traccia;
        RaccoltaTraccia::accendi();
        saltaPassi();
        const QStringList r = traccia.di("vo.installer");
        QCOMPARE(r.size(), 2);
        QVERIFY2(r[0].contains(QLatin1String("not read")) && r[0].contains(QLatin1String("nessuna voce")),
                 qPrintable(r[0]));
        QVERIFY2(r[1].contains(QLatin1String("not a file of the program folder"))
                     && r[1].contains(QLatin1String("fuori.txt")),
                 qPrintable(r[1]));
    }
};

QTEST_GUILESS_MAIN(TestTraccia)
#include "test_traccia.moc"

// The updater's trace of skipped steps: silent unless asked for; when asked for, a
// target file left out and a line of the key file that cannot be read each leave a
// line saying what and why. A line of the key file is named by its number only: its
// text may be a setting's value.

#include "support/traccia.h"
#include "updater/avvio.h"
#include "updater/chiavi.h"
#include "updater/installazione.h"
#include "updater/manifesto.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace updater;

class TestTraccia : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // A target for the Windows system folder, skipped; a key file whose second line has
    // no name.
    void saltaPassi()
    {
        ElencoFile.Clear();
        FileClass* f = ElencoFile.Add(QStringLiteral("MSCOMCTL.OCX"), QStringLiteral("OCX"), 10, dataZero(),
                                      QStringLiteral("x"), QStringLiteral("<WinSysDir>\\"));
        f->SubFile().Add(QStringLiteral("MSCOMCTL.OCX"), QStringLiteral("OCX"), 10, dataZero(),
                         QStringLiteral("<WinSysDir>\\"), false, false, true, false, false);
        Installazione::Passo passo;
        QCOMPARE(Installazione().Prepara(1, 1, &passo), Installazione::Esito::Saltato);
        ElencoFile.Clear();

        const QString cfg = m_dir.filePath(QStringLiteral("Vostrel.cfg"));
        QFile file(cfg);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("@Server.IP : 127.0.0.1\r\nsegreto-hunter2\r\n@Server.Port : 8080\r\n");
        file.close();
        KeyCollection chiavi;
        chiavi.LoadKeyFile(cfg);
        QCOMPARE(chiavi.Count(), 2);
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
        const QStringList r = traccia.di("vo.updater");
        QCOMPARE(r.size(), 2);
        QVERIFY2(r[0].contains(QLatin1String("system folder")) && r[0].contains(QLatin1String("MSCOMCTL.OCX")),
                 qPrintable(r[0]));
        QVERIFY2(r[1].contains(QLatin1String("key file")) && r[1].contains(QLatin1String("line 2")), qPrintable(r[1]));
        QVERIFY2(!r[1].contains(QLatin1String("hunter2")), qPrintable(r[1]));
    }
};

QTEST_GUILESS_MAIN(TestTraccia)
#include "test_traccia.moc"

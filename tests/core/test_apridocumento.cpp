// Finished documents open where the reader check looked: a PDF in the reader found at
// start-up (here one named by VOSTREL_PDF_READER with no desktop association), any other
// document with the desktop's default program.

#include "core/modulomain.h"
#include "core/seams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Writes a file and makes it executable for its owner, as the recorder scripts must be to be
// started. Permissions are set after closing, when the whole text is on disk.
void scrivi(const QString& percorso, const QByteArray& testo)
{
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(testo);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// A program that writes its arguments and its folder into $1's file.
QByteArray registratore(const QString& uscita)
{
    // The script prints one argument per line and its working folder last. It writes to a ".part"
    // file and renames it at the end, so a test waiting for the final name never reads half a
    // recording.
    return "#!/bin/sh\n{ for a in \"$@\"; do printf '%s\\n' \"$a\"; done; pwd; } > '" + uscita.toLocal8Bit()
           + ".part'\nmv '" + uscita.toLocal8Bit() + ".part' '" + uscita.toLocal8Bit() + "'\n";
}

// Gives the recorded lines; a file that cannot be opened gives an empty list, which fails the
// comparison.
QStringList righe(const QString& percorso)
{
    QFile f(percorso);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestApriDocumento : public QObject {
    Q_OBJECT
private slots:
    void lettoreTrovato()
    {
        QTemporaryDir dir;
        const QString bin = dir.path() + QStringLiteral("/bin");
        const QString stampe = dir.path() + QStringLiteral("/STAMPE/");
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(stampe));
        scrivi(bin + QStringLiteral("/lettore"), registratore(dir.path() + QStringLiteral("/lettore.txt")));
        scrivi(bin + QStringLiteral("/xdg-open"), registratore(dir.path() + QStringLiteral("/xdg.txt")));
        const QByteArray path = qgetenv("PATH");
        // The test's folder goes in front of PATH, so the xdg-open found first is the recorder.
        // The old value is kept to be put back at the end.
        qputenv("PATH", bin.toLocal8Bit() + ':' + path);
        qputenv("VOSTREL_PDF_READER", (bin + QStringLiteral("/lettore")).toLocal8Bit());
        // Read again after the variable is set, as the start-up would do it.
        PercorsoAcrobat = LeggiPercorsoAcrobat();
        QCOMPARE(PercorsoAcrobat, bin + QStringLiteral("/lettore"));

        seams::AvviatoreDesktop a;
        QVERIFY(a.apriDocumento(stampe + QStringLiteral("RicercaZT.PDF"), stampe));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.path() + QStringLiteral("/lettore.txt")), 10000);
        // The path is the only argument and the document's folder is the working folder. pwd
        // prints no closing slash, hence chopped(1). The document itself is never created: only
        // its path is handed over.
        QCOMPARE(righe(dir.path() + QStringLiteral("/lettore.txt")),
                 (QStringList{stampe + QStringLiteral("RicercaZT.PDF"), stampe.chopped(1)}));

        // Not a PDF, or no reader found: the desktop's default program.
        QVERIFY(a.apriDocumento(stampe + QStringLiteral("Note.txt"), stampe));
        // The program runs as a process of its own, so its file appears some time after the call
        // returns.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.path() + QStringLiteral("/xdg.txt")), 10000);
        QCOMPARE(righe(dir.path() + QStringLiteral("/xdg.txt")).value(0), stampe + QStringLiteral("Note.txt"));
        // Without this the next wait would be satisfied by the recording of Note.txt.
        QFile::remove(dir.path() + QStringLiteral("/xdg.txt"));
        // With no reader path even a PDF has to go to xdg-open.
        PercorsoAcrobat.clear();
        QVERIFY(a.apriDocumento(stampe + QStringLiteral("Help.PDF"), stampe));
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.path() + QStringLiteral("/xdg.txt")), 10000);
        QCOMPARE(righe(dir.path() + QStringLiteral("/xdg.txt")).value(0), stampe + QStringLiteral("Help.PDF"));

        qputenv("PATH", path);
        qunsetenv("VOSTREL_PDF_READER");
    }
};

QTEST_MAIN(TestApriDocumento)
#include "test_apridocumento.moc"

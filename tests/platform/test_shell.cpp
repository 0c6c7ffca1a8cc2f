/*
 * Checks starting programs, opening documents, finding a PDF reader and looking up application
 * paths, with small shell scripts standing in for the real programs. initTestCase() puts those
 * scripts in a folder at the front of PATH, and the tests steer them through environment variables
 * that the started processes inherit. The recorder script writes what it was given to the file
 * named by RECORD_TO; the tests wait for that file and read it back with linesOf(). cleanup() then
 * undoes the override, the reader variable, the wait and the PATH change, so no row inherits them
 * from the one before.
 */
#include "platform/shell.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes the parent folders first, so callers may name nested paths. A failed QVERIFY2 returns from
// this helper only: the test is marked as failed, but the calling function runs on.
void writeFile(const QString& path, const QByteArray& content, bool executable = false)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(content);
    f.close();
    if (executable)
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ReadOwner);
}

// Empty lines are dropped, so indexes count only the lines with text. A file that can't be opened
// gives an empty list, and value(i) on it an empty string, so a comparison fails instead of
// crashing.
QStringList linesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// Records its arguments and its working folder, one per line, then moves the record
// into place so the test never reads half a file. With RECORD_AFTER set it first waits
// until that file exists (for a minute at most), so a test can tell whether its caller
// waited for it.
const QByteArray kRecorder
    = "#!/bin/sh\n"
      "out=\"$RECORD_TO\"\n"
      "n=0\n"
      "while [ -n \"$RECORD_AFTER\" ] && [ ! -e \"$RECORD_AFTER\" ] && [ $n -lt 1200 ]; do sleep 0.05; n=$((n+1)); done\n"
      "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; pwd; } > \"$out.part\"\n"
      "mv \"$out.part\" \"$out\"\n";

} // namespace

// Qt Test calls initTestCase() once before the tests and cleanup() after each test function and
// each data row, failed ones included.
class TestShell : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void startProgramPassesEachArgumentWhole();
    void startProgramFailures();
    void openDocumentDoesNotWait();
    void pdfReaderPath_data();
    void pdfReaderPath();
    void appPath();

private:
    // One folder shared by all the tests, so each test records into a file name of its own.
    QTemporaryDir tmp;
    QString bin; // fake programs
    // PATH as it was before the fakes; cleanup() rebuilds the test PATH from it, so the bin folder
    // isn't prepended again and again.
    QByteArray savedPath;
};

void TestShell::initTestCase()
{
    QVERIFY(tmp.isValid());
    bin = tmp.path() + "/bin";
    writeFile(bin + "/recorder", kRecorder, true);
    writeFile(bin + "/xdg-open", kRecorder, true);
    // Answers only the exact query for the PDF default and exits with 2 on other arguments. With
    // FAKE_PDF_APP empty it prints nothing and still exits with 0, which plays a system with no
    // default registered.
    writeFile(bin + "/xdg-mime",
              "#!/bin/sh\n"
              "[ \"$1 $2 $3\" = \"query default application/pdf\" ] || exit 2\n"
              "[ -n \"$FAKE_PDF_APP\" ] && printf '%s\\n' \"$FAKE_PDF_APP\"\n"
              "exit 0\n",
              true);
    // The readers do nothing: the tests compare their paths, so they need only exist and be
    // executable.
    writeFile(bin + "/fakereader", "#!/bin/sh\n", true);
    writeFile(tmp.path() + "/my apps/reader two", "#!/bin/sh\n", true);
    savedPath = qgetenv("PATH");
    // The fakes come first so that they hide installed programs of the same name; the rest of PATH
    // stays because the recorder needs sleep and mv.
    qputenv("PATH", bin.toLocal8Bit() + ":" + savedPath);
}

void TestShell::cleanup()
{
    // nullopt takes the override away, while an empty string is itself an override meaning "no
    // reader" (see the row "setter: no reader").
    shell::setPdfReaderOverride(std::nullopt);
    qunsetenv("VOSTREL_PDF_READER");
    qunsetenv("RECORD_AFTER");
    qputenv("PATH", bin.toLocal8Bit() + ":" + savedPath);
}

void TestShell::startProgramPassesEachArgumentWhole()
{
    const QString work = tmp.path() + "/work dir";
    QVERIFY(QDir().mkpath(work));
    const QString record = tmp.path() + "/start.txt";
    qputenv("RECORD_TO", record.toLocal8Bit());
    // Holds what a shell would split, expand or run. Passed through a shell, "touch pwned" would
    // create a file in the working folder, which the last check looks for.
    const QString tricky = "two words \"quoted\" 'single' $HOME;touch pwned `id` | x";

    QVERIFY(shell::startProgram(bin + "/recorder", {tricky, QString(), "last"}, work));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    // The recorder prints the count, the arguments and then its folder. The empty argument counts
    // in the 3 but its line is dropped by linesOf(), so "last" is at index 2 and the folder at 3.
    QCOMPARE(linesOf(record).value(0), "3");
    QCOMPARE(linesOf(record).value(1), tricky);
    QCOMPARE(linesOf(record).value(2), "last"); // the empty argument printed an empty line
    QCOMPARE(linesOf(record).value(3), work);
    QVERIFY(!QFile::exists(work + "/pwned"));
}

void TestShell::startProgramFailures()
{
    QVERIFY(!shell::startProgram(QString(), {}));
    QVERIFY(!shell::startProgram(tmp.path() + "/no such program", {"x"}));
    // The program exists here, so only the missing working folder can make the start fail.
    QVERIFY(!shell::startProgram(bin + "/recorder", {}, tmp.path() + "/no such folder"));
    QVERIFY(!shell::openDocument(QString(), tmp.path()));
}

void TestShell::openDocumentDoesNotWait()
{
    const QString stampe = tmp.path() + "/STAMPE/";
    QVERIFY(QDir().mkpath(stampe));
    const QString record = tmp.path() + "/open.txt";
    qputenv("RECORD_TO", record.toLocal8Bit());
    const QString via = tmp.path() + "/go";
    // Holds the recorder back until the file "go" exists, for at most 1200 sleeps of 0.05 s, about
    // a minute.
    qputenv("RECORD_AFTER", via.toLocal8Bit());

    // The reader records only once told to: a call that waited for it would come back
    // after the reader had given up waiting and written its record.
    QVERIFY(shell::openDocument(stampe + "CatalogoZT.PDF", stampe));
    QVERIFY(!QFile::exists(record));
    // Releases the recorder; the record must now appear well before its own minute runs out.
    writeFile(via, "");

    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(record), 10000);
    const QStringList got = linesOf(record);
    QCOMPARE(got.value(0), "1");
    QCOMPARE(got.value(1), stampe + "CatalogoZT.PDF");
    // pwd prints the folder without the final slash that the path was built with, so it is added
    // back before comparing.
    QCOMPARE(got.value(2) + "/", stampe);
}

// The rows go by precedence: the setter first, then the environment variable, then the desktop's
// default. Rows for a weaker source leave the stronger ones at "<unset>", since an empty override
// would already decide the answer.
void TestShell::pdfReaderPath_data()
{
    QTest::addColumn<QString>("override"); // "<unset>": no override
    QTest::addColumn<QString>("env");      // "<unset>": variable not set
    QTest::addColumn<QString>("mimeAnswer");
    QTest::addColumn<QString>("desktopFile"); // content of the answer's .desktop file
    QTest::addColumn<bool>("noXdgMime");
    QTest::addColumn<QString>("expected"); // @BIN@, @TMP@ stand for the fixture folders

    const QString u = "<unset>";
    QTest::newRow("setter wins") << "/opt/reader/bin/reader"
                                 << "none"
                                 << ""
                                 << "" << false << "/opt/reader/bin/reader";
    QTest::newRow("setter: no reader") << ""
                                       << "/usr/bin/x"
                                       << "fake.desktop"
                                       << "Exec=fakereader %U" << false << "";
    // The desktop default would be found here, so the empty answer shows that "none" ends the
    // search.
    QTest::newRow("environment: none") << u << "none"
                                       << "fake.desktop"
                                       << "[Desktop Entry]\nExec=fakereader %U" << false << "";
    QTest::newRow("environment: a path") << u << "/usr/bin/okular"
                                         << ""
                                         << "" << false << "/usr/bin/okular";
    QTest::newRow("desktop default, Exec found on PATH") << u << u << "fake.desktop"
                                                         << "[Desktop Entry]\nName=Reader\nExec=fakereader --new %U\n"
                                                         << false << "@BIN@/fakereader";
    QTest::newRow("TryExec preferred over a wrapper in Exec")
        << u << u << "fake.desktop"
        << "[Desktop Entry]\nTryExec=@BIN@/fakereader\nExec=env A=1 fakereader %f\n"
        << false << "@BIN@/fakereader";
    QTest::newRow("quoted Exec path with a blank") << u << u << "fake.desktop"
                                                   << "[Desktop Entry]\nExec=\"@TMP@/my apps/reader two\" %f\n"
                                                   << false << "@TMP@/my apps/reader two";
    // Taking the first Exec line whatever its group would find fakereader; the [Desktop Entry]
    // group names a program that isn't there, so the answer is empty.
    QTest::newRow("Exec of another group is not the program")
        << u << u << "fake.desktop"
        << "[Desktop Action new]\nExec=fakereader\n[Desktop Entry]\nExec=missingreader\n"
        << false << "";
    // The hyphen in the id stands for a folder: the test writes this file as vendor/fake.desktop.
    QTest::newRow("desktop id in a subfolder") << u << u << "vendor-fake.desktop"
                                               << "[Desktop Entry]\nExec=fakereader\n"
                                               << false << "@BIN@/fakereader";
    QTest::newRow("program not installed") << u << u << "fake.desktop"
                                           << "[Desktop Entry]\nExec=missingreader %U" << false << "";
    QTest::newRow("no .desktop file") << u << u << "absent.desktop"
                                      << "" << false << "";
    QTest::newRow("no default registered") << u << u << ""
                                           << "" << false << "";
    QTest::newRow("no xdg-mime at all") << u << u << "fake.desktop"
                                        << "[Desktop Entry]\nExec=fakereader" << true << "";
}

void TestShell::pdfReaderPath()
{
    QFETCH(QString, override);
    QFETCH(QString, env);
    QFETCH(QString, mimeAnswer);
    QFETCH(QString, desktopFile);
    QFETCH(bool, noXdgMime);
    QFETCH(QString, expected);

    QTemporaryDir data;
    QVERIFY(data.isValid());
    // Both variables point into a fresh folder, the second at a path that doesn't exist, so the
    // .desktop files of the machine running the test can't change the answer.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    qputenv("XDG_DATA_DIRS", (data.path() + "/none").toLocal8Bit());
    const auto fill = [&](QString s) { return s.replace("@BIN@", bin).replace("@TMP@", tmp.path()); };
    if (!desktopFile.isEmpty()) {
        const QString rel = mimeAnswer == "vendor-fake.desktop" ? "vendor/fake.desktop" : mimeAnswer;
        writeFile(data.path() + "/applications/" + rel, fill(desktopFile).toUtf8());
    }
    qputenv("FAKE_PDF_APP", mimeAnswer.toUtf8());
    if (noXdgMime) {
        // Only a folder holding the reader, not xdg-mime.
        const QString only = tmp.path() + "/onlyreader";
        writeFile(only + "/fakereader", "#!/bin/sh\n", true);
        // Replaces PATH whole. The reader can still be found on it, so the empty answer comes from
        // the missing xdg-mime and not from a missing reader.
        qputenv("PATH", only.toLocal8Bit());
    }
    if (override != "<unset>")
        shell::setPdfReaderOverride(override);
    if (env != "<unset>")
        qputenv("VOSTREL_PDF_READER", env.toUtf8());

    // Finding the reader, or finding none, says nothing on standard error (a start
    // without a registered reader once printed a file-engine warning).
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QCOMPARE(shell::pdfReaderPath(), fill(expected));
}

void TestShell::appPath()
{
    QTemporaryDir config;
    QVERIFY(config.isValid());
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // The same name is found further down once the file exists, so a miss must not be remembered.
    QCOMPARE(shell::appPath("Tessaro02.exe"), QString()); // no file yet

    // The entries cover blanks around the equals sign, a value holding a further equals sign and a
    // comma, and a line with no equals sign.
    writeFile(config.path() + "/vostrel/app-paths.ini", "# installed programs\n"
                                                        "[App Paths]\n"
                                                        "Tessaro02.exe = /opt/Vostrel FRA/Tessaro02\n"
                                                        "AcroRd32.exe=/usr/bin/a=b,c\n"
                                                        "broken line\n");
    QCOMPARE(shell::appPath("Tessaro02.exe"), "/opt/Vostrel FRA/Tessaro02");
    // Names are matched without regard to case.
    QCOMPARE(shell::appPath("TESSARO02.EXE"), "/opt/Vostrel FRA/Tessaro02");
    // Only the first equals sign splits the line, and the comma doesn't turn the value into a
    // list.
    QCOMPARE(shell::appPath("AcroRd32.exe"), "/usr/bin/a=b,c");
    QCOMPARE(shell::appPath("Update.exe"), QString());
    QCOMPARE(shell::appPath("broken line"), QString());
    QCOMPARE(shell::appPath(""), QString());
}

QTEST_GUILESS_MAIN(TestShell)
#include "test_shell.moc"

/*
 * Builds one small tree of empty files in a temporary folder and checks how paths and names asked
 * for in another case, or with backslashes, come back in the spelling on disk. The tests share
 * that tree and the program folder, which is state kept by the files functions and not by the test
 * object. Qt Test runs the slots in declared order, and this matters: programFolder() needs the
 * folder not yet set, and fileAddedAfterAMissIsFound() relies on an earlier test having set it to
 * root. Two data tables feed below() and fileIn(), with expected paths written relative to root.
 */
#include "platform/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes an empty file and the folders above it; only names are looked up, so content is not
// needed. A failed QVERIFY2 here returns from this helper alone: the failure is recorded, but the
// calling test goes on.
void touch(const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
}

} // namespace

class TestFiles : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void programFolder();
    void below_data();
    void below();
    void fileIn_data();
    void fileIn();
    void fileAddedAfterAMissIsFound();
    void resolveCaseAbsolute();

private:
    // Removes the whole tree when the test object is destroyed.
    QTemporaryDir tmp;
    // Held without a trailing separator, so the tests append paths that begin with one.
    QString root;
};

void TestFiles::initTestCase()
{
    // A failure in initTestCase makes Qt Test skip the other tests, which would have no tree to
    // look in.
    QVERIFY(tmp.isValid());
    root = tmp.path();
    touch(root + "/DB/CatalogoZT.xdb");
    touch(root + "/Img/Front/ABC.JPG");
    // Left empty, so that fileAddedAfterAMissIsFound() can start from a miss here.
    QVERIFY(QDir().mkpath(root + "/Img/Profili"));
    touch(root + "/IMMAGINI/MarchioVar.jpg");
    touch(root + "/IMMAGINI/" + QString::fromUtf16(u"\u00c9t\u00e9.jpg"));
    // These two names differ only in case, so the tree needs a file system that tells case apart;
    // otherwise the second call would reopen the first file.
    touch(root + "/Img/Thumb/x.jpg");
    touch(root + "/Img/Thumb/X.JPG");
    touch(root + "/help.pdf");
}

void TestFiles::programFolder()
{
    // Holds only while nothing has set the folder: the default is the folder of the running
    // executable.
    QCOMPARE(files::programFolder(), QCoreApplication::applicationDirPath());
    files::setProgramFolder(root + "/");
    QCOMPARE(files::programFolder(), root);
}

void TestFiles::below_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QString>("expected"); // below the program folder

    QTest::newRow("exact, backslashes") << "\\DB\\CatalogoZT.xdb"
                                        << "/DB/CatalogoZT.xdb";
    QTest::newRow("other case") << "\\db\\catalogozt.XDB"
                                << "/DB/CatalogoZT.xdb";
    QTest::newRow("slashes, trailing kept") << "Img/Front/"
                                            << "/Img/Front/";
    QTest::newRow("other case, trailing kept") << "\\img\\FRONT\\"
                                               << "/Img/Front/";
    QTest::newRow("one folder under two spellings") << "\\Immagini\\"
                                                    << "/IMMAGINI/";
    QTest::newRow("file in another case") << "\\IMMAGINI\\MARCHIOVAR.JPG"
                                          << "/IMMAGINI/MarchioVar.jpg";
    QTest::newRow("mixed separators") << "Img\\front/abc.jpg"
                                      << "/Img/Front/ABC.JPG";
    // Each backslash is doubled again by the C++ literal: the path asked for is \\Img\\Front\\,
    // and each pair counts as one separator.
    QTest::newRow("doubled separators") << "\\\\Img\\\\Front\\\\"
                                        << "/Img/Front/";
    QTest::newRow("missing folder keeps its spelling") << "\\Img\\GrChiave_G\\"
                                                       << "/Img/GrChiave_G/";
    // img is corrected to Img, but Nuova does not exist, so it and everything after it stay as
    // written.
    QTest::newRow("below a missing part nothing is changed") << "\\img\\Nuova\\abc.jpg"
                                                             << "/Img/Nuova/abc.jpg";
    QTest::newRow("missing top folder") << "\\STAMPE\\"
                                        << "/STAMPE/";
    QTest::newRow("file in the folder itself") << "\\Help.PDF"
                                               << "/help.pdf";
    QTest::newRow("no trailing separator on a folder") << "\\img\\profili"
                                                       << "/Img/Profili";
    // The result is root itself, with no separator added.
    QTest::newRow("empty") << ""
                           << "";
}

void TestFiles::below()
{
    QFETCH(QString, relative);
    QFETCH(QString, expected);
    // Set for each row, so the table also works when this test is run alone.
    files::setProgramFolder(root);
    QCOMPARE(files::below(relative), root + expected);
}

void TestFiles::fileIn_data()
{
    QTest::addColumn<QString>("folder"); // below the program folder
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected"); // below the program folder; "-" for refused

    QTest::newRow("exact") << "/Img/Front"
                           << "ABC.JPG"
                           << "/Img/Front/ABC.JPG";
    QTest::newRow("other case") << "/Img/Front"
                                << "abc.jpg"
                                << "/Img/Front/ABC.JPG";
    QTest::newRow("folder with separator, in other case") << "/img/front/"
                                                          << "Abc.Jpg"
                                                          << "/Img/Front/ABC.JPG";
    // Matching é with É needs case folding beyond ASCII.
    QTest::newRow("accented letters in other case") << "/IMMAGINI/" << QString::fromUtf16(u"\u00c9T\u00c9.JPG")
                                                    << QString::fromUtf16(u"/IMMAGINI/\u00c9t\u00e9.jpg");
    QTest::newRow("exact spelling wins over a case twin") << "/Img/Thumb/"
                                                          << "x.jpg"
                                                          << "/Img/Thumb/x.jpg";
    // X.jpg is neither name exactly and matches both without case, so the answer must not depend
    // on the order in which the folder is listed.
    QTest::newRow("case twins: one fixed answer") << "/Img/Thumb/"
                                                  << "X.jpg"
                                                  << "/Img/Thumb/X.JPG";
    QTest::newRow("missing file keeps its spelling") << "/Img/Front/"
                                                     << "New.JPG"
                                                     << "/Img/Front/New.JPG";
    QTest::newRow("missing folder") << "/img/nuova/"
                                    << "A.jpg"
                                    << "/Img/nuova/A.jpg";
    QTest::newRow("blank and dots inside a name are fine") << "/Img/Front/"
                                                           << "A B.1.jpg"
                                                           << "/Img/Front/A B.1.jpg";

    QTest::newRow("refused: empty") << "/Img/Front"
                                    << ""
                                    << "-";
    QTest::newRow("refused: dot") << "/Img/Front"
                                  << "."
                                  << "-";
    QTest::newRow("refused: dot dot") << "/Img/Front"
                                      << ".."
                                      << "-";
    QTest::newRow("refused: climbing") << "/Img/Front"
                                       << "..\\..\\DB\\CatalogoZT.xdb"
                                       << "-";
    // Two dots in a row are refused anywhere in a name, even where they could not climb.
    QTest::newRow("refused: dot dot inside") << "/Img/Front"
                                             << "a..b"
                                             << "-";
    QTest::newRow("refused: slash") << "/Img/Front"
                                    << "a/b"
                                    << "-";
    QTest::newRow("refused: absolute") << "/Img/Front"
                                       << "/etc/passwd"
                                       << "-";
    QTest::newRow("refused: backslash") << "/Img/Front"
                                        << "a\\b"
                                        << "-";
    QTest::newRow("refused: drive letter") << "/Img/Front"
                                           << "C:x"
                                           << "-";
    // The literal is split because a \x escape takes every hex digit that follows: "\x01b" would
    // be the single character 0x1b.
    QTest::newRow("refused: control character") << "/Img/Front"
                                                << "a\x01"
                                                   "b"
                                                << "-";
    QTest::newRow("refused: newline") << "/Img/Front"
                                      << "a\nb"
                                      << "-";
    // DEL is 0x7f, above the blank, so a test for characters below 0x20 alone would let it
    // through.
    QTest::newRow("refused: DEL") << "/Img/Front"
                                  << "a\x7f"
                                  << "-";
}

void TestFiles::fileIn()
{
    QFETCH(QString, folder);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString got = files::fileIn(root + folder, name);
    // A refused name must fail isSafeName() and also give an empty path from fileIn(), so a caller
    // that skips the first check still gets no usable path.
    if (expected == "-") {
        QVERIFY(!files::isSafeName(name));
        QVERIFY2(got.isEmpty(), qPrintable(got));
    } else {
        QVERIFY(files::isSafeName(name));
        QCOMPARE(got, root + expected);
    }
}

// The synchronisation saves new pictures while the catalogue runs: a name looked up
// once in vain must be found, in any case, as soon as the file is there.
void TestFiles::fileAddedAfterAMissIsFound()
{
    const QString folder = root + "/Img/Profili/";
    QCOMPARE(files::fileIn(folder, "late.jpg"), folder + "late.jpg");
    touch(folder + "LATE.JPG");
    // An answer or folder listing remembered from the miss above would still give late.jpg.
    QCOMPARE(files::fileIn(folder, "late.jpg"), folder + "LATE.JPG");
    QCOMPARE(files::below("img/profili/Late.Jpg"), folder + "LATE.JPG");
    // The reverse case: once the file is gone, the spelling found before must not be given again.
    QVERIFY(QFile::remove(folder + "LATE.JPG"));
    QCOMPARE(files::fileIn(folder, "late.jpg"), folder + "late.jpg");
}

void TestFiles::resolveCaseAbsolute()
{
    QCOMPARE(files::resolveCase(root + "/db/CATALOGOZT.XDB"), root + "/DB/CatalogoZT.xdb");
    QCOMPARE(files::resolveCase(root + "/img/front/"), root + "/Img/Front/");
    // With no match for the first part below root, the path comes back unchanged, not empty.
    QCOMPARE(files::resolveCase(root + "/nothing/here"), root + "/nothing/here");
    QCOMPARE(files::resolveCase(root), root);
}

// Creates a QCoreApplication, which applicationDirPath() needs, without requiring a display.
QTEST_GUILESS_MAIN(TestFiles)
#include "test_files.moc"

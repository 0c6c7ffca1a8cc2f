/*
 * Checks that files are replaced whole through a hidden temporary in the same folder, renamed over
 * the target at commit, and that sweeping and removing don't reach through symbolic links. init()
 * gives each test an empty folder; the test lays out files with scrivi(), acts, then compares
 * content, rights and the names left over with leggi(), modo() and altri(). The program is also
 * its own child process: started with --sostituisci it makes one replacement and ends, which lets
 * killAtEachStep() have it killed halfway.
 */
#include "platform/sostituzione.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

#include <sys/stat.h>

namespace {

// The child process of the kill tests: replaces argv[2] with argv[3]'s text.
int figlio(int argc, char** argv)
{
    // argv[1] is the switch that main() has already matched. The exit code is 2 for missing
    // arguments, 1 for a failed replacement and 0 for success.
    if (argc < 4)
        return 2;
    const auto e = files::replaceWhole(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]));
    return e.ok() ? 0 : 1;
}

// Writes in place, without a temporary, so a file that exists keeps its inode and its other links.
// A failed check returns from this helper only, and the calling test runs on.
void scrivi(const QString& path, const QByteArray& data, mode_t modo = 0644)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
    f.close();
    // An explicit chmod gives exactly the rights asked for, whatever the umask of the run.
    QCOMPARE(::chmod(QFile::encodeName(path).constData(), modo), 0);
}

// The same, its folder made first.
void scriviIn(const QString& path, const QByteArray& data, mode_t modo = 0644)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    scrivi(path, data, modo);
}

// The marker text tells a file that can't be opened from one that is empty.
QByteArray leggi(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    return f.readAll();
}

// stat() follows links, so for a link these are the target's rights. The mask drops the file type
// and keeps the permission bits with setuid, setgid and sticky; 0 means the path couldn't be read.
mode_t modo(const QString& path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 07777;
}

// Every name in the folder but the ones given.
QStringList altri(const QString& folder, const QStringList& attesi)
{
    // Hidden is needed because the temporaries start with a dot, and System because QDir otherwise
    // leaves out FIFOs and dangling links.
    QStringList r = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // An expected name that is absent goes unnoticed here: the result holds surplus names only, so
    // tests check separately that their files are there.
    for (const QString& a : attesi)
        r.removeAll(a);
    return r;
}

} // namespace

class TestSostituzione : public QObject {
    Q_OBJECT
private slots:
    void init();
    void replacesWholeKeepingRights();
    void newFileTakesTheUmask();
    void copyTakesTheSourceRights();
    void copyRightsAsAsked();
    void linkReplaces();
    void faultLeavesTheFileAsItWas();
    void abandonedLeavesNothing();
    void writerMakesTheFileItself();
    void finishedBeforeTheRename();
    void temporaryNames_data();
    void temporaryNames();
    void sweepTakesOnlyOurs();
    void sweepNeverFollowsALink();
    void removeTreeNeverCrossesALink_data();
    void removeTreeNeverCrossesALink();
    void removeFileNeverCrossesALink();
    void killAtEachStep_data();
    void killAtEachStep();

private:
    std::unique_ptr<QTemporaryDir> tmp;
    QString dir;
};

// Runs before each test function and each data row. Replacing the pointer deletes the previous
// folder, so leftovers of one row can't upset the next row's altri() check.
void TestSostituzione::init()
{
    tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp->isValid());
    dir = tmp->path();
}

void TestSostituzione::replacesWholeKeepingRights()
{
    const QString p = dir + "/Listino.pdf";
    // 0640 differs from the 0644 that a new file gets under the common umask of 022, so kept
    // rights can be told from default ones.
    scrivi(p, "old old old", 0640);
    QVERIFY(files::replaceWhole(p, "new").ok());
    QCOMPARE(leggi(p), QByteArray("new"));
    QCOMPARE(modo(p), mode_t(0640));
    QCOMPARE(altri(dir, {"Listino.pdf"}), QStringList());
}

void TestSostituzione::newFileTakesTheUmask()
{
    // The umask belongs to the whole process, so it is put back before the checks: a failing
    // QVERIFY returns at once and would leave it set for later tests. A new file gets 0666 less
    // 027, which is 0640.
    const mode_t prima = ::umask(027);
    const auto e = files::replaceWhole(dir + "/nuovo.txt", "x");
    ::umask(prima);
    QVERIFY(e.ok());
    QCOMPARE(modo(dir + "/nuovo.txt"), mode_t(0640));
}

void TestSostituzione::copyTakesTheSourceRights()
{
    // Three MiB, so that a copy made in pieces and cut short would show in the comparison.
    scrivi(dir + "/programma", QByteArray(3 << 20, 'p'), 0755);
    scrivi(dir + "/vecchio", "v", 0600);
    QVERIFY(files::replaceWithCopy(dir + "/vecchio", dir + "/programma").ok());
    QCOMPARE(leggi(dir + "/vecchio"), QByteArray(3 << 20, 'p'));
    QCOMPARE(modo(dir + "/vecchio"), mode_t(0755));
    // A program that came read-only, installed so its owner may replace it later.
    scrivi(dir + "/dal-disco", "ro", 0555);
    // The added bits are joined to the source's rights: 0555 with 0200 gives 0755.
    QVERIFY(files::replaceWithCopy(dir + "/vecchio", dir + "/dal-disco", {.added = 0200}).ok());
    QCOMPARE(modo(dir + "/vecchio"), mode_t(0755));
    QVERIFY(!files::replaceWithCopy(dir + "/x", dir + "/non-esiste").ok());
    QVERIFY(!files::replaceWithCopy(dir + "/x", dir).ok()); // not a regular file
    // Neither failed copy above may leave a file "x" or a temporary behind.
    QCOMPARE(altri(dir, {"programma", "vecchio", "dal-disco"}), QStringList());
}

void TestSostituzione::copyRightsAsAsked()
{
    // An installed program: the replaced file's rights, execute rights where it is read.
    scrivi(dir + "/sorgente", "new", 0644);
    scrivi(dir + "/esistente", "old", 0640);
    files::CopyRights diritti;
    diritti.keepExisting = true;
    diritti.executable = true;
    QVERIFY(files::replaceWithCopy(dir + "/esistente", dir + "/sorgente", diritti).ok());
    QCOMPARE(leggi(dir + "/esistente"), QByteArray("new"));
    // The existing 0640 is kept rather than the source's 0644, and execute is added where read is
    // set: owner and group gain it, giving 0750, while others can't read and gain nothing.
    QCOMPARE(modo(dir + "/esistente"), mode_t(0750));
    // A new file: the source's rights less the umask.
    const mode_t prima = ::umask(027);
    // keepExisting is still set, but the target doesn't exist, so the source's 0644 less the umask
    // 027 gives 0640.
    diritti.executable = false;
    const auto e = files::replaceWithCopy(dir + "/nuovo", dir + "/sorgente", diritti);
    ::umask(prima);
    QVERIFY(e.ok());
    QCOMPARE(modo(dir + "/nuovo"), mode_t(0640));
    QCOMPARE(altri(dir, {"sorgente", "esistente", "nuovo"}), QStringList());
}

void TestSostituzione::linkReplaces()
{
    scrivi(dir + "/copia", "kept", 0600);
    scrivi(dir + "/file", "changed", 0644);
    QVERIFY(files::replaceWithLink(dir + "/file", dir + "/copia").ok());
    QCOMPARE(leggi(dir + "/file"), QByteArray("kept"));
    // Both content and rights are now those of "copia": 0600 in place of the file's own 0644.
    QCOMPARE(modo(dir + "/file"), mode_t(0600));
    // Already the same file: nothing changes, no name is left behind.
    QVERIFY(files::replaceWithLink(dir + "/file", dir + "/copia").ok());
    QVERIFY(!files::replaceWithLink(dir + "/altro", dir + "/non-esiste").ok());
    // rename() does nothing when both names are already hard links to one file, and leaves both in
    // place. A temporary link has to be removed separately in that case, or it would show up here.
    QCOMPARE(altri(dir, {"copia", "file"}), QStringList());
}

void TestSostituzione::faultLeavesTheFileAsItWas()
{
    if (::geteuid() == 0)
        QSKIP("root writes in a folder without write rights");
    const QString sotto = dir + "/chiusa";
    QVERIFY(QDir().mkpath(sotto));
    scrivi(sotto + "/f", "old");
    // Without write rights on the folder no temporary can be made in it. The file itself stays
    // writable, so a fallback that overwrote it in place would succeed and be caught by the checks
    // below.
    QCOMPARE(::chmod(QFile::encodeName(sotto).constData(), 0555), 0);
    const auto e = files::replaceWhole(sotto + "/f", "new");
    ::chmod(QFile::encodeName(sotto).constData(), 0755);
    QVERIFY(!e.ok());
    QCOMPARE(e.fault().kind, esito::ErrorKind::ReadOnly);
    QCOMPARE(leggi(sotto + "/f"), QByteArray("old"));
}

void TestSostituzione::abandonedLeavesNothing()
{
    scrivi(dir + "/f", "old");
    {
        // The inner scope ends without a commit, so the destructor has to remove the temporary.
        files::Replacement r(dir + "/f");
        QVERIFY(r.open().ok());
        QVERIFY(QFileInfo::exists(r.temporaryPath()));
        QVERIFY(files::isOurTemporary(QFileInfo(r.temporaryPath()).fileName()));
        QVERIFY(r.write("half").ok());
    }
    QCOMPARE(leggi(dir + "/f"), QByteArray("old"));
    QCOMPARE(altri(dir, {"f"}), QStringList());

    // A writer that writes the temporary by its name, as a library does.
    files::Replacement r(dir + "/f");
    QVERIFY(r.open().ok());
    // Opens the same file a second time by its path and truncates it, without going through
    // write(). The commit must take what the file holds, not what was passed to the object.
    scrivi(r.temporaryPath(), "by name");
    QVERIFY(r.commit().ok());
    QCOMPARE(leggi(dir + "/f"), QByteArray("by name"));
    QCOMPARE(altri(dir, {"f"}), QStringList());

    // A name as long as a name may be still gets a temporary.
    const QString lungo = dir + "/" + QString(250, 'L') + ".pdf";
    // The name has 254 characters, where common file systems allow 255. The leading dot, the
    // marker and the six-character tail would bring the temporary to 276, so the name inside it
    // has to be cut.
    QVERIFY(files::replaceWhole(lungo, "x").ok());
    QCOMPARE(leggi(lungo), QByteArray("x"));
}

// A writer that must create the file itself (the database engine refuses one that
// exists) gets a free name with the marker; what it made there replaces the file.
void TestSostituzione::writerMakesTheFileItself()
{
    scrivi(dir + "/catalogo.xdb", "old");
    {
        files::Replacement r(dir + "/catalogo.xdb");
        // Unlike open(), this picks a name without creating the file, as the checks below confirm.
        QVERIFY(r.reserveName().ok());
        QVERIFY(files::isOurTemporary(QFileInfo(r.temporaryPath()).fileName()));
        QVERIFY(!QFileInfo::exists(r.temporaryPath()));
        // Made with 0600 on purpose: the commit has to give it the 0644 of the file it replaces.
        scrivi(r.temporaryPath(), "made by the engine", 0600);
        QVERIFY(r.commit().ok());
    }
    QCOMPARE(leggi(dir + "/catalogo.xdb"), QByteArray("made by the engine"));
    QCOMPARE(modo(dir + "/catalogo.xdb"), mode_t(0644)); // the old file's rights

    // Nothing made, or something that is not a plain file: the file stays as it was.
    files::Replacement vuota(dir + "/catalogo.xdb");
    QVERIFY(vuota.reserveName().ok());
    QVERIFY(!vuota.commit().ok());
    files::Replacement collegata(dir + "/catalogo.xdb");
    QVERIFY(collegata.reserveName().ok());
    scrivi(dir + "/altrove", "elsewhere");
    // Renaming this link into place would turn the catalogue into a link to "altrove", so the
    // commit must refuse it.
    QVERIFY(QFile::link(dir + "/altrove", collegata.temporaryPath()));
    QVERIFY(!collegata.commit().ok());
    QCOMPARE(leggi(dir + "/catalogo.xdb"), QByteArray("made by the engine"));
    QCOMPARE(leggi(dir + "/altrove"), QByteArray("elsewhere"));
    // Both refused objects are still alive here, so the failed commit itself has removed the link,
    // and only the link: "altrove" keeps its content.
    QCOMPARE(altri(dir, {"catalogo.xdb", "altrove"}), QStringList());
}

// Many files prepared before any is put in place: each one synced and closed as soon as
// it is written, renamed only at commit.
void TestSostituzione::finishedBeforeTheRename()
{
    std::vector<std::unique_ptr<files::Replacement>> pronti;
    for (int i = 0; i < 3; ++i) {
        const QString p = dir + QStringLiteral("/f%1").arg(i);
        scrivi(p, "old");
        pronti.push_back(std::make_unique<files::Replacement>(p));
        QVERIFY(pronti.back()->open().ok());
        QVERIFY(pronti.back()->write("new " + QByteArray::number(i)).ok());
        QVERIFY(pronti.back()->finishWriting().ok());
        // No descriptor stays open after finishWriting(), so the number of files prepared together
        // isn't bound by the limit on open files.
        QCOMPARE(pronti.back()->fd(), -1);
        QVERIFY(!pronti.back()->write("late").ok());
        QCOMPARE(leggi(p), QByteArray("old"));
    }
    QVERIFY(pronti[0]->commit().ok());
    QVERIFY(pronti[1]->commit().ok());
    // Destroys the objects. The third was written and finished but not committed, so its temporary
    // goes and f2 keeps the old text.
    pronti.clear(); // the third is abandoned
    QCOMPARE(leggi(dir + "/f0"), QByteArray("new 0"));
    QCOMPARE(leggi(dir + "/f1"), QByteArray("new 1"));
    QCOMPARE(leggi(dir + "/f2"), QByteArray("old"));
    QCOMPARE(altri(dir, {"f0", "f1", "f2"}), QStringList());
}

// A name is ours when it starts with a dot, holds the marker and ends in exactly six letters or
// digits. The other rows each miss one of these, because the sweep deletes whatever passes this
// test.
void TestSostituzione::temporaryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("ours");
    QTest::newRow("ours") << ".Listino.pdf.vostrel-nuovo-a1B2c3" << true;
    // The original name may be cut away entirely, leaving the marker and its tail alone.
    QTest::newRow("ours, name cut") << ".vostrel-nuovo-ZZZZZZ" << true;
    QTest::newRow("dated copy") << "Listino.pdf.201205" << false;
    QTest::newRow("backup") << "Offerta.pdf.backup" << false;
    QTest::newRow("upper case") << "listino.PDF.2024v1" << false;
    QTest::newRow("not hidden") << "Listino.pdf.vostrel-nuovo-a1B2c3" << false;
    // This tail has five characters, the next row's has seven, and the one after has six with a
    // dot among them.
    QTest::newRow("short tail") << ".Listino.pdf.vostrel-nuovo-a1B2c" << false;
    QTest::newRow("long tail") << ".Listino.pdf.vostrel-nuovo-a1B2c3d" << false;
    QTest::newRow("tail with a dot") << ".Listino.pdf.vostrel-nuovo-a1B.c3" << false;
    QTest::newRow("hidden copy") << ".Listino.pdf.vostrel-precedente" << false;
}

void TestSostituzione::temporaryNames()
{
    QFETCH(QString, name);
    QFETCH(bool, ours);
    QCOMPARE(files::isOurTemporary(name), ours);
}

void TestSostituzione::sweepTakesOnlyOurs()
{
    // Names that people give to their own copies; the sweep must leave them all with their
    // content.
    const QStringList utente = {"X.pdf.201205",     "X.PDF.backup",      "X.pdf.bak",  "X.pdf.old",
                                "Listino.pdf.tmp1", ".X.pdf.precedente", "Listino.pdf"};
    for (const QString& n : utente)
        scrivi(dir + "/" + n, "user");
    // Kept open through the sweep, so one of the temporaries belongs to a living object. The sweep
    // goes by name and takes that one as well.
    files::Replacement lasciato(dir + "/Listino.pdf");
    QVERIFY(lasciato.open().ok());
    scrivi(dir + "/.Altro.pdf.vostrel-nuovo-Qq9zZ0", "left by a kill");
    QVERIFY(QDir().mkpath(dir + "/.Cartella.vostrel-nuovo-abcdef")); // a folder is never ours
    const QString temporaneo = QFileInfo(lasciato.temporaryPath()).fileName();

    // Only one file's temporaries, when asked.
    QCOMPARE(files::removeOurTemporaries(dir, "Altro.pdf"), 1);
    QVERIFY(QFileInfo::exists(dir + "/" + temporaneo));
    // Put back because the call limited to Altro.pdf has just removed it. The full sweep then
    // counts 2: this file and the temporary of "lasciato", but not the folder with a matching
    // name.
    scrivi(dir + "/.Altro.pdf.vostrel-nuovo-Qq9zZ0", "left by a kill");
    QCOMPARE(files::removeOurTemporaries(dir), 2);
    QStringList restano = utente;
    restano << ".Cartella.vostrel-nuovo-abcdef";
    QCOMPARE(altri(dir, restano), QStringList());
    for (const QString& n : utente)
        QCOMPARE(leggi(dir + "/" + n), QByteArray("user"));
    QVERIFY(!QFileInfo::exists(dir + "/" + temporaneo));
}

void TestSostituzione::sweepNeverFollowsALink()
{
    // Outside the folder: a file and a folder holding a name of ours.
    const QString fuori = dir + "/fuori";
    scriviIn(fuori + "/.dato.vostrel-nuovo-abcdef", "someone else's");
    QVERIFY(QDir().mkpath(dir + "/prog/sotto/giu"));
    // In the folder: a link and a FIFO under names of ours, a link to the outside folder.
    QVERIFY(QFile::link(fuori + "/.dato.vostrel-nuovo-abcdef", dir + "/prog/.a.vostrel-nuovo-abcdef"));
    // Opening a FIFO to read waits for a writer, so a sweep that opened what it finds could hang
    // here; the name must be passed over because of its type.
    QCOMPARE(::mkfifo(QFile::encodeName(dir + "/prog/.b.vostrel-nuovo-abcdef").constData(), 0600), 0);
    QVERIFY(QFile::link(fuori, dir + "/prog/esterna"));
    QVERIFY(QFile::link(fuori, dir + "/prog/sotto/esterna"));
    scriviIn(dir + "/prog/.c.vostrel-nuovo-abcdef", "ours");
    scriviIn(dir + "/prog/sotto/giu/.d.vostrel-nuovo-abcdef", "ours");

    QCOMPARE(files::removeOurTemporaries(dir + "/prog/esterna"), 0); // a folder that is a link
    // A trailing slash makes the system resolve the link to its target, so this spelling must be
    // caught too. The last argument is the folder that the path has to stay below.
    QCOMPARE(files::removeOurTemporaries(dir + "/prog/esterna/", QString(), dir + "/prog"), 0);
    // Only .c counts: .a is a link, .b a FIFO, and .d lies in a subfolder that this call doesn't
    // enter.
    QCOMPARE(files::removeOurTemporaries(dir + "/prog"), 1);
    QCOMPARE(altri(dir + "/prog", {"sotto", "esterna", ".a.vostrel-nuovo-abcdef", ".b.vostrel-nuovo-abcdef"}),
             QStringList());
    scriviIn(dir + "/prog/.c.vostrel-nuovo-abcdef", "ours");
    // Two files: .c, written again just above, and .d two folders down. The links named "esterna"
    // at both levels are not entered, or the file outside would be counted and lost.
    QCOMPARE(files::removeOurTemporariesBelow(dir + "/prog"), 2);
    QVERIFY(!QFileInfo::exists(dir + "/prog/sotto/giu/.d.vostrel-nuovo-abcdef"));
    QVERIFY(QFileInfo(dir + "/prog/.a.vostrel-nuovo-abcdef").isSymLink());
    QCOMPARE(leggi(fuori + "/.dato.vostrel-nuovo-abcdef"), QByteArray("someone else's"));
    QCOMPARE(files::removeOurTemporariesBelow(dir + "/prog/esterna"), 0);
    QCOMPARE(leggi(fuori + "/.dato.vostrel-nuovo-abcdef"), QByteArray("someone else's"));
}

void TestSostituzione::removeTreeNeverCrossesALink_data()
{
    // Each layout below dir/prog; dir/fuori is a folder elsewhere with files of its own.
    QTest::addColumn<QString>("posa");        // what to lay out (see below)
    QTest::addColumn<QString>("via");         // the path removed, below dir/prog
    QTest::addColumn<bool>("dentro");         // reached below dir/prog only, never through a link
    QTest::addColumn<bool>("riuscita");       // the removal says it succeeded
    QTest::addColumn<QStringList>("restano"); // what stays in dir/prog
    QTest::newRow("link at the top") << "link-top"
                                     << "Temp" << false << true << QStringList{};
    // With the slash the path would resolve to the outside folder; the link itself has to go and
    // the folder's content has to stay.
    QTest::newRow("link at the top, named with a slash") << "link-top"
                                                         << "Temp/" << true << true << QStringList{};
    QTest::newRow("links inside") << "link-inside"
                                  << "Temp" << true << true << QStringList{};
    QTest::newRow("dangling links") << "dangling"
                                    << "Temp" << false << true << QStringList{};
    QTest::newRow("a dangling link at the top") << "dangling-top"
                                                << "Temp" << true << true << QStringList{};
    QTest::newRow("nested, read-only and closed folders") << "nested"
                                                          << "Temp" << false << true << QStringList{};
    QTest::newRow("nothing there") << "none"
                                   << "Temp" << true << true << QStringList{};
    // The path leads through the link Temp to a folder that exists outside. With the limit set the
    // removal must fail and leave the link in place.
    QTest::newRow("a link on the way") << "link-top"
                                       << "Temp/.ripristino" << true << false << QStringList{"Temp"};
    // The same path without the limit: the link on the way is followed, so the outside .ripristino
    // really is removed, while the link Temp stays.
    QTest::newRow("a link on the way, not asked") << "link-top"
                                                  << "Temp/.ripristino" << false << true << QStringList{"Temp"};
    QTest::newRow("a file at the top") << "file-top"
                                       << "Temp" << true << true << QStringList{};
}

void TestSostituzione::removeTreeNeverCrossesALink()
{
    QFETCH(QString, posa);
    QFETCH(QString, via);
    QFETCH(bool, dentro);
    QFETCH(bool, riuscita);
    QFETCH(QStringList, restano);
    const QString prog = dir + "/prog";
    const QString fuori = dir + "/fuori";
    QVERIFY(QDir().mkpath(prog));
    scriviIn(fuori + "/a.txt", "a");
    scriviIn(fuori + "/sub/b.txt", "b");
    scriviIn(fuori + "/.ripristino/1", "c");
    scriviIn(fuori + "/sola-lettura", "r", 0444);
    const QString temp = prog + "/Temp";
    if (posa == "link-top") {
        QVERIFY(QFile::link(fuori, temp));
    } else if (posa == "link-inside") {
        scriviIn(temp + "/scaricato.zip", "z");
        QVERIFY(QFile::link(fuori, temp + "/cartella"));
        QVERIFY(QDir().mkpath(temp + "/sub"));
        QVERIFY(QFile::link(fuori + "/a.txt", temp + "/sub/file"));
    } else if (posa == "dangling") {
        QVERIFY(QDir().mkpath(temp + "/sub"));
        QVERIFY(QFile::link(dir + "/non-esiste", temp + "/sub/rotto"));
    } else if (posa == "dangling-top") {
        QVERIFY(QFile::link(dir + "/non-esiste", temp));
    } else if (posa == "nested") {
        scriviIn(temp + "/a/b/c/d/e.txt", "e", 0444);
        scriviIn(temp + "/a/f.txt", "f", 0400);
        QVERIFY(QFile::link(fuori, temp + "/a/b/c/fuori"));
        // Rights are taken from the innermost folder outwards, because a closed outer folder would
        // block the way to the inner ones. Mode 0 can be neither listed nor entered, 0555 lets no
        // entry be removed and 0300 can't be listed, so the removal has to open each folder before
        // emptying it.
        QCOMPARE(::chmod(QFile::encodeName(temp + "/a/b/c").constData(), 0), 0);
        QCOMPARE(::chmod(QFile::encodeName(temp + "/a/b").constData(), 0555), 0);
        QCOMPARE(::chmod(QFile::encodeName(temp + "/a").constData(), 0300), 0);
    } else if (posa == "file-top") {
        scriviIn(temp, "t");
    }

    // An empty second argument sets no limit on where the path may lead.
    const auto e = files::removeTree(prog + "/" + via, dentro ? prog : QString());
    QCOMPARE(e.ok(), riuscita);
    if (!riuscita)
        QVERIFY2(e.fault().text.contains("symbolic link"), qPrintable(e.fault().text));
    QCOMPARE(altri(prog, restano), QStringList());
    // The folder elsewhere is as it was, whatever the removal came to (but for the
    // one row that asks for it by a path through the link).
    QCOMPARE(leggi(fuori + "/a.txt"), QByteArray("a"));
    QCOMPARE(leggi(fuori + "/sub/b.txt"), QByteArray("b"));
    QCOMPARE(leggi(fuori + "/sola-lettura"), QByteArray("r"));
    // Left out for the row that reaches .ripristino through the link without a limit, since that
    // removal takes this file.
    if (riuscita && dentro)
        QCOMPARE(leggi(fuori + "/.ripristino/1"), QByteArray("c"));
}

void TestSostituzione::removeFileNeverCrossesALink()
{
    const QString prog = dir + "/prog";
    const QString fuori = dir + "/fuori";
    scriviIn(fuori + "/12.JPG", "someone else's");
    // Read-only on purpose: deleting a file needs write rights on its folder, not on the file.
    scriviIn(prog + "/Img/Front/12.JPG", "ours", 0444);
    QVERIFY(QFile::link(fuori, prog + "/Img/Thumb"));
    QVERIFY(QFile::link(fuori + "/12.JPG", prog + "/Img/Profili"));

    QVERIFY(files::removeFile(prog + "/Img/Front/12.JPG", prog).ok());
    QVERIFY(!QFileInfo::exists(prog + "/Img/Front/12.JPG"));
    // A missing file counts as removed, and so does one in a folder that doesn't exist (next
    // line), so callers needn't check first.
    QVERIFY(files::removeFile(prog + "/Img/Front/12.JPG", prog).ok()); // nothing there
    QVERIFY(files::removeFile(prog + "/Img/Nuova/12.JPG", prog).ok());
    // Thumb is a link to the outside folder, which does hold a 12.JPG, so a removal that followed
    // it would succeed and delete someone else's file.
    const auto e = files::removeFile(prog + "/Img/Thumb/12.JPG", prog);
    QVERIFY(!e.ok());
    // ELOOP is also what open() reports when O_NOFOLLOW meets a symbolic link.
    QCOMPARE(e.fault().code, ELOOP);
    QVERIFY(!files::removeFile(prog + "/Img/Front", prog).ok()); // a folder is no file
    QVERIFY(QFileInfo(prog + "/Img/Front").isDir());
    QVERIFY(files::removeFile(prog + "/Img/Profili", prog).ok()); // a link goes as a link
    QVERIFY(!QFileInfo(prog + "/Img/Profili").isSymLink());
    QCOMPARE(leggi(fuori + "/12.JPG"), QByteArray("someone else's"));
}

// Each row names the step at which the child dies and the content the file must then have. The
// change comes with the rename: before it the old text is whole, after it the new one.
void TestSostituzione::killAtEachStep_data()
{
    QTest::addColumn<QString>("punto");
    QTest::addColumn<QByteArray>("atteso");
    QTest::newRow("written, not synced") << "sostituzione:scritto" << QByteArray("old");
    QTest::newRow("synced, not renamed") << "sostituzione:rinomina" << QByteArray("old");
    // The folder is not yet synced, but killing a process doesn't lose what the kernel already
    // holds, so the new name is visible at once.
    QTest::newRow("renamed, folder not synced") << "sostituzione:rinominato" << QByteArray("the new text");
    QTest::newRow("no kill") << "" << QByteArray("the new text");
}

void TestSostituzione::killAtEachStep()
{
    QFETCH(QString, punto);
    QFETCH(QByteArray, atteso);
    const QString p = dir + "/doc.pdf";
    scrivi(p, "old");
    QProcess figlio;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the child gets this variable, so the test process itself is not interrupted. An empty
    // value lets the child run to its end.
    env.insert("VOSTREL_PROVA_INTERRUZIONE", punto);
    figlio.setProcessEnvironment(env);
    // Starts this same executable; main() sees the switch and calls figlio() instead of running
    // the tests.
    figlio.start(QCoreApplication::applicationFilePath(), {"--sostituisci", p, "the new text"});
    QVERIFY(figlio.waitForFinished(60000));
    // CrashExit means that the child was ended by a signal. Without this check a child that ran to
    // its end unharmed could pass for a killed one in the "renamed" row.
    if (punto.isEmpty())
        QCOMPARE(figlio.exitCode(), 0);
    else
        QCOMPARE(figlio.exitStatus(), QProcess::CrashExit);
    QCOMPARE(leggi(p), atteso);
    // What the kill left is only ever our temporary, and the sweep takes it.
    files::removeOurTemporaries(dir);
    // The sweep runs first, so a name still here would be one that isOurTemporary() doesn't
    // recognise and that would pile up after each interrupted run.
    QCOMPARE(altri(dir, {"doc.pdf"}), QStringList());
}

int main(int argc, char** argv)
{
    // Handled before Qt Test sees the arguments, since it would reject the unknown switch, and
    // before the application object is made, which the child doesn't need.
    if (argc > 1 && qstrcmp(argv[1], "--sostituisci") == 0)
        return figlio(argc, argv);
    QCoreApplication app(argc, argv);
    TestSostituzione t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_sostituzione.moc"

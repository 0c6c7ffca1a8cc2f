// What the programs make in a folder a group shares (set-group-id, the group may write)
// gives the group what the launcher's permission step gives it, whatever the umask; in
// any other folder the rights stay the umask's. The process's own group stands in for
// the catalogue users' group.

#include "platform/files_gruppo.h"
#include "platform/sostituzione.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

mode_t modo(const QString& p)
{
    struct stat st {};
    ::lstat(QFile::encodeName(p).constData(), &st);
    return st.st_mode & 07777;
}

} // namespace

class TestGruppo : public QObject {
    Q_OBJECT
private slots:
    void init() { umaskPrima = ::umask(022); }
    void cleanup() { ::umask(umaskPrima); }
    void creatori_data();
    void creatori();
    void soloIlGruppoDellaCartella();
    void collegamentoLasciato();

private:
    mode_t umaskPrima = 022;
};

void TestGruppo::creatori_data()
{
    QTest::addColumn<uint>("cartella");  // the rights of the folder things are made in
    QTest::addColumn<uint>("file");      // a new file's, replaced whole
    QTest::addColumn<uint>("programma"); // a program put in place with its own rights (0755)
    QTest::addColumn<uint>("copia");     // a copy of a file of 0600
    QTest::addColumn<uint>("sotto");     // a folder made below it
    QTest::newRow("shared") << 02770u << 0664u << 0775u << 0660u << 02775u;
    QTest::newRow("not set-group-id") << 0770u << 0644u << 0755u << 0600u << 0755u;
    QTest::newRow("the group may not write") << 02750u << 0644u << 0755u << 0600u << 02755u;
}

void TestGruppo::creatori()
{
    QFETCH(uint, cartella);
    QFETCH(uint, file);
    QFETCH(uint, programma);
    QFETCH(uint, copia);
    QFETCH(uint, sotto);
    QTemporaryDir tmp;
    const QString c = tmp.filePath("Vostrel");
    QVERIFY(QDir().mkdir(c));
    QVERIFY(::chmod(QFile::encodeName(c).constData(), mode_t(cartella)) == 0);

    QVERIFY(files::replaceWhole(c + "/nuovo.txt", "x").ok());
    QCOMPARE(modo(c + "/nuovo.txt"), mode_t(file));

    files::Replacement r(c + "/Update");
    r.setExactMode(0755);
    QVERIFY(r.open().ok());
    QVERIFY(r.write("program").ok());
    QVERIFY(r.commit().ok());
    QCOMPARE(modo(c + "/Update"), mode_t(programma));

    const QString fonte = tmp.filePath("fonte");
    QVERIFY(files::replaceWhole(fonte, "y", 0600).ok());
    QVERIFY(files::replaceWithCopy(c + "/copia", fonte).ok());
    QCOMPARE(modo(c + "/copia"), mode_t(copia));

    // Every folder on the way, and a file a library wrote in place by its name.
    QVERIFY(files::makePath(c + "/Img/Front"));
    QCOMPARE(modo(c + "/Img"), mode_t(sotto));
    QCOMPARE(modo(c + "/Img/Front"), mode_t(sotto));
    QVERIFY(files::makePath(c + "/Img/Front"));
    QFile f(c + "/Img/Front/a.jpg");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QVERIFY(files::shareMade(f.fileName()));
    QCOMPARE(modo(f.fileName()), mode_t(file));
}

void TestGruppo::soloIlGruppoDellaCartella()
{
    // A file that does not belong to the folder's group is never given that group's rights.
    QTemporaryDir tmp;
    QVERIFY(::chmod(QFile::encodeName(tmp.path()).constData(), 02770) == 0);
    QCOMPARE(files::modeForNew(tmp.path(), 0644, ::getegid()), mode_t(0664));
    QCOMPARE(files::modeForNew(tmp.path(), 0644, ::getegid() + 1), mode_t(0644));
    QCOMPARE(files::modeForNew(tmp.path() + "/nessuna", 0644, ::getegid()), mode_t(0644));
}

void TestGruppo::collegamentoLasciato()
{
    QTemporaryDir tmp;
    const QString c = tmp.filePath("Vostrel");
    QVERIFY(QDir().mkdir(c));
    QVERIFY(::chmod(QFile::encodeName(c).constData(), 02770) == 0);
    const QString fuori = tmp.filePath("fuori.txt");
    QVERIFY(files::replaceWhole(fuori, "z", 0600).ok());
    QVERIFY(QFile::link(fuori, c + "/collegamento"));
    QVERIFY(files::shareMade(c + "/collegamento"));
    QCOMPARE(modo(fuori), mode_t(0600));
    // A folder already there (through a link, too) is left as it is.
    QVERIFY(QFile::link(tmp.path(), c + "/altrove"));
    QVERIFY(!files::makeFolder(c + "/altrove"));
    QVERIFY(files::makePath(c + "/altrove/Vostrel"));
    QCOMPARE(modo(tmp.path()), mode_t(0700));
}

QTEST_MAIN(TestGruppo)
#include "test_gruppo.moc"

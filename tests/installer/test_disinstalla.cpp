// The uninstaller's job and window, and the permission step's group rights.

#include "finti.h"
#include "installer/ambiente.h"
#include "installer/disinstallazione.h"
#include "installer/ui/principale.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Creates the parent folders first, because opening a file for writing does not. A failed QVERIFY
// returns from this helper only, so the calling test goes on with the failure already recorded.
void scrivi(const QString& percorso)
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Lists hidden entries too, so a leftover with a dot name would show up in the comparisons.
// Sorting by name puts capitals before small letters, and the expected lists follow that order.
QStringList elenco(const QString& cartella)
{
    return QDir(cartella).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Uses lstat, so a link reports its own mode and not its target's. The result also holds the file
// type bits, which callers mask off with 07777 or 07.
mode_t modo(const QString& p)
{
    struct stat st;
    ::lstat(QFile::encodeName(p).constData(), &st);
    return st.st_mode;
}

} // namespace

// QtTest runs init() before each test and each data row, and it clears only the installation
// folder. Whatever a test writes elsewhere under tmp, such as fuori or altra, is still there for
// the next one.
class TestDisinstalla : public QObject {
    Q_OBJECT
private slots:
    void init();
    void annulla();
    void okEliminaLeCartelleEAvviaLoUninstaller();
    void okSenzaCartelleDati();
    void diceCosaResta();
    void nonAttraversaCollegamenti();
    void rifiutaCartelleCheNonSonoInstallazioni_data();
    void rifiutaCartelleCheNonSonoInstallazioni();
    void finestra();
    void permessiDelGruppo();

private:
    QTemporaryDir tmp;
    // The blank in this path, set in init(), shows whether a path is passed on whole or split into
    // several arguments.
    QString cartella;
    finti::Tutti f;
};

void TestDisinstalla::init()
{
    // Destroyed and rebuilt in place, so no queued answer or recorded start leaks in from the
    // previous test. The two lines belong together: the member must hold a live object again when
    // the test class is destroyed.
    f.~Tutti();
    new (&f) finti::Tutti();
    cartella = tmp.path() + "/Vostrel prova";
    QDir(cartella).removeRecursively();
    // The program file makes the folder pass as an installation; without it disinstalla refuses,
    // as the refusal rows show.
    scrivi(cartella + "/Tessaro02");
    scrivi(cartella + "/ST6UNST.LOG");
    // The uninstaller is expected in this system folder, hence cartella + "/st6unst" further down.
    f.sistema.cartella = cartella;
}

void TestDisinstalla::annulla()
{
    scrivi(cartella + "/DB/CatalogoZT.xdb");
    // Answers are queued before the call, since the question is asked and answered inside it.
    f.domande.risposte.enqueue(false);
    QVERIFY(!installer::disinstalla(cartella, f.ambiente()));
    QCOMPARE(f.domande.domande, QStringList{installer::domandaUninstall()});
    QCOMPARE(f.domande.pulsanti.at(0), installer::Pulsanti::OkAnnulla);
    QCOMPARE(f.domande.icone.at(0), installer::Icona::Nessuna);
    QVERIFY(QFileInfo::exists(cartella + "/DB/CatalogoZT.xdb"));
    QVERIFY(f.avvio.avviati.isEmpty());
}

void TestDisinstalla::okEliminaLeCartelleEAvviaLoUninstaller()
{
    for (const char* c : {"Img/Front", "DB", "IMMAGINI", "STAMPE", "DLL", "BACKUP", "TEMP"})
        scrivi(cartella + "/" + c + "/a.txt");
    // On Unix, removing a file depends on write permission for its folder, not for the file, so
    // this one must go as well.
    QFile::setPermissions(cartella + "/DB/a.txt", QFileDevice::ReadOwner);
    // Not one of the data folders, so it has to survive.
    scrivi(cartella + "/Mie/lista.txt");
    f.domande.risposte.enqueue(true);
    QVERIFY(installer::disinstalla(cartella, f.ambiente()));
    // The log stays along with the program, because the uninstaller started next is given its
    // path.
    QCOMPARE(elenco(cartella), (QStringList{"Mie", "ST6UNST.LOG", "Tessaro02"}));
    QCOMPARE(f.avvio.avviati.size(), 1);
    QCOMPARE(f.avvio.avviati.at(0).programma, cartella + "/st6unst");
    QCOMPARE(f.avvio.avviati.at(0).argomenti, (QStringList{"-n", cartella + "/ST6UNST.LOG"}));
    QCOMPARE(f.avvio.avviati.at(0).finestra, installer::Finestra::Massimizzata);
}

void TestDisinstalla::okSenzaCartelleDati()
{
    // Missing data folders are no failure: the listing is unchanged and the uninstaller starts all
    // the same.
    f.domande.risposte.enqueue(true);
    QVERIFY(installer::disinstalla(cartella, f.ambiente()));
    QCOMPARE(elenco(cartella), (QStringList{"ST6UNST.LOG", "Tessaro02"}));
    QCOMPARE(f.avvio.avviati.size(), 1);
}

void TestDisinstalla::nonAttraversaCollegamenti()
{
    // Data folders that are links, or hold links, to a folder elsewhere: only the links go.
    const QString fuori = tmp.path() + "/fuori";
    scrivi(fuori + "/prezioso.txt");
    // Reached through the Mie link, which is not a data folder and must itself remain. The dot
    // name is visible to elenco only because it asks for hidden entries.
    scrivi(fuori + "/sub/.dato.vostrel-nuovo-abcdef");
    QFile::setPermissions(fuori + "/prezioso.txt", QFileDevice::ReadOwner);
    scrivi(cartella + "/DB/CatalogoZT.xdb");
    QVERIFY(QFile::link(fuori, cartella + "/DB/altrove"));
    QVERIFY(QFile::link(fuori, cartella + "/IMMAGINI"));
    // Spelled Temp here and TEMP in the earlier test; both must go, so letter case does not
    // decide.
    QVERIFY(QDir().mkpath(cartella + "/Temp/a/b"));
    QVERIFY(QFile::link(fuori + "/prezioso.txt", cartella + "/Temp/a/b/file"));
    QVERIFY(QFile::link(fuori + "/sub", cartella + "/Mie"));
    f.domande.risposte.enqueue(true);
    QVERIFY(installer::disinstalla(cartella, f.ambiente()));
    QCOMPARE(elenco(cartella), (QStringList{"Mie", "ST6UNST.LOG", "Tessaro02"}));
    QCOMPARE(elenco(fuori), (QStringList{"prezioso.txt", "sub"}));
    QCOMPARE(elenco(fuori + "/sub"), QStringList{".dato.vostrel-nuovo-abcdef"});
    QVERIFY(QFileInfo(fuori + "/prezioso.txt").isFile());
}

void TestDisinstalla::rifiutaCartelleCheNonSonoInstallazioni_data()
{
    // CASA, ALTRA and FRANCESE are replaced in the test by folders under tmp; "/" and "Vostrel"
    // are passed as they stand.
    QTest::addColumn<QString>("dove");
    QTest::addColumn<QString>("inizio"); // the refusal's first words: its language
    QTest::newRow("root") << "/"
                          << "The folder";
    QTest::newRow("home") << "CASA"
                          << "The folder";
    QTest::newRow("a folder without the program") << "ALTRA"
                                                  << "The folder";
    QTest::newRow("relative") << "Vostrel"
                              << "The folder";
    // A French installation's key file: the refusal speaks French.
    QTest::newRow("a French folder without the program") << "FRANCESE"
                                                         << "Le dossier";
}

void TestDisinstalla::rifiutaCartelleCheNonSonoInstallazioni()
{
    QFETCH(QString, dove);
    QFETCH(QString, inizio);
    const QByteArray casaPrima = qgetenv("HOME");
    const QString casa = tmp.path() + "/casa";
    scrivi(casa + "/DB/x");
    // The home folder holds the program too, so it can only be refused for being the home folder.
    scrivi(casa + "/Tessaro02");
    const QString altra = tmp.path() + "/altra";
    scrivi(altra + "/DB/x");
    if (dove == "CASA") {
        qputenv("HOME", casa.toLocal8Bit());
        dove = casa;
    } else if (dove == "ALTRA") {
        dove = altra;
    } else if (dove == "FRANCESE") {
        dove = altra;
        // This file outlives the row, because init() does not clear altra. The French row must
        // therefore come after the ALTRA row, which expects English.
        QFile cfg(altra + "/Vostrel.cfg");
        QVERIFY(cfg.open(QIODevice::WriteOnly));
        cfg.write("\xEF\xBB\xBF@Application.Name : Vostrel_FRA\r\n");
    }
    const bool avviato = installer::disinstalla(dove, f.ambiente());
    // Restored before the first check, since a failing QVERIFY returns at once and would leave the
    // changed HOME to later tests.
    qputenv("HOME", casaPrima);
    QVERIFY(!avviato);
    QCOMPARE(f.domande.avvisi, QStringList{installer::rifiutoUninstall(dove)});
    QVERIFY2(f.domande.avvisi.first().startsWith(inizio), qPrintable(f.domande.avvisi.first()));
    // The refusal comes before any question, so no answer was queued.
    QVERIFY(f.domande.domande.isEmpty());
    QVERIFY(f.avvio.avviati.isEmpty());
    QVERIFY(QFileInfo::exists(casa + "/DB/x"));
    QVERIFY(QFileInfo::exists(altra + "/DB/x"));
}

// A data folder that cannot be deleted whole stays, the next ones go, the uninstaller
// still starts, and the user is told which one stayed and why. A file system mounted
// inside it keeps it (the test mounts one, as root).
void TestDisinstalla::diceCosaResta()
{
    if (::getuid() != 0)
        QSKIP("needs root: a mounted file system keeps the folder");
    scrivi(cartella + "/DB/CatalogoZT.xdb");
    scrivi(cartella + "/Img/Front/a.jpg");
    scrivi(cartella + "/Vostrel.cfg"); // speaks no language: English
    QVERIFY(QDir().mkpath(cartella + "/Img/Montato"));
    QProcess monta;
    monta.start("mount", {"-t", "tmpfs", "-o", "size=1M", "tmpfs", cartella + "/Img/Montato"});
    if (!monta.waitForFinished(10000) || monta.exitCode() != 0)
        QSKIP("tmpfs cannot be mounted here");
    f.domande.risposte.enqueue(true);
    const bool avviato = installer::disinstalla(cartella, f.ambiente());
    // Unmounted before the checks, because a failed one would return and leave the mount blocking
    // the cleanup of tmp. The -l option detaches it even while it is in use.
    QProcess::execute("umount", {"-l", cartella + "/Img/Montato"});
    QVERIFY(avviato);
    QVERIFY(!QFileInfo::exists(cartella + "/DB"));
    // Front was deleted although its parent could not be: removal goes as far as it can.
    QCOMPARE(elenco(cartella + "/Img"), QStringList{"Montato"});
    QCOMPARE(f.domande.avvisi.size(), 1);
    QVERIFY2(f.domande.avvisi.first().startsWith("These data folders could not be deleted entirely:\n" + cartella
                                                 + "/Img"),
             qPrintable(f.domande.avvisi.first()));
    QCOMPARE(f.avvio.avviati.size(), 1);
}

void TestDisinstalla::finestra()
{
    scrivi(cartella + "/DB/x");
    int fine = 0;
    // The counter is declared before the window, so the reference held by the callback stays valid
    // for the window's whole life.
    installer::Principale w(cartella, f.ambiente(), [&fine] { ++fine; });
    QCOMPARE(w.objectName(), QString("Principale"));
    QCOMPARE(w.windowTitle(), QString("UNINSTALL"));
    f.domande.risposte.enqueue(true);
    w.Form_Load();
    QVERIFY(w.isVisible());
    // Masked rather than compared, since the state may carry other flags as well.
    QVERIFY(w.windowState() & Qt::WindowMaximized);
    QCOMPARE(fine, 1);
    QVERIFY(!QFileInfo::exists(cartella + "/DB"));
    QCOMPARE(f.avvio.avviati.size(), 1);
}

void TestDisinstalla::permessiDelGruppo()
{
    // The group of this process stands in for the catalogue users' group.
    const struct group* g = ::getgrgid(::getgid());
    // Null when the group id has no entry in the group database. Using the process's own group
    // lets the owner assign it without being root.
    QVERIFY(g);
    scrivi(cartella + "/DB/CatalogoZT.xdb");
    scrivi(cartella + "/Update");
    QFile::setPermissions(cartella + "/Update",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QFile::setPermissions(cartella + "/DB/CatalogoZT.xdb", QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    ::chmod(QFile::encodeName(cartella + "/DB").constData(), 0700);
    const QString fuori = tmp.path() + "/fuori.txt";
    scrivi(fuori);
    ::chmod(QFile::encodeName(fuori).constData(), 0600);
    QVERIFY(QFile::link(fuori, cartella + "/collegamento"));

    // The umask decided these bits when the folder was made, so they are measured instead of
    // assumed.
    const mode_t altriPrima = modo(cartella) & 07;
    installer::PermessiGruppo p(QString::fromLocal8Bit(g->gr_name));
    QVERIFY(p.concedi(cartella));
    // DB goes from 0700 to 02770: the group gets the owner's rights, and the set-group-ID bit
    // makes new entries inherit the folder's group.
    QCOMPARE(modo(cartella + "/DB") & 07777, mode_t(02770));
    // From 0600 to 0660: no execute right appears, whereas Update goes from 0700 to 0770 because
    // its owner had one.
    QCOMPARE(modo(cartella + "/DB/CatalogoZT.xdb") & 07777, mode_t(0660));
    QCOMPARE(modo(cartella + "/Update") & 07777, mode_t(0770));
    // Never to everyone, never through a link.
    QCOMPARE(modo(cartella) & 07, altriPrima);
    QCOMPARE(modo(cartella + "/DB") & 07, mode_t(0));
    // Following the link would have turned 0600 into 0660.
    QCOMPARE(modo(fuori) & 07777, mode_t(0600));

    // An unknown group name is reported by a false result.
    QVERIFY(!installer::PermessiGruppo(QStringLiteral("nessun-gruppo-cosi")).concedi(cartella));
}

// The window test needs a GUI application object, which the guiless variant would not create.
QTEST_MAIN(TestDisinstalla)
#include "test_disinstalla.moc"

// The launcher's language choice, reader installers and close step, on temporary
// folders with recorded programs and scripted answers.

#include "finti.h"
#include "installer/cartelle.h"
#include "installer/lanciatore.h"
#include "installer/lingue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using installer::Finestra;

namespace {

// Opening with WriteOnly empties an existing file, so a test can write the same path again and
// find only the new text.
void scrivi(const QString& percorso, const QByteArray& testo = "x")
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(testo);
}

QStringList elenco(const QString& cartella)
{
    return QDir(cartella).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

} // namespace

// Each test and data row starts from an empty temporary tree, since init() clears all of it. Tests
// register an installation in percorsi.voci, queue answers in domande.risposte, and then read what
// avvio, domande and permessi recorded.
class TestLanciatore : public QObject {
    Q_OBJECT
private slots:
    void init();
    void senzaInstallazioneAvviaIlSetup();
    void supportoNellaRadice();
    void installazioneRegistrata_data();
    void installazioneRegistrata();
    void noNonCambiaNulla();
    void siEliminaLeSetteCartelleEAvviaLoUninstaller();
    void cartellaCheNonEInstallazione_data();
    void cartellaCheNonEInstallazione();
    void collegamentoNonSeguito();
    void lettore();
    void permessi();
    void posizioniEvidenziazione();
    void linguaInstallata();

private:
    QTemporaryDir tmp;
    QString media;
    QString installata; // an earlier installation, with a blank in its path
    finti::Tutti f;
};

void TestLanciatore::init()
{
    QVERIFY(tmp.isValid());
    // Destroyed and rebuilt in place, which drops the registered paths, queued answers and
    // recorded starts of the previous test. Nothing may use the member between these two lines.
    f.~Tutti();
    new (&f) finti::Tutti();
    media = tmp.path() + "/media";
    installata = tmp.path() + "/Program Files/Vostrel";
    // This removes the temporary folder itself as well, so it has to come before the mkpath and
    // scrivi calls, which create it again.
    QDir(tmp.path()).removeRecursively();
    QDir().mkpath(media);
    scrivi(media + "/Permission.sh", "exit 0\n");
    scrivi(installata + "/Tessaro02");
    scrivi(installata + "/ST6UNST.LOG");
}

void TestLanciatore::senzaInstallazioneAvviaIlSetup()
{
    installer::Lanciatore l(media, f.ambiente());
    l.AvviaSetup("TED");
    // The same choice twice must read both entries again and start the setup again: the launcher
    // may not remember the first outcome.
    l.AvviaSetup("TED");
    // Tessaro.exe is looked up first, and Tessaro02.exe only matters when the first has no entry.
    // With neither registered, both names are read on each choice.
    QCOMPARE(f.percorsi.letti, (QStringList{"Tessaro.exe", "Tessaro02.exe", "Tessaro.exe", "Tessaro02.exe"}));
    QCOMPARE(f.avvio.avviati.size(), 2);
    for (const finti::Avviato& a : f.avvio.avviati) {
        QCOMPARE(a.programma, media + "/TED/CZT/Setup");
        QVERIFY(a.argomenti.isEmpty());
        QCOMPARE(a.finestra, Finestra::Massimizzata);
    }
    QVERIFY(f.domande.domande.isEmpty());
}

void TestLanciatore::supportoNellaRadice()
{
    // Root already ends in a separator, so plain joining would give "//ITA/CZT/Setup". The media
    // path with a trailing slash below must likewise yield a single one.
    installer::Lanciatore radice("/", f.ambiente());
    radice.AvviaSetup("ITA");
    installer::Lanciatore conBarra(media + "/", f.ambiente());
    conBarra.AvviaSetup("ENG");
    QCOMPARE(f.avvio.avviati.at(0).programma, QString("/ITA/CZT/Setup"));
    QCOMPARE(f.avvio.avviati.at(1).programma, media + "/ENG/CZT/Setup");
}

void TestLanciatore::installazioneRegistrata_data()
{
    // An empty cell means the entry is not registered. The words in capitals stand for folders
    // that the test builds, as a data function runs before init() has prepared the tree for its
    // row.
    QTest::addColumn<QString>("vecchia"); // Tessaro.exe
    QTest::addColumn<QString>("nuova");   // Tessaro02.exe
    QTest::addColumn<QString>("domanda");
    QTest::addColumn<QString>("codice");
    QTest::newRow("only Tessaro02.exe") << ""
                                        << "NUOVA" << installer::lingua("SPA")->domanda << "SPA";
    QTest::newRow("only Tessaro.exe") << "VECCHIA"
                                      << "" << installer::lingua("ITA")->domanda << "ITA";
    // Both registered: Tessaro.exe decides (its folder holds the other installation).
    QTest::newRow("both") << "VECCHIA"
                          << "ALTRA" << installer::lingua("FRA")->domanda << "FRA";
}

void TestLanciatore::installazioneRegistrata()
{
    QFETCH(QString, vecchia);
    QFETCH(QString, nuova);
    QFETCH(QString, domanda);
    QFETCH(QString, codice);
    const QString altra = tmp.path() + "/altra";
    scrivi(altra + "/Tessaro02");
    QDir().mkpath(altra + "/DB");
    QDir().mkpath(installata + "/DB");
    const QString anziana = tmp.path() + "/anziana";
    // This installation holds Tessaro and no Tessaro02, and still has to be accepted as one.
    scrivi(anziana + "/Tessaro");
    QDir().mkpath(anziana + "/DB");
    if (vecchia == "VECCHIA")
        f.percorsi.voci.insert("Tessaro.exe", anziana + "/Tessaro");
    if (nuova == "NUOVA")
        f.percorsi.voci.insert("Tessaro02.exe", installata + "/Tessaro02");
    if (nuova == "ALTRA")
        f.percorsi.voci.insert("Tessaro02.exe", altra + "/Tessaro02");
    f.domande.risposte.enqueue(true);

    installer::Lanciatore l(media, f.ambiente());
    l.AvviaSetup(codice);
    QCOMPARE(f.domande.domande, QStringList{domanda});
    QCOMPARE(f.domande.lingue, QStringList{codice}); // its buttons in the same language
    QCOMPARE(f.domande.pulsanti.at(0), installer::Pulsanti::SiNo);
    QCOMPARE(f.domande.icone.at(0), installer::Icona::Domanda);
    // Tessaro.exe wins whenever it is registered, so the "both" row expects anziana and leaves
    // altra alone.
    const QString cartella = vecchia == "VECCHIA" ? anziana : installata;
    // The setup path keeps the trailing slash here, while ImpostaPermessi leaves the same member
    // without one.
    QCOMPARE(l.PercorsoInstallazione, cartella + "/");
    QVERIFY(!QFileInfo::exists(cartella + "/DB"));
    if (nuova == "ALTRA")
        QVERIFY(QFileInfo::exists(altra + "/DB"));
    QCOMPARE(f.avvio.avviati.size(), 1);
    // The log's path is built from the folder: anziana has no such file on disk, and the argument
    // is expected all the same.
    QCOMPARE(f.avvio.avviati.at(0).argomenti, (QStringList{"-n", cartella + "/ST6UNST.LOG"}));
}

void TestLanciatore::noNonCambiaNulla()
{
    f.percorsi.voci.insert("Tessaro02.exe", installata + "/Tessaro02");
    QDir().mkpath(installata + "/DB");
    QDir().mkpath(installata + "/Img");
    // Taken after the data folders are made, so the later comparison proves that they are still
    // there.
    const QStringList prima = elenco(installata);
    f.domande.risposte.enqueue(false);
    installer::Lanciatore l(media, f.ambiente());
    l.AvviaSetup("ENG");
    QCOMPARE(f.domande.domande.size(), 1);
    QCOMPARE(elenco(installata), prima);
    // Answering no starts neither the uninstaller nor the new setup.
    QVERIFY(f.avvio.avviati.isEmpty());
}

void TestLanciatore::siEliminaLeSetteCartelleEAvviaLoUninstaller()
{
    f.percorsi.voci.insert("Tessaro02.exe", installata + "/Tessaro02");
    // The seven data folders in the letter cases a Windows installation left.
    for (const char* c : {"DB", "Img", "IMMAGINI", "dll", "STAMPE", "Backup", "Temp"})
        scrivi(installata + "/" + c + "/dentro/file.txt");
    // A read-only file in a read-only folder.
    QFile::setPermissions(installata + "/DB/dentro/file.txt", QFileDevice::ReadOwner);
    // On Unix an ordinary user cannot remove a file from a folder without write permission, so the
    // deletion has to restore that right first. Run as root, this case would pass without it.
    QFile::setPermissions(installata + "/DB/dentro", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Neither this folder nor Vostrel.cfg is among the seven, so both must still be listed
    // afterwards.
    scrivi(installata + "/Altro/mio.txt");
    scrivi(installata + "/Vostrel.cfg");
    f.domande.risposte.enqueue(true);

    installer::Lanciatore l(media, f.ambiente());
    l.AvviaSetup("ITA");
    QCOMPARE(elenco(installata), (QStringList{"Altro", "ST6UNST.LOG", "Tessaro02", "Vostrel.cfg"}));
    QCOMPARE(f.avvio.avviati.size(), 1); // the uninstaller, not the new setup
    const finti::Avviato& a = f.avvio.avviati.at(0);
    QCOMPARE(a.programma, QString("/sistema/st6unst"));
    // The log's path, with its blank, is one argument.
    QCOMPARE(a.argomenti, (QStringList{"-n", installata + "/ST6UNST.LOG"}));
    QCOMPARE(a.finestra, Finestra::Massimizzata);

    // Chosen again while the earlier version is still registered: asked again.
    f.domande.risposte.enqueue(false);
    l.AvviaSetup("ITA");
    QCOMPARE(f.domande.domande.size(), 2);
}

void TestLanciatore::cartellaCheNonEInstallazione_data()
{
    // CASA, SENZA and MANCANTE become paths under tmp in the test. The other two are registered
    // literally: "/Tessaro02" has root as its folder, and "Tessaro02" names no folder at all.
    QTest::addColumn<QString>("registrato");
    QTest::newRow("root") << "/Tessaro02";
    QTest::newRow("home") << "CASA";
    QTest::newRow("without the program") << "SENZA";
    QTest::newRow("missing folder") << "MANCANTE";
    QTest::newRow("no separator") << "Tessaro02";
}

void TestLanciatore::cartellaCheNonEInstallazione()
{
    QFETCH(QString, registrato);
    const QString senza = tmp.path() + "/senza";
    // Has a data folder but no program file, so a launcher that skipped the check would delete DB.
    QDir().mkpath(senza + "/DB");
    if (registrato == "SENZA")
        registrato = senza + "/Tessaro02";
    // A home folder that holds the program all the same.
    const QByteArray casaPrima = qgetenv("HOME");
    const QString casa = tmp.path() + "/casa";
    if (registrato == "CASA") {
        // With the program present, being the home folder is the only reason left to refuse.
        scrivi(casa + "/Tessaro02");
        QDir().mkpath(casa + "/DB");
        qputenv("HOME", casa.toLocal8Bit());
        registrato = casa + "/Tessaro02";
    }
    if (registrato == "MANCANTE")
        registrato = tmp.path() + "/mancante/Tessaro02";
    f.percorsi.voci.insert("Tessaro02.exe", registrato);
    installer::Lanciatore l(media, f.ambiente());
    l.AvviaSetup("FRA");
    // Put back before the checks, since a failing one returns at once and later tests would run
    // with the wrong HOME.
    qputenv("HOME", casaPrima);
    QCOMPARE(f.domande.avvisi.size(), 1);
    // The warning follows the language chosen on the launcher, FRA for every row, and not anything
    // read from the folder.
    QVERIFY(f.domande.avvisi.at(0).contains("rien n'a été supprimé"));
    QVERIFY(f.domande.domande.isEmpty());
    QVERIFY(f.avvio.avviati.isEmpty());
    QVERIFY(QFileInfo::exists(senza + "/DB"));
    // The folder exists only in the "home" row, because init() empties the tree before each row.
    if (QFileInfo::exists(casa))
        QVERIFY(QFileInfo::exists(casa + "/DB"));
}

void TestLanciatore::collegamentoNonSeguito()
{
    // A data folder that is a link to a folder elsewhere: the link goes, the folder stays.
    const QString fuori = tmp.path() + "/fuori";
    scrivi(fuori + "/prezioso.txt");
    QVERIFY(QFile::link(fuori, installata + "/DB"));
    f.percorsi.voci.insert("Tessaro02.exe", installata + "/Tessaro02");
    f.domande.risposte.enqueue(true);
    installer::Lanciatore l(media, f.ambiente());
    l.AvviaSetup("ITA");
    // Asks about the entry itself. QFileInfo::exists follows a link, so it would speak of the
    // target instead.
    QVERIFY(!QFileInfo(installata + "/DB").isSymLink());
    QVERIFY(QFileInfo::exists(fuori + "/prezioso.txt"));
}

void TestLanciatore::lettore()
{
    scrivi(media + "/SPA/Acrobat/AdbeRdr80_es_ES");
    installer::Lanciatore l(media, f.ambiente());
    l.AvviaLettore("SPA");
    l.AvviaLettore("TED"); // not on the media: nothing happens
    // Two calls, one start: the missing TED reader adds no entry and the SPA one is started by its
    // full path.
    QCOMPARE(f.avvio.avviati.size(), 1);
    QCOMPARE(f.avvio.avviati.at(0).programma, media + "/SPA/Acrobat/AdbeRdr80_es_ES");
    QVERIFY(f.avvio.avviati.at(0).argomenti.isEmpty());
    QCOMPARE(f.avvio.avviati.at(0).finestra, Finestra::Normale);
}

void TestLanciatore::permessi()
{
    installer::Lanciatore l(media, f.ambiente());
    // Nothing registered: nothing done.
    l.ImpostaPermessi();
    QVERIFY(f.permessi.cartelle.isEmpty());
    QVERIFY(f.avvio.avviati.isEmpty());

    // Only the Tessaro02.exe entry counts here.
    f.percorsi.voci.insert("Tessaro.exe", tmp.path() + "/altra/Tessaro");
    l.ImpostaPermessi();
    QVERIFY(f.permessi.cartelle.isEmpty());

    f.percorsi.voci.insert("Tessaro02.exe", installata + "/Tessaro02");
    l.ImpostaPermessi();
    // The folder comes from the registered program path by dropping the file name, with no slash
    // at the end.
    QCOMPARE(f.permessi.cartelle, QStringList{installata});
    QCOMPARE(l.PercorsoInstallazione, installata);
    QCOMPARE(f.avvio.avviati.size(), 1);
    QCOMPARE(f.avvio.avviati.at(0).programma, QString("/bin/sh"));
    // The script is handed to the shell as an argument, so it runs without an execute permission,
    // which scrivi does not set.
    QCOMPARE(f.avvio.avviati.at(0).argomenti, QStringList{media + "/Permission.sh"});
    QCOMPARE(f.avvio.avviati.at(0).finestra, Finestra::Nascosta);

    // A registered home folder is never given to the group; the media's script still runs.
    f.percorsi.voci.insert("Tessaro02.exe", QDir::homePath() + "/Tessaro02");
    l.ImpostaPermessi();
    // The lists accumulate within this test. The count stays at 1 because the home folder was not
    // added, while the starts rise from 1 to 2 for the script.
    QCOMPARE(f.permessi.cartelle.size(), 1);
    QCOMPARE(f.avvio.avviati.size(), 2);

    // The Windows 95 family skips the step.
    f.percorsi.voci.insert("Tessaro02.exe", installata + "/Tessaro02");
    f.sistema.famiglia = 1;
    l.ImpostaPermessi();
    // Both counts are unchanged although a valid installation is registered again; without the
    // skip they would be 2 and 3.
    QCOMPARE(f.permessi.cartelle.size(), 1);
    QCOMPARE(f.avvio.avviati.size(), 2);
}

void TestLanciatore::posizioniEvidenziazione()
{
    QVector<int> left, top;
    for (const installer::Lingua& l : installer::lingue()) {
        left << installer::leftSelezione(l.leftBandieraPdf);
        top << installer::topSelezione(l.topBandiera);
    }
    // Halves go to the even neighbour: 907.5 -> 908, 1462.5 -> 1462.
    QCOMPARE(left, (QVector<int>{908, 1462, 2018, 2572, 3142}));
    QCOMPARE(top, (QVector<int>{2160, 2565, 2970, 3375, 3780}));
}

void TestLanciatore::linguaInstallata()
{
    // The uninstaller speaks the language the installation was made in.
    const QString c = tmp.path() + "/lingua";
    // Nothing has been written yet, so a missing folder or file gives an empty code rather than an
    // error.
    QCOMPARE(installer::linguaInstallata(c), QString());
    // The name stands on the second line, so the search has to go past the first. Lines end in
    // CRLF, and the carriage return must not end up in the code.
    scrivi(c + "/Vostrel.cfg", "@Application.Relise : 1.0.0\r\n@Application.Name : Vostrel_SPA\r\n");
    QCOMPARE(installer::linguaInstallata(c), QString("SPA"));
    // Neither the key's letter case nor the code's matters, and "ted" comes back in capitals.
    scrivi(c + "/Vostrel.cfg", "@application.name : Vostrel_ted\r\n");
    QCOMPARE(installer::linguaInstallata(c), QString("TED"));
    // A well-formed name with an unknown code gives the same empty result as a missing file.
    scrivi(c + "/Vostrel.cfg", "@Application.Name : Vostrel_XYZ\r\n");
    QCOMPARE(installer::linguaInstallata(c), QString());
    // An editor's byte-order mark before the first line.
    scrivi(c + "/Vostrel.cfg", "\xEF\xBB\xBF@Application.Name : Vostrel_FRA\r\n");
    QCOMPARE(installer::linguaInstallata(c), QString("FRA"));
}

// No window is created here, as the questions go to scripted answers, so an application object
// without a GUI is enough.
QTEST_GUILESS_MAIN(TestLanciatore)
#include "test_lanciatore.moc"

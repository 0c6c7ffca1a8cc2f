// The setup programs and the setup toolkit's uninstaller, and the whole chain on a
// temporary prefix: the launcher chooses a language, the media's setup installs,
// the catalogue runs from the installed folder on the demonstration catalogue, and the
// uninstaller leaves nothing but what the user made.

#include "finti.h"
#include "installer/apppaths.h"
#include "installer/disinstallazione.h"
#include "installer/lanciatore.h"
#include "installer/lingue.h"
#include "installer/registro.h"
#include "installer/setup.h"
#include "installer/ui/finestrasetup.h"
#include "platform/shell.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

void scrivi(const QString& percorso, const QByteArray& testo = "x")
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(testo);
}

QByteArray leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList tutto(const QString& cartella)
{
    QStringList r;
    QDirIterator it(cartella, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        r << QDir(cartella).relativeFilePath(it.next());
    r.sort();
    return r;
}

} // namespace

class TestCatena : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void setupRifiuta_data();
    void setupRifiuta();
    void setupScriveQuelCheServe();
    void finestraSetupNellaSuaLingua();
    void uninstallerTogliSoloLeSueCose();
    void fileAppPaths();
    void chiaviSuUnaRiga();
    void catenaIntera();

private:
    void pacchetto(const QString& cartella);

    QTemporaryDir tmp;
    QString casa;
    QByteArray casaPrima, configPrima, datiPrima;
};

void TestCatena::init()
{
    QVERIFY(tmp.isValid());
    QDir(tmp.path()).removeRecursively();
    QDir().mkpath(tmp.path());
    casa = tmp.path() + "/casa";
    QDir().mkpath(casa);
    casaPrima = qgetenv("HOME");
    configPrima = qgetenv("XDG_CONFIG_HOME");
    datiPrima = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", casa.toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (casa + "/.config").toLocal8Bit());
    qputenv("XDG_DATA_HOME", (casa + "/.local/share").toLocal8Bit());
}

void TestCatena::cleanup()
{
    qputenv("HOME", casaPrima);
    qputenv("XDG_CONFIG_HOME", configPrima);
    qputenv("XDG_DATA_HOME", datiPrima);
}

// A small setup folder with two "programs".
void TestCatena::pacchetto(const QString& cartella)
{
    scrivi(cartella + "/Setup.lst", "Lingua=FRA\nRelise=1.2.3\nServer.IP=10.0.0.1\nServer.Port=8080\n"
                                    "Server.HostName=aggiornamento.example\nProgramma=Tessaro02\n"
                                    "Programma=st6unst\nDato=Help.PDF\n");
    scrivi(cartella + "/Tessaro02", "#!/bin/sh\n");
    QFile::setPermissions(cartella + "/Tessaro02",
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    scrivi(cartella + "/st6unst", "#!/bin/sh\n");
}

void TestCatena::setupRifiuta_data()
{
    QTest::addColumn<QString>("dove");
    QTest::addColumn<QString>("motivo");
    // The package is French: so is every refusal.
    QTest::newRow("relative") << "Vostrel"
                              << "chemin complet";
    QTest::newRow("root") << "/"
                          << "dossier à part";
    QTest::newRow("home") << "CASA"
                          << "dossier à part";
    QTest::newRow("not empty") << "PIENA"
                               << "n'est pas vide";
    QTest::newRow("already registered") << "REGISTRATA"
                                        << "déjà installé";
}

void TestCatena::setupRifiuta()
{
    QFETCH(QString, dove);
    QFETCH(QString, motivo);
    const QString czt = tmp.path() + "/media/FRA/CZT";
    pacchetto(czt);
    if (dove == "CASA")
        dove = casa;
    if (dove == "PIENA") {
        dove = tmp.path() + "/piena";
        scrivi(dove + "/mio.txt");
    }
    if (dove == "REGISTRATA") {
        scrivi(tmp.path() + "/prima/Tessaro02");
        QVERIFY(installer::apppaths::scrivi("Tessaro02.exe", tmp.path() + "/prima/Tessaro02"));
        dove = tmp.path() + "/nuova";
    }
    const db::Esito<void> rifiutato = installer::installa(czt, dove);
    QVERIFY(!rifiutato.ok());
    QVERIFY2(rifiutato.fault().text.contains(motivo), qPrintable(rifiutato.fault().text));
    if (dove.startsWith(tmp.path() + "/nuova"))
        QVERIFY(!QFileInfo::exists(dove));
    QVERIFY(!QFileInfo::exists(installer::percorsoVoceMenu()));
}

void TestCatena::setupScriveQuelCheServe()
{
    const QString czt = tmp.path() + "/media/FRA/CZT";
    pacchetto(czt);
    const QString dest = tmp.path() + "/opt/Vo$trel \"prova\"";
    const db::Esito<void> installato = installer::installa(czt, dest);
    QVERIFY2(installato.ok(), qPrintable(installato.fault().text));

    QCOMPARE(tutto(tmp.path() + "/opt"), (QStringList{"Vo$trel \"prova\"", "Vo$trel \"prova\"/ST6UNST.LOG",
                                                      "Vo$trel \"prova\"/Tessaro02", "Vo$trel \"prova\"/Tessaro02.png",
                                                      "Vo$trel \"prova\"/Vostrel.cfg", "Vo$trel \"prova\"/st6unst"}));
    QVERIFY(QFileInfo(dest + "/Tessaro02").isExecutable());
    // The updater's key file: "@" name " : " value, CR LF.
    QCOMPARE(leggi(dest + "/Vostrel.cfg"),
             QByteArray("@Application.Name : Vostrel_FRA\r\n@Application.Relise : 1.2.3\r\n"
                        "@Application.FileName : Tessaro02\r\n@Server.IP : 10.0.0.1\r\n@Server.Port : 8080\r\n"
                        "@Server.HostName : aggiornamento.example\r\n"));
    QCOMPARE(shell::appPath("Tessaro02.exe"), dest + "/Tessaro02");
    const QString voce = QString::fromUtf8(leggi(installer::percorsoVoceMenu()));
    QVERIFY(voce.contains("Exec=\"" + tmp.path() + "/opt/Vo\\\\$trel \\\\\"prova\\\\\"/Tessaro02\"\n"));
    QVERIFY(voce.contains("Icon=" + dest + "/Tessaro02.png\n"));
    QImage icona(dest + "/Tessaro02.png");
    QCOMPARE(icona.size(), QSize(128, 128));

    installer::RegistroInstallazione r;
    QVERIFY(installer::RegistroInstallazione::leggi(dest + "/ST6UNST.LOG", &r));
    QCOMPARE(r.cartella, dest);
    QCOMPARE(r.cartelleCreate, (QStringList{tmp.path() + "/opt", dest}));
    QVERIFY(r.file.contains(dest + "/Help.PDF"));
    QCOMPARE(r.voceMenu, installer::percorsoVoceMenu());
    QCOMPARE(r.valoreApp, dest + "/Tessaro02");

    // The uninstaller takes it all away again, with the folders the setup made.
    QStringList rimasti;
    const db::Esito<void> rimosso = installer::rimuoviInstallazione(dest + "/ST6UNST.LOG", &rimasti);
    QVERIFY2(rimosso.ok(), qPrintable(rimosso.fault().text));
    QVERIFY2(rimasti.isEmpty(), qPrintable(rimasti.join(", ")));
    QVERIFY(!QFileInfo::exists(tmp.path() + "/opt"));
    QVERIFY(!QFileInfo::exists(installer::percorsoVoceMenu()));
    QVERIFY(shell::appPath("Tessaro02.exe").isEmpty());
}

void TestCatena::finestraSetupNellaSuaLingua()
{
    // The setup's window and what it tells speak the language of its package.
    const QString czt = tmp.path() + "/media/SPA/CZT";
    scrivi(czt + "/Setup.lst", "Lingua=SPA\nRelise=1.0.0\nProgramma=Tessaro02\n");
    scrivi(czt + "/Tessaro02", "#!/bin/sh\n");
    finti::DomandeScriptate domande;
    {
        installer::FinestraSetup w(czt, domande);
        QCOMPARE(w.findChild<QLabel*>()->text(), QString("El catálogo se instalará en esta carpeta:"));
        QCOMPARE(w.PSfoglia->text(), QString("Examinar..."));
        QCOMPARE(w.PInstalla->text(), QString("Instalar"));
        QCOMPARE(w.PAnnulla->text(), QString("Cancelar"));
        w.Cartella->setText("Vostrel");
        w.PInstalla_Click();
        const QString dest = tmp.path() + "/nuova";
        w.Cartella->setText(dest);
        w.PInstalla_Click();
        QCOMPARE(domande.avvisi, (QStringList{"Indique la ruta completa de una carpeta (que empiece por \"/\").",
                                              "El catálogo está instalado en " + dest
                                                  + ".\nInícielo desde el menú del escritorio (Vostrel)."}));
        QStringList rimasti;
        QVERIFY(installer::rimuoviInstallazione(dest + "/ST6UNST.LOG", &rimasti).ok());
    }
    // A list that cannot be read: still the language of the media folder it lies in.
    QFile::remove(czt + "/Setup.lst");
    domande.avvisi.clear();
    {
        installer::FinestraSetup w(czt, domande);
        QCOMPARE(w.PInstalla->text(), QString("Instalar"));
        w.Cartella->setText(tmp.path() + "/altra");
        w.PInstalla_Click();
        QCOMPARE(domande.avvisi.size(), 1);
        QVERIFY2(domande.avvisi.first().startsWith("No se puede leer la lista"), qPrintable(domande.avvisi.first()));
    }
    // A setup outside a language's folder: its list's language.
    const QString altrove = tmp.path() + "/altrove";
    scrivi(altrove + "/Setup.lst", "Lingua=TED\nRelise=1.0.0\nProgramma=Tessaro02\n");
    installer::FinestraSetup w(altrove, domande);
    QCOMPARE(w.PSfoglia->text(), QString("Durchsuchen..."));
    // Each language has a text of its own; an unknown code reads English.
    QStringList installa;
    for (const installer::Lingua& l : installer::lingue())
        installa << installer::testoSetup(l.codice, installer::TestoSetup::Installa);
    QCOMPARE(installa, (QStringList{"Installa", "Install", "Installieren", "Instalar", "Installer"}));
    QCOMPARE(installer::testoSetup("XYZ", installer::TestoSetup::Annulla), QString("Cancel"));
}

void TestCatena::uninstallerTogliSoloLeSueCose()
{
    const QString dest = tmp.path() + "/Vostrel";
    const QString fuori = tmp.path() + "/fuori";
    scrivi(dest + "/Tessaro02");
    scrivi(fuori + "/prezioso.txt");
    QVERIFY(QFile::link(fuori, dest + "/dentro"));
    // A desktop entry of someone else's, and a registration that points elsewhere.
    const QString altraVoce = casa + "/.local/share/applications/vostrel-altro.desktop";
    scrivi(altraVoce, "[Desktop Entry]\nPath=/altrove\n");
    QVERIFY(installer::apppaths::scrivi("Tessaro02.exe", fuori + "/Tessaro02"));

    installer::RegistroInstallazione r;
    r.cartella = dest;
    r.cartelleCreate = {dest, fuori};
    r.file = {dest + "/Tessaro02", fuori + "/prezioso.txt", dest + "/dentro/prezioso.txt", "/etc/hostname",
              dest + "/ST6UNST.LOG"};
    r.voceMenu = altraVoce;
    r.nomeApp = "Tessaro02.exe";
    r.valoreApp = fuori + "/Tessaro02";
    QVERIFY(r.scrivi(dest + "/ST6UNST.LOG").ok());

    QStringList rimasti;
    QVERIFY(installer::rimuoviInstallazione(dest + "/ST6UNST.LOG", &rimasti).ok());
    QVERIFY(!QFileInfo::exists(dest + "/Tessaro02"));
    QVERIFY(!QFileInfo::exists(dest + "/ST6UNST.LOG"));
    QVERIFY(QFileInfo::exists(fuori + "/prezioso.txt"));
    QVERIFY(QFileInfo::exists("/etc/hostname"));
    QVERIFY(QFileInfo::exists(altraVoce));
    QCOMPARE(shell::appPath("Tessaro02.exe"), fuori + "/Tessaro02");
    QVERIFY(rimasti.contains(fuori + "/prezioso.txt"));
    QVERIFY(rimasti.contains(altraVoce));

    // A log that names another folder than its own is not used at all.
    scrivi(tmp.path() + "/spostato/Tessaro02");
    r.cartella = dest;
    r.file = {tmp.path() + "/spostato/Tessaro02"};
    QVERIFY(r.scrivi(tmp.path() + "/spostato/ST6UNST.LOG").ok());
    QVERIFY(!installer::rimuoviInstallazione(tmp.path() + "/spostato/ST6UNST.LOG", &rimasti).ok());
    QVERIFY(QFileInfo::exists(tmp.path() + "/spostato/Tessaro02"));
}

void TestCatena::fileAppPaths()
{
    const QString file = shell::appPathsFile();
    QCOMPARE(file, casa + "/.config/vostrel/app-paths.ini");
    scrivi(file, "# registered programs\nAltro.exe=/opt/altro/Altro\ntessaro02.EXE=/vecchio/Tessaro02\n");
    // An entry of the same name in another case is replaced in place; the rest stays.
    QVERIFY(installer::apppaths::scrivi("Tessaro02.exe", "/nuovo/Tessaro02"));
    QCOMPARE(leggi(file),
             QByteArray("# registered programs\nAltro.exe=/opt/altro/Altro\nTessaro02.exe=/nuovo/Tessaro02\n"));
    QCOMPARE(shell::appPath("Altro.exe"), QString("/opt/altro/Altro"));
    // Removed only while it still names the same program.
    QVERIFY(installer::apppaths::rimuovi("Tessaro02.exe", "/vecchio/Tessaro02"));
    QCOMPARE(shell::appPath("Tessaro02.exe"), QString("/nuovo/Tessaro02"));
    QVERIFY(installer::apppaths::rimuovi("TESSARO02.exe", "/nuovo/Tessaro02"));
    QCOMPARE(leggi(file), QByteArray("# registered programs\nAltro.exe=/opt/altro/Altro\n"));
    // A value with a line break would forge a second entry.
    QVERIFY(!installer::apppaths::scrivi("Tessaro02.exe", "/a\nAltro.exe=/b"));
}

void TestCatena::chiaviSuUnaRiga()
{
    // A value that would start a line of its own in the updater's key file is never
    // written: the install fails instead.
    installer::Pacchetto pk;
    pk.lingua = "FRA";
    pk.relise = "1.0.0";
    pk.serverHost = "aggiornamento.example\r@Server.IP : 10.6.6.6";
    const QString cfg = tmp.path() + "/Vostrel.cfg";
    const db::Esito<void> rifiutato = installer::scriviFileChiavi(cfg, installer::vociChiavi(pk));
    QVERIFY(!rifiutato.ok());
    QVERIFY(rifiutato.fault().text.contains("Server.HostName"));
    QVERIFY(!QFileInfo::exists(cfg));
    pk.serverHost = "aggiornamento.example";
    QVERIFY(installer::scriviFileChiavi(cfg, installer::vociChiavi(pk)).ok());
    QCOMPARE(leggi(cfg).count("\r\n"), 6);
}

void TestCatena::catenaIntera()
{
    const QString media = QStringLiteral(VOSTREL_MEDIA_DIR);
    QVERIFY2(QFileInfo(media + "/FRA/CZT/Setup").isExecutable(), "the media are assembled by the build");
    const QString prog = tmp.path() + "/opt/Vostrel";
    qputenv("VOSTREL_PDF_READER", "none");

    // The launcher: nothing installed yet, so the chosen language's setup starts.
    finti::Tutti f;
    f.sistema.cartella = media;
    installer::PercorsiAppFile registro;
    installer::Ambiente al = f.ambiente();
    al.percorsi = &registro; // the app-paths file the setup writes
    installer::Lanciatore lanciatore(media, al);
    lanciatore.AvviaSetup("FRA");
    QCOMPARE(f.avvio.avviati.size(), 1);
    const QString setup = f.avvio.avviati.at(0).programma;
    QCOMPARE(setup, media + "/FRA/CZT/Setup");

    // The setup, unattended, into the temporary prefix.
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(setup, {"--folder", prog});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(shell::appPath("Tessaro02.exe"), prog + "/Tessaro02");
    QVERIFY(QFileInfo(prog + "/Uninstall").isExecutable());
    QVERIFY(QFileInfo::exists(installer::percorsoVoceMenu()));

    // The demonstration catalogue, then the catalogue from the installed folder.
    p.start(prog + "/dati", {"--profiles", "30"});
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QFileInfo::exists(prog + "/DB/CatalogoZT.xdb"));
    QProcess catalogo;
    catalogo.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    catalogo.setWorkingDirectory(tmp.path());
    catalogo.start(prog + "/Tessaro02", {});
    QVERIFY(catalogo.waitForStarted(10000));
    // With its database found it stays up (without one it would start the data
    // package and end at once).
    QVERIFY(!catalogo.waitForFinished(4000));
    catalogo.kill();
    catalogo.waitForFinished(5000);

    // What the user made: a file beside the programs, a list kept in a folder of theirs.
    scrivi(prog + "/note.txt", "mine");
    scrivi(prog + "/Mie/lista.txt", "mine");

    // Choosing a language again now finds the installation and asks first.
    f.domande.risposte.enqueue(false);
    lanciatore.AvviaSetup("FRA");
    QCOMPARE(f.domande.domande.size(), 1);
    QCOMPARE(f.avvio.avviati.size(), 1);

    // The uninstaller of the installed folder, with the real setup toolkit's uninstaller.
    finti::DomandeScriptate domande;
    domande.risposte.enqueue(true);
    installer::AvvioDesktop avvio;
    finti::SistemaFisso sistema;
    sistema.cartella = prog;
    installer::Ambiente a = al;
    a.avvio = &avvio;
    a.domande = &domande;
    a.sistema = &sistema;
    QVERIFY(installer::disinstalla(prog, a));
    // The toolkit's uninstaller runs on its own: wait until it has done all it does.
    const QStringList restano{"Mie", "Mie/lista.txt", "note.txt"};
    QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(prog + "/ST6UNST.LOG") && tutto(prog) == restano
                                 && shell::appPath("Tessaro02.exe").isEmpty()
                                 && !QFileInfo::exists(installer::percorsoVoceMenu()),
                             60000);

    QCOMPARE(tutto(prog), restano);
    QVERIFY(shell::appPath("Tessaro02.exe").isEmpty());
    QVERIFY(!QFileInfo::exists(installer::percorsoVoceMenu()));

    // Nothing registered any more: a language's setup starts again.
    lanciatore.AvviaSetup("ITA");
    QCOMPARE(f.avvio.avviati.size(), 2);
    QCOMPARE(f.avvio.avviati.at(1).programma, media + "/ITA/CZT/Setup");
    qunsetenv("VOSTREL_PDF_READER");
}

QTEST_MAIN(TestCatena)
#include "test_catena.moc"

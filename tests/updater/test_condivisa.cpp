// An installation shared by two users of the catalogue users' group, each with the usual
// umask (022), as an administrator sets it up: the setup, then the launcher's permission
// step. In turn each user starts the catalogue (the first start installs it through the
// data package), searches, prints, synchronises and updates; an update one of them left
// half-way is put right by the other; the Uninstall of the other removes everything.
// What one of them made, the other must be able to write, replace and remove.
//
// Needs root, as CI runs it: it creates the users (vostrel-prova-1, vostrel-prova-2) and
// the group vostrel when it is missing, and removes what it created. The test's own
// process takes each user's identity in turn (its effective user and groups, which the
// file system checks); the install killed half-way runs as a process of that user.

#include "support/esito_prova.h"
#include "support/scripted_seams.h"
#include "support/server_aggiornamento.h"
#include "support/servizio_finto.h"

#include "core/controllipdf.h"
#include "core/giornaleaggiornamento.h"
#include "core/modulomain.h"
#include "dati/catalogo.h"
#include "installer/ambiente.h"
#include "installer/disinstallazione.h"
#include "installer/lanciatore.h"
#include "installer/registro.h"
#include "installer/setup.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/files_gruppo.h"
#include "platform/pdfkit.h"
#include "platform/shell.h"
#include "platform/sostituzione.h"
#include "search/risultati.h"
#include "sync/sincronizzazione.h"
#include "updater/avvio.h"
#include "updater/avvisi.h"
#include "updater/paginaaggiornamento.h"
#include "updater/testi.h"
#include "updater/ui/frmmain.h"
#include "updater/ui/frmmessage.h"

#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace updater;

#define VO_OK(espressione)                                                                                             \
    do {                                                                                                               \
        const auto esitoOk = (espressione);                                                                            \
        QVERIFY2(esitoOk.ok(), qPrintable(esitoOk.fault().text));                                                      \
    } while (false)

namespace {

const QString kGruppo = QStringLiteral("vostrel");

QByteArray leggi(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void scrivi(const QString& p, const QByteArray& b)
{
    QDir().mkpath(QFileInfo(p).path());
    QFile f(p);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(b);
}

bool comando(const QString& programma, const QStringList& argomenti)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(programma, argomenti);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool zippa(const QString& percorso, const QList<QPair<QByteArray, QByteArray>>& voci)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(percorso).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto& v : voci) {
        zip_source_t* s = zip_source_buffer(z, v.second.constData(), v.second.size(), 0);
        const zip_int64_t i = zip_file_add(z, v.first.constData(), s, ZIP_FL_ENC_UTF_8);
        if (i < 0) {
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0;
}

QStringList sub(int m, const QString& nome, const QString& tipo, const QString& destinazione, bool backup)
{
    return {QString("@SubFile_1_%1").arg(m),
            "Name: " + nome,
            "Type: " + tipo,
            "Size: 1",
            "Date: 01/02/2012",
            "Destination: " + destinazione,
            "DLLRegister: False",
            QString("Backup: %1").arg(backup ? "True" : "False"),
            "Overwrite: False",
            "ImportQuery: False",
            "ImportTable: False"};
}

// Release 1.0.<r>: the main program replaced (backed up), a file added in a new folder, a
// table merged into the catalogue.
struct Rilascio {
    QByteArray zip;
    QByteArray manifesto;
};

Rilascio rilascio(const QString& cartellaLavoro, int r)
{
    const QString modello = cartellaLavoro + QString("/modello%1.xdb").arg(r);
    {
        auto d = db::Database::create(modello);
        if (!d.ok())
            return {};
        db::TableDef t;
        t.name = QString("NUOVA%1").arg(r);
        t.fields = {{"ID", db::dbLong}};
        d.value()->createTable(t);
    }
    const QString zip = cartellaLavoro + QString("/Dati%1.zip").arg(r);
    if (!zippa(zip, {{"Tessaro02", "program " + QByteArray::number(r)},
                     {"Tessaro02.version", "1.0.0." + QByteArray::number(r) + "\n"},
                     {"Nuova/leggimi.txt", "notes " + QByteArray::number(r)},
                     {"Catalogo.xdb", leggi(modello)}}))
        return {};
    Rilascio ril;
    ril.zip = leggi(zip);
    QStringList m = {"UpD@UPD_NX OK",
                     "",
                     "",
                     "Name: Vostrel_FRA",
                     QString("Relise: 1.0.%1").arg(r),
                     "Description: Catalogo",
                     "Company: Vostrel S.p.A.",
                     "Size: 2048",
                     "",
                     "Note",
                     "Msg_ENG:",
                     "Msg_TED:",
                     "Msg_SPA:",
                     "Msg_FRA:",
                     "@File_1",
                     "Name: Dati.zip",
                     "Type: ZIP",
                     "Size: 0",
                     "Date: 01/02/2012",
                     "Source: aggiornamenti/Dati.zip",
                     "Destination: <AppPath>\\Temp\\"};
    m += sub(1, "Tessaro02", "EXE", "<AppPath>\\Tessaro02", true);
    m += sub(2, "Nuova/leggimi.txt", "TXT", "<AppPath>\\Nuova\\leggimi.txt", false);
    m += sub(3, "Catalogo.xdb", "MDB", "<AppPath>\\DB\\CatalogoZT.xdb", false);
    m += sub(4, "Tessaro02.version", "TXT", "<AppPath>\\Tessaro02.version", false);
    ril.manifesto = (m.join("\r\n") + "\r\n").toUtf8();
    return ril;
}

QByteArray ok200(const QByteArray& corpo)
{
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(corpo.size()) + "\r\n\r\n";
}

class AvvisiScritti : public Avvisi {
public:
    void messaggio(const QString& testo, IconaAvviso, const QString&) override { testi << testo; }
    bool riprova(const QString& testo, const QString&) override
    {
        testi << testo;
        return false;
    }
    QStringList testi;
};

// The installer's world: questions answered Yes and recorded, programs recorded.
struct Mondo : installer::Avvio, installer::Domande, installer::Sistema {
    bool avvia(const QString& programma, const QStringList& argomenti, installer::Finestra) override
    {
        avviati << programma + ' ' + argomenti.join(' ');
        return true;
    }
    bool chiedi(const QString&, installer::Pulsanti, installer::Icona) override { return true; }
    void avvisa(const QString& testo, installer::Icona) override { avvisi << testo; }
    int piattaforma() const override { return 2; }
    QString cartellaSistema() const override { return cartella; }
    QStringList avviati, avvisi;
    QString cartella;
};

struct Utente {
    QString nome;
    uid_t uid = 0;
    gid_t gid = 0;
    QString casa;
};

// The process acts as `u` (its effective user, group and groups, which every file access
// is checked against) until this goes.
class ComeUtente {
public:
    ComeUtente(const Utente& u, gid_t gruppo)
    {
        for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            prima_ << qgetenv(v);
        qputenv("HOME", QFile::encodeName(u.casa));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(u.casa + "/.config"));
        qputenv("XDG_DATA_HOME", QFile::encodeName(u.casa + "/.local/share"));
        const gid_t gruppi[] = {u.gid, gruppo};
        ok = ::setgroups(2, gruppi) == 0 && ::setegid(u.gid) == 0 && ::seteuid(u.uid) == 0;
    }
    ~ComeUtente()
    {
        const gid_t radice = 0;
        if (::seteuid(0) != 0 || ::setegid(0) != 0 || ::setgroups(1, &radice) != 0)
            qFatal("the test cannot become root again");
        int i = 0;
        for (const char* v : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
            qputenv(v, prima_.at(i++));
    }
    ComeUtente(const ComeUtente&) = delete;
    ComeUtente& operator=(const ComeUtente&) = delete;
    bool ok = false;

private:
    QList<QByteArray> prima_;
};

// Everything below `cartella`, sorted.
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

class TestCondivisa : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void dueUtenti_data();
    void dueUtenti();

private:
    bool creaUtente(const QString& nome, Utente* u);
    // As `u`: the catalogue's start, a search, a print and a synchronisation.
    void usa(const Utente& u, int volta);
    // As `u`: an update to release 1.0.<r>, downloaded and installed.
    void aggiorna(const Utente& u, int r);
    // As `u`, in a process of that user: the install of release 1.0.<r> killed half-way.
    void aggiornaInterrotto(const Utente& u, int r);

    int bloccoProve = -1;
    bool gruppoCreato = false;
    gid_t gidGruppo = 0;
    mode_t umaskPrima = 022;
    QList<Utente> utenti;
    std::unique_ptr<QTemporaryDir> tmp;
    QString prog;
    std::unique_ptr<ServerAggiornamento> server;
    std::unique_ptr<ServizioFinto> servizio;
    QString sorgente; // the service's catalogue
};

bool TestCondivisa::creaUtente(const QString& nome, Utente* u)
{
    const QByteArray n = nome.toLocal8Bit();
    if (::getpwnam(n.constData()))
        comando("userdel", {nome}); // left by a run that was killed
    if (!comando("useradd", {"--no-create-home", "--user-group", "--groups", kGruppo, "--shell", "/bin/false", nome}))
        return false;
    const struct passwd* pw = ::getpwnam(n.constData());
    if (!pw)
        return false;
    u->nome = nome;
    u->uid = pw->pw_uid;
    u->gid = pw->pw_gid;
    return true;
}

void TestCondivisa::initTestCase()
{
    if (::getuid() != 0)
        QSKIP("needs root: it creates two users of the group vostrel and acts as each of them");
    // One run at a time on this machine: the users and the group are the machine's.
    bloccoProve = ::open("/tmp/vostrel-prova-utenti.lock", O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    QVERIFY(bloccoProve >= 0 && ::flock(bloccoProve, LOCK_EX) == 0);
    if (!::getgrnam("vostrel")) {
        QVERIFY(comando("groupadd", {kGruppo}));
        gruppoCreato = true;
    }
    gidGruppo = ::getgrnam("vostrel")->gr_gid;
    for (int i = 1; i <= 2; ++i) {
        Utente u;
        QVERIFY(creaUtente(QString("vostrel-prova-%1").arg(i), &u));
        utenti << u;
    }
    umaskPrima = ::umask(022);
}

void TestCondivisa::cleanupTestCase()
{
    if (::getuid() != 0)
        return;
    ::umask(umaskPrima);
    for (const Utente& u : std::as_const(utenti))
        comando("userdel", {u.nome});
    if (gruppoCreato)
        comando("groupdel", {kGruppo});
    if (bloccoProve >= 0)
        ::close(bloccoProve);
}

void TestCondivisa::usa(const Utente& u, int volta)
{
    ComeUtente come(u, gidGruppo);
    QVERIFY(come.ok);
    SeamsDiProva seams;
    shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf"));
    servizio->impostaAmbiente();
    if (volta == 0) {
        // The first start finds no catalogue: it starts the data package, which installs it.
        QCOMPARE(AvvioDati(prog), EsitoAvvio::DatabaseMancante);
        QCOMPARE(seams.avviatore.programmi.size(), 1);
        dati::Opzioni o;
        o.cartella = prog;
        o.profili = 8;
        VO_OK(dati::installa(o));
    }
    QCOMPARE(AvvioDati(prog), EsitoAvvio::Continua);
    QCOMPARE(seams.messaggi.numeri, QVector<int>{});

    // A search writes its result into the catalogue.
    // Every brand of every category, as the window's lists read before a choice.
    ricerca::CriteriSql tutto;
    tutto.categoriaAbilitata = false;
    tutto.testoMarca = QStringLiteral(" TOUTES");
    tutto.testoMarcaAuto = QStringLiteral(" TOUTES");
    tutto.testoModello = QStringLiteral(" TOUS");
    guasti::PrimoGuasto guasto;
    auto risultato = ricerca::CercaProdotti(*dbCatalogo, tutto, &guasto);
    QVERIFY2(!guasto.presente(), qPrintable(guasto.guasto().text));
    QVERIFY(risultato && risultato->recordCount() > 0);
    risultato.reset();

    // A print replaces the document the other user printed.
    const QString pdf = files::below(QStringLiteral("\\STAMPE\\RicercaZT.PDF"));
    QVERIFY(controllipdf::eliminaDocumento(pdf));
    controllipdf::iniziaScrittura(pdf);
    auto kit = pdfkit::makeHaruPdfKit();
    kit->setPAGE_PDFWidth(1240);
    kit->setPAGE_PDFHeight(1754);
    kit->setPAGE_PDFXRes(150);
    kit->setPAGE_PDFYRes(150);
    QVERIFY(kit->StartEngine(QString()));
    QVERIFY(kit->BeginDoc(pdf, 0));
    QVERIFY(kit->StartPage());
    QVERIFY(kit->TextOut(100, 100, u.nome));
    QVERIFY(kit->EndDoc());
    controllipdf::scartaPrecedente(pdf);
    QVERIFY(QFileInfo(pdf).isFile());

    // A synchronisation (once the service serves the catalogue) brings a changed row, then compacts the catalogue.
    if (volta == 0) {
        ChiudiDati();
        return;
    }
    const QString id = [] {
        auto rs = dbCatalogo->openRecordset("SELECT Min(IDPROFILO) FROM PROFILI", db::dbOpenSnapshot);
        return rs && !rs->eof() ? rs->value(0).toString() : QString();
    }();
    const QByteArray nome = "CHANGED" + QByteArray::number(volta);
    servizio->tabelle["PROFILI"].push_back(
        {50000.0 + volta,
         "IDPROFILO=" + id.toLatin1() + "|PROFILO=" + nome + "|DATAMOD=" + QByteArray::number(50000 + volta) + "|"});
    class VistaMuta : public sinc::Vista {
    public:
        void messaggioStato(const QString&) override {}
        void progresso(int) override {}
        void progressoMassimo(int) override {}
        void abilitaAvvio(bool) override {}
        void ricaricaPrincipale() override {}
        void rigeneraCatalogo() override {}
        void nascondi() override {}
    } vista;
    seams.messaggi.risposta(78, seams::Risposta::Ok);
    seams.messaggi.risposta(80, seams::Risposta::No);
    {
        sinc::Sincronizzazione run(&vista);
        run.Avvia();
        QTRY_VERIFY_WITH_TIMEOUT(seams.messaggi.numeri.contains(80) || seams.messaggi.numeri.contains(35), 60000);
    }
    QCOMPARE(seams.messaggi.numeri, (QVector<int>{78, 80}));
    auto rs = dbCatalogo->openRecordset("SELECT PROFILO FROM PROFILI WHERE IDPROFILO = " + id, db::dbOpenSnapshot);
    QVERIFY(rs && !rs->eof());
    QCOMPARE(rs->value(0).toString(), QString::fromLatin1(nome));
    rs.reset();
    ChiudiDati();
    shell::setPdfReaderOverride(std::nullopt);
}

void TestCondivisa::aggiorna(const Utente& u, int r)
{
    const Rilascio ril = rilascio(tmp->path(), r);
    QVERIFY(!ril.zip.isEmpty());
    server->svuota();
    server->accoda({ok200(ril.manifesto), ril.manifesto});
    server->accoda({ok200(ril.zip), ril.zip});

    ComeUtente come(u, gidGruppo);
    QVERIFY(come.ok);
    SeamsDiProva seams;
    seams.modali.azioni["FrmMessage"] = [](QDialog* d) { static_cast<FrmMessage*>(d)->PSI_Click(); };
    AvvisiScritti avvisi;
    installaAvvisi(&avvisi);
    files::setProgramFolder(prog);
    AvvioUpdate({"/A"});
    {
        FrmMain finestra;
        finestra.Form_Load();
        QVERIFY(QTest::qWaitFor([&] { return !seams.uscita.codici.isEmpty(); }, 60000));
    }
    RilasciaCartella();
    installaAvvisi(nullptr);
    ElencoFile.Clear();
    Manifesto = IntestazioneManifesto();
    QCOMPARE(avvisi.testi, QStringList{TestoUpdate(4)});
    QCOMPARE(leggi(prog + "/Tessaro02"), "program " + QByteArray::number(r));
    QCOMPARE(leggi(prog + "/Nuova/leggimi.txt"), "notes " + QByteArray::number(r));
    QVERIFY(leggi(prog + "/Vostrel.cfg").contains(QString("@Application.Relise : 1.0.%1\r\n").arg(r).toLatin1()));
    VO_VALORE(auto d, db::Database::open(prog + "/DB/CatalogoZT.xdb"));
    QVERIFY(d->tableDef(QString("NUOVA%1").arg(r)).has_value());
}

void TestCondivisa::aggiornaInterrotto(const Utente& u, int r)
{
    const Rilascio ril = rilascio(tmp->path(), r);
    QVERIFY(!ril.zip.isEmpty());
    {
        // What the download left in Temp/, made as the updater makes it.
        ComeUtente come(u, gidGruppo);
        QVERIFY(come.ok);
        QVERIFY(files::makePath(prog + "/Temp"));
        VO_OK(files::replaceWhole(prog + "/Temp/Update.txt", ril.manifesto));
        VO_OK(files::replaceWhole(prog + "/Temp/Dati.zip", ril.zip));
    }
    QProcess installa;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VOSTREL_PROVA_INTERRUZIONE", "file:2");
    env.insert("HOME", u.casa);
    installa.setProcessEnvironment(env);
    installa.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const uid_t uid = u.uid;
    const gid_t gid = u.gid, gruppo = gidGruppo;
    installa.setChildProcessModifier([uid, gid, gruppo] {
        const gid_t gruppi[] = {gid, gruppo};
        if (::setgroups(2, gruppi) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(126);
        ::umask(022);
    });
    installa.start(QStringLiteral(VO_INSTALLATORE), {prog});
    QVERIFY(installa.waitForFinished(120000));
    QCOMPARE(installa.exitStatus(), QProcess::CrashExit);
    QVERIFY(QFileInfo::exists(giornale::percorso(prog)));
}

void TestCondivisa::dueUtenti_data()
{
    QTest::addColumn<int>("primo"); // who starts the catalogue first (and so installs it)
    QTest::newRow("the first user installs") << 0;
    QTest::newRow("the second user installs") << 1;
}

void TestCondivisa::dueUtenti()
{
    QFETCH(int, primo);
    const Utente a = utenti.at(primo), b = utenti.at(1 - primo);
    tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(tmp->isValid());
    QVERIFY(QFile::setPermissions(tmp->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                   | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther));
    for (Utente* u : {&utenti[0], &utenti[1]}) {
        u->casa = tmp->path() + "/casa-" + u->nome;
        QVERIFY(QDir().mkpath(u->casa));
        QVERIFY(::chown(QFile::encodeName(u->casa).constData(), u->uid, u->gid) == 0);
    }
    server = std::make_unique<ServerAggiornamento>();
    servizio = std::make_unique<ServizioFinto>();
    QVERIFY(servizio->avvia());

    // The administrator installs into a folder of the system and closes the launcher.
    const QString casa = tmp->path() + "/amministratore";
    QVERIFY(QDir().mkpath(casa));
    const QByteArray casaPrima = qgetenv("HOME"), configPrima = qgetenv("XDG_CONFIG_HOME"),
                     datiPrima = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(casa));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(casa + "/.config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(casa + "/.local/share"));
    const QString czt = tmp->path() + "/media/FRA/CZT";
    scrivi(czt + "/Setup.lst",
           "Lingua=FRA\nRelise=1.0.0\nServer.IP=127.0.0.1\nServer.Port=" + QByteArray::number(server->porta())
               + "\nServer.HostName=aggiornamenti.prova\nProgramma=Tessaro02\n"
                 "Programma=st6unst\nProgramma=dati\nDato=Help.PDF\n");
    scrivi(czt + "/Tessaro02", "program 0");
    scrivi(czt + "/st6unst", "#!/bin/sh\n");
    scrivi(czt + "/dati", "#!/bin/sh\n");
    prog = tmp->path() + "/opt/Vostrel";
    VO_OK(installer::installa(czt, prog));
    Mondo mondo;
    mondo.cartella = prog;
    installer::PercorsiAppFile registro;
    installer::PermessiGruppo permessi(kGruppo);
    installer::Ambiente ambiente{&mondo, &mondo, &registro, &mondo, &permessi};
    installer::Lanciatore(tmp->path() + "/media", ambiente).ImpostaPermessi();
    qputenv("HOME", casaPrima);
    qputenv("XDG_CONFIG_HOME", configPrima);
    qputenv("XDG_DATA_HOME", datiPrima);
    if (QTest::currentTestFailed())
        return;

    // The first start installs the catalogue; the service serves a copy of it.
    usa(a, 0);
    if (QTest::currentTestFailed())
        return;
    sorgente = tmp->path() + "/sorgente.xdb";
    QVERIFY(QFile::copy(prog + "/DB/CatalogoZT.xdb", sorgente));
    QVERIFY(servizio->caricaCatalogo(sorgente));
    for (const auto& [u, volta] : {std::pair{b, 1}, std::pair{a, 2}, std::pair{b, 3}}) {
        usa(u, volta);
        if (QTest::currentTestFailed())
            return;
    }

    // Each updates in turn; one update of the first is cut off half-way, and the second
    // one's start puts the folder back, then updates.
    aggiorna(a, 1);
    if (QTest::currentTestFailed())
        return;
    aggiorna(b, 2);
    if (QTest::currentTestFailed())
        return;
    aggiornaInterrotto(a, 3);
    if (QTest::currentTestFailed())
        return;
    {
        ComeUtente come(b, gidGruppo);
        QVERIFY(come.ok);
        AvvisiScritti avvisi;
        installaAvvisi(&avvisi);
        files::setProgramFolder(prog);
        QVERIFY(PrendiCartella());
        QVERIFY(RiprendiInterrotto());
        RilasciaCartella();
        installaAvvisi(nullptr);
        QCOMPARE(avvisi.testi, QStringList{TestoUpdate(22)});
        QVERIFY(!QFileInfo::exists(giornale::percorso(prog)));
        QCOMPARE(leggi(prog + "/Tessaro02"), QByteArray("program 2"));
    }
    aggiorna(b, 4);
    if (QTest::currentTestFailed())
        return;
    aggiorna(a, 5);
    if (QTest::currentTestFailed())
        return;
    usa(b, 4);
    if (QTest::currentTestFailed())
        return;

    // The Uninstall of the user who did not install the catalogue removes its data, then
    // the setup toolkit's uninstaller removes the programs: nothing is left.
    {
        ComeUtente come(b, gidGruppo);
        QVERIFY(come.ok);
        mondo.avviati.clear();
        QVERIFY(installer::disinstalla(prog, ambiente));
        QCOMPARE(mondo.avvisi, QStringList{});
        QCOMPARE(mondo.avviati, QStringList{prog + "/st6unst -n " + prog + "/ST6UNST.LOG"});
        QStringList rimasti;
        VO_OK(installer::rimuoviInstallazione(prog + "/ST6UNST.LOG", &rimasti));
        QCOMPARE(QFileInfo::exists(prog) ? tutto(prog) : QStringList{}, QStringList{});
    }
    server.reset();
    servizio.reset();
    tmp.reset();
}

QTEST_MAIN(TestCondivisa)
#include "test_condivisa.moc"

// Start-up on a temporary program folder: the missing-database rule, the pending
// updater, the template merge, the table registrations, the stamp correction, the
// accessory folders and the main window as start-up leaves it.

#include "core/giornaleaggiornamento.h"
#include "core/modulomain.h"
#include "core/schema.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "support/esito_prova.h"
#include "support/fixture.h"
#include "support/programma_prova.h"
#include "support/scripted_catalogo.h"
#include "support/scripted_seams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Runs the program's start-up on throwaway folders and checks what it leaves on disk, in the
// catalogue and on screen. A test lays out files, runs AvvioDati for the data part alone or Main
// for the data and the main window, then reads back the folder, dbCatalogo and the Percorso
// globals. SeamsDiProva records messages, modal windows and launched programs, so a test can also
// prove that nothing was shown or started. Those globals outlive a test, which is why cleanup
// closes the program. The table here pairs accessory tables with their ID fields, in the order
// start-up registers them.
const char* const kAccessori[][2] = {
    {"ASS_COMP_ACC", "IDASS_COMP_ACC"},
    {"ASS_DUP_CHIAVI", "IDASS_DUP_CHIAVE"},
    {"ASS_PUBB_OPZ", "IDASS_PUBB_OPZ"},
    {"COMPARATIVI_PARTI", "IDCOMPARATIVO_PARTE"},
    {"DUPLICAZIONI", "IDDUPLICAZIONE"},
    {"GR_ARTICOLI", "IDGR_ARTICOLO"},
    {"GR_CHIAVI", "IDGR_CHIAVE"},
    {"GR_OPZ", "IDGR_OPZ"},
    {"GR_OPZ_UTIL", "IDGR_OPZ_UTIL"},
    {"KIT_OPZ", "IDKIT_OPZ"},
    {"MAT_UTENSILI", "IDMAT_UTENSILE"},
    {"MOD_SERR", "IDMOD_SERR"},
    {"PARTI", "IDPARTE"},
    {"PISTONI", "IDPISTONE"},
    {"SERIE_SERR", "IDSERIE_SERR"},
    {"TAGLIENTI", "IDTAGLIENTE"},
    {"TIPO_PARTI", "IDTIPO_PARTE"},
    {"CAT_ST_OPZ", "IDCAT_ST_OPZ"},
};

} // namespace

// The class has no members: each test holds its own seams and folder, so none depends on what an
// earlier one left on disk. What does cross from test to test is global, and init and cleanup deal
// with it.
class TestStartup : public QObject {
    Q_OBJECT

private slots:
    // A fixed reader path keeps PercorsoAcrobat the same on every machine, whether or not a PDF
    // reader is installed there.
    void init() { shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf")); }
    // Qt Test runs this after every data row, also when a failed check has returned early from the
    // test, so whatever a test sets globally has to be undone here and not only at the test's own
    // end.
    void cleanup()
    {
        chiudiProgramma();
        shell::setPdfReaderOverride(std::nullopt);
        // The hook set in photoStampCorrection captures a local list by reference. If a check
        // fails before that test takes the hook off, this line keeps later statements from writing
        // to a list that is gone.
        db::Database::setLogHook(nullptr);
        // photoStampCorrection makes German the default locale and does not restore it itself.
        QLocale::setDefault(QLocale::c());
    }

    void missingDatabase_data()
    {
        QTest::addColumn<bool>("conDati");
        QTest::newRow("no data package") << false;
        QTest::newRow("data package present") << true;
    }
    // With no catalogue in the folder Main returns false, and neither window nor database is left
    // open. If a program called "dati" lies in the folder it is started once, without arguments;
    // if not, nothing is started.
    void missingDatabase()
    {
        QFETCH(bool, conDati);
        SeamsDiProva s;
        CartellaDiProva c;
        if (conDati) {
            QVERIFY(c.scrivi(QStringLiteral("dati"), "#!/bin/sh\n"));
            // The owner's execute bit is set explicitly, because the file has to count as a
            // program that can be started and not just as one that exists.
            QFile::setPermissions(c.file(QStringLiteral("dati")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        }
        QVERIFY(!Main(c.percorso()));
        QVERIFY(Principale::istanza() == nullptr);
        QVERIFY(!dbCatalogo);
        if (conDati) {
            QCOMPARE(s.avviatore.programmi.size(), 1);
            QCOMPARE(s.avviatore.programmi[0].programma, c.file(QStringLiteral("dati")));
            QVERIFY(s.avviatore.programmi[0].argomenti.isEmpty());
        } else {
            QVERIFY(s.avviatore.programmi.isEmpty());
        }
        // Both rows expect silence: the missing catalogue is not reported through a numbered
        // message, even when there is no package to start.
        QVERIFY(s.messaggi.numeri.isEmpty());
        // Opening must not create the file it failed to find, or the next start would come upon a
        // catalogue and skip this rule.
        QVERIFY(!QFileInfo::exists(c.file(QStringLiteral("DB/CatalogoZT.xdb"))));
    }

    // A program folder whose name is not UTF-8 (a Latin-1 "é" here) cannot be named once
    // decoded: the start says so, and makes nothing under the name as it was decoded.
    void nomeNonUtf8()
    {
        SeamsDiProva s;
        QTemporaryDir tmp;
        // The name is built as raw bytes, since a QString cannot carry the lone byte E9 to the
        // disk. The escape stops after two digits because the "t" that follows is not a
        // hexadecimal digit.
        const QByteArray nome = QFile::encodeName(tmp.path()) + "/Vos\xe9trel";
        QVERIFY(::mkdir(nome.constData(), 0755) == 0);
        const QString decodificato = QFile::decodeName(nome);
        // The function hands back the decoded name when it no longer leads to the same bytes, and
        // an empty string when the name is usable. An empty argument counts as usable.
        QCOMPARE(nomeCartellaIllegibile(decodificato), decodificato);
        QCOMPARE(nomeCartellaIllegibile(tmp.path()), QString());
        QCOMPARE(nomeCartellaIllegibile(QString()), QString()); // the test's own folder
        QCOMPARE(AvvioDati(decodificato), EsitoAvvio::NomeIllegibile);
        QCOMPARE(s.messaggi.numeri, QVector<int>{1034});
        QVERIFY(s.avviatore.programmi.isEmpty());
        // The decoded name differs from the one on disk, so a folder found under it could only
        // have been made by the start itself.
        QVERIFY(!QFileInfo::exists(decodificato));
    }

    void pendingUpdater_data()
    {
        QTest::addColumn<bool>("bloccato");
        QTest::newRow("installed") << false;
        QTest::newRow("updater read-only: both stay") << true;
    }
    // Update.Ex_ is the new updater waiting to take the place of Update. In the free case its
    // content ends up in Update, which becomes executable, and Update.Ex_ goes. In the blocked
    // case neither file changes, and the start still continues.
    void pendingUpdater()
    {
        QFETCH(bool, bloccato);
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        QVERIFY(c.scrivi(QStringLiteral("Update"), "vecchio"));
        QVERIFY(c.scrivi(QStringLiteral("Update.Ex_"), "nuovo"));
        // What a copy killed half-way left: removed in both cases; the user's files stay.
        QVERIFY(c.scrivi(QStringLiteral(".Update.vostrel-nuovo-a1b2c3"), "met"));
        QVERIFY(c.scrivi(QStringLiteral("Update.bak"), "mio"));
        // Only the file loses its write permission, not the folder. A rename over it would
        // therefore still succeed, so this row holds the start to respecting the file's own
        // permission.
        if (bloccato)
            QFile::setPermissions(c.file(QStringLiteral("Update")), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::Continua);
        if (bloccato) {
            QCOMPARE(c.leggi(QStringLiteral("Update")), QByteArray("vecchio"));
            QCOMPARE(c.leggi(QStringLiteral("Update.Ex_")), QByteArray("nuovo"));
        } else {
            QCOMPARE(c.leggi(QStringLiteral("Update")), QByteArray("nuovo"));
            QVERIFY(!QFileInfo::exists(c.file(QStringLiteral("Update.Ex_"))));
            QVERIFY(QFileInfo(c.file(QStringLiteral("Update"))).isExecutable());
        }
        // The leftover is removed even when the installation itself is refused, so the sweep does
        // not hang on the outcome of the copy.
        QVERIFY(!QFileInfo::exists(c.file(QStringLiteral(".Update.vostrel-nuovo-a1b2c3"))));
        QCOMPARE(c.leggi(QStringLiteral("Update.bak")), QByteArray("mio"));
    }

    // A killed data package (or any killed write of a whole file) leaves its temporary in
    // DB/ or in the program folder: the next start takes it while it holds the folder
    // alone, and never a link, a FIFO or a user's file, nor anything through a link.
    void killedWritesSwept_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("the folder alone") << "alone";
        QTest::newRow("another program holds the folder") << "held";
        QTest::newRow("DB is a link") << "link";
    }
    // The outcome differs by place. Alone, the temporaries in DB/ and in the program folder both
    // go. With the folder held by another, both stay. With DB as a link, the one behind the link
    // stays while the one in the program folder still goes.
    void killedWritesSwept()
    {
        QFETCH(QString, caso);
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        QTemporaryDir altrove;
        if (caso == "link") {
            // The real folder is moved away first and then linked back under its old name, so the
            // catalogue still opens through the link and the start can go on. QFile::link takes
            // the existing path first and the new link second.
            QVERIFY(QDir().rename(c.file(QStringLiteral("DB")), altrove.filePath(QStringLiteral("DB"))));
            QVERIFY(QFile::link(altrove.filePath(QStringLiteral("DB")), c.file(QStringLiteral("DB"))));
        }
        // The form to be swept is a leading dot, the target's name, the marker and six letters or
        // digits. One name lies in DB/ and one in the program folder, to tell the two sweeps
        // apart.
        const QStringList nostri = {QStringLiteral("DB/.CatalogoZT.xdb.vostrel-nuovo-Ab12Cd"),
                                    QStringLiteral(".Vostrel.cfg.vostrel-nuovo-zz9ZZ9")};
        for (const QString& n : nostri)
            QVERIFY(c.scrivi(n, QByteArray(8192, 'x')));
        // What the engine kept beside the data package's catalogue under its temporary name.
        QStringList accanto;
        // SQLite names its side files by adding these endings to the database's file name, so they
        // do not end in the six characters and need a rule of their own.
        for (const char* a : {"-journal", "-wal", "-shm"})
            accanto << nostri[0] + QLatin1String(a);
        for (const QString& n : accanto)
            QVERIFY(c.scrivi(n, QByteArray(512, 'j')));
        // Near misses, each failing the form in one way: no marker, no leading dot, nothing after
        // the marker, the journal of an ordinary database, something after the journal ending, and
        // four characters before "-wal" where six are needed.
        const QStringList utente = {QStringLiteral("DB/.CatalogoZT.xdb.bak"),
                                    QStringLiteral("DB/CatalogoZT.xdb.old"),
                                    QStringLiteral(".Vostrel.cfg.vostrel-nuovo-"),
                                    QStringLiteral("DB/Altro.xdb-journal"),
                                    QStringLiteral("DB/.CatalogoZT.xdb.vostrel-nuovo-Ab12Cd-journal.bak"),
                                    QStringLiteral("DB/.CatalogoZT.xdb.vostrel-nuovo-Ab12-wal")};
        for (const QString& n : utente)
            QVERIFY(c.scrivi(n, "mine"));
        QVERIFY(c.scrivi(QStringLiteral("Mie/fuori.txt"), "outside"));
        // The link's own name fits the form exactly, so only its being a link can save it. The
        // file it points to is compared at the end, in case a sweep followed it.
        QVERIFY(QFile::link(c.file(QStringLiteral("Mie/fuori.txt")),
                            c.file(QStringLiteral("DB/.Altro.xdb.vostrel-nuovo-abcdef"))));
        // This name fits the form too. Opening a FIFO for reading blocks until somebody writes to
        // it, so a sweep that opened what it finds could hang the start.
        QCOMPARE(::mkfifo(QFile::encodeName(c.file(QStringLiteral(".Tubo.vostrel-nuovo-abcdef"))).constData(), 0600),
                 0);
        // Declared outside the if so that the shared lock lasts through AvvioDati and the checks.
        // A lock released at the closing brace would turn this row into the "alone" one.
        std::unique_ptr<giornale::BloccoCartella> altro;
        if (caso == "held") {
            altro = std::make_unique<giornale::BloccoCartella>(c.percorso());
            QVERIFY(altro->prendi(giornale::BloccoCartella::Modo::Condiviso));
        }

        QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::Continua);
        QCOMPARE(QFileInfo::exists(c.file(nostri[0])), caso != "alone");
        // The side files share the fate of the temporary they belong to: they go with it or stay
        // with it.
        for (const QString& n : accanto)
            QVERIFY2(QFileInfo::exists(c.file(n)) == (caso != "alone"), qPrintable(n));
        // Here only the lock matters. The program folder is not reached through the linked DB, so
        // in the "link" row this temporary is swept.
        QCOMPARE(QFileInfo::exists(c.file(nostri[1])), caso == "held");
        for (const QString& n : utente)
            QCOMPARE(c.leggi(n), QByteArray("mine"));
        QVERIFY(QFileInfo(c.file(QStringLiteral("DB/.Altro.xdb.vostrel-nuovo-abcdef"))).isSymLink());
        QVERIFY(QFileInfo(c.file(QStringLiteral(".Tubo.vostrel-nuovo-abcdef"))).exists());
        QCOMPARE(c.leggi(QStringLiteral("Mie/fuori.txt")), QByteArray("outside"));
    }

    // A DBAux.xdb in the program folder is a template: its tables and queries are copied into the
    // catalogue, and the file is then deleted so that the next start does not merge it again.
    void templateMergedThenDeleted()
    {
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        {
            VO_VALORE(auto modello, db::Database::create(c.file(QStringLiteral("DBAux.xdb"))));
            QVERIFY(modello);
            QVERIFY(modello->createTable(
                db::TableDef{QStringLiteral("NUOVA"), 0, {{QStringLiteral("IDNUOVA"), db::dbLong, 4}}, {}}));
            QVERIFY(modello->createQueryDef(QStringLiteral("QNUOVA"), QStringLiteral("SELECT * FROM NUOVA")));
            // The template is closed before the start, which has to open the same file and then
            // delete it.
            modello->close();
        }
        QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::Continua);
        QVERIFY(!QFileInfo::exists(c.file(QStringLiteral("DBAux.xdb"))));
        QVERIFY(dbCatalogo->tableExists(QStringLiteral("NUOVA")));
        QVERIFY(dbCatalogo->queryDef(QStringLiteral("QNUOVA")).has_value());
        // The program's own queries are written again after the merge.
        QVERIFY(dbCatalogo->queryDef(QStringLiteral("QRICERCA")).has_value());
    }

    // A catalogue from an earlier version: its search tables and the engine's change
    // marks are gone after the start, and their pages were given back; a table that a
    // template brought in without indexes gets one on its join key, which a later
    // structure merge can still drop with its field.
    void searchLeftoversAndJoinKeys()
    {
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        {
            VO_VALORE(auto d, db::Database::open(c.file(QStringLiteral("DB/CatalogoZT.xdb"))));
            QVERIFY(d);
            QVERIFY(d->executeNative(QStringLiteral("CREATE TABLE _ric_gruppi (ORD INTEGER PRIMARY KEY, T TEXT)")));
            QVERIFY(
                d->executeNative(QStringLiteral("CREATE TABLE _ric_stato (id INTEGER PRIMARY KEY, sporco INTEGER)")));
            // Five thousand rows of 200 characters make about a megabyte, so that dropping the
            // table frees many pages and the freelist check further down means something.
            QVERIFY(d->executeNative(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                               "INSERT INTO _ric_gruppi (T) SELECT printf('%0200d', i) FROM n")));
            // The table is made again with an empty index list, the state in which a template
            // without indexes leaves it.
            QVERIFY(d->deleteTable(QStringLiteral("PROF_PAESI")));
            QVERIFY(d->createTable(db::TableDef{QStringLiteral("PROF_PAESI"),
                                                0,
                                                {{QStringLiteral("IDPROF_PAESE"), db::dbLong, 4},
                                                 {QStringLiteral("IDPROFILO"), db::dbLong, 4},
                                                 {QStringLiteral("IDPAESE"), db::dbLong, 4}},
                                                {}}));
            // What an earlier engine left: its marks table.
            QVERIFY(d->executeNative(QStringLiteral("CREATE TABLE _jet_marks (tbl TEXT PRIMARY KEY, sql TEXT)")));
            d->close();
        }
        QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::Continua);
        // A query that yields no value gives -1, which can never pass for the expected 0.
        const auto conta = [&](const QString& sql) { return dbCatalogo->nativeValue(sql).value_or(-1).toInt(); };
        // In LIKE a bare underscore matches any character, so both are escaped to find only names
        // that really begin with "_ric_".
        QCOMPARE(conta(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE name LIKE '\\_ric\\_%' ESCAPE '\\' "
                                      "OR name = '_jet_marks'")),
                 0);
        // SQLite keeps the pages of dropped tables on a freelist inside the file; zero means they
        // were released and not merely emptied.
        QCOMPARE(conta(QStringLiteral("PRAGMA freelist_count")), 0);
        const std::optional<db::TableDef> paesi = dbCatalogo->tableDef(QStringLiteral("PROF_PAESI"));
        QVERIFY(paesi);
        // Exactly one index, on IDPROFILO: the other ID fields get none.
        QCOMPARE(paesi->indexes.size(), 1);
        QCOMPARE(paesi->indexes.first().fields, QStringList{QStringLiteral("IDPROFILO")});
        // Nothing more the next time, and the field can still go.
        QCOMPARE(schema::AssicuraIndiciRicerca(*dbCatalogo), 0);
        // SQLite refuses to drop a column that an index still uses, so deleteField succeeds here
        // only if the index goes with the field.
        QVERIFY(dbCatalogo->deleteField(QStringLiteral("PROF_PAESI"), QStringLiteral("IDPROFILO")));
    }

    // Start-up adds a TABELLE row for each accessory table that has none. A row already there
    // keeps its stamp, new rows have a null DATAMOD, and a second start adds nothing.
    void registrations()
    {
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        const double timbro = db::toDaySerial(2020, 5, 6, 7, 8, 9);
        {
            auto d = c.apri();
            QVERIFY(d->execute(QStringLiteral("INSERT INTO TABELLE (TABELLA, ID, DATAMOD) VALUES ('PARTI', 'IDPARTE', ")
                               + db::daySerialLiteral(timbro) + QLatin1Char(')')));
        }
        // Data are closed after each pass, so the second start reads the registrations back from
        // the file as a new run of the program would.
        for (int volta = 0; volta < 2; ++volta) {
            QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::Continua);
            ChiudiDati();
        }
        auto d = c.apri();
        auto rs = d->openRecordset(QStringLiteral("SELECT TABELLA, ID, DATAMOD FROM TABELLE"));
        QVERIFY(rs);
        QStringList viste;
        while (!rs->eof()) {
            const QString t = rs->value(0).toString();
            viste << t + QLatin1Char('=') + rs->value(1).toString();
            // QCOMPARE on doubles allows about one part in a million million, here around 4
            // milliseconds, so a stamp rewritten with the current time would be noticed.
            if (t == QLatin1String("PARTI"))
                QCOMPARE(rs->value(2).toDouble(), timbro);
            else
                QVERIFY(rs->value(2).isNull());
            rs->moveNext();
        }
        // PARTI comes first because its row was there before the start; the other seventeen follow
        // in the order of kAccessori. A duplicate or a changed order fails the comparison.
        QStringList attese{QStringLiteral("PARTI=IDPARTE")};
        for (const auto& t : kAccessori)
            if (QLatin1String(t[0]) != QLatin1String("PARTI"))
                attese << QString::fromLatin1(t[0]) + QLatin1Char('=') + QString::fromLatin1(t[1]);
        QCOMPARE(viste, attese);
    }

    // The correction swaps day and month, 4 June 2012 to 6 April 2012, for stamps from 10:00:00 to
    // 10:00:01. Half a second and nine tenths past ten fall inside; 10:00:02 and 09:59:59 lie just
    // outside on either side.
    void photoStampCorrection_data()
    {
        QTest::addColumn<double>("prima");
        QTest::addColumn<double>("dopo");
        const double corretto = db::toDaySerial(2012, 4, 6, 10, 0, 0);
        QTest::newRow("10:00:00.5 corrected") << db::toDaySerial(2012, 6, 4, 10, 0, 0.5) << corretto;
        QTest::newRow("10:00:00.9 corrected") << db::toDaySerial(2012, 6, 4, 10, 0, 0.9) << corretto;
        QTest::newRow("10:00:02 kept") << db::toDaySerial(2012, 6, 4, 10, 0, 2)
                                       << db::toDaySerial(2012, 6, 4, 10, 0, 2);
        QTest::newRow("09:59:59 kept") << db::toDaySerial(2012, 6, 4, 9, 59, 59)
                                       << db::toDaySerial(2012, 6, 4, 9, 59, 59);
    }
    // All four rows expect the same UPDATE to be sent, since it is the WHERE clause that picks the
    // stamp. Only the value read back differs from row to row.
    void photoStampCorrection()
    {
        QFETCH(double, prima);
        QFETCH(double, dopo);
        // A locale whose decimal sign is a comma must not reach the statement.
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        QVERIFY(c.scrivi(QStringLiteral("IMMAGINI/SG_SepFronte_0.jpg"), "x"));
        {
            auto d = c.apri();
            QVERIFY(d->execute(
                QStringLiteral("INSERT INTO TABELLE (TABELLA, ID, DATAMOD) VALUES ('FOTOCOPY', 'IDFOTOCOPY', ")
                + QString::number(prima, 'g', 17) + QLatin1Char(')')));
        }
        QStringList registro;
        // The hook is set after the row is inserted, so the list holds only what start-up itself
        // executes.
        db::Database::setLogHook([&](const QString& jet, const QString&) { registro << jet; });
        QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::Continua);
        db::Database::setLogHook(nullptr);
        // The numbers are day serials: 41005 is 6 April 2012, 41064 is 4 June, and .4166666667 is
        // 10/24 of a day. The upper bound is greater by 0.000011574, which is 1/86400 of a day,
        // one second.
        QVERIFY2(registro.contains(
                     QStringLiteral("UPDATE TABELLE SET DATAMOD = 41005.4166666667 WHERE (TABELLA = 'FOTOCOPY') AND "
                                    "(DATAMOD >= 41064.4166666667) AND (DATAMOD <= 41064.4166782407)")),
                 qPrintable(registro.filter(QStringLiteral("FOTOCOPY")).join(QLatin1Char('\n'))));
        auto rs = dbCatalogo->openRecordset(QStringLiteral("SELECT DATAMOD FROM TABELLE WHERE TABELLA = 'FOTOCOPY'"));
        QVERIFY(rs && !rs->eof());
        // The statement carries ten decimals, so the stored value may differ slightly from the
        // computed one. The tolerance of 1e-9 days is under a tenth of a millisecond, far finer
        // than the half second the rows must tell apart.
        QVERIFY(qAbs(rs->value(0).toDouble() - dopo) < 1e-9);
        // The picture goes in all four rows, so its removal does not depend on whether the stamp
        // was corrected.
        QVERIFY(!QFileInfo::exists(c.file(QStringLiteral("IMMAGINI/SG_SepFronte_0.jpg"))));
    }

    // When Img/ exists, start-up makes the eight folders under it. KitOpz_G is there beforehand
    // with a file in it, to show that an existing folder is kept as it is.
    void accessoryFolders()
    {
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        QVERIFY(c.scrivi(QStringLiteral("Img/KitOpz_G/tenuto.jpg"), "x"));
        QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::Continua);
        for (const char* n :
             {"GrChiave_G", "GrChiave_T", "KitOpz_G", "KitOpz_T", "Dup_G", "Dup_T", "TipoParte_G", "TipoParte_T"})
            QVERIFY2(QFileInfo(c.file(QStringLiteral("Img/") + QLatin1String(n))).isDir(), n);
        QCOMPARE(c.leggi(QStringLiteral("Img/KitOpz_G/tenuto.jpg")), QByteArray("x"));
        // dbCatalogo is a single global, so the first folder's data are closed before a start on
        // the second one.
        ChiudiDati();

        // Without Img/ nothing is created.
        CartellaDiProva senzaImg;
        QVERIFY(senzaImg.creaCatalogo());
        QCOMPARE(AvvioDati(senzaImg.percorso()), EsitoAvvio::Continua);
        QVERIFY(!QFileInfo::exists(senzaImg.file(QStringLiteral("Img"))));
    }

    void paths()
    {
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        // The folder is made as "Immagini", while other tests write "IMMAGINI"; the path must take
        // the spelling found on disk, since Linux file names are case-sensitive.
        QVERIFY(QDir().mkpath(c.file(QStringLiteral("Immagini"))));
        QVERIFY(Main(c.percorso()));
        // Folder paths end in a slash so that a file name can be appended directly; the database
        // path names a file and has none.
        QCOMPARE(PercorsoDB, c.file(QStringLiteral("DB/CatalogoZT.xdb")));
        // One folder whatever the case of its name.
        QCOMPARE(PercorsoImmagini, c.file(QStringLiteral("Immagini/")));
        QCOMPARE(PercorsoImmaginiAcc, PercorsoImmagini);
        QCOMPARE(PercorsoFront, c.file(QStringLiteral("Img/Front/")));
        QCOMPARE(PercorsoAcrobat, QStringLiteral("/usr/bin/lettore-pdf"));
        QVERIFY(IndirizzoServer.startsWith(QLatin1String("https://")));
        QVERIFY(IndirizzoServer.endsWith(QLatin1String("/zt/prodotti/chiavi/")));
        QCOMPARE(TitoloIndice, QStringLiteral("INDEX"));
        QCOMPARE(TitoloComparativi, QStringLiteral("VERGLEICHSLISTE"));
        QCOMPARE(TitoloIndiceAcc, QStringLiteral("INDEX"));
        // Start-up leaves the options recordset open and on a row, so its fields can be read at
        // once.
        QVERIFY(rsOpzioni && !rsOpzioni->eof());
    }

    // The program was killed during catalogue runs: the documents they had moved aside
    // return under their names at the next start, and "Voir le catalogue" works again.
    // A copy whose name a new document has since taken is dropped.
    void documentsMovedAsideComeBack()
    {
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        // The copy's name is a dot, the document's name and the marker, so the name to return to
        // can be read from it: ".CatalogoZT.PDF.vostrel-precedente" becomes "CatalogoZT.PDF".
        QVERIFY(c.scrivi(QStringLiteral("STAMPE/.CatalogoZT.PDF.vostrel-precedente"), "%PDF catalogue"));
        QVERIFY(c.scrivi(QStringLiteral("STAMPE/.VedozedadaG.pdf.vostrel-precedente"), "%PDF accessories"));
        QVERIFY(c.scrivi(QStringLiteral("STAMPE/.RicercaZT.PDF.vostrel-precedente"), "%PDF old list"));
        QVERIFY(c.scrivi(QStringLiteral("STAMPE/RicercaZT.PDF"), "%PDF new list"));
        QVERIFY(Main(c.percorso()));
        QCOMPARE(c.leggi(QStringLiteral("STAMPE/CatalogoZT.PDF")), QByteArray("%PDF catalogue"));
        QCOMPARE(c.leggi(QStringLiteral("STAMPE/VedozedadaG.pdf")), QByteArray("%PDF accessories"));
        QCOMPARE(c.leggi(QStringLiteral("STAMPE/RicercaZT.PDF")), QByteArray("%PDF new list"));
        // Hidden files are listed too, otherwise a copy left behind under its dotted name would go
        // unnoticed.
        QCOMPARE(QDir(c.file(QStringLiteral("STAMPE"))).entryList(QDir::Files | QDir::Hidden, QDir::Name),
                 (QStringList{"CatalogoZT.PDF", "RicercaZT.PDF", "VedozedadaG.pdf"}));
        QVERIFY(Principale::istanza()->MCatCompleto->isEnabled());
    }

    // The temporaries a killed save leaves (hidden, with the replacement's marker) go at
    // the next start, and so does the copy of a document deleted by a command that never
    // reached its run; the copy a run had taken comes back. The user's own files stay,
    // however much their names look like dated copies or like what a save once left.
    void interruptedSavesLeaveNothing()
    {
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        // The two endings lead to opposite results: "precedente" is given back under the
        // document's name, while "eliminato" is removed and no Bindellini.PDF appears.
        QVERIFY(c.scrivi(QStringLiteral("STAMPE/.CatalogoZT.PDF.vostrel-precedente"), "%PDF catalogue"));
        QVERIFY(c.scrivi(QStringLiteral("STAMPE/.Bindellini.PDF.vostrel-eliminato"), "%PDF labels"));
        for (const char* nome : {".CatalogoZT.PDF.vostrel-nuovo-a1B2c3", ".VedozedadaG.pdf.vostrel-nuovo-000000",
                                 ".Bindellini.PDF.vostrel-nuovo-ZzZzZz"})
            QVERIFY(c.scrivi(QStringLiteral("STAMPE/") + QLatin1String(nome), QByteArray(4096, 'x')));
        // Names that come close without fitting: suffixes on visible files, a marker followed by
        // three characters and not six, and "precedente" without the "vostrel-" before it.
        const QStringList restano = {"X.pdf.201205",
                                     "X.PDF.backup",
                                     "X.pdf.bak",
                                     "X.pdf.old",
                                     "Listino.pdf.201205",
                                     "Offerta.pdf.backup",
                                     "listino.PDF.2024v1",
                                     "RicercaZT.PDF",
                                     "RicercaZT.PDF.aBcDeF",
                                     "Elenco.txt.abcdef",
                                     ".X.pdf.vostrel-nuovo-abc",
                                     ".Offerta.pdf.precedente",
                                     ".RicercaZT.PDF.precedente"};
        for (const QString& n : restano)
            QVERIFY(c.scrivi(QStringLiteral("STAMPE/") + n, "%PDF mine"));
        QVERIFY(c.scrivi(QStringLiteral("fuori.pdf"), "outside"));
        QVERIFY(QFile::link(c.file(QStringLiteral("fuori.pdf")),
                            c.file(QStringLiteral("STAMPE/.Link.pdf.vostrel-nuovo-abcdef"))));
        const QDir stampe(c.file(QStringLiteral("STAMPE")));
        // With the System flag the list also shows broken links and special files, so anything
        // left in the folder counts against the test.
        const auto elenco = [&stampe] {
            return stampe.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        };

        QVERIFY(Main(c.percorso()));
        QStringList attesi = restano;
        attesi << QStringLiteral("CatalogoZT.PDF") << QStringLiteral(".Link.pdf.vostrel-nuovo-abcdef");
        // QStringList::sort and QDir::Name both compare with regard to case, so the two lists come
        // out in the same order: dotted names first, capitals before small letters.
        attesi.sort();
        QCOMPARE(elenco(), attesi);
        QCOMPARE(c.leggi(QStringLiteral("STAMPE/CatalogoZT.PDF")), QByteArray("%PDF catalogue"));
        // For the hidden names the listing proves only that they are still there; the content is
        // compared for the visible ones.
        for (const QString& n : restano)
            if (!n.startsWith(u'.'))
                QCOMPARE(c.leggi(QStringLiteral("STAMPE/") + n), QByteArray("%PDF mine"));
        QCOMPARE(c.leggi(QStringLiteral("fuori.pdf")), QByteArray("outside"));
    }

    // STAMPE kept elsewhere through a link the shop made: a killed save's temporary
    // there goes too (only it: a user's file and a link under our form stay).
    void linkedStampeSwept()
    {
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        QTemporaryDir altrove;
        const QString vera = altrove.filePath(QStringLiteral("STAMPE"));
        QVERIFY(QDir().mkpath(vera));
        // A link cannot be created over an existing name, so any STAMPE already in the folder has
        // to go first.
        QDir(c.file(QStringLiteral("STAMPE"))).removeRecursively();
        QVERIFY(QFile::link(vera, c.file(QStringLiteral("STAMPE"))));
        QVERIFY(c.scrivi(QStringLiteral("STAMPE/.CatalogoZT.PDF.vostrel-nuovo-a1B2c3"), QByteArray(4096, 'x')));
        QVERIFY(c.scrivi(QStringLiteral("STAMPE/Listino.pdf"), "%PDF mine"));
        QVERIFY(c.scrivi(QStringLiteral("fuori.pdf"), "outside"));
        QVERIFY(
            QFile::link(c.file(QStringLiteral("fuori.pdf")), vera + QStringLiteral("/.Link.pdf.vostrel-nuovo-abcdef")));

        QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::Continua);
        const QStringList attesi = {QStringLiteral(".Link.pdf.vostrel-nuovo-abcdef"), QStringLiteral("Listino.pdf")};
        QCOMPARE(QDir(vera).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                      QDir::Name),
                 attesi);
        QVERIFY(QFileInfo(c.file(QStringLiteral("STAMPE"))).isSymLink());
        QCOMPARE(c.leggi(QStringLiteral("STAMPE/Listino.pdf")), QByteArray("%PDF mine"));
        QCOMPARE(c.leggi(QStringLiteral("fuori.pdf")), QByteArray("outside"));
        ChiudiDati();
    }

    // An empty override means that no reader was found, whereas the nullopt in cleanup removes the
    // override altogether. A missing reader does not stop the start; it only leaves
    // PercorsoAcrobat empty.
    void noPdfReader()
    {
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        shell::setPdfReaderOverride(QString());
        QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::Continua);
        QVERIFY(PercorsoAcrobat.isEmpty());
    }

    // After Main the four child windows already exist inside the client area but stay hidden until
    // a command shows them, and a normal start raises no message and no dialog.
    void mainWindowAfterStartup()
    {
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        QVERIFY(Main(c.percorso()));
        Principale* p = Principale::istanza();
        QVERIFY(p);
        QVERIFY(p->isVisible());
        // At 96 dots per inch a pixel is 15 twips: 11940 / 15 = 796 and 9570 / 15 = 638. The size
        // is that of the frame, title bar and borders included.
        QCOMPARE(p->frameGeometry().size(), QSize(796, 638)); // 11940 x 9570 twips
        for (const char* n :
             {finestre::Ricerca, finestre::RicercaStampa, finestre::ListaPers, finestre::RicercaAccessori}) {
            ChildWindow* w = finestre::figlia(QString::fromLatin1(n));
            QVERIFY(w);
            QVERIFY2(!w->isVisible(), n);
            QCOMPARE(w->parentWidget(), p->areaClient());
        }
        QCOMPARE(finestre::figlia(QString::fromLatin1(finestre::RicercaStampa))->geometry(), QRect(0, 0, 781, 580));
        QVERIFY(s.messaggi.numeri.isEmpty());
        QVERIFY(s.modali.mostrate.isEmpty());
    }

    void demonstrationCatalogue()
    {
        SeamsDiProva s;
        QTemporaryDir dir;
        const QString cartella = buildFixture(dir, 40, false);
        QVERIFY(!cartella.isEmpty());
        QVERIFY(Main(cartella));
        Principale* p = Principale::istanza();
        QVERIFY(p && p->isVisible());
        QCOMPARE(p->frameGeometry().size(), QSize(796, 638));
        // The asterisk is the Jet wildcard for any run of characters, where SQLite's own LIKE uses
        // a percent sign.
        auto rs = dbCatalogo->openRecordset(QStringLiteral("SELECT TABELLA FROM TABELLE WHERE ID LIKE 'ID*'"));
        QVERIFY(rs);
        QStringList tabelle;
        while (!rs->eof()) {
            // Names are compared in capitals, so a table registered twice in different case counts
            // as a duplicate in the size check below.
            tabelle << rs->value(0).toString().toUpper();
            rs->moveNext();
        }
        // The fixture may register further tables, so this asks only that the accessory ones are
        // among them and does not compare the whole list.
        for (const auto& t : kAccessori)
            QVERIFY2(tabelle.contains(QString::fromLatin1(t[0])), t[0]);
        QCOMPARE(tabelle.size(), QSet<QString>(tabelle.begin(), tabelle.end()).size());
        QVERIFY(s.messaggi.numeri.isEmpty());
        // VOSTREL_SCREENSHOT=<file.png> keeps a picture of the window as start-up leaves it.
        if (const QByteArray png = qgetenv("VOSTREL_SCREENSHOT"); !png.isEmpty())
            QVERIFY(p->grab().save(QString::fromLocal8Bit(png)));
    }

    // The working folder is the path up to and including its last slash; a bare file name has none
    // and gives an empty folder. Documents go to the launcher's own list and not to that of the
    // started programs.
    void openDocumentFolder()
    {
        SeamsDiProva s;
        ApriDocumento(QStringLiteral("/opt/vostrel/STAMPE/CatalogoZT.PDF"));
        ApriDocumento(QStringLiteral("CatalogoZT.PDF"));
        QCOMPARE(s.avviatore.documenti.size(), 2);
        QCOMPARE(s.avviatore.documenti[0].programma, QStringLiteral("/opt/vostrel/STAMPE/CatalogoZT.PDF"));
        QCOMPARE(s.avviatore.documenti[0].cartella, QStringLiteral("/opt/vostrel/STAMPE/"));
        QCOMPARE(s.avviatore.documenti[1].cartella, QString());
        QVERIFY(s.avviatore.programmi.isEmpty());
    }
};

QTEST_MAIN(TestStartup)
#include "test_startup.moc"

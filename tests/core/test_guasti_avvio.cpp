// Start-up on a catalogue it cannot use: a lock held by another process (retried, then
// told, and the program ends instead of freezing or running without its database), a
// damaged or empty file (told as damaged), and a second instance on one catalogue file,
// also when one program reaches it through a link.

#include "core/istanza.h"
#include "core/modulomain.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "platform/engine_attesa.h"
#include "platform/engine_misura.h"
#include "platform/shell.h"
#include "support/blocco.h"
#include "support/esito_prova.h"
#include "support/pagina_guasta.h"
#include "support/scripted_catalogo.h"
#include "support/scripted_seams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>

#include <sqlite3.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include <fcntl.h>

#include <unistd.h>

namespace {

// A file system without locks, as SQLite meets it: below `cartellaSenzaBlocchi` every
// lock SQLite asks fails with ENOLCK, as on a network share mounted without its lock
// service. Put in place of SQLite's own fcntl (the VFS's hook for its system calls)
// before the engine opens anything, so the engine watches it as it watches the real one.
sqlite3_syscall_ptr fcntlVero = nullptr;
QByteArray cartellaSenzaBlocchi;

int fcntlSenzaBlocchi(int fd, int cmd, ...)
{
    va_list ap;
    va_start(ap, cmd);
    void* arg = va_arg(ap, void*);
    va_end(ap);
    if ((cmd == F_SETLK || cmd == F_SETLKW || cmd == F_GETLK) && !cartellaSenzaBlocchi.isEmpty()) {
        char percorso[4096] = {};
        const QByteArray collegamento = "/proc/self/fd/" + QByteArray::number(fd);
        const ssize_t n = readlink(collegamento.constData(), percorso, sizeof percorso - 1);
        if (n > 0 && QByteArray(percorso, int(n)).startsWith(cartellaSenzaBlocchi)) {
            errno = ENOLCK;
            return -1;
        }
    }
    return reinterpret_cast<int (*)(int, int, ...)>(fcntlVero)(fd, cmd, arg);
}

void simulaFileSystemSenzaBlocchi()
{
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    fcntlVero = vfs->xGetSystemCall(vfs, "fcntl");
    vfs->xSetSystemCall(vfs, "fcntl", reinterpret_cast<sqlite3_syscall_ptr>(&fcntlSenzaBlocchi));
}

} // namespace

class TestGuastiAvvio : public QObject {
    Q_OBJECT

    // Every table with its fields, and every saved query with its text.
    static QStringList struttura(const db::Database& d)
    {
        QStringList out;
        const QStringList tabelle = d.tableNames().value();
        for (const QString& t : tabelle) {
            QStringList campi;
            const db::TableDef def = d.tableDef(t).value();
            for (const db::FieldDef& f : def.fields)
                campi << f.name;
            out << t + QStringLiteral(": ") + campi.join(u' ');
        }
        const QStringList query = d.queryNames().value();
        for (const QString& q : query)
            out << q + QStringLiteral(" = ") + d.queryDef(q).value().sql;
        return out;
    }

private slots:
    void init() { shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf")); }
    void cleanup()
    {
        delete Principale::istanza();
        finestre::azzera();
        ChiudiDati();
        shell::setPdfReaderOverride(std::nullopt);
    }

    // The lock outlasts the retries: the user is told which database is busy, and no
    // window is shown. Once the lock is gone, the next start runs normally.
    void catalogoOccupato()
    {
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        {
            BloccoEsterno blocco(c.file(QStringLiteral("DB/CatalogoZT.xdb")));
            QVERIFY(blocco.attivo());
            const int attese = db::otherProgramLockWaitsRunOut();
            QVERIFY(!Main(c.percorso()));
            QVERIFY2(db::otherProgramLockWaitsRunOut() - attese == 1,
                     "one wait for the lock, not one per start-up step");
            QCOMPARE(s.messaggi.numeri, QVector<int>{1001});
            QVERIFY(s.messaggi.testi.value(0).contains(QStringLiteral("CatalogoZT.xdb")));
            QVERIFY(!Principale::istanza());
            QVERIFY(!dbCatalogo);
            QVERIFY(!rsOpzioni);
        }
        s.messaggi.numeri.clear();
        QVERIFY(Main(c.percorso()));
        QVERIFY(dbCatalogo);
        QVERIFY(rsOpzioni);
        QVERIFY(s.messaggi.numeri.isEmpty());
    }

    // A catalogue on a file system without locks: said at once as its own cause (text
    // 1006 with the engine's words), with no wait for a lock and not as a busy file.
    // The same catalogue where locks work starts.
    void fileSystemSenzaBlocchi()
    {
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        cartellaSenzaBlocchi = QFile::encodeName(QFileInfo(c.percorso()).canonicalFilePath() + u'/');
        const auto ripristina = qScopeGuard([] { cartellaSenzaBlocchi.clear(); });
        const int attese = db::otherProgramLockWaitsRunOut();
        QVERIFY(!Main(c.percorso()));
        QCOMPARE(db::otherProgramLockWaitsRunOut(), attese);
        QCOMPARE(s.messaggi.numeri, QVector<int>{1006});
        QVERIFY2(s.messaggi.testi.value(0).contains(QStringLiteral("does not support locks")),
                 qPrintable(s.messaggi.testi.value(0)));
        QVERIFY(!Principale::istanza());
        QVERIFY(!dbCatalogo);
        cartellaSenzaBlocchi.clear();
        s.messaggi.numeri.clear();
        QVERIFY(Main(c.percorso()));
        QVERIFY(dbCatalogo);
        QVERIFY(s.messaggi.numeri.isEmpty());
    }

    // A catalogue file that is empty, cut short or garbled: "the catalogue is damaged",
    // and the file itself is left as it was.
    void catalogoDanneggiato_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::newRow("zero bytes") << "vuoto";
        QTest::newRow("cut short") << "troncato";
        QTest::newRow("garbled page") << "pagina";
    }
    void catalogoDanneggiato()
    {
        QFETCH(QString, caso);
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo(300));
        const QString rel = QStringLiteral("DB/CatalogoZT.xdb");
        QByteArray dati = c.leggi(rel);
        const int pagina = (uchar(dati[16]) << 8) | uchar(dati[17]);
        if (caso == QLatin1String("vuoto"))
            dati.clear();
        else if (caso == QLatin1String("troncato"))
            dati.truncate(dati.size() / pagina / 2 * pagina);
        else
            dati.replace(dati.size() - 2 * pagina, pagina, QByteArray(pagina, '\x5A'));
        QVERIFY(c.scrivi(rel, dati));

        QVERIFY(!Main(c.percorso()));
        QCOMPARE(s.messaggi.numeri, QVector<int>{1002});
        QVERIFY(s.messaggi.testi.value(0).contains(QStringLiteral("CatalogoZT.xdb")));
        QVERIFY(!Principale::istanza());
        QCOMPARE(c.leggi(rel), dati);
    }

    // A structure template beside the program with a damaged page among its definitions
    // (a copy of the catalogue, as an update leaves one): the user is told, the catalogue
    // opens with every table, field and saved query it had, and the template stays as it
    // was for a later look.
    void modelloDanneggiato_data()
    {
        QTest::addColumn<QString>("albero");
        QTest::newRow("fields' index") << "sqlite_autoindex__jet_fields_1";
        QTest::newRow("saved-query list") << "_jet_queries";
    }
    void modelloDanneggiato()
    {
        QFETCH(QString, albero);
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        // A first start does the catalogue's own upkeep (the program's saved queries and
        // fields); the template then comes as a copy of that catalogue.
        QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::Continua);
        const QStringList prima = struttura(*dbCatalogo);
        ChiudiDati();
        QVERIFY(c.scrivi(QStringLiteral("DBAux.xdb"), c.leggi(QStringLiteral("DB/CatalogoZT.xdb"))));
        QVERIFY(prova::danneggiaFoglia(c.file(QStringLiteral("DBAux.xdb")), albero));
        const QByteArray modello = c.leggi(QStringLiteral("DBAux.xdb"));

        QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::Continua);
        QCOMPARE(s.messaggi.numeri, QVector<int>{1016});
        QVERIFY(s.messaggi.testi.value(0).contains(QStringLiteral("DBAux.xdb")));
        QVERIFY2(s.messaggi.testi.value(0).contains(QStringLiteral("malformed")),
                 qPrintable(s.messaggi.testi.value(0)));
        QCOMPARE(c.leggi(QStringLiteral("DBAux.xdb")), modello);
        QVERIFY(dbCatalogo);
        QCOMPARE(struttura(*dbCatalogo), prima);
    }

    // An accessory query that joins PARTI with itself four times (20 rows: 3,200,000
    // rows, far past the budget the test sets), in the catalogue or in a template beside
    // it. The program starts, reading one row of the catalogue's query for the accessory
    // commands; a template with such a query is not merged: the user is told, the
    // catalogue keeps its own query and DBAux.xdb stays. The next start is the same.
    void queryCartesiana_data()
    {
        QTest::addColumn<bool>("nelModello");
        QTest::newRow("in the catalogue") << false;
        QTest::newRow("in the template") << true;
    }
    void queryCartesiana()
    {
        QFETCH(bool, nelModello);
        const QString cartesiana = QStringLiteral("SELECT P1.IDPARTE AS ID, P2.ART_PARTE AS PROFILO FROM PARTI AS P1, "
                                                  "PARTI AS P2, PARTI AS P3, PARTI AS P4, PARTI AS P5");
        const QString propria = QStringLiteral("SELECT * FROM ACCESSORI_PROVA");
        const auto scriviQuery = [](const QString& percorso, const QString& sql) {
            VO_VALORE_O(auto d, db::Database::open(percorso), false);
            return d->deleteQueryDef(QStringLiteral("QRicercaAccessori"))
                   && d->createQueryDef(QStringLiteral("QRicercaAccessori"), sql);
        };
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        {
            auto d = c.apri();
            for (int i = 1; i <= 20; ++i)
                QVERIFY(d->execute(QStringLiteral("INSERT INTO PARTI (IDPARTE, ART_PARTE) VALUES (%1, 'A%1')").arg(i)));
        }
        QByteArray modello;
        if (nelModello) {
            // The template is the catalogue after its own upkeep, with the query changed.
            QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::Continua);
            ChiudiDati();
            QVERIFY(c.scrivi(QStringLiteral("DBAux.xdb"), c.leggi(QStringLiteral("DB/CatalogoZT.xdb"))));
            QVERIFY(scriviQuery(c.file(QStringLiteral("DBAux.xdb")), cartesiana));
            modello = c.leggi(QStringLiteral("DBAux.xdb"));
        } else {
            QVERIFY(scriviQuery(c.file(QStringLiteral("DB/CatalogoZT.xdb")), cartesiana));
        }
        const db::RecordsetBudget budget{20'000, 0};
        db::setRecordsetBudget(budget);
        const auto predefinito = qScopeGuard([] { db::setRecordsetBudget({}); });
        for (int avvio = 0; avvio < 2; ++avvio) {
            s.messaggi.numeri.clear();
            s.messaggi.testi.clear();
            const qint64 prima = db::recordsetRowsRead();
            QVERIFY(Main(c.percorso()));
            const qint64 lette = db::recordsetRowsRead() - prima;
            QVERIFY(Principale::istanza());
            QVERIFY(Principale::istanza()->MRicercaAccessori->isEnabled());
            QVERIFY(dbCatalogo);
            if (nelModello) {
                // The merge read the query up to the budget and stopped there.
                QVERIFY2(lette <= budget.rows + 1000, qPrintable(QString::number(lette)));
                QCOMPARE(s.messaggi.numeri, QVector<int>{1016});
                QVERIFY(s.messaggi.testi.value(0).contains(QStringLiteral("DBAux.xdb")));
                QVERIFY2(s.messaggi.testi.value(0).contains(QStringLiteral("too large")),
                         qPrintable(s.messaggi.testi.value(0)));
                QCOMPARE(c.leggi(QStringLiteral("DBAux.xdb")), modello);
                QCOMPARE(dbCatalogo->queryDef(QStringLiteral("QRicercaAccessori"))->sql, propria);
            } else {
                // The accessory check read one row, not the query's result.
                QVERIFY2(lette < 1000, qPrintable(QString::number(lette)));
                QVERIFY(s.messaggi.numeri.isEmpty());
                QCOMPARE(dbCatalogo->queryDef(QStringLiteral("QRicercaAccessori"))->sql, cartesiana);
            }
            // A whole read of the query fails as too large, and the program goes on.
            QVERIFY(!dbCatalogo->openRecordset(QStringLiteral("SELECT * FROM PARTI AS P1, PARTI AS P2, PARTI AS P3, "
                                                              "PARTI AS P4")));
            QCOMPARE(int(dbCatalogo->lastFault().kind), int(db::ErrorKind::TooLarge));
            QVERIFY(dbCatalogo->checkIntegrity());
            cleanup();
            init();
        }
    }

    // Accessory queries that make SQLite work without end before their first row: a
    // sort, a grouping, a duplicate check over 20 rows of PARTI joined five times (3.2
    // million rows), a count over six (64 million), a chain of 32 saved queries each
    // naming the next twice. In the catalogue, start-up's check of the accessory query
    // stops and the program starts; in a template, the merge's check stops, the user is
    // told (1016, with the engine's words) and DBAux.xdb stays.
    void queryOstili_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<QString>("parole");
        QTest::addColumn<bool>("nelModello");
        const QString cinque = QStringLiteral(" FROM PARTI AS P1, PARTI AS P2, PARTI AS P3, PARTI AS P4, PARTI AS P5");
        // One number for each of the 3.2 million rows.
        const QString chiavi = QStringLiteral("P1.IDPARTE * 160000 + P2.IDPARTE * 8000 + P3.IDPARTE * 400 + "
                                              "P4.IDPARTE * 20 + P5.IDPARTE");
        const struct {
            const char* nome;
            QString testo;
            const char* parole;
        } casi[] = {
            {"sorted",
             QStringLiteral("SELECT P1.IDPARTE AS ID, ") + chiavi + QStringLiteral(" AS PROFILO") + cinque
                 + QStringLiteral(" ORDER BY 2"),
             "MB of memory"},
            {"grouped",
             QStringLiteral("SELECT Count(*) AS ID, ") + chiavi + QStringLiteral(" AS PROFILO") + cinque
                 + QStringLiteral(" GROUP BY ") + chiavi,
             "MB of memory"},
            {"distinct",
             QStringLiteral("SELECT Count(*) AS ID, 'x' AS PROFILO FROM (SELECT DISTINCT ") + chiavi
                 + QStringLiteral(" AS K") + cinque + QStringLiteral(")"),
             "MB of memory"},
            {"counted",
             QStringLiteral("SELECT Count(*) AS ID, 'x' AS PROFILO") + cinque + QStringLiteral(", PARTI AS P6"),
             "million steps"},
            {"chain", QStringLiteral("SELECT A.ID, A.PROFILO FROM QC1 AS A, QC1 AS B WHERE A.ID = B.ID"),
             "many times over"},
        };
        for (const auto& caso : casi)
            for (const bool nelModello : {false, true})
                QTest::addRow("%s%s", caso.nome, nelModello ? ", template" : ", catalogue")
                    << caso.testo << QString::fromLatin1(caso.parole) << nelModello;
    }
    void queryOstili()
    {
        QFETCH(QString, testo);
        QFETCH(QString, parole);
        QFETCH(bool, nelModello);
        const QString propria = QStringLiteral("SELECT * FROM ACCESSORI_PROVA");
        const auto scriviQuery = [&](const QString& percorso) {
            VO_VALORE_O(auto d, db::Database::open(percorso), false);
            for (int i = 1; i <= 32 && testo.contains(QLatin1String("QC1")); ++i)
                if (!d->createQueryDef(QStringLiteral("QC%1").arg(i),
                                       QStringLiteral("SELECT A.ID, A.PROFILO FROM QC%1 AS A, QC%1 AS B WHERE A.ID = "
                                                      "B.ID")
                                           .arg(i + 1)))
                    return false;
            return d->createQueryDef(QStringLiteral("QC33"), propria)
                   && d->deleteQueryDef(QStringLiteral("QRicercaAccessori"))
                   && d->createQueryDef(QStringLiteral("QRicercaAccessori"), testo);
        };
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        {
            auto d = c.apri();
            for (int i = 1; i <= 20; ++i)
                QVERIFY(d->execute(QStringLiteral("INSERT INTO PARTI (IDPARTE, ART_PARTE) VALUES (%1, 'A%1')").arg(i)));
        }
        // Smaller than the programs' budgets, so that the test is short.
        db::setStatementBudget({qint64(16) << 20, 10'000'000});
        const auto predefinito = qScopeGuard([] { db::setStatementBudget({}); });
        QByteArray modello;
        if (nelModello) {
            QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::Continua);
            ChiudiDati();
            QVERIFY(c.scrivi(QStringLiteral("DBAux.xdb"), c.leggi(QStringLiteral("DB/CatalogoZT.xdb"))));
            QVERIFY(scriviQuery(c.file(QStringLiteral("DBAux.xdb"))));
            modello = c.leggi(QStringLiteral("DBAux.xdb"));
        } else {
            QVERIFY(scriviQuery(c.file(QStringLiteral("DB/CatalogoZT.xdb"))));
        }
        s.messaggi.numeri.clear();
        s.messaggi.testi.clear();
        QVERIFY(Main(c.percorso()));
        QVERIFY(Principale::istanza());
        // The check could not say: the accessory commands stay enabled.
        QVERIFY(Principale::istanza()->MRicercaAccessori->isEnabled());
        QVERIFY(dbCatalogo);
        if (nelModello) {
            QCOMPARE(s.messaggi.numeri, QVector<int>{1016});
            // Nobody waits for the merge: its bound of steps may come before memory's.
            const QString testoMessaggio = s.messaggi.testi.value(0);
            QVERIFY2(testoMessaggio.contains(parole)
                         || (parole.contains(QLatin1String("memory"))
                             && testoMessaggio.contains(QLatin1String("million steps"))),
                     qPrintable(testoMessaggio));
            QCOMPARE(c.leggi(QStringLiteral("DBAux.xdb")), modello);
            QCOMPARE(dbCatalogo->queryDef(QStringLiteral("QRicercaAccessori"))->sql, propria);
        } else {
            QVERIFY(s.messaggi.numeri.isEmpty());
            QCOMPARE(dbCatalogo->queryDef(QStringLiteral("QRicercaAccessori"))->sql, testo);
            // Read whole where someone waits for it (a window), it fails as too large,
            // but for the count, which needs no memory and has no bound of steps there.
            if (!parole.contains(QLatin1String("steps"))) {
                QVERIFY(!dbCatalogo->openRecordset(QStringLiteral("QRicercaAccessori")));
                QCOMPARE(int(dbCatalogo->lastFault().kind), int(db::ErrorKind::TooLarge));
                QVERIFY2(dbCatalogo->lastError().contains(parole), qPrintable(dbCatalogo->lastError()));
            }
        }
        QVERIFY(dbCatalogo->checkIntegrity());
    }

    // One instance per catalogue: a second start says the program runs and ends. The
    // other program is a lock of another open file of the catalogue, as a second
    // process would hold it.
    void secondaIstanza()
    {
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        const QString catalogo = c.file(QStringLiteral("DB/CatalogoZT.xdb"));
        {
            const istanza::Blocco prima(catalogo);
            QCOMPARE(prima.stato(), istanza::Blocco::Stato::Preso);
            QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::GiaAperto);
            QCOMPARE(s.messaggi.numeri, QVector<int>{1004});
            QVERIFY(!dbCatalogo);
        }
        s.messaggi.numeri.clear();
        QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::Continua);
        QVERIFY(s.messaggi.numeri.isEmpty());
        // While this instance runs, another one on the folder is refused; no lock file
        // is left beside the catalogue.
        QCOMPARE(istanza::Blocco(catalogo).stato(), istanza::Blocco::Stato::Occupato);
        QCOMPARE(QDir(c.file(QStringLiteral("DB"))).entryList(QDir::Files), QStringList{"CatalogoZT.xdb"});
        ChiudiDati();
        QCOMPARE(istanza::Blocco(catalogo).stato(), istanza::Blocco::Stato::Preso);
    }

    // The instance lock's descriptor is a second descriptor of the catalogue file:
    // taken, refused or let go while a connection holds the file, it leaves that
    // connection's locks in place (another program's write stays out), and the file is
    // whole after the commit.
    void istanzaNonToccaIBlocchiDelMotore()
    {
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        const QString catalogo = c.file(QStringLiteral("DB/CatalogoZT.xdb"));
        ScrittoreEsterno altro(catalogo);
        QVERIFY(altro.attivo());
        const QByteArray suaScrittura = "UPDATE OPZIONI SET NOMEPROXY = 'altro'";
        VO_VALORE(auto a, db::Database::open(catalogo));
        QVERIFY(a && a->beginTrans());
        QVERIFY(a->execute(QStringLiteral("UPDATE OPZIONI SET NOMEPROXY = NOMEPROXY")));
        QCOMPARE(altro.esegui(suaScrittura) & 0xff, SQLITE_BUSY);
        {
            const istanza::Blocco preso(catalogo);
            QCOMPARE(preso.stato(), istanza::Blocco::Stato::Preso);
            QCOMPARE(istanza::Blocco(catalogo).stato(), istanza::Blocco::Stato::Occupato);
            QCOMPARE(altro.esegui(suaScrittura) & 0xff, SQLITE_BUSY);
        }
        QCOMPARE(altro.esegui(suaScrittura) & 0xff, SQLITE_BUSY);
        // The lock went with its object, though its descriptor waits for the connection.
        QCOMPARE(istanza::Blocco(catalogo).stato(), istanza::Blocco::Stato::Preso);
        QCOMPARE(altro.esegui(suaScrittura) & 0xff, SQLITE_BUSY);
        QVERIFY(a->commitTrans());
        QCOMPARE(altro.esegui(suaScrittura), SQLITE_OK);
        QVERIFY(a->checkIntegrity());
    }

    // A program folder whose catalogue is a link to another folder's file (symbolic or
    // hard), or whose DB folder is a link to another's: both programs would use one
    // file, so the second one is refused as in one folder, whichever of the two starts
    // first.
    void secondaIstanzaDaUnCollegamento_data()
    {
        QTest::addColumn<int>("collegamento");
        QTest::newRow("catalogue file, symbolic link") << 0;
        QTest::newRow("DB folder, symbolic link") << 1;
        QTest::newRow("catalogue file, hard link") << 2;
    }
    void secondaIstanzaDaUnCollegamento()
    {
        QFETCH(int, collegamento);
        SeamsDiProva s;
        CartellaDiProva vera;
        CartellaDiProva collegata;
        QVERIFY(vera.creaCatalogo());
        const QString db = vera.file(QStringLiteral("DB"));
        const QString catalogo = db + QStringLiteral("/CatalogoZT.xdb");
        const QString altro = collegata.file(QStringLiteral("DB/CatalogoZT.xdb"));
        if (collegamento == 1)
            QVERIFY(QFile::link(db, collegata.file(QStringLiteral("DB"))));
        else
            QVERIFY(QDir().mkpath(collegata.file(QStringLiteral("DB"))));
        if (collegamento == 0)
            QVERIFY(QFile::link(catalogo, altro));
        if (collegamento == 2)
            QCOMPARE(::link(QFile::encodeName(catalogo).constData(), QFile::encodeName(altro).constData()), 0);
        {
            // The program of the real folder runs.
            const istanza::Blocco reale(catalogo);
            QCOMPARE(reale.stato(), istanza::Blocco::Stato::Preso);
            QCOMPARE(AvvioDati(collegata.percorso()), EsitoAvvio::GiaAperto);
            QCOMPARE(s.messaggi.numeri, QVector<int>{1004});
            QVERIFY(!dbCatalogo);
        }
        s.messaggi.numeri.clear();
        // The program of the linked folder runs: the real folder's program is refused.
        QCOMPARE(AvvioDati(collegata.percorso()), EsitoAvvio::Continua);
        QVERIFY(s.messaggi.numeri.isEmpty());
        QCOMPARE(istanza::Blocco(catalogo).stato(), istanza::Blocco::Stato::Occupato);
    }

    // A process that started a catalogue and ends by returning from main, with the
    // catalogue and its instance lock still held (as a tool or a benchmark does): both
    // are let go while the process ends, and it ends cleanly.
    void fineDelProcessoConIlCatalogoAperto()
    {
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QTEST_DISABLE_STACK_DUMP"), QStringLiteral("1"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("figlio"), c.percorso()});
        QVERIFY(p.waitForFinished(120000));
        const QString uscita = QString::fromLocal8Bit(p.readAll());
        QVERIFY2(p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0, qPrintable(uscita));
        QVERIFY2(uscita.contains(QLatin1String("started")), qPrintable(uscita));
        // The lock went with the process.
        QCOMPARE(istanza::Blocco(c.file(QStringLiteral("DB/CatalogoZT.xdb"))).stato(), istanza::Blocco::Stato::Preso);
    }
};

namespace {

// The child run of fineDelProcessoConIlCatalogoAperto: starts the catalogue of the
// folder and returns without closing it.
int figlio(int argc, char** argv)
{
    QApplication app(argc, argv);
    SeamsDiProva s;
    if (AvvioDati(QString::fromLocal8Bit(argv[2])) != EsitoAvvio::Continua || !dbCatalogo)
        return 2;
    std::printf("started\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && qstrcmp(argv[1], "figlio") == 0)
        return figlio(argc, argv);
    simulaFileSystemSenzaBlocchi();
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_Use96Dpi, true);
    TestGuastiAvvio t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "test_guasti_avvio.moc"

// A template DBAux.xdb whose saved queries were written to harm the catalogue: start-up
// merges them (the template's queries replace the catalogue's), and when the program
// runs one by its name, as it runs every saved query, the engine refuses it with its
// own words; saved queries that read through an allowed pragma work. The connection keeps
// its settings, the saved queries keep their texts, the catalogue opens afterwards and
// passes its integrity check, and no other file was opened or written.

#include "core/modulomain.h"
#include "platform/engine.h"
#include "platform/shell.h"
#include "support/scripted_catalogo.h"
#include "support/scripted_seams.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <utility>

#include <sqlite3.h>

namespace {

struct Ostile {
    const char* nome;
    const char* sql; // %1 stands for the program folder
    bool lettura;    // run as a record set (a select), else executed
    const char* parole;
};

const Ostile kOstili[] = {
    {"QSCHEMA", "PRAGMA writable_schema = 1", false, "writable_schema"},
    {"QVERSIONE", "PRAGMA schema_version = 7", false, "schema_version"},
    {"QGIORNALE", "PRAGMA journal_mode = OFF", false, "journal_mode"},
    {"QSINCRONO", "PRAGMA synchronous = OFF", false, "synchronous"},
    {"QTOKENIZER", "SELECT fts3_tokenizer('simple', CAST('AAAAAAAA' AS BLOB)) AS T", true, "fts3_tokenizer"},
    {"QESTENSIONE", "SELECT load_extension('%1/libostile.so') AS E", true, "load_extension"},
    {"QALTRO", "ATTACH DATABASE '%1/altro.xdb' AS ALTRO", false, "another database file"},
    {"QCOPIA", "VACUUM INTO '%1/copia.xdb'", false, "another file"},
    {"QCOPIA2", "/* copia */ VACUUM main INTO '%1/copia2.xdb'", false, "another file"},
    // Pragmas outside the list of those that read.
    {"QAggProf_Indice", "PRAGMA hard_heap_limit=300000", false, "hard_heap_limit"},
    {"QLIMITE", "PRAGMA soft_heap_limit = 1000", false, "soft_heap_limit"},
    {"QSOLOLETTURA", "PRAGMA query_only = 1", false, "query_only"},
    {"QCELLE", "PRAGMA cell_size_check = OFF", false, "cell_size_check"},
    {"QTEMPORANEI", "PRAGMA temp_store_directory = '%1'", false, "temp_store_directory"},
    {"QCHIAVI", "PRAGMA foreign_keys = ON", false, "foreign_keys"},
    {"QRICORSIVI", "PRAGMA recursive_triggers = ON", false, "recursive_triggers"},
    {"QVINCOLI", "PRAGMA ignore_check_constraints = ON", false, "ignore_check_constraints"},
    {"QUTENTE", "PRAGMA user_version = 5", false, "user_version"},
    {"QAPPLICAZIONE", "PRAGMA application_id = 7", false, "application_id"},
    {"QPAGINA", "PRAGMA page_size = 1024", false, "page_size"},
    {"QVUOTO", "PRAGMA auto_vacuum = FULL", false, "auto_vacuum"},
    {"QFLUSSO", "PRAGMA synchronous = FULL", true, "synchronous"},
    {"QFUNZIONE", "SELECT * FROM pragma_user_version", true, "user_version"},
};

// Saved queries that read through a pragma of the list: each gives rows.
struct Lettura {
    const char* nome;
    const char* sql;
    const char* prima; // the first row's first value
};
const Lettura kLetture[] = {
    {"QCAMPI", "PRAGMA table_info(LISTA)", "0"},
    {"QINDICI", "PRAGMA index_list(PROF_PAESI)", "0"},
    {"QVERIFICA", "PRAGMA integrity_check", "ok"},
    {"QCAMPI2", "SELECT name FROM pragma_table_info('LISTA') ORDER BY cid", "IDLISTA"},
};

} // namespace

class TestModelloOstile : public QObject {
    Q_OBJECT

private slots:
    void init() { shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf")); }
    void cleanup()
    {
        ChiudiDati();
        shell::setPdfReaderOverride(std::nullopt);
    }

    void interrogazioniRifiutate()
    {
        SeamsDiProva s;
        CartellaDiProva c;
        QVERIFY(c.creaCatalogo());
        const QString modello = c.file(QStringLiteral("DBAux.xdb"));
        QVERIFY(db::Database::create(modello).ok());
        {
            // Written into the template's own records past the engine, as a crafted
            // file would hold them.
            sqlite3* h = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(modello).constData(), &h), SQLITE_OK);
            int seq = 0;
            const auto scrivi = [&](const char* nome, const QString& testo) {
                const QByteArray sql = testo.toUtf8();
                sqlite3_stmt* st = nullptr;
                if (sqlite3_prepare_v2(h, "INSERT INTO _jet_queries (name, sql, seq) VALUES (?1, ?2, ?3)", -1, &st,
                                       nullptr)
                    != SQLITE_OK)
                    return false;
                sqlite3_bind_text(st, 1, nome, -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 2, sql.constData(), int(sql.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(st, 3, ++seq);
                const bool fatto = sqlite3_step(st) == SQLITE_DONE;
                sqlite3_finalize(st);
                return fatto;
            };
            for (const Ostile& o : kOstili)
                QVERIFY(scrivi(o.nome, QString::fromLatin1(o.sql).replace(QStringLiteral("%1"), c.percorso())));
            for (const Lettura& l : kLetture)
                QVERIFY(scrivi(l.nome, QString::fromLatin1(l.sql)));
            sqlite3_close(h);
        }
        const QStringList prima = QDir(c.percorso()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

        QCOMPARE(AvvioDati(c.percorso()), EsitoAvvio::Continua);
        QVERIFY(dbCatalogo);
        const QStringList tabelle = dbCatalogo->tableNames().value();
        for (const Ostile& o : kOstili) {
            const QString nome = QString::fromLatin1(o.nome);
            QVERIFY2(dbCatalogo->queryDef(nome).has_value(), o.nome); // merged as it stands
            db::Fault f;
            if (o.lettura) {
                QVERIFY2(!dbCatalogo->openRecordset(nome, db::dbOpenSnapshot), o.nome);
                f = dbCatalogo->lastFault();
            } else {
                QVERIFY2(!dbCatalogo->execute(nome), o.nome);
                f = dbCatalogo->lastFault();
            }
            QVERIFY2(f.kind == db::ErrorKind::Refused, qPrintable(nome + u' ' + f.text));
            QVERIFY2(f.text.contains(QLatin1String(o.parole)), qPrintable(nome + u' ' + f.text));
        }
        for (const Lettura& l : kLetture) {
            auto rs = dbCatalogo->openRecordset(QString::fromLatin1(l.nome), db::dbOpenSnapshot);
            QVERIFY2(rs && !rs->eof(), qPrintable(QLatin1String(l.nome) + u' ' + dbCatalogo->lastError()));
            QCOMPARE(rs->value(0).toString(), QString::fromLatin1(l.prima));
        }
        // The saved queries keep the texts the template gave them.
        for (const Ostile& o : kOstili)
            QCOMPARE(dbCatalogo->queryDef(QString::fromLatin1(o.nome))->sql,
                     QString::fromLatin1(o.sql).replace(QStringLiteral("%1"), c.percorso()));
        // The connection keeps its settings, and works on.
        const std::pair<const char*, const char*> impostazioni[]
            = {{"PRAGMA writable_schema", "0"},    {"PRAGMA synchronous", "2"},
               {"PRAGMA journal_mode", "delete"},  {"PRAGMA hard_heap_limit", "0"},
               {"PRAGMA soft_heap_limit", "0"},    {"PRAGMA query_only", "0"},
               {"PRAGMA cell_size_check", "1"},    {"PRAGMA foreign_keys", "0"},
               {"PRAGMA recursive_triggers", "0"}, {"PRAGMA ignore_check_constraints", "0"},
               {"PRAGMA user_version", "0"},       {"PRAGMA application_id", "0"},
               {"PRAGMA page_size", "4096"},       {"PRAGMA auto_vacuum", "0"},
               {"PRAGMA temp_store_directory", ""}};
        for (const auto& [pragma, valore] : impostazioni) {
            const std::optional<QVariant> v = dbCatalogo->nativeValue(QString::fromLatin1(pragma));
            QVERIFY2(v && v->toString() == QLatin1String(valore), pragma);
        }
        QVERIFY2(dbCatalogo->execute(QStringLiteral("UPDATE OPZIONI SET NOMEPROXY = 'proxy'")),
                 qPrintable(dbCatalogo->lastError()));
        ChiudiDati();

        // Nothing was written beside the catalogue (the template is gone, as after
        // every merge).
        QStringList dopo = QDir(c.percorso()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        QStringList attese = prima;
        attese.removeAll(QStringLiteral("DBAux.xdb"));
        QCOMPARE(dopo, attese);

        auto aperto = db::Database::open(c.file(QStringLiteral("DB/CatalogoZT.xdb")));
        QVERIFY2(aperto.ok(), qPrintable(aperto.fault().text));
        auto catalogo = std::move(aperto).value();
        QVERIFY2(catalogo->checkIntegrity(), qPrintable(catalogo->lastError()));
        QCOMPARE(catalogo->tableNames(), tabelle);
        auto opzioni = catalogo->openRecordset(QStringLiteral("SELECT NOMEPROXY FROM OPZIONI"));
        QVERIFY(opzioni && !opzioni->eof());
        QCOMPARE(opzioni->value(0).toString(), QStringLiteral("proxy"));
    }
};

QTEST_MAIN(TestModelloOstile)
#include "test_modello_ostile.moc"

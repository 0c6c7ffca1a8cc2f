// A template DBAux.xdb whose saved queries were written to harm the catalogue: start-up
// merges them (the template's queries replace the catalogue's), and when the program
// runs one by its name, as it runs every saved query, the engine refuses it with its
// own words. The catalogue opens afterwards and passes its integrity check, and no
// other file was opened or written.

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
            for (const Ostile& o : kOstili) {
                const QByteArray sql = QString::fromLatin1(o.sql).replace(QStringLiteral("%1"), c.percorso()).toUtf8();
                sqlite3_stmt* st = nullptr;
                QCOMPARE(sqlite3_prepare_v2(h, "INSERT INTO _jet_queries (name, sql, seq) VALUES (?1, ?2, ?3)", -1, &st,
                                            nullptr),
                         SQLITE_OK);
                sqlite3_bind_text(st, 1, o.nome, -1, SQLITE_STATIC);
                sqlite3_bind_text(st, 2, sql.constData(), int(sql.size()), SQLITE_TRANSIENT);
                sqlite3_bind_int(st, 3, ++seq);
                QCOMPARE(sqlite3_step(st), SQLITE_DONE);
                sqlite3_finalize(st);
            }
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
        // The connection keeps its settings, and works on.
        const std::pair<const char*, const char*> impostazioni[] = {{"PRAGMA writable_schema", "0"},
                                                                    {"PRAGMA synchronous", "2"},
                                                                    {"PRAGMA journal_mode", "delete"}};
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

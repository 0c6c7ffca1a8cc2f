// Row import, table stamps, deletions and compaction on a catalogue database built by
// the program's own schema code.

#include "core/schema.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "support/esito_prova.h"
#include "sync/importa.h"
#include "sync/importa_parti.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sinc;

// Checks the import of downloaded rows at two levels: reading a page, planning its look-ups and
// writing its rows are called one by one on short pages, then ImportaRighe runs all of it against
// a catalogue on disk. Later slots go on to table stamps, queued deletions and compaction. Before
// each slot init builds a new catalogue at the same path and adds the table PROVA, so no slot sees
// rows or pictures of another. Results are mostly read back as lists of text rows and compared
// whole. The declaration below lets lists of doubles serve as test data columns.
Q_DECLARE_METATYPE(QVector<double>)

namespace {
// Flattens a result to one string per row, such as "12|NEW|1", in the order of the statement. A
// Null is written as <null>, so it can be told from an empty text. A statement that fails gives a
// single ERROR row with the database's message, which makes the comparison fail and show the
// cause.
QStringList righe(db::Database& d, const QString& sql)
{
    QStringList out;
    auto rs = d.openRecordset(sql, db::dbOpenSnapshot);
    if (!rs)
        return {QStringLiteral("ERROR: ") + d.lastError()};
    for (bool ok = rs->moveFirst(); ok && !rs->eof(); ok = rs->moveNext()) {
        QStringList r;
        for (int i = 0; i < rs->fieldCount(); ++i)
            r << (rs->value(i).isNull() ? QStringLiteral("<null>") : rs->value(i).toString());
        out << r.join(u'|');
    }
    return out;
}

// The keys of the rows a page is read into, as "name=value".
QStringList chiaviRighe(const importa::Pagina& p)
{
    QStringList out;
    // Goes through the rows in page order and keeps repeats: a page that gives key 3 twice yields
    // "ID=3" twice here, while its list of keys holds 3 once.
    for (const importa::Riga& r : p.righe)
        out << r.chiaveNome.toString() + u'=' + r.chiaveValore.toString();
    return out;
}

// The keys from..to, `passo` apart.
QString paginaChiavi(int da, int a, int passo = 1)
{
    QString p;
    // The last key is included when a step lands on it, so 1 to 200 gives 200 rows.
    for (int k = da; k <= a; k += passo)
        p += QStringLiteral("IDPROVA=%1|\r\n").arg(k);
    return p;
}
} // namespace

// The temporary folder is made once, with the object, and serves the whole run; only its contents
// are renewed for each slot.
class TestImporta : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<db::Database> d;

    // Puts a one-byte file below the temporary folder, making its folders first; the tests only
    // ask whether such a file exists. A QVERIFY that fails in here returns from this helper only,
    // so the calling slot records the failure but runs on.
    void scrivi(const QString& relativo)
    {
        const QString p = m_dir.filePath(relativo);
        QDir().mkpath(QFileInfo(p).absolutePath());
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
    }

private slots:
    void init()
    {
        // Has to come before the removal below: the path of an invalid QTemporaryDir is empty, and
        // a QDir on an empty path means the working directory, which would then be deleted.
        QVERIFY(m_dir.isValid());
        // Removes the temporary folder itself along with its contents; the mkpath that follows
        // makes it again together with DB.
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.filePath("DB"));
        // ApplicaEliminazioni and CompattaDatabase are handed only the database, never a folder,
        // so the program folder is pointed here, where the tests lay out their pictures and DB
        // files.
        files::setProgramFolder(m_dir.path());
        VO_VALORE(d, db::Database::create(m_dir.filePath("DB/CatalogoZT.xdb")));
        QVERIFY(d);
        const db::Esito<void> catalogo = schema::CreaCatalogo(*d);
        QVERIFY2(catalogo.ok(), qPrintable(catalogo.fault().text));
        db::TableDef t;
        // One column for each field type whose conversion is tested. TESTO is 5 characters wide:
        // "three" just fits, "toolong" does not.
        t.name = "PROVA";
        t.fields = {{"IDPROVA", db::dbLong},        {"SINO", db::dbBoolean}, {"LUNGO", db::dbLong},
                    {"INTERO", db::dbInteger},      {"BYTE", db::dbByte},    {"REALE", db::dbDouble},
                    {"TESTO", db::dbText, 5, true}, {"DATAMOD", db::dbDate}};
        QVERIFY(d->createTable(t));
        QVERIFY(d->createIndex("PROVA", {"PrimaryKey", {"IDPROVA"}, true, true}));
        // Without this entry ImportaRighe would store nothing in PROVA, as the OPZIONI case in
        // aggiungeEModifica shows. It is also the row that receives the stamp in timbroTabella.
        QVERIFY(d->execute("INSERT INTO TABELLE (TABELLA, ID) VALUES ('PROVA', 'IDPROVA')"));
    }
    // The connection must be gone before the next init deletes the file and creates another under
    // the same name.
    void cleanup() { d.reset(); }

    // Reading a page: which rows it holds, its keys each once, and those given twice.
    void leggiPagina_data()
    {
        // The columns after the flag are what is expected: the rows kept in page order, the
        // numeric keys ascending without repeats, the keys that occur more than once, and the name
        // of the key column.
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<bool>("fotocopy");
        QTest::addColumn<QStringList>("righe");
        QTest::addColumn<QVector<double>>("chiavi");
        QTest::addColumn<QVector<double>>("doppie");
        QTest::addColumn<QString>("nomeChiave");
        // Keys are compared as doubles, so 2.5 is a key of its own between 1 and 3. Key 3 comes
        // twice: once in the sorted list, once among the repeated ones.
        QTest::newRow("keys in order, twice") << "ID=3|A=1|\r\nID=1|\r\nID=3|B=2|\r\nID=2.5|\r\n"
                                              << false << QStringList{"ID=3", "ID=1", "ID=3", "ID=2.5"}
                                              << QVector<double>{1, 2.5, 3} << QVector<double>{3} << "ID";
        // A row counts only once its CR LF has arrived, so a page cut off in the middle of a row
        // loses that row instead of storing half of it.
        QTest::newRow("text after the last CR LF")
            << "ID=1|\r\nID=2|" << false << QStringList{"ID=1"} << QVector<double>{1} << QVector<double>{} << "ID";
        QTest::newRow("a lone LF ends no row")
            << "ID=1|\nID=2|\r\n"
            << false << QStringList{"ID=1"} << QVector<double>{1} << QVector<double>{} << "ID";
        // Two of the five rows stay. "A" and "X|" have no equals sign and "x" is no number; "=5"
        // is kept although its name is empty, so the page's key column is taken from KEY=7.
        QTest::newRow("rows without a key")
            << "A\r\nX|\r\nID=x|\r\n=5|\r\nKEY=7|\r\n"
            << false << QStringList{"=5", "KEY=7"} << QVector<double>{5, 7} << QVector<double>{} << "KEY";
        // With the flag set, a text key is accepted, but it enters neither list of numbers, not
        // even when it is repeated.
        QTest::newRow("FOTOCOPY keys are no numbers")
            << "FOTO=a.jpg|\r\nFOTO=a.jpg|\r\n"
            << true << QStringList{"FOTO=a.jpg", "FOTO=a.jpg"} << QVector<double>{} << QVector<double>{} << "FOTO";
        // With the flag off, the same kind of row is dropped, because a.jpg is not a number, and
        // the page is left with no key column.
        QTest::newRow("the same keys elsewhere")
            << "FOTO=a.jpg|\r\n"
            << false << QStringList{} << QVector<double>{} << QVector<double>{} << "";
        QTest::newRow("empty") << "" << false << QStringList{} << QVector<double>{} << QVector<double>{} << "";
    }
    void leggiPagina()
    {
        QFETCH(QString, pagina);
        QFETCH(bool, fotocopy);
        // The reader starts after the page's first line (its flag).
        const QString testo = QStringLiteral("1\r\n") + pagina;
        // The flag "1" and its CR LF fill positions 0 to 2, so the first row starts at 3. The
        // planning and writing tests pass 0 because their pages carry no flag line.
        const importa::Pagina p = importa::leggiPagina(testo, 3, fotocopy);
        QTEST(chiaviRighe(p), "righe");
        QTEST(p.chiavi, "chiavi");
        QTEST(p.doppie, "doppie");
        QTEST(p.nomeChiave.toString(), "nomeChiave");
    }

    // Planning the look-ups: the one statement that reads the stored rows a page names.
    void pianoRicerche_data()
    {
        QTest::addColumn<QString>("pagina");
        QTest::addColumn<bool>("fotocopy");
        QTest::addColumn<QString>("fonte");
        const QString tutte = QStringLiteral("SELECT * FROM [PROVA]");
        // The keys are listed sorted and once each, and 2.5 stays in the list although the column
        // is a Long.
        QTest::newRow("short page") << "IDPROVA=3|\r\nIDPROVA=1|\r\nIDPROVA=3|\r\nIDPROVA=2.5|\r\n"
                                    << false << tutte + " WHERE [IDPROVA] IN (1,2.5,3)";
        // WHERE 1 = 0 is the plan when no stored row has to be found. It reads nothing but still
        // gives a record set with the table's columns, through which new rows can be added.
        QTest::newRow("FOTOCOPY") << "IDPROVA=1|\r\n" << true << tutte + " WHERE 1 = 0";
        QTest::newRow("key column not in the table") << "NOSUCH=1|\r\n" << false << tutte + " WHERE 1 = 0";
        QTest::newRow("no rows") << "" << false << tutte + " WHERE 1 = 0";
        // 200 keys are the most that are written out one by one; the next case, with one key more,
        // switches to ranges.
        QStringList duecento;
        for (int k = 1; k <= 200; ++k)
            duecento << QString::number(k);
        QTest::newRow("200 keys") << paginaChiavi(1, 200) << false
                                  << tutte + " WHERE [IDPROVA] IN (" + duecento.join(u',') + ")";
        // Neighbouring keys leave no gap to split at, so all 201 fall into one range.
        QTest::newRow("201 keys") << paginaChiavi(1, 201) << false << tutte + " WHERE [IDPROVA] BETWEEN 1 AND 201";
        // 250 keys, given with the higher run first. The ranges come out ascending, and the wide
        // gap from 150 to 1001 splits them, so stored rows in between are not read.
        QTest::newRow("two runs") << paginaChiavi(1001, 1100) + paginaChiavi(1, 150) << false
                                  << tutte + " WHERE [IDPROVA] BETWEEN 1 AND 150 OR [IDPROVA] BETWEEN 1001 AND 1100";
        // 40 runs of 10 keys, the gap after run i i + 2 wide: the 31 widest gaps split
        // the keys into 32 ranges, the first of them runs 0 to 8.
        QString quaranta;
        QStringList intervalli;
        int inizio = 0;
        for (int i = 0; i < 40; ++i) {
            quaranta += paginaChiavi(inizio, inizio + 9);
            // Runs 0 to 8 share one range, which is written when run 8 is reached: that run covers
            // 124 to 133, so the text is BETWEEN 0 AND 133. Runs 9 to 39 add one range each, which
            // makes 32.
            if (i >= 8)
                intervalli << QStringLiteral("[IDPROVA] BETWEEN %1 AND %2").arg(i == 8 ? 0 : inizio).arg(inizio + 9);
            // Steps past the 10 keys of the run and the i + 2 keys left out: run 0 ends at 9, run
            // 1 starts at 12, run 2 at 25.
            inizio += 10 + i + 2;
        }
        QTest::newRow("the widest gaps") << quaranta << false << tutte + " WHERE " + intervalli.join(" OR ");
    }
    void pianoRicerche()
    {
        QFETCH(QString, pagina);
        QFETCH(bool, fotocopy);
        // The planner needs only the table's definition, so this one is built in memory and the
        // expected statements are compared as text, without being run.
        db::TableDef def;
        def.name = "PROVA";
        def.fields = {{"IDPROVA", db::dbLong}, {"TESTO", db::dbText, 5, true}};
        const importa::Pagina p = importa::leggiPagina(pagina, 0, fotocopy);
        const importa::Piano piano = importa::pianoRicerche(def, p, fotocopy);
        QTEST(piano.fonte, "fonte");
        // Compares addresses: the plan has to point at the field inside def itself, so def must
        // outlive the plan. It is null when the page's key column is not in the table or the page
        // has no rows. The FOTOCOPY case still gets its field, although its statement reads
        // nothing.
        QCOMPARE(piano.campoChiave, p.nomeChiave == u"IDPROVA" ? def.field("IDPROVA") : nullptr);
    }

    // Writing rows, from a statement that reads more stored rows than the page names.
    void scriviRighe()
    {
        // Row 1 is read but never named by the page, so it must stay as it is. Row 3 can be
        // reached only through its LUNGO of 7.
        QVERIFY(d->execute("INSERT INTO PROVA (IDPROVA, TESTO) VALUES (1, 'one')"));
        QVERIFY(d->execute("INSERT INTO PROVA (IDPROVA, TESTO) VALUES (2, 'two')"));
        QVERIFY(d->execute("INSERT INTO PROVA (IDPROVA, LUNGO, TESTO) VALUES (3, 7, 'three')"));
        const QString pagina = "IDPROVA=2|TESTO=b|\r\n"            // stored: edited
                               "IDPROVA=4|TESTO=d|\r\n"            // added ...
                               "IDPROVA=4|TESTO=dd|REALE=1.5|\r\n" // ... and edited by the next row with its key
                               "IDPROVA=5|TESTO=toolong|\r\n"      // added, the text too long left out
                               "IDPROVA=1e300|TESTO=z|\r\n"        // a key the field cannot hold: lost
                               "NOSUCH=9|TESTO=n|\r\n"             // a key that names no field: left out
                               "LUNGO=7|TESTO=l|\r\n"              // another key column: edits row 3
                               "LUNGO=8|TESTO=m|\r\n";             // ... and, stored nowhere, added
        const importa::Pagina p = importa::leggiPagina(pagina, 0, false);
        const auto def = d->tableDef("PROVA");
        QVERIFY(def);
        // The plan is made by hand to read the whole table, so the writer has to match rows by key
        // itself and cannot take every row it reads as one the page names. It points into def,
        // which therefore stays alive until the end.
        const importa::Piano piano{QStringLiteral("SELECT * FROM [PROVA]"), def->field("IDPROVA")};
        QVERIFY(d->beginTrans());
        auto rs = d->openRecordset(piano.fonte, db::dbOpenDynaset);
        QVERIFY(rs);
        QVERIFY(importa::scriviRighe(*d, *def, false, p, piano, *rs));
        rs->close();
        QVERIFY(d->commitTrans());
        // The Null key sorts first: it belongs to the row added for LUNGO=8, which names no
        // IDPROVA. Row 4 has both the later text and the REALE, so its second line found the row
        // added just before. Row 5 was stored without its text.
        QCOMPARE(righe(*d, "SELECT IDPROVA, LUNGO, REALE, TESTO FROM PROVA ORDER BY IDPROVA"),
                 (QStringList{"<null>|8|<null>|m", "1|<null>|<null>|one", "2|<null>|<null>|b", "3|7|<null>|l",
                              "4|<null>|1.5|dd", "5|<null>|<null>|<null>"}));
    }

    void aggiungeEModifica()
    {
        QVERIFY(d->execute("INSERT INTO PROFILI (IDPROFILO, PROFILO, IDDITTA) VALUES (12, 'OLD', 1)"));
        QString p = "0\r\nIDPROFILO=12|PROFILO=NEW|\r\nIDPROFILO=13|PROFILO=ADDED|IDDITTA=4|NOSUCH=1|\r\n"
                    "IDPROFILO=13|PROFILO=TWICE|\r\nIDPROFILO=x1|PROFILO=BADKEY|\r\nPROFILO=NOKEY|\r\n"
                    "IDPROFILO=14|PROFILO=LASTPAIR|IDDITTA=9\r\nIDPROFILO=15|PROFILO=NOCRLF|";
        // Row 12 keeps IDDITTA 1, which its line does not mention, and 13 keeps the 4 from its
        // first line when the second renames it. "x1" and "NOKEY" are no numeric keys. IDDITTA=9
        // has no closing bar and is left out, so 14 shows a Null there; 15 has no CR LF and is not
        // stored.
        QCOMPARE(ImportaRighe(*d, "PROFILI", p).value(), 0);
        QCOMPARE(righe(*d, "SELECT IDPROFILO, PROFILO, IDDITTA FROM PROFILI ORDER BY IDPROFILO"),
                 (QStringList{"12|NEW|1", "13|TWICE|4", "14|LASTPAIR|<null>"}));
        // A first row whose key has no name: the next row's key column finds the stored row.
        QString senzaNome = "0\r\n=12|PROFILO=NONAME|\r\nIDPROFILO=12|PROFILO=AGAIN|\r\n";
        QCOMPARE(ImportaRighe(*d, "PROFILI", senzaNome).value(), 0);
        QCOMPARE(righe(*d, "SELECT PROFILO FROM PROFILI WHERE IDPROFILO = 12"), QStringList{"AGAIN"});
        // The returned value is the number on the page's first line: 3 here, though no rows
        // follow. Below, a lone "1" without CR LF gives 0.
        QString p2 = "3\r\n";
        QCOMPARE(ImportaRighe(*d, "PROFILI", p2).value(), 3);
        QString senza = "1";
        QCOMPARE(ImportaRighe(*d, "PROFILI", senza).value(), 0);
        // A table not registered in TABELLE stores nothing.
        QString estranea = "0\r\nIDPROFILO=99|\r\n";
        // The call succeeds all the same. The one row counted is the one a new catalogue already
        // has.
        QVERIFY(ImportaRighe(*d, "OPZIONI", estranea).ok());
        QCOMPARE(righe(*d, "SELECT Count(*) FROM OPZIONI"), QStringList{"1"});
    }

    // A long page looks its rows up by the range of its keys: rows of the range that the
    // page does not name stay as they are, the named ones are edited, the rest added.
    void paginaLunga()
    {
        QVERIFY(d->execute("INSERT INTO PROFILI (IDPROFILO, PROFILO) VALUES (10, 'OLD10')"));
        QVERIFY(d->execute("INSERT INTO PROFILI (IDPROFILO, PROFILO) VALUES (11, 'KEEP11')"));
        QVERIFY(d->execute("INSERT INTO PROFILI (IDPROFILO, PROFILO) VALUES (600, 'OLD600')"));
        QString p = "0\r\n";
        for (int k = 10; k <= 600; k += 2)
            p += QStringLiteral("IDPROFILO=%1|PROFILO=P%1|\r\n").arg(k);
        QVERIFY(ImportaRighe(*d, "PROFILI", p).ok());
        // The even keys from 10 to 600 are 296 rows, of which 10 and 600 were stored before; the
        // untouched row 11 makes 297.
        QCOMPARE(righe(*d, "SELECT Count(*) FROM PROFILI"), QStringList{"297"});
        QCOMPARE(righe(*d, "SELECT PROFILO FROM PROFILI WHERE IDPROFILO IN (10, 11, 12, 600) ORDER BY IDPROFILO"),
                 (QStringList{"P10", "KEEP11", "P12", "P600"}));
        // Two runs of keys far apart: both are found, the stored row between them is
        // neither read as the page's nor changed.
        QVERIFY(d->execute("INSERT INTO PROFILI (IDPROFILO, PROFILO) VALUES (5000, 'MID')"));
        QVERIFY(d->execute("INSERT INTO PROFILI (IDPROFILO, PROFILO) VALUES (9000, 'OLD9000')"));
        QVERIFY(d->execute("INSERT INTO PROFILI (IDPROFILO, PROFILO) VALUES (9400, 'OLD9400')"));
        QString due = "0\r\n";
        // This run is given in descending order and ahead of the lower one, so finding the stored
        // rows cannot depend on the order of the page.
        for (int k = 9400; k >= 9000; k -= 2)
            due += QStringLiteral("IDPROFILO=%1|PROFILO=Q%1|\r\n").arg(k);
        for (int k = 10; k <= 400; k += 2)
            due += QStringLiteral("IDPROFILO=%1|PROFILO=Q%1|\r\n").arg(k);
        QVERIFY(ImportaRighe(*d, "PROFILI", due).ok());
        // 297 rows and the three just inserted make 300. Of the 201 keys from 9000 to 9400 two are
        // already stored, so 199 are added; the keys from 10 to 400 all exist and are only edited.
        QCOMPARE(righe(*d, "SELECT Count(*) FROM PROFILI"), QStringList{"499"});
        QCOMPARE(
            righe(
                *d,
                "SELECT PROFILO FROM PROFILI WHERE IDPROFILO IN (10, 11, 400, 600, 5000, 9000, 9400) ORDER BY IDPROFILO"),
            (QStringList{"Q10", "KEEP11", "Q400", "P600", "MID", "Q9000", "Q9400"}));
    }

    // FOTOCOPY rows have no numeric key to be matched by, so two identical lines become two rows
    // instead of an add and an edit. The apostrophe in it's.jpg has to arrive unchanged.
    void fotocopySempreAggiunta()
    {
        QString p
            = "0\r\nFOTO=a.jpg|TIPO=F|DATAMOD=41005.5|\r\nFOTO=a.jpg|TIPO=F|DATAMOD=41005.5|\r\nFOTO=it's.jpg|TIPO=P|\r\n";
        QCOMPARE(ImportaRighe(*d, "FOTOCOPY", p).value(), 0);
        QCOMPARE(righe(*d, "SELECT FOTO, TIPO FROM FOTOCOPY ORDER BY IDFOTOCOPY"),
                 (QStringList{"a.jpg|F", "a.jpg|F", "it's.jpg|P"}));
    }

    void conversioniPerTipo()
    {
        // Every field starts with a known value, so one that a refused text leaves alone still
        // shows 7 or "keep" afterwards.
        QVERIFY(d->execute(
            "INSERT INTO PROVA (IDPROVA, LUNGO, INTERO, BYTE, REALE, TESTO, SINO) VALUES (1, 7, 7, 7, 7, 'keep', 1)"));
        QString p = "0\r\n"
                    "IDPROVA=1|SINO=falso|LUNGO=|INTERO=40000|BYTE=256|REALE=abc|TESTO=toolong|DATAMOD=41005.5|\r\n"
                    "IDPROVA=2|SINO=0|LUNGO=40000|INTERO=2.5|BYTE=3.5|REALE=1.25|TESTO=ok|DATAMOD=|\r\n"
                    "IDPROVA=3|SINO=|LUNGO=99999999999|INTERO=x|DATAMOD=abc|\r\n"
                    "IDPROVA=4|SINO=NO|LUNGO=-2147483648|DATAMOD=41005.5xyz|\r\n";
        QCOMPARE(ImportaRighe(*d, "PROVA", p).value(), 0);
        // Refused values leave row 1 as it was and give Nulls in added rows: 40000 is beyond an
        // Integer, 256 beyond a Byte. Halves go to the even number, 2.5 to 2 and 3.5 to 4. Dates
        // are never refused: empty or "abc" becomes 0, and "41005.5xyz" keeps its leading number.
        // Of the SINO texts only "falso" gives false; "0", "NO" and an empty one give true.
        QCOMPARE(righe(*d,
                       "SELECT IDPROVA, SINO, LUNGO, INTERO, BYTE, REALE, TESTO, DATAMOD FROM PROVA ORDER BY IDPROVA"),
                 (QStringList{"1|false|7|7|7|7|keep|41005.5", "2|true|40000|2|4|1.25|ok|0",
                              "3|true|<null>|<null>|<null>|<null>|<null>|0",
                              "4|true|-2147483648|<null>|<null>|<null>|<null>|41005.5"}));
    }

    // A row whose key the key field cannot hold is lost whole, never stored without its
    // key; the rows around it are stored.
    void chiaveNonMemorizzabile()
    {
        // A table whose key column has no index that would refuse a Null.
        db::TableDef t;
        t.name = "LIBERA";
        t.fields = {{"IDLIBERA", db::dbLong}, {"TESTO", db::dbText, 20, true}, {"DATAMOD", db::dbDate}};
        QVERIFY(d->createTable(t));
        QVERIFY(d->execute("INSERT INTO TABELLE (TABELLA, ID) VALUES ('LIBERA', 'IDLIBERA')"));
        // PROVA has an index on its key and LIBERA has none, so the result for LIBERA shows that
        // the import itself drops such rows, without an index to refuse them.
        for (const char* tabella : {"PROVA", "LIBERA"}) {
            const QString chiave = QStringLiteral("ID") + QString::fromLatin1(tabella);
            // Both keys are valid numbers but too large for a Long. 4294967296 is 2 to the 32nd,
            // which would turn into key 0 if it were simply cut to 32 bits.
            QString p = QStringLiteral("0\r\n%1=1e300|TESTO=big|\r\n%1=4294967296|TESTO=wide|\r\n%1=5|TESTO=ok|\r\n")
                            .arg(chiave);
            const db::Esito<int> importata = ImportaRighe(*d, tabella, p);
            QVERIFY(importata.ok());
            QCOMPARE(importata.value(), 0);
            QCOMPARE(righe(*d, QStringLiteral("SELECT %1, TESTO FROM %2 ORDER BY %1").arg(chiave, tabella)),
                     QStringList{"5|ok"});
        }
    }

    // A number arriving in a page is stored exactly as the same text written into the
    // field through a record set: the same values refused, the same rounding, the same
    // sign of zero.
    void numeriComeTesto()
    {
        // Values on both sides of the limits of Byte, Integer and Long, halves that show the
        // rounding, and texts that are only partly numbers, such as "1e" and "1-2".
        const QStringList valori{"12",
                                 "-3",
                                 "2.5",
                                 "3.5",
                                 "-2.5",
                                 "1e3",
                                 "1E2",
                                 "-0",
                                 "0.0",
                                 " 7 ",
                                 "+5",
                                 "1e999",
                                 "1.5e-3",
                                 "2147483647",
                                 "2147483648",
                                 "-2147483648",
                                 "-2147483649",
                                 "255",
                                 "256",
                                 "-1",
                                 "32767",
                                 "32768",
                                 "-32769",
                                 "abc",
                                 "1-2",
                                 "--1",
                                 ".5",
                                 "5.",
                                 "e5",
                                 "1e",
                                 "0x10",
                                 "",
                                 "12345678901234567890123456789012345678901234567890123456789012345678901234567890"};
        const QStringList campi{"LUNGO", "INTERO", "BYTE", "REALE"};
        QString p = "0\r\n";
        for (int k = 0; k < valori.size(); ++k) {
            // Imported rows take the keys from 1 up and the rows written by hand those from 1001
            // up, so both sets fit in one table and are separated at 1000 when read back.
            p += QStringLiteral("IDPROVA=%1|").arg(k + 1);
            for (const QString& c : campi)
                p += c + u'=' + valori[k] + u'|';
            p += QStringLiteral("\r\n");
        }
        QCOMPARE(ImportaRighe(*d, "PROVA", p).value(), 0);
        // No stored row is wanted, only an empty record set to add rows through.
        auto rs = d->openRecordset("SELECT * FROM PROVA WHERE 1 = 0", db::dbOpenDynaset);
        QVERIFY(rs);
        for (int k = 0; k < valori.size(); ++k) {
            QVERIFY(rs->addNew());
            QVERIFY(rs->setValue("IDPROVA", 1001 + k));
            for (const QString& c : campi)
                rs->setValue(c, valori[k]); // refused values leave the field as it was
            QVERIFY2(rs->update(), qPrintable(rs->lastError()));
        }
        // typeof and quote show how SQLite holds each value, so an integer 2 and a real 2.0 count
        // as different even where they would compare as equal.
        const QString sql
            = "SELECT IDPROVA, typeof(LUNGO) || ':' || quote(LUNGO), typeof(INTERO) || ':' || quote(INTERO), "
              "typeof(BYTE) || ':' || quote(BYTE), typeof(REALE) || ':' || quote(REALE), "
              "CASE WHEN REALE = 0 THEN 1 / REALE END FROM PROVA WHERE IDPROVA %1 ORDER BY IDPROVA";
        QStringList importate = righe(*d, sql.arg("<= 1000"));
        QStringList scritte = righe(*d, sql.arg("> 1000"));
        // Checked before the loop, which reads one imported row for each value by index.
        QCOMPARE(importate.size(), valori.size());
        for (int k = 0; k < valori.size(); ++k) {
            // Drops the key, which differs by 1000 between the two sets, and puts the source text
            // in front, so that a failed comparison names the value concerned.
            importate[k] = valori[k] + " -> " + importate[k].section(u'|', 1);
            scritte[k] = valori[k] + " -> " + scritte[k].section(u'|', 1);
        }
        QCOMPARE(importate, scritte);
    }

    void timbroTabella()
    {
        QVERIFY(AggiornaDataTabella(*d, "PROVA")); // no rows: the stamp stays Null
        QCOMPARE(righe(*d, "SELECT DATAMOD FROM TABELLE WHERE TABELLA = 'PROVA'"), QStringList{"<null>"});
        QVERIFY(d->execute("INSERT INTO PROVA (IDPROVA, DATAMOD) VALUES (1, 41000.25)"));
        QVERIFY(d->execute("INSERT INTO PROVA (IDPROVA, DATAMOD) VALUES (2, 41005.5)"));
        // The stamp becomes 41005.5, the greater of the two DATAMOD values now in the table.
        QVERIFY(AggiornaDataTabella(*d, "PROVA"));
        QCOMPARE(righe(*d, "SELECT DATAMOD FROM TABELLE WHERE TABELLA = 'PROVA'"), QStringList{"41005.5"});
        // A table name with a quote and a second statement in it must be handled as a plain name.
        // The result of the call is not checked, only that PROVA still exists.
        AggiornaDataTabella(*d, "NOSUCH'); DROP TABLE PROVA; --");
        QVERIFY(d->tableExists("PROVA"));
    }

    void eliminazioni()
    {
        QVERIFY(d->execute("INSERT INTO PROFILI (IDPROFILO, PROFILO) VALUES (5, 'AB12')"));
        // Profiles 6 and 7 share the code CD34, and rows 101 and 102 below share the FRONTALE 32.
        // Only one of each pair is deleted, so the shared pictures must stay.
        QVERIFY(d->execute("INSERT INTO PROFILI (IDPROFILO, PROFILO) VALUES (6, 'CD34')"));
        QVERIFY(d->execute("INSERT INTO PROFILI (IDPROFILO, PROFILO) VALUES (7, 'CD34')"));
        // Taken as a path below Img/Profili, this code leads two levels up, into the program
        // folder, where escape.JPG is placed.
        QVERIFY(d->execute("INSERT INTO PROFILI (IDPROFILO, PROFILO) VALUES (8, '../../escape')"));
        QVERIFY(d->execute("INSERT INTO CORRISPONDENZE (IDCORRISPONDENZA, IDPROFILO, FRONTALE) VALUES (100, 5, 31)"));
        QVERIFY(d->execute("INSERT INTO CORRISPONDENZE (IDCORRISPONDENZA, IDPROFILO, FRONTALE) VALUES (101, 6, 32)"));
        QVERIFY(d->execute("INSERT INTO CORRISPONDENZE (IDCORRISPONDENZA, IDPROFILO, FRONTALE) VALUES (102, 7, 32)"));
        for (const char* f : {"Img/Profili/AB12.jpg", "Img/Profili/CD34.jpg", "Img/Front/31.jpg", "Img/Thumb/31.jpg",
                              "Img/Front/32.jpg", "Img/Thumb/32.jpg", "escape.JPG"})
            scrivi(f);
        // Entries as the page phase stores them (the key column of each table).
        QString p = "0\r\n"
                    "IDELIMINATO=1|TABELLA=PROFILI|NOMECAMPO=IDPROFILO|ID=5|\r\n"
                    "IDELIMINATO=2|TABELLA=CORRISPONDENZE|NOMECAMPO=IDCORRISPONDENZA|ID=100|\r\n"
                    "IDELIMINATO=3|TABELLA=CORRISPONDENZE|NOMECAMPO=IDCORRISPONDENZA|ID=101|\r\n"
                    "IDELIMINATO=4|TABELLA=PROFILI|NOMECAMPO=IDPROFILO|ID=6|\r\n"
                    "IDELIMINATO=5|TABELLA=PROFILI|NOMECAMPO=IDPROFILO|ID=8|\r\n"
                    "IDELIMINATO=6|TABELLA=OPZIONI|NOMECAMPO=UID|ID=1|\r\n"
                    "IDELIMINATO=7|TABELLA=PROFILI|NOMECAMPO=NOSUCH|ID=7|\r\n";
        QVERIFY(ImportaRighe(*d, "ELIMINATI", p).ok());
        QCOMPARE(righe(*d, "SELECT Count(*) FROM ELIMINATI"), QStringList{"7"});
        QVERIFY(ApplicaEliminazioni(*d).ok());
        // Entries 6 and 7 delete nothing, yet they leave the queue with the others, so they do not
        // come up again in the next run.
        QCOMPARE(righe(*d, "SELECT Count(*) FROM ELIMINATI"), QStringList{"0"});
        // Profile 8 is deleted like 5 and 6, although its code leads to no picture being removed.
        // Profile 7 stays because its entry names a column that does not exist.
        QCOMPARE(righe(*d, "SELECT IDPROFILO FROM PROFILI ORDER BY IDPROFILO"), (QStringList{"7"}));
        QCOMPARE(righe(*d, "SELECT IDCORRISPONDENZA FROM CORRISPONDENZE ORDER BY 1"), (QStringList{"102"}));
        QCOMPARE(righe(*d, "SELECT Count(*) FROM OPZIONI"), QStringList{"1"});
        const QDir cartella(m_dir.path());
        QVERIFY(!cartella.exists("Img/Profili/AB12.jpg"));
        QVERIFY(cartella.exists("Img/Profili/CD34.jpg")); // profile 7 carries the same code
        // FRONTALE names a picture in two folders, so deleting row 100 takes 31.jpg out of both
        // Front and Thumb.
        QVERIFY(!cartella.exists("Img/Front/31.jpg"));
        QVERIFY(!cartella.exists("Img/Thumb/31.jpg"));
        QVERIFY(cartella.exists("Img/Front/32.jpg")); // still used by row 102
        QVERIFY(cartella.exists("Img/Thumb/32.jpg"));
        QVERIFY(cartella.exists("escape.JPG"));
    }

    void eliminazioniSenzaCollegamenti()
    {
        // A picture folder that is a link, and a picture that is one, to files elsewhere.
        QTemporaryDir altrove;
        const QString fuori = altrove.filePath("fuori");
        QVERIFY(QDir().mkpath(fuori));
        for (const char* f : {"31.jpg", "AB12.jpg"}) {
            QFile file(fuori + "/" + f);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("someone else's");
        }
        QVERIFY(QDir().mkpath(m_dir.filePath("Img/Profili")));
        // The first argument is the target. Img/Front/31.jpg therefore leads to the file in the
        // other folder, which the deletion of row 100 must not reach. Img already exists at this
        // point, since link makes no folders.
        QVERIFY(QFile::link(fuori, m_dir.filePath("Img/Front")));
        QVERIFY(QFile::link(fuori + "/AB12.jpg", m_dir.filePath("Img/Profili/AB12.jpg")));
        // Thumb is an ordinary folder, so its 31.jpg is still deleted although the picture's
        // counterpart in Front is left alone.
        scrivi("Img/Thumb/31.jpg");
        QVERIFY(d->execute("INSERT INTO PROFILI (IDPROFILO, PROFILO) VALUES (5, 'AB12')"));
        QVERIFY(d->execute("INSERT INTO CORRISPONDENZE (IDCORRISPONDENZA, IDPROFILO, FRONTALE) VALUES (100, 5, 31)"));
        QVERIFY(d->execute("INSERT INTO ELIMINATI (TABELLA, NOMECAMPO, ID) VALUES ('CORRISPONDENZE', "
                           "'IDCORRISPONDENZA', 100)"));
        QVERIFY(d->execute("INSERT INTO ELIMINATI (TABELLA, NOMECAMPO, ID) VALUES ('PROFILI', 'IDPROFILO', 5)"));
        QVERIFY(ApplicaEliminazioni(*d).ok());
        QCOMPARE(righe(*d, "SELECT Count(*) FROM PROFILI"), QStringList{"0"});
        QVERIFY(!QFileInfo::exists(m_dir.filePath("Img/Thumb/31.jpg")));
        // Asks about the link itself; exists would follow it and answer for the file it points to.
        QVERIFY(!QFileInfo(m_dir.filePath("Img/Profili/AB12.jpg")).isSymLink()); // the link went, as a link
        QVERIFY(QFileInfo(m_dir.filePath("Img/Front")).isSymLink());
        // Both files in the other folder are still there: neither the linked folder nor the linked
        // picture was followed.
        QCOMPARE(QDir(fuori).entryList(QDir::Files), (QStringList{"31.jpg", "AB12.jpg"}));
    }

    void compattazione()
    {
        // A DBAux.XDB already lying there must not stop the compaction, and it has to be gone
        // afterwards.
        scrivi("DB/DBAux.XDB");
        // A second connection, open during the compaction. If the file were swapped for another
        // one, a row written here afterwards might never be seen by the first connection.
        VO_VALORE(auto altra, db::Database::open(m_dir.filePath("DB/CatalogoZT.xdb")));
        QVERIFY(altra);
        QVERIFY(d->execute("INSERT INTO PROFILI (IDPROFILO, PROFILO) VALUES (1, 'A')"));
        QVERIFY(CompattaDatabase(*d));
        QVERIFY(!QFileInfo::exists(m_dir.filePath("DB/DBAux.XDB")));
        // Both connections keep working on the same file.
        QVERIFY(altra->execute("INSERT INTO PROFILI (IDPROFILO, PROFILO) VALUES (2, 'B')"));
        // One row was written before the compaction through d, the other after it through altra; d
        // must see both.
        QCOMPARE(righe(*d, "SELECT Count(*) FROM PROFILI"), QStringList{"2"});
        // Inside a transaction it fails and changes nothing.
        QVERIFY(d->beginTrans());
        QVERIFY(!CompattaDatabase(*d));
        // The refused compaction has to leave the open transaction in place, so that it can still
        // be rolled back.
        QVERIFY(d->rollback());
        QCOMPARE(righe(*altra, "SELECT Count(*) FROM PROFILI"), QStringList{"2"});
    }
};

// The class is declared in a source file, so its moc output has to be included below it; without
// that the program would not link.
QTEST_MAIN(TestImporta)
#include "test_importa.moc"

// The data package: the same options give the same catalogue, an existing catalogue is
// never overwritten unasked, and every picture the rows name is there.

#include "core/istanza.h"
#include "dati/catalogo.h"
#include "platform/engine.h"
#include "support/esito_prova.h"
#include "support/fixture.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Every row of every table, in key order: what a catalogue holds, independent of how
// the engine lays out its file.
QStringList contenuto(const QString& percorso)
{
    QStringList out;
    VO_VALORE_O(auto d, db::Database::open(percorso), {});
    if (!d)
        return {QStringLiteral("cannot open")};
    const QStringList tabelle = d->tableNames().value();
    for (const QString& t : tabelle) {
        auto rs = d->openRecordset(QStringLiteral("SELECT * FROM %1").arg(t), db::dbOpenSnapshot);
        if (!rs)
            return {t + QStringLiteral(": ") + d->lastError()};
        for (; !rs->eof(); rs->moveNext()) {
            QStringList riga{t};
            for (int i = 0; i < rs->fieldCount(); ++i)
                riga << rs->value(i).toString();
            out << riga.join(QLatin1Char('|'));
        }
    }
    const QStringList query = d->queryNames().value();
    for (const QString& q : query)
        out << q + QLatin1Char('=') + d->queryDef(q)->sql;
    return out;
}

// Relative path and content hash of every file below a folder.
QMap<QString, QByteArray> files(const QString& cartella)
{
    QMap<QString, QByteArray> out;
    QDirIterator it(cartella, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        QFile f(p);
        if (f.open(QIODevice::ReadOnly))
            out.insert(QDir(cartella).relativeFilePath(p),
                       QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1));
    }
    return out;
}

QStringList valori(const QString& percorso, const QString& sql)
{
    QStringList out;
    VO_VALORE_O(auto d, db::Database::open(percorso), {});
    auto rs = d ? d->openRecordset(sql, db::dbOpenForwardOnly) : nullptr;
    for (; rs && !rs->eof(); rs->moveNext())
        out << rs->value(0).toString();
    return out;
}

} // namespace

class TestDati : public QObject {
    Q_OBJECT
private slots:
    void stesseOpzioniStessoCatalogo();
    void nonSovrascrive();
    void programmaRifiutaSenzaForce();
    void immaginiDiOgniRiga();
    void catalogoApertoAltrove();
};

// Two runs of the program with the same options write the same files, byte for byte.
// (Each run is a process of its own, as the program is used: two builds within one
// process now and then differed in a few full-page pictures, by state Qt's painting
// keeps from the first build; separate runs never did.)
void TestDati::stesseOpzioniStessoCatalogo()
{
    const QString programma = QCoreApplication::applicationDirPath() + QStringLiteral("/dati");
    if (!QFile::exists(programma))
        QSKIP("the dati program is not built next to the tests");
    QTemporaryDir a, b, c;
    for (const QTemporaryDir* d : {&a, &b}) {
        QProcess p;
        p.start(programma, {"--folder", d->path(), "--profiles", "90"});
        QVERIFY(p.waitForFinished(-1));
        QCOMPARE(p.exitCode(), 0);
    }
    const QStringList righe = contenuto(fixtureDatabase(a.path()));
    QVERIFY(righe.size() > 1000);
    QCOMPARE(contenuto(fixtureDatabase(b.path())), righe);
    QCOMPARE(files(b.path()).keys(), files(a.path()).keys());
    QVERIFY(files(b.path()) == files(a.path()));

    // Another size is another catalogue, and its first blanks are the same ones.
    QVERIFY(!buildFixture(c, 120, false).isEmpty());
    const QStringList altro = contenuto(fixtureDatabase(c.path()));
    QVERIFY(altro != righe);
    const QString codici = QStringLiteral("SELECT PROFILO FROM PROFILI WHERE IDPROFILO <= 90 ORDER BY IDPROFILO");
    QCOMPARE(valori(fixtureDatabase(c.path()), codici), valori(fixtureDatabase(a.path()), codici));
}

void TestDati::nonSovrascrive()
{
    QTemporaryDir dir;
    QVERIFY(!buildFixture(dir, 30, false).isEmpty());
    const QString percorso = fixtureDatabase(dir.path());
    // The user's data in the installed catalogue: a listed key.
    {
        VO_VALORE(auto d, db::Database::open(percorso));
        QVERIFY(
            d
            && d->execute("INSERT INTO LISTA ( PROFILO, MARCA, IDCATEGORIACAT, CODICE ) VALUES ( 'X', 'Y', 1, '12' )"));
    }
    QFile f(percorso);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray prima = f.readAll();
    f.close();

    const db::Esito<void> rifiutato = dati::installa(dir.path(), 50, false);
    QVERIFY(!rifiutato.ok());
    QVERIFY(rifiutato.fault().text.contains("exists"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), prima);
    f.close();

    dati::Opzioni o;
    o.cartella = dir.path();
    o.profili = 50;
    o.sovrascrivi = true;
    o.immagini = false;
    const db::Esito<void> installato = dati::installa(o);
    QVERIFY2(installato.ok(), qPrintable(installato.fault().text));
    QCOMPARE(valori(percorso, "SELECT Count(*) FROM PROFILI WHERE IDDITTA IN (1, 14)"), QStringList{"50"});
    QCOMPARE(valori(percorso, "SELECT Count(*) FROM LISTA"), QStringList{"0"});
    QVERIFY(!QFile::exists(percorso + ".tmp"));
}

void TestDati::programmaRifiutaSenzaForce()
{
    const QString programma = QCoreApplication::applicationDirPath() + QStringLiteral("/dati");
    if (!QFile::exists(programma))
        QSKIP("the dati program is not built next to the tests");
    QTemporaryDir dir;
    QProcess p;
    p.start(programma, {"--folder", dir.path(), "--profiles", "20", "--no-pictures"});
    QVERIFY(p.waitForFinished(-1));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QFile::exists(fixtureDatabase(dir.path())));

    p.start(programma, {"--folder", dir.path(), "--profiles", "20", "--no-pictures"});
    QVERIFY(p.waitForFinished(-1));
    QVERIFY(p.exitCode() != 0);
    QVERIFY(p.readAllStandardError().contains("--force"));

    p.start(programma, {"--folder", dir.path(), "--profiles", "25", "--no-pictures", "--force"});
    QVERIFY(p.waitForFinished(-1));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(valori(fixtureDatabase(dir.path()), "SELECT Count(*) FROM PROFILI WHERE IDDITTA IN (1, 14)"),
             QStringList{"25"});
}

void TestDati::immaginiDiOgniRiga()
{
    QTemporaryDir dir;
    const QString cartella = buildFixture(dir, 150, true);
    QVERIFY(!cartella.isEmpty());
    const QString db = fixtureDatabase(cartella);

    // Each picture the rows name, as a real JPEG of the size the windows and pages
    // expect (the file system of the program ignores letter case; these are exact).
    struct Attesa {
        QString sql;
        QString cartella;
        QString estensione;
        QSize dimensione; // empty: any
    };
    const QVector<Attesa> attese{
        {"SELECT DISTINCT FRONTALE FROM CORRISPONDENZE", "Img/Front", ".JPG", QSize(150, 270)},
        {"SELECT DISTINCT FRONTALE FROM CORRISPONDENZE", "Img/Thumb", ".JPG", QSize(75, 75)},
        {"SELECT DISTINCT PROFILO FROM CORRISPONDENZE", "Img/Profili", ".JPG", QSize(70, 90)},
        {"SELECT DISTINCT THUMB_DUPLICATRICE FROM DUPLICATRICI", "Img/Dup_T", ".jpg", QSize(75, 75)},
        {"SELECT DISTINCT IMG_DUPLICATRICE FROM DUPLICATRICI", "Img/Dup_G", ".jpg", {}},
        {"SELECT DISTINCT THUMB_GR_CHIAVE FROM GR_CHIAVI", "Img/GrChiave_T", ".jpg", {}},
        {"SELECT DISTINCT IMG_GR_CHIAVE FROM GR_CHIAVI", "Img/GrChiave_G", ".jpg", {}},
        {"SELECT DISTINCT THUMB_KIT_OPZ FROM KIT_OPZ", "Img/KitOpz_T", ".jpg", {}},
        {"SELECT DISTINCT IMG_KIT_OPZ FROM KIT_OPZ", "Img/KitOpz_G", ".jpg", {}},
        {"SELECT DISTINCT IMG_TIPO_PARTE FROM TIPO_PARTI", "Img/TipoParte_G", ".jpg", {}},
        {"SELECT DISTINCT 'SERRCAT' & IDCATEGORIACAT FROM CATEGORIECAT", "IMMAGINI", ".JPG", {}},
        {"SELECT DISTINCT 'CATEGORIA_' & IDCATEGORIACAT FROM CATEGORIECAT", "IMMAGINI", ".JPG", QSize(1150, 1652)},
        {"SELECT DISTINCT 'SG_Cat_SG_' & IDCAT_ST_OPZ & '_0' FROM CAT_ST_OPZ", "IMMAGINI", ".jpg", QSize(1152, 1653)},
    };
    for (const Attesa& a : attese) {
        const QStringList nomi = valori(db, a.sql);
        QVERIFY2(!nomi.isEmpty(), qPrintable(a.sql));
        for (const QString& n : nomi) {
            const QString p = cartella + '/' + a.cartella + '/' + n + a.estensione;
            QImageReader r(p);
            QCOMPARE(r.format(), QByteArray("jpeg"));
            if (!a.dimensione.isEmpty())
                QCOMPARE(r.size(), a.dimensione);
            QVERIFY2(!r.read().isNull(), qPrintable(p));
        }
    }
    // The pictures whose sizes the rows carry have those sizes.
    const QStringList misure
        = valori(db, "SELECT THUMB_KIT_OPZ & '|' & W_THUMB_KIT_OPZ & '|' & H_THUMB_KIT_OPZ FROM KIT_OPZ");
    for (const QString& m : misure) {
        const QStringList x = m.split('|');
        QCOMPARE(QImageReader(cartella + "/Img/KitOpz_T/" + x[0] + ".jpg").size(), QSize(x[1].toInt(), x[2].toInt()));
    }

    // Decorations read by name.
    QStringList decori{"FRECCIA.JPG",        "GAuto_FRECCIA.JPG",    "BARRAMARCHE.JPG",      "BARRAPAGSX.JPG",
                       "BARRAPAGDX.JPG",     "MARCHIOZT.JPG",        "MarchioVar.jpg",       "MarchioVar_Default.jpg",
                       "CATEGORIA_0.JPG",    "SG_SepFronte_1.jpg",   "SG_SepIdxFrese_0.jpg", "SG_SepIdxCod_0.jpg",
                       "SG_SepIdxMar_0.jpg", "SG_SepIdxComp1_0.jpg", "SG_SepIdxComp2_0.jpg"};
    for (int n = 0; n <= 25; ++n)
        decori << QStringLiteral("GAuto_%1.JPG").arg(n);
    for (const QString& d : decori)
        QVERIFY2(!QImage(cartella + "/IMMAGINI/" + d).isNull(), qPrintable(d));
    QVERIFY(QImageReader(cartella + "/IMMAGINI/MarchioVar.jpg").size().width() <= 170);
    QVERIFY(QImageReader(cartella + "/IMMAGINI/MarchioVar.jpg").size().height() <= 140);
    QCOMPARE(QImageReader(cartella + "/Img/Thumb/blank.JPG").size(), QSize(75, 75));
    // Start-up deletes this one as obsolete: the package does not ship it.
    QVERIFY(!QFile::exists(cartella + "/IMMAGINI/SG_SepFronte_0.jpg"));

    // The search windows' arrow is a real GIF.
    QImageReader freccia(cartella + "/IMMAGINI/FRECCIA.GIF");
    QCOMPARE(freccia.format(), QByteArray("gif"));
    const QImage f = freccia.read();
    QCOMPARE(f.size(), QSize(23, 8));
    QCOMPARE(QColor(f.pixel(8, 4)).red(), 176);
    QCOMPARE(QColor(f.pixel(0, 0)).red(), 192);

    // The help document and the prints folder.
    QFile guida(cartella + "/Help.PDF");
    QVERIFY(guida.open(QIODevice::ReadOnly));
    QVERIFY(guida.read(5) == "%PDF-");
    QVERIFY(QFileInfo(cartella + "/STAMPE").isDir());
}

// Two program folders share one catalogue (this one's DB is a link to the other's), and
// a catalogue of the other folder runs on it: `dati --force` here refuses and says so,
// the catalogue's file untouched; once that catalogue has ended, it replaces it.
void TestDati::catalogoApertoAltrove()
{
    const QString programma = QCoreApplication::applicationDirPath() + QStringLiteral("/dati");
    if (!QFile::exists(programma))
        QSKIP("the dati program is not built next to the tests");
    QTemporaryDir altra, questa;
    QVERIFY(!buildFixture(altra, 20, false).isEmpty());
    QVERIFY(QFile::link(altra.filePath("DB"), questa.filePath("DB")));
    const QString catalogo = fixtureDatabase(altra.path());
    auto blocco = std::make_unique<istanza::Blocco>(catalogo);
    QCOMPARE(blocco->stato(), istanza::Blocco::Stato::Preso);
    VO_VALORE(auto connessione, db::Database::open(catalogo));
    QVERIFY(connessione);
    QFile f(catalogo);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray prima = f.readAll();
    f.close();

    QProcess p;
    const QStringList argomenti = {"--folder", questa.path(), "--profiles", "25", "--no-pictures", "--force"};
    p.start(programma, argomenti);
    QVERIFY(p.waitForFinished(-1));
    QCOMPARE(p.exitCode(), 1);
    QVERIFY(p.readAllStandardError().contains("is open in a running catalogue"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), prima);
    f.close();
    QCOMPARE(QDir(altra.filePath("DB")).entryList(QDir::Files | QDir::Hidden), QStringList{"CatalogoZT.xdb"});
    QCOMPARE(valori(catalogo, "SELECT Count(*) FROM PROFILI WHERE IDDITTA IN (1, 14)"), QStringList{"20"});

    connessione.reset();
    blocco.reset();
    p.start(programma, argomenti);
    QVERIFY(p.waitForFinished(-1));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(valori(catalogo, "SELECT Count(*) FROM PROFILI WHERE IDDITTA IN (1, 14)"), QStringList{"25"});
    QVERIFY(QFileInfo(questa.filePath("DB")).isSymLink());
}

QTEST_MAIN(TestDati)
#include "test_dati.moc"

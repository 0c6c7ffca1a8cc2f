// Unpacking an update's archive: archives made here with libzip, good and bad.

#include "platform/zip.h"
#include "updater/decomprimi.h"

#include <zip.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace updater;

namespace {

// A name ending in '/' makes a folder entry, and its dati is then ignored. The tests fill the
// fields by position: {"primo.txt", "replacement", 0, false, true} sets no mode, no encryption,
// and stores the bytes as they are.
struct Voce {
    QByteArray nome;
    QByteArray dati;
    quint32 modo = 0; // unix mode for the external attributes; 0 = none
    bool cifrata = false;
    bool memorizzata = false; // stored, not compressed
};

// Writes an archive of `voci`; false when libzip refused one (e.g. no encryption).
bool creaArchivio(const QString& percorso, const QList<Voce>& voci)
{
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(percorso).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    QList<QByteArray> tieni; // the buffers must live until zip_close
    for (const Voce& v : voci) {
        zip_int64_t i;
        if (v.nome.endsWith('/')) {
            i = zip_dir_add(z, v.nome.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            tieni.append(v.dati);
            // The last argument 0 leaves the buffer with the caller: libzip neither copies nor
            // frees it. Growing tieni moves only the QByteArray handles, so the pointers already
            // handed over stay valid.
            zip_source_t* s = zip_source_buffer(z, tieni.last().constData(), tieni.last().size(), 0);
            i = zip_file_add(z, v.nome.constData(), s, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        }
        if (i < 0) {
            // Drops the handle without writing anything to disk.
            zip_discard(z);
            return false;
        }
        // The Unix mode sits in the upper 16 bits of the external attributes: 0100755 is 0x81ED,
        // stored as 0x81ED0000.
        if (v.modo)
            zip_file_set_external_attributes(z, zip_uint64_t(i), 0, ZIP_OPSYS_UNIX, v.modo << 16);
        if (v.memorizzata)
            zip_set_file_compression(z, zip_uint64_t(i), ZIP_CM_STORE, 0);
        // Fails when libzip was built without AES; the false returned here lets vociRifiutate skip
        // that row.
        if (v.cifrata && zip_file_set_encryption(z, zip_uint64_t(i), ZIP_EM_AES_256, "segreta") != 0) {
            zip_discard(z);
            return false;
        }
    }
    // libzip reads the buffers and writes the file only now, so a write error first shows here.
    return zip_close(z) == 0;
}

// A file that cannot be opened gives "<missing>", so a comparison tells it apart from an empty
// file.
QByteArray leggi(const QString& p)
{
    QFile f(p);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Hidden and system entries are listed too, so a leftover temporary or a dangling link shows up.
// Links are not followed. A missing folder gives an empty list, and sorting is needed because
// QDirIterator promises no order.
QStringList contenuto(const QString& cartella)
{
    QStringList out;
    QDirIterator it(cartella, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(cartella).relativeFilePath(it.next());
    out.sort();
    return out;
}

} // namespace

class TestDecomprimi : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Runs before each test and each data row. Replacing the pointer deletes the previous
        // folder with its contents, so no archive or output carries over.
        tmp.reset(new QTemporaryDir);
        QVERIFY(tmp->isValid());
    }
    void cartelleAnnidate();
    void sostituisceSenzaChiedere();
    void dueArchivi();
    void archivioMancanteOGuasto();
    void vociRifiutate_data();
    void vociRifiutate();
    void collegamentoGiaPresente();
    void limite();

private:
    QString p(const QString& n) const { return tmp->filePath(n); }
    std::unique_ptr<QTemporaryDir> tmp;
};

void TestDecomprimi::cartelleAnnidate()
{
    // Since 7 is odd, i * 7 % 256 takes each byte value once before repeating (0, 7, 14, ...), so
    // zero and high bytes are covered as well as length.
    QByteArray grande(300000, Qt::Uninitialized);
    for (int i = 0; i < grande.size(); ++i)
        grande[i] = char(i * 7 % 256);
    // No entry exists for x, x/y or x/y/z, so unpacking has to create them, while vuota/ exists
    // only as a folder entry. The backslash in win\b.dll must act as a separator and give
    // win/b.dll.
    QVERIFY(creaArchivio(p("Dati.zip"), {{"bin/a.dll", "AAA"},
                                         {"vuota/", {}},
                                         {"x/y/z/deep.bin", grande},
                                         {"win\\b.dll", "BB"},
                                         {"Update", "#!/bin/sh\n", 0100755}}));
    QCOMPARE(Decomprimi(p("Dati.zip"), p("Dati")), 0);
    QCOMPARE(contenuto(p("Dati")), (QStringList{"Update", "bin", "bin/a.dll", "vuota", "win", "win/b.dll", "x", "x/y",
                                                "x/y/z", "x/y/z/deep.bin"}));
    QCOMPARE(leggi(p("Dati/bin/a.dll")), QByteArray("AAA"));
    QCOMPARE(leggi(p("Dati/x/y/z/deep.bin")), grande);
    QCOMPARE(leggi(p("Dati/win/b.dll")), QByteArray("BB"));
    // The execute permission must come from the entry's mode: Update carries 0100755, a.dll sets
    // none.
    QVERIFY(QFileInfo(p("Dati/Update")).isExecutable());
    QVERIFY(!QFileInfo(p("Dati/bin/a.dll")).isExecutable());
}

void TestDecomprimi::sostituisceSenzaChiedere()
{
    QVERIFY(QDir().mkpath(p("Dati/bin")));
    QFile vecchio(p("Dati/bin/a.dll"));
    QVERIFY(vecchio.open(QIODevice::WriteOnly));
    // The old text is longer on purpose: overwriting in place without truncating would leave "new
    // content, longer than the new one".
    vecchio.write("old content, longer than the new one");
    vecchio.close();
    QVERIFY(creaArchivio(p("Dati.zip"), {{"bin/a.dll", "new"}}));
    QCOMPARE(Decomprimi(p("Dati.zip"), p("Dati")), 0);
    QCOMPARE(leggi(p("Dati/bin/a.dll")), QByteArray("new"));
    QCOMPARE(contenuto(p("Dati")), (QStringList{"bin", "bin/a.dll"})); // no temporary left
}

void TestDecomprimi::dueArchivi()
{
    QVERIFY(creaArchivio(p("A.zip"), {{"a.txt", "a"}}));
    QVERIFY(creaArchivio(p("B.zip"), {{"b.txt", "b"}}));
    QCOMPARE(Decomprimi(p("A.zip"), p("A")), 0);
    QCOMPARE(Decomprimi(p("B.zip"), p("B")), 0);
    QCOMPARE(contenuto(p("A")), QStringList{"a.txt"});
    QCOMPARE(contenuto(p("B")), QStringList{"b.txt"});
}

void TestDecomprimi::archivioMancanteOGuasto()
{
    // Failures of libzip come back as its own ZIP_ER_ codes, converted to int.
    QCOMPARE(Decomprimi(p("manca.zip"), p("M")), int(ZIP_ER_NOENT));

    QFile nonZip(p("testo.zip"));
    QVERIFY(nonZip.open(QIODevice::WriteOnly));
    nonZip.write("this is not an archive at all, only text");
    nonZip.close();
    QCOMPARE(Decomprimi(p("testo.zip"), p("T")), int(ZIP_ER_NOZIP));

    // A damaged entry: a stored entry whose bytes changed after it was written. The good
    // entry before it is not put in place, and the file already there stays.
    QVERIFY(QDir().mkpath(p("G")));
    QFile buono(p("G/primo.txt"));
    QVERIFY(buono.open(QIODevice::WriteOnly));
    buono.write("good old file");
    buono.close();
    // Both entries are stored uncompressed, so this text appears literally in the archive and can
    // be found by indexOf.
    const QByteArray marca = "MARKER-MARKER-MARKER";
    QVERIFY(creaArchivio(p("Guasto.zip"),
                         {{"primo.txt", "replacement", 0, false, true}, {"secondo.txt", marca, 0, false, true}}));
    QByteArray a = leggi(p("Guasto.zip"));
    const qsizetype at = a.indexOf(marca);
    QVERIFY(at > 0);
    // Turns MARKER into MARxER. The length is unchanged, so headers and offsets stay valid and
    // only the checksum of secondo.txt disagrees.
    a[at + 3] = 'x';
    QFile g(p("Guasto.zip"));
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.write(a);
    g.close();
    // The mismatch shows only once the second entry has been read, so primo.txt must not have been
    // replaced before then.
    QCOMPARE(Decomprimi(p("Guasto.zip"), p("G")), int(ZIP_ER_CRC));
    QCOMPARE(leggi(p("G/primo.txt")), QByteArray("good old file"));
    QCOMPARE(contenuto(p("G")), QStringList{"primo.txt"});

    // A truncated archive.
    QVERIFY(creaArchivio(p("Intero.zip"), {{"a.txt", QByteArray(5000, 'a')}}));
    const QByteArray intero = leggi(p("Intero.zip"));
    QFile t(p("Tronco.zip"));
    QVERIFY(t.open(QIODevice::WriteOnly));
    // An end record without a comment takes 22 bytes, so cutting 30 removes it and the last 8
    // bytes of the central directory.
    t.write(intero.left(intero.size() - 30));
    t.close();
    QVERIFY(Decomprimi(p("Tronco.zip"), p("Tr")) != 0);
    QVERIFY(!QFile::exists(p("Tr/a.txt")));
}

void TestDecomprimi::vociRifiutate_data()
{
    QTest::addColumn<QByteArray>("nome");
    QTest::addColumn<quint32>("modo");
    QTest::addColumn<bool>("cifrata");
    QTest::newRow("parent") << QByteArray("../evil") << 0u << false;
    // One ".." cancels "a" and the next climbs out, so the path resolves to ../evil although it
    // does not start with "..".
    QTest::newRow("parent inside") << QByteArray("a/../../evil") << 0u << false;
    QTest::newRow("backslash parent") << QByteArray("a\\..\\..\\evil") << 0u << false;
    QTest::newRow("absolute") << QByteArray("/tmp/evil") << 0u << false;
    QTest::newRow("drive") << QByteArray("C:/evil") << 0u << false;
    QTest::newRow("control") << QByteArray("ev\x01il") << 0u << false;
    // 0120777 is the Unix mode of a symbolic link; the entry's data is then the link's target.
    QTest::newRow("link") << QByteArray("link") << quint32(0120777) << false;
    QTest::newRow("encrypted") << QByteArray("secret.txt") << 0u << true;
}

void TestDecomprimi::vociRifiutate()
{
    QFETCH(QByteArray, nome);
    QFETCH(quint32, modo);
    QFETCH(bool, cifrata);
    const QByteArray dati = modo ? QByteArray("/etc/passwd") : QByteArray("evil");
    // libzip will not write a control character into a name: the bytes are put in after.
    QByteArray scritto = nome;
    for (char& c : scritto)
        if (uchar(c) < 0x20)
            c = 'Z';
    // The good entry comes first, so an unpacker that wrote entries while still checking them
    // would leave buono.txt behind.
    if (!creaArchivio(p("Cattivo.zip"), {{"buono.txt", "good"}, {scritto, dati, modo, cifrata}}))
        QSKIP("libzip cannot write this entry here");
    if (scritto != nome) {
        QByteArray a = leggi(p("Cattivo.zip"));
        QCOMPARE(a.count(scritto), 2); // local and central header
        a.replace(scritto, nome);
        QFile f(p("Cattivo.zip"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(a);
    }
    // The target lies two levels down, so "../evil" would land in dentro/evil, still inside the
    // temporary folder where the listing below sees it.
    QCOMPARE(Decomprimi(p("Cattivo.zip"), p("dentro/E")), unzip::kVoceRifiutata);
    // Nothing at all is written: not the good entry, nothing beside the folder.
    QCOMPARE(contenuto(tmp->path()), (QStringList{"Cattivo.zip"}));
}

void TestDecomprimi::collegamentoGiaPresente()
{
    // A link left in the folder must not lead an entry out of it.
    QTemporaryDir fuori;
    QVERIFY(QDir().mkpath(p("E")));
    // First case: the link stands in for a folder on the entry's path, and following it would
    // create a.dll in fuori.
    QVERIFY(QFile::link(fuori.path(), p("E/bin")));
    QVERIFY(creaArchivio(p("L.zip"), {{"bin/a.dll", "x"}}));
    QCOMPARE(Decomprimi(p("L.zip"), p("E")), unzip::kVoceRifiutata);
    QCOMPARE(contenuto(fuori.path()), QStringList{});
    // Second case: the link is the destination file itself. Its target does not exist, so writing
    // through it would create x in fuori.
    QVERIFY(QFile::link(fuori.path() + "/x", p("E/file")));
    QVERIFY(creaArchivio(p("L2.zip"), {{"file", "x"}}));
    QCOMPARE(Decomprimi(p("L2.zip"), p("E")), unzip::kVoceRifiutata);
    QVERIFY(!QFile::exists(fuori.path() + "/x"));
}

void TestDecomprimi::limite()
{
    // A small archive that unpacks large: refused whole once its entries pass the bound,
    // and nothing of it stays; within the bound it unpacks as always.
    const QString a = tmp->filePath("bomba.zip");
    QVERIFY(creaArchivio(a, {{"uno.txt", "uno"}, {"zeri.bin", QByteArray(4 * 1024 * 1024, '\0')}}));
    // The 4 MiB of zeros shrink to under 64 KiB, so the archive's own size gives no hint of what
    // it unpacks to.
    QVERIFY(QFileInfo(a).size() < 64 * 1024);
    const QString dentro = tmp->filePath("dentro");
    // The bound is 1 MiB: the 3 bytes of uno.txt fit, zeri.bin goes past it, and uno.txt must not
    // remain either.
    const esito::Esito<void> estratto = unzip::estrai(a, dentro, 1024 * 1024);
    QCOMPARE(estratto.fault().code, unzip::kTroppoGrande);
    QCOMPARE(int(estratto.fault().kind), int(esito::ErrorKind::Refused));
    QVERIFY(!estratto.fault().text.isEmpty());
    QCOMPARE(contenuto(dentro), QStringList());
    // This is the exact total, 4194304 + 3 = 4194307 bytes, so reaching the bound is still
    // accepted.
    QCOMPARE(Decomprimi(a, dentro, 4 * 1024 * 1024 + 3), 0);
    QCOMPARE(QFileInfo(dentro + "/zeri.bin").size(), 4 * 1024 * 1024);
}

// Runs on QCoreApplication, so these tests need no display.
QTEST_GUILESS_MAIN(TestDecomprimi)
#include "test_decomprimi.moc"

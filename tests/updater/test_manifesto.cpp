// The manifest model, the update page's question and the manifest reader, and the
// updater's path and value helpers.

#include "platform/files.h"
#include "updater/manifesto.h"
#include "updater/modulomain.h"
#include "updater/paginaaggiornamento.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace updater;

namespace {

// A manifest's lines joined with CR LF (and one after the last line).
QString testo(const QStringList& righe, bool finale = true) { return righe.join("\r\n") + (finale ? "\r\n" : ""); }

// Nine header lines with the reply marker on the first. Tests edit this list by position,
// replacing index 0 or keeping only the first six lines, so the order matters.
QStringList testa()
{
    return {"UpD@UPD_NX OK",           "linea 2",       "linea 3",
            "Name: Vostrel_SPA",       "Relise: 1.0.3", "Description: Catalogo chiavi",
            "Company: Vostrel S.p.A.", "Size: 3000",    "linea 9"};
}

// Notes in five languages. The Italian text has no label and starts right after the header; every
// other block starts at its Msg_ line. German is left empty on purpose.
QStringList note()
{
    return {"Nota ITA 1", "Nota ITA 2", "Msg_ENG:", "Note ENG", "Msg_TED:",
            "Msg_SPA:",   "Nota SPA",   "Msg_FRA:", "Note FRA"};
}

// One file record of seven lines. The "absolute source" row overwrites index 5, the Source line,
// so a new line must not be put before it.
QStringList file(int n, const QString& nome, const QString& tipo, const QString& dim = "1000",
                 const QString& data = "12/03/2009")
{
    return {QString("@File_%1").arg(n),
            "Name: " + nome,
            "Type: " + tipo,
            "Size: " + dim,
            "Date: " + data,
            "Source: aggiornamenti/" + nome,
            "Destination: <AppPath>\\Temp\\"};
}

// One sub-file record of eleven lines. The flags mix the spellings True, False, 0, -1 and false,
// and the size and date use a decimal comma and the ISO form, so a single record exercises several
// value formats. The destination ends with the name, so a bad name makes a bad destination too.
QStringList sottofile(int n, int m, const QString& nome, const QString& tipo, const QString& backup = "True",
                      const QString& dest = "<AppPath>\\")
{
    // The first arg fills %1 and the second %2, so n = 2 and m = 1 give "@SubFile_2_1": the file's
    // number, then the sub-file's number within it.
    return {QString("@SubFile_%1_%2").arg(n).arg(m),
            "Name: " + nome,
            "Type: " + tipo,
            "Size: 10,5",
            "Date: 2009-03-12",
            "Destination: " + dest + nome,
            "DLLRegister: False",
            "Backup: " + backup,
            "Overwrite: 0",
            "ImportQuery: -1",
            "ImportTable: false"};
}

// The two objects the reader fills, kept together so that each test starts from fresh ones.
struct Letto {
    FileCollection elenco;
    IntestazioneManifesto t;
};

// "name[type]{sub,sub}" per file, for compact comparisons.
QString riassunto(FileCollection& e)
{
    QStringList out;
    // Both collections count from 1, so the loops run up to and including Count().
    for (int i = 1; i <= e.Count(); ++i) {
        FileClass* f = e.Item(i);
        QStringList s;
        for (int j = 1; j <= f->SubFile().Count(); ++j)
            s << f->SubFile().Item(j)->FileName;
        out << f->FileName + "[" + f->FileType + "]{" + s.join(",") + "}";
    }
    // An empty collection gives an empty string, which is how the rows of lettura_data say that no
    // file is expected.
    return out.join(" ");
}

} // namespace

// QtTest runs the private slots in the order they are declared, and calls a slot's _data function
// first to get its rows.
class TestManifesto : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void collezioni();
    void domanda();
    void lettura_data();
    void lettura();
    void valoriCompleti();
    void fileMancante();
    void forme_data();
    void forme();
    void leggiValore_data();
    void leggiValore();
    void risolviPercorso_data();
    void risolviPercorso();

private:
    // Shared by all the tests and removed with the object. The file names used in it must stay
    // distinct: fileMancante needs "manca.txt" not to exist.
    QTemporaryDir dir;
};

void TestManifesto::initTestCase()
{
    // If this fails, QtTest runs none of the other tests, so they can rely on the folder.
    QVERIFY(dir.isValid());
    // Makes the temporary folder the one that <AppPath> stands for, which is why risolviPercorso
    // expects its results below dir.path().
    files::setProgramFolder(dir.path());
}

void TestManifesto::collezioni()
{
    FileClass f;
    // The address is kept, not a copy, so the check below can tell the same collection from an
    // equal new one.
    SubFileCollection* prima = &f.SubFile();
    QCOMPARE(f.SubFile().Count(), 0);
    QCOMPARE(&f.SubFile(), prima); // created once, then the same
    // A new entry's date is midnight of 30 December 1899, the zero of OLE dates, and not an
    // invalid QDateTime.
    QCOMPARE(f.FileDate, QDateTime(QDate(1899, 12, 30), QTime(0, 0)));

    FileCollection c;
    // Entries added without a key don't clash with one another; they can be reached by position
    // only.
    for (const char* n : {"a", "b", "c"})
        QVERIFY(c.Add(n, "ZIP", 1, dataZero(), "s", "d"));
    QCOMPARE(c.Item(1)->FileName, QString("a"));
    QCOMPARE(c.Item(3)->FileName, QString("c"));
    // Positions run from 1 to Count(). With three entries both 4 and 0 are out of range and give
    // null.
    QVERIFY(!c.Item(4));
    QVERIFY(!c.Item(0));
    QVERIFY(c.Add("k", "", 0, dataZero(), "", "", "Chiave"));
    QVERIFY(!c.Add("k2", "", 0, dataZero(), "", "", "CHIAVE")); // a stored key adds nothing
    // Keys are matched without regard to case, in the lookup as in the duplicate check above.
    QCOMPARE(c.Item("chiave")->FileName, QString("k"));
    QCOMPARE(c.Count(), 4);
    // An unknown key and a position past the end remove nothing. Only Remove(2) has an effect: it
    // takes out "b", and "c" moves from position 3 to 2.
    c.Remove("nessuna");
    c.Remove(9);
    c.Remove(2);
    QCOMPARE(riassunto(c), QString("a[ZIP]{} c[ZIP]{} k[]{}"));
    c.Clear();
    QCOMPARE(c.Count(), 0);
    QVERIFY(!c.Item(1));

    SubFileCollection s;
    // The five flags follow the order DLLRegister, Backup, Overwrite, ImportQuery, ImportTable.
    // They alternate between true and false so that swapping two neighbours would show.
    SubFileClass* x = s.Add("x.dll", "DLL", 7, dataZero(), "<AppPath>\\x.dll", true, false, true, false, true);
    QVERIFY(x);
    QVERIFY(x->DLLRegister && !x->Backup && x->Overwrite && !x->ImportQuery && x->ImportTable);
    QCOMPARE(x->FileSize, 7);
}

void TestManifesto::domanda()
{
    // Plain names and release numbers pass through unchanged. In the next check the two UTF-8
    // bytes of the n with tilde become the single escape %F1, so the text is put in a one-byte
    // encoding before it is escaped, and a space becomes %20, not a plus sign.
    QCOMPARE(DatiModulo("Vostrel_SPA", "1.0.2"), QString("software=Vostrel_SPA&relise=1.0.2"));
    // Every byte but letters, digits and - . _ ~ is escaped; names stay as they are.
    QCOMPARE(DatiModulo(QString::fromUtf8("A b&c=\xc3\xb1~"), "1.0+2/3"),
             QString("software=A%20b%26c%3D%F1~&relise=1.0%2B2%2F3"));
}

void TestManifesto::lettura_data()
{
    QTest::addColumn<QString>("manifesto");
    QTest::addColumn<QString>("atteso");

    // A complete header and notes with no records; most rows add their own records to it.
    const QStringList base = testa() + note();
    QTest::newRow("full: two files with sub-files")
        << testo(base + file(1, "Dati.zip", "ZIP") + sottofile(1, 1, "bin\\a.dll", "DLL")
                 + sottofile(1, 2, "Catalogo.xdb", "MDB") + file(2, "Tessaro02", "EXE")
                 + sottofile(2, 1, "Tessaro02", "EXE"))
        << "Dati.zip[ZIP]{bin\\a.dll,Catalogo.xdb} Tessaro02[EXE]{Tessaro02}";
    QTest::newRow("no update") << QString("UpD@UPD_NX KO\r\n") << "";
    QTest::newRow("empty reply") << QString() << "";
    // Only the first line is wrong here; the rest would give a.zip. The missing marker alone is
    // enough to refuse the whole reply.
    QTest::newRow("error page") << testo(QStringList{"<html>404</html>"} + testa().mid(1) + note()
                                         + file(1, "a.zip", "ZIP"))
                                << "";
    // The marker may stand anywhere in the first line, with other text on both sides.
    QStringList dopo = base;
    dopo[0] = "garbage before @UPD_NX OK and after";
    QTest::newRow("marker after text") << testo(dopo + file(1, "a.zip", "ZIP")) << "a.zip[ZIP]{}";
    // The marker is matched with its case, unlike keys and Boolean words.
    QStringList minuscolo = base;
    minuscolo[0] = "UpD@upd_nx ok";
    QTest::newRow("lower-case marker") << testo(minuscolo + file(1, "a.zip", "ZIP")) << "";
    QTest::newRow("notes end at EOF") << testo(base) << "";
    QTest::newRow("header cut short") << testo(testa().mid(0, 6)) << "";
    // The type is accepted and kept as written, not turned into capitals.
    QTest::newRow("zip in small letters") << testo(base + file(1, "a.zip", "zip")) << "a.zip[zip]{}";
    // "yes" is not a Boolean to the reader (see forme_data). One unreadable field drops that
    // sub-file alone; the file and the next sub-file stay.
    QTest::newRow("Backup: yes drops the sub-file") << testo(
        base + file(1, "a.zip", "ZIP") + sottofile(1, 1, "x.dll", "DLL", "yes") + sottofile(1, 2, "y.dll", "DLL"))
                                                    << "a.zip[ZIP]{y.dll}";
    // February has no 31st, so a.zip is not listed. Its sub-file then finds no entry 1 to join,
    // since the list is still empty at that point.
    QTest::newRow("bad date drops the file and its sub-files")
        << testo(base + file(1, "a.zip", "ZIP", "1000", "31/02/2009") + sottofile(1, 1, "x.dll", "DLL")
                 + file(2, "b.zip", "ZIP") + sottofile(2, 1, "y.dll", "DLL"))
        << "b.zip[ZIP]{}"; // b is entry 1 now, so "@SubFile_2_" finds no entry 2
    // "mille" is no number, while "1.5" is one even though it is not whole, so only the first file
    // is dropped.
    QTest::newRow("bad size drops the file")
        << testo(base + file(1, "a.zip", "ZIP", "mille") + file(2, "b.zip", "ZIP", "1.5")) << "b.zip[ZIP]{}";
    QTest::newRow("no final CR LF") << testo(base + file(1, "a.zip", "ZIP") + sottofile(1, 1, "x.dll", "DLL"), false)
                                    << "a.zip[ZIP]{x.dll}";
    // Six lines of the sub-file reach its Destination and leave out the five flags. An incomplete
    // record is not added, but the file before it is kept.
    QTest::newRow("record cut short by EOF")
        << testo(base + file(1, "a.zip", "ZIP") + sottofile(1, 1, "x.dll", "DLL").mid(0, 6)) << "a.zip[ZIP]{}";
    // Sub-files are attached by position in the list, not by the number in the file's label. c.zip
    // is labelled 3 but is entry 2, so "@SubFile_3_1" finds no entry 3.
    QTest::newRow("numbers with a gap") << testo(base + file(1, "a.zip", "ZIP") + sottofile(1, 1, "x.dll", "DLL")
                                                 + file(3, "c.zip", "ZIP") + sottofile(3, 1, "z.dll", "DLL"))
                                        << "a.zip[ZIP]{x.dll} c.zip[ZIP]{}";
    // Reading stops at the first line that is not a record, so b.zip is not reached although its
    // own record is valid.
    QTest::newRow("ends at a line that is no record")
        << testo(base + file(1, "a.zip", "ZIP") + QStringList{"FINE"} + file(2, "b.zip", "ZIP")) << "a.zip[ZIP]{}";
    // Sub-files whose name or destination the install refuses stay listed, so that the
    // install fails whole instead of leaving them out unseen.
    QTest::newRow("names that would leave their folder")
        << testo(base + file(1, "../a.zip", "ZIP") + file(1, "b.zip", "ZIP") + sottofile(1, 1, "..\\x.dll", "DLL")
                 + sottofile(1, 2, "/etc/y", "DLL") + sottofile(1, 3, "C:\\z.dll", "DLL")
                 + sottofile(1, 4, "ok.dll", "DLL", "True", "<WinSysDir>\\")
                 + sottofile(1, 5, "ok.dll", "DLL", "True", "<AppPath>\\..\\") + sottofile(1, 6, "sub\\ok.dll", "DLL"))
        << "b.zip[ZIP]{..\\x.dll,/etc/y,C:\\z.dll,ok.dll,ok.dll,sub\\ok.dll}";
    // Unlike a sub-file with a bad name, a file with an absolute source is left out of the list.
    QStringList sorgente = file(1, "a.zip", "ZIP");
    sorgente[5] = "Source: /etc/passwd";
    QTest::newRow("absolute source") << testo(base + sorgente) << "";
}

void TestManifesto::lettura()
{
    QFETCH(QString, manifesto);
    QFETCH(QString, atteso);
    Letto l;
    // No row expects this entry, so the reader must empty the list before filling it, even when
    // the reply has no update to offer.
    l.elenco.Add("Update.asp", "ASP", 0, dataZero(), "", "<AppPath>\\Temp\\");
    LeggiTestoUpdate(manifesto, l.elenco, l.t);
    QCOMPARE(riassunto(l.elenco), atteso);
}

void TestManifesto::valoriCompleti()
{
    // The notes: one block holding another language's label, one empty block.
    QStringList n = {"Riga 1",
                     "vedi Msg_TED: dopo",
                     "Msg_ENG: resto ignorato",
                     "English",
                     "Msg_TED:",
                     "Msg_SPA:",
                     "Espa\xc3\xb1ol",
                     "",
                     "Msg_FRA:",
                     "Fran\xc3\xa7"
                     "ais",
                     "@File_1"};
    // mid(0, 10) leaves out the last element of n, "@File_1", because file() supplies that line
    // itself.
    const QString m = testo(testa() + n.mid(0, 10) + file(1, "a.zip", "ZIP").mid(0) + sottofile(1, 1, "x.dll", "DLL"));
    QFile f(dir.filePath("Update.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Written as the bytes inAnsi gives, so the accented letters in the notes also check that the
    // reader decodes the file the same way.
    f.write(inAnsi(m));
    // Closing flushes the buffered data; the reader opens the file by its name and would otherwise
    // find it incomplete.
    f.close();
    Letto l;
    LeggiFileUpdate(f.fileName(), l.elenco, l.t);
    QCOMPARE(l.t.NomeAggiornamento, QString("Vostrel_SPA"));
    QCOMPARE(l.t.ReliseAggiornamento, QString("1.0.3"));
    QCOMPARE(l.t.DescrizioneAggiornamento, QString("Catalogo chiavi"));
    QCOMPARE(l.t.SocietaAggiornamento, QString("Vostrel S.p.A."));
    // The header's size stays text, while the sizes of files and sub-files are read as numbers.
    QCOMPARE(l.t.DimensioneAggiornamento, QString("3000"));
    // A label counts only at the start of a line, so "Msg_TED:" inside the sentence stays part of
    // the note. Lines are joined with CR LF, with none after the last.
    QCOMPARE(l.t.MessaggioITA, QString("Riga 1\r\nvedi Msg_TED: dopo"));
    // What follows the label on its own line, here "resto ignorato", is not part of the note.
    QCOMPARE(l.t.MessaggioENG, QString("English"));
    QCOMPARE(l.t.MessaggioTED, QString());
    // The blank line before "Msg_FRA:" belongs to the Spanish block, so joining "Español" with an
    // empty line leaves a CR LF at the end.
    QCOMPARE(l.t.MessaggioSPA, QString::fromUtf8("Espa\xc3\xb1ol\r\n"));
    QCOMPARE(l.t.MessaggioFRA, QString::fromUtf8("Fran\xc3\xa7"
                                                 "ais"));
    QCOMPARE(l.elenco.Count(), 1);
    FileClass* a = l.elenco.Item(1);
    QCOMPARE(a->FileSize, 1000);
    // 12/03/2009 is read day first: 12 March, not 3 December.
    QCOMPARE(a->FileDate, QDateTime(QDate(2009, 3, 12), QTime(0, 0)));
    QCOMPARE(a->Source, QString("aggiornamenti/a.zip"));
    // The <AppPath> token is stored as it came; turning it into a folder is the work of
    // RisolviPercorso.
    QCOMPARE(a->Destination, QString("<AppPath>\\Temp\\"));
    SubFileClass* x = a->SubFile().Item(1);
    QCOMPARE(x->FileSize, 10); // 10,5 to the even neighbour
    QCOMPARE(x->FileType, QString("DLL"));
    QCOMPARE(x->Destination, QString("<AppPath>\\x.dll"));
    // The record had False, True, 0, -1 and false for these flags in this order, so -1 counts as
    // true.
    QVERIFY(!x->DLLRegister && x->Backup && !x->Overwrite && x->ImportQuery && !x->ImportTable);
}

// A file that can't be read still empties the list, so no old entries are left to install, but the
// header values keep what they held.
void TestManifesto::fileMancante()
{
    Letto l;
    l.t.NomeAggiornamento = "prima";
    l.elenco.Add("x", "", 0, dataZero(), "", "");
    LeggiFileUpdate(dir.filePath("manca.txt"), l.elenco, l.t);
    QCOMPARE(l.elenco.Count(), 0);
    QCOMPARE(l.t.NomeAggiornamento, QString("prima"));
}

void TestManifesto::forme_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("numero");   // "" when not a number
    QTest::addColumn<QString>("booleano"); // "" when not a Boolean
    QTest::addColumn<QDateTime>("data");   // invalid when not a date

    // A default QDateTime is invalid; forme gets the same value when the date reader returns
    // nothing.
    const QDateTime no;
    QTest::newRow("int") << "1234"
                         << "1234"
                         << "1" << no;
    // Halves go to the even neighbour: 2.5 gives 2, and 3,5 in the next row gives 4. Point and
    // comma both mark the decimals.
    QTest::newRow("half even down") << "2.5"
                                    << "2"
                                    << "1" << no;
    QTest::newRow("half even up, comma") << "3,5"
                                         << "4"
                                         << "1" << no;
    QTest::newRow("blanks") << " 12 "
                            << "12"
                            << "1" << no;
    QTest::newRow("negative") << "-1"
                              << "-1"
                              << "1" << no;
    QTest::newRow("zero") << "0"
                          << "0"
                          << "0" << no;
    // Beyond the 32-bit limit of 2147483647 there is no whole number, but the text still reads as
    // a Boolean because it is not zero.
    QTest::newRow("too large") << "99999999999"
                               << ""
                               << "1" << no;
    QTest::newRow("empty") << ""
                           << ""
                           << "" << no;
    QTest::newRow("words") << "TRUE"
                           << ""
                           << "1" << no;
    QTest::newRow("false") << "fAlSe"
                           << ""
                           << "0" << no;
    QTest::newRow("yes") << "yes"
                         << ""
                         << "" << no;
    QTest::newRow("dmy") << "12/03/2009"
                         << ""
                         << "" << QDateTime(QDate(2009, 3, 12), QTime(0, 0));
    // Day and month may have one digit, and the day still comes first: 1/2/2010 is 1 February.
    QTest::newRow("dmy time") << "1/2/2010 10:22:05"
                              << ""
                              << "" << QDateTime(QDate(2010, 2, 1), QTime(10, 22, 5));
    QTest::newRow("iso") << "2009-03-12"
                         << ""
                         << "" << QDateTime(QDate(2009, 3, 12), QTime(0, 0));
    QTest::newRow("bad day") << "31/02/2009"
                             << ""
                             << "" << no;
    // An impossible hour refuses the whole value; the valid date before it is not kept on its own.
    QTest::newRow("bad time") << "1/2/2010 25:00"
                              << ""
                              << "" << no;
}

void TestManifesto::forme()
{
    QFETCH(QString, testo);
    QFETCH(QString, numero);
    QFETCH(QString, booleano);
    QFETCH(QDateTime, data);
    const auto n = numeroIntero(testo);
    // A missing number is compared as an empty string, so it can't be mistaken for a real 0.
    QCOMPARE(n ? QString::number(*n) : QString(), numero);
    // The namespace is needed here and for data below, because the QFETCH variables of the same
    // names hide the functions.
    const auto b = updater::booleano(testo);
    QCOMPARE(b ? QString(*b ? "1" : "0") : QString(), booleano);
    const auto d = updater::data(testo);
    QCOMPARE(d.value_or(QDateTime()), data);
}

void TestManifesto::leggiValore_data()
{
    QTest::addColumn<QString>("testo");
    QTest::addColumn<QString>("etichetta");
    QTest::addColumn<QString>("valore");
    QTest::newRow("plain") << "Name: abc"
                           << "Name: "
                           << "abc";
    QTest::newRow("at the end") << "xx Name: "
                                << "Name: "
                                << "";
    // A label that is not found gives the same empty string as a label with nothing after it, so a
    // caller can't tell the two apart.
    QTest::newRow("missing") << "Nome: abc"
                             << "Name: "
                             << "";
    QTest::newRow("case") << "name: abc"
                          << "Name: "
                          << "";
    // The value ends at CR LF and its blanks are kept on both sides; a caller that wants a number
    // must allow for them.
    QTest::newRow("inside a line, up to CR LF") << "HTTP/1.1 200 OK\r\nContent-Length:  42 \r\nX: y"
                                                << "Content-Length:"
                                                << "  42 ";
    QTest::newRow("first occurrence") << "a=1\r\na=2"
                                      << "a="
                                      << "1";
}

void TestManifesto::leggiValore()
{
    QFETCH(QString, testo);
    QFETCH(QString, etichetta);
    QFETCH(QString, valore);
    QCOMPARE(LeggiValore(testo, etichetta), valore);
}

void TestManifesto::risolviPercorso_data()
{
    QTest::addColumn<QString>("percorso");
    QTest::addColumn<QString>("atteso"); // below the program folder; "-" refused
    QTest::addColumn<QString>("tipo");   // P program folder, S system folder (skipped), R refused
    QTest::newRow("temp") << "<AppPath>\\Temp\\"
                          << "/Temp/"
                          << "P";
    QTest::newRow("alone") << "<AppPath>"
                           << ""
                           << "P";
    QTest::newRow("file") << "<AppPath>\\DB\\CatalogoZT.xdb"
                          << "/DB/CatalogoZT.xdb"
                          << "P";
    // A path that differs from the disk only in case takes the names found there. This row depends
    // on the file risolviPercorso creates.
    QTest::newRow("existing case") << "<AppPath>\\db\\catalogozt.XDB"
                                   << "/DB/CatalogoZT.xdb"
                                   << "P";
    // The token itself must match in case, although the path after it need not.
    QTest::newRow("lower-case token") << "<apppath>\\x"
                                      << "-"
                                      << "R";
    QTest::newRow("drive") << "C:\\x"
                           << "-"
                           << "R";
    // Windows folders are told apart from refused paths: such a target is skipped, and neither
    // kind gives a path.
    QTest::newRow("windows folder") << "<WinSysDir>\\x.dll"
                                    << "-"
                                    << "S";
    QTest::newRow("program files") << "<ProgramFile>\\x"
                                   << "-"
                                   << "S";
    QTest::newRow("dot dot") << "<AppPath>\\..\\x"
                             << "-"
                             << "R";
    // Going into "a" and then up twice ends one level above the program folder, so a check of the
    // first part alone would miss it.
    QTest::newRow("dot dot inside") << "<AppPath>\\a\\..\\..\\x"
                                    << "-"
                                    << "R";
    QTest::newRow("control") << "<AppPath>\\a\nb"
                             << "-"
                             << "R";
    QTest::newRow("no separator after token") << "<AppPath>x"
                                              << "-"
                                              << "R";
    QTest::newRow("windows") << "<WinDir>\\x.ini"
                             << "-"
                             << "S";
    QTest::newRow("doubled separator") << "<AppPath>\\\\DB\\\\CatalogoZT.xdb"
                                       << "/DB/CatalogoZT.xdb"
                                       << "P";
    // A separator at the end is kept, so the result still reads as a folder.
    QTest::newRow("folder") << "<AppPath>\\DLL\\"
                            << "/DLL/"
                            << "P";
    QTest::newRow("absolute after token") << "<AppPath>\\C:\\x"
                                          << "-"
                                          << "R";
}

void TestManifesto::risolviPercorso()
{
    QFETCH(QString, percorso);
    QFETCH(QString, atteso);
    QFETCH(QString, tipo);
    // This runs once for every row; mkpath also succeeds when the folder is already there.
    QDir().mkpath(dir.filePath("DB"));
    QFile f(dir.filePath("DB/CatalogoZT.xdb"));
    // The file stays empty, as only its name matters to the lookup.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString r = RisolviPercorso(percorso);
    // RisolviPercorso returns an empty string for both S and R rows; only RisolviDestinazione,
    // checked next, says which of the two it was.
    QCOMPARE(r, atteso == "-" ? QString() : dir.path() + atteso);
    const DestinazioneRisolta d = RisolviDestinazione(percorso);
    QCOMPARE(QString(d.tipo == DestinazioneRisolta::Tipo::Programma ? "P"
                     : d.tipo == DestinazioneRisolta::Tipo::Sistema ? "S"
                                                                    : "R"),
             tipo);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file has to be included
// after it because the Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(TestManifesto)
#include "test_manifesto.moc"

// Bounded fuzzing of what the updater reads from outside: the key file, the manifest,
// and the update server's replies. Inputs are mutations of good ones, from a fixed seed
// so that a failure can be replayed; each part runs a fixed number of cases, the same
// on every machine.

#include "platform/files.h"
#include "support/server_aggiornamento.h"
#include "updater/chiavi.h"
#include "updater/clientehttp.h"
#include "updater/modulomain.h"
#include "updater/paginaaggiornamento.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace updater;

namespace {

// Cases per part.
constexpr int kFileChiavi = 200;
constexpr int kManifesti = 10000;
constexpr int kTesteRisposta = 20000;
constexpr int kTrasferimenti = 40;

QByteArray muta(QByteArray b, QRandomGenerator& r)
{
    const int passi = 1 + int(r.bounded(8));
    static const QByteArray pezzi[]
        = {"\r\n", ":",  " : ", "@",  "@File_",           "@SubFile_1_",          "Msg_FRA:", "@UPD_NX OK",
           "\r",   "\n", "..",  "\\", "Content-Length: ", "99999999999999999999", "-1",       "\x00"};
    for (int i = 0; i < passi; ++i) {
        const qsizetype at = b.isEmpty() ? 0 : qsizetype(r.bounded(quint32(b.size() + 1)));
        switch (r.bounded(6)) {
        case 0: // flip a byte
            if (!b.isEmpty())
                b[qMin(at, b.size() - 1)] = char(r.bounded(256));
            break;
        case 1: // delete a stretch
            b.remove(at, qsizetype(r.bounded(40)));
            break;
        case 2: // insert a telling piece
            b.insert(at, pezzi[r.bounded(int(std::size(pezzi)))]);
            break;
        case 3: { // duplicate a stretch
            const QByteArray s = b.mid(at, qsizetype(r.bounded(200)));
            b.insert(qsizetype(r.bounded(quint32(b.size() + 1))), s);
            break;
        }
        case 4: // cut the end
            b.truncate(at);
            break;
        default: // random bytes
            for (int k = int(r.bounded(20)); k > 0; --k)
                b.insert(at, char(r.bounded(256)));
        }
    }
    return b;
}

QByteArray manifestoBuono()
{
    QByteArray m = "UpD@UPD_NX OK\r\n\r\n\r\nName: Vostrel_SPA\r\nRelise: 1.0.3\r\n"
                   "Description: d\r\nCompany: c\r\nSize: 3000\r\n\r\nITA\r\nMsg_ENG:\r\nENG\r\n"
                   "Msg_TED:\r\nMsg_SPA:\r\nMsg_FRA:\r\nFRA\r\n";
    for (int n = 1; n <= 2; ++n) {
        m += "@File_" + QByteArray::number(n) + "\r\nName: F" + QByteArray::number(n)
             + ".zip\r\nType: ZIP\r\nSize: 1000\r\nDate: 12/03/2009\r\nSource: files/F.zip\r\n"
               "Destination: <AppPath>\\Temp\\\r\n";
        for (int m2 = 1; m2 <= 2; ++m2)
            m += "@SubFile_" + QByteArray::number(n) + "_" + QByteArray::number(m2)
                 + "\r\nName: bin\\a.dll\r\nType: DLL\r\nSize: 10\r\nDate: 2009-03-12\r\n"
                   "Destination: <AppPath>\\bin\\a.dll\r\nDLLRegister: False\r\nBackup: True\r\n"
                   "Overwrite: False\r\nImportQuery: True\r\nImportTable: False\r\n";
    }
    return m;
}

} // namespace

class TestFuzz : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        files::setProgramFolder(dir.path());
    }
    void fileChiavi();
    void manifesto();
    void testeRisposta();
    void risposteDelServer();

private:
    QTemporaryDir dir;
};

void TestFuzz::fileChiavi()
{
    QRandomGenerator r(23);
    const QByteArray buono = "@Application.Name : Vostrel_SPA\r\n@Server.IP : 127.0.0.1\r\n"
                             "@Server.Port : 80\r\n@Proxy.Name : \r\n@Application.Description : a : b\r\n";
    const QString p = dir.filePath("Vostrel.cfg");
    int casi = 0;
    for (; casi < kFileChiavi; ++casi) {
        const QByteArray in = muta(buono, r);
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(in);
        f.close();
        KeyCollection k;
        k.LoadKeyFile(p);
        // What was read survives a save and a new load unchanged.
        QVERIFY(k.SaveKeyFile());
        KeyCollection k2;
        k2.LoadKeyFile(p);
        QCOMPARE(k2.Count(), k.Count());
        for (int i = 1; i <= k.Count(); ++i) {
            QCOMPARE(k2.Item(i).KeyName, k.Item(i).KeyName);
            QCOMPARE(k2.Item(i).KeyValue, k.Item(i).KeyValue);
        }
    }
    qInfo("%d key files", casi);
}

void TestFuzz::manifesto()
{
    QRandomGenerator r(2323);
    const QByteArray buono = manifestoBuono();
    int casi = 0, conFile = 0;
    for (; casi < kManifesti; ++casi) {
        FileCollection e;
        IntestazioneManifesto testa;
        LeggiTestoUpdate(daAnsi(muta(buono, r)), e, testa);
        for (int i = 1; i <= e.Count(); ++i) {
            FileClass* f = e.Item(i);
            QVERIFY(files::isSafeName(f->FileName));
            QVERIFY(!percorsoRelativoSicuro(f->Source).isEmpty());
            for (int j = 1; j <= f->SubFile().Count(); ++j) {
                // Listed whatever their name and destination; what the install would
                // write stays below the program folder.
                const DestinazioneRisolta d = RisolviDestinazione(f->SubFile().Item(j)->Destination);
                QVERIFY(d.tipo != DestinazioneRisolta::Tipo::Programma || d.percorso.startsWith(dir.path()));
            }
        }
        conFile += e.Count() > 0;
    }
    qInfo("%d manifests, %d with files", casi, conFile);
    QVERIFY(conFile > 0);
}

void TestFuzz::testeRisposta()
{
    QRandomGenerator r(99);
    const QByteArray buona = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 500-999/1000\r\n"
                             "Content-Length: 500\r\n\r\n";
    for (int casi = 0; casi < kTesteRisposta; ++casi) {
        const TestaRisposta x = leggiTesta(muta(buona, r));
        QVERIFY(x.stato >= 0 && x.stato <= 999);
        QVERIFY(x.lunghezza.value_or(0) >= 0);
    }
}

void TestFuzz::risposteDelServer()
{
    // Whole transfers against replies cut, split and garbled at random: the client must
    // always end, once, and a transfer it calls complete must hold what it announced.
    QRandomGenerator r(7);
    const QByteArray corpo = ServerAggiornamento::generati(0, 3000);
    ServerAggiornamento s;
    ClienteHttp c;
    c.setCartella(dir.path());
    c.setTempiMassimi(1000, 150);
    Destinazione d;
    d.indirizzo = "127.0.0.1";
    d.porta = QString::number(s.porta());
    d.nomeHost = "h";
    c.setDestinazione(d);
    int casi = 0;
    QMap<QString, int> esiti;
    for (; casi < kTrasferimenti; ++casi) {
        for (int i = 0; i < 3; ++i) {
            RispostaFinta x;
            const QByteArray tutto = muta((i == 0
                                               ? "HTTP/1.1 200 OK\r\nContent-Length: 3000\r\n\r\n"
                                               : "HTTP/1.1 206 Partial\r\nContent-Range: bytes 1000-2999/3000\r\n\r\n")
                                              + corpo.left(i == 0 ? 3000 : 2000),
                                          r);
            const qsizetype fineTesta = tutto.indexOf("\r\n\r\n");
            x.testa = fineTesta < 0 ? tutto : tutto.left(fineTesta + 4);
            x.corpo = fineTesta < 0 ? QByteArray() : tutto.mid(fineTesta + 4);
            // Closed after all or part of the body, or (now and then) silent after it.
            x.chiudiDopo = r.bounded(2) ? qint64(r.bounded(quint32(x.corpo.size() + 1))) : x.corpo.size();
            x.blocca = r.bounded(5) == 0;
            x.pezziTesta = 1 + int(r.bounded(3));
            s.accoda(x);
        }
        c.richiesta = Richiesta{"GET", "h", "f", "f.bin", "a=b", {}, false, 2, false};
        QSignalSpy fatto(&c, &ClienteHttp::completato);
        QSignalSpy fallito(&c, &ClienteHttp::fallito);
        c.Connetti();
        // The client's own limits (a second, 150 ms of silence) end every case long
        // before this wait would.
        QVERIFY(QTest::qWaitFor([&] { return !fatto.isEmpty() || !fallito.isEmpty(); }, 60000));
        QCOMPARE(fatto.size() + fallito.size(), 1);
        if (!fatto.isEmpty()) {
            QFile f(dir.filePath("f.bin"));
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.size(), c.ByteAttesi);
            ++esiti["ok"];
        } else {
            ++esiti[fallito.first().first().toString()];
        }
        c.Annulla();
        s.svuota(); // replies a case did not use are not the next case's
    }
    qInfo("%d transfers: %d complete, %d text 10, %d text 19", casi, esiti.value("ok"), esiti.value("10"),
          esiti.value("19"));
}

QTEST_GUILESS_MAIN(TestFuzz)
#include "test_fuzz.moc"

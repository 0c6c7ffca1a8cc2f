// The picture phase of a synchronisation against the fake data service: the queue's
// order and de-duplication, front and thumbnail of one name, the status line and the
// bar, names matched whatever their case, replies that cannot become a picture (the old
// picture stays, the entry stays queued as it was for as many runs as it takes, the later
// pictures still come, the run ends with text 35 saying why each one did not come, and
// the next run asks again), pictures that can never come (the service has no such file,
// a name the disk cannot hold: they leave the queue and the run names them), names and
// kinds that would leave their folder or are missing, a picture of several MB, a long
// name replaced, and a request that gets no answer at all.

#include "core/modulomain.h"
#include "core/schema.h"
#include "core/ui/finestre.h"
#include "platform/engine.h"
#include "platform/shell.h"
#include "support/esito_prova.h"
#include "support/righe_db.h"
#include "support/scripted_seams.h"
#include "support/servizio_finto.h"
#include "sync/protocollo.h"
#include "sync/ui/registrazione.h"
#include "sync/ui/sincronia.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

using seams::Risposta;

namespace {

const QByteArray kNoUpdate = "UpD@UPD_NX KO\r\n";

QByteArray leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool scrivi(const QString& percorso, const QByteArray& dati)
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    QFile f(percorso);
    return f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size();
}

} // namespace

class TestCodaImmagini : public QObject {
    Q_OBJECT

    std::unique_ptr<SeamsDiProva> s;
    std::unique_ptr<QTemporaryDir> cliente;
    std::unique_ptr<ServizioFinto> servizio;
    QHash<QString, ServizioFinto::Risposta> immagini; // by request target "IMG/FRONT/a.jpg"
    QStringList stati;                                // the status line at each picture request

    // An empty catalogue as the program folder; the service changes no row, so only the
    // queue `coda` (FOTO, TIPO, DATAMOD) makes the run go on.
    Sincronia* prepara(const QVector<std::tuple<QString, QString, double>>& coda)
    {
        cliente = std::make_unique<QTemporaryDir>();
        QDir().mkpath(cliente->filePath("DB"));
        {
            VO_VALORE_O(auto d, db::Database::create(cliente->filePath("DB/CatalogoZT.xdb")), {});
            if (!d || !schema::CreaCatalogo(*d).ok())
                return nullptr;
            for (const auto& [foto, tipo, data] : coda)
                if (!d->execute(QStringLiteral("INSERT INTO FOTOCOPY (FOTO, TIPO, DATAMOD) VALUES (%1, %2, %3)")
                                    .arg(db::sqlText(foto), db::sqlText(tipo), QString::number(data))))
                    return nullptr;
        }
        servizio->impostaAmbiente();
        if (AvvioDati(cliente->path()) != EsitoAvvio::Continua || !dbCatalogo)
            return nullptr;
        auto* w = qobject_cast<Sincronia*>(finestre::modale(QString::fromLatin1(finestre::Sincronia)));
        if (w) {
            w->sincronizzazione()->InetHTTP->RequestTimeout = 2;
            w->sincronizzazione()->InetFtp->RequestTimeout = 1;
            servizio->gestore = [this, w](const QString& o) {
                if (o.startsWith("Update.Asp"))
                    return ServizioFinto::testo(kNoUpdate);
                if (o.startsWith("IMG/")) {
                    stati << w->BoxMessaggi->text();
                    return immagini.value(o, ServizioFinto::testo("not found\r\n", 404));
                }
                return ServizioFinto::testo("0\r\n");
            };
        }
        return w;
    }
    // Starts a run that ends with text 80 asked, or with text `fine`.
    void avvia(Sincronia* w, int fine = 80)
    {
        s->messaggi.risposta(78, Risposta::Ok);
        if (fine == 80)
            s->messaggi.risposta(80, Risposta::Annulla);
        if (w->isVisible())
            w->close(); // a new run needs the window shown again
        w->show();
        QTest::mouseClick(w->PAggiornamento, Qt::LeftButton);
    }
    // Whether text `numero` was shown or asked.
    bool mostrato(int numero) const { return s->messaggi.numeri.contains(numero); }
    // Starts a run that must find nothing to do (text 79).
    bool nienteDiNuovo(Sincronia* w)
    {
        if (w->isVisible())
            w->close();
        w->show();
        QTest::mouseClick(w->PAggiornamento, Qt::LeftButton);
        (void)QTest::qWaitFor([this] { return !s->messaggi.numeri.isEmpty(); }, 20000);
        return s->messaggi.numeri == QVector<int>{79};
    }
    QString img(const QString& relativo) const { return cliente->filePath(relativo); }
    QStringList richiesteImmagini() const { return servizio->richieste.filter(QRegularExpression("^IMG/")); }

private slots:
    void initTestCase() { QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0")); }
    void init()
    {
        shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf"));
        s = std::make_unique<SeamsDiProva>();
        servizio = std::make_unique<ServizioFinto>();
        QVERIFY(servizio->avvia());
        immagini.clear();
        stati.clear();
        registraFinestreSincronia();
    }
    void cleanup()
    {
        finestre::azzera();
        ChiudiDati();
        servizio.reset();
        s.reset();
        cliente.reset();
        qunsetenv("VOSTREL_DATA_SERVICE_URL");
        qunsetenv("VOSTREL_UPDATE_URL");
        shell::setPdfReaderOverride(std::nullopt);
    }

    // Oldest first, one request per name and kind whatever its stamps; a front and a
    // thumbnail of one name go to their two folders; the status line counts the
    // pictures done; the run ends with text 90, text 80 (OK and Cancel) and hides.
    void codaOrdinata()
    {
        Sincronia* w = prepara({{"b.jpg", "F", 41000.5},
                                {"a.jpg", "F", 41000.0},
                                {"a.jpg", "F", 41002.0},
                                {"a.jpg", "T", 41000.0},
                                {"c d.jpg", "P", 40000.0}});
        QVERIFY(w);
        immagini.insert("IMG/FRONT/a.jpg", ServizioFinto::testo("front a"));
        immagini.insert("IMG/FRONT/b.jpg", ServizioFinto::testo("front b"));
        immagini.insert("IMG/THUMB/a.jpg", ServizioFinto::testo("thumb a"));
        immagini.insert("IMG/PROFILI/c%20d.jpg", ServizioFinto::testo("profile c d"));
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80), 20000);
        const QStringList r = richiesteImmagini();
        QCOMPARE(r.size(), 4);
        QCOMPARE(r[0], QStringLiteral("IMG/PROFILI/c%20d.jpg"));
        QCOMPARE(QSet<QString>(r.begin() + 1, r.begin() + 3), (QSet<QString>{"IMG/FRONT/a.jpg", "IMG/THUMB/a.jpg"}));
        QCOMPARE(r[3], QStringLiteral("IMG/FRONT/b.jpg"));
        QCOMPARE(stati, (QStringList{"ACTUALISER LA IMAGE 0 / 5", "ACTUALISER LA IMAGE 1 / 5",
                                     "ACTUALISER LA IMAGE 2 / 5", "ACTUALISER LA IMAGE 3 / 5"}));
        QCOMPARE(leggi(img("Img/Front/a.jpg")), QByteArray("front a"));
        QCOMPARE(leggi(img("Img/Thumb/a.jpg")), QByteArray("thumb a"));
        QCOMPARE(leggi(img("Img/Front/b.jpg")), QByteArray("front b"));
        QCOMPARE(leggi(img("Img/Profili/c d.jpg")), QByteArray("profile c d"));
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM FOTOCOPY"), QStringList{"0"});
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 80}));
        QCOMPARE(s->messaggi.pulsanti.last(), seams::Pulsanti::OkAnnulla);
        QCOMPARE(w->BoxMessaggi->text(), QStringLiteral("Actualisation Completee !"));
        QCOMPARE(w->PBAgg->value(), 0);
        QCOMPARE(w->sincronizzazione()->NImmagine, 4);
        QVERIFY(!w->isVisible());
        QVERIFY(!w->sincronizzazione()->InCorso);
    }

    // A picture the service sends empty (200, no bytes) is written as an empty file in
    // place of the old one and leaves the queue; the run ends as a run that fetched its
    // pictures (text 80), and the next one has nothing new.
    void immagineVuota()
    {
        Sincronia* w = prepara({{"vuota.jpg", "F", 1}, {"piena.jpg", "T", 2}});
        QVERIFY(w);
        QVERIFY(scrivi(img("Img/Front/vuota.jpg"), "OLD"));
        immagini.insert("IMG/FRONT/vuota.jpg", ServizioFinto::testo(QByteArray()));
        immagini.insert("IMG/THUMB/piena.jpg", ServizioFinto::testo("piena"));
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80) || mostrato(35), 20000);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 80}));
        QCOMPARE(leggi(img("Img/Front/vuota.jpg")), QByteArray(""));
        QCOMPARE(leggi(img("Img/Thumb/piena.jpg")), QByteArray("piena"));
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM FOTOCOPY"), QStringList{"0"});
        QCOMPARE(w->BoxMessaggi->text(), QStringLiteral("Actualisation Completee !"));
        s->messaggi.numeri.clear();
        QVERIFY(nienteDiNuovo(w));
    }

    // Pictures that can never come: the service says it has no such file (404, 410), a
    // name of more bytes than a file name holds. They leave the queue; the run ends as a
    // run that fetched its pictures (text 80, then the names in a message of ours), and
    // the next run, with nothing new, says so (text 79).
    void maiDisponibili()
    {
        const QString lungo = QString(200, QChar(0xE9)) + QStringLiteral(".jpg"); // 404 bytes on disk
        Sincronia* w = prepara({{"nf.jpg", "F", 1}, {"via.jpg", "T", 2}, {lungo, "P", 3}, {"ok.jpg", "F", 4}});
        QVERIFY(w);
        immagini.insert("IMG/FRONT/ok.jpg", ServizioFinto::testo("ok"));
        immagini.insert("IMG/THUMB/via.jpg", ServizioFinto::testo("gone\r\n", 410));
        immagini.insert("IMG/PROFILI/" + sinc::codificaSegmento(lungo), ServizioFinto::testo("long"));
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80), 20000);
        QCOMPARE(richiesteImmagini().size(), 4);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 80, 1017}));
        const QString detto = s->messaggi.testi.value(0);
        for (const QString& n : {QStringLiteral("IMG/FRONT/nf.jpg"), QStringLiteral("IMG/THUMB/via.jpg"),
                                 QStringLiteral("IMG/PROFILI/") + lungo})
            QVERIFY2(detto.contains(n), qPrintable(detto));
        QVERIFY(detto.contains(QStringLiteral("(3)")));
        QCOMPARE(w->sincronizzazione()->ImmaginiTolte.size(), 3);
        QCOMPARE(leggi(img("Img/Front/ok.jpg")), QByteArray("ok"));
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM FOTOCOPY"), QStringList{"0"});
        QCOMPARE(QDir(img("Img/Profili")).entryList(QDir::Files | QDir::Hidden), QStringList());

        s->messaggi.numeri.clear();
        QVERIFY(nienteDiNuovo(w));
    }

    // A picture the service answers with 503 in five runs in a row stays queued: each run
    // ends with text 35 naming it and the service's answer, none says success; served at
    // the sixth, it arrives. The table an earlier version counted failures in goes.
    void mancataCinqueVolte()
    {
        Sincronia* w = prepara({{"rotta.jpg", "F", 1}});
        QVERIFY(w);
        QVERIFY(dbCatalogo->executeNative("CREATE TABLE _sinc_mancate (FOTO TEXT NOT NULL, TIPO TEXT NOT NULL, "
                                          "VOLTE INTEGER NOT NULL, PRIMARY KEY (FOTO, TIPO))"));
        QVERIFY(dbCatalogo->executeNative("INSERT INTO _sinc_mancate VALUES ('rotta.jpg', 'F', 2)"));
        QVERIFY(scrivi(img("Img/Front/rotta.jpg"), "OLD"));
        immagini.insert("IMG/FRONT/rotta.jpg", ServizioFinto::paginaErrore(503));
        for (int run = 1; run <= 5; ++run) {
            s->messaggi.numeri.clear();
            s->messaggi.spiegazioni.clear();
            avvia(w, 35);
            QTRY_VERIFY_WITH_TIMEOUT(mostrato(35), 20000);
            QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 35}));
            QCOMPARE(s->messaggi.spiegazioni,
                     QStringList{"Images non obtenues, gardees pour la prochaine actualisation (1) :\n"
                                 "IMG/FRONT/rotta.jpg : Le service a repondu par une erreur (HTTP 503)."});
            QCOMPARE(righe(*dbCatalogo, "SELECT FOTO FROM FOTOCOPY"), QStringList{"rotta.jpg"});
            QCOMPARE(leggi(img("Img/Front/rotta.jpg")), QByteArray("OLD"));
        }
        const auto mancate = dbCatalogo->nativeValue("SELECT count(*) FROM sqlite_master WHERE name = '_sinc_mancate'");
        QCOMPARE(mancate.value_or(QVariant(-1)).toInt(), 0);
        immagini.insert("IMG/FRONT/rotta.jpg", ServizioFinto::testo("nuova"));
        s->messaggi.numeri.clear();
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80), 20000);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 80}));
        QCOMPARE(leggi(img("Img/Front/rotta.jpg")), QByteArray("nuova"));
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM FOTOCOPY"), QStringList{"0"});
    }

    // A name of 251 characters, near the most a file name holds: written, then replaced
    // twice, with nothing left beside it.
    void nomeLungoSostituito()
    {
        const QString nome = QString(247, u'n') + QStringLiteral(".jpg");
        Sincronia* w = prepara({{nome, "F", 1}});
        QVERIFY(w);
        for (const char* contenuto : {"uno", "due", "tre"}) {
            immagini.insert("IMG/FRONT/" + nome, ServizioFinto::testo(contenuto));
            s->messaggi.numeri.clear();
            avvia(w);
            QTRY_VERIFY_WITH_TIMEOUT(mostrato(80), 20000);
            QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 80}));
            QCOMPARE(leggi(img("Img/Front/" + nome)), QByteArray(contenuto));
            QCOMPARE(QDir(img("Img/Front")).entryList(QDir::Files | QDir::Hidden), QStringList{nome});
            QVERIFY(dbCatalogo->execute(QStringLiteral("INSERT INTO FOTOCOPY (FOTO, TIPO, DATAMOD) VALUES (%1, 'F', 2)")
                                            .arg(db::sqlText(nome))));
        }
    }

    // A run killed while it wrote a picture left its temporary copy beside it: the next
    // picture phase removes such copies from the picture folders, and nothing else.
    void scrittureInterrotte()
    {
        Sincronia* w = prepara({{"a.jpg", "F", 1}});
        QVERIFY(w);
        immagini.insert("IMG/FRONT/a.jpg", ServizioFinto::testo("a"));
        // Ours, and those of an earlier version; other names stay.
        const QStringList lasciate = {"Img/Front/.sinc0123abcd.tmp", "Img/Thumb/.sincdeadbeef.tmp",
                                      "Img/Thumb/.b.jpg.vostrel-nuovo-Ab12Cd"};
        const QStringList altre = {"Img/Front/.sinc-mio.tmp", "Img/Front/copia.tmp", "Img/Thumb/.sinc0123abcd.tmp.jpg",
                                   "Img/Thumb/b.jpg.vostrel-nuovo-Ab12Cd"};
        for (const QString& f : lasciate + altre) {
            QVERIFY(QDir().mkpath(QFileInfo(img(f)).path()));
            QFile file(img(f));
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write("resto") == 5);
        }
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80), 20000);
        for (const QString& f : lasciate)
            QVERIFY2(!QFileInfo::exists(img(f)), qPrintable(f));
        for (const QString& f : altre)
            QVERIFY2(QFileInfo::exists(img(f)), qPrintable(f));
        QCOMPARE(leggi(img("Img/Front/a.jpg")), QByteArray("a"));
    }

    // Queue rows the service sent without TIPO, or with a TIPO longer than its field
    // (stored without one): never fetched, they leave the queue, and the next run has
    // nothing new.
    void senzaTipo()
    {
        Sincronia* w = prepara({});
        QVERIFY(w);
        bool servita = false;
        servizio->gestore = [&servita](const QString& o) {
            if (o.startsWith("Update.Asp"))
                return ServizioFinto::testo(kNoUpdate);
            if (o.startsWith("AggClient.asp?verifica=1&tabella=FOTOCOPY&"))
                return ServizioFinto::testo(servita ? "0\r\n" : "2\r\n");
            if (o.startsWith("AggClient.asp?tabella=FOTOCOPY&sezione=0&")) {
                servita = true;
                return ServizioFinto::testo("0\r\nFOTO=a.jpg|DATAMOD=41000|\r\nFOTO=b.jpg|TIPO=FF|DATAMOD=41000|\r\n");
            }
            return ServizioFinto::testo("0\r\n");
        };
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80), 20000);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 80}));
        QVERIFY(servita);
        QVERIFY(richiesteImmagini().isEmpty());
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM FOTOCOPY"), QStringList{"0"});
        s->messaggi.numeri.clear();
        QVERIFY(nienteDiNuovo(w));
    }

    // A name holding a zero character, which no file can carry, is not asked for and
    // leaves the queue with its every stamp; the next run finds nothing new.
    void nomeConZero()
    {
        Sincronia* w = prepara({});
        QVERIFY(w);
        bool servita = false;
        servizio->gestore = [&servita](const QString& o) {
            if (o.startsWith("Update.Asp"))
                return ServizioFinto::testo(kNoUpdate);
            if (o.startsWith("AggClient.asp?verifica=1&tabella=FOTOCOPY&"))
                return ServizioFinto::testo(servita ? "0\r\n" : "2\r\n");
            if (o.startsWith("AggClient.asp?tabella=FOTOCOPY&sezione=0&")) {
                servita = true;
                return ServizioFinto::testo(QByteArray("0\r\nFOTO=a") + '\0' + "b.jpg|TIPO=F|DATAMOD=41000|\r\nFOTO=a"
                                            + '\0' + "b.jpg|TIPO=F|DATAMOD=41001|\r\n");
            }
            return ServizioFinto::testo("0\r\n");
        };
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80), 20000);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 80}));
        QVERIFY(servita);
        QVERIFY(richiesteImmagini().isEmpty());
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM FOTOCOPY"), QStringList{"0"});
        s->messaggi.numeri.clear();
        QVERIFY(nienteDiNuovo(w));
    }

    // Replies that cannot become a picture keep the old one and their entries, as they
    // were; the later pictures still come and the run ends with text 35, never text 80.
    // An empty reply is a picture: an empty file, out of the queue.
    // Names whose case differs from the file on disk replace that file; a picture of
    // several MB arrives whole; names and kinds that would leave their folder are not
    // asked for and leave the queue.
    void risposteInutilizzabili()
    {
        QByteArray grande(3 * 1024 * 1024 + 17, Qt::Uninitialized);
        for (qsizetype i = 0; i < grande.size(); ++i)
            grande[i] = char(QRandomGenerator::global()->bounded(256));
        Sincronia* w = prepara({{"nf.jpg", "F", 1},
                                {"vuota.jpg", "F", 2},
                                {"rotta.jpg", "F", 3},
                                {"cartella.jpg", "F", 4},
                                {"case.jpg", "F", 5},
                                {"grande.jpg", "P", 6},
                                {"..\\fuori.jpg", "F", 7},
                                {"x/../../fuori.jpg", "F", 8},
                                {"minuscola.jpg", "p", 9},
                                {"nota.jpg", "Z", 10},
                                {"c:fuori.jpg", "T", 11}});
        QVERIFY(w);
        const QStringList codaPrima = righe(*dbCatalogo, "SELECT * FROM FOTOCOPY ORDER BY DATAMOD");
        for (const char* n : {"nf.jpg", "vuota.jpg", "rotta.jpg"})
            QVERIFY(scrivi(img(QStringLiteral("Img/Front/") + n), "OLD"));
        QVERIFY(QDir().mkpath(img("Img/Front/cartella.jpg"))); // cannot be written as a file
        QVERIFY(scrivi(img("Img/Front/CASE.JPG"), "OLD"));
        QVERIFY(QDir().mkpath(img("Img/Profili")));
        immagini.insert("IMG/FRONT/vuota.jpg", ServizioFinto::testo(""));
        immagini.insert("IMG/FRONT/rotta.jpg", ServizioFinto::interrotta(QByteArray(5000, 'x'), 1000));
        immagini.insert("IMG/FRONT/cartella.jpg", ServizioFinto::testo("picture"));
        immagini.insert("IMG/FRONT/case.jpg", ServizioFinto::testo("NEW"));
        immagini.insert("IMG/PROFILI/grande.jpg", ServizioFinto::testo(grande));
        avvia(w, 35);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(35), 20000);
        QCOMPARE(richiesteImmagini(),
                 (QStringList{"IMG/FRONT/nf.jpg", "IMG/FRONT/vuota.jpg", "IMG/FRONT/rotta.jpg",
                              "IMG/FRONT/cartella.jpg", "IMG/FRONT/case.jpg", "IMG/PROFILI/grande.jpg"}));
        // The picture the service does not have left the queue and is named after text 35,
        // which says why each of the others did not come.
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 35, 1017}));
        QVERIFY(s->messaggi.testi.value(0).contains(QStringLiteral("IMG/FRONT/nf.jpg")));
        const QString perche = s->messaggi.spiegazioni.value(0);
        QVERIFY2(!perche.contains(QStringLiteral("vuota.jpg")), qPrintable(perche));
        for (const QString& detto :
             {QStringLiteral("(2) :\n"), QStringLiteral("IMG/FRONT/rotta.jpg : La connexion au service a echoue : "),
              QStringLiteral("Ecriture impossible dans ") + QDir::toNativeSeparators(img("Img/Front/cartella.jpg"))
                  + QStringLiteral(" : Is a directory")})
            QVERIFY2(perche.contains(detto), qPrintable(perche));
        for (const char* n : {"nf.jpg", "rotta.jpg"})
            QCOMPARE(leggi(img(QStringLiteral("Img/Front/") + n)), QByteArray("OLD"));
        QCOMPARE(leggi(img("Img/Front/vuota.jpg")), QByteArray(""));
        QVERIFY(QFileInfo(img("Img/Front/cartella.jpg")).isDir());
        QCOMPARE(leggi(img("Img/Front/CASE.JPG")), QByteArray("NEW"));
        QVERIFY(!QFileInfo::exists(img("Img/Front/case.jpg")));
        QCOMPARE(leggi(img("Img/Profili/grande.jpg")), grande);
        // No half-written file is left beside the pictures.
        QCOMPARE(QDir(img("Img/Front")).entryList(QDir::Files | QDir::Hidden).size(), 4);
        QVERIFY(!QFileInfo::exists(img("fuori.jpg")) && !QFileInfo::exists(img("IMG/fuori.jpg")));
        // The two that failed for now are queued as they were (rows 3 and 4).
        QCOMPARE(righe(*dbCatalogo, "SELECT * FROM FOTOCOPY ORDER BY DATAMOD"), codaPrima.mid(2, 2));
        QCOMPARE(w->BoxMessaggi->text(),
                 QStringLiteral("Une erreur est arrivee pendant le telechargement de l'archive!"));
        QCOMPARE(w->sincronizzazione()->ImmaginiMancate, 2);
        QVERIFY(w->isVisible());
        QVERIFY(!w->PAggiornamento->isEnabled());
    }

    // The worked case: the second of three pictures fails. The run says text 35, the
    // first is on disk, the second keeps its old copy and its queue rows as they were;
    // the next run offers the update although no row changed and asks for it again.
    void secondaDiTreFallisce()
    {
        Sincronia* w = prepara(
            {{"1.jpg", "F", 41001}, {"2.jpg", "F", 41002}, {"2.jpg", "F", 41002.5}, {"3.jpg", "F", 41003}});
        QVERIFY(w);
        QVERIFY(scrivi(img("Img/Front/2.jpg"), "OLD"));
        immagini.insert("IMG/FRONT/1.jpg", ServizioFinto::testo("uno"));
        immagini.insert("IMG/FRONT/2.jpg", ServizioFinto::paginaErrore(500));
        immagini.insert("IMG/FRONT/3.jpg", ServizioFinto::testo("tre"));
        avvia(w, 35);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(35), 20000);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 35}));
        QVERIFY2(s->messaggi.spiegazioni.value(0).endsWith(
                     "IMG/FRONT/2.jpg : Le service a repondu par une erreur (HTTP 500)."),
                 qPrintable(s->messaggi.spiegazioni.value(0)));
        QCOMPARE(w->BoxMessaggi->text(),
                 QStringLiteral("Une erreur est arrivee pendant le telechargement de l'archive!"));
        QCOMPARE(leggi(img("Img/Front/1.jpg")), QByteArray("uno"));
        QCOMPARE(leggi(img("Img/Front/2.jpg")), QByteArray("OLD"));
        QCOMPARE(leggi(img("Img/Front/3.jpg")), QByteArray("tre"));
        QCOMPARE(righe(*dbCatalogo, "SELECT FOTO, TIPO, DATAMOD FROM FOTOCOPY ORDER BY DATAMOD"),
                 (QStringList{"2.jpg|F|41002", "2.jpg|F|41002.5"}));

        // The next run: the service changed no row, the queue alone offers the update.
        servizio->richieste.clear();
        s->messaggi.numeri.clear();
        immagini.insert("IMG/FRONT/2.jpg", ServizioFinto::testo("due"));
        avvia(w);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(80), 20000);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 80}));
        QCOMPARE(richiesteImmagini(), QStringList{"IMG/FRONT/2.jpg"});
        QCOMPARE(leggi(img("Img/Front/2.jpg")), QByteArray("due"));
        QCOMPARE(righe(*dbCatalogo, "SELECT Count(*) FROM FOTOCOPY"), QStringList{"0"});
        QCOMPARE(w->BoxMessaggi->text(), QStringLiteral("Actualisation Completee !"));
    }

    // A picture the service can never deliver does not hold back the others: over two
    // runs every other picture arrives, and it stays queued, asked for in each run.
    void sempreMancante()
    {
        Sincronia* w = prepara({{"mai.jpg", "F", 1}, {"a.jpg", "F", 2}, {"b.jpg", "T", 3}});
        QVERIFY(w);
        immagini.insert("IMG/FRONT/mai.jpg", ServizioFinto::interrotta(QByteArray(4000, 'm'), 100));
        immagini.insert("IMG/FRONT/a.jpg", ServizioFinto::testo("a"));
        immagini.insert("IMG/THUMB/b.jpg", ServizioFinto::testo("b"));
        avvia(w, 35);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(35), 20000);
        QCOMPARE(richiesteImmagini(), (QStringList{"IMG/FRONT/mai.jpg", "IMG/FRONT/a.jpg", "IMG/THUMB/b.jpg"}));
        QCOMPARE(leggi(img("Img/Front/a.jpg")), QByteArray("a"));
        QCOMPARE(leggi(img("Img/Thumb/b.jpg")), QByteArray("b"));
        QCOMPARE(righe(*dbCatalogo, "SELECT FOTO FROM FOTOCOPY"), QStringList{"mai.jpg"});

        // A second run with a new picture queued behind it.
        QVERIFY(dbCatalogo->execute("INSERT INTO FOTOCOPY (FOTO, TIPO, DATAMOD) VALUES ('c.jpg', 'F', 4)"));
        immagini.insert("IMG/FRONT/c.jpg", ServizioFinto::testo("c"));
        servizio->richieste.clear();
        s->messaggi.numeri.clear();
        avvia(w, 35);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(35), 20000);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 35}));
        QCOMPARE(richiesteImmagini(), (QStringList{"IMG/FRONT/mai.jpg", "IMG/FRONT/c.jpg"}));
        QCOMPARE(leggi(img("Img/Front/c.jpg")), QByteArray("c"));
        QCOMPARE(leggi(img("Img/Front/mai.jpg")), QByteArray("<missing>"));
        QCOMPARE(righe(*dbCatalogo, "SELECT FOTO, TIPO, DATAMOD FROM FOTOCOPY"), QStringList{"mai.jpg|F|1"});
    }

    // A request that gets no answer at all within its time-out fails like the others:
    // the old picture and the entry stay, the later pictures are still fetched, and the
    // run says the request ended for its time.
    void nessunaRisposta()
    {
        Sincronia* w = prepara({{"1.jpg", "F", 1}, {"2.jpg", "F", 2}, {"3.jpg", "F", 3}});
        QVERIFY(w);
        QVERIFY(scrivi(img("Img/Front/2.jpg"), "OLD"));
        immagini.insert("IMG/FRONT/1.jpg", ServizioFinto::testo("uno"));
        immagini.insert("IMG/FRONT/2.jpg", ServizioFinto::stallo());
        immagini.insert("IMG/FRONT/3.jpg", ServizioFinto::testo("tre"));
        avvia(w, 35);
        QTRY_VERIFY_WITH_TIMEOUT(mostrato(35), 20000);
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 35}));
        QCOMPARE(leggi(img("Img/Front/1.jpg")), QByteArray("uno"));
        QCOMPARE(leggi(img("Img/Front/2.jpg")), QByteArray("OLD"));
        QCOMPARE(leggi(img("Img/Front/3.jpg")), QByteArray("tre"));
        QCOMPARE(righe(*dbCatalogo, "SELECT FOTO FROM FOTOCOPY"), QStringList{"2.jpg"});
        QVERIFY2(s->messaggi.spiegazioni.value(0).endsWith(
                     "IMG/FRONT/2.jpg : Le service n'a rien envoye pendant 1 secondes : la demande a ete abandonnee."),
                 qPrintable(s->messaggi.spiegazioni.value(0)));
        QCOMPARE(w->BoxMessaggi->text(),
                 QStringLiteral("Une erreur est arrivee pendant le telechargement de l'archive!"));
    }
};

QTEST_MAIN(TestCodaImmagini)
#include "test_coda_immagini.moc"

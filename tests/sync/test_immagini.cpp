// The picture phase of a run against the fake service: the queue walked oldest first by
// distinct picture, kind and stamp; every kind into its folder; names and kinds that
// would leave their folder not fetched; an empty reply written as an empty file; a
// dropped connection keeps the old picture and its queue rows, and the run ends with text
// 35; a 404 keeps the old picture but leaves the queue, named after the run's text; a
// picture of several megabytes.

#include "core/modulomain.h"
#include "core/schema.h"
#include "core/ui/finestre.h"
#include "platform/engine.h"
#include "platform/shell.h"
#include "support/esito_prova.h"
#include "support/scripted_seams.h"
#include "support/servizio_finto.h"
#include "sync/ui/registrazione.h"
#include "sync/ui/sincronia.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using seams::Risposta;

class TestImmagini : public QObject {
    Q_OBJECT
    std::unique_ptr<SeamsDiProva> s;
    std::unique_ptr<QTemporaryDir> cartella;
    std::unique_ptr<ServizioFinto> servizio;

    QByteArray leggi(const QString& relativo)
    {
        QFile f(cartella->filePath(relativo));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void scrivi(const QString& relativo, const QByteArray& dati)
    {
        QDir().mkpath(QFileInfo(cartella->filePath(relativo)).absolutePath());
        QFile f(cartella->filePath(relativo));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(dati);
    }

private slots:
    void init()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf"));
        s = std::make_unique<SeamsDiProva>();
        servizio = std::make_unique<ServizioFinto>();
        QVERIFY(servizio->avvia());
        registraFinestreSincronia();
        cartella = std::make_unique<QTemporaryDir>();
        QDir().mkpath(cartella->filePath("DB"));
        VO_VALORE(auto d, db::Database::create(cartella->filePath("DB/CatalogoZT.xdb")));
        QVERIFY(d && schema::CreaCatalogo(*d).ok());
        d.reset();
        servizio->impostaAmbiente();
        QVERIFY(AvvioDati(cartella->path()) == EsitoAvvio::Continua);
    }
    void cleanup()
    {
        finestre::azzera();
        ChiudiDati();
        servizio.reset();
        s.reset();
        cartella.reset();
        shell::setPdfReaderOverride(std::nullopt);
    }

    void codaDelleImmagini()
    {
        const QByteArray grande(3 * 1024 * 1024 + 7, 'G');
        servizio->gestore = [&](const QString& o) {
            if (o.startsWith("Update.Asp"))
                return ServizioFinto::testo("UpD@UPD_NX KO\r\n");
            if (o.contains("verifica=1"))
                return ServizioFinto::testo(o.contains("tabella=FOTOCOPY&") ? "9\r\n" : "0\r\n");
            if (o.startsWith("AggClient.asp?tabella=FOTOCOPY&"))
                return ServizioFinto::testo("0\r\n"
                                            "FOTO=a.jpg|TIPO=F|DATAMOD=41001|\r\n"
                                            "FOTO=a.jpg|TIPO=F|DATAMOD=41002|\r\n"
                                            "FOTO=b.jpg|TIPO=F|DATAMOD=41003|\r\n"
                                            "FOTO=b.jpg|TIPO=T|DATAMOD=41003|\r\n"
                                            "FOTO=c.jpg|TIPO=p|DATAMOD=41004|\r\n"
                                            "FOTO=../x.jpg|TIPO=P|DATAMOD=41004|\r\n"
                                            "FOTO=d 1.jpg|TIPO=P|DATAMOD=41005|\r\n"
                                            "FOTO=e.jpg|TIPO=D|DATAMOD=41006|\r\n"
                                            "FOTO=f.jpg|TIPO=F|DATAMOD=41007|\r\n"
                                            "FOTO=g.jpg|TIPO=I|DATAMOD=41008|\r\n");
            if (o.startsWith("AggClient.asp"))
                return ServizioFinto::testo("0\r\n");
            if (o == "IMG/FRONT/a.jpg")
                return ServizioFinto::testo("AAAA");
            if (o == "IMG/FRONT/b.jpg")
                return ServizioFinto::testo("BF");
            if (o == "IMG/THUMB/b.jpg")
                return ServizioFinto::testo("BT");
            if (o == "IMG/PROFILI/d%201.jpg")
                return ServizioFinto::testo("missing", 404);
            if (o == "IMG/GRCHIAVE_G/e.jpg")
                return ServizioFinto::testo(QByteArray());
            if (o == "IMG/FRONT/f.jpg")
                return ServizioFinto::testo(grande);
            if (o == "IMG/TIPOPARTE_G/g.jpg")
                return ServizioFinto::interrotta("GGGGGGGG", 3);
            return ServizioFinto::testo("?", 404);
        };
        // Old copies: the failed ones must stay, an empty reply replaces its own; a name
        // that would leave its folder touches nothing.
        scrivi("Img/Profili/d 1.jpg", "old d");
        scrivi("Img/GrChiave_G/e.jpg", "old e");
        scrivi("Img/Front/a.jpg", "old a");
        scrivi("x.jpg", "outside");
        auto* w = qobject_cast<Sincronia*>(finestre::modale(QString::fromLatin1(finestre::Sincronia)));
        QVERIFY(w);
        w->sincronizzazione()->InetFtp->RequestTimeout = 2;
        s->messaggi.risposta(78, Risposta::Ok);
        w->show();
        QTest::mouseClick(w->PAggiornamento, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(s->messaggi.numeri.contains(35), 20000);
        // The picture the service does not have (404) left the queue and is named.
        QCOMPARE(s->messaggi.numeri, (QVector<int>{78, 35, 1017}));
        QVERIFY(s->messaggi.testi.value(0).contains(QStringLiteral("IMG/PROFILI/d 1.jpg")));
        QVERIFY(w->isVisible());
        QCOMPARE(servizio->richieste.filter("IMG/"),
                 (QStringList{"IMG/FRONT/a.jpg", "IMG/FRONT/b.jpg", "IMG/THUMB/b.jpg", "IMG/PROFILI/d%201.jpg",
                              "IMG/GRCHIAVE_G/e.jpg", "IMG/FRONT/f.jpg", "IMG/TIPOPARTE_G/g.jpg"}));
        QCOMPARE(leggi("Img/Front/a.jpg"), QByteArray("AAAA"));
        QCOMPARE(leggi("Img/Front/b.jpg"), QByteArray("BF"));
        QCOMPARE(leggi("Img/Thumb/b.jpg"), QByteArray("BT"));
        QCOMPARE(leggi("Img/Profili/d 1.jpg"), QByteArray("old d"));
        QCOMPARE(leggi("Img/GrChiave_G/e.jpg"), QByteArray(""));
        QCOMPARE(leggi("Img/Front/f.jpg").size(), grande.size());
        QCOMPARE(leggi("Img/TipoParte_G/g.jpg"), QByteArray("<missing>"));
        QCOMPARE(leggi("x.jpg"), QByteArray("outside"));
        QVERIFY(!QFileInfo::exists(cartella->filePath("Img/Profili/c.jpg")));
        QCOMPARE(w->sincronizzazione()->TotImmagini, 10); // a.jpg twice: two entries, one request
        QCOMPARE(w->sincronizzazione()->ImmaginiMancate, 1);
        QCOMPARE(w->BoxMessaggi->text(),
                 QStringLiteral("Une erreur est arrivee pendant le telechargement de l'archive!"));
        // The one that failed for now stays queued as it came.
        QStringList coda;
        auto rs = dbCatalogo->openRecordset("SELECT FOTO, TIPO, DATAMOD FROM FOTOCOPY ORDER BY DATAMOD",
                                            db::dbOpenSnapshot);
        for (bool ok = rs && !rs->eof(); ok && !rs->eof(); ok = rs->moveNext())
            coda << rs->value(0).toString() + u'|' + rs->value(1).toString() + u'|' + rs->value(2).toString();
        QCOMPARE(coda, QStringList{"g.jpg|I|41008"});
        QVERIFY(!w->sincronizzazione()->InCorso);
    }
};

QTEST_MAIN(TestImmagini)
#include "test_immagini.moc"

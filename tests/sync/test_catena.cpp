// The whole chain as a user meets it: "Actualisation" in the main window with no login
// stored asks for the login, the accepted login opens the synchronisation, the run
// brings rows and new pictures, and the complete catalogue is regenerated with them.

#include "core/modulomain.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "generator/ui/comparativi2.h"
#include "generator/ui/registrazione.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "support/fixture.h"
#include "support/scripted_seams.h"
#include "support/servizio_finto.h"
#include "sync/impostazioni.h"
#include "sync/ui/psw.h"
#include "sync/ui/registrazione.h"
#include "sync/ui/sincronia.h"

#include <QAction>
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using seams::Risposta;

namespace {

// Gives the first column of the first row as text. A recordset that did not open and one without
// rows both give an empty string, so a caller that needs a real value has to check for it, as the
// test does with `frontale` and `profilo`.
QString primo(const QString& sql)
{
    auto rs = dbCatalogo->openRecordset(sql, db::dbOpenSnapshot);
    return rs && !rs->eof() ? rs->value(0).toString() : QString();
}

// A file that cannot be opened reads as empty bytes, so a comparison with a non-empty picture also
// proves that the file is there.
QByteArray leggi(const QString& percorso)
{
    QFile f(percorso);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A JPEG of the size of `modello` that no other picture shares.
QByteArray nuovaImmagine(const QString& modello, const QColor& colore, const QString& scritta)
{
    QImage vecchia(modello);
    // A missing or unreadable model gives a null image, and the new picture is then 150 x 270. The
    // test checks that the front and the profile exist but not the thumbnail, so this size can be
    // used there.
    QImage img(vecchia.isNull() ? QSize(150, 270) : vecchia.size(), QImage::Format_RGB32);
    img.fill(colore);
    QPainter p(&img);
    p.setPen(Qt::white);
    p.drawText(img.rect(), Qt::AlignCenter, scritta);
    // The painter is still in scope here, so painting is ended by hand before the image is
    // encoded.
    p.end();
    QByteArray dati;
    QBuffer b(&dati);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "JPG", 90);
    return dati;
}

} // namespace

class TestCatena : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after each test function, also when a failed check left it early, so the
    // process-wide state set there does not reach another test. The main window goes before the
    // window registry is emptied and the data are closed.
    void cleanup()
    {
        delete Principale::istanza();
        finestre::azzera();
        ChiudiDati();
        qunsetenv("VOSTREL_DATA_SERVICE_URL");
        qunsetenv("VOSTREL_UPDATE_URL");
        shell::setPdfReaderOverride(std::nullopt);
    }

    // Each stage works on what the one before it left: the login, the queue, the files, then the
    // PDF. A failed check leaves the function, so the first failure reported is the one to look
    // at.
    void dallAggiornamentoAlCatalogo()
    {
        QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
        shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf"));
        SeamsDiProva s;
        QTemporaryDir dir;
        const QString cartella = buildFixture(dir, 30, true);
        QVERIFY(!cartella.isEmpty());
        QVERIFY(QDir(cartella).mkpath(QStringLiteral("STAMPE")));

        // The service holds the same rows, and queues a new front, its thumbnail and a
        // new profile picture of a printed key blank.
        ServizioFinto servizio;
        QVERIFY(servizio.avvia());
        QVERIFY(servizio.caricaCatalogo(fixtureDatabase(cartella)));
        servizio.impostaAmbiente();

        registraFinestreGeneratore();
        registraFinestreSincronia();
        QVERIFY(Main(cartella));
        Principale* p = Principale::istanza();
        QVERIFY(p);
        QCOMPARE(primo("SELECT UID & PWD FROM OPZIONI"), QString());
        // Both names come from QSTAMPA because the new pictures are looked for in the finished PDF
        // at the end; a picture outside the printed rows would not do.
        const QString frontale = primo("SELECT FRONTALE FROM QSTAMPA WHERE FRONTALE > 0 ORDER BY FRONTALE");
        const QString profilo = primo("SELECT JPGPROFILO FROM QSTAMPA WHERE JPGPROFILO <> '' ORDER BY JPGPROFILO");
        QVERIFY(!frontale.isEmpty() && !profilo.isEmpty());
        const QString fileFronte = files::fileIn(PercorsoFront, frontale + ".jpg");
        const QString fileMiniatura = files::fileIn(PercorsoThumb, frontale + ".jpg");
        const QString fileProfilo = files::fileIn(PercorsoProfili, profilo + ".jpg");
        QVERIFY(QFileInfo::exists(fileFronte) && QFileInfo::exists(fileProfilo));
        const QByteArray fronte = nuovaImmagine(fileFronte, QColor(200, 30, 30), "NUOVO " + frontale);
        const QByteArray miniatura = nuovaImmagine(fileMiniatura, QColor(30, 200, 30), frontale);
        const QByteArray sezione = nuovaImmagine(fileProfilo, QColor(30, 30, 200), "NUOVO " + profilo);
        // This must be a reference, or the new rows would go into a copy of the table. The number
        // beside each row repeats its DATAMOD, and the front and the thumbnail share one name,
        // told apart only by TIPO.
        auto& coda = servizio.tabelle["FOTOCOPY"];
        coda.push_back({50000, ("FOTO=" + frontale + ".jpg|TIPO=F|DATAMOD=50000|").toLatin1()});
        coda.push_back({50000, ("FOTO=" + frontale + ".jpg|TIPO=T|DATAMOD=50000|").toLatin1()});
        coda.push_back({50001, ("FOTO=" + profilo + ".jpg|TIPO=P|DATAMOD=50001|").toLatin1()});
        // The handler holds the local pictures and names by reference, so they must live as long
        // as the service can call it. A wrong login or picture path gets the 404 at the end.
        servizio.gestore = [&](const QString& o) {
            if (o.startsWith("VerUser.Asp?UID=utente&PWD=segreta"))
                return ServizioFinto::testo("1");
            if (o == "IMG/FRONT/" + frontale + ".jpg")
                return ServizioFinto::testo(fronte);
            if (o == "IMG/THUMB/" + frontale + ".jpg")
                return ServizioFinto::testo(miniatura);
            if (o == "IMG/PROFILI/" + profilo + ".jpg")
                return ServizioFinto::testo(sezione);
            return ServizioFinto::testo("not found\r\n", 404);
        };

        // The user: types the login, starts the run, agrees to go on and to regenerate,
        // and goes on in the print-layout dialog with its first layout.
        s.modali.azioni.insert("PSW", [](QDialog* d) {
            auto* w = qobject_cast<PSW*>(d);
            w->show();
            QTest::keyClicks(w->UID, "utente");
            QTest::keyClicks(w->PWD, "segreta");
            QTest::mouseClick(w->PConferma, Qt::LeftButton);
        });
        s.modali.azioni.insert("Sincronia", [](QDialog* d) {
            auto* w = qobject_cast<Sincronia*>(d);
            w->show();
            QTest::mouseClick(w->PAggiornamento, Qt::LeftButton);
        });
        s.modali.azioni.insert("frmComparativi2", [](QDialog* d) {
            d->show();
            qobject_cast<FrmComparativi2*>(d)->cmdAvanti->click();
        });
        s.modali.azioni.insert("Genera", [](QDialog* d) {
            d->show();
            // Keeps events running until the dialog hides itself, for up to 120 seconds. A failed
            // check in here leaves only this lambda, not the test.
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 120000);
        });
        s.messaggi.risposta(78, Risposta::Ok);
        s.messaggi.risposta(80, Risposta::Ok);
        s.messaggi.risposta(24, Risposta::Ok);

        p->MAggiornamento->trigger();
        // The document handed to the launcher marks the end of the chain, so nothing below is
        // checked before it.
        QTRY_VERIFY_WITH_TIMEOUT(!s.avviatore.documenti.isEmpty(), 120000);
        // Only the first four windows are compared; a later one would not fail the test.
        QCOMPARE(s.modali.mostrate.mid(0, 4), (QStringList{"PSW", "Sincronia", "frmComparativi2", "Genera"}));
        QCOMPARE(s.messaggi.numeri, (QVector<int>{78, 80, 24}));
        // Index 1 is the second message shown, which the line above proves to be text 80.
        QCOMPARE(s.messaggi.pulsanti.value(1), seams::Pulsanti::OkAnnulla);

        // The login is stored (the password is not), so the next "Actualisation" opens the
        // synchronisation directly.
        QCOMPARE(primo("SELECT UID FROM OPZIONI"), QStringLiteral("utente"));
        QVERIFY(primo("SELECT PWD FROM OPZIONI").startsWith(QLatin1String("h1$")));
        QVERIFY(!primo("SELECT PWD FROM OPZIONI").contains(QLatin1String("segreta")));
        // The pictures replaced the files of the same names, whatever their case.
        QCOMPARE(leggi(fileFronte), fronte);
        QCOMPARE(leggi(fileMiniatura), miniatura);
        QCOMPARE(leggi(fileProfilo), sezione);
        QCOMPARE(primo("SELECT Count(*) FROM FOTOCOPY"), QStringLiteral("0"));
        // The regenerated complete catalogue carries them.
        const QString pdf = files::below("\\STAMPE\\CatalogoZT.PDF");
        QCOMPARE(s.avviatore.documenti.value(0).programma, pdf);
        const QByteArray documento = leggi(pdf);
        QVERIFY(documento.startsWith("%PDF"));
        // Searching for the whole JPEG works only if the generator embeds its bytes unchanged;
        // encoding the picture again would fail here.
        QVERIFY(documento.contains(fronte));
        QVERIFY(documento.contains(sezione));
        // Setting this variable keeps the PDF after the temporary folder is gone. QFile::copy does
        // not overwrite, so the target must not exist yet.
        if (const QString copia = qEnvironmentVariable("VOSTREL_KEEP_PDF"); !copia.isEmpty())
            QFile::copy(pdf, copia);

        // Forgets the windows of the first run, so that a login window shown again would appear in
        // the comparison below.
        s.modali.mostrate.clear();
        // Without its action nobody clicks the button, so the window is noted but no second run is
        // started from here.
        s.modali.azioni.remove("Sincronia");
        p->MAggiornamento->trigger();
        QCOMPARE(s.modali.mostrate, QStringList{"Sincronia"});
    }
};

// Supplies main() with the application object that the widgets need. The moc file is included
// below because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestCatena)
#include "test_catena.moc"

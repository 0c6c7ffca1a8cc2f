// The small dialogs: about box, picture zoom and brand-image dialog.

#include "core/modulomain.h"
#include "core/ui/info.h"
#include "core/ui/opzioni01.h"
#include "core/ui/zoomprofilo.h"
#include "support/scripted_catalogo.h"
#include "support/scripted_seams.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

// Paints a plain single-colour picture and encodes it in memory, returning the bytes a file would
// hold. Tests write these bytes to disk and later compare them with what the dialog left there, so
// a copy that re-encoded the picture would show up.
QByteArray immagine(int w, int h, const char* formato, QColor colore = Qt::red)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colore);
    QByteArray dati;
    QBuffer b(&dati);
    b.open(QIODevice::WriteOnly);
    img.save(&b, formato);
    return dati;
}

} // namespace

// Each test works on its own folder and its own recorded messages and file choices. The message
// numbers tell the outcomes apart: 34 after the brand image was replaced, 33 when the picture is
// too large, 1009 when it cannot be read, 35 when the replacement fails.
class TestDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<SeamsDiProva> s;
    std::unique_ptr<CartellaDiProva> c;
    // The current and default images differ in both size and colour, so either the file's bytes or
    // the size of the image on screen shows which one is in place.
    const QByteArray attuale = immagine(100, 80, "JPG", Qt::blue);
    const QByteArray predefinito = immagine(60, 40, "JPG", Qt::green);

private slots:
    // Qt Test runs this before every test function and again before every data row. The brand
    // images must be on disk before a test builds Opzioni01, because the dialog already shows the
    // current one once constructed.
    void init()
    {
        s = std::make_unique<SeamsDiProva>();
        c = std::make_unique<CartellaDiProva>();
        QVERIFY(c->scrivi(QStringLiteral("IMMAGINI/MarchioVar.jpg"), attuale));
        QVERIFY(c->scrivi(QStringLiteral("IMMAGINI/MarchioVar_Default.jpg"), predefinito));
        ImpostaPercorsi(c->percorso());
    }
    // Runs after a failed check too, so no recorded message or queued choice reaches the next
    // test.
    void cleanup()
    {
        s.reset();
        c.reset();
    }

    void aboutBox()
    {
        Info info;
        QCOMPARE(info.windowTitle(), QStringLiteral("INFO"));
        QCOMPARE(info.PChiudi->text(), QStringLiteral("FERMER"));
        QCOMPARE(info.PChiudi->objectName(), QStringLiteral("PChiudi"));
        QCOMPARE(info.PChiudi->geometry(), QRect(165, 220, 117, 21)); // 2475, 3300, 1755, 315 twips
        QCOMPARE(info.size(), QSize(301, 254));
        info.show();
        // click() runs the connected code before it returns, so the visibility can be checked at
        // once without an event loop.
        info.PChiudi->click();
        QVERIFY(!info.isVisible());
        info.show();
        QCOMPARE(info.windowTitle(), QStringLiteral("INFO"));
        info.hide();
    }

    void zoomCentres_data()
    {
        QTest::addColumn<QSize>("dimensione");
        QTest::addColumn<QPoint>("posizione");
        // Client 3210 x 2325 twips; top = (2325 - h) / 2 - 300, left = (3210 - w) / 2, half to even.
        QTest::newRow("small") << QSize(100, 50) << QPoint(57, 32);                     // 855 / 15, 487.5 / 15 = 32.5
        QTest::newRow("larger than the window") << QSize(300, 200) << QPoint(-43, -42); // -645, -637.5
        // The 300 twips taken off the top apply even when the picture fills the client: (2325 -
        // 2325) / 2 - 300 = -300 twips, which is -20 pixels. Negative offsets are kept, not
        // clamped to zero.
        QTest::newRow("exactly the client") << QSize(214, 155) << QPoint(0, -20);
    }
    void zoomCentres()
    {
        QFETCH(QSize, dimensione);
        QFETCH(QPoint, posizione);
        ZoomProfilo* z = ZoomProfilo::finestra();
        QCOMPARE(z->windowTitle(), QStringLiteral("Zoom"));
        QCOMPARE(z->size(), QSize(214, 155));
        // A smaller picture is centred first, so the checks below pass only if size and position
        // are worked out again for the second one.
        QPixmap primo(30, 30);
        primo.fill(Qt::black);
        z->ImpostaImmagine(primo);
        z->Centra();
        QPixmap pm(dimensione);
        pm.fill(Qt::gray);
        z->ImpostaImmagine(pm);
        z->Stretch = false;
        z->mostraModale(); // recorded, not run
        z->Centra();
        QCOMPARE(s->modali.mostrate, QStringList{"ZoomProfilo"});
        QCOMPARE(z->Immagine->size(), dimensione);
        QCOMPARE(z->Immagine->pos(), posizione);
        delete z;
        QVERIFY(ZoomProfilo::finestra() != nullptr); // created again on next use
        // Deletes the window just created, so the next data row starts with a new one and not with
        // this row's picture and position.
        delete ZoomProfilo::finestra();
    }

    void brandLoadCentres()
    {
        Opzioni01 o;
        QCOMPARE(o.windowTitle(), QStringLiteral("OPTION DE MARQUE"));
        QCOMPARE(o.Label1->text(), QStringLiteral("PERSONNALISATION DE LA MARQUE"));
        QCOMPARE(o.PCambia->text(), QStringLiteral("CHANGER L' IMAGE"));
        QCOMPARE(o.PRipristina->text(), QStringLiteral("RESTAURER"));
        QCOMPARE(o.PChiudi->text(), QStringLiteral("FERMER"));
        QCOMPARE(o.size(), QSize(348, 227));
        QCOMPARE(o.FImg->geometry(), QRect(10, 52, 175, 145));
        QCOMPARE(o.Img->size(), QSize(100, 80));
        // Half of what the 175 x 145 frame leaves around the 100 x 80 picture: (175 - 100) / 2 and
        // (145 - 80) / 2.
        QCOMPARE(o.Img->pos(), QPoint(38, 32)); // 37.5 and 32.5, half to even
        QVERIFY(o.Percorso->isHidden());
        QVERIFY(o.ImgPro->isHidden());
    }

    // The limits are inclusive, and each refused row exceeds just one of them by a single pixel,
    // so width and height are tested separately.
    void brandChangeSizeLimit_data()
    {
        QTest::addColumn<QSize>("dimensione");
        QTest::addColumn<bool>("accettata");
        QTest::newRow("170 x 140 accepted") << QSize(170, 140) << true;
        QTest::newRow("171 x 140 too wide") << QSize(171, 140) << false;
        QTest::newRow("170 x 141 too high") << QSize(170, 141) << false;
    }
    void brandChangeSizeLimit()
    {
        QFETCH(QSize, dimensione);
        QFETCH(bool, accettata);
        const QByteArray nuova = immagine(dimensione.width(), dimensione.height(), "JPG");
        QVERIFY(c->scrivi(QStringLiteral("scelta/nuova.jpg"), nuova));
        Opzioni01 o;
        // The choice has to be queued before the click, because the click asks for the file and
        // finishes the whole change before returning.
        s->sceltaFile.scegli(c->file(QStringLiteral("scelta/nuova.jpg")));
        o.PCambia->click();
        QCOMPARE(s->sceltaFile.filtri, QStringList{"Immagine (*.jpg)|*.jpg|Tutti i File (*.*)|*.*"});
        // The chosen path is shown for a refused picture as well as for an accepted one.
        QCOMPARE(o.Percorso->text(), c->file(QStringLiteral("scelta/nuova.jpg")));
        QCOMPARE(s->messaggi.numeri, QVector<int>{accettata ? 34 : 33});
        QCOMPARE(c->leggi(QStringLiteral("IMMAGINI/MarchioVar.jpg")), accettata ? nuova : attuale);
        QCOMPARE(o.Img->size(), accettata ? dimensione : QSize(100, 80));
    }

    void brandChangeCopiesAnyPictureUnchanged_data()
    {
        QTest::addColumn<QByteArray>("formato");
        QTest::addColumn<bool>("solaLettura");
        QTest::newRow("bmp") << QByteArray("BMP") << false;
        QTest::newRow("gif or png under any name") << QByteArray("PNG") << false;
        QTest::newRow("current image read-only") << QByteArray("JPG") << true;
    }
    // The chosen file is named x.dat in every row, so it must be recognised by its content and not
    // by its extension. Its bytes then land unconverted under the .jpg name.
    void brandChangeCopiesAnyPictureUnchanged()
    {
        QFETCH(QByteArray, formato);
        QFETCH(bool, solaLettura);
        const QByteArray nuova = immagine(50, 50, formato.constData(), Qt::yellow);
        QVERIFY(c->scrivi(QStringLiteral("scelta/x.dat"), nuova));
        if (solaLettura)
            QFile::setPermissions(c->file(QStringLiteral("IMMAGINI/MarchioVar.jpg")), QFileDevice::ReadOwner);
        Opzioni01 o;
        s->sceltaFile.scegli(c->file(QStringLiteral("scelta/x.dat")));
        o.PCambia->click();
        QCOMPARE(s->messaggi.numeri, QVector<int>{34});
        QCOMPARE(c->leggi(QStringLiteral("IMMAGINI/MarchioVar.jpg")), nuova);
        // No temporary file is left beside it.
        QCOMPARE(QDir(c->file(QStringLiteral("IMMAGINI"))).entryList(QDir::Files).size(), 2);
    }

    // The three cases share one dialog and one message list, so the numbers accumulate: the last
    // case expects 1009 from the case before it, followed by its own 35. Reordering the cases
    // changes the expected lists.
    void brandChangeRefusals()
    {
        Opzioni01 o;
        // Cancel: nothing happens.
        s->sceltaFile.scegli(QString());
        o.PCambia->click();
        QVERIFY(s->messaggi.numeri.isEmpty());
        QVERIFY(o.Percorso->text().isEmpty());

        // A file that cannot be read as a picture is refused as such (not as a download
        // error) and not copied.
        QVERIFY(c->scrivi(QStringLiteral("scelta/finta.jpg"), "non sono una immagine"));
        s->sceltaFile.scegli(c->file(QStringLiteral("scelta/finta.jpg")));
        o.PCambia->click();
        QCOMPARE(s->messaggi.numeri, QVector<int>{1009});
        QCOMPARE(s->messaggi.testi.value(0),
                 QStringLiteral("L'image %1 ne peut pas etre lue.").arg(c->file(QStringLiteral("scelta/finta.jpg"))));
        QCOMPARE(c->leggi(QStringLiteral("IMMAGINI/MarchioVar.jpg")), attuale);
        QCOMPARE(o.Img->size(), QSize(100, 80));

        // The new image cannot take the old one's place: the old stays, an error is shown.
        QVERIFY(QFile::remove(c->file(QStringLiteral("IMMAGINI/MarchioVar.jpg"))));
        // Writing a file below that path turns MarchioVar.jpg into a folder with content, which a
        // file cannot replace.
        QVERIFY(c->scrivi(QStringLiteral("IMMAGINI/MarchioVar.jpg/bloccata"), "x"));
        QVERIFY(c->scrivi(QStringLiteral("scelta/buona.jpg"), immagine(20, 20, "JPG")));
        s->sceltaFile.scegli(c->file(QStringLiteral("scelta/buona.jpg")));
        o.PCambia->click();
        QCOMPARE(s->messaggi.numeri, (QVector<int>{1009, 35}));
        QCOMPARE(c->leggi(QStringLiteral("IMMAGINI/MarchioVar.jpg/bloccata")), QByteArray("x"));
        // Only plain files are listed, so the MarchioVar.jpg folder does not appear, while a
        // leftover temporary file would.
        QCOMPARE(QDir(c->file(QStringLiteral("IMMAGINI"))).entryList(QDir::Files),
                 QStringList{"MarchioVar_Default.jpg"});
    }

    void brandRestore()
    {
        Opzioni01 o;
        const QPoint posto = o.Img->pos();
        o.PRipristina->click();
        QCOMPARE(s->messaggi.numeri, QVector<int>{34});
        QCOMPARE(c->leggi(QStringLiteral("IMMAGINI/MarchioVar.jpg")), predefinito);
        QCOMPARE(o.Img->size(), QSize(60, 40));
        // Centring the 60 x 40 default would have moved it to about (58, 52); it stays at (38,
        // 32), where the 100 x 80 picture was placed.
        QCOMPARE(o.Img->pos(), posto); // not centred again
    }

    void brandRestoreWithoutDefault()
    {
        // Without a default to copy, restoring ends in the same message as a failed replacement,
        // and the current image must survive.
        QVERIFY(QFile::remove(c->file(QStringLiteral("IMMAGINI/MarchioVar_Default.jpg"))));
        Opzioni01 o;
        o.PRipristina->click();
        QCOMPARE(s->messaggi.numeri, QVector<int>{35});
        QCOMPARE(c->leggi(QStringLiteral("IMMAGINI/MarchioVar.jpg")), attuale);
    }

    void brandCloseHides()
    {
        Opzioni01 o;
        o.show();
        o.PChiudi->click();
        // The dialog is a local object still read after the click, so closing has to hide it and
        // not destroy it.
        QVERIFY(!o.isVisible());
    }
};

QTEST_MAIN(TestDialogs)
#include "test_dialogs.moc"

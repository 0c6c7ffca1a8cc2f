// The accessory search through the main window, on the demonstration catalogue with
// its pictures: "Chercher > Accessoires", a search, a page, a detail, and the hand-over
// from the detail panel of the key search.

#include "accessories/ui/frmricercaaccessori.h"
#include "accessories/ui/registrazione.h"
#include "core/modulomain.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "search/ui/registrazione.h"
#include "search/ui/ricerca.h"
#include "support/fixture.h"
#include "support/scripted_seams.h"
#include <QHash>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

namespace {

void scegli(QComboBox* c, int i)
{
    c->setCurrentIndex(i);
    emit c->activated(i);
}

} // namespace

class TestFinestraAccessori : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        delete Principale::istanza();
        finestre::azzera();
        ChiudiDati();
    }

    void attraversoIlMenu()
    {
        SeamsDiProva s;
        registraFinestreRicerca();
        registraFinestreAccessori();
        QTemporaryDir dir;
        const QString cartella = buildFixture(dir, 200, true);
        QVERIFY(!cartella.isEmpty());
        QVERIFY(Main(cartella));
        Principale* p = Principale::istanza();
        QVERIFY(p);

        // Chercher > Accessoires: the window with its captions and the first category's cascade.
        p->MRicercaAccessori->trigger();
        auto* a = qobject_cast<FrmRicercaAccessori*>(finestre::ricercaAccessori());
        QVERIFY(a);
        QVERIFY(a->isVisible());
        QCOMPARE(a->size(), QSize(780, 580));
        QCOMPARE(a->lblTitolo->text(), QStringLiteral("RECHECHE D'ACCESSORIES"));
        QCOMPARE(a->findChild<QLabel*>("LCSistemi")->text(), QStringLiteral("SYSTÈME"));
        QCOMPARE(a->CCategorie->currentText(), QStringLiteral("AUTO"));
        QCOMPARE(a->CMarcheAuto->geometry().top(), 1590 / 15);
        QVERIFY(a->CDuplicatrici->isVisible());
        QVERIFY(a->PRicerca->isEnabled());

        // A search with the criteria: results, their first detail with key groups and kits.
        QTest::mouseClick(a->PRicerca, Qt::LeftButton);
        QVERIFY(a->FThumb->isVisible());
        QVERIFY(a->FDettaglio[1]->isVisible());
        QVERIFY(!a->ImgP[0]->vuota());
        QVERIFY(!a->LGrChiave[0]->text().isEmpty());
        QVERIFY(!a->ImgKitOpz[0]->vuota());
        QVERIFY(!a->ImgGrChiave[0]->vuota());

        // The generic category: machines, two pages; the arrow and a thumbnail click.
        scegli(a->CCategorie, a->CCategorie->findData(5));
        QVERIFY(!a->FThumb->isVisible());
        QCOMPARE(a->CTipoRicerca->count(), 1);
        QCOMPARE(a->CDuplicatrici->itemText(0), QStringLiteral(" TOUTES"));
        QTest::mouseClick(a->PRicerca, Qt::LeftButton);
        QCOMPARE(a->LPos[0]->text(), QStringLiteral("1 / 2"));
        QVERIFY(a->PDx->isVisible());
        QTest::mouseClick(a->PDx, Qt::LeftButton);
        QCOMPARE(a->LPos[1]->text(), QStringLiteral("2 / 2"));
        QVERIFY(a->PSx->isVisible());
        QTest::mouseClick(a->ImgP[1], Qt::LeftButton);
        QVERIFY(a->FDettaglio[1]->isVisible());
        QVERIFY(!a->ImgKitOpz[0]->vuota());

        // A competitor's part code typed in small letters finds its kit.
        auto comp = dbCatalogo->openRecordset(
            QStringLiteral("SELECT TOP 1 C.COMPARATIVO_PARTE FROM QCOMPARATIVI_ACC AS C INNER JOIN QRicercaAccessori "
                           "AS A ON C.ART_PARTE = A.ART_PARTE"),
            db::dbOpenSnapshot);
        QVERIFY(comp && !comp->eof());
        QTest::keyClicks(a->Comparativo, comp->value(0).toString().toLower());
        QVERIFY(!a->CCategorie->isEnabled());
        // A disabled field is grey 204, an enabled one white, as drawn in the middle of its box.
        // The colour most of the box is filled with (its text and frame are not).
        const auto colore = [](QWidget* w) {
            const QImage i = w->grab().toImage();
            QHash<QRgb, int> conta;
            for (int y = 2; y < i.height() - 2; ++y)
                for (int x = 2; x < i.width() - 2; ++x)
                    ++conta[i.pixel(x, y)];
            QRgb piu = 0;
            for (auto it = conta.cbegin(); it != conta.cend(); ++it)
                if (it.value() > conta.value(piu))
                    piu = it.key();
            return QColor(piu);
        };
        QCOMPARE(colore(a->CCategorie), QColor(204, 204, 204));
        QCOMPARE(colore(a->Codice), QColor(204, 204, 204));
        QCOMPARE(colore(a->Comparativo), QColor(255, 255, 255));
        QTest::keyClick(a->Comparativo, Qt::Key_Return);
        QVERIFY(a->FDettaglio[1]->isVisible());
        QVERIFY(!a->ImgKitOpz[0]->vuota());
        QTest::mouseClick(a->PReset, Qt::LeftButton);
        QVERIFY(a->CCategorie->isEnabled());
        QVERIFY(a->Comparativo->text().isEmpty());
        QVERIFY(!a->FDettaglio[1]->isVisible());

        // The hand-over: a key with accessories found in the key search; a double click on
        // one of its machines opens the accessory search with that key's results.
        auto acc0 = dbCatalogo->openRecordset(
            QStringLiteral("SELECT TOP 1 A.PROFILO FROM QRicercaAccessori AS A INNER JOIN QDETTAGLIO AS D ON "
                           "(A.PROFILO = D.PROFILO) AND (A.MARCA = D.MARCA)"),
            db::dbOpenSnapshot);
        QVERIFY(acc0 && !acc0->eof());
        const QString codice = acc0->value(0).toString();
        p->MRicercaArticoli->trigger();
        auto* r = qobject_cast<Ricerca*>(finestre::figlia(QString::fromLatin1(finestre::Ricerca)));
        QVERIFY(r && r->isVisible());
        QVERIFY(!a->isVisible());
        QTest::keyClicks(r->Codice, codice.toLower());
        QTest::keyClick(r->Codice, Qt::Key_Return);
        QVERIFY(r->FThumb->isVisible());
        bool consegnato = false;
        QString marca;
        for (int c = 0; c < 5 && !consegnato && r->FThumb->ImgP[c]->isVisible(); ++c) {
            QTest::mouseClick(r->FThumb->ImgP[c], Qt::LeftButton);
            QListWidget* macchine = r->FDettaglio->ListDuplicatrici;
            marca = r->FDettaglio->ValDettMarca->text();
            for (int k = 0; k < macchine->count() && !consegnato; ++k) {
                macchine->setCurrentRow(k);
                emit macchine->itemDoubleClicked(macchine->item(k));
                consegnato = !r->isVisible();
            }
        }
        QVERIFY(consegnato);
        QVERIFY(a->isVisible());
        QVERIFY(a->FThumb->isVisible());
        QVERIFY(a->FDettaglio[1]->isVisible());
        QCOMPARE(a->SrcProfilo, codice.toUpper());
        for (int c = 0; c < 5; ++c)
            if (a->ImgP[c]->isVisible())
                QCOMPARE(a->LMarca[c]->text().toUpper(), codice.toUpper());
        // Leaving and coming back shows no results.
        p->MRicercaArticoli->trigger();
        QVERIFY(a->SrcProfilo.isEmpty());
        p->MRicercaAccessori->trigger();
        QVERIFY(!a->FThumb->isVisible());
        QVERIFY(s.messaggi.numeri.isEmpty());

        // VOSTREL_SCREENSHOT_ACCESSORI=<file.png> keeps a picture of the window with results.
        if (const QByteArray png = qgetenv("VOSTREL_SCREENSHOT_ACCESSORI"); !png.isEmpty()) {
            QTest::mouseClick(a->PRicerca, Qt::LeftButton);
            QVERIFY(p->grab().save(QString::fromLocal8Bit(png)));
        }
    }
};

QTEST_MAIN(TestFinestraAccessori)
#include "test_finestra.moc"

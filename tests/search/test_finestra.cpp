// The key search window: on a small catalogue its controls, cascades, arrow jump and
// detail panel; then the real window on the demonstration catalogue, driven through the
// main window's switcher like a user would.

#include "catalogo_prova.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "search/ui/registrazione.h"
#include "search/ui/ricerca.h"
#include "support/fixture.h"
#include "support/scripted_seams.h"
#include "support/sostituti.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

namespace {

void scegli(QComboBox* c, const QString& testo)
{
    const int i = c->findText(testo);
    QVERIFY2(i >= 0, qPrintable(testo));
    c->setCurrentIndex(i);
    emit c->activated(i);
}

QColor base(QWidget* w) { return w->palette().color(QPalette::Base); }

int conta(db::Database& d, const QString& sql)
{
    auto rs = d.openRecordset(sql, db::dbOpenSnapshot);
    return rs && !rs->eof() ? rs->value(0).toInt() : -1;
}

} // namespace

class TestFinestra : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        delete Principale::istanza();
        finestre::azzera();
        ChiudiDati();
    }

    // Controls at their places with their names and captions; the criteria follow the
    // user's typing, Enter searches, the arrow jumps to its brand.
    void finestraSuCatalogoPiccolo()
    {
        SeamsDiProva s;
        CatalogoProva cat;
        cat.categoria(3, QStringLiteral("cadenas"), 1);
        cat.pubblica(QStringLiteral("K1"), QStringLiteral("ALFA"), 3, 10);
        cat.pubblica(QStringLiteral("K2"), QStringLiteral("BETA"), 3, 11);
        cat.sostituto(QStringLiteral("ALFA"), 3, QStringLiteral("BETA"), true);
        cat.sostituto(QStringLiteral("BETA"), 3, QStringLiteral("GAMMA"), false);
        cat.marca(QStringLiteral("GAMMA")); // an alternative name is a brand of MARCHE too
        for (int i = 0; i < 12; ++i)        // ALFA's group fills 14 rows, BETA's 2 more
            cat.sostituto(QStringLiteral("ALFA"), 3, QStringLiteral("NOME%1").arg(i, 2, 10, QLatin1Char('0')), false);
        CatalogoProva::immagine(PercorsoFront, QStringLiteral("10.JPG"), 60, 90);
        CatalogoProva::immagine(PercorsoProfili, QStringLiteral("K1.JPG"), 80, 20);

        Ricerca r;
        QCOMPARE(r.size(), QSize(780, 580));
        QCOMPARE(r.findChild<QComboBox*>("CMarche")->geometry(), QRect(3, 65, 157, 21));
        QCOMPARE(r.findChild<QPushButton*>("PRicerca")->text(), QStringLiteral("CHERCHER"));
        QCOMPARE(r.findChild<QLabel*>("Label6")->text(), QStringLiteral("(dd/mm/aa)"));
        QCOMPARE(r.FSx->geometry(), QRect(1, 88, 163, 491));
        r.show();
        r.activate();
        QCOMPARE(r.CCategorie->currentText(), QStringLiteral("CADENAS"));
        QCOMPARE(r.CMarche->count(), 16); // " TOUTES", ALFA, BETA, GAMMA and 12 names
        QVERIFY(!r.PLista->isEnabled());

        // A first character switches, a second one does not, emptying restores.
        QTest::keyClicks(r.Codice, QStringLiteral("K"));
        QVERIFY(!r.CCategorie->isEnabled());
        QCOMPARE(base(r.CCategorie), QColor(204, 204, 204));
        QVERIFY(r.OPZParziale->isChecked() && r.OPZParziale->isEnabled());
        QTest::keyClicks(r.Codice, QStringLiteral("2"));
        QTest::keyClick(r.Codice, Qt::Key_Return);
        QVERIFY(r.FThumb->isVisible());
        QCOMPARE(r.FThumb->LProf[0]->text(), QStringLiteral("K2"));
        QTest::keyClick(r.Codice, Qt::Key_Backspace);
        QTest::keyClick(r.Codice, Qt::Key_Backspace);
        QVERIFY(r.CCategorie->isEnabled());
        QCOMPARE(base(r.CCategorie), QColor(255, 255, 255));
        QVERIFY(!r.OPZParziale->isEnabled());

        // The alternative name finds nothing and offers the brand it stands for.
        scegli(r.CMarche, QStringLiteral("GAMMA"));
        QTest::mouseClick(r.PRicerca, Qt::LeftButton);
        QVERIFY(!r.FThumb->isVisible());
        QVERIFY(r.FSost->isVisible());
        // Under its heading, the brand that lists GAMMA, with its jump arrow.
        QCOMPARE(r.FSost->MGrassetto.size(), 1);
        QCOMPARE(r.FSost->MGrassetto[0]->text(), QStringLiteral("GAMMA"));
        QCOMPARE(r.FSost->ImgFreccia.size(), 1);
        QCOMPARE(r.FSost->Sostitutive[1], QStringLiteral("BETA"));
        QVERIFY(s.messaggi.numeri.isEmpty());
        // Typed and searched with Enter: the same for the name in other letters, a brand
        // pattern as a pattern. Leaving the list puts " TOUTES" back.
        r.CMarche->setFocus();
        r.CMarche->lineEdit()->selectAll();
        QTest::keyClicks(r.CMarche, QStringLiteral("gamma"));
        QTest::keyClick(r.CMarche, Qt::Key_Return);
        QVERIFY(!r.FThumb->isVisible());
        QVERIFY(r.FSost->isVisible());
        QCOMPARE(r.FSost->Sostitutive[1], QStringLiteral("BETA"));
        QVERIFY(s.messaggi.numeri.isEmpty());
        r.CMarche->lineEdit()->selectAll();
        QTest::keyClicks(r.CMarche, QStringLiteral("A*"));
        QTest::keyClick(r.CMarche, Qt::Key_Return);
        QCOMPARE(r.CMarche->currentText(), QStringLiteral("A*"));
        QCOMPARE(r.righeRisultato, 1);
        QCOMPARE(r.FThumb->LProf[0]->text(), QStringLiteral("K1"));
        QFocusEvent uscita(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(r.CMarche, &uscita);
        QCOMPARE(r.CMarche->currentText(), QStringLiteral(" TOUTES"));
        scegli(r.CMarche, QStringLiteral(" TOUTES"));
        QTest::mouseClick(r.PRicerca, Qt::LeftButton);
        QCOMPARE(r.FThumb->LPos[0]->text(), QStringLiteral("1 / 1"));
        QCOMPARE(r.FSost->MGrassetto.size(), 2);
        QCOMPARE(r.FSost->ImgFreccia.size(), 1);
        QCOMPARE(r.FSost->Sostitutive[1], QStringLiteral("BETA"));

        // 17 rows: the list scrolls by whole rows, its background stays in place.
        QVERIFY(r.FSost->barra->isVisible());
        QCOMPARE(r.FSost->barra->maximum(), 3);
        r.FSost->barra->setValue(2);
        QCOMPARE(r.FSost->contenuto->y(), -30);
        QCOMPARE(r.FSost->immagineSfondo->y(), 30);

        // The arrow selects its brand and searches again.
        QTest::mouseClick(r.FSost->ImgFreccia[0], Qt::LeftButton);
        QCOMPARE(r.CMarche->currentText(), QStringLiteral("BETA"));
        QCOMPARE(r.FThumb->LProf[0]->text(), QStringLiteral("K2"));
        QVERIFY(!r.FThumb->LProf[1]->isVisible());

        // The detail of K1 shows its pictures; K2 has none and shows none of K1's.
        scegli(r.CMarche, QStringLiteral(" TOUTES"));
        QTest::mouseClick(r.PRicerca, Qt::LeftButton);
        QTest::mouseClick(r.FThumb->ImgP[0], Qt::LeftButton);
        QVERIFY(r.FDettaglio->isVisible());
        QCOMPARE(r.FDettaglio->ValDettCodice->text(), QStringLiteral("K1"));
        QVERIFY(!r.FDettaglio->ImgFront->vuota());
        QVERIFY(!r.FDettaglio->ImgProf->vuota());
        QTest::mouseDClick(r.FDettaglio->ImgProf, Qt::LeftButton);
        QCOMPARE(s.modali.mostrate, QStringList{"ZoomProfilo"});
        QTest::mouseClick(r.FThumb->ImgP[1], Qt::LeftButton);
        QCOMPARE(r.FDettaglio->ValDettCodice->text(), QStringLiteral("K2"));
        QVERIFY(r.FDettaglio->ImgFront->vuota());
        QVERIFY(r.FDettaglio->ImgProf->vuota());
        QTest::mouseDClick(r.FDettaglio->ImgProf, Qt::LeftButton); // no K2.jpg: no zoom
        QCOMPARE(s.modali.mostrate.size(), 1);

        // A category click disables the arrows on screen.
        emit r.CCategorie->activated(0);
        QVERIFY(!r.FSost->ImgFreccia.isEmpty());
        QVERIFY(!r.FSost->ImgFreccia[0]->isEnabled());

        // Nothing found with all brands: text 73.
        QTest::keyClicks(r.Codice, QStringLiteral("ZZZ"));
        QTest::mouseClick(r.PRicerca, Qt::LeftButton);
        QCOMPARE(s.messaggi.numeri, QVector<int>{73});
        r.deactivate();
    }

    // The real window through the main window's switcher, on the demonstration
    // catalogue with its pictures.
    void attraversoIlSelettore()
    {
        SeamsDiProva s;
        registraFinestreRicerca();
        QTemporaryDir dir;
        const QString cartella = buildFixture(dir, 200, true);
        QVERIFY(!cartella.isEmpty());
        QVERIFY(Main(cartella));
        Principale* p = Principale::istanza();
        QVERIFY(p);
        p->MRicercaArticoli->trigger();
        auto* r = qobject_cast<Ricerca*>(finestre::figlia(QString::fromLatin1(finestre::Ricerca)));
        QVERIFY(r);
        QVERIFY(r->isVisible());

        // The category and brand with the most results, at least two pages.
        auto rs = dbCatalogo->openRecordset(
            QStringLiteral("SELECT IDCATEGORIACAT, MARCA, Count(*) AS N FROM (SELECT PROFILO, MARCA, FRONTALE, "
                           "IDCATEGORIACAT FROM QRICERCA GROUP BY PROFILO, MARCA, FRONTALE, IDCATEGORIACAT) "
                           "GROUP BY IDCATEGORIACAT, MARCA ORDER BY Count(*) DESC"),
            db::dbOpenSnapshot);
        QVERIFY(rs && !rs->eof());
        const QVariant idCat = rs->value(0);
        const QString marca = rs->value(1).toString();
        const int n = rs->value(2).toInt();
        QVERIFY2(n > 5, qPrintable(QString::number(n)));
        const int i = r->CCategorie->findData(idCat);
        QVERIFY(i >= 0);
        r->CCategorie->setCurrentIndex(i);
        emit r->CCategorie->activated(i);
        scegli(r->CMarche, marca);
        QTest::mouseClick(r->PRicerca, Qt::LeftButton);
        QVERIFY(r->FThumb->isVisible());
        const QString pagine = QString::number(n % 5 == 0 ? n / 5 : n / 5 + 1);
        QCOMPARE(r->FThumb->LPos[0]->text(), QStringLiteral("1 / ") + pagine);
        QVERIFY(r->FThumb->PDx->isVisible());
        QVERIFY(!r->FThumb->PSx->isVisible());
        QVERIFY(r->FSost->isVisible());

        // Tick, page forward and back: the tick stays.
        QTest::mouseClick(r->FThumb->CheckL[1], Qt::LeftButton, {}, QPoint(5, 5));
        QVERIFY(r->FThumb->CheckL[1]->isChecked());
        QTest::mouseClick(r->FThumb->PDx, Qt::LeftButton);
        QCOMPARE(r->FThumb->LPos[1]->text(), QStringLiteral("2 / ") + pagine);
        QVERIFY(r->FThumb->PSx->isVisible());
        QVERIFY(!r->FThumb->CheckL[1]->isChecked());
        QTest::mouseClick(r->FThumb->PSx, Qt::LeftButton);
        QVERIFY(r->FThumb->CheckL[1]->isChecked());

        // Add to the list: once, and the box of the listed result turns empty and disabled.
        const int prima = conta(*dbCatalogo, QStringLiteral("SELECT Count(*) FROM LISTA"));
        QTest::mouseClick(r->PLista, Qt::LeftButton);
        QCOMPARE(conta(*dbCatalogo, QStringLiteral("SELECT Count(*) FROM LISTA")), prima + 1);
        QVERIFY(!r->FThumb->CheckL[1]->isEnabled());
        QVERIFY(!r->FThumb->CheckL[1]->isChecked());
        QTest::mouseClick(r->PLista, Qt::LeftButton);
        QCOMPARE(conta(*dbCatalogo, QStringLiteral("SELECT Count(*) FROM LISTA")), prima + 1);

        // The detail of the first result, with its cross references.
        QTest::mouseClick(r->FThumb->ImgP[0], Qt::LeftButton);
        QVERIFY(r->FDettaglio->isVisible());
        QCOMPARE(r->FDettaglio->ValDettCodice->text(), r->FThumb->LProf[0]->text().toUpper());
        // The lock maker is the first of the profile's makers in the category, in capitals.
        const QString produttore = r->FDettaglio->ValDettMarca->text();
        QVERIFY(!produttore.isEmpty());
        QCOMPARE(produttore, produttore.toUpper());

        // VOSTREL_SCREENSHOT_RICERCA=<file.png> keeps a picture of the window with results.
        if (const QByteArray png = qgetenv("VOSTREL_SCREENSHOT_RICERCA"); !png.isEmpty())
            QVERIFY(p->grab().save(QString::fromLocal8Bit(png)));

        // A profile with accessories, found by its code: a double click on one of its
        // machines hands it over to the accessory search, in capitals, and hides the window.
        auto acc0 = dbCatalogo->openRecordset(
            QStringLiteral("SELECT TOP 1 A.PROFILO FROM QRicercaAccessori AS A INNER JOIN QDETTAGLIO AS D ON "
                           "(A.PROFILO = D.PROFILO) AND (A.MARCA = D.MARCA)"),
            db::dbOpenSnapshot);
        QVERIFY(acc0 && !acc0->eof());
        const QString conAccessori = acc0->value(0).toString();
        QTest::keyClicks(r->Codice, conAccessori.toLower());
        QTest::mouseClick(r->OPZCompleto, Qt::LeftButton);
        QTest::keyClick(r->Codice, Qt::Key_Return);
        QVERIFY(r->FThumb->isVisible());
        auto* acc = qobject_cast<SostitutoRicercaAccessori*>(finestre::ricercaAccessori());
        QVERIFY(acc);
        bool consegnato = false;
        for (int c = 0; c < 5 && !consegnato && r->FThumb->ImgP[c]->isVisible(); ++c) {
            QTest::mouseClick(r->FThumb->ImgP[c], Qt::LeftButton);
            QListWidget* macchine = r->FDettaglio->ListDuplicatrici;
            for (int k = 0; k < macchine->count() && !consegnato; ++k) {
                macchine->setCurrentRow(k);
                emit macchine->itemDoubleClicked(macchine->item(k));
                consegnato = !r->isVisible();
            }
        }
        QVERIFY(consegnato);
        QVERIFY(acc->isVisible());
        const QVariantMap v = acc->consegne.last().valori;
        QCOMPARE(v.value("SrcProfilo").toString(), conAccessori.toUpper());
        QCOMPARE(v.value("SrcMarca").toString(), r->FDettaglio->ValDettMarca->text());
        QCOMPARE(v.value("SrcMarca").toString(), v.value("SrcMarca").toString().toUpper());
        QCOMPARE(v.value("SrcDuplicatrice").toString(), r->FDettaglio->ListDuplicatrici->currentItem()->text());

        // Back to the search: everything is reset.
        p->MRicercaArticoli->trigger();
        QVERIFY(r->isVisible());
        QVERIFY(!r->FThumb->isVisible());
        QVERIFY(!r->FDettaglio->isVisible());
        QCOMPARE(r->CMarche->currentText(), QStringLiteral(" TOUTES"));
        QVERIFY(s.messaggi.numeri.isEmpty());
    }
};

QTEST_MAIN(TestFinestra)
#include "test_finestra.moc"

// The print-selection window: on a small catalogue its lists, cascades, search, result
// pages and the print hand-off; then the real window on the demonstration catalogue,
// driven through the main window's switcher to the print-layout dialog.

#include "catalogo_prova.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "generator/ui/comparativi2.h"
#include "generator/ui/registrazione.h"
#include "platform/shell.h"
#include "search/ui/registrazione.h"
#include "search/ui/ricercastampa.h"
#include "search/ui/stampapaese.h"
#include "support/fixture.h"
#include "support/scripted_seams.h"
#include "support/sostituti.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Picks an entry the way a user does. setCurrentIndex alone does not emit activated, the signal Qt
// keeps for user choices, so it is sent by hand. QVERIFY2 leaves just this helper when the text is
// missing: the test is marked failed, but its caller runs on.
void scegli(QComboBox* c, const QString& testo)
{
    const int i = c->findText(testo);
    QVERIFY2(i >= 0, qPrintable(testo));
    c->setCurrentIndex(i);
    emit c->activated(i);
}

// Gives each entry as "text=data", or the bare text when the entry carries no data. AUTO with the
// id 2 becomes "AUTO=2", while " TOUS" stays as it is, so one comparison checks order, texts and
// ids together.
QStringList voci(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i) + (c->itemData(i).isValid() ? u'=' + c->itemData(i).toString() : QString());
    return out;
}

// The tests read the enabled state and the background separately, because the window sets a
// palette colour of its own: Grigio for a list that is switched off, Bianco for one that is
// usable.
QColor base(QWidget* w) { return w->palette().color(QPalette::Base); }
const QColor Grigio(204, 204, 204);
const QColor Bianco(255, 255, 255);

// Delivers the focus loss straight to the widget and returns after it is handled, so the tests
// need neither real keyboard focus nor an active window.
void esce(QWidget* w)
{
    QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(w, &e);
}

// Runs a query the window has built and returns its PROFILO column in query order. Without a
// database argument it reads dbCatalogo, the catalogue opened through Main; the small catalogue
// must be passed in. A query that cannot be opened comes back as one "<error>" entry, so a failed
// comparison prints the database's message.
QStringList righe(const QString& sql, db::Database* d = nullptr)
{
    if (!d)
        d = dbCatalogo.get();
    QStringList out;
    auto rs = d->openRecordset(sql, db::dbOpenSnapshot);
    if (!rs)
        return {QStringLiteral("<error> ") + d->lastError()};
    for (; !rs->eof(); rs->moveNext())
        out << rs->value(QStringLiteral("PROFILO")).toString();
    return out;
}

} // namespace

class TestRicercaStampa : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each test function, also after one that stopped at a failed check.
    // The main window, the window registry, the open data and the reader override are global, so
    // they must be cleared here or the next test would start with them. Deleting a null instance
    // does nothing.
    void cleanup()
    {
        delete Principale::istanza();
        finestre::azzera();
        ChiudiDati();
        shell::setPdfReaderOverride(std::nullopt);
    }

    void suCatalogoPiccolo()
    {
        // Declared first, so it is destroyed last: the catalogue and the window below live
        // entirely within its lifetime.
        SeamsDiProva s;
        CatalogoProva cat;
        cat.categoria(2, QStringLiteral("auto"), 1);
        cat.categoria(3, QStringLiteral("cadenas"), 2);
        // Category 6 has 0 as its last argument and is missing from the category list expected
        // below, unlike the three others.
        cat.categoria(6, QStringLiteral("interne"), 0);
        cat.categoria(20, QStringLiteral("vingt"), 3);
        cat.pubblica(QStringLiteral("K1"), QStringLiteral("ALFA"), 3, 10);
        cat.pubblica(QStringLiteral("K2"), QStringLiteral("BETA"), 3, 11);
        // BETA is both a main brand and an alternative name, and gamma is an alternative name
        // alone, in lower case. The brand list further down must show BETA once and GAMMA in
        // capitals.
        cat.sostituto(QStringLiteral("ALFA"), 3, QStringLiteral("BETA"), true);
        cat.sostituto(QStringLiteral("BETA"), 3, QStringLiteral("gamma"), false);
        cat.pubblica(QStringLiteral("V1"), QStringLiteral("ZETA"), 20, 12);
        cat.pubblica(QStringLiteral("A1"), QStringLiteral("AQUILA"), 2, 13);
        cat.veicolo(QStringLiteral("A1"), 2, QStringLiteral("AQUILA"), QStringLiteral("300"));
        // Adds C01 to C11 under ALFA. The zero padding makes text order equal to number order, and
        // together with K1 the brand has twelve products, the number the pattern search near the
        // end expects.
        for (int i = 1; i <= 11; ++i)
            cat.pubblica(QStringLiteral("C%1").arg(i, 2, 10, QChar('0')), QStringLiteral("ALFA"), 3, 20 + i);
        cat.esegui(QStringLiteral("INSERT INTO TRANSPONDER ( IDTRANSPONDER, TRANSPONDER ) VALUES ( 1, '-' )"));
        // A transponder without a name: the list expected below goes from id 1 to id 3 and leaves
        // this one out.
        cat.esegui(QStringLiteral("INSERT INTO TRANSPONDER ( IDTRANSPONDER, TRANSPONDER ) VALUES ( 2, NULL )"));
        cat.esegui(QStringLiteral("INSERT INTO TRANSPONDER ( IDTRANSPONDER, TRANSPONDER ) VALUES ( 3, 'CRYPTO' )"));
        cat.esegui(QStringLiteral("INSERT INTO TRANSPONDER ( IDTRANSPONDER, TRANSPONDER ) VALUES ( 4, '' )"));
        cat.esegui(
            QStringLiteral("INSERT INTO PAESI ( IDPAESE, PAESE, PAESEFRA ) VALUES ( 1, 'AUSTRIA', 'AUTRICHE' )"));
        cat.esegui(
            QStringLiteral("INSERT INTO PAESI ( IDPAESE, PAESE, PAESEFRA ) VALUES ( 2, 'GERMANIA', 'ALLEMAGNE' )"));
        // The country list shows PAESEFRA, so a country without a French name does not appear in
        // it. The entries expected below, AUTRICHE before ALLEMAGNE, also show that the list is
        // not sorted by the displayed name.
        cat.esegui(QStringLiteral("INSERT INTO PAESI ( IDPAESE, PAESE, PAESEFRA ) VALUES ( 3, 'ZAIRE', NULL )"));

        // The window is built directly, without the main window, so the test itself must call show
        // and activate. It does so again after each print, because printing hides the window.
        RicercaStampa r;
        QCOMPARE(r.size(), QSize(781, 580));
        QCOMPARE(r.FSx->geometry(), QRect(1, 88, 163, 491));
        QCOMPARE(r.lblTitolo->text(), QStringLiteral("IMPRIMER LE PRODUIT"));
        QCOMPARE(r.PStampa->text(), QStringLiteral("IMPRIMER LA LISTE"));
        QVERIFY(!r.PStampa->isEnabled());
        QCOMPARE(r.F2->geometry(), QRect(630, 90, 150, 361));
        r.show();
        r.activate();

        // The lists after activation; the first category is a vehicle one, yet the
        // transponder box stays disabled after the reset.
        QCOMPARE(voci(r.CCategorie), (QStringList{"AUTO=2", "CADENAS=3", "VINGT=20"}));
        QCOMPARE(voci(r.CPaesi), (QStringList{" TOUS", "AUTRICHE=1", "ALLEMAGNE=2"}));
        QCOMPARE(voci(r.CTransponder), (QStringList{" TOUS", "-=1", "CRYPTO=3"}));
        QCOMPARE(r.CPaesi->currentText(), QStringLiteral(" TOUS"));
        QCOMPARE(r.CMarche->currentText(), QStringLiteral(" TOUTES"));
        QVERIFY(r.CMarcheAuto->isEnabled());
        QCOMPARE(voci(r.CMarcheAuto), (QStringList{" TOUTES", "AQUILA"}));
        QVERIFY(!r.Transponder->isEnabled());
        QVERIFY(!r.CTransponder->isEnabled());

        // Brands in upper case, in query order: main brands, then alternative names.
        scegli(r.CCategorie, QStringLiteral("CADENAS"));
        QCOMPARE(voci(r.CMarche), (QStringList{" TOUTES", "ALFA", "BETA", "GAMMA"}));
        QVERIFY(!r.CMarcheAuto->isEnabled());
        QCOMPARE(base(r.CMarcheAuto), Grigio);
        QVERIFY(!r.Transponder->isEnabled());
        QCOMPARE(base(r.CTransponder), Grigio);

        // A vehicle category: the box ticks the transponder list on and off.
        scegli(r.CCategorie, QStringLiteral("AUTO"));
        QVERIFY(r.Transponder->isEnabled() && !r.Transponder->isChecked());
        // Ticking enables the list. Unticking must also drop the choice, so CRYPTO goes back to "
        // TOUS" and cannot linger as a hidden criterion.
        QTest::mouseClick(r.Transponder, Qt::LeftButton);
        QVERIFY(r.CTransponder->isEnabled());
        QCOMPARE(base(r.CTransponder), Bianco);
        scegli(r.CTransponder, QStringLiteral("CRYPTO"));
        QTest::mouseClick(r.Transponder, Qt::LeftButton);
        QVERIFY(!r.CTransponder->isEnabled());
        QCOMPARE(base(r.CTransponder), Grigio);
        QCOMPARE(r.CTransponder->currentText(), QStringLiteral(" TOUS"));

        // A first date character switches the other criteria off; emptying restores.
        scegli(r.CPaesi, QStringLiteral("ALLEMAGNE"));
        // One character is enough, long before the text is a date. The country chosen just above
        // is not merely greyed out but set back to " TOUS".
        QTest::keyClicks(r.DAData, QStringLiteral("1"));
        for (QWidget* w :
             {static_cast<QWidget*>(r.CCategorie), static_cast<QWidget*>(r.CMarche), static_cast<QWidget*>(r.CPaesi)}) {
            QVERIFY(!w->isEnabled());
            QCOMPARE(base(w), Grigio);
        }
        QCOMPARE(r.CPaesi->currentText(), QStringLiteral(" TOUS"));
        QVERIFY(!r.Transponder->isEnabled() && !r.CTransponder->isEnabled());
        QVERIFY(!r.Novita->isEnabled() && !r.Novita->isChecked());
        QTest::keyClicks(r.DAData, QStringLiteral("2/0"));
        QVERIFY(!r.CCategorie->isEnabled());
        // The search of a partly typed date: every product by lock brand.
        QTest::keyClick(r.DAData, Qt::Key_Return);
        QVERIFY(r.FThumb->isVisible());
        QCOMPARE(r.FThumb->LPos[0]->text(), QStringLiteral("1 / 3"));
        QVERIFY(!r.QuerySQL.contains(QLatin1String("WHERE")));
        // Leaving the box is what checks the text. Emptying it brings the category, the country
        // and the novelty box back, but the transponder box stays disabled, as after a reset.
        esce(r.DAData); // not a date: emptied, which restores
        QVERIFY(r.DAData->text().isEmpty());
        QVERIFY(r.CCategorie->isEnabled());
        QCOMPARE(base(r.CCategorie), Bianco);
        QVERIFY(r.Novita->isEnabled());
        QVERIFY(!r.Transponder->isEnabled());

        // The novelty box empties and disables the date box.
        QTest::mouseClick(r.Novita, Qt::LeftButton);
        QVERIFY(r.Novita->isChecked());
        QVERIFY(!r.DAData->isEnabled());
        QCOMPARE(base(r.DAData), Grigio);
        QVERIFY(!r.CCategorie->isEnabled() && !r.CPaesi->isEnabled());
        QTest::mouseClick(r.Novita, Qt::LeftButton);
        QVERIFY(r.DAData->isEnabled() && r.CCategorie->isEnabled() && r.CPaesi->isEnabled());

        // Typed texts that name no entry do not stay when the list is left.
        QTest::keyClicks(r.CPaesi->lineEdit(), QStringLiteral("XY"));
        // The combo box itself gets the focus loss, although the text was typed into its line
        // edit.
        esce(r.CPaesi);
        QCOMPARE(r.CPaesi->currentText(), QStringLiteral(" TOUS"));
        QTest::keyClicks(r.CMarche->lineEdit(), QStringLiteral("Q"));
        esce(r.CMarche);
        QCOMPARE(r.CMarche->currentText(), QStringLiteral(" TOUTES"));

        // A search of twelve rows: three pages, the substitute list, printing enabled.
        scegli(r.CCategorie, QStringLiteral("CADENAS"));
        // Return in the country field starts the search just as the button does. The category
        // holds K1, K2 and C01 to C11, which makes pages of 5, 5 and 3.
        QTest::keyClick(r.CPaesi->lineEdit(), Qt::Key_Return);
        QVERIFY(r.FThumb->isVisible());
        QVERIFY(r.F2->isVisible());
        QVERIFY(r.PStampa->isEnabled());
        QCOMPARE(r.FThumb->LPos[0]->text(), QStringLiteral("1 / 3"));
        QVERIFY(r.FThumb->PDx->isVisible() && !r.FThumb->PSx->isVisible());
        QTest::mouseClick(r.FThumb->PDx, Qt::LeftButton);
        QCOMPARE(r.FThumb->LPos[1]->text(), QStringLiteral("2 / 3"));
        QCOMPARE(r.F2->MGrassetto.size(), 1);
        QCOMPARE(r.F2->Sostitutive[1], QStringLiteral("BETA"));

        // The detail of a result.
        QTest::mouseClick(r.FThumb->ImgP[0], Qt::LeftButton);
        QVERIFY(r.FDettaglio->isVisible());
        QCOMPARE(r.FDettaglio->ValDettCodice->text(), r.FThumb->LProf[0]->text());

        // The print uses the last search, whatever the criteria say since; a lock
        // category is printed by brand and by make.
        const QString q1 = r.QuerySQL;
        QVERIFY(q1.contains(QLatin1String("(IDCATEGORIACAT = 3)")));
        scegli(r.CCategorie, QStringLiteral("AUTO"));
        QTest::mouseClick(r.PStampa, Qt::LeftButton);
        // The receiver here is a SostitutoComparativi2, which appends each hand-off to consegne.
        // The values can therefore be read after the click, and the size tells how many prints
        // went through.
        auto* c2 = qobject_cast<SostitutoComparativi2*>(finestre::comparativi2());
        QVERIFY(c2);
        QCOMPARE(c2->consegne.size(), 1);
        QVariantMap v = c2->consegne[0].valori;
        QCOMPARE(v.value("QuerySQL").toString(), q1);
        QCOMPARE(v.value("QuerySQL2").toString(), r.QuerySQL2);
        QCOMPARE(v.value("QuerySQL_Trans").toString(), r.QuerySQL_Trans);
        QCOMPARE(v.value("NomePDF").toString(), QStringLiteral("RicercaZT.PDF"));
        // Carb is not simply the category id: category 3 is handed over as 2, while category 20
        // further down stays 20.
        QCOMPARE(v.value("Carb").toInt(), 2);
        QVERIFY(!r.isVisible());

        // A vehicle category goes by make alone; category 20 is no vehicle category.
        r.show();
        r.activate();
        // No category is chosen after activate. The search runs on the first entry, AUTO, which is
        // why the filter expected below is on category 2.
        QTest::mouseClick(r.PRicerca, Qt::LeftButton);
        QVERIFY(r.PStampa->isEnabled());
        QTest::mouseClick(r.PStampa, Qt::LeftButton);
        v = c2->consegne.last().valori;
        QCOMPARE(v.value("QuerySQL").toString(), QString());
        QVERIFY(v.value("QuerySQL2").toString().contains(QLatin1String("(IDCATEGORIACAT = 2)")));
        r.show();
        r.activate();
        scegli(r.CCategorie, QStringLiteral("VINGT"));
        QTest::mouseClick(r.PRicerca, Qt::LeftButton);
        QCOMPARE(r.FThumb->LProf[0]->text(), QStringLiteral("V1"));
        QTest::mouseClick(r.PStampa, Qt::LeftButton);
        QCOMPARE(c2->consegne.size(), 3);
        QCOMPARE(c2->consegne.last().valori.value("QuerySQL").toString(), r.QuerySQL);
        QCOMPARE(c2->consegne.last().valori.value("Carb").toInt(), 20);

        // Enter searches with the typed texts, as the print hands them over: a make
        // pattern, then a brand pattern.
        r.show();
        r.activate();
        // The text is selected first so that the typed pattern replaces the current entry instead
        // of being added to it. The category is not chosen again after VINGT: activate has put
        // AUTO back, and the make list with it.
        r.CMarcheAuto->lineEdit()->selectAll();
        QTest::keyClicks(r.CMarcheAuto, QStringLiteral("aq*"));
        QTest::keyClick(r.CMarcheAuto, Qt::Key_Return);
        // Return must neither complete the pattern to AQUILA nor change its case, since the typed
        // text goes into the query as it stands.
        QCOMPARE(r.CMarcheAuto->currentText(), QStringLiteral("aq*"));
        QVERIFY(r.QuerySQL2.contains(QLatin1String(" (MARCAAUTO LIKE 'aq*')")));
        // The query is run a second time, outside the window, and must give the same number of
        // rows as the window counted. The lower-case pattern matches AQUILA, so case does not
        // matter.
        QCOMPARE(righe(r.QuerySQL, cat.db.get()), QStringList{"A1"});
        QCOMPARE(r.righeRisultato, 1);
        scegli(r.CCategorie, QStringLiteral("CADENAS"));
        r.CMarche->lineEdit()->selectAll();
        QTest::keyClicks(r.CMarche, QStringLiteral("al*"));
        QTest::keyClick(r.CMarche, Qt::Key_Return);
        QVERIFY(r.QuerySQL.contains(QLatin1String("HAVING (MARCA LIKE 'al*')")));
        // "al*" takes ALFA and leaves BETA out: K1 and C01 to C11 make twelve, and C01 sorts
        // first.
        QCOMPARE(righe(r.QuerySQL, cat.db.get()).size(), 12);
        QCOMPARE(r.righeRisultato, 12);
        QCOMPARE(r.FThumb->LProf[0]->text(), QStringLiteral("C01"));

        // The arrow jumps to its brand and searches again.
        r.show();
        r.activate();
        scegli(r.CCategorie, QStringLiteral("CADENAS"));
        QTest::mouseClick(r.PRicerca, Qt::LeftButton);
        QVERIFY(!r.F2->ImgFreccia.isEmpty());
        // The click does two things, setting the brand and searching at once. BETA has one product
        // in this category, K2, so the second picture must be hidden.
        QTest::mouseClick(r.F2->ImgFreccia[0], Qt::LeftButton);
        QCOMPARE(r.CMarche->currentText(), QStringLiteral("BETA"));
        QCOMPARE(r.FThumb->LProf[0]->text(), QStringLiteral("K2"));
        QVERIFY(!r.FThumb->ImgP[1]->isVisible());

        // Nothing found: text 73 once, and no print.
        r.CPaesi->setCurrentIndex(1);
        emit r.CPaesi->activated(1);
        QTest::mouseClick(r.PRicerca, Qt::LeftButton);
        QCOMPARE(s.messaggi.numeri, QVector<int>{73});
        QVERIFY(!r.PStampa->isEnabled());
        QVERIFY(!r.FThumb->isVisible());

        // Reset hides the result and disables printing.
        QTest::mouseClick(r.PReset, Qt::LeftButton);
        QVERIFY(!r.F2->isVisible() && !r.FDettaglio->isVisible());
        // The three prints made above are still the total: neither the empty search nor the reset
        // handed anything over.
        QCOMPARE(c2->consegne.size(), 3);
    }

    // The real windows on the demonstration catalogue: the print selection through the
    // switcher to the print-layout dialog, and the country dialog from its menu.
    void attraversoIlSelettore()
    {
        SeamsDiProva s;
        shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf"));
        // Both sets of real windows are registered before Main runs, so the menu opens the real
        // search window and its print reaches the real dialog.
        registraFinestreRicerca();
        registraFinestreGeneratore();
        QTemporaryDir dir;
        const QString cartella = buildFixture(dir, 60, true);
        QVERIFY(!cartella.isEmpty());
        QVERIFY(Main(cartella));
        Principale* p = Principale::istanza();
        QVERIFY(p);
        p->MSelStampa->trigger();
        // The window is looked up by its registered name. The cast then confirms that the real
        // class was opened.
        auto* r = qobject_cast<RicercaStampa*>(finestre::figlia(QString::fromLatin1(finestre::RicercaStampa)));
        QVERIFY(r);
        QVERIFY(r->isVisible());
        QCOMPARE(r->geometry(), QRect(0, 0, 781, 580));

        // Cylinder keys sold in France: two pages or more.
        scegli(r->CCategorie, QStringLiteral("CLÉS POUR CYLINDRES"));
        scegli(r->CPaesi, QStringLiteral("FRANCE"));
        QTest::mouseClick(r->PRicerca, Qt::LeftButton);
        QVERIFY(r->FThumb->isVisible());
        // The list is read from the open catalogue with the window's own query. More than five
        // rows are required so that the first page is full and a second one exists.
        const QStringList attese = righe(r->QuerySQL);
        QVERIFY2(attese.size() > 5, qPrintable(QString::number(attese.size())));
        QCOMPARE(r->FThumb->LProf[0]->text(), attese[0]);
        QTest::mouseClick(r->FThumb->ImgP[1], Qt::LeftButton);
        QVERIFY(r->FDettaglio->isVisible());

        // VOSTREL_SCREENSHOT_STAMPA=<file.png> keeps a picture of the window with results.
        if (const QByteArray png = qgetenv("VOSTREL_SCREENSHOT_STAMPA"); !png.isEmpty())
            QVERIFY(p->grab().save(QString::fromLocal8Bit(png)));

        // The print reaches the print-layout dialog, which is closed without a run.
        QVariantMap visto;
        // The action must be in place before the click on print, because the dialog is modal and
        // the click does not return until it closes. The fields are copied into visto while the
        // dialog exists, together with whether the search window is already hidden. Closing the
        // dialog ends the wait. The action stays registered and serves the country print below,
        // which overwrites visto.
        s.modali.azioni.insert(QStringLiteral("frmComparativi2"), [&](QDialog* d) {
            auto* f = qobject_cast<FrmComparativi2*>(d);
            QVERIFY(f);
            visto = {{"Carb", f->Carb},           {"QuerySQL", f->QuerySQL},
                     {"QuerySQL2", f->QuerySQL2}, {"QuerySQL_Trans", f->QuerySQL_Trans},
                     {"NomePDF", f->NomePDF},     {"visibile", r->isVisible()}};
            QTest::mouseClick(f->cmdChiudi, Qt::LeftButton);
        });
        QTest::mouseClick(r->PStampa, Qt::LeftButton);
        QCOMPARE(s.modali.mostrate, QStringList{QStringLiteral("frmComparativi2")});
        QCOMPARE(visto.value("QuerySQL").toString(), r->QuerySQL);
        QCOMPARE(visto.value("QuerySQL2").toString(), r->QuerySQL2);
        QCOMPARE(visto.value("NomePDF").toString(), QStringLiteral("RicercaZT.PDF"));
        QCOMPARE(visto.value("Carb").toInt(), 1);
        QCOMPARE(visto.value("visibile").toBool(), false);
        // Comparing the rows as well as the text shows that the handed-over query still runs after
        // the dialog has closed.
        QCOMPARE(righe(visto.value("QuerySQL").toString()), attese);
        QVERIFY(!r->isVisible());

        // The country catalogue from its menu: a country, confirmed, handed over.
        s.modali.azioni.insert(QStringLiteral("StampaPaese"), [&](QDialog* d) {
            auto* sp = qobject_cast<StampaPaese*>(d);
            QVERIFY(sp);
            QVERIFY(sp->CPaesi->count() > 5);
            sp->CPaesi->setCurrentIndex(sp->CPaesi->findText(QStringLiteral("FRANCE")));
            // The answer to message 24 is set before the click, since the question comes up while
            // the click is being handled and the print continues after Ok.
            s.messaggi.risposta(24, seams::Risposta::Ok);
            QTest::mouseClick(sp->PStampa, Qt::LeftButton);
        });
        // Opening the window again keeps no result: printing is disabled until a new search,
        // although the last one had rows.
        p->MSelStampa->trigger();
        QVERIFY(r->isVisible());
        QVERIFY(!r->PStampa->isEnabled());
        p->MPaese_Click();
        QVERIFY(!r->isVisible());
        // The list of shown dialogs grows over the whole test. The first entry is the print from
        // the search window, and the other two are the country dialog and the print layout it
        // leads to.
        QCOMPARE(s.modali.mostrate, (QStringList{QStringLiteral("frmComparativi2"), QStringLiteral("StampaPaese"),
                                                 QStringLiteral("frmComparativi2")}));
        QVERIFY(visto.value("QuerySQL").toString().contains(QLatin1String("(IDPAESE = 2)")));
        QVERIFY(!righe(visto.value("QuerySQL").toString()).isEmpty());
        // Message 24 is the only one of the whole test, so the search and its print went through
        // without any.
        QCOMPARE(s.messaggi.numeri, QVector<int>{24});
    }
};

// The tests create widgets, so they need the QApplication that this macro sets up. The moc file is
// included because the class with Q_OBJECT is declared in a .cpp file.
QTEST_MAIN(TestRicercaStampa)
#include "test_ricercastampa.moc"

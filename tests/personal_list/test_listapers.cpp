// The personal-list window on a small list: its pages, and what each command leaves
// in LISTA.

#include "core/modulomain.h"
#include "core/ui/finestre.h"
#include "core/ui/zoomprofilo.h"
#include "lista_prova.h"
#include "personal_list/ui/controlli.h"
#include "personal_list/ui/listapers.h"
#include "support/scripted_seams.h"
#include "support/sostituti.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using seams::Risposta;

namespace {

// The list of these tests, in the window's order:
//   AUTO (shown "Automobiles"), id 1:  d'Artagnan A04 A05; Fiat A01 A02 A03
//   CILINDRI ("Cylindres"), id 3:      d'Artagnan C01 C02; Zeiss Z01..Z38
// Page 1 holds 32 cells (A04 ... Z25), page 2 the 13 cells Z26 ... Z38.
void riempi(ListaProva& f)
{
    // The 45 entries go in as one transaction, so the list is stored either whole or not at all.
    f.db->beginTrans();
    f.categoria(1, QStringLiteral("AUTO"), QStringLiteral("Automobiles"));
    // The id is 3 although this is the second category shown, so a mix-up between a category's id
    // and its position on the page makes the checks fail.
    f.categoria(3, QStringLiteral("CILINDRI"), QStringLiteral("Cylindres"));
    // Fiat is stored before d'Artagnan but shown after it. The expected page therefore depends on
    // the window's sorting and not on the order of insertion.
    for (const char* p : {"A01", "A02", "A03"})
        f.voce(QLatin1String(p), QStringLiteral("Fiat"), 1);
    for (const char* p : {"A04", "A05"})
        f.voce(QLatin1String(p), QStringLiteral("d'Artagnan"), 1);
    // The same brand under a second category. An update by brand that forgot the category would
    // tick four entries instead of two.
    for (const char* p : {"C01", "C02"})
        f.voce(QLatin1String(p), QStringLiteral("d'Artagnan"), 3);
    // The number is padded to two digits, 1 giving Z01, so that text order equals number order and
    // the last cell of page 2 is certain to be Z38.
    for (int i = 1; i <= 38; ++i)
        f.voce(QStringLiteral("Z%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Zeiss"), 3);
    // Committed before returning, because the window and ListaPersonale find the catalogue through
    // PercorsoDB and must see these rows.
    f.db->commitTrans();
    // The three sizes exercise different fits in the cell's picture area: limited by width, not
    // fitted further, and limited by height. A02 and A03 get no picture on purpose.
    f.immagine(QStringLiteral("A04.jpg"), 400, 100);
    f.immagine(QStringLiteral("A05.jpg"), 150, 50);
    f.immagine(QStringLiteral("A01.jpg"), 200, 200);
    // Shown in the cells whose entry has no picture of its own. It lies in another folder than the
    // profile pictures.
    f.immagine(QStringLiteral("blank.JPG"), 60, 30, QStringLiteral("Img/Thumb"));
}

// Tooltips in header order. A header's tooltip tells what its next click does: TUTTI ticks its
// entries, NESSUNO unticks them.
QStringList tooltip(const QVector<QPushButton*>& v)
{
    QStringList out;
    for (auto* b : v)
        out << b->toolTip();
    return out;
}

// The ticks as the page shows them, in cell order, with index 0 for cell 1. The tests compare them
// with LISTA separately, since a command has to change both.
QVector<bool> spunte(const ListaPers& w)
{
    QVector<bool> out;
    for (auto* c : w.Check)
        out << c->isChecked();
    return out;
}

// The registered print window as the substitute that records what it is handed. The result is null
// if another kind of window is registered, and the callers use it unchecked.
SostitutoGenera* generatore() { return qobject_cast<SostitutoGenera*>(finestre::genera()); }

} // namespace

// Each test fills its own catalogue, then creates the window, shows it and activates it, because
// activation is what reads the list. The list is declared before the window, so the window is
// destroyed first, while its catalogue still exists.
class TestListaPers : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this after every test function and every data row. A failed QCOMPARE leaves the
    // test at once, so resets written at the end of a test could be skipped.
    void cleanup()
    {
        finestre::azzera();
        // The hook set in marca() captures a local list by reference, so it must not stay
        // installed for the next test.
        db::Database::setLogHook(nullptr);
    }

    void paginaEFrecce()
    {
        ListaProva f;
        riempi(f);
        ListaPers w;
        w.show();
        w.activate();
        // Column 0 takes the five AUTO cells and C01, column 1 takes C02 and Z01 to Z07, and
        // columns 2 and 3 take nine cells each: 6 + 8 + 9 + 9 = 32. The other 13 entries need a
        // second page.
        QCOMPARE(w.NPagine, 2);
        QCOMPARE(w.LPos[0]->text(), QStringLiteral("1 / 2"));
        QCOMPARE(w.LPos[1]->text(), QStringLiteral("1 / 2"));
        QCOMPARE(w.NCelle(), 32);
        QCOMPARE(w.NCategorie(), 2);
        // Brand headers are counted per category: three different brands give four headers, since
        // d'Artagnan appears under both categories.
        QCOMPARE(w.NMarche(), 4);
        QCOMPARE(w.PCat[0]->text(), QStringLiteral("AUTOMOBILES"));
        QCOMPARE(w.PCat[0]->property("Tag").toString(), QStringLiteral("1"));
        QCOMPARE(w.PCat[1]->text(), QStringLiteral("CYLINDRES"));
        QCOMPARE(w.PMar[0]->text(), QStringLiteral("D'ARTAGNAN"));
        QCOMPARE(w.PMar[0]->property("Tag").toString(), QStringLiteral("1"));
        // A brand header's Tag is the number on the page of the category header above it, not the
        // category's id: Zeiss stands under the second header, whose id is 3.
        QCOMPARE(w.PMar[3]->property("Tag").toString(), QStringLiteral("2"));
        QCOMPARE(tooltip(w.PCat), QStringList(2, QStringLiteral("TUTTI")));
        // AUTO uses rows 0 to 12: one category header, two brand headers and five cells of two
        // rows each, 1 + 2 + 10 = 13. The next category header is therefore on row 13.
        QCOMPARE(w.PCat[1]->geometry(), QRect(20, 3 + 13 * 26, 164, 24));

        // Cell 1 (A04, a 400 x 100 picture) on row 2 of column 0; cell 2 (A05, 150 x 50).
        QCOMPARE(w.Rettangolo[0]->geometry(), QRect(20, 55, 162, 49));
        // Row 2 starts at 3 + 2 * 26 = 55 and row 4 at 107. The second number of each sum is the
        // picture's offset inside its cell, as rettangoloImmaginePixel gives it for that size.
        QCOMPARE(w.ImgP[0]->geometry(), QRect(20 + 2, 55 + 12, 96, 24));
        QCOMPARE(w.ImgP[1]->geometry(), QRect(20 + 14, 107 + 11, 72, 24));
        QCOMPARE(w.LCMag[0]->geometry(), QRect(124, 62, 30, 13));
        QCOMPARE(w.LCMag[0]->text(), QStringLiteral("COD."));
        QCOMPARE(w.CMag[0]->geometry(), QRect(124, 80, 36, 17));
        QCOMPARE(w.CMag[0]->maxLength(), 4);
        QCOMPARE(w.Check[0]->geometry(), QRect(166, 75, 13, 13));
        // The Tag joins the page's category number and brand number as category * 100000 + brand.
        // Cell 1 has 1 and 1; the last cell, Z25, is under category header 2 and brand header 4,
        // which gives 200004.
        QCOMPARE(w.Check[0]->property("Tag").toString(), QStringLiteral("100001"));
        QCOMPARE(w.Check[31]->property("Tag").toString(), QStringLiteral("200004"));
        // Cell 3 is A01 (Fiat, 200 x 200); cell 5 (A03) has no picture: the blank one.
        QCOMPARE(w.ImgP[2]->geometry().size(), QSize(43, 43));
        // fileImmagine counts cells from 1, unlike the control vectors, which start at 0.
        QVERIFY(w.fileImmagine(1).endsWith(QLatin1String("Img/Profili/A04.jpg")));
        QVERIFY(w.fileImmagine(5).endsWith(QLatin1String("Img/Thumb/blank.JPG")));
        // The ninth cell of CILINDRI (C02) opens column 1.
        QCOMPARE(w.Rettangolo[6]->geometry().topLeft(), QPoint(212, 3));

        // VOSTREL_SCREENSHOT=<file.png> keeps a picture of page 1.
        if (const QByteArray png = qgetenv("VOSTREL_SCREENSHOT"); !png.isEmpty())
            QVERIFY(w.grab().save(QString::fromLocal8Bit(png)));

        // On the first page the left arrow does nothing. The right arrow is held back in the same
        // way on page 2 below.
        w.PSx_Click();
        QCOMPARE(w.PaginaLista, 1);
        QCOMPARE(w.NCelle(), 32);
        QTest::mouseClick(w.PDx, Qt::LeftButton);
        QCOMPARE(w.PaginaLista, 2);
        QCOMPARE(w.LPos[0]->text(), QStringLiteral("2 / 2"));
        QCOMPARE(w.NCelle(), 13);
        // The page starts again with the headers of its first entry.
        QCOMPARE(w.PCat[0]->text(), QStringLiteral("CYLINDRES"));
        QCOMPARE(w.PMar[0]->text(), QStringLiteral("ZEISS"));
        QCOMPARE(w.PCat[0]->property("Tag").toString(), QStringLiteral("3"));
        w.PDx_Click();
        QCOMPARE(w.PaginaLista, 2);
        QTest::mouseClick(w.PSx, Qt::LeftButton);
        QCOMPARE(w.PaginaLista, 1);
        // Counts the child objects themselves and not the window's own vector, so check boxes left
        // over from the pages shown before would be found.
        QCOMPARE(w.findChildren<QCheckBox*>().size(), 32);

        // Showing pages wrote nothing: every hook number is still Null, no tick set.
        QCOMPARE(f.conta(QStringLiteral("CODICE IS NULL")), 45);
        // Building a page sets the check boxes from the stored values. If that ran the click
        // handler, ticks would be written without the user.
        QCOMPARE(f.conta(QStringLiteral("SELEZIONATO = TRUE")), 0);
    }

    void attivazione()
    {
        SeamsDiProva s;
        ListaProva f;
        riempi(f);
        ListaPers w;
        w.show();
        w.activate();
        // Leaves page 1 first, otherwise the return to it on activation would prove nothing.
        w.PDx_Click();
        f.voce(QStringLiteral("A00"), QStringLiteral("Fiat"), 1);
        // Each activation reads the list again and shows page 1.
        w.activate();
        QCOMPARE(w.PaginaLista, 1);
        QCOMPARE(w.lista().voci().size(), 46);
        // An empty list (or none at all) leaves no page behind.
        f.esegui(QStringLiteral("DELETE FROM LISTA"));
        w.activate();
        QCOMPARE(w.NCelle(), 0);
        QCOMPARE(w.NCategorie(), 0);
        QCOMPARE(w.LPos[0]->text(), QString());
        // With no pages the arrow must not move to a page number that does not exist or build any
        // cell.
        w.PDx_Click();
        QCOMPARE(w.NCelle(), 0);
        // An empty list is a normal state and gives no message, unlike the catalogue that cannot
        // be opened below.
        QVERIFY(s.messaggi.numeri.isEmpty());
        // A catalogue gone since start-up: an empty list, and the user is told why.
        PercorsoDB = f.cartella + QStringLiteral("/DB/manca.xdb");
        w.activate();
        QCOMPARE(w.NCelle(), 0);
        QCOMPARE(s.messaggi.numeri, QVector<int>{1006});
    }

    void spunta()
    {
        ListaProva f;
        riempi(f);
        ListaPers w;
        w.show();
        w.activate();
        // The handler stores the tick at once, with no save command. Cell 2 is A05, and the count
        // shows that no other entry was touched.
        QTest::mouseClick(w.Check[1], Qt::LeftButton);
        QCOMPARE(f.valore(QStringLiteral("A05"), QStringLiteral("SELEZIONATO")).toBool(), true);
        QCOMPARE(f.conta(QStringLiteral("SELEZIONATO = TRUE")), 1);
        QTest::mouseClick(w.Check[1], Qt::LeftButton);
        QCOMPARE(f.valore(QStringLiteral("A05"), QStringLiteral("SELEZIONATO")).toBool(), false);
        // A tick on page 2 shows when the page is shown again.
        w.PDx_Click();
        // Index 12 is the thirteenth and last cell of page 2. Mistaking it for a position in the
        // whole list would hit Z06, the thirteenth entry.
        QTest::mouseClick(w.Check[12], Qt::LeftButton);
        QCOMPARE(f.valore(QStringLiteral("Z38"), QStringLiteral("SELEZIONATO")).toBool(), true);
        // Leaving the page discards its controls, so the tick seen on return can only come from
        // LISTA.
        w.PSx_Click();
        w.PDx_Click();
        QVERIFY(w.Check[12]->isChecked());
        QCOMPARE(f.conta(QStringLiteral("SELEZIONATO = TRUE")), 1);
    }

    void codice_data()
    {
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<bool>("cancella");
        QTest::addColumn<QString>("atteso");
        // A box that was filled and then emptied stores an empty text, which differs from the Null
        // of an entry never given a hook number.
        QTest::newRow("emptied box: empty text") << QStringLiteral("7") << true << QString(QLatin1String(""));
        QTest::newRow("4 characters") << QStringLiteral("AB12") << false << QStringLiteral("AB12");
        QTest::newRow("fifth character refused") << QStringLiteral("AB123") << false << QStringLiteral("AB12");
    }
    void codice()
    {
        QFETCH(QString, digitato);
        QFETCH(bool, cancella);
        QFETCH(QString, atteso);
        ListaProva f;
        riempi(f);
        ListaPers w;
        w.show();
        w.activate();
        // No Enter or change of focus follows before LISTA is read, so the text has to be stored
        // while it is being typed.
        QTest::keyClicks(w.CMag[2], digitato);
        if (cancella)
            QTest::keyClick(w.CMag[2], Qt::Key_Backspace);
        QCOMPARE(w.CMag[2]->text(), atteso);
        const QVariant v = f.valore(QStringLiteral("A01"), QStringLiteral("CODICE"));
        // Checked apart from the text: a Null variant converts to an empty QString, which would
        // equal the expected text of the emptied box and hide the difference.
        QVERIFY(!v.isNull());
        QCOMPARE(v.toString(), atteso);
        // The other entries keep no hook number.
        QCOMPARE(f.conta(QStringLiteral("CODICE IS NULL")), 44);
        // Shown again from what was stored after a move to another page and back.
        w.PDx_Click();
        w.PSx_Click();
        QCOMPARE(w.CMag[2]->text(), atteso);
    }

    // Another program deletes an entry and adds another, which takes its place in LISTA
    // (the next key after the last); or only deletes it. What the user then types or
    // ticks in its cell is stored on no entry, the user is told, and the page shows the
    // list read again, where the cell stores on the entry it now shows.
    void voceCambiataAltrove_data()
    {
        QTest::addColumn<bool>("rimpiazzata");
        QTest::addColumn<bool>("spunta"); // a tick instead of a hook number
        QTest::newRow("hook number, entry replaced") << true << false;
        QTest::newRow("hook number, entry deleted") << false << false;
        QTest::newRow("tick, entry replaced") << true << true;
    }
    void voceCambiataAltrove()
    {
        QFETCH(bool, rimpiazzata);
        QFETCH(bool, spunta);
        SeamsDiProva s;
        ListaProva f;
        riempi(f);
        // Added last so that it holds the highest key. Sorted among the Fiat entries it comes
        // after A03, at index 5.
        f.voce(QStringLiteral("AU014"), QStringLiteral("Fiat"), 1);
        const QVariant chiave = f.valore(QStringLiteral("AU014"), QStringLiteral("IDLISTA"));
        ListaPers w;
        w.show();
        w.activate();
        // Page 1: d'Artagnan A04 A05, Fiat A01 A02 A03 AU014 (cell 6).
        QCOMPARE(w.lista().voci().at(5).profilo, QStringLiteral("AU014"));

        f.esegui(QStringLiteral("DELETE FROM LISTA WHERE PROFILO = 'AU014'"));
        if (rimpiazzata) {
            f.voce(QStringLiteral("AU014R"), QStringLiteral("Fiat"), 1);
            // Confirms the premise of the case: the new entry really has the old key. A save that
            // looked only at the key would then write on the wrong entry.
            QCOMPARE(f.valore(QStringLiteral("AU014R"), QStringLiteral("IDLISTA")), chiave);
        }
        // The pointer becomes null when the box is destroyed, which shows that the page was
        // rebuilt. It serves the tick case too, since all controls of the page are replaced
        // together.
        const QPointer<QLineEdit> box = w.CMag[5];
        if (spunta)
            QTest::mouseClick(w.Check[5], Qt::LeftButton);
        else
            QTest::keyClicks(w.CMag[5], QStringLiteral("78"));
        // Null in every row means that neither the replacement nor a neighbour received the typed
        // text.
        QCOMPARE(f.conta(QStringLiteral("CODICE IS NULL")), f.conta());
        QCOMPARE(f.conta(QStringLiteral("SELEZIONATO = TRUE")), 0);
        // Exactly one message, even where two characters are typed into the outdated cell.
        QCOMPARE(s.messaggi.numeri, QVector<int>{1006});
        QVERIFY2(s.messaggi.testi.value(0).contains(QLatin1String("changed or deleted elsewhere")),
                 qPrintable(s.messaggi.testi.value(0)));
        // The list was read again; the page is built anew once the handler is over.
        QCOMPARE(w.lista().voci().size(), rimpiazzata ? 46 : 45);
        // The box cannot be destroyed inside its own signal handler, so the test lets the event
        // loop run until the rebuild has taken place.
        QTRY_VERIFY(box.isNull());
        // The replacement sorts into the same place, index 5. With a plain deletion the following
        // entries move up by one and C01 takes it.
        const QString ora = rimpiazzata ? QStringLiteral("AU014R") : QStringLiteral("C01");
        QCOMPARE(w.lista().voci().at(5).profilo, ora);
        QCOMPARE(w.CMag[5]->text(), QString());
        QVERIFY(!w.Check[5]->isChecked());
        QTest::keyClicks(w.CMag[5], QStringLiteral("7"));
        QCOMPARE(f.valore(ora, QStringLiteral("CODICE")).toString(), QStringLiteral("7"));
        QCOMPARE(f.conta(QStringLiteral("CODICE IS NULL")), f.conta() - 1);
        // Still the single message from before: storing on the entry now shown succeeds quietly.
        QCOMPARE(s.messaggi.numeri.size(), 1);
    }

    // Calls the storage directly, because the box's limit of four characters keeps a longer text
    // from ever reaching it through the window.
    void codiceTroppoLungo()
    {
        ListaProva f;
        riempi(f);
        listapers::ListaPersonale l;
        QVERIFY(l.apri(PercorsoDB));
        QVERIFY(l.salvaCodice(0, QStringLiteral("12")));
        // The refusal leaves the earlier value in place; nothing is cut to four characters and
        // stored.
        QVERIFY(!l.salvaCodice(0, QStringLiteral("12345")));
        QCOMPARE(f.valore(QStringLiteral("A04"), QStringLiteral("CODICE")).toString(), QStringLiteral("12"));
    }

    void marca()
    {
        ListaProva f;
        riempi(f);
        QStringList sql;
        // Keeps only UPDATE statements, in their original text, so reading the list does not
        // disturb the comparison below.
        db::Database::setLogHook([&](const QString& jet, const QString&) {
            if (jet.startsWith(QLatin1String("UPDATE")))
                sql << jet;
        });
        ListaPers w;
        w.show();
        w.activate();
        // D'ARTAGNAN under AUTOMOBILES: the stored "d'Artagnan" of category 1 only.
        QTest::mouseClick(w.PMar[0], Qt::LeftButton);
        // The condition uses the header's upper-case caption, with its apostrophe doubled for SQL.
        // The comparison in the database ignores case, so the stored "d'Artagnan" still matches,
        // as the count of 2 shows.
        QCOMPARE(sql, QStringList{QStringLiteral(
                          "UPDATE LISTA SET SELEZIONATO = 1 WHERE IDCATEGORIACAT = 1 AND MARCA = 'D''ARTAGNAN'")});
        QCOMPARE(f.conta(QStringLiteral("SELEZIONATO = TRUE")), 2);
        QCOMPARE(f.valore(QStringLiteral("A04"), QStringLiteral("SELEZIONATO")).toBool(), true);
        QCOMPARE(f.valore(QStringLiteral("C01"), QStringLiteral("SELEZIONATO")).toBool(), false);
        QCOMPARE(spunte(w).mid(0, 4), (QVector<bool>{true, true, false, false}));
        QCOMPARE(w.PMar[0]->toolTip(), QStringLiteral("NESSUNO"));
        QCOMPARE(w.PMar[2]->toolTip(), QStringLiteral("TUTTI"));
        // D'ARTAGNAN under CYLINDRES.
        QTest::mouseClick(w.PMar[2], Qt::LeftButton);
        QCOMPARE(f.conta(QStringLiteral("SELEZIONATO = TRUE")), 4);
        // Cells 6 to 8 are C01, C02 and Z01, so the slice crosses the brand's border and shows
        // that Zeiss stays unticked.
        QCOMPARE(spunte(w).mid(5, 3), (QVector<bool>{true, true, false}));
        // The second click unticks.
        QTest::mouseClick(w.PMar[0], Qt::LeftButton);
        QCOMPARE(w.PMar[0]->toolTip(), QStringLiteral("TUTTI"));
        QCOMPARE(f.conta(QStringLiteral("SELEZIONATO = TRUE")), 2);
        QCOMPARE(spunte(w).mid(0, 2), (QVector<bool>{false, false}));
    }

    void categoria()
    {
        ListaProva f;
        riempi(f);
        ListaPers w;
        w.show();
        w.activate();
        QTest::mouseClick(w.PCat[1], Qt::LeftButton);
        QCOMPARE(w.PCat[1]->toolTip(), QStringLiteral("NESSUNO"));
        // Every entry of the category, on both pages and of both brands.
        QCOMPARE(f.conta(QStringLiteral("SELEZIONATO = TRUE")), 40);
        // Together with the total of 40, that is 2 d'Artagnan and 38 Zeiss, this shows that the
        // update kept to the category.
        QCOMPARE(f.conta(QStringLiteral("SELEZIONATO = TRUE AND IDCATEGORIACAT = 1")), 0);
        QCOMPARE(spunte(w).mid(0, 5), QVector<bool>(5, false));
        QCOMPARE(spunte(w).mid(5), QVector<bool>(27, true));
        // Page 2 shows the stored ticks; its headers start again with "TUTTI".
        w.PDx_Click();
        QCOMPARE(spunte(w), QVector<bool>(13, true));
        QCOMPARE(w.PCat[0]->toolTip(), QStringLiteral("TUTTI"));
        // After the rebuild the first click ticks again, the second unticks, also the
        // entries of page 1.
        QTest::mouseClick(w.PCat[0], Qt::LeftButton);
        QCOMPARE(w.PCat[0]->toolTip(), QStringLiteral("NESSUNO"));
        // The 40 entries were ticked already, so the number stays. The click follows the tooltip,
        // which the rebuild had set back to TUTTI, and not the state of the ticks.
        QCOMPARE(f.conta(QStringLiteral("SELEZIONATO = TRUE")), 40);
        QTest::mouseClick(w.PCat[0], Qt::LeftButton);
        QCOMPARE(w.PCat[0]->toolTip(), QStringLiteral("TUTTI"));
        QCOMPARE(f.conta(QStringLiteral("SELEZIONATO = TRUE")), 0);
        QCOMPARE(spunte(w), QVector<bool>(13, false));
        w.PSx_Click();
        QCOMPARE(spunte(w), QVector<bool>(32, false));
    }

    void tuttiNessuno()
    {
        ListaProva f;
        riempi(f);
        ListaPers w;
        w.show();
        w.activate();
        // Turns one header to NESSUNO first, so that the two buttons below can be seen to leave
        // the tooltips of both headers as they are.
        QTest::mouseClick(w.PCat[0], Qt::LeftButton);
        QTest::mouseClick(w.PTutti, Qt::LeftButton);
        // All 45 entries, including the 13 of page 2 that have no controls at this moment.
        QCOMPARE(f.conta(QStringLiteral("SELEZIONATO = TRUE")), 45);
        QCOMPARE(spunte(w), QVector<bool>(32, true));
        QCOMPARE(tooltip(w.PCat), (QStringList{QStringLiteral("NESSUNO"), QStringLiteral("TUTTI")}));
        QTest::mouseClick(w.PNessuno, Qt::LeftButton);
        QCOMPARE(f.conta(QStringLiteral("SELEZIONATO = TRUE")), 0);
        QCOMPARE(spunte(w), QVector<bool>(32, false));
        QCOMPARE(tooltip(w.PCat), (QStringList{QStringLiteral("NESSUNO"), QStringLiteral("TUTTI")}));
    }

    void elimina_data()
    {
        // The condition is put into an UPDATE before the window opens, so the ticks can cover
        // entries of both pages.
        QTest::addColumn<QString>("spunta"); // a condition on LISTA, "" for none
        QTest::addColumn<int>("risposta");   // -1: not asked
        QTest::addColumn<QVector<int>>("testi");
        QTest::addColumn<int>("restano");
        QTest::addColumn<int>("celle");
        // Page 2 is open when the button is pressed. Its 13 cells remain when nothing is deleted,
        // so the user stays on that page.
        QTest::newRow("nothing ticked") << QString() << -1 << QVector<int>{20} << 45 << 13;
        QTest::newRow("No") << QStringLiteral("MARCA = 'Zeiss'") << int(Risposta::No) << QVector<int>{21} << 45 << 13;
        // 45 - 38 = 7 entries remain and fit on one page, so the window has to leave page 2, which
        // no longer exists.
        QTest::newRow("Yes") << QStringLiteral("MARCA = 'Zeiss'") << int(Risposta::Si) << QVector<int>{21} << 7 << 7;
        QTest::newRow("Yes, every entry")
            << QStringLiteral("IDLISTA > 0") << int(Risposta::Si) << QVector<int>{21} << 0 << 0;
    }
    void elimina()
    {
        QFETCH(QString, spunta);
        QFETCH(int, risposta);
        QFETCH(QVector<int>, testi);
        QFETCH(int, restano);
        QFETCH(int, celle);
        SeamsDiProva s;
        ListaProva f;
        riempi(f);
        if (!spunta.isEmpty())
            f.esegui(QStringLiteral("UPDATE LISTA SET SELEZIONATO = 1 WHERE ") + spunta);
        ListaPers w;
        w.show();
        w.activate();
        w.PDx_Click();
        // The answer has to be scripted before the click, since the question is asked while the
        // click is being handled.
        if (risposta >= 0)
            s.messaggi.risposta(21, Risposta(risposta));
        QTest::mouseClick(w.PElimina, Qt::LeftButton);
        QCOMPARE(s.messaggi.numeri, testi);
        QCOMPARE(f.conta(), restano);
        QCOMPARE(w.NCelle(), celle);
        if (risposta == int(Risposta::Si)) {
            QCOMPARE(w.PaginaLista, 1);
            QCOMPARE(w.LPos[0]->text(), restano ? QStringLiteral("1 / 1") : QString());
            // Deleting Zeiss leaves C01 and C02, so the second category keeps its header.
            QCOMPARE(w.NCategorie(), restano ? 2 : 0);
        }
    }

    void stampa_data()
    {
        QTest::addColumn<bool>("spunta");
        QTest::addColumn<bool>("pdfBloccato");
        QTest::addColumn<bool>("lettore");
        QTest::addColumn<int>("risposta"); // to text 24, -1: not asked
        QTest::addColumn<QVector<int>>("testi");
        QTest::addColumn<bool>("pdfRimasto");
        QTest::addColumn<bool>("consegnata");
        // The rows follow the order of the checks: something ticked, the old document removed, a
        // PDF reader found, the user's consent, then the handover. With nothing ticked the old
        // document must survive.
        QTest::newRow("nothing ticked") << false << false << true << -1 << QVector<int>{20} << true << false;
        QTest::newRow("old document cannot go") << true << true << true << -1 << QVector<int>{22} << true << false;
        // The old document is gone here although nothing gets printed, because it is removed
        // before the reader is looked for. The same holds for Cancel.
        QTest::newRow("no PDF reader") << true << false << false << -1 << QVector<int>{23} << false << false;
        QTest::newRow("Cancel") << true << false << true << int(Risposta::Annulla) << QVector<int>{24} << false
                                << false;
        QTest::newRow("OK") << true << false << true << int(Risposta::Ok) << QVector<int>{24} << false << true;
    }
    void stampa()
    {
        QFETCH(bool, spunta);
        QFETCH(bool, pdfBloccato);
        QFETCH(bool, lettore);
        QFETCH(int, risposta);
        QFETCH(QVector<int>, testi);
        QFETCH(bool, pdfRimasto);
        QFETCH(bool, consegnata);
        SeamsDiProva s;
        ListaProva f(lettore);
        riempi(f);
        const QString pdf = f.cartella + QStringLiteral("/STAMPE/RicercaZT.PDF");
        QFile vecchio(pdf);
        // Creates an empty old document; only its existence matters to the test.
        QVERIFY(vecchio.open(QIODevice::WriteOnly));
        vecchio.close();
        // A read-only file stands for a document that cannot be removed, and the command has to
        // stop there with text 22.
        if (pdfBloccato)
            QFile::setPermissions(pdf, QFileDevice::ReadOwner);
        ListaPers w;
        w.show();
        w.activate();
        if (spunta)
            QTest::mouseClick(w.Check[0], Qt::LeftButton);
        if (risposta >= 0)
            s.messaggi.risposta(24, Risposta(risposta));
        QTest::mouseClick(w.PStampa, Qt::LeftButton);
        QCOMPARE(s.messaggi.numeri, testi);
        QCOMPARE(QFile::exists(pdf), pdfRimasto);
        const auto& consegne = generatore()->consegne;
        QCOMPARE(consegne.size(), consegnata ? 1 : 0);
        if (consegnata) {
            const QVariantMap& v = consegne[0].valori;
            QCOMPARE(consegne[0].chiamata, QStringLiteral("OpenForm"));
            QCOMPARE(v.value(QStringLiteral("parTipo")).toInt(), 0);
            QCOMPARE(v.value(QStringLiteral("Carb")).toInt(), 0);
            // The two queries divide the categories: 2, 7 and 8 are left out of the first and are
            // the only ones in the second, so no category is printed twice.
            QCOMPARE(v.value(QStringLiteral("QuerySQL")).toString(),
                     QStringLiteral("SELECT * FROM QStampaLista WHERE (IDCATEGORIACAT <> 2) AND (IDCATEGORIACAT <> 7) "
                                    "AND (IDCATEGORIACAT <> 8)"));
            QCOMPARE(v.value(QStringLiteral("QuerySQL2")).toString(),
                     QStringLiteral("SELECT * FROM QStampaListaAuto WHERE (IDCATEGORIACAT = 2) OR (IDCATEGORIACAT = 7) "
                                    "OR (IDCATEGORIACAT = 8)"));
            QCOMPARE(v.value(QStringLiteral("NomePDF")).toString(), QStringLiteral("RicercaZT.PDF"));
            QCOMPARE(v.value(QStringLiteral("QuerySQL_Trans")).toString(), QString());
            QCOMPARE(v.value(QStringLiteral("SoloTransponder")).toBool(), false);
        }
        // Gives back the write permission, because on some platforms a read-only file cannot be
        // deleted afterwards.
        if (pdfBloccato)
            QFile::setPermissions(pdf, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The print does not rebuild the page.
        QCOMPARE(w.Check[0]->isChecked(), spunta);
    }

    void etichette()
    {
        SeamsDiProva s;
        ListaProva f;
        riempi(f);
        ListaPers w;
        w.show();
        w.activate();
        auto* comparativi = qobject_cast<SostitutoModale*>(
            finestre::modale(QString::fromLatin1(listapers::Comparativi)));
        // Stops the test here if the registered window is of another kind, before the pointer is
        // used.
        QVERIFY(comparativi);
        QTest::mouseClick(w.PBindellini, Qt::LeftButton);
        QCOMPARE(s.messaggi.numeri, QVector<int>{20});
        QCOMPARE(comparativi->consegne.size(), 0);
        QTest::mouseClick(w.Check[3], Qt::LeftButton);
        QTest::mouseClick(w.PBindellini, Qt::LeftButton);
        // The list of messages still has its one entry from the first click, so with a tick
        // present the command opens the label window without a message.
        QCOMPARE(s.messaggi.numeri, QVector<int>{20});
        QCOMPARE(comparativi->consegne.size(), 1);
    }

    void zoom()
    {
        SeamsDiProva s;
        ListaProva f;
        riempi(f);
        ListaPers w;
        w.show();
        w.activate();
        QTest::mouseDClick(w.ImgP[0], Qt::LeftButton);
        // The substitute for modal display records the window's name, and the test can go on to
        // examine the window instead of waiting for it to close.
        QCOMPARE(s.modali.mostrate, QStringList{QStringLiteral("ZoomProfilo")});
        ZoomProfilo* z = ZoomProfilo::finestra();
        // The picture file at its own size, not the cell's 96 x 24 copy.
        QCOMPARE(z->Immagine->pixmap().size(), QSize(400, 100));
        QCOMPARE(z->Immagine->size(), QSize(400, 100));
        // With scaled contents the label would stretch the picture to its own size, and a wrong
        // label size could pass unseen.
        QVERIFY(!z->Immagine->hasScaledContents());
        // The zoom window is still alive after being shown, so the test deletes it itself.
        delete z;
    }
};

QTEST_MAIN(TestListaPers)
#include "test_listapers.moc"

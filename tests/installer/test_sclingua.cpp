// The launcher's window: its controls in place, the highlights following the mouse,
// a click choosing a language and the close step.

#include "finti.h"
#include "installer/lingue.h"
#include "installer/ui/domandeqt.h"
#include "installer/ui/sclingua.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Twips to pixels at 15 to the pixel, to the nearest whole one: 885 gives 59, while 908 (60.53)
// gives 61 and 1462 (97.47) gives 97.
int px(int twips) { return int(std::nearbyint(twips / 15.0)); }
// The order matters: entry i must match entry i of installer::lingue() and of the window's own
// arrays, so 0 is ITA and 4 is FRA.
const QStringList kCodici{"ITA", "ENG", "TED", "SPA", "FRA"};
} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so each starts
// with a new window and new fakes. The temporary folder alone is shared by the whole run.
class TestScLingua : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void controlliAlloroPosto();
    void evidenziazioneRighe();
    void pannelloLettore();
    void clicSuUnaRiga();
    void chiusura();
    void bottoniNellaLinguaScelta_data();
    void bottoniNellaLinguaScelta();

private:
    // Files made by one test are still here for the next, so a test that needs a file to be absent
    // must use a path no other test creates.
    QTemporaryDir tmp;
    finti::Tutti* f = nullptr;
    installer::ScLingua* w = nullptr;
};

void TestScLingua::init()
{
    f = new finti::Tutti;
    w = new installer::ScLingua(tmp.path(), f->ambiente());
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
}

void TestScLingua::cleanup()
{
    // The window was built on the environment of the fakes, so it goes before them.
    delete w;
    delete f;
}

void TestScLingua::controlliAlloroPosto()
{
    QCOMPARE(w->objectName(), QString("ScLingua"));
    QCOMPARE(w->windowTitle(), QString("Vostrel - Interactive catalogue"));
    QCOMPARE(w->size(), QSize(500, 373));
    const QVector<installer::Lingua>& l = installer::lingue();
    for (int i = 0; i < 5; ++i) {
        auto* img = w->findChild<QLabel*>("Img" + kCodici[i]);
        auto* lab = w->findChild<QLabel*>("L" + kCodici[i]);
        auto* pdf = w->findChild<QLabel*>("ImgPDF" + kCodici[i]);
        // findChild gives null for a missing name; stopping here keeps the lines below from
        // dereferencing it.
        QVERIFY(img && lab && pdf);
        QCOMPARE(img->geometry(), QRect(px(885), px(l[i].topBandiera), 30, 20));
        QCOMPARE(lab->geometry(), QRect(px(1410), px(l[i].topBandiera + 30), px(2325), px(240)));
        QCOMPARE(lab->text(), l[i].didascalia);
        // Relative to the parent, so this position is counted from the panel's corner and holds
        // only with the parent checked next.
        QCOMPARE(pdf->geometry(), QRect(px(l[i].leftBandieraPdf), px(300), 30, 20));
        QCOMPARE(pdf->parentWidget(), w->FPDF);
    }
    QCOMPARE(w->findChild<QWidget*>("ImgPDF")->geometry(), QRect(px(3285), px(4665), px(3810), px(690)));
    QCOMPARE(w->FPDF->geometry(), w->ImgPDF->geometry());
    // Hidden at start.
    QVERIFY(!w->RetSel->isVisible());
    QVERIFY(!w->FPDF->isVisible());
    // isHidden() asks about the widget's own state; isVisible() would also be false merely because
    // an ancestor is hidden.
    QVERIFY(w->RetSel2->isHidden());
}

void TestScLingua::evidenziazioneRighe()
{
    for (int i = 0; i < 5; ++i) {
        const int top = installer::lingue()[i].topBandiera;
        // The caption highlights the same place as the flag.
        QTest::mouseMove(w->LLingua[i], QPoint(20, 5));
        QVERIFY(w->RetSel->isVisible());
        QCOMPARE(w->TopSelezione, top);
        QCOMPARE(w->RetSel->geometry(), QRect(px(1350), px(top), px(2400), px(300)));
        // Clears the highlight left by the caption, so that the flag's check below cannot pass on
        // it.
        w->Form_MouseMove();
        QVERIFY(!w->RetSel->isVisible());
        QTest::mouseMove(w->ImgLingua[i], QPoint(5, 5));
        QVERIFY(w->RetSel->isVisible());
        QCOMPARE(w->RetSel->geometry(), QRect(px(1350), px(top), px(2400), px(300)));
    }
    // The window's background hides the highlight.
    QTest::mouseMove(w, QPoint(10, 10));
    QVERIFY(!w->RetSel->isVisible());
}

void TestScLingua::pannelloLettore()
{
    QTest::mouseMove(w->ImgPDF, QPoint(3, 3));
    QVERIFY(w->FPDF->isVisible());
    QVector<int> left;
    for (int i = 0; i < 5; ++i) {
        QTest::mouseMove(w->ImgPDFLingua[i], QPoint(5, 5));
        QVERIFY(w->RetSel2->isVisible());
        left << w->LeftSelezione;
        // One pixel above the flag and one below: the flag spans 20 to 40 in the panel, the
        // highlight 19 to 41 (285 / 15 = 19, 330 / 15 = 22 high).
        QCOMPARE(w->RetSel2->geometry(), QRect(px(w->LeftSelezione), px(285), px(465), px(330)));
    }
    // The geometry above is checked against the window's own LeftSelezione, so the expected
    // values, in twips, are fixed here.
    QCOMPARE(left, (QVector<int>{908, 1462, 2018, 2572, 3142}));
    // The panel's own background hides the reader highlight, the window's the panel.
    QTest::mouseMove(w->FPDF, QPoint(3, 3));
    QVERIFY(!w->RetSel2->isVisible());
    QVERIFY(w->FPDF->isVisible());
    QTest::mouseMove(w, QPoint(10, 10));
    QVERIFY(!w->FPDF->isVisible());

    // A reader flag's click starts the installer that is on the media.
    QDir().mkpath(tmp.path() + "/ENG/Acrobat");
    // Opening for writing creates the empty file, and the temporary QFile closes it at once.
    QFile(tmp.path() + "/ENG/Acrobat/AdbeRdr80_en_US").open(QIODevice::WriteOnly);
    // The panel was hidden by the move to the background and must be shown again before its flags
    // are clicked.
    QTest::mouseMove(w->ImgPDF, QPoint(3, 3));
    QTest::mouseClick(w->ImgPDFLingua[1], Qt::LeftButton, {}, QPoint(5, 5));
    // Entry 2 is TED, whose reader was not put in the folder: the click adds no launch, and the
    // count stays at 1.
    QTest::mouseClick(w->ImgPDFLingua[2], Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f->avvio.avviati.size(), 1);
    QCOMPARE(f->avvio.avviati.at(0).programma, tmp.path() + "/ENG/Acrobat/AdbeRdr80_en_US");
}

void TestScLingua::clicSuUnaRiga()
{
    // Caption and flag are both tried, last row first. No Setup file is made here, yet both
    // launches are expected, unlike the reader's.
    QTest::mouseClick(w->LLingua[4], Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseClick(w->ImgLingua[0], Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(f->avvio.avviati.size(), 2);
    QCOMPARE(f->avvio.avviati.at(0).programma, tmp.path() + "/FRA/CZT/Setup");
    QCOMPARE(f->avvio.avviati.at(1).programma, tmp.path() + "/ITA/CZT/Setup");
    // The window stays open.
    QVERIFY(w->isVisible());
}

void TestScLingua::chiusura()
{
    const QString cartella = tmp.path() + "/installata";
    QDir().mkpath(cartella);
    QFile(cartella + "/Tessaro02").open(QIODevice::WriteOnly);
    // The lookup gives the program's file, while the permission step is expected to receive the
    // folder that holds it.
    f->percorsi.voci.insert("Tessaro02.exe", cartella + "/Tessaro02");
    // Closing without choosing a language still runs the permission step, once.
    w->close();
    QCOMPARE(f->permessi.cartelle, QStringList{cartella});
    // A second unload by direct call: the count must stay at 1.
    w->Form_Unload();
    QCOMPARE(f->permessi.cartelle.size(), 1);
}

void TestScLingua::bottoniNellaLinguaScelta_data()
{
    QTest::addColumn<QString>("codice");
    QTest::addColumn<QString>("si");
    QTest::addColumn<QString>("no");
    QTest::newRow("ENG") << "ENG"
                         << "Yes"
                         << "No";
    QTest::newRow("SPA") << "SPA"
                         << "Sí"
                         << "No";
    QTest::newRow("TED") << "TED"
                         << "Ja"
                         << "Nein";
    // Differs from the Spanish row only in the accent (ì against í), so a mix-up of the two
    // languages fails.
    QTest::newRow("ITA") << "ITA"
                         << "Sì"
                         << "No";
    QTest::newRow("FRA") << "FRA"
                         << "Oui"
                         << "Non";
}

void TestScLingua::bottoniNellaLinguaScelta()
{
    // The question box speaks the chosen language down to its standard buttons, also
    // after another language was chosen first.
    QFETCH(QString, codice);
    QFETCH(QString, si);
    QFETCH(QString, no);
    installer::DomandeQt d("Vostrel - Interactive catalogue");
    // French first, so a text left over from it would show: the ENG row would read "Oui" instead
    // of "Yes".
    d.parla("FRA");
    d.parla(codice);
    // Built after both calls, so that its buttons take their texts in the last language; it is
    // never shown, so nothing waits for an answer.
    QMessageBox b(QMessageBox::Question, "t", "?", QMessageBox::Yes | QMessageBox::No);
    // The '&' that marks a shortcut letter is dropped before comparing: "&Yes" counts as "Yes".
    QCOMPARE(b.button(QMessageBox::Yes)->text().remove('&'), si);
    QCOMPARE(b.button(QMessageBox::No)->text().remove('&'), no);
}

QTEST_MAIN(TestScLingua)
#include "test_sclingua.moc"

// The two search windows as a user types: several characters into each editable list
// (text and cursor read back), lists left with a text that names no entry, the order of
// the lock-brand list, a brand whose name sorts above " TOUTES", long entries, and Enter
// on the zero-result message; a search kept when its user cancels a generation.

#include "catalogo_prova.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "generator/ui/comparativi2.h"
#include "generator/ui/registrazione.h"
#include "platform/shell.h"
#include "search/ui/registrazione.h"
#include "search/ui/ricerca.h"
#include "search/ui/ricercastampa.h"
#include "support/fixture.h"
#include "support/scripted_seams.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

const QString Lunga = QStringLiteral("CYLINDRES DE PORTES BLINDEES");

// Categories 3 (cadenas) and 2 (vehicles), brands whose names test the list's order.
void riempi(CatalogoProva& cat)
{
    cat.categoria(3, QStringLiteral("cadenas"), 1);
    cat.categoria(2, QStringLiteral("auto"), 2);
    cat.categoria(4, Lunga, 3);
    cat.pubblica(QStringLiteral("K1"), QStringLiteral("SERRURE"), 3, 10);
    cat.pubblica(QStringLiteral("K2"), QStringLiteral("FALCO"), 3, 11);
    cat.pubblica(QStringLiteral("K3"), QStringLiteral("ZETA"), 3, 12);
    cat.pubblica(QStringLiteral("K4"), QStringLiteral("ÉTOILE"), 3, 13);
    cat.pubblica(QStringLiteral("K5"), QStringLiteral("ETNA"), 3, 14);
    cat.pubblica(QStringLiteral("K6"), QStringLiteral(" ACME"), 3, 15);
    cat.pubblica(QStringLiteral("K8"), QString(), 3, 17);
    cat.pubblica(QStringLiteral("K7"), QStringLiteral("ABUS"), 4, 16);
    cat.pubblica(QStringLiteral("V1"), QStringLiteral("VAG"), 2, 20);
    cat.veicolo(QStringLiteral("V1"), 2, QStringLiteral("VOLKSWAGEN"), QStringLiteral("GOLF"), 1997, 2003);
}

QStringList voci(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i);
    return out;
}

// Selects all, types `testo` into the list as the user does (keys to the focused list)
// and checks text and cursor.
void digita(ComboCriterio* c, const QString& testo, bool tutto = true)
{
    c->setFocus();
    if (tutto)
        c->lineEdit()->selectAll();
    const QString prima = tutto ? QString() : c->currentText();
    const int pos = tutto ? 0 : c->lineEdit()->cursorPosition();
    QTest::keyClicks(c, testo);
    const QString atteso = QString(prima).insert(pos, testo);
    QCOMPARE(c->currentText(), atteso);
    QCOMPARE(c->lineEdit()->cursorPosition(), pos + int(testo.size()));
}

bool attiva(QWidget* w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

} // namespace

class TestDigitazione : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        delete Principale::istanza();
        finestre::azzera();
        ChiudiDati();
        shell::setPdfReaderOverride(std::nullopt);
    }

    void ricerca()
    {
        SeamsDiProva s;
        CatalogoProva cat;
        riempi(cat);
        Ricerca r;
        QVERIFY(attiva(&r));
        r.activate();

        // The brands the database's way, " TOUTES" first and selected whatever the data hold.
        QCOMPARE(voci(r.CMarche),
                 (QStringList{QStringLiteral(" TOUTES"), QString(), QStringLiteral(" ACME"), QStringLiteral("ETNA"),
                              QStringLiteral("ÉTOILE"), QStringLiteral("FALCO"), QStringLiteral("SERRURE"),
                              QStringLiteral("ZETA")}));
        QCOMPARE(r.CMarche->currentIndex(), 0);
        QCOMPARE(r.CMarche->currentText(), QStringLiteral(" TOUTES"));
        // So a plain category search lists every brand.
        QTest::mouseClick(r.PRicerca, Qt::LeftButton);
        QCOMPARE(r.righeRisultato, 7);

        // Typing into each list: what was typed, where it was typed.
        r.CMarche->setCurrentIndex(6);
        digita(r.CMarche, QStringLiteral("FALCO"));
        QCOMPARE(r.criteri.marche.testo, QStringLiteral("FALCO"));
        QCOMPARE(r.criteri.marche.indice, 5);
        r.CMarche->lineEdit()->setCursorPosition(2);
        digita(r.CMarche, QStringLiteral("xy"), false);
        QCOMPARE(r.criteri.marche.indice, -1);
        r.CCategorie->lineEdit()->end(false);
        digita(r.CCategorie, QStringLiteral("QUA"), false);
        QCOMPARE(r.CCategorie->currentText(), QStringLiteral("CADENASQUA"));

        // Leaving: a typed brand or model that names no entry goes back to the first
        // entry; a typed category or make stays as typed.
        QTest::keyClick(r.CCategorie, Qt::Key_Backspace); // typing goes on
        r.CMarche->setFocus();
        QCOMPARE(r.CCategorie->currentText(), QStringLiteral("CADENASQU"));
        QCOMPARE(r.criteri.categorie.indice, -1);
        digita(r.CMarche, QStringLiteral("xyz"));
        r.Codice->setFocus();
        QCOMPARE(r.CMarche->currentText(), QStringLiteral(" TOUTES"));
        QCOMPARE(r.CMarche->currentIndex(), 0);

        // The vehicle lists.
        r.CCategorie->setCurrentIndex(1);
        emit r.CCategorie->activated(1);
        QVERIFY(r.CMarcheAuto->isEnabled());
        digita(r.CMarcheAuto, QStringLiteral("VOLKS"));
        r.CMarche->setFocus();
        QCOMPARE(r.CMarcheAuto->currentText(), QStringLiteral("VOLKS"));
        r.CMarcheAuto->setCurrentIndex(1);
        emit r.CMarcheAuto->activated(1);
        QVERIFY(r.CModAuto->isEnabled());
        digita(r.CModAuto, QStringLiteral("POLO"));
        r.CMarche->setFocus();
        QCOMPARE(r.CModAuto->currentText(), QStringLiteral(" TOUS"));

        // Enter searches with what the boxes hold, and leaves the texts as typed: a
        // brand pattern, a category that names no entry (no category condition).
        r.CCategorie->setCurrentIndex(0);
        emit r.CCategorie->activated(0);
        digita(r.CMarche, QStringLiteral("*a*"));
        QTest::keyClick(r.CMarche, Qt::Key_Return);
        QCOMPARE(r.CMarche->currentText(), QStringLiteral("*a*"));
        QVERIFY(r.CMarche->hasFocus());
        QCOMPARE(r.righeRisultato, 4); // FALCO, ZETA, ETNA, " ACME"
        digita(r.CCategorie, QStringLiteral("xyz"));
        digita(r.CMarche, QStringLiteral("*a*"));
        QTest::keyClick(r.CMarche, Qt::Key_Return);
        QCOMPARE(r.CCategorie->currentText(), QStringLiteral("xyz"));
        QCOMPARE(r.righeRisultato, 6); // and ABUS, VAG of the other categories
        r.PReset_Click();

        // A long entry shows its beginning, picked by code or by the user.
        r.CCategorie->setFocus();
        QTest::keyClick(r.CCategorie, Qt::Key_Down);
        QTest::keyClick(r.CCategorie, Qt::Key_Down);
        QCOMPARE(r.CCategorie->currentText(), Lunga);
        QCOMPARE(r.CCategorie->lineEdit()->cursorPosition(), 0);
        QCOMPARE(r.CMarche->count(), 2);

        // Enter on the zero-result message: the message closes on the press, its
        // release reaches the field and must not search again.
        r.PReset_Click();
        r.Codice->setFocus();
        QTest::keyClicks(r.Codice, QStringLiteral("ZZZ"));
        QTest::keyClick(r.Codice, Qt::Key_Return);
        QCOMPARE(s.messaggi.numeri, (QVector<int>{73}));
        QTest::keyRelease(r.Codice, Qt::Key_Return);
        QCOMPARE(s.messaggi.numeri, (QVector<int>{73}));
        QTest::keyClick(r.Codice, Qt::Key_Return);
        QCOMPARE(s.messaggi.numeri, (QVector<int>{73, 73}));
    }

    void ricercaStampa()
    {
        SeamsDiProva s;
        CatalogoProva cat;
        riempi(cat);
        cat.esegui(
            QStringLiteral("INSERT INTO PAESI ( IDPAESE, PAESE, PAESEFRA ) VALUES ( 1, 'AUSTRIA', 'AUTRICHE' )"));
        cat.esegui(QStringLiteral("INSERT INTO TRANSPONDER ( IDTRANSPONDER, TRANSPONDER ) VALUES ( 3, 'CRYPTO' )"));
        RicercaStampa r;
        QVERIFY(attiva(&r));
        r.activate();

        QCOMPARE(r.CMarche->itemText(0), QStringLiteral(" TOUTES"));
        QCOMPARE(r.CMarche->currentIndex(), 0);
        QVERIFY(r.CMarche->findText(QStringLiteral(" ACME")) > 0);
        QVERIFY(r.CMarche->findText(QString()) > 0);

        // Leaving the lock-brand, country and transponder lists puts back a text that
        // names no entry; the category and vehicle-make lists keep it.
        for (ComboCriterio* c : {r.CMarche, r.CPaesi}) {
            digita(c, QStringLiteral("FALCO"));
            c->lineEdit()->setCursorPosition(1);
            digita(c, QStringLiteral("ab"), false);
            r.DAData->setFocus();
            QCOMPARE(c->currentIndex(), 0);
            QVERIFY2(c->currentText() == c->itemText(0), qPrintable(c->objectName()));
        }
        digita(r.CCategorie, QStringLiteral("QUA"));
        r.DAData->setFocus();
        QCOMPARE(r.CCategorie->currentText(), QStringLiteral("QUA"));
        r.CCategorie->setCurrentIndex(1);
        emit r.CCategorie->activated(1);
        QTest::mouseClick(r.Transponder, Qt::LeftButton);
        digita(r.CTransponder, QStringLiteral("QUA"));
        r.CMarche->setFocus();
        QCOMPARE(r.CTransponder->currentText(), r.CTransponder->itemText(0));
        digita(r.CMarcheAuto, QStringLiteral("QUA"));
        r.CMarche->setFocus();
        QCOMPARE(r.CMarcheAuto->currentText(), QStringLiteral("QUA"));
        r.PReset_Click();

        // Enter on the message of a date search that finds nothing.
        r.DAData->setFocus();
        QTest::keyClicks(r.DAData, QStringLiteral("01/01/29"));
        QTest::keyClick(r.DAData, Qt::Key_Return);
        QCOMPARE(s.messaggi.numeri, (QVector<int>{73}));
        QTest::keyRelease(r.DAData, Qt::Key_Return);
        QCOMPARE(s.messaggi.numeri, (QVector<int>{73}));
    }

    // Cancelling the complete catalogue at text 24, or closing its print-layout dialog,
    // leaves the search as it was; the search windows go only when the generation starts.
    void generazioneAnnullata()
    {
        SeamsDiProva s;
        shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf"));
        registraFinestreRicerca();
        registraFinestreGeneratore();
        QTemporaryDir dir;
        const QString cartella = buildFixture(dir, 30, false);
        QVERIFY(!cartella.isEmpty());
        QVERIFY(Main(cartella));
        Principale* p = Principale::istanza();
        p->MRicercaArticoli->trigger();
        auto* r = qobject_cast<Ricerca*>(finestre::figlia(QString::fromLatin1(finestre::Ricerca)));
        QVERIFY(r && r->isVisible());
        QTest::mouseClick(r->PRicerca, Qt::LeftButton);
        QVERIFY(r->FThumb->isVisible() && r->PTutti->isEnabled());
        const int righe = r->righeRisultato;
        QVERIFY(righe > 0);

        const auto comeLasciata = [&] {
            QVERIFY(r->isVisible());
            QVERIFY(r->FThumb->isVisible());
            QVERIFY(r->PTutti->isEnabled() && r->PLista->isEnabled());
            QVERIFY(r->rsRisultati);
            QCOMPARE(r->righeRisultato, righe);
        };
        // Cancel at text 24, then the dialog closed.
        s.messaggi.risposta(24, seams::Risposta::Annulla);
        s.modali.azioni.insert(QStringLiteral("frmComparativi2"), [](QDialog* d) {
            d->show();
            qobject_cast<FrmComparativi2*>(d)->cmdAvanti->click();
            d->hide();
        });
        p->MGenera->trigger();
        QCOMPARE(s.messaggi.domande, QVector<int>{24});
        comeLasciata();
        s.modali.azioni.insert(QStringLiteral("frmComparativi2"), [](QDialog* d) { d->hide(); });
        p->MGenera->trigger();
        comeLasciata();
        QTest::mouseClick(r->PTutti, Qt::LeftButton);
        QVERIFY(r->FThumb->CheckL[0]->isChecked());

        // Going on: the search window is gone when the generator's window opens.
        bool visibile = true;
        s.messaggi.risposta(24, seams::Risposta::Ok);
        s.modali.azioni.insert(QStringLiteral("frmComparativi2"), [](QDialog* d) {
            d->show();
            qobject_cast<FrmComparativi2*>(d)->cmdAvanti->click();
        });
        s.modali.azioni.insert(QStringLiteral("Genera"), [&](QDialog* d) {
            visibile = r->isVisible();
            d->findChild<QTimer*>(QStringLiteral("tmrMain"))->stop(); // no run
        });
        p->MGenera->trigger();
        QVERIFY(s.modali.mostrate.contains(QStringLiteral("Genera")));
        QVERIFY(!visibile);
        QVERIFY(!r->rsRisultati);
    }
};

QTEST_MAIN(TestDigitazione)
#include "test_digitazione.moc"

// The editable criteria list: its plain state (order, fixed first entry, typing,
// leaving) and the combo box that shows it as the user types, picks, leaves and
// presses Enter.

#include "core/listacriterio.h"
#include "core/ui/combocriterio.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

ListaCriterio marche(const QStringList& nomi, bool ordinata = true)
{
    ListaCriterio l;
    l.ordinata = ordinata;
    l.aggiungi(QLatin1String(VoceTutte));
    for (const QString& n : nomi)
        l.aggiungi(n);
    l.seleziona(0);
    return l;
}

// A window holding one list and a text box to move the focus to; the list follows
// the user as the search windows make it.
struct Banco {
    ListaCriterio lista; // outlives the window, whose closing moves the focus
    int lasciate = 0;
    QWidget finestra;
    ComboCriterio* combo;
    QLineEdit* altro;
    Banco(const ListaCriterio& l) : lista(l)
    {
        auto* v = new QVBoxLayout(&finestra);
        combo = new ComboCriterio(&finestra, QStringLiteral("CMarche"));
        combo->setFixedWidth(157);
        altro = new QLineEdit(&finestra);
        v->addWidget(combo);
        v->addWidget(altro);
        QObject::connect(combo, &ComboCriterio::digitato, [this](const QString& t) {
            lista.digita(t);
            combo->mostra(lista);
        });
        QObject::connect(combo, &ComboCriterio::scelta, [this](int i) {
            lista.seleziona(i);
            combo->mostra(lista);
        });
        QObject::connect(combo, &ComboCriterio::lasciata, [this] {
            ++lasciate;
            lista.lascia();
            combo->mostra(lista);
        });
        combo->mostra(lista);
        finestra.show();
        finestra.activateWindow();
    }
    bool attiva() { return QTest::qWaitForWindowActive(&finestra); }
};

} // namespace

class TestComboCriterio : public QObject {
    Q_OBJECT
private slots:
    // Sorted the database's way, with the fixed first entry first whatever the data hold.
    void ordineEVoceFissa()
    {
        ListaCriterio l = marche({QStringLiteral("ZETA"), QStringLiteral("ÉTOILE"), QStringLiteral("abus"),
                                  QStringLiteral("ETNA"), QString(), QStringLiteral(" ACME"),
                                  QStringLiteral("Étoile")});
        QCOMPARE(l.voci, (QStringList{QStringLiteral(" TOUTES"), QString(), QStringLiteral(" ACME"),
                                      QStringLiteral("abus"), QStringLiteral("ETNA"), QStringLiteral("ÉTOILE"),
                                      QStringLiteral("Étoile"), QStringLiteral("ZETA")}));
        QCOMPARE(l.indice, 0);
        QCOMPARE(l.testo, QStringLiteral(" TOUTES"));
        QVERIFY(l.tutte());

        // A list in the order added keeps it.
        const ListaCriterio n = marche({QStringLiteral("ZETA"), QStringLiteral("ABUS")}, false);
        QCOMPARE(n.voci, (QStringList{QStringLiteral(" TOUTES"), QStringLiteral("ZETA"), QStringLiteral("ABUS")}));

        // Adding keeps the selection on its entry.
        ListaCriterio s = marche({QStringLiteral("BETA")});
        s.seleziona(1);
        s.aggiungi(QStringLiteral("ALFA"));
        QCOMPARE(s.testo, QStringLiteral("BETA"));
        QCOMPARE(s.voci.at(s.indice), QStringLiteral("BETA"));
        QVERIFY(!s.tutte());
    }

    void digitaELascia_data()
    {
        QTest::addColumn<QString>("digitato");
        QTest::addColumn<int>("indice");
        QTest::addColumn<bool>("muove");
        QTest::addColumn<QString>("dopo");
        QTest::newRow("no entry") << "xyz" << -1 << true << " TOUTES";
        QTest::newRow("an entry, other case") << "beta" << 2 << false << "beta";
        QTest::newRow("the fixed entry") << " toutes" << 0 << false << " toutes";
        QTest::newRow("emptied") << "" << -1 << true << " TOUTES";
    }
    void digitaELascia()
    {
        QFETCH(QString, digitato);
        QFETCH(int, indice);
        QFETCH(bool, muove);
        QFETCH(QString, dopo);
        ListaCriterio l = marche({QStringLiteral("ALFA"), QStringLiteral("BETA")});
        l.seleziona(1);
        l.digita(digitato);
        QCOMPARE(l.testo, digitato);
        QCOMPARE(l.indice, indice);
        QCOMPARE(l.lascia(), muove && indice < 0);
        QCOMPARE(l.testo, dopo);
        QVERIFY(l.indice >= 0);

        // An empty list only loses its text.
        ListaCriterio vuota;
        vuota.digita(digitato);
        QVERIFY(!vuota.lascia());
        QVERIFY(vuota.testo.isEmpty());
    }

    // Typing: the text is what the user typed, the cursor where they type; the
    // selection follows an entry of that text.
    void digitazione()
    {
        Banco b(marche({QStringLiteral("FALCO"), QStringLiteral("SERRURE")}));
        QVERIFY(b.attiva());
        b.combo->setFocus();
        QSignalSpy scelte(b.combo, &ComboCriterio::scelta);

        // All selected in SERRURE, then FALCO typed over it.
        b.lista.seleziona(2);
        b.combo->mostra(b.lista);
        b.combo->lineEdit()->selectAll();
        QTest::keyClicks(b.combo, QStringLiteral("FALCO"));
        QCOMPARE(b.combo->currentText(), QStringLiteral("FALCO"));
        QCOMPARE(b.combo->lineEdit()->cursorPosition(), 5);
        QCOMPARE(b.lista.indice, 1);

        // An untouched " TOUTES": typed at the end, in the middle, then erased.
        b.lista.seleziona(0);
        b.combo->mostra(b.lista);
        b.combo->lineEdit()->end(false);
        QTest::keyClicks(b.combo, QStringLiteral("QUA"));
        QCOMPARE(b.combo->currentText(), QStringLiteral(" TOUTESQUA"));
        QCOMPARE(b.combo->lineEdit()->cursorPosition(), 10);
        QCOMPARE(b.lista.indice, -1);
        b.combo->lineEdit()->setCursorPosition(1);
        QTest::keyClicks(b.combo, QStringLiteral("ab"));
        QCOMPARE(b.combo->currentText(), QStringLiteral(" abTOUTESQUA"));
        QCOMPARE(b.combo->lineEdit()->cursorPosition(), 3);
        QTest::keyClick(b.combo, Qt::Key_Backspace);
        QCOMPARE(b.combo->currentText(), QStringLiteral(" aTOUTESQUA"));
        QCOMPARE(b.lista.testo, QStringLiteral(" aTOUTESQUA"));
        QCOMPARE(scelte.count(), 0);
        // Typing never opens the list.
        QVERIFY(!b.combo->view()->isVisible());
    }

    // Code-made changes raise nothing; a text put in by code or picked shows its beginning.
    void cambiDelCodice()
    {
        const QString lunga = QStringLiteral("CILINDRI PER SERRATURE DA INFILARE E PORTE BLINDATE");
        Banco b(marche({lunga, QStringLiteral("ZETA")}, false));
        QVERIFY(b.attiva());
        QSignalSpy scelte(b.combo, &ComboCriterio::scelta);
        QSignalSpy digitati(b.combo, &ComboCriterio::digitato);
        QSignalSpy lasciate(b.combo, &ComboCriterio::lasciata);

        b.lista.seleziona(1);
        b.combo->mostra(b.lista);
        QCOMPARE(b.combo->currentText(), lunga);
        QCOMPARE(b.combo->lineEdit()->cursorPosition(), 0);
        ListaCriterio altra = marche({QStringLiteral("OMEGA")});
        altra.abilita(false);
        b.combo->mostra(altra);
        QCOMPARE(b.combo->count(), 2);
        QCOMPARE(b.combo->currentText(), QStringLiteral(" TOUTES"));
        QVERIFY(!b.combo->isEnabled());
        QCOMPARE(b.combo->palette().color(QPalette::Base), QColor(204, 204, 204));
        QCOMPARE(scelte.count() + digitati.count() + lasciate.count(), 0);

        // The user's pick with the keyboard: raised once, and the beginning shows.
        b.combo->mostra(b.lista);
        b.combo->setEnabled(true);
        b.combo->setFocus();
        QTest::keyClick(b.combo, Qt::Key_Up);
        QCOMPARE(scelte.count(), 1);
        QCOMPARE(b.lista.indice, 0);
        QTest::keyClick(b.combo, Qt::Key_Down);
        QCOMPARE(b.combo->currentText(), lunga);
        QCOMPARE(b.combo->lineEdit()->cursorPosition(), 0);
    }

    // Leaving the list: reported when the focus goes elsewhere, not to its own popup;
    // a text that names no entry goes back to the first entry.
    void lasciare()
    {
        Banco b(marche({QStringLiteral("ALFA")}));
        QVERIFY(b.attiva());
        b.combo->setFocus();
        QVERIFY(b.combo->hasFocus());
        b.combo->lineEdit()->selectAll();
        QTest::keyClicks(b.combo, QStringLiteral("xyz"));
        QCOMPARE(b.combo->currentText(), QStringLiteral("xyz"));
        b.altro->setFocus();
        QCOMPARE(b.lasciate, 1);
        QCOMPARE(b.combo->currentText(), QStringLiteral(" TOUTES"));
        QCOMPARE(b.lista.indice, 0);

        b.combo->setFocus();
        b.combo->showPopup();
        QCOMPARE(b.lasciate, 1);
        b.combo->hidePopup();
    }

    // Enter: only a release whose press the control saw.
    void invio()
    {
        QWidget w;
        auto* v = new QVBoxLayout(&w);
        auto* combo = new ComboCriterio(&w, QStringLiteral("CMarche"));
        auto* campo = new QLineEdit(&w);
        auto* box = new QCheckBox(&w);
        v->addWidget(combo);
        v->addWidget(campo);
        v->addWidget(box);
        TastoInvio t;
        for (QWidget* c : {static_cast<QWidget*>(combo), static_cast<QWidget*>(campo), static_cast<QWidget*>(box)})
            t.sorveglia(c);
        QSignalSpy invii(&t, &TastoInvio::invio);
        w.show();

        QTest::keyClick(campo, Qt::Key_Return);
        QTest::keyClick(box, Qt::Key_Enter);
        QTest::keyClick(combo, Qt::Key_Return);
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QCOMPARE(invii.count(), 4);
        QCOMPARE(invii.at(0).at(0).value<QWidget*>(), campo);
        QCOMPARE(invii.at(1).at(0).value<QWidget*>(), box);
        QCOMPARE(invii.at(2).at(0).value<QWidget*>(), combo);
        QCOMPARE(invii.at(3).at(0).value<QWidget*>(), combo);

        // The press went to a message box that closed on it; its release reaches the field.
        QTest::keyRelease(campo, Qt::Key_Return);
        // Pressed in one control, released in another.
        QTest::keyPress(box, Qt::Key_Return);
        QTest::keyRelease(campo, Qt::Key_Return);
        // Another key between press and release, and a held key's repeats.
        QTest::keyPress(campo, Qt::Key_Return);
        QTest::keyClick(campo, Qt::Key_A);
        QTest::keyRelease(campo, Qt::Key_Return);
        QKeyEvent ripetuta(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, QString(), true);
        QTest::keyPress(campo, Qt::Key_Return);
        QCoreApplication::sendEvent(campo, &ripetuta);
        QCOMPARE(invii.count(), 4);
        QTest::keyRelease(campo, Qt::Key_Return);
        QCOMPARE(invii.count(), 5);
        // Other keys start nothing.
        QTest::keyClick(campo, Qt::Key_Escape);
        QCOMPARE(invii.count(), 5);
    }
};

QTEST_MAIN(TestComboCriterio)
#include "test_combocriterio.moc"

// Enter on a focused push button presses it once, in a plain window as in a dialog (where
// Qt's default-button handling must not press it a second time); a tick box is left to
// its own handling.

#include "core/ui/tastoinvio.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

class TestTastoInvio : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { tastoinvio::installa(); }

    void pulsanti_data()
    {
        QTest::addColumn<bool>("dialogo");
        QTest::addColumn<bool>("autoDefault");
        QTest::addColumn<int>("tasto");
        QTest::newRow("window, Return") << false << false << int(Qt::Key_Return);
        QTest::newRow("window, keypad Enter") << false << false << int(Qt::Key_Enter);
        QTest::newRow("dialog, no auto-default") << true << false << int(Qt::Key_Return);
        QTest::newRow("dialog, auto-default") << true << true << int(Qt::Key_Return);
    }
    void pulsanti()
    {
        QFETCH(bool, dialogo);
        QFETCH(bool, autoDefault);
        QFETCH(int, tasto);
        std::unique_ptr<QWidget> w(dialogo ? new QDialog : new QWidget);
        auto* l = new QVBoxLayout(w.get());
        auto* primo = new QPushButton(QStringLiteral("UNO"), w.get());
        auto* secondo = new QPushButton(QStringLiteral("DUE"), w.get());
        auto* spunta = new QCheckBox(QStringLiteral("TRE"), w.get());
        for (QWidget* c : {static_cast<QWidget*>(primo), static_cast<QWidget*>(secondo), static_cast<QWidget*>(spunta)})
            l->addWidget(c);
        primo->setAutoDefault(autoDefault);
        secondo->setAutoDefault(autoDefault);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        QSignalSpy uno(primo, &QPushButton::clicked), due(secondo, &QPushButton::clicked);

        secondo->setFocus();
        QTest::keyClick(secondo, Qt::Key(tasto), tasto == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(due.size(), 1);
        QCOMPARE(uno.size(), 0);

        // A tick box is not ticked by Enter (a dialog may still press its default button).
        spunta->setFocus();
        QTest::keyClick(spunta, Qt::Key_Return);
        QVERIFY(!spunta->isChecked());

        secondo->setEnabled(false);
        primo->setFocus();
        const int prima = int(uno.size());
        QTest::keyClick(primo, Qt::Key(tasto), tasto == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
        QCOMPARE(int(uno.size()), prima + 1);
        QCOMPARE(due.size(), 1);
        // An auto-repeated press does not press again.
        QTest::simulateEvent(primo, true, tasto, Qt::NoModifier, QString(), true);
        QCOMPARE(int(uno.size()), prima + 1);
    }
};

QTEST_MAIN(TestTastoInvio)
#include "test_tastoinvio.moc"

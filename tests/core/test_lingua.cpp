// Qt's own texts in French: the text 24 question offers "Annuler", a yes/no question
// "Oui" and "Non", once the program has installed Qt's translation.

#include "core/testi.h"
#include "core/ui/seams_ui.h"
#include "platform/lingua.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace {

// Asks question `numero` through the program's message boxes; reads the box's buttons
// and answers with the negative one.
QStringList pulsantiDi(int numero, seams::Pulsanti pulsanti, QString* testo)
{
    QStringList visti;
    QTimer t;
    t.setInterval(10);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        t.stop();
        *testo = box->text();
        for (QAbstractButton* b : box->buttons())
            visti << b->text().remove(QLatin1Char('&'));
        box->reject();
    });
    t.start();
    seams::MessaggiQt().domanda(numero, pulsanti);
    return visti;
}

} // namespace

class TestLingua : public QObject {
    Q_OBJECT
private slots:
    void pulsantiInFrancese()
    {
        QVERIFY(lingua::caricaTraduzioniQt());
        QString testo;
        const QStringList okAnnulla = pulsantiDi(24, seams::Pulsanti::OkAnnulla, &testo);
        QCOMPARE(testo, TestoRisorsa(24));
        QVERIFY2(okAnnulla.contains(QStringLiteral("Annuler")), qPrintable(okAnnulla.join(u'|')));
        QVERIFY2(okAnnulla.contains(QStringLiteral("OK")), qPrintable(okAnnulla.join(u'|')));
        const QStringList siNo = pulsantiDi(24, seams::Pulsanti::SiNo, &testo);
        QVERIFY2(siNo.contains(QStringLiteral("Oui")) && siNo.contains(QStringLiteral("Non")),
                 qPrintable(siNo.join(u'|')));
    }
};

QTEST_MAIN(TestLingua)
#include "test_lingua.moc"

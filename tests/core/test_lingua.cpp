// Qt's own texts in French: the text 24 question offers "Annuler", a yes/no question
// "Oui" and "Non", once the program has installed Qt's translation; the file chooser
// calls a folder "Dossier" and writes its dates the French way.

#include "core/testi.h"
#include "core/ui/seams_ui.h"
#include "platform/lingua.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace {

// Asks question `numero` through the program's message boxes; reads the box's buttons
// and answers with the negative one.
QStringList pulsantiDi(int numero, seams::Pulsanti pulsanti, QString* testo)
{
    // domanda does not return until its box is answered, so the reading and the answer come from a
    // timer set up beforehand. It ticks every 10 ms inside the box's own event loop.
    QStringList visti;
    QTimer t;
    t.setInterval(10);
    QObject::connect(&t, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Stopping first keeps a later tick from adding the same buttons to the list again.
        t.stop();
        *testo = box->text();
        // The mnemonic mark is dropped, so a button written "&Annuler" is listed as "Annuler" and
        // compares equal wherever the translation puts the mark.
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
        // The translation has to be in place before the first box is built, because a standard
        // button takes its text when it is created.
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

    void sceltaFileInFrancese()
    {
        QVERIFY(lingua::impostaLingua(QStringLiteral("fr")));
        QCOMPARE(QLocale().language(), QLocale::French);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Sottocartella")));
        QFile f(dir.filePath(QStringLiteral("marchio.jpg")));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("x");
        f.close();
        // The chooser is expected to list the temporary folder, so that becomes the current one
        // while it is open. The earlier path is put back before the comparisons, which may leave
        // the function early.
        const QString prima = QDir::currentPath();
        QDir::setCurrent(dir.path());

        QString tipo, data, atteso;
        QTimer t;
        t.setInterval(20);
        QObject::connect(&t, &QTimer::timeout, [&] {
            auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!d)
                return;
            // The rows are read from the list view of Qt's own dialog; a native chooser has no
            // such child widget.
            auto* vista = d->findChild<QTreeView*>();
            if (!vista || !vista->model())
                return;
            const QAbstractItemModel* m = vista->model();
            for (int r = 0; r < m->rowCount(vista->rootIndex()); ++r) {
                const QModelIndex i = m->index(r, 0, vista->rootIndex());
                if (i.data().toString() == QLatin1String("Sottocartella")) {
                    // In Qt's file model column 0 is the name, 2 the type and 3 the date of the
                    // last change.
                    tipo = m->index(r, 2, vista->rootIndex()).data().toString();
                    data = m->index(r, 3, vista->rootIndex()).data().toString();
                }
            }
            // The model reads the folder in the background, so the first ticks may find no row
            // yet. The dialog stays open until "Sottocartella" has been seen with its type.
            if (tipo.isEmpty())
                return;
            t.stop();
            d->reject();
        });
        t.start();
        seams::SceltaFileQt().apriFile(QStringLiteral("Immagine (*.jpg)|*.jpg|Tutti i File (*.*)|*.*"));
        QDir::setCurrent(prima);
        QCOMPARE(tipo, QStringLiteral("Dossier"));
        // The expected date is written with French named outright, not with the default locale, so
        // it does not depend on impostaLingua having worked.
        atteso = QLocale(QLocale::French)
                     .toString(QFileInfo(dir.filePath(QStringLiteral("Sottocartella"))).lastModified(),
                               QLocale::ShortFormat);
        QCOMPARE(data, atteso);
    }
};

QTEST_MAIN(TestLingua)
#include "test_lingua.moc"

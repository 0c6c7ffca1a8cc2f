// The print commands ended by the user before anything is written, through the program's
// own windows: a command that deleted the earlier document before its question leaves it
// deleted, also after a restart, and nothing beside it; a command that asks first leaves
// the document as it was.

#include "core/modulomain.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "finestre_programma.h"
#include "platform/engine.h"
#include "platform/shell.h"
#include "support/fixture.h"
#include "support/programma_prova.h"
#include "support/scripted_seams.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>

#include <memory>

using seams::Risposta;

namespace {

// The words used in the data rows for an answer to text 24. annullato() compares with kOk alone,
// so a word other than "ok" in a row counts as Cancel.
const char* const kAnnulla = "annulla";
const char* const kOk = "ok";

// Clicks the button `nome` of a dialog the modal executor hands to the test.
void clic(QDialog* d, const char* nome)
{
    // The button is looked up by object name, at any depth of the dialog. QVERIFY2 leaves only
    // this helper, before a null pointer would be used; the action that called it goes on with its
    // next step and the test is marked failed.
    auto* b = d->findChild<QPushButton*>(QString::fromLatin1(nome));
    QVERIFY2(b, nome);
    b->click();
}

// Picks the first real entry of the dialog's list `nome` (entry 0 is the empty one).
void scegli(QDialog* d, const char* nome)
{
    // A count of 1 means the list holds nothing but its empty entry, so index 1 would not exist.
    // Setting the index emits currentIndexChanged, and the dialog sees the choice before the print
    // button is clicked.
    auto* c = d->findChild<QComboBox*>(QString::fromLatin1(nome));
    QVERIFY2(c && c->count() > 1, nome);
    c->setCurrentIndex(1);
}

} // namespace

// One row is one life of the program: start, earlier document put in place, command ended by the
// user, folder checked, restart, folder checked again. The fixture folder is shared by the rows,
// so a row has to leave STAMPE and the table LISTA empty for the next one.
class TestAnnullamenti : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // The program folder built once in initTestCase() and started again by each row.
    QString cartella;
    // Scripted answers and dialog actions, made new for each row so that no answer left over from
    // one row can serve the next.
    std::unique_ptr<SeamsDiProva> s;

private slots:
    // buildFixture() gives an empty path when it fails; the check stops the run here instead of
    // letting the rows start on a folder that is not there.
    void initTestCase()
    {
        cartella = buildFixture(dir, 10);
        QVERIFY(!cartella.isEmpty());
    }
    // Runs before each data row. The seams and the window registrations must be in place before
    // annullato() calls Main().
    void init()
    {
        nessunaFinestra();
        // A fixed reader path, so the print commands do not depend on what is installed on the
        // machine running the test.
        shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf"));
        s = std::make_unique<SeamsDiProva>();
        registraFinestreProgramma();
    }
    // The program is closed while the scripted seams still exist; only then are they dropped and
    // the reader override taken back.
    void cleanup()
    {
        chiudiProgramma();
        s.reset();
        shell::setPdfReaderOverride(std::nullopt);
    }

    void annullato_data()
    {
        QTest::addColumn<QString>("comando");
        QTest::addColumn<QString>("documento");
        QTest::addColumn<QStringList>("risposte"); // to text 24, in turn
        QTest::addColumn<bool>("resta");           // the document is still there

        const QStringList annulla{kAnnulla}, okAnnulla{kOk, kAnnulla};
        // The first word of the command picks the menu entry or button; the words after it are
        // steps in the print-layout dialog. "paese cmdAvanti cmdChiudi" gives the command "paese"
        // and the steps cmdAvanti, then cmdChiudi.
        QTest::newRow("list print, Cancel") << "lista"
                                            << "RicercaZT.PDF" << annulla << false;
        QTest::newRow("labels: PROCHAIN, IMPRIMER, Cancel") << "etichette"
                                                            << "Bindellini.PDF" << annulla << false;
        QTest::newRow("country, Cancel") << "paese"
                                         << "RicercaZT.PDF" << annulla << false;
        QTest::newRow("country, OK, layout closed with FERMER") << "paese cmdChiudi"
                                                                << "RicercaZT.PDF" << QStringList{kOk} << false;
        QTest::newRow("country, OK, layout closed with Escape") << "paese Escape"
                                                                << "RicercaZT.PDF" << QStringList{kOk} << false;
        // Text 24 comes twice here: OK lets the command go on to the layout dialog, Cancel answers
        // the question that PROCHAIN brings up, and FERMER then closes the dialog.
        QTest::newRow("country, OK, PROCHAIN and Cancel, then FERMER") << "paese cmdAvanti cmdChiudi"
                                                                       << "RicercaZT.PDF" << okAnnulla << false;
        QTest::newRow("one machine, Cancel") << "duplicatrice"
                                             << "VedozedadaG.pdf" << annulla << false;
        // These ask before they delete: Cancel leaves the document.
        QTest::newRow("car guide, Cancel") << "guida"
                                           << "RicercaZT.PDF" << annulla << true;
        QTest::newRow("accessories, Cancel") << "accessori"
                                             << "VedozedadaG.pdf" << annulla << true;
        // With no answers listed, the layout dialog has to close before text 24 is asked at all.
        QTest::newRow("complete catalogue, layout closed with FERMER") << "catalogo cmdChiudi"
                                                                       << "CatalogoZT.PDF" << QStringList() << true;
        QTest::newRow("complete catalogue, PROCHAIN and Cancel, then FERMER") << "catalogo cmdAvanti cmdChiudi"
                                                                              << "CatalogoZT.PDF" << annulla << true;
    }

    // Runs one row. All preparation, meaning the earlier document, the answers and the dialog
    // actions, comes before the trigger, because the command runs through its modal dialogs inside
    // that one call.
    void annullato()
    {
        QFETCH(QString, comando);
        QFETCH(QString, documento);
        QFETCH(QStringList, risposte);
        QFETCH(bool, resta);

        QVERIFY(Main(cartella));
        Principale* p = Principale::istanza();
        QVERIFY(p);
        const QDir stampe(cartella + QStringLiteral("/STAMPE"));
        const QString pdf = stampe.filePath(documento);
        {
            // The inner block closes the file before the command runs, so the text is on disk and
            // no open handle is left on a document that may be deleted.
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("%PDF-1.4 the earlier document\n");
        }
        // Answers are taken in the order they are queued, so the order in the row is the order of
        // the questions.
        for (const QString& r : risposte)
            s->messaggi.risposta(24, r == QLatin1String(kOk) ? Risposta::Ok : Risposta::Annulla);

        // The print-layout dialog's buttons, in the order the row names them.
        const QStringList passi = comando.split(u' ').mid(1);
        // The list of steps is captured by value, since the action is stored in the seams object
        // and outlives this function. Actions are registered for every row alike; one whose dialog
        // does not open is simply not used.
        s->modali.azioni[QStringLiteral("frmComparativi2")] = [passi](QDialog* d) {
            for (const QString& passo : passi) {
                // Escape is a key and not a button, so it cannot go through clic().
                if (passo == QLatin1String("Escape"))
                    QTest::keyClick(d, Qt::Key_Escape);
                else
                    clic(d, qPrintable(passo));
            }
        };
        s->modali.azioni[QStringLiteral("StampaPaese")] = [](QDialog* d) {
            scegli(d, "CPaesi");
            clic(d, "PStampa");
        };
        s->modali.azioni[QStringLiteral("frmScDuplicatrice")] = [](QDialog* d) {
            scegli(d, "CDuplicatrici");
            clic(d, "PStampa");
        };
        // On the labels row these two dialogs are the PROCHAIN and IMPRIMER steps that lead to the
        // question.
        s->modali.azioni[QStringLiteral("Comparativi")] = [](QDialog* d) { clic(d, "PAvanti"); };
        s->modali.azioni[QStringLiteral("Margini")] = [](QDialog* d) { clic(d, "PStampa"); };

        const QString c = comando.section(u' ', 0, 0);
        if (c == QLatin1String("lista") || c == QLatin1String("etichette")) {
            // The list window needs a ticked entry to print. It is inserted after Main(), which
            // has opened the catalogue, and before the window is opened.
            QVERIFY(dbCatalogo->execute(QStringLiteral("INSERT INTO LISTA ( PROFILO, MARCA, IDCATEGORIACAT, "
                                                       "SELEZIONATO ) VALUES ( 'PROVA', 'PROVA', 1, 1 )")));
            p->MListaPers->trigger();
            // Looked up only after the trigger, which is what creates or shows the window.
            auto* lista = p->findChild<QWidget*>(QString::fromLatin1(finestre::ListaPers));
            QVERIFY(lista);
            auto* b = lista->findChild<QPushButton*>(c == QLatin1String("lista") ? QStringLiteral("PStampa")
                                                                                 : QStringLiteral("PBindellini"));
            QVERIFY(b);
            b->click();
        } else if (c == QLatin1String("paese")) {
            p->MPaese->trigger();
        } else if (c == QLatin1String("duplicatrice")) {
            p->MStampaDuplicatrice->trigger();
        } else if (c == QLatin1String("guida")) {
            p->MGuidaAuto->trigger();
        } else if (c == QLatin1String("accessori")) {
            p->MStampaAccessori->trigger();
        } else {
            p->MGenera->trigger();
        }
        // Two sides of one check: no message came that the row did not script, and below, no
        // scripted answer was left unused because its question never came.
        QCOMPARE(s->messaggi.inattese, 0);
        QVERIFY(s->messaggi.copione.isEmpty());
        QVERIFY(s->avviatore.documenti.isEmpty()); // nothing was generated
        // The folder must hold exactly the earlier document or nothing. The listing includes
        // hidden and system entries, so a work file left beside the document fails the test too.
        const QStringList attesi = resta ? QStringList{documento} : QStringList();
        const auto elenco = [&stampe] {
            return stampe.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        };
        QCOMPARE(elenco(), attesi);

        // The program ended and started again: nothing comes back.
        chiudiProgramma();
        // Only the data part of the start-up is run again. It must let the program continue, and
        // it gives back the open catalogue that the DELETE below uses.
        QCOMPARE(AvvioDati(cartella), EsitoAvvio::Continua);
        QCOMPARE(elenco(), attesi);
        if (c == QLatin1String("lista") || c == QLatin1String("etichette"))
            QVERIFY(dbCatalogo->execute(QStringLiteral("DELETE FROM LISTA")));
        // Clears the document of the rows that keep it; where it is already gone, remove() just
        // returns false.
        QFile::remove(pdf);
    }
};

QTEST_MAIN(TestAnnullamenti)
#include "test_annullamenti.moc"

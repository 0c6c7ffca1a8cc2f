// The key labels from the personal list's first dialog to the opened sheet, on the
// demonstration catalogue through the real PDF kit: the sheet read back with poppler.

#include "core/modulomain.h"
#include "core/ui/finestre.h"
#include "personal_list/ui/comparativi.h"
#include "personal_list/ui/etichette.h"
#include "personal_list/ui/generabindellini.h"
#include "personal_list/ui/listapers.h"
#include "personal_list/ui/margini.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "support/fixture.h"
#include "support/parole_pdf.h"
#include "support/scripted_seams.h"

#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>

using seams::Risposta;

namespace {

// Waits up to 10 s for the start and 60 s for the end. Either timeout gives an empty array, so a
// check for expected text in the output fails instead of hanging.
QByteArray esegui(const QString& programma, const QStringList& argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000))
        return {};
    return p.readAllStandardOutput();
}

// Page points from kit drawing units (1.015 to a pixel, 150 pixels to the inch).
double punti(double unita) { return unita / 1.015 * 72.0 / 150.0; }

} // namespace

// One test slot walks the whole chain: it fills the list, scripts the three dialogs, lets the kit
// write the PDF, then compares every word's page and position with a hand-written table. Positions
// are in kit units, turned into points by punti().
class TestBindelliniPdf : public QObject {
    Q_OBJECT

private slots:
    void init() { shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf")); }
    void cleanup()
    {
        // Qt Test runs this even after a failed check, so a broken run leaves neither windows nor
        // an open catalogue to the next. The windows are reset while the data is still open.
        finestre::azzera();
        ChiudiDati();
        shell::setPdfReaderOverride(std::nullopt);
    }

    void dallaSceltaAlFoglio()
    {
        SeamsDiProva s;
        QTemporaryDir dir;
        const QString cartella = buildFixture(dir, 60, true);
        QVERIFY(!cartella.isEmpty());
        QCOMPARE(AvvioDati(cartella), EsitoAvvio::Continua);
        // Nine entries of the cylinder keys ticked, each with a hook number.
        QVERIFY(dbCatalogo->execute(
            QStringLiteral("INSERT INTO LISTA (PROFILO, MARCA, IDCATEGORIACAT, CODICE, SELEZIONATO) "
                           "SELECT TOP 9 PROFILO, MARCA, IDCATEGORIACAT, 'H' & IDPROFILO, TRUE FROM QCATEGORIECAT "
                           "WHERE IDCATEGORIACAT = 1 ORDER BY IDPROFILO")));
        // Comes before the modale() calls below, which look the dialogs up by name.
        etichette::registraFinestreEtichette();

        auto* scelta = qobject_cast<Comparativi*>(finestre::modale(QString::fromLatin1(listapers::Comparativi)));
        QVERIFY(scelta);
        QCOMPARE(scelta->LComp->count(), 12);
        QCOMPARE(scelta->LComp->item(0)->text(), QStringLiteral("SILCA"));
        QCOMPARE(scelta->LComp->item(3)->text(), QStringLiteral("KLAVO"));
        // Two firms are ticked before anything is shown; their count must arrive as NCmp 2 once
        // the chain has run.
        scelta->LComp->item(0)->setCheckState(Qt::Checked);
        scelta->LComp->item(3)->setCheckState(Qt::Checked);
        auto* margini = qobject_cast<Margini*>(finestre::modale(QString::fromLatin1(etichette::Margini)));
        QVERIFY(margini);

        // Each action runs when the dialog of that name is shown, and its click leads to the next
        // dialog. All three must be in place before mostraModale().
        s.modali.azioni.insert(QStringLiteral("Comparativi"), [scelta](QDialog*) { scelta->PAvanti->click(); });
        s.modali.azioni.insert(QStringLiteral("Margini"), [margini](QDialog*) {
            margini->MargineSx->setText(QStringLiteral("10"));
            margini->MargineSup->setText(QStringLiteral("5"));
            margini->PStampa->click();
        });
        // The labels are produced while this dialog is up, so the wait keeps the event loop
        // turning until it hides itself, for 30 s at most.
        s.modali.azioni.insert(QStringLiteral("GeneraBindellini"), [](QDialog* d) {
            d->show();
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 30000);
        });
        s.messaggi.risposta(24, Risposta::Ok);
        // Drives the whole chain and returns after the last dialog, so the PDF can be read from
        // here on.
        scelta->mostraModale();

        QCOMPARE(s.modali.mostrate, (QStringList{"Comparativi", "Margini", "GeneraBindellini"}));
        const QString pdf = cartella + QStringLiteral("/STAMPE/Bindellini.PDF");
        QCOMPARE(s.avviatore.documenti.size(), 1);
        QCOMPARE(s.avviatore.documenti[0].programma, pdf);
        QCOMPARE(etichette::generaBindellini()->NCmp, qint16(2));

        const QString info = QString::fromUtf8(esegui(QStringLiteral("pdfinfo"), {pdf}));
        // Nine labels at seven to a page make two pages. An eighth column would end at 61 + 8 *
        // 234 = 1933 units, past the page's width of about 1784.
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n"))), qPrintable(info));
        // At 150 pixels to the inch this is 1758 x 1239 pixels, as 1758 * 72 / 150 = 843.84.
        QVERIFY2(info.contains(QLatin1String("843.84 x 594.72 pts")), qPrintable(info));
        // Read back: the brands across the pages, then each label's codes and hook number
        // where the layout puts them (kit units converted to points).
        const QVector<ParolaPdf> w = paroleDelPdf(pdf);
        // The same code or hook number stands on several labels (H12 on three), so a word is found
        // by page and column too. The range is half-open: a word starting on a column's edge
        // belongs to the column on its right.
        auto trova = [&w](int pagina, const QString& testo, double xMin, double xMax) {
            for (const ParolaPdf& p : w)
                if (p.pagina == pagina && p.testo == testo && p.xMin >= xMin && p.xMin < xMax)
                    return p;
            // The page of this placeholder matches neither 1 nor 2, and its negative position
            // fails the x checks.
            return ParolaPdf{QString(), -1, -1, -1, -1, 0};
        };
        const QStringList marche[2] = {{"BORGHI", "BORGHI", "DELTA", "QUADRA", "QUADRA", "QUADRA", "URBIS"},
                                       {"URBIS", "VEGA"}};
        // Label by label: its page, column, codes (firm, code) and hook number.
        struct Etichetta {
            // codici is a flat list of firm and code in turn, so its size is even, and the loop
            // below steps by two.
            int pagina, colonna;
            QStringList codici;
            QString gancio;
        };
        // A ticked firm without a code for the key takes up no line: in column 4 of page 1 KLAVO
        // stands on the first code line.
        const Etichetta etichette[] = {
            {1, 0, {"SILCA", "SL177", "KLAVO", "K114"}, "H12"},
            {1, 1, {"SILCA", "SL184"}, "H13"},
            {1, 2, {"SILCA", "SL128"}, "H5"},
            {1, 3, {"SILCA", "SL177", "KLAVO", "K114"}, "H12"},
            {1, 4, {"KLAVO", "K121"}, "H14"},
            {1, 5, {"SILCA", "SL184"}, "H13"},
            {1, 6, {"SILCA", "SL177", "KLAVO", "K114"}, "H12"},
            {2, 0, {"SILCA", "SL184"}, "H13"},
            {2, 1, {"SILCA", "SL128"}, "H5"},
        };
        // The first code line: below the two pictures of the cylinder keys (all of one size).
        auto misura = [](const QString& dove, const char* nome) {
            // An unreadable picture gives an invalid size, caught below before the heights are
            // used.
            return QImageReader(files::fileIn(dove, QLatin1String(nome))).size();
        };
        const QSize fronte = misura(PercorsoFront, "1009.jpg");
        const QSize profilo = misura(PercorsoProfili, "CY008.jpg");
        QVERIFY(fronte.isValid() && profilo.isValid());
        // A second pair of pictures must have the same total height, since one primaRiga serves
        // all the labels.
        QCOMPARE(misura(PercorsoFront, "1004.jpg").height() + misura(PercorsoProfili, "CY003.jpg").height(),
                 fronte.height() + profilo.height());
        // Rounded to a whole kit unit before the conversion: heights adding up to 200 would give
        // 243 * 1.015 + 30 = 276.6, so 277 units or about 131 points.
        const double primaRiga = punti(std::nearbyint((43 + fronte.height() + profilo.height()) * 1.015 + 30));
        for (const Etichetta& e : etichette) {
            // Columns are 234 units wide from 61: column 0 covers 61 to 295, column 6 covers 1465
            // to 1699.
            const int X0 = 61 + e.colonna * 234;
            const QString dove = QStringLiteral("page %1 column %2").arg(e.pagina).arg(e.colonna);
            const ParolaPdf marca = trova(e.pagina, marche[e.pagina - 1][e.colonna], punti(X0), punti(X0 + 234));
            QVERIFY2(marca.pagina == e.pagina, qPrintable(dove));
            QVERIFY2(qAbs(marca.yMin - punti(32)) < 0.6, qPrintable(dove));
            double y = primaRiga;
            for (int k = 0; k < e.codici.size(); k += 2) {
                const ParolaPdf ditta = trova(e.pagina, e.codici[k], punti(X0), punti(X0 + 234));
                const ParolaPdf codice = trova(e.pagina, e.codici[k + 1], punti(X0), punti(X0 + 234));
                // The firm starts 40 units into the label and the code at 117, its middle.
                QVERIFY2(qAbs(ditta.xMin - punti(X0 + 40)) < 0.05 && qAbs(codice.xMin - punti(X0 + 117)) < 0.05,
                         qPrintable(dove));
                QVERIFY2(qAbs(ditta.yMin - y) < 0.6 && qAbs(codice.yMin - y) < 0.6, qPrintable(dove));
                // Fifteen pixels, or 7.2 points, a line. After the loop y is the line below the
                // last code, where the hook number is expected, so it sits lower on labels with
                // two codes.
                y += punti(15 * 1.015);
            }
            const ParolaPdf gancio = trova(e.pagina, e.gancio, punti(X0), punti(X0 + 234));
            QVERIFY2(gancio.pagina == e.pagina, qPrintable(dove));
            // In the band right below the codes, centred on the label.
            QVERIFY2(gancio.yMin > y - 0.5 && gancio.yMin < y + punti(20), qPrintable(dove));
            QVERIFY2(qAbs((gancio.xMin + gancio.xMax) / 2 - punti(X0 + 117)) < 1.0, qPrintable(dove));
        }
        // Nothing else on the sheet: brands, firms with their colons, codes, hook numbers.
        QCOMPARE(w.size(), 9 + 1 + 12 * 3 + 9);
        // A picture of page 1 for a look: VOSTREL_BINDELLINI_PNG=/tmp/foglio (writes foglio.png).
        const QByteArray png = qgetenv("VOSTREL_BINDELLINI_PNG");
        // With -singlefile the tool adds the extension but no page number. The outcome of the run
        // is ignored, so the picture has no bearing on the test's result.
        if (!png.isEmpty())
            esegui(QStringLiteral("pdftoppm"),
                   {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"), QStringLiteral("-f"),
                    QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                    QString::fromLocal8Bit(png)});
    }
};

// Supplies the main function with the application object that the dialogs need. The moc file is
// included below because the Q_OBJECT class is defined in this source.
QTEST_MAIN(TestBindelliniPdf)
#include "test_bindellini_pdf.moc"

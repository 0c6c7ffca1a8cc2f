// The guides and the complete catalogue of the demonstration catalogue, written through
// the real PDF kit with the main window's hand-off texts, and read back with poppler:
// the side-column headings, the page numbers against the pages' places, and the
// index pointing at pages that show its codes.

#include "core/modulomain.h"
#include "core/testi.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "generator/generazione.h"
#include "generator/ui/comparativi2.h"
#include "generator/ui/genera.h"
#include "generator/ui/registrazione.h"
#include "platform/engine.h"
#include "platform/pdfkit.h"
#include "support/esito_prova.h"
#include "support/fixture.h"
#include "support/parole_pdf.h"
#include "support/scripted_seams.h"

#include <QCheckBox>
#include <QDir>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

struct Parola {
    QString testo;
    double x = 0, y = 0; // top-left in page pixels (150 per inch)
};
struct Pagina {
    QVector<Parola> parole;
    QString testo; // the words in reading order, separated by blanks
    bool ha(const QString& t) const { return (u' ' + testo + u' ').contains(u' ' + t + u' '); }
};

// The document's pages read back, word boxes in page pixels (150 per inch).
QVector<Pagina> leggiPdf(const QString& pdf)
{
    QVector<Pagina> pagine;
    for (const QVector<ParolaPdf>& lette : pagineDelPdf(pdf)) {
        Pagina pg;
        QStringList testi;
        for (const ParolaPdf& w : lette) {
            pg.parole.push_back({w.testo, w.xMin * 150 / 72, w.yMin * 150 / 72});
            testi << w.testo;
        }
        pg.testo = testi.join(u' ');
        pagine.push_back(pg);
    }
    return pagine;
}

} // namespace

class TestGuideE2e : public QObject {
    Q_OBJECT

    QTemporaryDir cartella;
    SeamsDiProva* seams = nullptr;
    Genera* genera = nullptr;

    QString documento(const QString& nome) const { return cartella.path() + QStringLiteral("/STAMPE/") + nome; }

    // What every document must satisfy. Returns the first index page (0-based).
    int verificaDocumento(const QVector<Pagina>& pagine)
    {
        // Every page that carries any text carries its own number, at the top of its
        // side column or in its footer.
        for (int i = 0; i < pagine.size(); ++i) {
            const Pagina& pg = pagine[i];
            if (pg.parole.isEmpty())
                continue;
            bool numerata = false;
            for (const Parola& w : pg.parole)
                numerata |= w.testo == QString::number(i + 1) && (w.y < 200 || w.y > 1590);
            if (!numerata)
                qWarning().noquote() << "page" << i + 1 << "without its number:" << pg.testo.left(300);
            if (!numerata)
                return -1;
        }
        // The index closes the document.
        int primaIndice = pagine.size();
        while (primaIndice > 0 && pagine[primaIndice - 1].ha(QStringLiteral("INDEX")))
            --primaIndice;
        if (primaIndice == pagine.size())
            return -1;
        for (int i = 0; i < primaIndice; ++i)
            if (pagine[i].ha(QStringLiteral("REF.")))
                return -1;

        // INDICE lists pages before the index; each of its codes is in the index; a
        // code that some catalogue or guide page shows is shown on the page the index
        // names (its side column) or on the guide page facing it.
        VO_VALORE_O(auto db, db::Database::open(PercorsoDB), -1);
        auto rs = db->openRecordset(QStringLiteral("SELECT DISTINCT PROFILO, PAG FROM INDICE WHERE PAG <> 0"));
        QString testoIndice;
        for (int i = primaIndice; i < pagine.size(); ++i)
            testoIndice += u' ' + pagine[i].testo;
        testoIndice += u' ';
        int coppie = 0, mostrate = 0;
        for (; rs && !rs->eof(); rs->moveNext()) {
            const QString profilo = rs->value(0).toString();
            const int pag = rs->value(1).toInt();
            ++coppie;
            if (pag < 1 || pag > primaIndice || !testoIndice.contains(u' ' + profilo + u' ')) {
                qWarning().noquote() << "index pair" << profilo << pag;
                return -1;
            }
            bool altrove = false;
            for (int i = 0; i < primaIndice; ++i)
                altrove |= pagine[i].ha(profilo);
            if (!altrove)
                continue;
            if (!pagine[pag - 1].ha(profilo) && !(pag < primaIndice && pagine[pag].ha(profilo))) {
                qWarning().noquote() << profilo << "not on page" << pag;
                return -1;
            }
            ++mostrate;
        }
        qInfo().noquote() << pagine.size() << "pages," << pagine.size() - primaIndice << "index pages," << coppie
                          << "index pairs," << mostrate << "checked on their pages";
        if (coppie == 0)
            return -1;
        return primaIndice;
    }

    int conta(const QVector<Pagina>& pagine, int fine, const QString& testo)
    {
        int n = 0;
        for (int i = 0; i < fine; ++i)
            n += pagine[i].testo.contains(testo);
        return n;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(!buildFixture(cartella, 60, true).isEmpty());
        QVERIFY(QDir(cartella.path()).mkpath(QStringLiteral("STAMPE")));
        ImpostaPercorsi(cartella.path());
        TitoloIndice = TestoRisorsa(116); // as start-up sets it
        seams = new SeamsDiProva;
        registraFinestreGeneratore();
        genera = qobject_cast<Genera*>(finestre::genera());
        QVERIFY(genera);
        genera->generazione().impostaKit(pdfkit::makeHaruPdfKit());
        seams->modali.azioni.insert(QStringLiteral("Genera"), [](QDialog* d) {
            d->show();
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 120000);
        });
    }
    void cleanupTestCase()
    {
        finestre::azzera();
        delete seams;
        ChiudiDati();
    }

    // The three guides of the main window, with its hand-off texts.
    void guide_data()
    {
        QTest::addColumn<QString>("guida");
        QTest::newRow("car") << "car";
        QTest::newRow("cylinder") << "cylinder";
        QTest::newRow("transponder") << "transponder";
    }
    void guide()
    {
        QFETCH(QString, guida);
        QFile::remove(documento(QStringLiteral("RicercaZT.PDF")));
        genera->NomePDF = QStringLiteral("RicercaZT.PDF");
        qint16 tipo = 0;
        if (guida == QLatin1String("car")) {
            genera->QuerySQL = consegne::guidaAutoQuerySQL();
            genera->QuerySQL2 = consegne::guidaAutoQuerySQL2();
        } else if (guida == QLatin1String("cylinder")) {
            genera->QuerySQL = consegne::guidaCilindroQuerySQL();
            tipo = 2;
        } else {
            genera->SoloTransponder = true;
            genera->QuerySQL_Trans = consegne::guidaTransponderQuerySQL_Trans();
        }
        genera->OpenForm(tipo);
        if (const QString copia = qEnvironmentVariable("VOSTREL_KEEP_PDF"); !copia.isEmpty())
            QFile::copy(documento(QStringLiteral("RicercaZT.PDF")), copia + u'_' + guida + QStringLiteral(".pdf"));
        const QVector<Pagina> pagine = leggiPdf(documento(QStringLiteral("RicercaZT.PDF")));
        QVERIFY(!pagine.isEmpty());
        const int indice = verificaDocumento(pagine);
        QVERIFY(indice > 0);
        if (guida == QLatin1String("cylinder")) {
            // Fixed columns on every catalogue page; the fitting brands follow where room is left.
            QVERIFY(conta(pagine, indice, QStringLiteral("CROSS REFERENCE :")) > 0);
            QVERIFY(conta(pagine, indice, QStringLiteral("TO FIT :")) > 0);
            QCOMPARE(conta(pagine, indice, QStringLiteral("For: Year")), 0);
        } else {
            // Guide pages face the vehicle pages; the car guide's category 9 has the
            // brands' side column.
            QVERIFY(conta(pagine, indice, QStringLiteral("For:")) > 0);
            QCOMPARE(conta(pagine, indice, QStringLiteral("TO FIT :")) > 0, guida == QLatin1String("car"));
            if (guida == QLatin1String("car")) {
                // Models whose names begin with a digit, a capital and a small letter.
                QSet<QChar> iniziali;
                for (int i = 0; i < indice; ++i)
                    if (pagine[i].ha(QStringLiteral("For:")))
                        for (const char* m : {"300", "9.0", "Ardea", "Cirro", "eAquila", "pedina", "iGrifo", "xLine"})
                            if (pagine[i].ha(QString::fromLatin1(m)))
                                iniziali.insert(QChar::fromLatin1(m[0]).isDigit()   ? u'0'
                                                : QChar::fromLatin1(m[0]).isUpper() ? u'A'
                                                                                    : u'a');
                QCOMPARE(iniziali.size(), 3);
            }
            QCOMPARE(conta(pagine, indice, QStringLiteral("CROSS REFERENCE")), 0);
        }
    }

    // The complete catalogue through the print-layout dialog, in both layouts: the
    // brands' side column, or "CODE" and two chosen firms.
    void catalogoCompleto_data()
    {
        QTest::addColumn<bool>("confronto");
        QTest::newRow("substitute brands") << false;
        QTest::newRow("comparative list") << true;
    }
    void catalogoCompleto()
    {
        QFETCH(bool, confronto);
        PercorsoAcrobat = QStringLiteral("/usr/bin/lettore-pdf");
        auto* dialogo = qobject_cast<FrmComparativi2*>(finestre::comparativi2());
        QVERIFY(dialogo);
        dialogo->Carb = 0;
        dialogo->QuerySQL = consegne::catalogoQuerySQL();
        dialogo->QuerySQL2 = consegne::catalogoQuerySQL2();
        dialogo->QuerySQL_Trans = consegne::catalogoQuerySQL_Trans();
        dialogo->NomePDF = QStringLiteral("CatalogoZT.PDF");
        seams->messaggi.risposta(24, seams::Risposta::Ok);
        seams->modali.azioni.insert(QStringLiteral("frmComparativi2"), [dialogo, confronto](QDialog* d) {
            d->show();
            if (confronto) {
                dialogo->optComp->click();
                for (const char* ditta : {"SILCA", "J M A"}) {
                    const auto trovate = dialogo->LComp->findItems(QString::fromLatin1(ditta), Qt::MatchExactly);
                    QVERIFY(!trovate.isEmpty());
                    dialogo->LComp->setCurrentItem(trovate.first());
                    dialogo->cmdAdd->click();
                }
                dialogo->chkCod->click();
            }
            dialogo->cmdAvanti->click();
        });
        dialogo->Activate();
        // A copy to look at, when asked for.
        const QString copia = qEnvironmentVariable("VOSTREL_KEEP_PDF");
        if (!copia.isEmpty())
            QFile::copy(documento(QStringLiteral("CatalogoZT.PDF")), copia + (confronto ? "_1.pdf" : "_0.pdf"));

        const QVector<Pagina> pagine = leggiPdf(documento(QStringLiteral("CatalogoZT.PDF")));
        QVERIFY(!pagine.isEmpty());
        const int indice = verificaDocumento(pagine);
        QVERIFY(indice > 0);
        QVERIFY(conta(pagine, indice, QStringLiteral("For:")) > 0);
        if (confronto) {
            QVERIFY(conta(pagine, indice, QStringLiteral("CROSS REFERENCE :")) > 0);
            QVERIFY(conta(pagine, indice, QStringLiteral(" CODE ")) > 0);
            QCOMPARE(conta(pagine, indice, QStringLiteral("TO FIT :")), 0);
        } else {
            QVERIFY(conta(pagine, indice, QStringLiteral("TO FIT :")) > 0);
            QCOMPARE(conta(pagine, indice, QStringLiteral("CROSS REFERENCE")), 0);
        }
    }
};

QTEST_MAIN(TestGuideE2e)
#include "test_guide_e2e.moc"

// The generator window Genera and its run: the order of the run, the hand-off and its
// reset, the transponder-only start, the failure paths, the progress window, and a
// whole run through the real PDF kit.

#include "core/modulomain.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "generator/generazione.h"
#include "generator/ui/comparativi2.h"
#include "generator/ui/genera.h"
#include "generator/ui/registrazione.h"
#include "platform/engine.h"
#include "platform/pdfkit_recording.h"
#include "stampa_prova.h"
#include "support/esito_prova.h"
#include "support/fixture.h"
#include "support/scripted_seams.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

using generator::Generazione;

namespace {

// A recording kit whose engine, document start and document end can be made to fail.
class KitDiProva : public pdfkit::RecordingPdfKit {
public:
    bool inizio = true;
    bool fine = true;
    bool BeginDoc(const QString& f, int s) override { return RecordingPdfKit::BeginDoc(f, s) && inizio; }
    bool EndDoc() override { return RecordingPdfKit::EndDoc() && fine; }
};

// A small catalogue: the firms of the profiles, a print source with the columns every
// print query carries, and the run's work tables and action queries as the catalogue
// has them. Profile ZZ9 belongs to firm 14 (never printed); the vehicle row without a
// car make is passed over.
bool creaCatalogo(const QString& percorso)
{
    // QCOMPARATIVI becomes a plain table, so that the test chooses the firms it lists;
    // STAMPA stands for the print query the window builds, with rows set by hand.
    auto db = prova::nuovoCatalogo(percorso, {QStringLiteral("QCOMPARATIVI")});
    if (!db || !prova::creaTabella(*db, QStringLiteral("QCOMPARATIVI"), QStringLiteral("DITTA:T50 ORDINE:L"))
        || !creaStampa(*db))
        return false;
    const char* const righe[] = {
        "INSERT INTO QCOMPARATIVI VALUES ('Silca', 1)",
        "INSERT INTO QCOMPARATIVI VALUES ('Jma', 2)",
        "INSERT INTO PROFILI ( IDPROFILO, PROFILO, IDDITTA ) VALUES (1, 'AB1', 1)",
        "INSERT INTO PROFILI ( IDPROFILO, PROFILO, IDDITTA ) VALUES (2, 'AB2', 1)",
        "INSERT INTO PROFILI ( IDPROFILO, PROFILO, IDDITTA ) VALUES (3, 'ZZ9', 14)",
        "INSERT INTO PROFILI ( IDPROFILO, PROFILO, IDDITTA ) VALUES (4, 'FT1', 1)",
        "INSERT INTO STAMPA VALUES (1, 1, 'CYLINDRE', 'AB1', 10, 'B', 3, 1, 1, 1, 'AB1', 'ABUS', NULL)",
        "INSERT INTO STAMPA VALUES (2, 1, 'CYLINDRE', 'AB2', 10, 'B', 3, 1, 1, 2, 'AB2', 'ABUS', NULL)",
        "INSERT INTO STAMPA VALUES (3, 1, 'CYLINDRE', 'ZZ9', 11, 'B', 3, 1, 1, 1, 'ZZ9', 'ABUS', NULL)",
        "INSERT INTO STAMPA VALUES (4, 2, 'AUTO', 'FT1', 12, 'B', 3, 1, 2, 1, 'FT1', 'ABUS', 'FIAT')",
        "INSERT INTO STAMPA VALUES (4, 2, 'AUTO', 'FT1', 12, 'B', 3, 1, 2, 1, 'FT1', 'ABUS', '')",
    };
    for (const char* sql : righe)
        if (!db->execute(QString::fromLatin1(sql)))
            return false;
    return true;
}

const QString kOrdinarie = QStringLiteral("SELECT * FROM STAMPA WHERE IDCATEGORIACAT = 1");
const QString kVeicoli = QStringLiteral("SELECT * FROM STAMPA WHERE IDCATEGORIACAT = 2");

int conta(const QString& sql)
{
    VO_VALORE_O(auto db, db::Database::open(PercorsoDB), {});
    auto rs = db ? db->openRecordset(sql) : nullptr;
    if (!rs)
        return -1;
    if (!rs->eof())
        rs->moveLast();
    return rs->recordCount();
}

} // namespace

class TestGenera : public QObject {
    Q_OBJECT

    QTemporaryDir* cartella = nullptr;
    SeamsDiProva* seams = nullptr;
    KitDiProva* kit = nullptr; // owned by the run
    Genera* genera = nullptr;
    QStringList diario;       // what the scripted stages saw
    int righeDaPreparare = 2; // rows the scripted data stage puts on the page
    int copertine = 0;        // pages the scripted covers write
    std::function<void()> durantePagine;

    QString documento(const QString& nome) const { return cartella->path() + QStringLiteral("/STAMPE/") + nome; }

    // The generator's modal show in a test: the window is shown and the event loop runs
    // until the run hides it again.
    void attendiFineRun()
    {
        seams->modali.azioni.insert(QStringLiteral("Genera"), [this](QDialog* d) {
            diario << QStringLiteral("mostra tmrMain=%1/%2 LMsg=%3 LAttendere=%4 PB1=%5")
                          .arg(genera->tmrMain->isActive())
                          .arg(genera->tmrMain->interval())
                          .arg(genera->LMsg->text(), genera->LAttendere->text())
                          .arg(genera->PB1->value());
            d->show();
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 20000);
        });
    }

    // Scripted stages: each writes down what it saw of the run state.
    void stadiScriptati()
    {
        generator::Stadi& s = genera->generazione().stadi;
        s.PreparaDatiCatalogo = [this](Generazione& g) {
            diario << QStringLiteral("Prepara NumPagina=%1 PaginaPerCategoria=%2 QuerySQL=[%3] QuerySQL2=[%4]")
                          .arg(g.NumPagina)
                          .arg(g.PaginaPerCategoria)
                          .arg(g.QuerySQL, g.QuerySQL2);
            VO_VALORE_O(g.dbGenera, db::Database::open(PercorsoDB), false);
            g.dbGenera->execute(QStringLiteral("DELETE FROM RISRICERCA"));
            for (int i = 1; i <= righeDaPreparare; ++i)
                g.dbGenera->execute(QStringLiteral("INSERT INTO RISRICERCA (PROFILO, IDCATEGORIACAT, PAG) "
                                                   "VALUES ('P%1', 1, %2)")
                                        .arg(i)
                                        .arg(g.NumPagina));
            g.rsRisRicerca = g.dbGenera->openRecordset(QStringLiteral("SELECT * FROM RISRICERCA ORDER BY PROFILO"));
            return righeDaPreparare > 0;
        };
        s.StampaCopertineCategoria = [this](Generazione& g, const QString& categoria) {
            diario << QStringLiteral("Copertine %1").arg(categoria);
            for (int i = 0; i < copertine; ++i) {
                g.PDF().StartPageEx(1150, 1652, 0);
                g.PDF().EndPage();
                ++g.NumPagina;
            }
        };
        s.GeneraPagineCatalogo = [this](Generazione& g, qint16& NumPagina, bool ConCopertine) {
            diario << QStringLiteral("Pagine NumPagina=%1 ConCopertine=%2 TipoStampa=%3 PB1=%4/%5 LMsg=%6")
                          .arg(NumPagina)
                          .arg(ConCopertine)
                          .arg(g.TipoStampa)
                          .arg(g.PB1().valore())
                          .arg(g.PB1().massimo())
                          .arg(genera->LMsg->text());
            if (durantePagine)
                durantePagine();
            g.PDF().StartPageEx(1150, 1652, 0);
            g.PDF().EndPage();
            ++NumPagina;
        };
        s.GeneraIndice = [this](Generazione& g) {
            diario << QStringLiteral("Indice NumPagina=%1 INDICE=%2")
                          .arg(g.NumPagina)
                          .arg(conta(QStringLiteral("SELECT PROFILO, PAG FROM INDICE")));
            ++g.NumPagina;
        };
    }

    void consegna(const QString& nome = QStringLiteral("RicercaZT.PDF"))
    {
        genera->Carb = 7;
        genera->NomePDF = nome;
        genera->QuerySQL = kOrdinarie;
        genera->QuerySQL2 = kVeicoli;
        genera->QuerySQL_Trans = QStringLiteral("SELECT * FROM STAMPA WHERE MARCAAUTO = 'FIAT'");
    }

    void verificaAzzerata()
    {
        QVERIFY(!genera->isVisible());
        QCOMPARE(genera->SoloTransponder, false);
        QCOMPARE(genera->QuerySQL, QString());
        QCOMPARE(genera->QuerySQL2, QString());
        QCOMPARE(genera->QuerySQL_Trans, QString());
        QCOMPARE(genera->Carb, qint16(7));
        QVERIFY(!genera->NomePDF.isEmpty());
        QCOMPARE(seams->messaggi.numeri, QVector<int>());
    }

private slots:
    void init()
    {
        cartella = new QTemporaryDir;
        QVERIFY(QDir(cartella->path()).mkpath(QStringLiteral("DB")));
        QVERIFY(QDir(cartella->path()).mkpath(QStringLiteral("STAMPE")));
        ImpostaPercorsi(cartella->path());
        QVERIFY(creaCatalogo(PercorsoDB));
        seams = new SeamsDiProva;
        registraFinestreGeneratore();
        genera = qobject_cast<Genera*>(finestre::genera());
        QVERIFY(genera);
        auto k = std::make_unique<KitDiProva>();
        kit = k.get();
        genera->generazione().impostaKit(std::move(k));
        diario.clear();
        righeDaPreparare = 2;
        copertine = 0;
        durantePagine = nullptr;
        attendiFineRun();
    }

    void cleanup()
    {
        finestre::azzera();
        delete seams;
        ChiudiDati();
        delete cartella;
    }

    // An ordinary run: page set-up, engine, document, data, pages with the progress of
    // the ordered rows, index table filled from the pages, index, end, and the document
    // opened in its own folder. The side-column kind reaches the pages as given.
    void runOrdinaria_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::newRow("substitute brands") << 0;
        QTest::newRow("chosen columns") << 1;
        QTest::newRow("fixed columns") << 2;
    }
    void runOrdinaria()
    {
        QFETCH(int, tipo);
        stadiScriptati();
        QVERIFY(conta(QStringLiteral("SELECT * FROM INDICE")) == 0);
        {
            VO_VALORE(auto db, db::Database::open(PercorsoDB));
            db->execute(QStringLiteral("INSERT INTO INDICE (PROFILO, PAG) VALUES ('VECCHIO', 9)"));
        }
        consegna();
        genera->OpenForm(qint16(tipo));

        const QString pdf = documento(QStringLiteral("RicercaZT.PDF"));
        QCOMPARE(diario,
                 (QStringList{
                     QStringLiteral("mostra tmrMain=1/500 LMsg=RENTRER LES DONNEES LAttendere=SVP, ATTENDRE PB1=0"),
                     QStringLiteral("Prepara NumPagina=1 PaginaPerCategoria=1 QuerySQL=[%1] QuerySQL2=[%2]")
                         .arg(kOrdinarie, kVeicoli),
                     QStringLiteral(
                         "Pagine NumPagina=1 ConCopertine=1 TipoStampa=%1 PB1=0/2 LMsg=ELABORER LE CATALOGUE")
                         .arg(tipo),
                     QStringLiteral("Indice NumPagina=2 INDICE=2"),
                 }));
        QCOMPARE(kit->lines().mid(0, 6),
                 (QStringList{QStringLiteral("PAGE_PDFWidth=1150"), QStringLiteral("PAGE_PDFHeight=1652"),
                              QStringLiteral("PAGE_PDFXRes=150"), QStringLiteral("PAGE_PDFYRes=150"),
                              QStringLiteral("StartEngine(\"\")"), QStringLiteral("BeginDoc(\"%1\", 0)").arg(pdf)}));
        QCOMPARE(kit->lines().last(), QStringLiteral("EndDoc()"));
        QCOMPARE(seams->avviatore.documenti.size(), 1);
        QCOMPARE(seams->avviatore.documenti[0].programma, pdf);
        QCOMPARE(seams->avviatore.documenti[0].cartella, cartella->path() + QStringLiteral("/STAMPE/"));
        QCOMPARE(seams->modali.mostrate, QStringList{QStringLiteral("Genera")});
        QCOMPARE(genera->generazione().TipoStampa, qint16(tipo));
        verificaAzzerata();
    }

    // Runs that end without opening anything: no printable rows (the file is finished
    // without pages), an engine that does not start, a document that cannot be begun
    // or finished, a file name that is not a plain name. Each ends cleanly: window
    // hidden, hand-off reset, no message; a second run afterwards works.
    void runSenzaDocumento_data()
    {
        QTest::addColumn<int>("righe");
        QTest::addColumn<bool>("motore");
        QTest::addColumn<bool>("inizio");
        QTest::addColumn<bool>("fine");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("stadi");
        QTest::addColumn<QStringList>("kitDopoPagina");
        const QStringList tutti{QStringLiteral("Prepara"), QStringLiteral("Pagine"), QStringLiteral("Indice")};
        QTest::newRow("no rows") << 0 << true << true << true << "RicercaZT.PDF" << QStringList{"Prepara"}
                                 << QStringList{"StartEngine(\"\")", "BeginDoc", "EndDoc()"};
        QTest::newRow("engine fails") << 2 << false << true << true << "RicercaZT.PDF" << QStringList{}
                                      << QStringList{"StartEngine(\"\")"};
        QTest::newRow("document not begun") << 2 << true << false << true << "RicercaZT.PDF" << QStringList{}
                                            << QStringList{"StartEngine(\"\")", "BeginDoc"};
        QTest::newRow("document not finished")
            << 2 << true << true << false << "RicercaZT.PDF" << tutti
            << QStringList{"StartEngine(\"\")", "BeginDoc", "StartPageEx(1150, 1652, 0)", "EndPage()", "EndDoc()"};
        QTest::newRow("name with a folder")
            << 2 << true << true << true << "../RicercaZT.PDF" << QStringList{} << QStringList{"StartEngine(\"\")"};
    }
    void runSenzaDocumento()
    {
        QFETCH(int, righe);
        QFETCH(bool, motore);
        QFETCH(bool, inizio);
        QFETCH(bool, fine);
        QFETCH(QString, nome);
        QFETCH(QStringList, stadi);
        QFETCH(QStringList, kitDopoPagina);
        stadiScriptati();
        righeDaPreparare = righe;
        kit->setStartEngineResult(motore);
        kit->inizio = inizio;
        kit->fine = fine;
        consegna(nome);
        genera->OpenForm(0);

        QStringList visti;
        for (const QString& riga : diario.mid(1))
            visti << riga.section(u' ', 0, 0);
        QCOMPARE(visti, stadi);
        QStringList chiamate;
        for (const QString& riga : kit->lines().mid(4))
            chiamate << (riga.startsWith(QLatin1String("BeginDoc")) ? QStringLiteral("BeginDoc") : riga);
        QCOMPARE(chiamate, kitDopoPagina);
        QCOMPARE(seams->avviatore.documenti.size(), 0);
        // A document that could not be written is said (the earlier one stays).
        if (!fine) {
            QCOMPARE(seams->messaggi.numeri, QVector<int>{1008});
            seams->messaggi.numeri.clear();
        }
        verificaAzzerata();

        // The window is ready for the next run.
        kit->setStartEngineResult(true);
        kit->inizio = kit->fine = true;
        righeDaPreparare = 1;
        consegna();
        genera->OpenForm(0);
        QCOMPARE(seams->avviatore.documenti.size(), 1);
        QCOMPARE(seams->modali.mostrate.size(), 2);
        verificaAzzerata();
    }

    // Transponder-only runs: the covers of category "0", then one empty page when the
    // count is odd, so that the catalogue starts on an even page; the data stage reads
    // the transponder rows alone, without a new page per category and without covers.
    void runTransponder_data()
    {
        QTest::addColumn<int>("pagineCopertina");
        QTest::addColumn<int>("primaPagina");
        QTest::addColumn<int>("pagineVuote");
        QTest::newRow("no cover") << 0 << 2 << 1;
        QTest::newRow("one cover") << 1 << 2 << 0;
        QTest::newRow("two covers") << 2 << 4 << 1;
    }
    void runTransponder()
    {
        QFETCH(int, pagineCopertina);
        QFETCH(int, primaPagina);
        QFETCH(int, pagineVuote);
        stadiScriptati();
        copertine = pagineCopertina;
        consegna();
        genera->SoloTransponder = true;
        genera->OpenForm(0);

        const QString trans = QStringLiteral("SELECT * FROM STAMPA WHERE MARCAAUTO = 'FIAT'");
        QCOMPARE(diario.mid(1, 3),
                 (QStringList{QStringLiteral("Copertine 0"),
                              QStringLiteral("Prepara NumPagina=%1 PaginaPerCategoria=0 QuerySQL=[] QuerySQL2=[%2]")
                                  .arg(primaPagina)
                                  .arg(trans),
                              QStringLiteral(
                                  "Pagine NumPagina=%1 ConCopertine=0 TipoStampa=0 PB1=0/2 LMsg=ELABORER LE CATALOGUE")
                                  .arg(primaPagina)}));
        // Pages written: the covers, the empty page, the scripted catalogue page.
        QCOMPARE(kit->lines().count(QStringLiteral("EndPage()")), pagineCopertina + pagineVuote + 1);
        QCOMPARE(seams->avviatore.documenti.size(), 1);
        verificaAzzerata();
    }

    // Layout kind 1 takes its column titles from the print-layout dialog; other kinds
    // leave them as they were.
    void colonneDalDialogo()
    {
        stadiScriptati();
        QWidget* dialogo = finestre::comparativi2();
        auto* chkCod = dialogo->findChild<QCheckBox*>(QStringLiteral("chkCod"));
        auto* lst = dialogo->findChild<QListWidget*>(QStringLiteral("lstSelected"));
        QVERIFY(chkCod && lst);
        const auto titoli = [this] {
            const auto& c = genera->generazione().Colonne;
            return QStringList{c[1].Nome, c[2].Nome, c[3].Nome};
        };

        chkCod->setChecked(true);
        lst->addItems({QStringLiteral("SILCA"), QStringLiteral("JMA")});
        consegna();
        genera->OpenForm(1);
        QCOMPARE(titoli(), (QStringList{"CODE", "SILCA", "JMA"}));

        consegna();
        genera->OpenForm(0);
        QCOMPARE(titoli(), (QStringList{"CODE", "SILCA", "JMA"}));

        chkCod->setChecked(false);
        lst->clear();
        consegna();
        genera->OpenForm(1);
        QCOMPARE(titoli(), (QStringList{"", "", ""}));

        // Never more than three columns reach the side column.
        chkCod->setChecked(true);
        lst->addItems({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        consegna();
        genera->OpenForm(1);
        QCOMPARE(titoli(), (QStringList{"CODE", "A", "B"}));
    }

    // The progress window refuses every close request while it runs.
    void chiusuraRifiutata()
    {
        stadiScriptati();
        bool visibileDopo = false;
        bool chiusa = true;
        durantePagine = [&] {
            chiusa = genera->close();
            QTest::keyClick(genera, Qt::Key_Escape);
            genera->reject();
            visibileDopo = genera->isVisible();
        };
        consegna();
        genera->OpenForm(0);
        QVERIFY(!chiusa);
        QVERIFY(visibileDopo);
        QCOMPARE(seams->avviatore.documenti.size(), 1);
        verificaAzzerata();
    }

    // Outside tests the window runs its own modal loop: the timer starts the run inside
    // it and the run's end closes it, also when the engine does not start.
    void cicloModaleProprio_data()
    {
        QTest::addColumn<bool>("motore");
        QTest::newRow("engine starts") << true;
        QTest::newRow("engine fails") << false;
    }
    void cicloModaleProprio()
    {
        QFETCH(bool, motore);
        stadiScriptati();
        kit->setStartEngineResult(motore);
        finestre::impostaEsecutoreModale(nullptr);
        consegna();
        QElapsedTimer t;
        t.start();
        genera->OpenForm(0);
        QVERIFY(t.elapsed() >= 450);
        QCOMPARE(seams->avviatore.documenti.size(), motore ? 1 : 0);
        verificaAzzerata();
    }

    // From the print-layout dialog to the opened document, through the real kit: a
    // search print with the hook number and one company replaces its own file only.
    void dalDialogoAlDocumento()
    {
        genera->generazione().impostaKit(pdfkit::makeHaruPdfKit());
        kit = nullptr;
        PercorsoAcrobat = QStringLiteral("/usr/bin/lettore-pdf");
        const QString pdf = documento(QStringLiteral("RicercaZT.PDF"));
        for (const QString& vecchio : {pdf, documento(QStringLiteral("CatalogoZT.PDF"))}) {
            QFile f(vecchio);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("vecchio");
        }
        auto* dialogo = qobject_cast<FrmComparativi2*>(finestre::comparativi2());
        QVERIFY(dialogo);
        dialogo->Carb = 1;
        dialogo->NomePDF = QStringLiteral("RicercaZT.PDF");
        dialogo->QuerySQL = kOrdinarie;
        seams->messaggi.risposta(24, seams::Risposta::Ok);
        seams->modali.azioni.insert(QStringLiteral("frmComparativi2"), [dialogo](QDialog* d) {
            d->show();
            dialogo->optComp->click();
            dialogo->LComp->setCurrentRow(0);
            dialogo->cmdAdd->click();
            dialogo->chkCod->click();
            dialogo->cmdAvanti->click();
        });
        dialogo->Activate();

        QCOMPARE(seams->modali.mostrate, (QStringList{"frmComparativi2", "Genera"}));
        QCOMPARE(genera->generazione().TipoStampa, qint16(1));
        const auto& c = genera->generazione().Colonne;
        QCOMPARE((QStringList{c[1].Nome, c[2].Nome, c[3].Nome}), (QStringList{"CODE", "SILCA", ""}));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        QFile catalogo(documento(QStringLiteral("CatalogoZT.PDF")));
        QVERIFY(catalogo.open(QIODevice::ReadOnly));
        QCOMPARE(catalogo.readAll(), QByteArray("vecchio"));
        QCOMPARE(seams->avviatore.documenti.size(), 1);
        QCOMPARE(seams->avviatore.documenti[0].programma, pdf);
        QVERIFY(!dialogo->isVisible());
        QVERIFY(!genera->isVisible());
    }

    // The demonstration catalogue through the real kit, with the hand-off texts of the
    // main window: the complete catalogue and the transponder guide are written and
    // opened, and the index lists what the pages hold.
    void catalogoDimostrativo_data()
    {
        QTest::addColumn<bool>("soloTransponder");
        QTest::newRow("complete catalogue") << false;
        QTest::newRow("transponder guide") << true;
    }
    void catalogoDimostrativo()
    {
        QFETCH(bool, soloTransponder);
        QTemporaryDir dimostrativo;
        QVERIFY(!buildFixture(dimostrativo, 60, false).isEmpty());
        QVERIFY(QDir(dimostrativo.path()).mkpath(QStringLiteral("STAMPE")));
        ImpostaPercorsi(dimostrativo.path());
        genera->generazione().impostaKit(pdfkit::makeHaruPdfKit());
        kit = nullptr;

        genera->NomePDF = QStringLiteral("CatalogoZT.PDF");
        if (soloTransponder) {
            genera->SoloTransponder = true;
            genera->QuerySQL_Trans = consegne::guidaTransponderQuerySQL_Trans();
        } else {
            genera->QuerySQL = consegne::catalogoQuerySQL();
            genera->QuerySQL2 = consegne::catalogoQuerySQL2();
            genera->QuerySQL_Trans = consegne::catalogoQuerySQL_Trans();
        }
        genera->OpenForm(0);

        const QString pdf = dimostrativo.path() + QStringLiteral("/STAMPE/CatalogoZT.PDF");
        QVERIFY(QFileInfo(pdf).size() > 0);
        QCOMPARE(seams->avviatore.documenti.size(), 1);
        QCOMPARE(seams->avviatore.documenti[0].programma, pdf);
        QVERIFY(conta(QStringLiteral("SELECT * FROM INDICE")) > 0);
        QVERIFY(genera->generazione().TotGruppi > 0);
        QVERIFY(!genera->isVisible());
        QVERIFY(!genera->SoloTransponder);
        QCOMPARE(genera->QuerySQL_Trans, QString());
    }

    // The whole run through the real kit with the stages in place: the document is
    // written into STAMPE and handed to the opener; the index table lists the printed
    // profiles, and never one of firm 14.
    void runConKitReale()
    {
        genera->generazione().impostaKit(pdfkit::makeHaruPdfKit());
        kit = nullptr;
        consegna(QStringLiteral("CatalogoZT.PDF"));
        genera->OpenForm(0);

        const QString pdf = documento(QStringLiteral("CatalogoZT.PDF"));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY(f.read(5) == "%PDF-");
        QCOMPARE(seams->avviatore.documenti.size(), 1);
        QCOMPARE(seams->avviatore.documenti[0].programma, pdf);
        QCOMPARE(seams->avviatore.documenti[0].cartella, cartella->path() + QStringLiteral("/STAMPE/"));
        QVERIFY(conta(QStringLiteral("SELECT * FROM INDICE WHERE PROFILO = 'AB1'")) > 0);
        QCOMPARE(conta(QStringLiteral("SELECT * FROM INDICE WHERE PROFILO = 'ZZ9'")), 0);
        // Picture groups of the printed firms: front 10 of ABUS, front 12 of FIAT.
        QCOMPARE(genera->generazione().TotGruppi, qint16(2));
        verificaAzzerata();

        // Queries without rows: the file is written but not opened.
        f.close();
        QVERIFY(QFile::remove(pdf));
        consegna(QStringLiteral("CatalogoZT.PDF"));
        genera->QuerySQL = QStringLiteral("SELECT * FROM STAMPA WHERE IDCATEGORIACAT = 99");
        genera->QuerySQL2.clear();
        genera->OpenForm(0);
        QVERIFY(QFileInfo(pdf).isFile());
        QCOMPARE(seams->avviatore.documenti.size(), 1);
        verificaAzzerata();
    }
};

QTEST_MAIN(TestGenera)
#include "test_genera.moc"

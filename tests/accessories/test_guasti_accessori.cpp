// The accessory search and the accessories catalogue on a catalogue they cannot read:
// the fault is reported as such, never as "no product" or a document of separators or
// empty sections.

#include "accessories/risultatiaccessori.h"
#include "accessories/stampa.h"
#include "accessories/ui/scduplicatrice.h"
#include "catalogo_acc.h"
#include "platform/engine.h"
#include "platform/pdfkit_recording.h"
#include "support/blocco.h"
#include "support/eventi_contati.h"
#include "support/fili_istruzioni.h"
#include "support/fixture.h"
#include "support/pagina_guasta.h"

#include <QFile>
#include <QSet>
#include <QtTest>


using namespace accessori;

namespace {

const QString kSqlCatalogo = QStringLiteral(
    "SELECT * FROM QGuidaVedozedadaa WHERE ((FILTRO = 'T') OR (FILTRO = 'G')) ORDER BY ORDINE_CAT_ST_OPZ, "
    "ORDINE_GR_CHIAVE, GR_CHIAVE, ORDINE_KIT_OPZ, IDKIT_OPZ, ORDINE_DUPLICATRICE, DUPLICATRICE");

// The window of a run: counts the times it let its events run.
struct FinestraContata : Avanzamento {
    void messaggio(const QString&) override {}
    void massimo(int) override {}
    void passo() override {}
    void eventi() override { conteggio.lascia(); }
    EventiContati conteggio;
};

// A kit that also notes how many times the window's events had run when each page began.
class KitFinestra : public KitSalvataggio {
public:
    using KitSalvataggio::KitSalvataggio;
    bool StartPage() override
    {
        eventiAllePagine.push_back(eventi_.volte());
        return KitSalvataggio::StartPage();
    }
    std::vector<int> eventiAllePagine; // the window's event runs before each page
};

} // namespace

class TestGuastiAccessori : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString cartella;
    QString copiaIntatta; // the demonstration catalogue as built, put back before each case

private slots:
    void catalogoOccupato()
    {
        CatalogoAcc cat;
        auto kit = std::make_unique<pdfkit::RecordingPdfKit>();
        pdfkit::RecordingPdfKit* traccia = kit.get();
        StampaAccessori s(std::move(kit));
        s.CatalogueType = 0;

        BloccoEsterno blocco(PercorsoDB);
        QVERIFY(blocco.attivo());
        QString sql;
        const db::Esito<KitCodice> k = cercaCodice(*cat.db, QStringLiteral("K1"), QString(), &sql);
        QVERIFY(!k.ok());
        QCOMPARE(int(k.fault().kind), int(db::ErrorKind::Busy));

        QCOMPARE(s.GeneraCatalogo(), EsitoStampa::NonScritto);
        QCOMPARE(int(s.guastoFile().kind), int(db::ErrorKind::Busy));
        QVERIFY(traccia->lines().filter(QStringLiteral("BeginDoc")).isEmpty());
        blocco.rilascia();

        // Without the lock the same calls find nothing to report.
        const db::Esito<KitCodice> libero = cercaCodice(*cat.db, QStringLiteral("K1"), QString(), &sql);
        QVERIFY(libero.ok());
        s.GeneraCatalogo();
        QVERIFY(s.guastoFile().none());
        QVERIFY(!traccia->lines().filter(QStringLiteral("BeginDoc")).isEmpty());
    }

    // Every section of both catalogues, its rows kept from being read by the file: a
    // damaged page of a table that only that section reads, or a lock that another
    // connection takes right before the section's statement (on whichever thread runs
    // it) and holds past the engine's wait. The run stops at that section: no document
    // is left, and the fault says what to tell the user.
    void sezioneIlleggibile_data()
    {
        QTest::addColumn<int>("tipo");           // CatalogueType
        QTest::addColumn<QString>("tabella");    // the damaged table, or none
        QTest::addColumn<QString>("istruzione"); // the lock is taken before the statement holding this
        QTest::addColumn<int>("pagina");         // the type of the page the run stops on; 0: before the document
        QTest::addColumn<int>("guasto");         // its kind
        const int danno = int(db::ErrorKind::Damaged), occupato = int(db::ErrorKind::Busy);
        const QString nessuna;
        QTest::newRow("rows, damaged") << 0 << "ASS_PUBB_OPZ" << nessuna << 0 << danno;
        QTest::newRow("rows, held") << 0 << nessuna << "FROM QGuidaVedozedadaa WHERE ((FILTRO" << 0 << occupato;
        QTest::newRow("one machine's rows, damaged") << 1 << "ASS_PUBB_OPZ" << nessuna << 0 << danno;
        QTest::newRow("one machine's rows, held")
            << 1 << nessuna << "FROM QGuidaVedozedadaa WHERE (IDDUPLICATRICE" << 0 << occupato;
        QTest::newRow("cutter index, damaged") << 0 << "GR_OPZ_UTIL" << nessuna << int(PaginaIndiceFrese) << danno;
        QTest::newRow("cutter index, held")
            << 0 << nessuna << "FROM QINDICEFRESE" << int(PaginaIndiceFrese) << occupato;
        QTest::newRow("article index, held")
            << 0 << nessuna << "SELECT ART_PARTE FROM QGUIDAVEDOZEDADAA" << int(PaginaIndiceCodici) << occupato;
        QTest::newRow("key-group index, held")
            << 0 << nessuna << "SELECT GR_CHIAVEFRA FROM QGUIDAVEDOZEDADAA" << int(PaginaIndiceGruppi) << occupato;
        QTest::newRow("competitor list 2, damaged")
            << 0 << "COMPARATIVI_PARTI" << nessuna << int(PaginaComparativi2) << danno;
        QTest::newRow("competitor list 2, held")
            << 0 << nessuna << "WHERE IDDITTACOMP = 2" << int(PaginaComparativi2) << occupato;
        QTest::newRow("competitor list 3, held")
            << 0 << nessuna << "WHERE IDDITTACOMP = 3" << int(PaginaComparativi3) << occupato;
    }
    void sezioneIlleggibile()
    {
        QFETCH(int, tipo);
        QFETCH(QString, tabella);
        QFETCH(QString, istruzione);
        QFETCH(int, pagina);
        QFETCH(int, guasto);
        ImpostaPercorsi(cartella);
        QVERIFY(QFile::remove(PercorsoDB) && QFile::copy(copiaIntatta, PercorsoDB));
        if (!tabella.isEmpty())
            QVERIFY(prova::danneggiaFoglia(PercorsoDB, tabella));

        // The lock, taken on the thread that is about to run the section's statement.
        BloccoPrimaDi blocco(PercorsoDB, istruzione);

        StampaAccessori s;
        s.CatalogueType = tipo;
        s.SQL = tipo == 0 ? kSqlCatalogo : sqlCatalogoDuplicatrice(1);
        // The page the run was drawing when it stopped, by the progress it reported.
        struct Pagine : Avanzamento {
            int fatte = 0;
            void messaggio(const QString&) override {}
            void massimo(int) override {}
            void passo() override { ++fatte; }
        } pagine;
        s.impostaAvanzamento(&pagine);
        QCOMPARE(s.GeneraCatalogo(), EsitoStampa::NonScritto);
        QCOMPARE(int(s.guastoFile().kind), guasto);
        if (!istruzione.isEmpty())
            QVERIFY(blocco.preso());
        QVERIFY(!QFileInfo::exists(s.FilePDF));
        if (pagina == 0)
            QCOMPARE(pagine.fatte, 0);
        else
            QCOMPARE(s.Documento.Pag[std::size_t(pagine.fatte)].PageType, pagina);

        // The same run on the catalogue as it was writes its document.
        blocco.rilascia();
        QVERIFY(QFile::remove(PercorsoDB) && QFile::copy(copiaIntatta, PercorsoDB));
        QCOMPARE(s.GeneraCatalogo(), EsitoStampa::Scritto);
        QVERIFY(s.guastoFile().none());
        QVERIFY(QFileInfo(s.FilePDF).size() > 0);
        QVERIFY(QFile::remove(s.FilePDF));
    }

    // The window answers throughout a run of either catalogue: the content rows are read
    // on a connection and a thread of their own, the events run between every two pages
    // (the index sections' own included) and while the document is saved on a thread of
    // its own; a save that fails is still told, with no document.
    void finestraViva_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<bool>("riesce");
        QTest::newRow("accessories, saved") << 0 << true;
        QTest::newRow("accessories, not written") << 0 << false;
        QTest::newRow("one machine, saved") << 1 << true;
    }
    void finestraViva()
    {
        QFETCH(int, tipo);
        QFETCH(bool, riesce);
        ImpostaPercorsi(cartella);
        QVERIFY(QFile::remove(PercorsoDB) && QFile::copy(copiaIntatta, PercorsoDB));
        const FiliIstruzioni righe(QStringLiteral("FROM QGuidaVedozedadaa WHERE"));

        FinestraContata finestra;
        auto kit = std::make_unique<KitFinestra>(finestra.conteggio, riesce);
        KitFinestra* k = kit.get();
        StampaAccessori s(std::move(kit));
        s.impostaAvanzamento(&finestra);
        s.CatalogueType = tipo;
        s.SQL = tipo == 0 ? kSqlCatalogo : sqlCatalogoDuplicatrice(1);
        QCOMPARE(s.GeneraCatalogo(), riesce ? EsitoStampa::Scritto : EsitoStampa::NonScritto);

        QCOMPARE(righe.sulFiloFinestra(), QSet<bool>{false});
        QVERIFY(k->aParte);
        QVERIFY(k->eventiAllePagine.size() > 2);
        for (std::size_t p = 1; p < k->eventiAllePagine.size(); ++p)
            QVERIFY2(k->eventiAllePagine[p] > k->eventiAllePagine[p - 1],
                     qPrintable(QStringLiteral("no events before page %1").arg(p + 1)));
        if (!riesce) {
            QVERIFY(s.errore().contains(QStringLiteral("ne peut pas être écrit")));
            QVERIFY(k->lines().contains(QStringLiteral("AbandonDoc()")));
        }
    }

    void initTestCase()
    {
        cartella = buildFixture(dir, 60, false);
        QVERIFY(!cartella.isEmpty());
        QVERIFY(QDir(cartella).mkpath(QStringLiteral("STAMPE")));
        copiaIntatta = cartella + QStringLiteral("/intatta.xdb");
        QVERIFY(QFile::copy(fixtureDatabase(cartella), copiaIntatta));
    }
};

QTEST_MAIN(TestGuastiAccessori)
#include "test_guasti_accessori.moc"

// The accessories catalogue end to end on the demonstration data: the main window's
// command "Generer le catalogue accessoires" through frmStampaAccessori into a real
// PDF, read back with poppler; the catalogue of one machine; a run that cannot write.

#include "accessories/stampa.h"
#include "accessories/ui/registrazione.h"
#include "accessories/ui/scduplicatrice.h"
#include "accessories/ui/stampaaccessori.h"
#include "core/modulomain.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "platform/engine.h"
#include "platform/shell.h"
#include "support/blocco.h"
#include "support/esito_prova.h"
#include "support/fixture.h"
#include "support/parole_pdf.h"
#include "support/programma_prova.h"
#include "support/scripted_seams.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include <sys/stat.h>

using seams::Risposta;
using namespace accessori;

namespace {

QByteArray esegui(const QString& programma, const QStringList& argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    if (!p.waitForStarted(10000) || !p.waitForFinished(60000))
        return {};
    return p.readAllStandardOutput();
}

// Image drawings (page, object number) as pdfimages lists them.
QVector<QPair<int, int>> immagini(const QString& pdf)
{
    QVector<QPair<int, int>> out;
    const QStringList righe = QString::fromUtf8(esegui(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf}))
                                  .split(u'\n', Qt::SkipEmptyParts);
    for (const QString& r : righe.mid(2)) {
        const QStringList c = r.simplified().split(u' ');
        if (c.size() > 10)
            out.push_back({c[0].toInt(), c[10].toInt()});
    }
    return out;
}

FrmStampaAccessori* finestra() { return qobject_cast<FrmStampaAccessori*>(finestre::stampaAccessori()); }

} // namespace

class TestCatalogoPdf : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString cartella;
    std::unique_ptr<SeamsDiProva> s;

    void avvia()
    {
        s = std::make_unique<SeamsDiProva>();
        registraFinestreAccessori();
        QVERIFY(Main(cartella));
        s->modali.azioni.insert(QStringLiteral("frmStampaAccessori"), [](QDialog* d) {
            d->show();
            QTRY_VERIFY_WITH_TIMEOUT(!d->isVisible(), 60000);
        });
    }

private slots:
    void initTestCase()
    {
        cartella = buildFixture(dir, 60, true);
        QVERIFY(!cartella.isEmpty());
    }
    void init() { shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf")); }
    void cleanup()
    {
        chiudiProgramma();
        s.reset();
        shell::setPdfReaderOverride(std::nullopt);
    }

    void catalogoCompleto()
    {
        avvia();
        s->messaggi.risposta(24, Risposta::Ok);
        Principale::istanza()->MStampaAccessori->trigger();
        QCOMPARE(s->modali.mostrate, QStringList{"frmStampaAccessori"});
        const QString pdf = cartella + QStringLiteral("/STAMPE/VedozedadaG.pdf");
        QCOMPARE(s->avviatore.documenti.size(), 1);
        QCOMPARE(s->avviatore.documenti[0].programma, pdf);
        FrmStampaAccessori* f = finestra();
        QVERIFY(f);
        QVERIFY(!f->isVisible());
        QCOMPARE(f->windowTitle(), QStringLiteral("CATALOGUE"));
        QCOMPARE(f->LMsg->text(), QStringLiteral("ELABORER LE CATALOGUE"));
        const clsDoc& doc = f->stampa().Documento;

        // Every kind of page of the page list.
        QSet<int> tipi;
        int contenuto = 0, dueGruppi = 0;
        for (const clsPag& p : doc.Pag) {
            tipi.insert(p.PageType);
            contenuto += p.PageType == 2 || p.PageType == 3;
            dueGruppi += p.GrChiave.size() == 2;
        }
        QCOMPARE(tipi, (QSet<int>{1, 2, 3, 4, 5, 6, 7, 8}));
        QVERIFY(contenuto >= 8);
        QVERIFY(dueGruppi >= 1);
        QCOMPARE(QFileInfo(doc.Pag[0].Img.Name).fileName(), QStringLiteral("SG_SepFronte_1.jpg"));

        // Read back: every entry at least one page (the index sections may take more), the page size.
        const QString info = QString::fromUtf8(esegui(QStringLiteral("pdfinfo"), {pdf}));
        const QRegularExpressionMatch pagine = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)\\n")).match(info);
        QVERIFY2(pagine.hasMatch(), qPrintable(info));
        const int totale = pagine.captured(1).toInt();
        QVERIFY(totale > int(doc.Pag.size()));
        QVERIFY2(info.contains(QLatin1String("552.96 x 793.44 pts")), qPrintable(info));
        int separatori = 0;
        for (const clsPag& p : doc.Pag)
            separatori += p.PageType == 1;

        // Texts: the bands, the group names, the page number of every page but the
        // separators at its outer side (even pages within the first 62 points, odd ones
        // within the last), the index titles and headings.
        const QVector<ParolaPdf> w = paroleDelPdf(pdf);
        int fit = 0, numeri = 0;
        QSet<QString> nomi;
        for (const ParolaPdf& p : w) {
            fit += p.testo == QLatin1String("FIT");
            if (p.testo == QString::number(p.pagina) && p.yMin > 770) {
                ++numeri;
                if (p.pagina % 2 == 0)
                    QVERIFY2(p.xMin < 62, qPrintable(QString::number(p.pagina)));
                else
                    QVERIFY2(p.xMin > 490, qPrintable(QString::number(p.pagina)));
            }
            nomi.insert(p.testo);
        }
        QCOMPARE(numeri, totale - separatori);
        QVERIFY(contenuto < totale - separatori);
        QVERIFY(fit >= 1);
        for (const char* t : {"PLATES", "INDEX", "VERGLEICHSLISTE", "KCM", "REF.", "PAG.", "MOD.", "**"})
            QVERIFY2(nomi.contains(QLatin1String(t)), t);

        // The article index points at the pages whose kits hold the article.
        const clsIndex& codici = f->stampa().IndiceCodici;
        QVERIFY(codici.Count() > 20);
        VO_VALORE(auto db, db::Database::open(PercorsoDB));
        for (int e = 1; e <= 20; ++e) {
            const clsCodePag voce = codici.Item(e);
            QSet<qint32> kit;
            auto rs = db->openRecordset(QStringLiteral("SELECT IDKIT_OPZ FROM QGuidaVedozedadaa WHERE ART_PARTE = %1")
                                            .arg(db::sqlText(voce.PartCode)));
            for (; rs && !rs->eof(); rs->moveNext())
                kit.insert(rs->value(0).toInt());
            for (const QString& n : voce.Pag.split(u' ', Qt::SkipEmptyParts)) {
                bool trovato = false;
                for (const clsGrChiave& g : doc.Pag[std::size_t(n.toInt() - 1)].GrChiave)
                    for (const clsKitOpz& k : g.KitOpz)
                        trovato = trovato || kit.contains(k.ID);
                QVERIFY2(trovato, qPrintable(voce.PartCode + u' ' + n));
            }
        }

        // Every picture drawn is embedded once, however often it is drawn.
        QSet<QString> file;
        for (const clsPag& p : doc.Pag) {
            if (p.PageType == 1)
                file.insert(p.Img.Name);
            for (const clsGrChiave& g : p.GrChiave) {
                if (g.ColGrChiave)
                    file.insert(g.Img.Name);
                for (const clsKitOpz& k : g.KitOpz) {
                    file.insert(k.Img.Name);
                    for (const clsDuplicatrice& d : k.Dup)
                        file.insert(d.Img.Name);
                }
            }
        }
        for (const QString& n : file)
            QVERIFY2(QFileInfo(n).isFile(), qPrintable(n));
        int tipiParte = 0;
        auto rs = db->openRecordset(
            QStringLiteral("SELECT DISTINCT IMG_TIPO_PARTE FROM QINDICEFRESE WHERE (TIPO_INDICE > 1) "
                           "AND (IDTIPO_PARTE <> 1)"));
        for (; rs && !rs->eof(); rs->moveNext())
            ++tipiParte;
        QVERIFY(tipiParte > 0);
        const auto imm = immagini(pdf);
        QSet<int> oggetti;
        for (const auto& x : imm)
            oggetti.insert(x.second);
        QVERIFY(imm.size() > oggetti.size());
        QCOMPARE(oggetti.size(), file.size() + 2 + tipiParte); // and the two footer bars
    }

    // Every page with the key-group column holds, for each group on it, one band "TO
    // FIT :" and the group's name, in the groups' order: no group's kits run on under
    // the name of the group above, whatever kind the group is.
    void unaBandaPerGruppo()
    {
        avvia();
        s->messaggi.risposta(24, Risposta::Ok);
        Principale::istanza()->MStampaAccessori->trigger();
        FrmStampaAccessori* f = finestra();
        QVERIFY(f);
        QCOMPARE(s->avviatore.documenti.size(), 1);
        const clsDoc& doc = f->stampa().Documento;
        const QVector<ParolaPdf> w = paroleDelPdf(f->stampa().FilePDF);
        int pagine = 0, senzaColonna = 0;
        for (std::size_t k = 0; k < doc.Pag.size(); ++k) {
            const clsPag& p = doc.Pag[k];
            if (p.PageType != PaginaConGruppi)
                continue;
            ++pagine;
            // Before the index sections a page's position is its page in the PDF.
            const int pagina = int(k) + 1;
            QStringList attesi;
            for (const clsGrChiave& G : p.GrChiave) {
                senzaColonna += !G.ColGrChiave;
                if (!G.Description.isEmpty())
                    attesi << G.Description;
            }
            // The page's words above the foot, less the band's "TO" and "FIT :" at its
            // left edge, line by line from the top.
            int fit = 0;
            QMap<int, QStringList> righe;
            for (const ParolaPdf& x : w) {
                if (x.pagina != pagina || x.yMin > 770)
                    continue;
                const bool banda = x.xMin < 20
                                   && (x.testo == QLatin1String("TO") || x.testo == QLatin1String("FIT")
                                       || x.testo == QLatin1String(":"));
                fit += banda && x.testo == QLatin1String("FIT");
                if (!banda)
                    righe[qRound(x.yMin)] << x.testo;
            }
            QStringList nomi;
            for (const QStringList& r : std::as_const(righe))
                nomi << r.join(u' ');
            const QByteArray dove = QByteArray("page ") + QByteArray::number(pagina);
            QVERIFY2(fit == int(p.GrChiave.size()), dove.constData());
            QVERIFY2(nomi == attesi, qPrintable(QString::fromLatin1(dove) + u':' + nomi.join(u'|')
                                                + QStringLiteral(" against ") + attesi.join(u'|')));
        }
        QVERIFY(pagine > 0);
        QVERIFY(senzaColonna > 0); // the catalogue puts groups without the column on such pages
    }

    // One machine: its pages only, no index; the window hides and the document opens.
    void unaMacchina()
    {
        avvia();
        FrmStampaAccessori* f = finestra();
        QVERIFY(f);
        f->SQL = QStringLiteral(
            "SELECT * FROM QGuidaVedozedadaa WHERE IDDUPLICATRICE = 1 ORDER BY ORDINE_CAT_ST_OPZ, "
            "ORDINE_GR_CHIAVE, GR_CHIAVE, ORDINE_KIT_OPZ, IDKIT_OPZ, ORDINE_DUPLICATRICE, DUPLICATRICE");
        f->CatalogueType = 1;
        f->mostraModale();
        QCOMPARE(s->avviatore.documenti.size(), 1);
        const clsDoc& doc = f->stampa().Documento;
        QVERIFY(doc.Pag.size() >= 3);
        for (const clsPag& p : doc.Pag) {
            QVERIFY(p.PageType >= 1 && p.PageType <= 3);
            for (const clsGrChiave& g : p.GrChiave)
                for (const clsKitOpz& k : g.KitOpz)
                    for (const clsDuplicatrice& d : k.Dup)
                        QCOMPARE(d.ID, 1);
        }
        const QString info = QString::fromUtf8(esegui(QStringLiteral("pdfinfo"), {f->stampa().FilePDF}));
        QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(doc.Pag.size()))),
                 qPrintable(info));
    }

    // A FIFO under the name of a picture the document draws: nothing ever writes into
    // it, and the run still ends and writes its document (the pictures read ahead never
    // wait for one).
    void immagineFifo()
    {
        avvia();
        FrmStampaAccessori* f = finestra();
        QVERIFY(f);
        const auto stampa = [f] {
            f->SQL = QStringLiteral(
                "SELECT * FROM QGuidaVedozedadaa WHERE IDDUPLICATRICE = 1 ORDER BY ORDINE_CAT_ST_OPZ, "
                "ORDINE_GR_CHIAVE, GR_CHIAVE, ORDINE_KIT_OPZ, IDKIT_OPZ, ORDINE_DUPLICATRICE, "
                "DUPLICATRICE");
            f->CatalogueType = 1;
            f->mostraModale();
        };
        // A kit's picture of this catalogue.
        stampa();
        QCOMPARE(s->avviatore.documenti.size(), 1);
        QString immagine;
        for (const clsPag& p : f->stampa().Documento.Pag)
            for (const clsGrChiave& g : p.GrChiave)
                for (const clsKitOpz& k : g.KitOpz)
                    if (immagine.isEmpty() && QFileInfo(k.Img.Name).isFile())
                        immagine = k.Img.Name;
        QVERIFY(!immagine.isEmpty());
        const QString accanto = immagine + QStringLiteral(".vera");
        QVERIFY(QFile::rename(immagine, accanto));
        const auto rimetti = qScopeGuard([&] {
            QFile::remove(immagine);
            QFile::rename(accanto, immagine);
        });
        QVERIFY(::mkfifo(QFile::encodeName(immagine).constData(), 0600) == 0);
        stampa();
        QCOMPARE(s->avviatore.documenti.size(), 2);
    }

    // The one-machine dialog: the machines with rows, in capitals; its checks in order;
    // two different machines each give their own catalogue.
    void dialogoDuplicatrice()
    {
        avvia();
        auto* d = qobject_cast<FrmScDuplicatrice*>(finestre::modale(QString::fromLatin1(finestre::ScDuplicatrice)));
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), QStringLiteral("CATALOGUE DUPLICATRICES"));
        QCOMPARE(d->LScDup->text(), QStringLiteral("MACHINES DUPLICATRICES"));
        QCOMPARE(d->PStampa->text(), QStringLiteral("IMPRIMER"));
        d->Form_Activate();
        QVERIFY(d->CDuplicatrici->count() > 2);
        QCOMPARE(d->CDuplicatrici->itemText(0), QString());
        QCOMPARE(d->CDuplicatrici->itemData(0).toInt(), 0);
        QCOMPARE(d->CDuplicatrici->currentIndex(), 0);
        QStringList nomi;
        for (int i = 1; i < d->CDuplicatrici->count(); ++i)
            nomi << d->CDuplicatrici->itemText(i);
        QCOMPARE(QSet<QString>(nomi.begin(), nomi.end()).size(), int(nomi.size()));
        QCOMPARE(nomi.first(), nomi.first().toUpper());

        d->PStampa->click();
        QCOMPARE(s->messaggi.numeri, QVector<int>{105});

        for (int scelta : {1, 2}) {
            s->messaggi.numeri.clear();
            s->avviatore.documenti.clear();
            s->modali.mostrate.clear();
            d->Form_Activate();
            d->CDuplicatrici->setCurrentIndex(scelta);
            const qint32 id = d->CDuplicatrici->currentData().toInt();
            s->messaggi.risposta(24, Risposta::Ok);
            d->PStampa->click();
            QCOMPARE(s->messaggi.numeri, QVector<int>{24});
            QCOMPARE(s->modali.mostrate, QStringList{"frmStampaAccessori"});
            QCOMPARE(s->avviatore.documenti.size(), 1);
            FrmStampaAccessori* f = finestra();
            QCOMPARE(f->SQL, sqlCatalogoDuplicatrice(id));
            QCOMPARE(f->CatalogueType, 1);
            int contenuto = 0;
            for (const clsPag& p : f->stampa().Documento.Pag)
                for (const clsGrChiave& g : p.GrChiave)
                    for (const clsKitOpz& k : g.KitOpz) {
                        ++contenuto;
                        for (const clsDuplicatrice& m : k.Dup)
                            QCOMPARE(m.ID, id);
                    }
            QVERIFY(contenuto > 0);
            const QString info = QString::fromUtf8(esegui(QStringLiteral("pdfinfo"), {f->stampa().FilePDF}));
            QVERIFY2(info.contains(
                         QRegularExpression(QStringLiteral("Pages:\\s+%1\\n").arg(f->stampa().Documento.Pag.size()))),
                     qPrintable(info));
        }
        // Cancelled: nothing is made, and the earlier document, deleted before the
        // question, is gone: no copy of it stays behind, hidden or not.
        const QString stampe = cartella + QStringLiteral("/STAMPE");
        QVERIFY(QFileInfo::exists(stampe + QStringLiteral("/VedozedadaG.pdf")));
        s->modali.mostrate.clear();
        d->CDuplicatrici->setCurrentIndex(1);
        s->messaggi.risposta(24, Risposta::Annulla);
        d->PStampa->click();
        QVERIFY(s->modali.mostrate.isEmpty());
        QCOMPARE(QDir(stampe).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot), QStringList());
        // No PDF reader: text 23, and likewise nothing of the earlier document stays.
        QFile vecchio(stampe + QStringLiteral("/VedozedadaG.pdf"));
        QVERIFY(vecchio.open(QIODevice::WriteOnly));
        vecchio.close();
        const QString lettore = PercorsoAcrobat;
        PercorsoAcrobat.clear();
        s->messaggi.numeri.clear();
        d->PStampa->click();
        PercorsoAcrobat = lettore;
        QCOMPARE(s->messaggi.numeri, QVector<int>{23});
        QCOMPARE(QDir(stampe).entryList(QDir::Hidden | QDir::Files | QDir::NoDotAndDotDot), QStringList());
    }

    // A document that cannot be written: no file, a message, the window hidden, nothing opened.
    void nonScritto()
    {
        avvia();
        QDir(cartella).rename(QStringLiteral("STAMPE"), QStringLiteral("STAMPE.via"));
        QFile blocco(cartella + QStringLiteral("/STAMPE"));
        QVERIFY(blocco.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocco.close();
        FrmStampaAccessori* f = finestra();
        f->SQL = QStringLiteral("SELECT * FROM QGuidaVedozedadaa WHERE IDDUPLICATRICE = 1");
        f->CatalogueType = 1;
        f->mostraModale();
        QFile::remove(blocco.fileName());
        QDir(cartella).rename(QStringLiteral("STAMPE.via"), QStringLiteral("STAMPE"));
        QCOMPARE(s->modali.mostrate, (QStringList{"frmStampaAccessori", "ErroreStampaAccessori"}));
        QVERIFY(!f->isVisible());
        QVERIFY(s->avviatore.documenti.isEmpty());
        QVERIFY(f->stampa().errore().contains(QLatin1String("VedozedadaG.pdf")));
    }

    // A FIFO under the name of a picture the run draws (a kit's, which the read-ahead
    // opens too): the run of either kind ends and writes its document without that
    // picture. Run on a thread of its own, so that a run that hangs fails the test
    // instead of holding it.
    void fifoAlPostoDiUnImmagine_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("sql");
        QTest::newRow("accessories catalogue") << 0 << consegne::accessoriSQL();
        QTest::newRow("one machine") << 1 << sqlCatalogoDuplicatrice(1);
    }
    void fifoAlPostoDiUnImmagine()
    {
        QFETCH(int, tipo);
        QFETCH(QString, sql);
        avvia();
        QString immagine;
        {
            StampaAccessori prova;
            prova.SQL = sql;
            prova.CatalogueType = tipo;
            QCOMPARE(prova.GeneraCatalogo(), EsitoStampa::Scritto);
            for (const clsPag& p : prova.Documento.Pag)
                for (const clsGrChiave& g : p.GrChiave)
                    for (const clsKitOpz& k : g.KitOpz)
                        if (immagine.isEmpty() && QFileInfo(k.Img.Name).isFile())
                            immagine = k.Img.Name;
        }
        QVERIFY(!immagine.isEmpty());
        const QString via = immagine + QStringLiteral(".via");
        QVERIFY(QFile::rename(immagine, via));
        QVERIFY(::mkfifo(QFile::encodeName(immagine).constData(), 0600) == 0);

        // The run's state outlives this function when the run does not end: the thread is
        // then left to itself (and the state with it) and the test fails.
        struct Corsa {
            StampaAccessori s;
            std::atomic<bool> finita{false};
            EsitoStampa esito = EsitoStampa::NessunTipo;
        };
        auto* corsa = new Corsa;
        corsa->s.SQL = sql;
        corsa->s.CatalogueType = tipo;
        std::thread filo([corsa] {
            corsa->esito = corsa->s.GeneraCatalogo();
            corsa->finita = true;
        });
        (void)QTest::qWaitFor([corsa] { return corsa->finita.load(); }, 90000); // checked just below
        QFile::remove(immagine);
        QFile::rename(via, immagine);
        if (!corsa->finita) {
            filo.detach();
            QFAIL("the run did not end");
        }
        filo.join();
        const std::unique_ptr<Corsa> fine(corsa);
        QCOMPARE(corsa->esito, EsitoStampa::Scritto);
        QVERIFY(QFileInfo(corsa->s.FilePDF).size() > 0);
    }

    // The catalogue held by another program: the run says so by the database's name,
    // begins no document, and the earlier document keeps its name.
    void catalogoOccupato()
    {
        avvia();
        const QString pdf = cartella + QStringLiteral("/STAMPE/VedozedadaG.pdf");
        {
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 the good catalogue\n");
        }
        s->messaggi.risposta(24, Risposta::Ok);
        {
            BloccoEsterno blocco(PercorsoDB);
            QVERIFY(blocco.attivo());
            Principale::istanza()->MStampaAccessori->trigger();
        }
        QCOMPARE(s->modali.mostrate, QStringList{"frmStampaAccessori"});
        QVERIFY(s->messaggi.numeri.contains(1001));
        QVERIFY(s->avviatore.documenti.isEmpty());
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("%PDF-1.4 the good catalogue\n"));
        f.close();
        QVERIFY(QDir(cartella + QStringLiteral("/STAMPE"))
                    .entryList(QDir::Hidden | QDir::Files)
                    .filter("precedente")
                    .isEmpty());

        // The same when the lock comes while the pages are drawn, before the last
        // competitor list is read (on the read-ahead thread): no list is printed empty.
        s->messaggi.numeri.clear();
        s->modali.mostrate.clear();
        s->messaggi.risposta(24, Risposta::Ok);
        BloccoPrimaDi tardivo(PercorsoDB, QStringLiteral("IDDITTACOMP = 3"));
        Principale::istanza()->MStampaAccessori->trigger();
        QVERIFY(tardivo.preso());
        tardivo.rilascia();
        QCOMPARE(s->messaggi.numeri, (QVector<int>{24, 1001}));
        QVERIFY(s->avviatore.documenti.isEmpty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("%PDF-1.4 the good catalogue\n"));
        f.close();

        // The one-machine dialog's list of machines, unreadable: said, not an empty list
        // left unexplained.
        s->messaggi.numeri.clear();
        auto* d = qobject_cast<FrmScDuplicatrice*>(finestre::modale(QString::fromLatin1(finestre::ScDuplicatrice)));
        QVERIFY(d);
        {
            BloccoEsterno blocco(PercorsoDB);
            QVERIFY(blocco.attivo());
            d->Form_Activate();
        }
        QCOMPARE(s->messaggi.numeri, QVector<int>{1001});
        QCOMPARE(d->CDuplicatrici->count(), 1);
    }
};

QTEST_MAIN(TestCatalogoPdf)
#include "test_catalogo_pdf.moc"

// A catalogue run on a catalogue it cannot read, before or while its pages are drawn:
// no document, the earlier one kept, and the user told which database is busy;
// categories the layout must leave out are named when the run ends.

#include "core/controllipdf.h"
#include "core/modulomain.h"
#include "core/ui/principale.h"
#include "generator/generazione.h"
#include "platform/engine.h"
#include "platform/engine_misura.h"
#include "platform/files.h"
#include "platform/pdfkit_recording.h"
#include "support/blocco.h"
#include "support/esito_prova.h"
#include "support/eventi_contati.h"
#include "support/fili_istruzioni.h"
#include "support/fixture.h"
#include "support/scripted_seams.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>


using generator::Generazione;

namespace {

void consegnaCatalogo(Generazione& g)
{
    g.NomePDF = QStringLiteral("CatalogoZT.PDF");
    g.QuerySQL = consegne::catalogoQuerySQL();
    g.QuerySQL2 = consegne::catalogoQuerySQL2();
    g.QuerySQL_Trans = consegne::catalogoQuerySQL_Trans();
}

// A good earlier document, moved aside as every caller does before a run.
void documentoPrecedente(const QString& pdf)
{
    {
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4 the good catalogue\n");
    }
    QVERIFY(controllipdf::eliminaDocumento(pdf));
    QVERIFY(!QFileInfo::exists(pdf));
}

// The window of a run: counts the times it let events run.
struct FinestraContata : generator::AvanzamentoMuto {
    void eventi() override { conteggio.lascia(); }
    EventiContati conteggio;
};

} // namespace

class TestGuastiGenera : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void initTestCase()
    {
        QVERIFY(!buildFixture(dir, 30, false).isEmpty());
        ImpostaPercorsi(dir.path());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("STAMPE")));
    }

    void catalogoOccupato()
    {
        SeamsDiProva s;
        const QString pdf = dir.path() + QStringLiteral("/STAMPE/CatalogoZT.PDF");
        documentoPrecedente(pdf);
        if (QTest::currentTestFailed())
            return;

        auto kit = std::make_unique<pdfkit::RecordingPdfKit>();
        pdfkit::RecordingPdfKit* traccia = kit.get();
        Generazione g(std::move(kit));
        consegnaCatalogo(g);
        {
            BloccoEsterno blocco(PercorsoDB);
            QVERIFY(blocco.attivo());
            g.GeneraDocumento();
        }
        QCOMPARE(s.messaggi.numeri, QVector<int>{1001});
        QVERIFY(s.messaggi.testi.value(0).contains(QStringLiteral("CatalogoZT.xdb")));
        QVERIFY(s.avviatore.documenti.isEmpty());
        // No document was begun, so none can replace the earlier one.
        QVERIFY(traccia->lines().filter(QStringLiteral("BeginDoc")).isEmpty());
        QVERIFY(!traccia->lines().contains(QStringLiteral("EndDoc()")));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("%PDF-1.4 the good catalogue\n"));
        QVERIFY(g.QuerySQL.isEmpty()); // the hand-off is reset all the same

        // Without the lock the same run writes and opens its document.
        s.messaggi.numeri.clear();
        QVERIFY(controllipdf::eliminaDocumento(pdf));
        consegnaCatalogo(g);
        g.GeneraDocumento();
        QVERIFY(s.messaggi.numeri.isEmpty());
        QCOMPARE(s.avviatore.documenti.size(), 1);
        QVERIFY(traccia->lines().contains(QStringLiteral("EndDoc()")));
    }

    // The earlier document under another spelling of its name (copied from a system that
    // ignores case), deleted as the caller does: a run the busy catalogue stops puts it
    // back under that name; a run that ends well leaves nothing of it behind, hidden or
    // not (the recording kit writes no file).
    void documentoInAltreMaiuscole()
    {
        SeamsDiProva s;
        const QDir stampe(dir.path() + QStringLiteral("/STAMPE"));
        const auto voci = [&stampe] {
            return stampe.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        };
        {
            QFile f(stampe.filePath(QStringLiteral("catalogozt.pdf")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("%PDF-1.4 the good catalogue\n");
        }
        const QString pdf = files::below(QStringLiteral("\\STAMPE\\CatalogoZT.PDF"));
        QVERIFY(controllipdf::eliminaDocumento(pdf));

        Generazione g(std::make_unique<pdfkit::RecordingPdfKit>());
        consegnaCatalogo(g);
        {
            BloccoEsterno blocco(PercorsoDB);
            QVERIFY(blocco.attivo());
            g.GeneraDocumento();
        }
        QCOMPARE(s.messaggi.numeri, QVector<int>{1001});
        QCOMPARE(voci(), QStringList{QStringLiteral("catalogozt.pdf")});
        QFile f(stampe.filePath(QStringLiteral("catalogozt.pdf")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("%PDF-1.4 the good catalogue\n"));

        QVERIFY(controllipdf::eliminaDocumento(files::below(QStringLiteral("\\STAMPE\\CatalogoZT.PDF"))));
        consegnaCatalogo(g);
        g.GeneraDocumento();
        QCOMPARE(s.avviatore.documenti.size(), 1);
        QCOMPARE(voci(), QStringList());
    }

    // A fault met once pages are drawn (the index cannot be written): the document
    // begun is abandoned and the earlier one is put back under its name.
    void guastoAMeta()
    {
        SeamsDiProva s;
        const QString pdf = dir.path() + QStringLiteral("/STAMPE/CatalogoZT.PDF");
        documentoPrecedente(pdf);
        if (QTest::currentTestFailed())
            return;

        auto kit = std::make_unique<pdfkit::RecordingPdfKit>();
        pdfkit::RecordingPdfKit* traccia = kit.get();
        // The lock is taken by another program while the first picture is drawn.
        std::unique_ptr<BloccoEsterno> blocco;
        traccia->setFileExists([&blocco](const QString& file) {
            if (!blocco)
                blocco = std::make_unique<BloccoEsterno>(PercorsoDB);
            return QFileInfo(file).isFile();
        });
        Generazione g(std::move(kit));
        consegnaCatalogo(g);
        g.GeneraDocumento();
        QVERIFY(blocco && blocco->attivo());
        blocco.reset();

        QVERIFY(!traccia->lines().filter(QStringLiteral("BeginDoc")).isEmpty());
        QVERIFY(traccia->lines().contains(QStringLiteral("AbandonDoc()")));
        QVERIFY(!traccia->lines().contains(QStringLiteral("EndDoc()")));
        QCOMPARE(s.messaggi.numeri, QVector<int>{1001});
        QVERIFY(s.avviatore.documenti.isEmpty());
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("%PDF-1.4 the good catalogue\n"));
        QCOMPARE(QDir(dir.path() + QStringLiteral("/STAMPE")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("CatalogoZT.PDF")});
    }

    // The firm query of the run (QAggIDDITTA, an action query run by name inside the
    // run's transaction) made to harm. An update whose condition sorts a join without a
    // condition is stopped past its memory, taking the run's transaction with it (1032); a
    // transaction statement is refused by the engine, so the run's transaction stays whole.
    // Either way the run keeps no document, puts the earlier one back and says why,
    // instead of printing the empty selection.
    void queryDellaDittaOstile_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<qint64>("memoria"); // the statements' bound, 0 for the default
        QTest::addColumn<int>("numero");     // the message's text, 0 for whichever it is
        QTest::addColumn<QString>("parole");
        QTest::newRow("sorted cross join")
            << "UPDATE RISRICERCA SET IDDITTA = 1 WHERE PROFILO IN (SELECT A.PROFILO & B.PROFILO & "
               "C.PROFILO & D.PROFILO FROM PROFILI AS A, PROFILI AS B, PROFILI AS C, PROFILI AS D ORDER BY 1)"
            << (qint64(32) << 20) << 1032 << "MB of memory"; // a small bound keeps the test short
        QTest::newRow("COMMIT") << "COMMIT" << qint64(0) << 0 << "transaction";
        QTest::newRow("ROLLBACK") << "ROLLBACK" << qint64(0) << 0 << "transaction";
        QTest::newRow("SAVEPOINT") << "SAVEPOINT S1" << qint64(0) << 0 << "transaction";
    }
    void queryDellaDittaOstile()
    {
        QFETCH(QString, testo);
        QFETCH(qint64, memoria);
        QFETCH(int, numero);
        QFETCH(QString, parole);
        SeamsDiProva s;
        const QString pdf = dir.path() + QStringLiteral("/STAMPE/CatalogoZT.PDF");
        documentoPrecedente(pdf);
        if (QTest::currentTestFailed())
            return;
        const auto scrivi = [](const QString& sql) {
            VO_VALORE_O(auto d, db::Database::open(PercorsoDB), false);
            return d->deleteQueryDef(QStringLiteral("QAggIDDITTA"))
                   && d->createQueryDef(QStringLiteral("QAggIDDITTA"), sql);
        };
        QString propria;
        {
            auto d = db::Database::open(PercorsoDB).value();
            propria = d->queryDef(QStringLiteral("QAggIDDITTA"))->sql;
        }
        QVERIFY(scrivi(testo));
        if (memoria > 0)
            db::setStatementBudget({memoria, 0});
        const auto ripristina = qScopeGuard([&] {
            db::setStatementBudget({});
            QVERIFY(scrivi(propria));
        });

        auto kit = std::make_unique<pdfkit::RecordingPdfKit>();
        pdfkit::RecordingPdfKit* traccia = kit.get();
        Generazione g(std::move(kit));
        consegnaCatalogo(g);
        g.GeneraDocumento();

        QCOMPARE(s.messaggi.numeri.size(), 1);
        if (numero != 0)
            QCOMPARE(s.messaggi.numeri.value(0), numero);
        QVERIFY2(s.messaggi.testi.value(0).contains(parole), qPrintable(s.messaggi.testi.value(0)));
        if (memoria > 0)
            QVERIFY(traccia->lines().contains(QStringLiteral("AbandonDoc()")));
        QVERIFY(!traccia->lines().contains(QStringLiteral("EndDoc()")));
        QVERIFY(s.avviatore.documenti.isEmpty());
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("%PDF-1.4 the good catalogue\n"));
    }

    // Each section drawn from the catalogue while the pages are made (car guide, side
    // columns, cross-reference columns, index), its statement kept from running by a lock
    // another connection takes right before it and holds past the wait: the run keeps no
    // document, puts the earlier one back and says the catalogue is busy.
    void sezioneIlleggibile_data()
    {
        QTest::addColumn<int>("tipoStampa");
        QTest::addColumn<QString>("istruzione");
        QTest::newRow("car guide, makes") << 0 << "FROM QGuidaAuto_OLD";
        QTest::newRow("car guide, codes") << 0 << "FROM QGuidaAuto_Comp";
        QTest::newRow("side column, brands") << 0 << "FROM QMARCHE_STAMPA";
        QTest::newRow("side column, substitutes") << 0 << "FROM QMARCHESOST_STAMPA";
        QTest::newRow("cross-reference columns") << 2 << "INNER JOIN QCOMPARATIVI ON";
        QTest::newRow("index") << 0 << "FROM INDICE WHERE PAG";
    }
    void sezioneIlleggibile()
    {
        QFETCH(int, tipoStampa);
        QFETCH(QString, istruzione);
        SeamsDiProva s;
        const QString pdf = dir.path() + QStringLiteral("/STAMPE/CatalogoZT.PDF");
        documentoPrecedente(pdf);
        if (QTest::currentTestFailed())
            return;

        BloccoPrimaDi blocco(PercorsoDB, istruzione);
        auto kit = std::make_unique<pdfkit::RecordingPdfKit>();
        pdfkit::RecordingPdfKit* traccia = kit.get();
        Generazione g(std::move(kit));
        g.TipoStampa = qint16(tipoStampa);
        consegnaCatalogo(g);
        g.GeneraDocumento();
        QVERIFY(blocco.preso());
        blocco.rilascia();

        QCOMPARE(s.messaggi.numeri, QVector<int>{1001});
        QVERIFY(traccia->lines().contains(QStringLiteral("AbandonDoc()")));
        QVERIFY(!traccia->lines().contains(QStringLiteral("EndDoc()")));
        QVERIFY(s.avviatore.documenti.isEmpty());
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("%PDF-1.4 the good catalogue\n"));
    }

    // The long steps of a run keep the window alive: the document's save runs on a
    // thread of its own while the window's events run, and the car guide is read on a
    // connection and a thread of its own; a save that fails is still told, and the
    // earlier document put back.
    void finestraVivaDuranteIlSalvataggio_data()
    {
        QTest::addColumn<bool>("riesce");
        QTest::newRow("saved") << true;
        QTest::newRow("not written") << false;
    }
    void finestraVivaDuranteIlSalvataggio()
    {
        QFETCH(bool, riesce);
        SeamsDiProva s;
        const QString pdf = dir.path() + QStringLiteral("/STAMPE/CatalogoZT.PDF");
        documentoPrecedente(pdf);
        if (QTest::currentTestFailed())
            return;
        const FiliIstruzioni guida(QStringLiteral("QGuidaAuto"));

        FinestraContata finestra;
        auto kit = std::make_unique<KitSalvataggio>(finestra.conteggio, riesce);
        KitSalvataggio* salvataggio = kit.get();
        Generazione g(std::move(kit));
        g.impostaAvanzamento(&finestra);
        consegnaCatalogo(g);
        g.GeneraDocumento();

        QVERIFY(salvataggio->aParte);
        QCOMPARE(guida.sulFiloFinestra(), QSet<bool>{false});
        if (riesce) {
            QVERIFY(s.messaggi.numeri.isEmpty());
            QCOMPARE(s.avviatore.documenti.size(), 1);
        } else {
            QCOMPARE(s.messaggi.numeri, QVector<int>{1008});
            QVERIFY(s.avviatore.documenti.isEmpty());
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("%PDF-1.4 the good catalogue\n"));
        }
        QFile::remove(pdf);
    }

    // A category with no number of block rows from 1 to 3 stays out of the document,
    // and the run says so by name when it ends; the rest is printed and opened.
    void categorieEscluse()
    {
        SeamsDiProva s;
        Generazione g(std::make_unique<pdfkit::RecordingPdfKit>());
        consegnaCatalogo(g);
        g.GeneraDocumento();
        QCOMPARE(s.avviatore.documenti.size(), 1);
        QVERIFY(s.messaggi.numeri.isEmpty());

        VO_VALORE(auto d, db::Database::open(PercorsoDB));
        QVERIFY(d);
        auto rs = d->openRecordset(QStringLiteral("SELECT TOP 1 IDCATEGORIACAT, CATEGORIACAT FROM RISRICERCA "
                                                  "WHERE PAG > 0 ORDER BY IDCATEGORIACAT"),
                                   db::dbOpenSnapshot);
        QVERIFY(rs && !rs->eof());
        const int id = rs->value(0).toInt();
        const QString nome = rs->value(1).toString().trimmed();
        rs.reset();
        QVERIFY(d->execute(QStringLiteral("UPDATE CATEGORIECAT SET DIVISIONI = 5 WHERE IDCATEGORIACAT = %1").arg(id)));

        consegnaCatalogo(g);
        g.GeneraDocumento();
        QCOMPARE(s.avviatore.documenti.size(), 2);
        QCOMPARE(s.messaggi.numeri, QVector<int>{1005});
        QVERIFY2(s.messaggi.testi.value(0).contains(QStringLiteral("%1 (%2)").arg(nome).arg(id)),
                 qPrintable(s.messaggi.testi.value(0)));
        QCOMPARE(g.CategorieEscluse.size(), 1);
        QVERIFY(d->execute(QStringLiteral("UPDATE CATEGORIECAT SET DIVISIONI = 1 WHERE IDCATEGORIACAT = %1").arg(id)));
    }
};

QTEST_MAIN(TestGuastiGenera)
#include "test_guasti_genera.moc"

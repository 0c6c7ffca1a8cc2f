// The print-layout dialog frmComparativi2: its company list, the choice of up to three
// columns, the checks of cmdAvanti and the hand-off to the generator (a recording
// stand-in here).

#include "core/modulomain.h"
#include "core/ui/finestre.h"
#include "generator/ui/comparativi2.h"
#include "platform/engine.h"
#include "support/catalogo_prova.h"
#include "support/scripted_seams.h"
#include "support/sostituti.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

// The companies as the competitor-code query lists them: a company without a name and
// the brand itself are left out, a company with two display orders comes twice, rows
// of one company and order are one entry.
bool creaCatalogo(const QString& percorso)
{
    // QCOMPARATIVI becomes a plain table, so that the test chooses the rows it lists.
    auto db = prova::nuovoCatalogo(percorso, {QStringLiteral("QCOMPARATIVI")});
    if (!db || !prova::creaTabella(*db, QStringLiteral("QCOMPARATIVI"), QStringLiteral("DITTA:T50 ORDINE:L")))
        return false;
    const char* const righe[] = {"(NULL, 0)",     "('Vostrel', 0)", "('Jma', 2)", "('Silca', 1)",
                                 "('Errebi', 3)", "('Silca', 5)",   "('Jma', 2)"};
    for (const char* r : righe)
        if (!db->execute(QStringLiteral("INSERT INTO QCOMPARATIVI (DITTA, ORDINE) VALUES ") + QLatin1String(r)))
            return false;
    return true;
}

QStringList voci(const QListWidget* l)
{
    QStringList r;
    for (int i = 0; i < l->count(); ++i)
        r << l->item(i)->text();
    return r;
}

} // namespace

class TestComparativi2 : public QObject {
    Q_OBJECT

    QTemporaryDir* cartella = nullptr;
    SeamsDiProva* seams = nullptr;
    FrmComparativi2* dialogo = nullptr;

    QString stampe(const QString& nome) const { return cartella->path() + QStringLiteral("/STAMPE/") + nome; }
    SostitutoGenera* genera() const { return qobject_cast<SostitutoGenera*>(finestre::genera()); }

    // Activate with `azione` run while the dialog is shown.
    void attiva(std::function<void()> azione)
    {
        seams->modali.azioni.insert(QStringLiteral("frmComparativi2"), [azione](QDialog* d) {
            d->show();
            azione();
        });
        dialogo->Activate();
    }

    // The state of the buttons that follow the choice.
    QString pulsanti() const
    {
        return QStringLiteral("add=%1 rem=%2 avanti=%3 cod=%4 [%5]")
            .arg(dialogo->cmdAdd->isEnabled())
            .arg(dialogo->cmdRem->isEnabled())
            .arg(dialogo->cmdAvanti->isEnabled())
            .arg(dialogo->chkCod->isEnabled())
            .arg(dialogo->Label2->text());
    }

    void scegli(const QString& ditta)
    {
        const auto trovate = dialogo->LComp->findItems(ditta, Qt::MatchExactly);
        QVERIFY(!trovate.isEmpty());
        dialogo->LComp->setCurrentItem(trovate.first());
        dialogo->cmdAdd->click();
    }

private slots:
    void init()
    {
        cartella = new QTemporaryDir;
        QVERIFY(QDir(cartella->path()).mkpath(QStringLiteral("DB")));
        QVERIFY(QDir(cartella->path()).mkpath(QStringLiteral("STAMPE")));
        ImpostaPercorsi(cartella->path());
        PercorsoAcrobat = QStringLiteral("/usr/bin/lettore-pdf");
        QVERIFY(creaCatalogo(PercorsoDB));
        seams = new SeamsDiProva;
        finestre::registraComparativi2([] { return new FrmComparativi2; });
        dialogo = qobject_cast<FrmComparativi2*>(finestre::comparativi2());
        QVERIFY(dialogo);
    }

    void cleanup()
    {
        finestre::azzera();
        delete seams;
        ChiudiDati();
        delete cartella;
    }

    // Every Activate reloads the companies and starts from substitute brands, nothing
    // chosen and "CODE" unticked, with the lists and the choice buttons off.
    void attivazione()
    {
        attiva([this] {
            QCOMPARE(dialogo->windowTitle(), QStringLiteral("Disposition d'impression"));
            QCOMPARE(voci(dialogo->LComp), (QStringList{"SILCA", "JMA", "ERREBI", "SILCA"}));
            QVERIFY(dialogo->optMarcheSost->isChecked());
            QVERIFY(!dialogo->chkCod->isChecked());
            QCOMPARE(dialogo->Label2->text(), QStringLiteral("Choisi (0 / 3)"));
            for (QWidget* w :
                 std::initializer_list<QWidget*>{dialogo->LComp, dialogo->lstSelected, dialogo->cmdAdd, dialogo->cmdRem,
                                                 dialogo->cmdUp, dialogo->cmdDown, dialogo->chkCod, dialogo->Label1})
                QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
            QVERIFY(dialogo->cmdAvanti->isEnabled());

            dialogo->optComp->click();
            scegli(QStringLiteral("JMA"));
            dialogo->chkCod->click();
            dialogo->cmdChiudi->click();
        });
        QVERIFY(!dialogo->isVisible());
        QCOMPARE(genera()->consegne.size(), 0);

        attiva([this] {
            QVERIFY(dialogo->optMarcheSost->isChecked());
            QVERIFY(!dialogo->chkCod->isChecked());
            QCOMPARE(voci(dialogo->lstSelected), QStringList());
            QCOMPARE(voci(dialogo->LComp).size(), 4);
            QCOMPARE(dialogo->scelta().MaxScelte, qint16(3));
            dialogo->cmdChiudi->click();
        });
    }

    // The choice of columns: the limit of three, "CODE" taking one of them, removal back
    // to the query order, the column order, and switching layouts keeping the choice.
    void sceltaColonne()
    {
        attiva([this] {
            dialogo->optComp->click();
            QVERIFY(dialogo->LComp->isEnabled());
            QCOMPARE(pulsanti(), QStringLiteral("add=1 rem=0 avanti=0 cod=1 [Choisi (0 / 3)]"));

            scegli(QStringLiteral("ERREBI"));
            scegli(QStringLiteral("SILCA"));
            QCOMPARE(pulsanti(), QStringLiteral("add=1 rem=1 avanti=1 cod=1 [Choisi (2 / 3)]"));
            scegli(QStringLiteral("JMA"));
            QCOMPARE(pulsanti(), QStringLiteral("add=0 rem=1 avanti=1 cod=0 [Choisi (3 / 3)]"));
            QCOMPARE(voci(dialogo->lstSelected), (QStringList{"ERREBI", "SILCA", "JMA"}));
            QCOMPARE(voci(dialogo->LComp), QStringList{"SILCA"});
            dialogo->cmdAdd->click(); // disabled: nothing happens
            QCOMPARE(dialogo->scelta().NumScelte, qint16(3));

            // The first SILCA goes back before JMA, at its place in the query order.
            dialogo->lstSelected->setCurrentRow(1);
            dialogo->cmdRem->click();
            QCOMPARE(voci(dialogo->LComp), (QStringList{"SILCA", "SILCA"}));
            QCOMPARE(voci(dialogo->lstSelected), (QStringList{"ERREBI", "JMA"}));

            dialogo->chkCod->click();
            QCOMPARE(pulsanti(), QStringLiteral("add=0 rem=1 avanti=1 cod=1 [Choisi (2 / 2)]"));

            dialogo->lstSelected->setCurrentRow(1);
            dialogo->cmdUp->click();
            QCOMPARE(voci(dialogo->lstSelected), (QStringList{"JMA", "ERREBI"}));
            QCOMPARE(dialogo->lstSelected->currentRow(), 0);
            dialogo->cmdUp->click(); // already first
            QCOMPARE(voci(dialogo->lstSelected), (QStringList{"JMA", "ERREBI"}));
            dialogo->cmdDown->click();
            dialogo->cmdDown->click(); // already last
            QCOMPARE(voci(dialogo->lstSelected), (QStringList{"ERREBI", "JMA"}));

            dialogo->optMarcheSost->click();
            QVERIFY(!dialogo->lstSelected->isEnabled());
            QVERIFY(dialogo->cmdAvanti->isEnabled());
            dialogo->optComp->click();
            QCOMPARE(voci(dialogo->lstSelected), (QStringList{"ERREBI", "JMA"}));
            QVERIFY(dialogo->chkCod->isChecked());
            QCOMPARE(pulsanti(), QStringLiteral("add=0 rem=1 avanti=1 cod=1 [Choisi (2 / 2)]"));
            dialogo->cmdChiudi->click();
        });
    }

    // Each stop of cmdAvanti, in its order: the question (text 24), the old file that
    // cannot be deleted (text 22), no PDF reader (text 23); then the hand-off, with the
    // layout kind of the chosen option.
    void avanti_data()
    {
        QTest::addColumn<bool>("conferma");
        QTest::addColumn<bool>("fileBloccato");
        QTest::addColumn<bool>("lettore");
        QTest::addColumn<bool>("confronto");
        QTest::addColumn<QVector<int>>("testi");
        QTest::addColumn<int>("tipo"); // -1: nothing handed over
        QTest::newRow("cancelled") << false << false << true << false << QVector<int>{24} << -1;
        QTest::newRow("old file in use") << true << true << true << false << QVector<int>{24, 22} << -1;
        QTest::newRow("no PDF reader") << true << false << false << false << QVector<int>{24, 23} << -1;
        QTest::newRow("substitute brands") << true << false << true << false << QVector<int>{24} << 0;
        QTest::newRow("comparative list") << true << false << true << true << QVector<int>{24} << 1;
    }
    void avanti()
    {
        QFETCH(bool, conferma);
        QFETCH(bool, fileBloccato);
        QFETCH(bool, lettore);
        QFETCH(bool, confronto);
        QFETCH(QVector<int>, testi);
        QFETCH(int, tipo);
        // A folder under the file's name cannot be deleted, like a file open in a reader.
        if (fileBloccato)
            QVERIFY(QDir().mkpath(stampe(QStringLiteral("RicercaZT.PDF")) + QStringLiteral("/x")));
        else
            QVERIFY(QFile(stampe(QStringLiteral("RicercaZT.PDF"))).open(QIODevice::WriteOnly));
        QFile catalogo(stampe(QStringLiteral("CatalogoZT.PDF")));
        QVERIFY(catalogo.open(QIODevice::WriteOnly));
        catalogo.close();
        if (!lettore)
            PercorsoAcrobat.clear();
        seams->messaggi.risposta(24, conferma ? seams::Risposta::Ok : seams::Risposta::Annulla);

        dialogo->Carb = 3;
        dialogo->NomePDF = QStringLiteral("RicercaZT.PDF");
        dialogo->QuerySQL = QStringLiteral("q1");
        dialogo->QuerySQL2 = QStringLiteral("q2");
        dialogo->QuerySQL_Trans = QStringLiteral("qt");
        bool visibile = false;
        attiva([&] {
            if (confronto) {
                dialogo->optComp->click();
                scegli(QStringLiteral("JMA"));
            }
            dialogo->cmdAvanti->click();
            visibile = dialogo->isVisible();
            if (visibile)
                dialogo->cmdChiudi->click();
        });

        QCOMPARE(seams->messaggi.numeri, testi);
        QCOMPARE(seams->messaggi.pulsanti, QVector<seams::Pulsanti>{seams::Pulsanti::OkAnnulla});
        QVERIFY(QFileInfo::exists(stampe(QStringLiteral("CatalogoZT.PDF"))));
        if (tipo < 0) {
            QVERIFY(visibile);
            QCOMPARE(genera()->consegne.size(), 0);
            QCOMPARE(dialogo->QuerySQL2, QStringLiteral("q2"));
            return;
        }
        QVERIFY(!visibile);
        QVERIFY(!QFileInfo::exists(stampe(QStringLiteral("RicercaZT.PDF"))));
        QCOMPARE(genera()->consegne.size(), 1);
        const QVariantMap v = genera()->consegne[0].valori;
        QCOMPARE(v.value("parTipo").toInt(), tipo);
        QCOMPARE(v.value("Carb").toInt(), 3);
        QCOMPARE(v.value("NomePDF").toString(), QStringLiteral("RicercaZT.PDF"));
        QCOMPARE(v.value("QuerySQL").toString(), QStringLiteral("q1"));
        QCOMPARE(v.value("QuerySQL2").toString(), QStringLiteral("q2"));
        QCOMPARE(v.value("QuerySQL_Trans").toString(), QStringLiteral("qt"));
    }

    // The queries are handed over once: a caller that sets only QuerySQL (the
    // regeneration after a synchronisation) prints no rows of the previous print.
    void querySvuotateDopoConsegna()
    {
        dialogo->NomePDF = QStringLiteral("CatalogoZT.PDF");
        dialogo->QuerySQL = QStringLiteral("ricerca ordinarie");
        dialogo->QuerySQL2 = QStringLiteral("ricerca veicoli");
        dialogo->QuerySQL_Trans = QStringLiteral("ricerca transponder");
        for (int volta = 0; volta < 2; ++volta) {
            seams->messaggi.risposta(24, seams::Risposta::Ok);
            attiva([this] { dialogo->cmdAvanti->click(); });
            QCOMPARE(dialogo->QuerySQL, QString());
            QCOMPARE(dialogo->QuerySQL2, QString());
            QCOMPARE(dialogo->QuerySQL_Trans, QString());
            QCOMPARE(dialogo->NomePDF, QStringLiteral("CatalogoZT.PDF"));
            dialogo->QuerySQL = QStringLiteral("tutti");
        }
        QCOMPARE(genera()->consegne.size(), 2);
        QCOMPARE(genera()->consegne[1].valori.value("QuerySQL").toString(), QStringLiteral("tutti"));
        QCOMPARE(genera()->consegne[1].valori.value("QuerySQL2").toString(), QString());
        QCOMPARE(genera()->consegne[1].valori.value("QuerySQL_Trans").toString(), QString());
    }

    // Without a readable company list only the substitute-brand layout can go on.
    void elencoIlleggibile()
    {
        QVERIFY(QFile::remove(PercorsoDB));
        attiva([this] {
            QCOMPARE(dialogo->LComp->count(), 0);
            QVERIFY(dialogo->cmdAvanti->isEnabled());
            dialogo->optComp->click();
            dialogo->cmdAdd->click();
            QVERIFY(!dialogo->cmdAvanti->isEnabled());
            dialogo->optMarcheSost->click();
            QVERIFY(dialogo->cmdAvanti->isEnabled());
            dialogo->cmdChiudi->click();
        });
    }
};

QTEST_MAIN(TestComparativi2)
#include "test_comparativi2.moc"

// The personal list driven from the main window on the demonstration catalogue:
// products added to the list by the search window, the list opened through the
// switcher, a hook number typed, entries ticked and printed.

#include "core/modulomain.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "personal_list/ui/listapers.h"
#include "personal_list/ui/registrazione.h"
#include "platform/shell.h"
#include "search/ui/registrazione.h"
#include "search/ui/ricerca.h"
#include "support/fixture.h"
#include "support/scripted_seams.h"
#include "support/sostituti.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

QStringList colonna(const QString& sql)
{
    QStringList out;
    auto rs = dbCatalogo->openRecordset(sql, db::dbOpenSnapshot);
    if (!rs)
        return {QStringLiteral("<error> ") + dbCatalogo->lastError()};
    while (!rs->eof()) {
        out << rs->value(0).toString();
        rs->moveNext();
    }
    return out;
}

} // namespace

class TestListaPersPrincipale : public QObject {
    Q_OBJECT

private slots:
    void init() { shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf")); }
    void cleanup()
    {
        delete Principale::istanza();
        finestre::azzera();
        ChiudiDati();
        shell::setPdfReaderOverride(std::nullopt);
    }

    void dalMenuAllaStampa()
    {
        SeamsDiProva s;
        QTemporaryDir dir;
        const QString cartella = buildFixture(dir, 60, true);
        QVERIFY(!cartella.isEmpty());
        registraFinestreRicerca();
        registraFinestreListaPers();
        QVERIFY(Main(cartella));
        Principale* p = Principale::istanza();
        QVERIFY(p);

        // Products reach the list through the search window: every result of each
        // category ticked and added.
        p->MRicercaArticoli->trigger();
        auto* r = qobject_cast<Ricerca*>(finestre::figlia(QString::fromLatin1(finestre::Ricerca)));
        QVERIFY(r && r->isVisible());
        for (int i = 0; i < r->CCategorie->count(); ++i) {
            r->CCategorie->setCurrentIndex(i);
            emit r->CCategorie->activated(i);
            QTest::mouseClick(r->PRicerca, Qt::LeftButton);
            if (!r->PLista->isEnabled())
                continue;
            QTest::mouseClick(r->PTutti, Qt::LeftButton);
            QTest::mouseClick(r->PLista, Qt::LeftButton);
        }
        const int voci = colonna(QStringLiteral("SELECT PROFILO FROM LISTA")).size();
        QVERIFY(voci > 35);

        p->MListaPers_Click();
        auto* w = qobject_cast<ListaPers*>(finestre::figlia(QString::fromLatin1(finestre::ListaPers)));
        QVERIFY(w);
        QVERIFY(w->isVisible());
        QCOMPARE(w->parentWidget(), p->areaClient());
        QCOMPARE(w->pos(), QPoint(0, 0));
        QCOMPARE(w->PaginaLista, 1);
        QVERIFY(w->NPagine >= 2);
        QCOMPARE(w->LPos[0]->text(), QStringLiteral("1 / %1").arg(w->NPagine));
        QCOMPARE(w->lista().voci().size(), voci);
        QCOMPARE(w->NCelle(), w->lista().pagina(1).celle());

        // A hook number and two ticks: the first cell (AUTO, a vehicle category, comes
        // first) and the first cell of a lock category on some page.
        QTest::keyClicks(w->CMag[0], QStringLiteral("A12"));
        QTest::mouseClick(w->Check[0], Qt::LeftButton);
        const listapers::Voce prima = w->lista().voci()[0];
        QCOMPARE(colonna(QStringLiteral("SELECT CODICE FROM LISTA WHERE PROFILO = %1 AND MARCA = %2")
                             .arg(db::sqlText(prima.profilo), db::sqlText(prima.marca))),
                 QStringList{QStringLiteral("A12")});

        // VOSTREL_SCREENSHOT=<file.png> keeps a picture of the main window with page 1.
        if (const QByteArray png = qgetenv("VOSTREL_SCREENSHOT"); !png.isEmpty())
            QVERIFY(p->grab().save(QString::fromLocal8Bit(png)));

        QCOMPARE(prima.idCategoria.toInt(), 2);
        QString serratura;
        for (int pagina = 1; pagina <= w->NPagine && serratura.isEmpty(); ++pagina) {
            for (int k = 1; k <= w->NCelle(); ++k) {
                const auto& v = w->lista().voci()[w->lista().Segnalibri()[w->PaginaLista - 1] + k - 1];
                if (!QList<int>{2, 7, 8}.contains(v.idCategoria.toInt())) {
                    QTest::mouseClick(w->Check[k - 1], Qt::LeftButton);
                    serratura = v.profilo;
                    break;
                }
            }
            if (serratura.isEmpty())
                w->PDx_Click();
        }
        QVERIFY(!serratura.isEmpty());
        QCOMPARE(colonna(QStringLiteral("SELECT PROFILO FROM LISTA WHERE SELEZIONATO = TRUE")).size(), 2);

        s.messaggi.risposta(24, seams::Risposta::Ok);
        QTest::mouseClick(w->PStampa, Qt::LeftButton);
        QCOMPARE(s.messaggi.numeri, QVector<int>{24});
        auto* genera = qobject_cast<SostitutoGenera*>(finestre::genera());
        QVERIFY(genera);
        QCOMPARE(genera->consegne.size(), 1);
        const QVariantMap& c = genera->consegne[0].valori;
        QCOMPARE(c.value(QStringLiteral("parTipo")).toInt(), 0);
        QCOMPARE(c.value(QStringLiteral("NomePDF")).toString(), QStringLiteral("RicercaZT.PDF"));

        // What the generator will read: the lock entry by lock brand, the vehicle entry
        // once per car make of its applications.
        const QString q1 = c.value(QStringLiteral("QuerySQL"))
                               .toString()
                               .replace(QStringLiteral("SELECT *"), QStringLiteral("SELECT PROFILO"));
        QCOMPARE(colonna(q1), QStringList{serratura});
        const QString q2 = c.value(QStringLiteral("QuerySQL2"))
                               .toString()
                               .replace(QStringLiteral("SELECT *"), QStringLiteral("SELECT DISTINCT PROFILO"));
        QCOMPARE(colonna(q2), QStringList{prima.profilo});

        // The switcher hides the list again.
        p->MRicercaArticoli_Click();
        QVERIFY(!w->isVisible());
    }
};

QTEST_MAIN(TestListaPersPrincipale)
#include "test_principale.moc"

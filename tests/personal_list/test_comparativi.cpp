// The competitor choice of the key labels: the firms it offers, the limit of four
// ticks, what its buttons hand on, and the ticks kept from one label print to the next;
// opened from the personal list's labels button.

#include "core/modulomain.h"
#include "core/ui/finestre.h"
#include "lista_prova.h"
#include "personal_list/ui/comparativi.h"
#include "personal_list/ui/etichette.h"
#include "personal_list/ui/generabindellini.h"
#include "personal_list/ui/listapers.h"
#include "personal_list/ui/margini.h"
#include "personal_list/ui/registrazione.h"
#include "support/catalogo_prova.h"
#include "support/scripted_seams.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

namespace {

// The competitor codes' firms as QCOMPARATIVI gives them: the brand's own firm first, a
// firm under two orders, a firm without a name, an empty one.
void ditte(ListaProva& f)
{
    // A plain table in place of the saved query (the fixture leaves it out), so that the
    // test chooses each row the choice lists.
    QVERIFY(prova::creaTabella(*f.db, QStringLiteral("QCOMPARATIVI"), QStringLiteral("DITTA:T50 ORDINE:L")));
    for (const char* r : {"'Silca', 1", "'Silca', 1", "'vostrel', 0", "NULL, 5", "'', 6", "'Klavo', 4", "'J M A', 2",
                          "'Tremonti', 5", "'Klavo', 9", "'Norda', 10"})
        f.esegui(QStringLiteral("INSERT INTO QCOMPARATIVI VALUES (%1)").arg(QLatin1String(r)));
}

Comparativi* scelta()
{
    return qobject_cast<Comparativi*>(finestre::modale(QString::fromLatin1(listapers::Comparativi)));
}

QStringList voci(const QListWidget* l, bool soloSpuntate = false)
{
    QStringList out;
    for (int i = 0; i < l->count(); ++i)
        if (!soloSpuntate || l->item(i)->checkState() == Qt::Checked)
            out << l->item(i)->text();
    return out;
}

} // namespace

class TestComparativi : public QObject {
    Q_OBJECT

private slots:
    void init() { etichette::registraFinestreEtichette(); }
    void cleanup() { finestre::azzera(); }

    // Every named firm in the firms' order, in upper case; the brand's own firm too.
    void elenco()
    {
        ListaProva f;
        ditte(f);
        Comparativi* c = scelta();
        QVERIFY(c);
        QCOMPARE(voci(c->LComp), (QStringList{"VOSTREL", "SILCA", "J M A", "KLAVO", "TREMONTI", "KLAVO", "NORDA"}));
        QCOMPARE(c->windowTitle(), QStringLiteral("LISTE DES REFERENCES"));
        QCOMPARE(c->Label1->text(), QStringLiteral("LISTE DES REFERENCES"));
        QCOMPARE(c->PAvanti->text(), QStringLiteral("PROCHAIN"));
        QCOMPARE(c->PAnnulla->text(), QStringLiteral("EFFACER"));
        QCOMPARE(c->LN->text(), QStringLiteral("4"));
    }

    // Four ticks at most: a fifth is taken away again; an untick frees a place.
    void limite()
    {
        ListaProva f;
        ditte(f);
        Comparativi* c = scelta();
        for (int i = 0; i < 5; ++i)
            c->LComp->item(i)->setCheckState(Qt::Checked);
        QCOMPARE(voci(c->LComp, true), (QStringList{"VOSTREL", "SILCA", "J M A", "KLAVO"}));
        QCOMPARE(c->NDitteScelte, qint16(4));
        QCOMPARE(c->LN->text(), QStringLiteral("0"));
        c->LComp->item(1)->setCheckState(Qt::Unchecked);
        QCOMPARE(c->LN->text(), QStringLiteral("1"));
        // Changes that are no tick leave the count alone.
        c->LComp->item(2)->setText(QStringLiteral("J M A"));
        c->LComp->item(1)->setCheckState(Qt::Unchecked);
        QCOMPARE(c->NDitteScelte, qint16(3));
        c->LComp->item(6)->setCheckState(Qt::Checked);
        QCOMPARE(voci(c->LComp, true), (QStringList{"VOSTREL", "J M A", "KLAVO", "NORDA"}));
        QCOMPARE(c->LN->text(), QStringLiteral("0"));
        // A picture of the dialog for a look: VOSTREL_COMPARATIVI_PNG=/tmp/comparativi.png.
        if (const QByteArray png = qgetenv("VOSTREL_COMPARATIVI_PNG"); !png.isEmpty()) {
            c->show();
            c->grab().save(QString::fromLocal8Bit(png));
            c->hide();
        }
    }

    // From the list's labels button: "PROCHAIN" hands the count on and opens the margins;
    // their cancel returns to the list; the next print finds the ticks of the first.
    void avantiEAnnulla()
    {
        SeamsDiProva s;
        ListaProva f;
        ditte(f);
        f.categoria(1, QStringLiteral("CILINDRI"), QStringLiteral("Cylindres"));
        f.voce(QStringLiteral("C01"), QStringLiteral("Abus"), 1);
        f.esegui(QStringLiteral("UPDATE LISTA SET SELEZIONATO = TRUE"));
        registraFinestreListaPers();
        ListaPers w;
        w.activate();

        auto* margini = qobject_cast<Margini*>(finestre::modale(QString::fromLatin1(etichette::Margini)));
        s.modali.azioni.insert(QStringLiteral("Comparativi"), [](QDialog*) { scelta()->PAvanti->click(); });
        s.modali.azioni.insert(QStringLiteral("Margini"), [margini](QDialog*) { margini->PAnnulla->click(); });
        QTest::mouseClick(w.PBindellini, Qt::LeftButton);
        QCOMPARE(s.modali.mostrate, (QStringList{"Comparativi", "Margini"}));
        QCOMPARE(etichette::generaBindellini()->NCmp, qint16(0));
        QVERIFY(!scelta()->isVisible() && !margini->isVisible());

        // Two firms, then "EFFACER": nothing goes on, the ticks stay.
        s.modali.azioni.insert(QStringLiteral("Comparativi"), [](QDialog*) {
            scelta()->LComp->item(1)->setCheckState(Qt::Checked);
            scelta()->LComp->item(3)->setCheckState(Qt::Checked);
            scelta()->PAnnulla->click();
        });
        QTest::mouseClick(w.PBindellini, Qt::LeftButton);
        QCOMPARE(s.modali.mostrate.size(), 3);
        QVERIFY(!scelta()->isVisible());

        s.modali.azioni.insert(QStringLiteral("Comparativi"), [](QDialog*) { scelta()->PAvanti->click(); });
        QTest::mouseClick(w.PBindellini, Qt::LeftButton);
        QCOMPARE(voci(scelta()->LComp, true), (QStringList{"SILCA", "KLAVO"}));
        QCOMPARE(scelta()->LN->text(), QStringLiteral("2"));
        QCOMPARE(etichette::generaBindellini()->NCmp, qint16(2));
        QCOMPARE(s.modali.mostrate.mid(3), (QStringList{"Comparativi", "Margini"}));
        QCOMPARE(s.messaggi.numeri, QVector<int>());
    }

    // Without the firms' query the list is empty and the labels go on without codes.
    void senzaDitte()
    {
        SeamsDiProva s;
        ListaProva f;
        Comparativi* c = scelta();
        QCOMPARE(c->LComp->count(), 0);
        s.modali.azioni.insert(QStringLiteral("Comparativi"), [c](QDialog*) { c->PAvanti->click(); });
        c->mostraModale();
        QCOMPARE(s.modali.mostrate, (QStringList{"Comparativi", "Margini"}));
        QCOMPARE(etichette::generaBindellini()->NCmp, qint16(0));
    }
};

QTEST_MAIN(TestComparativi)
#include "test_comparativi.moc"

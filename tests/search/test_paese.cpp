// The country catalogue dialog: its list, its checks in order (country, earlier
// document, PDF reader, confirmation) and the hand-off of one country's queries.

#include "catalogo_prova.h"
#include "core/ui/finestre.h"
#include "search/paese.h"
#include "search/ui/stampapaese.h"
#include "support/esito_prova.h"
#include "support/scripted_seams.h"
#include "support/sostituti.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace ricerca;

namespace {

// The expected beginnings of the query texts, compared letter by letter, including the space
// before one of the commas. They differ in one column, MARCA here and MARCAAUTO in the second.
// Both end right after WHERE, so the condition that follows must bring its own leading space.
const QString Sel1 = QStringLiteral("SELECT DISTINCT IDPROFILO, PROFILO, MARCA, FRONTALE, BARRA, DIVISIONI, "
                                    "IDCATEGORIACAT, POSIZIONE, ORDINE, CATEGORIACATFRA , ORDINEF, JPGPROFILO FROM "
                                    "QRICERCA WHERE");
const QString Sel2 = QStringLiteral("SELECT DISTINCT IDPROFILO, PROFILO, MARCAAUTO, FRONTALE, BARRA, DIVISIONI, "
                                    "IDCATEGORIACAT, POSIZIONE, ORDINE, CATEGORIACATFRA , ORDINEF, JPGPROFILO FROM "
                                    "QRICERCA WHERE");

// Lists the entries as text=data, for example "ALLEMAGNE=5", so one comparison covers the names,
// the ids and the order.
QStringList voci(QComboBox* c)
{
    QStringList out;
    for (int i = 0; i < c->count(); ++i)
        out << c->itemText(i) + u'=' + c->itemData(i).toString();
    return out;
}

// Types into the edit field as a user would, without choosing an entry. An empty text just leaves
// the field cleared.
void digita(QComboBox* c, const QString& testo)
{
    c->lineEdit()->clear();
    QTest::keyClicks(c->lineEdit(), testo);
}

} // namespace

// Each test gets a fresh catalogue, and dbCatalogo, the program's own connection, is opened on the
// same database. Rows are written through the catalogue object, while the dialog is left to work
// with the program's data. Tests may therefore drop tables or delete the document without
// affecting one another.
class TestPaese : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogoProva> cat;
    // The earlier document, created in init. The dialog has to remove it before it prints, and the
    // tests watch whether it is still there.
    QString documento;

private slots:
    void init()
    {
        cat = std::make_unique<CatalogoProva>();
        // The countries go in neither by id nor by name, so the order of the list has to come from
        // the dialog's query. ATLANTIDE has no French name and must not appear in the list.
        cat->esegui(
            QStringLiteral("INSERT INTO PAESI ( IDPAESE, PAESE, PAESEFRA ) VALUES ( 5, 'GERMANIA', 'ALLEMAGNE' )"));
        cat->esegui(QStringLiteral("INSERT INTO PAESI ( IDPAESE, PAESE, PAESEFRA ) VALUES ( 2, 'FRANCIA', 'FRANCE' )"));
        cat->esegui(QStringLiteral("INSERT INTO PAESI ( IDPAESE, PAESE, PAESEFRA ) VALUES ( 3, 'ATLANTIDE', NULL )"));
        cat->esegui(
            QStringLiteral("INSERT INTO PAESI ( IDPAESE, PAESE, PAESEFRA ) VALUES ( 9, 'AUSTRIA', 'AUTRICHE' )"));
        VO_VALORE(dbCatalogo, db::Database::open(PercorsoDB));
        QVERIFY(dbCatalogo);
        // A path that is not empty counts as an installed reader; the test without a reader clears
        // it.
        PercorsoAcrobat = QStringLiteral("/usr/bin/lettore-pdf");
        QDir(cat->cartella).mkpath(QStringLiteral("STAMPE"));
        documento = cat->cartella + QStringLiteral("/STAMPE/RicercaZT.PDF");
        QFile f(documento);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }

    void cleanup()
    {
        finestre::azzera();
        // One case leaves the document read-only. The permission is given back before the
        // catalogue goes, since some systems refuse to delete a read-only file.
        QFile::setPermissions(documento, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // The program's connection is closed while the catalogue object still exists, and the
        // catalogue goes last.
        ChiudiDati();
        cat.reset();
    }

    // Captions, places, and a list rebuilt at each showing: one empty entry, then the
    // named countries in the order of their French names.
    void lista()
    {
        SeamsDiProva s;
        StampaPaese d;
        QCOMPARE(d.windowTitle(), QStringLiteral("CATALOGUE DU PAYS"));
        QCOMPARE(d.Label1->text(), QStringLiteral("PAYS"));
        QCOMPARE(d.PStampa->text(), QStringLiteral("IMPRIMER"));
        QCOMPARE(d.PChiudi->text(), QStringLiteral("FERMER"));
        QCOMPARE(d.size(), QSize(303, 89));
        QCOMPARE(d.CPaesi->geometry(), QRect(13, 28, 279, 21));
        QCOMPARE(d.PChiudi->geometry(), QRect(198, 58, 94, 21));

        d.mostraModale();
        // VOSTREL_SCREENSHOT_PAESE=<file.png> keeps a picture of the dialog.
        if (const QByteArray png = qgetenv("VOSTREL_SCREENSHOT_PAESE"); !png.isEmpty())
            QVERIFY(d.grab().save(QString::fromLocal8Bit(png)));
        // Chooses AUTRICHE before the second showing. That showing must go back to entry 0 and
        // must not add the countries a second time, which the exact list of four entries below
        // would reveal.
        d.CPaesi->setCurrentIndex(2);
        d.mostraModale();
        QCOMPARE(s.modali.mostrate, (QStringList{QStringLiteral("StampaPaese"), QStringLiteral("StampaPaese")}));
        QCOMPARE(voci(d.CPaesi), (QStringList{QStringLiteral("=0"), QStringLiteral("ALLEMAGNE=5"),
                                              QStringLiteral("AUTRICHE=9"), QStringLiteral("FRANCE=2")}));
        QCOMPARE(d.CPaesi->currentIndex(), 0);

        // The country table cannot be read: only the empty entry.
        cat->esegui(QStringLiteral("DROP TABLE PAESI"));
        // Loading again after the table is gone must also clear the old entries: a count of 4
        // would mean that the previous list stayed.
        d.CaricaPaesi();
        QCOMPARE(d.CPaesi->count(), 1);
    }

    // The checks stop in their order, each with its text and nothing after it.
    void controlli_data()
    {
        // The rows follow the order of the checks: text 85 for the country, 22 for the document,
        // 23 for the reader, 24 for the confirmation. As each row expects exactly one number, a
        // check that ran too early or went on after stopping would show.
        QTest::addColumn<QString>("scelta"); // typed or chosen country ("#n": entry n)
        QTest::addColumn<int>("bloccato");   // 0 none, 1 read-only earlier document
        QTest::addColumn<bool>("lettore");
        QTest::addColumn<int>("risposta"); // answer to text 24: 1 OK, 0 Cancel, -1 not asked
        QTest::addColumn<QVector<int>>("testi");
        QTest::addColumn<bool>("documentoResta");

        QTest::newRow("no country") << "#0" << 0 << true << -1 << QVector<int>{85} << true;
        // ATLANTIDE is in the country table but has no entry in the list, so typing it counts as
        // choosing no country.
        QTest::newRow("typed country without an entry") << "ATLANTIDE" << 0 << true << -1 << QVector<int>{85} << true;
        QTest::newRow("typed emptiness") << "" << 0 << true << -1 << QVector<int>{85} << true;
        QTest::newRow("earlier document cannot go") << "#1" << 1 << true << -1 << QVector<int>{22} << true;
        // The document is removed before the reader is looked for, so it is gone here although
        // nothing gets printed. The same holds for the cancelled case below.
        QTest::newRow("no reader, after the deletion") << "#1" << 0 << false << -1 << QVector<int>{23} << false;
        QTest::newRow("cancel") << "#1" << 0 << true << 0 << QVector<int>{24} << false;
    }

    void controlli()
    {
        QFETCH(QString, scelta);
        QFETCH(int, bloccato);
        QFETCH(bool, lettore);
        QFETCH(int, risposta);
        QFETCH(QVector<int>, testi);
        QFETCH(bool, documentoResta);

        SeamsDiProva s;
        StampaPaese d;
        d.mostraModale();
        // "#1" chooses entry 1, ALLEMAGNE; any other text is typed. The obstacles are set after
        // the dialog is shown, so they act on the click alone.
        if (scelta.startsWith(u'#'))
            d.CPaesi->setCurrentIndex(scelta.mid(1).toInt());
        else
            digita(d.CPaesi, scelta);
        if (bloccato)
            QVERIFY(QFile::setPermissions(documento, QFileDevice::ReadOwner));
        if (!lettore)
            PercorsoAcrobat.clear();
        if (risposta >= 0)
            s.messaggi.risposta(24, risposta ? seams::Risposta::Ok : seams::Risposta::Annulla);

        // Taken before the click, to be compared with the field once the check has stopped the
        // print.
        const QString testo = d.CPaesi->currentText();
        QTest::mouseClick(d.PStampa, Qt::LeftButton);
        QCOMPARE(s.messaggi.numeri, testi);
        QCOMPARE(s.messaggi.inattese, 0);
        QCOMPARE(QFile::exists(documento), documentoResta);
        auto* c2 = qobject_cast<SostitutoComparativi2*>(finestre::comparativi2());
        QVERIFY(c2);
        QVERIFY(c2->consegne.isEmpty());
        // The dialog keeps its selection.
        QCOMPARE(d.CPaesi->currentText(), testo);
        QCOMPARE(s.modali.mostrate, QStringList{QStringLiteral("StampaPaese")});
    }

    // Confirmed: one country's three texts, the output name, no category selector, one
    // Activate; then the dialog hides. A name typed in other letters finds its entry.
    void consegna()
    {
        SeamsDiProva s;
        StampaPaese d;
        // Shown explicitly, so that finding the dialog hidden at the end means that the print hid
        // it.
        d.show();
        d.mostraModale();
        // Lower case on purpose: the typed name must still lead to the entry ALLEMAGNE and its id
        // 5.
        digita(d.CPaesi, QStringLiteral("allemagne"));
        auto* c2 = qobject_cast<SostitutoComparativi2*>(finestre::comparativi2());
        QVERIFY(c2);
        // A value set beforehand that must come through unchanged: a hand-over that set the
        // category selector would replace the 9.
        c2->Carb = 9;
        s.messaggi.risposta(24, seams::Risposta::Ok);
        QTest::mouseClick(d.PStampa, Qt::LeftButton);
        QCOMPARE(s.messaggi.numeri, QVector<int>{24});
        QVERIFY(!QFile::exists(documento));
        QCOMPARE(c2->consegne.size(), 1);
        const QVariantMap v = c2->consegne[0].valori;
        // The vehicle query takes categories 2, 7 and 8, and the first query shuts out the same
        // three, so no category falls into both. The transponder text is the vehicle query with
        // one more condition.
        const QString q2 = Sel2
                           + " (IDPAESE = 5) AND ((IDCATEGORIACAT = 2) OR (IDCATEGORIACAT = 7) OR "
                             "(IDCATEGORIACAT = 8))";
        QCOMPARE(v.value("QuerySQL").toString(), Sel1
                                                     + " (IDPAESE = 5) AND (IDCATEGORIACAT <> 2) AND "
                                                       "(IDCATEGORIACAT <> 7) AND (IDCATEGORIACAT <> 8)");
        QCOMPARE(v.value("QuerySQL2").toString(), q2);
        QCOMPARE(v.value("QuerySQL_Trans").toString(), q2 + " AND (IDTRANSPONDER <> 1)");
        QCOMPARE(v.value("NomePDF").toString(), QStringLiteral("RicercaZT.PDF"));
        QCOMPARE(v.value("Carb").toInt(), 9);
        QVERIFY(!d.isVisible());

        // Closing hands nothing over.
        d.show();
        QTest::mouseClick(d.PChiudi, Qt::LeftButton);
        QVERIFY(!d.isVisible());
        // Still the one hand-over from before: closing adds none.
        QCOMPARE(c2->consegne.size(), 1);
    }

    // The country texts on the catalogue: lock categories by brand, vehicle ones by make.
    void righe()
    {
        // Runs the three texts on real rows. K1 and K2 are in a lock category, A1 and A2 in the
        // vehicle category, and K2 is the one left without a country, so it must be missing
        // although it is published.
        cat->categoria(3, QStringLiteral("cadenas"), 1);
        cat->categoria(2, QStringLiteral("auto"), 2);
        cat->pubblica(QStringLiteral("K1"), QStringLiteral("ALFA"), 3, 10);
        cat->pubblica(QStringLiteral("K2"), QStringLiteral("BETA"), 3, 11);
        cat->pubblica(QStringLiteral("A1"), QStringLiteral("AQUILA"), 2, 12);
        cat->veicolo(QStringLiteral("A1"), 2, QStringLiteral("AQUILA"), QStringLiteral("300"));
        cat->pubblica(QStringLiteral("A2"), QStringLiteral("BORA"), 2, 13);
        cat->veicolo(QStringLiteral("A2"), 2, QStringLiteral("BORA"), QStringLiteral("BREZZA"));
        // Changes the transponder of the BORA vehicle alone. A2 then passes the condition
        // IDTRANSPONDER <> 1, while A1, left as it was written, is expected to drop out of the
        // third query.
        cat->esegui(QStringLiteral("UPDATE PROF_AUTO SET IDTRANSPONDER = 3 WHERE IDMARCAAUTO IN "
                                   "(SELECT IDMARCAAUTO FROM MARCHEAUTO WHERE MARCAAUTO = 'BORA')"));
        int id = 5000;
        for (const char* p : {"K1", "A1", "A2"})
            cat->esegui(QStringLiteral("INSERT INTO PROF_PAESI ( IDPROF_PAESE, IDPROFILO, IDPAESE ) VALUES "
                                       "( %1, %2, 5 )")
                            .arg(++id)
                            .arg(cat->profilo(QLatin1String(p))));
        // Returns profile/value pairs in sorted order, so these comparisons do not depend on the
        // order of the query. A query that fails gives its error text instead of an empty list,
        // which could otherwise pass for a result without rows.
        const auto colonna = [&](const QString& sql, const char* nome) {
            QStringList out;
            auto rs = cat->db->openRecordset(sql, db::dbOpenSnapshot);
            if (!rs)
                return QStringList{cat->db->lastError()};
            for (; !rs->eof(); rs->moveNext())
                out << rs->value(QLatin1String("PROFILO")).toString() + u'/'
                           + rs->value(QLatin1String(nome)).toString();
            out.sort();
            return out;
        };
        const QueryStampa q = queryPaese(5);
        QCOMPARE(colonna(q.QuerySQL, "MARCA"), QStringList{QStringLiteral("K1/ALFA")});
        QCOMPARE(colonna(q.QuerySQL2, "MARCAAUTO"),
                 (QStringList{QStringLiteral("A1/AQUILA"), QStringLiteral("A2/BORA")}));
        QCOMPARE(colonna(q.QuerySQL_Trans, "MARCAAUTO"), QStringList{QStringLiteral("A2/BORA")});
        // Country 2 exists but has no profile linked to it, so the query must run and find
        // nothing.
        QCOMPARE(colonna(queryPaese(2).QuerySQL, "MARCA"), QStringList());
    }
};

QTEST_MAIN(TestPaese)
#include "test_paese.moc"

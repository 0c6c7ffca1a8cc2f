// The criteria column of the accessory search: the cascade of lists for each kind of
// category and search type, its rows' places, the search button, code mode and reset.

#include "accessories/criteriaccessori.h"
#include "dati_prova.h"

#include <QtTest>

using namespace accessori;

namespace {

struct Riga {
    const ListaScelta* lista;
    int top;
};

} // namespace

class TestCriteri : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogoAcc> c;
    IdProva id{};
    CriteriAccessori cr;
    int nascosti = 0;

    int indiceCategoria(qint32 categoria) const { return int(cr.categorie.indiceDi(categoria)); }
    void scegliCategoria(qint32 categoria) { cr.scegli(cr.categorie, indiceCategoria(categoria)); }
    void scegliTipo(qint32 tipo) { cr.scegli(cr.tipi, int(cr.tipi.indiceDi(tipo))); }
    QVector<const ListaScelta*> visibili() const
    {
        QVector<std::pair<int, const ListaScelta*>> v;
        for (const ListaScelta* l : {&cr.marcheAuto, &cr.marche, &cr.sistemi, &cr.duplicatrici})
            if (l->visibile)
                v.push_back({l->topEtichetta, l});
        std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.first < b.first; });
        QVector<const ListaScelta*> r;
        for (auto& p : v)
            r << p.second;
        return r;
    }

private slots:
    void initTestCase()
    {
        c = std::make_unique<CatalogoAcc>();
        id = riempiProva(*c);
        cr.impostaDatabase(c->db.get());
        cr.nascondiRisultati = [this] { ++nascosti; };
    }

    void init()
    {
        cr.codice = {};
        cr.comparativo = {};
        for (ListaScelta* l : {&cr.categorie, &cr.tipi, &cr.marcheAuto, &cr.marche, &cr.sistemi, &cr.duplicatrici}) {
            l->abilitata = true;
            l->colore = ColoreBianco;
        }
        cr.attiva();
    }

    // Activation: categories by id, upper-cased; the first one chosen runs the whole cascade.
    void attivazione()
    {
        QCOMPARE(cr.categorie.voci, QStringList({"AUTO", "CYLINDRES", "COFFRES", QStringLiteral("GÉNÉRIQUES")}));
        QCOMPARE(cr.categorie.ids(), (QVector<qint32>{1, 2, 3, 5}));
        QCOMPARE(cr.categorie.indice, 0);
        QCOMPARE(cr.tipi.voci, QStringList({"MARQUE", "MACHINES DUPLICATRICES"}));
        QCOMPARE(cr.PassoRiga, 630);
        QCOMPARE(cr.Generico, false);
    }

    // Rows shown under the search type, their places, their entries and the search button.
    void cascata_data()
    {
        QTest::addColumn<int>("categoria");
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QStringList>("righe"); // top to bottom: A vehicle, M brand, S system, D machine
        QTest::addColumn<QStringList>("voci");  // entries of each row, "|" between entries
        QTest::addColumn<bool>("abilitato");
        QTest::newRow("category 1 by brand")
            << 1 << 1 << QStringList{"A", "M", "S", "D"}
            << QStringList{" TOUTES|ARIETE|BORA", "ALBA|ZETA", " TOUS", "ALFA|BETA"} << true;
        QTest::newRow("category 1 by machine")
            << 1 << 2 << QStringList{"D", "A", "M", "S"}
            << QStringList{"ALFA|BETA", " TOUTES|ARIETE|BORA", "ALBA|ZETA", " TOUS"} << true;
        QTest::newRow("other category by brand")
            << 2 << 1 << QStringList{"M", "S", "D"} << QStringList{"ALBA|CORVO", " TOUS|ALTA|STANDARD", "ALFA|BETA"}
            << true;
        QTest::newRow("other category by machine")
            << 2 << 2 << QStringList{"D", "M", "S"} << QStringList{"ALFA|BETA|GAMMA", "ALBA", " TOUS|STANDARD"} << true;
        QTest::newRow("category without rows by brand") << 3 << 1 << QStringList{"M"} << QStringList{""} << false;
        QTest::newRow("category without rows by machine") << 3 << 2 << QStringList{"D"} << QStringList{""} << false;
        QTest::newRow("generic category") << 5 << 2 << QStringList{"D"} << QStringList{" TOUTES|ALFA|BETA"} << true;
    }
    void cascata()
    {
        QFETCH(int, categoria);
        QFETCH(int, tipo);
        QFETCH(QStringList, righe);
        QFETCH(QStringList, voci);
        QFETCH(bool, abilitato);
        scegliCategoria(categoria);
        if (categoria == 5)
            QCOMPARE(cr.tipi.voci, QStringList({"MACHINES DUPLICATRICES"}));
        scegliTipo(tipo);
        const QHash<QString, const ListaScelta*> nomi{{"A", &cr.marcheAuto},
                                                      {"M", &cr.marche},
                                                      {"S", &cr.sistemi},
                                                      {"D", &cr.duplicatrici}};
        const QVector<const ListaScelta*> v = visibili();
        QCOMPARE(v.size(), righe.size());
        for (int i = 0; i < righe.size(); ++i) {
            QCOMPARE(v[i], nomi[righe[i]]);
            QCOMPARE(v[i]->topEtichetta, 1350 + 630 * i);
            QCOMPARE(v[i]->topLista, 1590 + 630 * i);
            QCOMPARE(v[i]->voci.join('|'), voci[i]);
            QCOMPARE(v[i]->indice, v[i]->voci.isEmpty() ? -1 : 0);
        }
        QCOMPARE(cr.ricercaAbilitata, abilitato);
        QCOMPARE(cr.Generico, categoria == 5);
    }

    // Category 1: a vehicle make filters the lock brands; " TOUTES" again lists them all.
    // Another category then starts from the first vehicle entry.
    void marcaAuto()
    {
        const int ariete = int(cr.marcheAuto.voci.indexOf("ARIETE"));
        cr.scegli(cr.marcheAuto, ariete);
        QCOMPARE(cr.marche.voci, QStringList({"ZETA"}));
        QCOMPARE(cr.duplicatrici.voci, QStringList({"ALFA"}));
        cr.scegli(cr.marcheAuto, 0);
        QCOMPARE(cr.marche.voci, QStringList({"ALBA", "ZETA"}));
        cr.scegli(cr.marcheAuto, ariete);
        scegliCategoria(2);
        QCOMPARE(cr.marcheAuto.indice, 0);
        QCOMPARE(cr.marche.voci, QStringList({"ALBA", "CORVO"}));
        QVERIFY(!cr.marcheAuto.visibile);
    }

    // A system chosen past " TOUS" filters the machines; systems never offer id 1.
    void sistemi()
    {
        scegliCategoria(2);
        QVERIFY(!cr.sistemi.ids().contains(1));
        cr.scegli(cr.sistemi, int(cr.sistemi.voci.indexOf("ALTA")));
        QCOMPARE(cr.duplicatrici.voci, QStringList({"BETA"}));
        cr.scegli(cr.marche, int(cr.marche.voci.indexOf("CORVO")));
        QCOMPARE(cr.sistemi.voci, QStringList({" TOUS"}));
        QCOMPARE(cr.duplicatrici.voci, QStringList({"GAMMA"}));
        QVERIFY(!cr.ricercaAbilitata || cr.duplicatrici.indice == 0);
    }

    // Every choice hides the results shown before it.
    void sceltaNasconde()
    {
        for (ListaScelta* l : {&cr.categorie, &cr.tipi, &cr.marcheAuto, &cr.marche, &cr.sistemi, &cr.duplicatrici}) {
            if (l->voci.isEmpty())
                continue;
            nascosti = 0;
            cr.scegli(*l, 0);
            QVERIFY(nascosti > 0);
        }
    }

    // The first character greys the lists and the other box and enables the search; more
    // characters change nothing; deleting the last one resets.
    void modoCodice()
    {
        scegliCategoria(3); // search button disabled
        QVERIFY(!cr.ricercaAbilitata);
        nascosti = 0;
        cr.impostaCodice("A");
        QVERIFY(cr.ricercaAbilitata);
        QVERIFY(nascosti > 0);
        for (const ListaScelta* l :
             {&cr.categorie, &cr.tipi, &cr.marcheAuto, &cr.marche, &cr.sistemi, &cr.duplicatrici}) {
            QVERIFY(!l->abilitata);
            QCOMPARE(l->colore, ColoreGrigio);
        }
        QVERIFY(!cr.comparativo.abilitato);
        QCOMPARE(cr.comparativo.colore, ColoreGrigio);
        QCOMPARE(cr.categorie.indice, 2); // lists keep entries and selection
        cr.impostaCodice("A0");
        QCOMPARE(cr.codice.testo, QString("A0"));
        // Activation rebuilds the lists but the code mode stays.
        cr.attiva();
        QVERIFY(!cr.categorie.abilitata);
        QCOMPARE(cr.categorie.indice, 0);
        cr.impostaCodice("");
        QVERIFY(cr.categorie.abilitata);
        QCOMPARE(cr.categorie.colore, ColoreBianco);
        QVERIFY(cr.comparativo.abilitato);
        QVERIFY(cr.ricercaAbilitata);
        QCOMPARE(cr.categorie.indice, 0);
    }

    // The reset while a code box holds text: the box empties (its change resets once
    // more) and every field comes back, with the first category and the button enabled.
    void reset()
    {
        scegliCategoria(3);
        cr.impostaComparativo("OR");
        cr.ResetCriteri();
        QCOMPARE(cr.comparativo.testo, QString());
        QCOMPARE(cr.categorie.indice, 0);
        QCOMPARE(cr.marche.voci, QStringList({"ALBA", "ZETA"}));
        for (const ListaScelta* l :
             {&cr.categorie, &cr.tipi, &cr.marcheAuto, &cr.marche, &cr.sistemi, &cr.duplicatrici}) {
            QVERIFY(l->abilitata);
            QCOMPARE(l->colore, ColoreBianco);
        }
        QVERIFY(cr.codice.abilitato && cr.comparativo.abilitato);
        QVERIFY(cr.ricercaAbilitata);
    }

    // A fill without a database, or whose query fails, selects nothing and stops the
    // cascade; the calling choice finishes its own steps (the generic machines enable the
    // button, a choice of machine shows the lock brands).
    void fillFallito()
    {
        scegliCategoria(5);
        cr.impostaDatabase(nullptr);
        cr.scegli(cr.tipi, 0);
        QVERIFY(cr.ricercaAbilitata);
        QCOMPARE(cr.duplicatrici.indice, -1);
        cr.impostaDatabase(c->db.get());
        scegliCategoria(2);
        scegliTipo(PerDuplicatrice);
        QVERIFY(c->db->deleteQueryDef(QStringLiteral("QRicercaAccessori")));
        QVERIFY(c->db->createQueryDef(QStringLiteral("QRicercaAccessori"), QStringLiteral("SELECT * FROM MANCA")));
        nascosti = 0;
        cr.scegli(cr.duplicatrici, 1);
        QCOMPARE(cr.marche.indice, -1);
        QVERIFY(cr.marche.voci.isEmpty());
        QVERIFY(cr.marche.visibile);
    }
};

QTEST_MAIN(TestCriteri)
#include "test_criteri.moc"

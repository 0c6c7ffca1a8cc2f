// The side columns of the catalogue pages on the recording kit: fitting brands with
// their substitutes, the chosen cross-reference columns and the fixed columns of the
// cylinder guide.

#include "core/modulomain.h"
#include "generator/barracolonna.h"
#include "generator/generazione.h"
#include "platform/engine.h"
#include "platform/pdfkit_recording.h"
#include "support/catalogo_prova.h"
#include "support/esito_prova.h"
#include "support/scripted_seams.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace generator;
using pdfkit::RecordingPdfKit;

namespace {

// The catalogue with the saved queries the columns read replaced by plain tables, so
// that each test row is exactly what a query would give.
bool creaTabelle(db::Database& db)
{
    const QString marche = QStringLiteral("QMARCHE_STAMPA"), sost = QStringLiteral("QMARCHESOST_STAMPA"),
                  comparativi = QStringLiteral("QCOMPARATIVI");
    return prova::creaStruttura(db, {marche, sost, comparativi})
           && prova::creaTabella(db, marche, QStringLiteral("MARCA:T50 IDCATEGORIACAT:L"))
           && prova::creaTabella(db, sost, QStringLiteral("MARCA:T50 PRINCIPALE:B SOSTITUTIVO:T50 IDCATEGORIACAT:L"))
           && prova::creaTabella(db, comparativi,
                                 QStringLiteral("PROFILO:T50 MARCA:T50 FRONTALE:L IDCATEGORIACAT:L COMPARATIVO:T50 "
                                                "DITTA:T50 ORDINE:L"));
}

const char* const kRighe[] = {
    "INSERT INTO QMARCHE_STAMPA VALUES ('ABUS', 3)",
    "INSERT INTO QMARCHE_STAMPA VALUES ('BRAVUS', 3)",
    "INSERT INTO QMARCHE_STAMPA VALUES ('D''AMICO', 3)",
    "INSERT INTO QMARCHE_STAMPA VALUES ('ZETA', 3)",
    "INSERT INTO QMARCHE_STAMPA VALUES ('CISA', 4)",
    "INSERT INTO QMARCHESOST_STAMPA VALUES ('ABUS', FALSE, 'CISA', 3)",
    "INSERT INTO QMARCHESOST_STAMPA VALUES ('ABUS', TRUE, 'BRAVUS', 3)",
    "INSERT INTO QMARCHESOST_STAMPA VALUES ('ABUS', FALSE, 'ABUS SECURITY', 3)",
    "INSERT INTO QMARCHESOST_STAMPA VALUES ('ABUS', TRUE, 'ZETA', 4)",
    "INSERT INTO QMARCHESOST_STAMPA VALUES ('D''AMICO', TRUE, 'TWENTY FIVE CHARACTERS XX', 3)",
    "INSERT INTO RISRICERCA ( MARCA, ORDINEF, PROFILO, IDCATEGORIACAT, PAG ) VALUES ('ABUS', 1, 'AB1', 3, 8)",
    "INSERT INTO RISRICERCA ( MARCA, ORDINEF, PROFILO, IDCATEGORIACAT, PAG ) VALUES ('ABUS', 2, 'AB2', 3, 8)",
    "INSERT INTO RISRICERCA ( MARCA, ORDINEF, PROFILO, IDCATEGORIACAT, PAG ) VALUES ('ABUS', 3, 'AB3', 3, 8)",
    "INSERT INTO RISRICERCA ( MARCA, ORDINEF, PROFILO, IDCATEGORIACAT, PAG ) VALUES ('ABUS', 1, 'AB9', 3, 10)",
    "INSERT INTO QCOMPARATIVI VALUES ('AB1', 'ABUS', 1, 3, 'SL1', 'Silca', 1)",
    "INSERT INTO QCOMPARATIVI VALUES ('AB1', 'ABUS', 1, 3, 'JM1', 'J M A', 2)",
    "INSERT INTO QCOMPARATIVI VALUES ('AB1', 'ABUS', 1, 3, 'SL1B', 'SILCA', 1)",
    "INSERT INTO QCOMPARATIVI VALUES ('AB2', 'ABUS', 2, 3, NULL, 'SILCA', 1)",
    "INSERT INTO QCOMPARATIVI VALUES ('AB2', 'ABUS', 2, 3, 'JM2', 'J M A', 2)",
    "INSERT INTO QCOMPARATIVI VALUES ('AB9', 'ABUS', 9, 3, 'SL9', 'SILCA', 1)",
    "INSERT INTO LISTA ( PROFILO, IDCATEGORIACAT, CODICE ) VALUES ('AB1', 3, 'H12')",
};

// The frame of a column on even page 8 up to the heading, golden.
QStringList cornicePari(const QString& numero)
{
    return {"SetBrushAttr(1, 0xCCCCCC)",
            "Rectangle(0, 150, 180, 42)",
            "SetBrushAttr(1, 0xEEEEEE)",
            "SetPenAttr(0, 2, 0x000000)",
            "MoveTo(0, 0)",
            "LineTo(180, 0)",
            "LineTo(180, 1677)",
            "LineTo(0, 1677)",
            "LineTo(0, 0)",
            numero};
}

const QStringList kFiguraPari = {"DrawBitmapClone(4, 5, 170, 140, 3)", "DrawBitmapClone(15, 1372, 150, 200, 5)",
                                 "DrawBitmapClone(10, 1587, 150, 60, 4)"};

} // namespace

class TestBarra : public QObject {
    Q_OBJECT

    QTemporaryDir cartella;
    int n = 0;

    std::unique_ptr<Generazione> run(const QString& da, const QString& a)
    {
        auto g = std::make_unique<Generazione>(std::make_unique<RecordingPdfKit>());
        VO_VALORE_O(g->dbGenera, db::Database::create(cartella.filePath(QStringLiteral("b%1.xdb").arg(++n))), {});
        if (!g->dbGenera || !creaTabelle(*g->dbGenera))
            return nullptr;
        for (const char* sql : kRighe)
            if (!g->dbGenera->execute(QString::fromLatin1(sql)))
                return nullptr;
        g->ImmaginiRegistrate = true;
        g->ImmFreccia = {10, 12, 2};
        g->ImmMarchioVar = {140, 170, 3};
        g->ImmMarchioZT = {60, 150, 4};
        g->ImmSerrCat[3] = {200, 150, 5};
        g->MarcaIniziale = da;
        g->MarcaFinale = a;
        return g;
    }
    static QStringList righe(Generazione& g) { return static_cast<RecordingPdfKit&>(g.PDF()).lines(); }
    // The texts written, in order.
    static QStringList testi(Generazione& g)
    {
        QStringList r;
        for (const QString& riga : righe(g))
            if (riga.startsWith(QLatin1String("TextOut(")))
                r << riga.section(u'"', 1, -2);
        static_cast<RecordingPdfKit&>(g.PDF()).clear();
        return r;
    }

private slots:
    // Page 7, brands ABUS to D'AMICO (an apostrophe in a name): each brand bold, its
    // substitutes under it with the arrow only before a principal one, an empty row
    // before the next brand; names cut to 20 characters, and a substitute's line cut
    // further where it would run past the page's edge (it is measured as the fitted
    // texts are); brands of other categories and outside the range left out.
    void marcheConSostituti()
    {
        auto g = run(QStringLiteral("ABUS"), QStringLiteral("D'AMICO"));
        QVERIFY(g);
        DisegnaBarraLaterale(*g, 7, 3);
        QCOMPARE(righe(*g), (QStringList{"SetBrushAttr(1, 0xCCCCCC)",
                                         "Rectangle(989, 150, 179, 42)",
                                         "SetBrushAttr(1, 0xEEEEEE)",
                                         "SetPenAttr(0, 2, 0x000000)",
                                         "MoveTo(989, 0)",
                                         "LineTo(1168, 0)",
                                         "LineTo(1168, 1677)",
                                         "LineTo(989, 1677)",
                                         "LineTo(989, 0)",
                                         "SetTextAttr(\"Arial\", 15, 0, 0, 0)",
                                         "TextOut(1071, 156, \"7\")",
                                         "SetTextAttr(\"Arial\", 8, 1, 0, 0)",
                                         "TextOut(994, 201, \"TO FIT :\")",
                                         "DrawBitmapClone(978, 5, 170, 140, 3)",
                                         "DrawBitmapClone(989, 1372, 150, 200, 5)",
                                         "DrawBitmapClone(984, 1587, 150, 60, 4)",
                                         "SetTextAttr(\"Arial\", 7, 1, 0, 0)",
                                         "TextOut(994, 231, \"ABUS\")",
                                         "SetTextAttr(\"Arial\", 7, 0, 0, 0)",
                                         "TextOut(994, 250, \"   ABUS SECURITY\")",
                                         "DrawBitmapClone(979, 266, 12, 10, 2)",
                                         "TextOut(994, 267, \"   BRAVUS\")",
                                         "TextOut(994, 284, \"   CISA\")",
                                         "SetTextAttr(\"Arial\", 7, 1, 0, 0)",
                                         "TextOut(994, 318, \"BRAVUS\")",
                                         "SetTextAttr(\"Arial\", 7, 0, 0, 0)",
                                         "SetTextAttr(\"Arial\", 7, 1, 0, 0)",
                                         "TextOut(994, 352, \"D'AMICO\")",
                                         "SetTextAttr(\"Arial\", 7, 0, 0, 0)",
                                         "DrawBitmapClone(979, 368, 12, 10, 2)",
                                         "TextOut(994, 370, \"   TWENTY FIVE CHARA\")"}));
    }

    // Even pages put the column on the left; an empty range leaves the frame and the
    // heading; a category without a registry slot draws no category picture and lists
    // as one without picture.
    void paginaPariECategorieSenzaFigura_data()
    {
        QTest::addColumn<int>("categoria");
        QTest::addColumn<QString>("da");
        QTest::addColumn<QStringList>("dopoCornice");
        QTest::newRow("empty range") << 3 << "E" << kFiguraPari;
        QTest::newRow("category 31") << 31 << "E"
                                     << QStringList{"DrawBitmapClone(4, 5, 170, 140, 3)",
                                                    "DrawBitmapClone(10, 1587, 150, 60, 4)"};
        QTest::newRow("category -1") << -1 << "E"
                                     << QStringList{"DrawBitmapClone(4, 5, 170, 140, 3)",
                                                    "DrawBitmapClone(10, 1587, 150, 60, 4)"};
    }
    void paginaPariECategorieSenzaFigura()
    {
        QFETCH(int, categoria);
        QFETCH(QString, da);
        QFETCH(QStringList, dopoCornice);
        auto g = run(da, QStringLiteral("F"));
        DisegnaBarraLaterale(*g, 8, qint16(categoria));
        QCOMPARE(righe(*g), cornicePari("SetTextAttr(\"Arial\", 15, 0, 0, 0)")
                                << "TextOut(83, 156, \"8\")"
                                << "SetTextAttr(\"Arial\", 8, 1, 0, 0)"
                                << "TextOut(5, 201, \"TO FIT :\")" << dopoCornice);
    }

    // A long list stops before the first brand whose row fails the test: without a
    // category picture brands go on while 177 + 17.255 i < 1562, so 40 brands of
    // one row each fit (rows 3 to 81).
    void listaLunga()
    {
        auto g = run(QStringLiteral("M00"), QStringLiteral("M99"));
        g->dbGenera->beginTrans();
        for (int i = 0; i < 50; ++i)
            g->dbGenera->execute(
                QStringLiteral("INSERT INTO QMARCHE_STAMPA VALUES ('M%1', 12)").arg(i, 2, 10, QLatin1Char('0')));
        g->dbGenera->commitTrans();
        DisegnaBarraLaterale(*g, 7, 12);
        QStringList marche;
        for (const QString& r : righe(*g))
            if (r.startsWith(QLatin1String("TextOut(994")) && r.contains(QLatin1String("\"M")))
                marche << r;
        QCOMPARE(marche.size(), 40);
        QCOMPARE(marche.last(), QStringLiteral("TextOut(994, 1577, \"M39\")"));
    }

    // Chosen columns "CODE", SILCA, J M A on page 8: the header lines, then per profile
    // its own code beside it and the two firms below; firm names compare in upper
    // case, a firm with two codes shows the one read last; a profile outside the page
    // is left out.
    void colonneScelte()
    {
        auto g = run(QStringLiteral("ABUS"), QStringLiteral("ABUS"));
        g->ImpostaColonne(true, {QStringLiteral("SILCA"), QStringLiteral("J M A")});
        DisegnaBarraComparativi(*g, 8, 3);
        QCOMPARE(righe(*g), cornicePari("SetTextAttr(\"Arial\", 18, 1, 0, 0)")
                                << "TextOut(81, 152, \"8\")"
                                << "SetTextAttr(\"Arial\", 7, 1, 0, 0)"
                                << "TextOut(5, 201, \"CROSS REFERENCE :\")" << kFiguraPari
                                << "SetTextAttr(\"Arial\", 6, 0, 0, 0)"
                                << "TextOut(5, 229, \"VOSTREL\")"
                                << "TextOut(94, 229, \"CODE\")"
                                << "TextOut(5, 242, \"SILCA\")"
                                << "TextOut(94, 242, \"J M A\")"
                                // AB1: own code H12; SILCA has SL1 and then SL1B
                                << "SetTextAttr(\"Arial\", 6, 1, 0, 0)"
                                << "TextOut(5, 265, \"AB1\")"
                                << "SetTextAttr(\"Arial\", 6, 0, 0, 0)"
                                << "TextOut(94, 266, \"H12\")"
                                << "TextOut(5, 278, \"SL1B\")"
                                << "TextOut(94, 278, \"JM1\")"
                                // AB2: not in the list, its SILCA code is Null
                                << "SetTextAttr(\"Arial\", 6, 1, 0, 0)"
                                << "TextOut(5, 298, \"AB2\")"
                                << "SetTextAttr(\"Arial\", 6, 0, 0, 0)"
                                << "TextOut(94, 299, \"-\")"
                                << "TextOut(5, 312, \"-\")"
                                << "TextOut(94, 312, \"JM2\")");
    }

    // The fixed columns of the cylinder guide on page 8: SILCA and J M A under each
    // profile, a Null code printed "-" and the column going on, then "TO FIT :" with the
    // principal substitutes only.
    void colonneFisse()
    {
        auto g = run(QStringLiteral("ABUS"), QStringLiteral("ABUS"));
        DisegnaBarraComparativiFissi(*g, 8, 3);
        QCOMPARE(g->Colonne[1].Nome, QStringLiteral("SILCA"));
        QCOMPARE(g->Colonne[2].Nome, QStringLiteral("J M A"));
        QCOMPARE(righe(*g), cornicePari("SetTextAttr(\"Arial\", 15, 0, 0, 0)")
                                << "TextOut(83, 156, \"8\")" << kFiguraPari << "SetTextAttr(\"Arial\", 7, 1, 0, 0)"
                                << "TextOut(5, 201, \"CROSS REFERENCE :\")"
                                << "SetTextAttr(\"Arial\", 6, 1, 0, 0)"
                                << "TextOut(5, 228, \"AB1\")"
                                << "SetTextAttr(\"Arial\", 6, 0, 0, 0)"
                                << "TextOut(5, 242, \"SL1B\")"
                                << "TextOut(94, 242, \"JM1\")"
                                << "SetTextAttr(\"Arial\", 6, 1, 0, 0)"
                                << "TextOut(5, 259, \"AB2\")"
                                << "SetTextAttr(\"Arial\", 6, 0, 0, 0)"
                                << "TextOut(5, 272, \"-\")"
                                << "TextOut(94, 272, \"JM2\")"
                                << "SetTextAttr(\"Arial\", 8, 1, 0, 0)"
                                << "TextOut(5, 301, \"TO FIT :\")"
                                << "SetTextAttr(\"Arial\", 6, 1, 0, 0)"
                                << "TextOut(5, 326, \"ABUS\")"
                                << "SetTextAttr(\"Arial\", 6, 0, 0, 0)"
                                << "DrawBitmapClone(5, 335, 12, 10, 2)"
                                << "TextOut(5, 339, \"   BRAVUS\")");
    }

    // One run draws many pages from the same state: each page lists only its own
    // profiles, of the page's category and of its brands in the database's text order
    // (letters without regard to case).
    void colonneDiPiuPagine()
    {
        auto g = run(QStringLiteral("abus"), QStringLiteral("abus"));
        for (const char* sql : {"INSERT INTO RISRICERCA ( MARCA, ORDINEF, PROFILO, IDCATEGORIACAT, PAG ) "
                                "VALUES ('BRAVUS', 1, 'BR1', 3, 8)",
                                "INSERT INTO QCOMPARATIVI VALUES ('BR1', 'BRAVUS', 1, 3, 'SLB', 'SILCA', 1)",
                                "INSERT INTO RISRICERCA ( MARCA, ORDINEF, PROFILO, IDCATEGORIACAT, PAG ) "
                                "VALUES ('ABUS', 1, 'AB4', 4, 8)",
                                "INSERT INTO QCOMPARATIVI VALUES ('AB4', 'ABUS', 1, 4, 'SL4', 'SILCA', 1)"})
            QVERIFY(g->dbGenera->execute(QString::fromLatin1(sql)));
        g->ImpostaColonne(true, {QStringLiteral("SILCA"), QStringLiteral("J M A")});
        const QStringList testata = {"CROSS REFERENCE :", "VOSTREL", "CODE", "SILCA", "J M A"};
        DisegnaBarraComparativi(*g, 8, 3);
        QCOMPARE(testi(*g), QStringList{"8"} << testata << "AB1"
                                             << "H12"
                                             << "SL1B"
                                             << "JM1"
                                             << "AB2"
                                             << "-"
                                             << "-"
                                             << "JM2");
        DisegnaBarraComparativi(*g, 10, 3);
        QCOMPARE(testi(*g), QStringList{"10"} << testata << "AB9"
                                              << "-"
                                              << "SL9"
                                              << "-");
        DisegnaBarraComparativi(*g, 8, 4);
        QCOMPARE(testi(*g), QStringList{"8"} << testata << "AB4"
                                             << "-"
                                             << "SL4"
                                             << "-");
    }

    // Every run reads the codes afresh: a second run on the same state and connection
    // shows the codes the database holds by then.
    void ogniCorsaRilegge()
    {
        SeamsDiProva seams; // each unfinished document is said (text 1008)
        // A document that is not finished is not opened: no viewer is started.
        class KitSenzaFine : public RecordingPdfKit {
            bool EndDoc() override
            {
                RecordingPdfKit::EndDoc();
                return false;
            }
        };
        ImpostaPercorsi(cartella.path());
        QVERIFY(QDir(cartella.path()).mkpath(QStringLiteral("STAMPE")));
        // The run's own connection needs a catalogue to open (a missing one ends the
        // run as a fault); the stages below work on their own.
        QVERIFY(QDir(cartella.path()).mkpath(QStringLiteral("DB")));
        VO_VALORE(auto aperto51, db::Database::create(PercorsoDB));
        QVERIFY(aperto51);
        auto g = run(QStringLiteral("ABUS"), QStringLiteral("ABUS"));
        g->impostaKit(std::make_unique<KitSenzaFine>());
        g->NomePDF = QStringLiteral("CatalogoZT.PDF");
        g->stadi.PreparaDatiCatalogo = [](Generazione&) { return true; };
        g->stadi.GeneraPagineCatalogo = [](Generazione& gg, qint16&, bool) { DisegnaBarraComparativiFissi(gg, 8, 3); };
        g->stadi.GeneraIndice = [](Generazione&) {};

        g->GeneraDocumento();
        QVERIFY(testi(*g).contains(QStringLiteral("SL1B")));
        QVERIFY(g->dbGenera->execute(
            QStringLiteral("UPDATE QCOMPARATIVI SET COMPARATIVO = 'SL1C' WHERE COMPARATIVO = 'SL1B'")));
        g->GeneraDocumento();
        const QStringList secondo = testi(*g);
        QVERIFY(secondo.contains(QStringLiteral("SL1C")));
        QVERIFY(!secondo.contains(QStringLiteral("SL1B")));
        QCOMPARE(seams.messaggi.numeri, (QVector<int>{1008, 1008}));
    }

    // Brand names are compared as values: a bound with quotes and an OR selects
    // nothing outside the range (here nothing at all: every brand lies below it).
    void nomiComeLetterali()
    {
        auto g = run(QStringLiteral("ZETA') OR ('A' = 'A"), QStringLiteral("ZETA"));
        DisegnaBarraLaterale(*g, 7, 3);
        QVERIFY(!righe(*g).contains(QStringLiteral("TextOut(994, 231, \"ABUS\")")));
    }
};

QTEST_MAIN(TestBarra)
#include "test_barra.moc"

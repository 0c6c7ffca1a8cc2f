// The searches of the accessory search window and its result pages: criteria, machine,
// hand-over and code searches, the strip's slots, counters and arrows, text 73.

#include "accessories/risultatiaccessori.h"
#include "accessories/ui/frmricercaaccessori.h"
#include "dati_prova.h"
#include "platform/ui/twips.h"
#include "support/scripted_seams.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QtTest>

using namespace accessori;

class TestRicerca : public QObject {
    Q_OBJECT

    std::unique_ptr<CatalogoAcc> c;
    IdProva id{};
    std::unique_ptr<FrmRicercaAccessori> w;

    // Categories 11.. hold n results each (profiles Rn01.. of brand SERIE on ALFA).
    static int categoriaDi(int n) { return 10 + n; }

    void scegliCategoria(qint32 categoria)
    {
        w->criteri.scegli(w->criteri.categorie, int(w->criteri.categorie.indiceDi(categoria)));
        w->aggiornaCriteri();
    }
    QVector<int> leftVisibili() const
    {
        QVector<int> x;
        for (auto* img : w->ImgP)
            if (img->isVisibleTo(w.get()))
                x << img->x();
        return x;
    }

private slots:
    void initTestCase()
    {
        c = std::make_unique<CatalogoAcc>();
        id = riempiProva(*c);
        const int o = c->opzione(4, 1, 1);
        for (int n : {1, 2, 3, 4, 5, 6, 10, 11}) {
            c->categoria(categoriaDi(n), QStringLiteral("SERIE %1").arg(n));
            const int on = c->opzione(categoriaDi(n), 1, 1);
            for (int i = 1; i <= n; ++i)
                c->adatta(on,
                          c->serie(QStringLiteral("R%1%2").arg(n).arg(i, 2, 10, QChar('0')), 100 + i,
                                   QStringLiteral("SERIE")),
                          id.alfa);
        }
        // A key stored in small letters, for the hand-over.
        c->adatta(o, c->serie(QStringLiteral("k9x"), 91, QStringLiteral("ALBA"), QStringLiteral("STANDARD")), id.alfa);
        CatalogoAcc::immagine(PercorsoThumb, "blank.JPG", 75, 75, Qt::white);
        CatalogoAcc::immagine(PercorsoThumb, "101.JPG", 75, 75, Qt::red);
        CatalogoAcc::immagine(PercorsoDup_T, "dupa.jpg", 75, 75, Qt::blue);
        CatalogoAcc::immagine(PercorsoKitOpz_T, "KIT2.jpg", 440, 80, Qt::green);
        w = std::make_unique<FrmRicercaAccessori>();
        w->show();
    }

    void init() { w->activate(); }
    void cleanup() { w->deactivate(); }

    void colonne_data()
    {
        QTest::addColumn<int>("k");
        QTest::addColumn<QVector<int>>("left");
        QTest::newRow("1") << 1 << QVector<int>{3955};
        QTest::newRow("2") << 2 << QVector<int>{2488, 5421};
        QTest::newRow("3") << 3 << QVector<int>{1755, 3955, 6155};
        QTest::newRow("4") << 4 << QVector<int>{1315, 3075, 4835, 6595};
        QTest::newRow("5") << 5 << QVector<int>{1022, 2489, 3956, 5423, 6890};
    }
    // The filled slots spread over the band, on screen as in the table.
    void colonne()
    {
        QFETCH(int, k);
        QFETCH(QVector<int>, left);
        QCOMPARE(leftImmagini(k), left);
        SeamsDiProva s;
        scegliCategoria(categoriaDi(k));
        QVERIFY(w->PRicerca->isEnabled());
        w->PRicerca_Click();
        QVERIFY(w->FThumb->isVisible());
        QVector<int> px;
        for (int l : left)
            px << twips::px(l);
        QCOMPARE(leftVisibili(), px);
        for (int i = 0; i < k; ++i) {
            QCOMPARE(w->LMarca[i]->x(), twips::px(left[i] - 75));
            QCOMPARE(w->LMarca[i]->text(), QStringLiteral("R%1%2").arg(k).arg(i + 1, 2, 10, QChar('0')));
        }
        QCOMPARE(w->LPos[0]->text(), QString("1 / 1"));
        QVERIFY(w->PDx->isHidden() && w->PSx->isHidden());
        QVERIFY(s.messaggi.numeri.isEmpty());
    }

    // A search with fewer results than the last page empties the slots it leaves over.
    void menoRisultati()
    {
        SeamsDiProva s;
        scegliCategoria(categoriaDi(5));
        w->PRicerca_Click();
        QCOMPARE(leftVisibili().size(), 5);
        scegliCategoria(categoriaDi(2));
        w->PRicerca_Click();
        QCOMPARE(leftVisibili(), (QVector<int>{twips::px(2488), twips::px(5421)}));
        for (int i = 2; i < 5; ++i) {
            QVERIFY(w->LMarca[i]->isHidden() && w->LProf[i]->isHidden());
            QVERIFY(w->LMarca[i]->text().isEmpty());
        }
        QCOMPARE(w->LMarca[1]->text(), QString("R202"));
        QVERIFY(s.messaggi.numeri.isEmpty());
    }

    // Counters and arrows over pages; paging moves in the open result.
    void pagine_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<QStringList>("contatori");
        QTest::addColumn<QVector<int>>("perPagina");
        QTest::newRow("6") << 6 << QStringList{"1 / 2", "2 / 2"} << QVector<int>{5, 1};
        QTest::newRow("10") << 10 << QStringList{"1 / 2", "2 / 2"} << QVector<int>{5, 5};
        QTest::newRow("11") << 11 << QStringList{"1 / 3", "2 / 3", "3 / 3"} << QVector<int>{5, 5, 1};
    }
    void pagine()
    {
        QFETCH(int, n);
        QFETCH(QStringList, contatori);
        QFETCH(QVector<int>, perPagina);
        scegliCategoria(categoriaDi(n));
        w->PRicerca_Click();
        for (int p = 0; p < contatori.size(); ++p) {
            if (p > 0)
                w->PDx_Click();
            QCOMPARE(w->LPos[0]->text(), contatori[p]);
            QCOMPARE(w->LPos[1]->text(), contatori[p]);
            QCOMPARE(leftVisibili().size(), perPagina[p]);
            QCOMPARE(w->PSx->isVisibleTo(w.get()), p > 0);
            QCOMPARE(w->PDx->isVisibleTo(w.get()), p + 1 < contatori.size());
            // Every page opens the detail of its first result.
            QVERIFY(w->FDettaglio[1]->isVisibleTo(w.get()));
        }
        if (n == 6)
            QCOMPARE(w->ImgP[0]->x(), twips::px(3955));
        w->PSx_Click();
        QCOMPARE(w->LPos[0]->text(), contatori[contatori.size() - 2]);
        QCOMPARE(numeroPagine(n), int(contatori.size()));
    }

    // Key results: thumbnail or blank.JPG, system name unless system 1 (its tag kept).
    void slotChiave()
    {
        scegliCategoria(2);
        w->criteri.scegli(w->criteri.sistemi, int(w->criteri.sistemi.voci.indexOf("STANDARD")));
        w->aggiornaCriteri();
        w->PRicerca_Click();
        QCOMPARE(w->LMarca[0]->text(), QString("C1"));
        QCOMPARE(w->LProf[0]->text(), QString("STANDARD"));
        scegliCategoria(categoriaDi(2));
        w->PRicerca_Click();
        QCOMPARE(w->LProf[0]->text(), QString());
        QCOMPARE(w->LProf[0]->property("Tag").toString(), QString("1"));
        // R201 has thumbnail 101.JPG (red), R202 none: the blank picture.
        QCOMPARE(w->ImgP[0]->immagine().toImage().pixelColor(5, 5).red() > 200, true);
        QCOMPARE(w->ImgP[1]->immagine().toImage().pixelColor(5, 5), QColor(Qt::white));
    }

    // The generic category: every machine of it by name, or the one chosen.
    void ricercaMacchine()
    {
        scegliCategoria(5);
        QVERIFY(w->PRicerca->isEnabled());
        w->PRicerca_Click();
        QCOMPARE(w->LMarca[0]->text(), QString("ALFA"));
        QCOMPARE(w->LMarca[1]->text(), QString("BETA"));
        QCOMPARE(leftVisibili().size(), 2);
        QCOMPARE(w->LMarca[0]->property("Tag").toString(), QString::number(id.alfa));
        QCOMPARE(w->LProf[0]->text(), QString());
        QCOMPARE(w->ImgP[0]->immagine().toImage().pixelColor(5, 5).blue() > 200, true); // dupa.jpg found as DUPA.JPG
        w->criteri.scegli(w->criteri.duplicatrici, 2);
        w->PRicerca_Click();
        QCOMPARE(leftVisibili().size(), 1);
        QCOMPARE(w->LMarca[0]->text(), QString("BETA"));
        QVERIFY(w->LineVert->isHidden()); // a machine's detail has no vertical rule
    }

    // A hand-over in capitals finds a key stored in small letters, once, at activation;
    // only the handed-over code, machine and brand count.
    void consegna()
    {
        w->deactivate();
        scegliCategoria(3);
        w->SrcProfilo = "K9X";
        w->SrcDuplicatrice = "alfa";
        w->SrcMarca = "ALBA";
        w->activate();
        QVERIFY(w->FThumb->isVisible());
        QCOMPARE(leftVisibili().size(), 1);
        QCOMPARE(w->LMarca[0]->text(), QString("k9x"));
        QCOMPARE(w->LProf[0]->text(), QString("STANDARD"));
        QCOMPARE(w->ImgKitOpz.size(), 1);
        QVERIFY(w->ImgKitOpz[0]->isVisibleTo(w.get()));
        QCOMPARE(w->ImgKitOpz[0]->height(), 100); // kit 1 in group 1
        // The button searches by the criteria: the hand-over is emptied first.
        SeamsDiProva s;
        scegliCategoria(categoriaDi(1));
        w->PRicerca_Click();
        QVERIFY(w->SrcProfilo.isEmpty() && w->SrcMarca.isEmpty() && w->SrcDuplicatrice.isEmpty());
        QCOMPARE(w->LMarca[0]->text(), QString("R101"));
        // Deactivation drops results and hand-over; the next activation searches nothing.
        w->SrcProfilo = "K9X";
        w->deactivate();
        QVERIFY(w->SrcProfilo.isEmpty());
        QVERIFY(!w->FThumb->isVisible());
        w->activate();
        QVERIFY(!w->FThumb->isVisible());
    }

    // Nothing found: text 73, the strip stays hidden.
    void nienteTrovato()
    {
        SeamsDiProva s;
        w->deactivate();
        w->SrcProfilo = "K9X";
        w->SrcDuplicatrice = "BETA";
        w->SrcMarca = "ALBA";
        w->activate();
        QCOMPARE(s.messaggi.numeri, QVector<int>{73});
        QVERIFY(!w->FThumb->isVisible());
    }

    // Code searches: own code, competitor code (in any letter case, quotes and all; it
    // wins over the own code), nothing found.
    void ricercaCodice_data()
    {
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QString>("comparativo");
        QTest::addColumn<int>("altezza"); // 0: text 73
        QTest::newRow("own code") << "a001"
                                  << "" << 100;
        QTest::newRow("competitor code") << ""
                                         << "O'B" << 80;
        QTest::newRow("both: competitor wins") << "A001"
                                               << "o'b" << 80;
        QTest::newRow("competitor matching nothing") << ""
                                                     << "X'1" << 0;
        QTest::newRow("own code matching nothing") << "Z9"
                                                   << "" << 0;
    }
    void ricercaCodice()
    {
        QFETCH(QString, codice);
        QFETCH(QString, comparativo);
        QFETCH(int, altezza);
        SeamsDiProva s;
        w->criteri.codice.testo = codice;
        w->criteri.comparativo.testo = comparativo;
        w->aggiornaCriteri();
        w->PRicerca_Click();
        QVERIFY(!w->FThumb->isVisible());
        if (altezza == 0) {
            QCOMPARE(s.messaggi.numeri, QVector<int>{73});
            QVERIFY(!w->FDettaglio[1]->isVisibleTo(w.get()));
        } else {
            QVERIFY(s.messaggi.numeri.isEmpty());
            QVERIFY(w->FDettaglio[1]->isVisibleTo(w.get()));
            QCOMPARE(w->ImgKitOpz[0]->geometry(), QRect(1, 0, 440, altezza));
            QCOMPARE(w->FDettaglio[0]->height(), AltezzaVista);
            QVERIFY(w->VSDett->isHidden());
            // KIT1.jpg does not exist: its picture stays empty; KIT2.jpg does.
            QCOMPARE(w->ImgKitOpz[0]->vuota(), altezza == 100);
        }
        w->criteri.codice.testo.clear();
        w->criteri.comparativo.testo.clear();
    }

    // Enter in a list runs the search only while the button is enabled, and only from
    // the field that saw it pressed.
    void invio()
    {
        SeamsDiProva s;
        scegliCategoria(3);
        QVERIFY(!w->PRicerca->isEnabled());
        QTest::keyClick(w->CCategorie, Qt::Key_Return);
        QVERIFY(s.messaggi.numeri.isEmpty());
        QVERIFY(!w->FThumb->isVisible());
        scegliCategoria(categoriaDi(2));
        QTest::keyRelease(w->CMarche, Qt::Key_Return); // a release alone: nothing
        QVERIFY(!w->FThumb->isVisible());
        QTest::keyClick(w->CMarche, Qt::Key_Return);
        QVERIFY(w->FThumb->isVisible());
    }
};

QTEST_MAIN(TestRicerca)
#include "test_ricerca.moc"

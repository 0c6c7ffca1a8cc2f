// The detail panel of the accessory search: the layout of key groups and kits, the
// canvas and its scroll bar, and what the panel shows of missing pictures and nameless
// key groups.

#include "accessories/dettaglioaccessori.h"
#include "accessories/ui/frmricercaaccessori.h"
#include "dati_prova.h"
#include "support/scripted_seams.h"

#include <QScrollBar>
#include <QtTest>

using namespace accessori;

namespace {

RigaDettaglio riga(int gruppo, int hGruppo, int kit, int hKit, const QString& nome = QStringLiteral("G"))
{
    RigaDettaglio r;
    r.idGruppo = QString::number(gruppo);
    r.hGruppo = hGruppo;
    r.wGruppo = 139;
    r.thumbGruppo = QStringLiteral("GRC%1").arg(gruppo);
    r.idKit = QString::number(kit);
    r.hKit = hKit;
    r.wKit = 440;
    r.thumbKit = QStringLiteral("KIT%1").arg(kit);
    r.nomeGruppo = nome;
    return r;
}

} // namespace

class TestDettaglio : public QObject {
    Q_OBJECT

private slots:
    // The worked example: one group of 120 with kits of 100, 80 and 60, then a second group.
    void esempio()
    {
        const LayoutDettaglio l = disponi({riga(1, 120, 1, 100), riga(1, 120, 2, 80), riga(1, 120, 3, 60),
                                           riga(3, 200, 4, 50, "L")},
                                          true);
        QCOMPARE(l.gruppi.size(), 2);
        QCOMPARE(l.gruppi[0].topTitolo, -1);
        QCOMPARE(l.gruppi[0].top, 24);
        QCOMPARE(l.kit.size(), 4);
        QCOMPARE(l.kit[0].top, 24);
        QVERIFY(!l.kit[0].yRegola);
        QCOMPARE(l.kit[1].top, 134);
        QCOMPARE(*l.kit[1].yRegola, 129);
        QCOMPARE(l.kit[2].top, 224);
        QCOMPARE(*l.kit[2].yRegola, 219);
        QCOMPARE(l.gruppi[1].top, 294);
        QCOMPARE(l.gruppi[1].topTitolo, 269);
        QCOMPARE(l.gruppi[1].titolo, QString("L"));
        QCOMPARE(l.kit[3].top, 294); // the new group's kits start level with its picture
        QCOMPARE(*l.kit[3].yRegola, 289);
        QCOMPARE(l.altezzaContenuto, 294 + 200 + 25);
        QVERIFY(l.barra);
        QCOMPARE(l.massimo, 519 - AltezzaVista);
        QVERIFY(l.regolaVerticale);
    }

    // Repeated rows add nothing; a row of key group 2 adds only its kit; kits before the
    // first group start at the top.
    void righeParticolari()
    {
        const LayoutDettaglio l = disponi({riga(2, 0, 5, 70), riga(1, 100, 1, 40), riga(1, 100, 1, 40),
                                           riga(2, 0, 6, 30)},
                                          false);
        QCOMPARE(l.gruppi.size(), 1);
        QCOMPARE(l.kit.size(), 3);
        QCOMPARE(l.kit[0].top, 0);
        QCOMPARE(l.gruppi[0].top, 80);
        QCOMPARE(l.kit[1].top, 80);
        QCOMPARE(l.kit[2].top, 130); // group 2: in the current column, no header
        QCOMPARE(l.altezzaContenuto, 205);
        QVERIFY(!l.regolaVerticale);
    }

    // Codes from the catalogue reach the query as they are, "%1" included, and every
    // number stands in its own place.
    void codiciConSegnaposto_data()
    {
        QTest::addColumn<bool>("consegna"); // a pending hand-over rather than the selection
        QTest::addColumn<QString>("atteso");
        QTest::newRow("selection") << false
                                   << QStringLiteral("(DUPLICATRICE = 'D%2') AND (PROFILO = 'AB%1') AND (IDCAT_ST_OPZ "
                                                     "= 4) AND (IDMARCA = 5) AND (IDMOD_SERR = 7)");
        QTest::newRow("hand-over") << true
                                   << QStringLiteral("(DUPLICATRICE = 'D%2') AND (PROFILO = 'AB%1') AND "
                                                     "(IDMOD_SERR = 7)");
    }
    void codiciConSegnaposto()
    {
        QFETCH(bool, consegna);
        QFETCH(QString, atteso);
        RichiestaDettaglio r;
        r.identificativo = QStringLiteral("7");
        r.categoria = 4;
        r.marca = 5;
        (consegna ? r.srcProfilo : r.profilo) = QStringLiteral("AB%1");
        (consegna ? r.srcDuplicatrice : r.duplicatrice) = QStringLiteral("D%2");
        const std::optional<QString> sql = sqlDettaglio(r);
        QVERIFY(sql);
        QVERIFY2(sql->endsWith(atteso), qPrintable(*sql));
    }

    // Canvas and scroll bar: below the viewport's height no bar; 381 and more a bar.
    void tela_data()
    {
        QTest::addColumn<int>("contenuto");
        QTest::addColumn<int>("tela");
        QTest::addColumn<bool>("barra");
        QTest::addColumn<int>("massimo");
        QTest::newRow("empty") << 0 << 381 << false << 0;
        QTest::newRow("380") << 380 << 381 << false << 0;
        QTest::newRow("381") << 381 << 381 << true << 0;
        QTest::newRow("500") << 500 << 500 << true << 119;
        QTest::newRow("beyond 16 bits") << 90000 << 90000 << true << 90000 - 381;
    }
    void tela()
    {
        QFETCH(int, contenuto);
        QFETCH(int, tela);
        QFETCH(bool, barra);
        QFETCH(int, massimo);
        LayoutDettaglio l;
        regolaTela(l, contenuto);
        QCOMPARE(l.altezzaTela, tela);
        QCOMPARE(l.barra, barra);
        QCOMPARE(l.massimo, massimo);
    }

    // Heights and positions are 32-bit: a tall detail keeps growing.
    void alto()
    {
        QVector<RigaDettaglio> righe;
        for (int i = 1; i <= 4; ++i)
            righe << riga(10 + i, 30000, i, 20000);
        const LayoutDettaglio l = disponi(righe, true);
        QCOMPARE(l.gruppi[3].top, 24 + 3 * 30025);
        QCOMPARE(l.altezzaContenuto, 24 + 4 * 30025);
    }

    // Through the window: the detail of a key result, scrolling, a missing kit picture
    // after a present one, and a nameless key group.
    void finestra()
    {
        CatalogoAcc c;
        const IdProva id = riempiProva(c);
        // C1 on ALFA: group 1 (120) with kits 2 (80) and 3 (60); a generic kit of group 1 on GAMMA.
        c.generico(c.opzione(5, 1, 3), id.gamma);
        CatalogoAcc::immagine(PercorsoKitOpz_T, "KIT2.jpg", 440, 80, Qt::green);
        CatalogoAcc::immagine(PercorsoGrChiave_T, "grc1.JPG", 139, 120, Qt::yellow);
        SeamsDiProva s;
        FrmRicercaAccessori w;
        w.show();
        w.activate();
        w.criteri.scegli(w.criteri.categorie, 1); // category 2, ALBA, TOUS, ALFA
        w.PRicerca_Click();
        QCOMPARE(w.LMarca[0]->text(), QString("C1"));
        QVERIFY(w.FDettaglio[1]->isVisible());
        QCOMPARE(w.LGrChiave.size(), 1);
        QCOMPARE(w.LGrChiave[0]->text(), QString::fromUtf8("CLÉS PLATES"));
        QCOMPARE(w.LGrChiave[0]->y(), -1);
        QCOMPARE(w.ImgGrChiave[0]->geometry(), QRect(452, 24, 139, 120));
        QVERIFY(!w.ImgGrChiave[0]->vuota());
        QCOMPARE(w.ImgKitOpz.size(), 2);
        QCOMPARE(w.ImgKitOpz[0]->geometry(), QRect(1, 24, 440, 80));
        QCOMPARE(w.ImgKitOpz[1]->geometry(), QRect(1, 114, 440, 60));
        QVERIFY(!w.ImgKitOpz[0]->vuota());
        QVERIFY(w.ImgKitOpz[1]->vuota()); // KIT3.jpg is missing: empty, not KIT2's picture
        QCOMPARE(w.LineSep.size(), 2);
        QCOMPARE(w.LineSep[1]->y(), 109);
        QVERIFY(w.LineSep[1]->isVisible());
        QVERIFY(w.LineVert->isVisible());
        QCOMPARE(w.LineVert->geometry(), QRect(450, 25, 1, 381 - 25));
        QCOMPARE(w.FDettaglio[0]->height(), 381);
        QVERIFY(w.VSDett->isHidden());

        // The generic category: its rows carry no group name; the header is emptied.
        w.criteri.scegli(w.criteri.categorie, 3);
        w.criteri.scegli(w.criteri.duplicatrici, int(w.criteri.duplicatrici.voci.indexOf("GAMMA")));
        w.PRicerca_Click();
        QCOMPARE(w.LMarca[0]->text(), QString("GAMMA"));
        QCOMPARE(w.LGrChiave.size(), 1);
        QCOMPARE(w.LGrChiave[0]->text(), QString());
        QVERIFY(w.LGrChiave[0]->isVisible());
        QCOMPARE(w.ImgKitOpz.size(), 1);
        QVERIFY(w.ImgKitOpz[0]->vuota());
        QVERIFY(w.LineVert->isHidden());

        // Scrolling moves the canvas; a new detail starts at the top again.
        w.criteri.scegli(w.criteri.categorie, 0);
        w.PRicerca_Click(); // P2 (ALBA) on ALFA: group 3 (200) with kit 1 (100): 24 + 225 = 249
        w.MostraDettaglioAccessori(QStringLiteral("1"), QStringLiteral("P2"));
        QCOMPARE(w.FDettaglio[0]->height(), 381);
        w.FDettaglio[0]->resize(594, 500);
        w.VSDett->setRange(0, 119);
        w.VSDett->setValue(119);
        QCOMPARE(w.FDettaglio[0]->y(), -119);
        w.ImgP_Click(0);
        QCOMPARE(w.VSDett->value(), 0);
        QCOMPARE(w.FDettaglio[0]->y(), 0);
        // A detail with no rows: an empty canvas as high as the viewport, with the rule.
        w.MostraDettaglioAccessori(QStringLiteral("999"), QStringLiteral("P2"));
        QCOMPARE(w.ImgKitOpz.size(), 1);
        QVERIFY(w.ImgKitOpz[0]->isHidden());
        QCOMPARE(w.FDettaglio[0]->height(), 381);
        QCOMPARE(w.LineVert->geometry(), QRect(450, 25, 1, 381 - 25));
        // The first detail again, twice: its second kit and rule come back in their
        // places, and the canvas holds no more elements than the largest detail needs.
        for (int volta = 0; volta < 2; ++volta) {
            w.criteri.scegli(w.criteri.categorie, 1);
            w.PRicerca_Click();
            QCOMPARE(w.ImgKitOpz.size(), 2);
            QCOMPARE(w.ImgKitOpz[1]->property("Index").toInt(), 1);
            QCOMPARE(w.ImgKitOpz[1]->geometry(), QRect(1, 114, 440, 60));
            QVERIFY(w.ImgKitOpz[1]->isVisibleTo(&w));
            QVERIFY(w.ImgKitOpz[1]->vuota());
            QCOMPARE(w.LineSep[1]->y(), 109);
            QVERIFY(w.LineSep[1]->isVisible());
            QCOMPARE(w.LGrChiave[0]->text(), QString::fromUtf8("CLÉS PLATES"));
            QCOMPARE(w.FDettaglio[0]->findChildren<QWidget*>(QStringLiteral("ImgKitOpz")).size(), 2);
            QCOMPARE(w.FDettaglio[0]->findChildren<QWidget*>(QStringLiteral("LineSep")).size(), 2);
        }
        QVERIFY(s.messaggi.numeri.isEmpty());
        w.deactivate();
    }
};

QTEST_MAIN(TestDettaglio)
#include "test_dettaglio.moc"

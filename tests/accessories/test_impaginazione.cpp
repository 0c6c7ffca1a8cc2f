// The accessories catalogue's page model, geometry, pagination and placing, without
// drawing: index lists, the worked examples, the one rule that keeps every picture on
// its page and off the others, and the mirrored columns.

#include "accessories/catalogo.h"
#include "accessories/modello.h"

#include <QTest>

using namespace accessori;

namespace {

// A row of one article of one machine of one kit of one key group.
RigaAccessorio riga(qint32 cat, qint32 gruppo, qint32 hGruppo, bool colonna, qint32 kit, qint32 hKit, qint32 dup,
                    qint32 hDup, const QString& art = QString())
{
    RigaAccessorio r;
    r.IDCAT_ST_OPZ = cat;
    r.IDGR_CHIAVE = gruppo;
    r.GR_CHIAVE = QStringLiteral("G%1").arg(gruppo);
    r.IMG_GR_CHIAVE = QStringLiteral("GRC%1").arg(gruppo);
    r.H_IMG_GR_CHIAVE = hGruppo;
    r.W_IMG_GR_CHIAVE = 260;
    r.COL_GRCHIAVE = colonna;
    r.IDKIT_OPZ = kit;
    r.IMG_KIT_OPZ = QStringLiteral("KIT%1").arg(kit);
    r.H_IMG_KIT_OPZ = hKit;
    r.W_IMG_KIT_OPZ = 400;
    r.IDDUPLICATRICE = dup;
    r.IMG_DUPLICATRICE = QStringLiteral("DUP%1").arg(dup);
    r.H_IMG_DUPLICATRICE = hDup;
    r.W_IMG_DUPLICATRICE = 170;
    r.ART_PARTE = art;
    return r;
}

struct Esito {
    clsDoc doc;
    clsIndex codici, gruppi;
    QStringList separatori;
};

Esito impagina(const std::vector<RigaAccessorio>& righe)
{
    Esito e;
    const Geometria g = GeometriaPredefinita();
    const CartelleImmagini c{QStringLiteral("/nessuna/g/"), QStringLiteral("/nessuna/k/"), QStringLiteral("/nessuna/d/")};
    CostruisciPagine(righe, g, c, e.doc, e.codici, e.gruppi, [&e](const QString& prefisso) {
        e.separatori << prefisso;
        clsPag p;
        p.PageType = PaginaImmagine;
        p.Img.Name = prefisso;
        e.doc.Pag.push_back(p);
    });
    return e;
}

// Page by page: its type and its groups' ids ("1:S", "2:7,8").
QStringList pagine(const clsDoc& doc)
{
    QStringList out;
    for (const clsPag& p : doc.Pag) {
        if (p.PageType == PaginaImmagine) {
            out << QStringLiteral("1:") + p.Img.Name;
            continue;
        }
        QStringList ids;
        for (const clsGrChiave& g : p.GrChiave)
            ids << QString::number(g.ID) + u'(' + QString::number(g.KitOpz.size()) + u')';
        out << QString::number(p.PageType) + u':' + ids.join(u',');
    }
    return out;
}

// The lowest pixel any picture of the page reaches.
qint32 fondo(const clsPag& p)
{
    qint32 f = 0;
    for (const clsGrChiave& g : p.GrChiave) {
        if (p.PageType == PaginaConGruppi)
            f = std::max(f, g.Img.Top + g.Img.Height);
        for (const clsKitOpz& k : g.KitOpz) {
            f = std::max(f, k.Img.Top + k.Img.Height);
            for (const clsDuplicatrice& d : k.Dup)
                f = std::max(f, d.Img.Top + d.Img.Height);
        }
    }
    return f;
}

} // namespace

class TestImpaginazione : public QObject {
    Q_OBJECT

private slots:
    void indice_data()
    {
        QTest::addColumn<QStringList>("aggiunte"); // "code page"
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QString>("partCode");
        QTest::addColumn<QString>("pag");
        QTest::addColumn<int>("voci");
        QTest::newRow("two pages") << QStringList{"AB1 12", "AB1 15"} << "AB1" << "AB1" << " 12 15 " << 1;
        QTest::newRow("a page once") << QStringList{"AB1 12", "AB1 15", "AB1 12"} << "AB1" << "AB1" << " 12 15 " << 1;
        QTest::newRow("2 is not inside 12") << QStringList{"AB1 12", "AB1 2"} << "AB1" << "AB1" << " 12 2 " << 1;
        QTest::newRow("order added") << QStringList{"AB1 15", "AB1 12"} << "AB1" << "AB1" << " 15 12 " << 1;
        QTest::newRow("case-blind key") << QStringList{"AB1 12", "ab1 15"} << "ab1" << "AB1" << " 12 15 " << 1;
        QTest::newRow("accents fold too") << QStringList{"CLÉ 3", "clé 4"} << "CLÉ" << "CLÉ" << " 3 4 " << 1;
        QTest::newRow("é is not e") << QStringList{"CLÉ 3", "CLE 4"} << "CLE" << "CLE" << " 4 " << 2;
        QTest::newRow("unknown key") << QStringList{"AB1 12"} << "ZZ9" << "" << "" << 1;
    }
    void indice()
    {
        QFETCH(QStringList, aggiunte);
        QFETCH(QString, codice);
        clsIndex indice;
        for (const QString& a : aggiunte) {
            const QStringList x = a.split(u' ');
            indice.Add(x[0], x[1], QString());
        }
        QTEST(indice.Item(codice).PartCode, "partCode");
        QTEST(indice.Item(codice).Pag, "pag");
        QTEST(int(indice.Count()), "voci");
        QCOMPARE(indice.Item(0).Pag, QString());
        QCOMPARE(indice.Item(indice.Count() + 1).PartCode, QString());
    }

    void geometria()
    {
        const struct {
            int mm, unita;
        } mm[] = {{0, 0}, {1, 6}, {4, 24}, {6, 36}, {7, 42}, {10, 60}, {22, 132}, {30, 180}, {50, 300}, {80, 480}};
        for (const auto& x : mm)
            QCOMPARE(MmInPixel(x.mm, 150), x.unita);
        const Geometria g = GeometriaPredefinita();
        QCOMPARE(g.LarghezzaPagina, qint16(1169));
        QCOMPARE(g.AltezzaPagina, qint16(1678));
        QCOMPARE(g.AltezzaFascia, qint16(42));
        QCOMPARE(g.AltezzaRigaAcc, qint16(776));
        QCOMPARE(g.MetaPagina, qint16(584)); // 584.5 to the even neighbour
        QCOMPARE(g.PAGE_PDFWidth, 1152);
        QCOMPARE(g.PAGE_PDFHeight, 1653);
        QCOMPARE(g.LimiteImmagini(), 1611);
        QCOMPARE(g.TopGruppo(0), 41);
        QCOMPARE(g.TopGruppo(818), 847);
        QCOMPARE(g.RigaFissa(2), 818);
    }

    // The kit closes with the taller of its picture + 20 and its machine column.
    void chiusuraKit()
    {
        const Esito e = impagina({riga(1, 1, 160, true, 1, 300, 1, 100), riga(1, 1, 160, true, 1, 300, 2, 100),
                                  riga(1, 1, 160, true, 1, 300, 3, 120)});
        const clsKitOpz& k = e.doc.Pag.back().GrChiave[0].KitOpz[0];
        QCOMPARE(k.HTotImg, 360);
        QCOMPARE(k.MaxHeight, 360);
        QCOMPARE(int(k.Dup.size()), 3);
        QCOMPARE(k.Img.Name, QStringLiteral("/nessuna/k/KIT1.jpg"));
        const clsGrChiave& g = e.doc.Pag.back().GrChiave[0];
        QCOMPARE(g.HTotImg, 360);
        QCOMPARE(g.MaxHeight, 360);
    }

    // Group A (picture 700, kits of 300 and 500) fills the page down to pixel 841; the
    // next group's row starts below it and its picture must end above the footer bar
    // at 1611: a picture up to 728 high stays, a taller one opens a page.
    void esempioAB_data()
    {
        QTest::addColumn<int>("altezzaB");
        QTest::addColumn<QStringList>("attese");
        const QStringList stessa{"1:SG_Cat_SG_1", "2:1(2),2(0)"};
        const QStringList nuova{"1:SG_Cat_SG_1", "2:1(2)", "2:2(0)"};
        QTest::newRow("760 opens a page") << 760 << nuova;
        QTest::newRow("752 opens a page: it would reach the footer bar") << 752 << nuova;
        QTest::newRow("729 opens a page") << 729 << nuova;
        QTest::newRow("728 stays") << 728 << stessa;
        QTest::newRow("100 stays") << 100 << stessa;
    }
    void esempioAB()
    {
        QFETCH(int, altezzaB);
        RigaAccessorio b = riga(1, 2, altezzaB, true, 9, 100, 1, 50);
        b.IDKIT_OPZ = 0; // no kit: the group alone
        Esito e = impagina({riga(1, 1, 700, true, 1, 280, 1, 100), riga(1, 1, 700, true, 2, 480, 1, 100)});
        const clsGrChiave& a = e.doc.Pag.back().GrChiave[0];
        QCOMPARE(a.KitOpz[0].MaxHeight, 300);
        QCOMPARE(a.KitOpz[1].MaxHeight, 500);
        QCOMPARE(a.HTotImg, 800);
        QCOMPARE(a.MaxHeight, 800);

        // B with a kit too small to matter.
        e = impagina({riga(1, 1, 700, true, 1, 280, 1, 100), riga(1, 1, 700, true, 2, 480, 1, 100),
                      riga(1, 2, altezzaB, true, 3, 1, 1, 1)});
        QStringList got = pagine(e.doc);
        got.replaceInStrings(QStringLiteral("2(1)"), QStringLiteral("2(0)"));
        QTEST(got, "attese");
        Geometria geo = GeometriaPredefinita();
        PosizionaElementi(e.doc, geo);
        for (const clsPag& p : e.doc.Pag)
            QVERIFY(fondo(p) <= 1611);
        if (e.doc.Pag.size() == 2) {
            const clsGrChiave& B = e.doc.Pag[1].GrChiave[1];
            QCOMPARE(B.Riga, 854);     // 841 x 1.015 = 853.6, up
            QCOMPARE(B.Img.Top, 883);  // (854 + 42) / 1.015
        }
    }

    // Two short groups take the page's two rows, at 0 and 818; a third never joins them.
    void righeFisse()
    {
        std::vector<RigaAccessorio> r;
        for (int g = 1; g <= 3; ++g)
            r.push_back(riga(1, g, 160, true, g, 150, 1, 100));
        Esito e = impagina(r);
        QCOMPARE(pagine(e.doc), (QStringList{"1:SG_Cat_SG_1", "2:1(1),2(1)", "2:3(1)"}));
        QCOMPARE(e.doc.Pag[1].GrChiave[0].Riga, 0);
        QCOMPARE(e.doc.Pag[1].GrChiave[1].Riga, 818);
        QCOMPARE(e.doc.Pag[2].GrChiave[0].Riga, 0);
    }

    // A first group taller than its half of the page pushes the second one down.
    void primoGruppoAlto()
    {
        Esito e = impagina({riga(1, 1, 160, true, 1, 880, 1, 100), riga(1, 2, 160, true, 2, 150, 1, 100)});
        QCOMPARE(pagine(e.doc), (QStringList{"1:SG_Cat_SG_1", "2:1(1),2(1)"}));
        Geometria g = GeometriaPredefinita();
        PosizionaElementi(e.doc, g);
        const clsPag& p = e.doc.Pag[1];
        // Group 1's kit ends at 41 + 900 = 941 pixels = 955.1 units; the second band starts below.
        QCOMPARE(p.GrChiave[1].Riga, 956);
        QVERIFY((p.GrChiave[0].KitOpz[0].Img.Top + p.GrChiave[0].KitOpz[0].MaxHeight) * 1.015 <= p.GrChiave[1].Riga + 1);
        QCOMPARE(p.GrChiave[1].Img.Top, 983);
        QCOMPARE(p.GrChiave[1].KitOpz[0].Img.Top, 983);
    }

    // A group whose picture fits but whose first kit does not stays, without kits, on its
    // page; its copy carries the kit on the next one, and its name lists both pages.
    void gruppoContinuato()
    {
        Esito e = impagina({riga(1, 1, 160, true, 1, 600, 1, 100, "X1"), riga(1, 2, 160, true, 2, 800, 1, 100, "X2"),
                            riga(1, 2, 160, true, 2, 800, 1, 100, "x2"), riga(1, 2, 160, true, 3, 300, 1, 100, "X2")});
        QCOMPARE(pagine(e.doc), (QStringList{"1:SG_Cat_SG_1", "2:1(1),2(0)", "2:2(2)"}));
        QCOMPARE(e.gruppi.Item(QStringLiteral("G2")).Pag, QStringLiteral(" 2 3 "));
        QCOMPARE(e.gruppi.Item(QStringLiteral("G1")).Pag, QStringLiteral(" 2 "));
        // An article is indexed once per kit, on the page where its kit stands.
        QCOMPARE(e.codici.Item(QStringLiteral("X2")).Pag, QStringLiteral(" 3 "));
        QCOMPARE(e.codici.Item(QStringLiteral("X1")).Pag, QStringLiteral(" 2 "));
        // The copy starts from the group's picture, not from the room it took before.
        QCOMPARE(e.doc.Pag[2].GrChiave[0].MaxHeight, 1140);
        QCOMPARE(e.doc.Pag[2].GrChiave[0].Img.Height, 160);
    }

    // Categories and kinds: a new category opens a page after its separators; a group
    // of the other kind opens a page; a type 3 page stacks its groups' kits.
    void categorieEGeneri()
    {
        Esito e = impagina({riga(1, 1, 160, true, 1, 150, 1, 100), riga(1, 2, 0, false, 2, 150, 1, 100),
                            riga(1, 3, 0, false, 3, 150, 1, 100), riga(2, 4, 160, true, 4, 150, 1, 100),
                            riga(2, 5, 160, true, 5, 150, 1, 100)});
        QCOMPARE(pagine(e.doc), (QStringList{"1:SG_Cat_SG_1", "2:1(1)", "3:2(1),3(1)", "1:SG_Cat_SG_2", "2:4(1),5(1)"}));
        QCOMPARE(e.separatori, (QStringList{"SG_Cat_SG_1", "SG_Cat_SG_2"}));
    }

    // Type 3 pages offer the whole page down to the footer bar, continuations too.
    void paginaSenzaGruppi()
    {
        std::vector<RigaAccessorio> r;
        for (int k = 1; k <= 12; ++k)
            r.push_back(riga(3, 7, 0, false, k, 230, 1, 100)); // 250 each: six fit in 1611
        Esito e = impagina(r);
        QCOMPARE(pagine(e.doc), (QStringList{"1:SG_Cat_SG_3", "3:7(6)", "3:7(6)"}));
        Geometria g = GeometriaPredefinita();
        PosizionaElementi(e.doc, g);
        QCOMPARE(fondo(e.doc.Pag[1]), 1250 + 230);
        QCOMPARE(e.gruppi.Item(QStringLiteral("G7")).Pag, QStringLiteral(" 2 3 "));
    }

    // Identifiers are told apart by all their 32 bits: 65537 and 1 are two groups.
    void identificativi32bit()
    {
        Esito e = impagina({riga(1, 65537, 160, true, 65537, 150, 1, 100), riga(1, 1, 160, true, 65537, 150, 1, 100)});
        QCOMPARE(pagine(e.doc), (QStringList{"1:SG_Cat_SG_1", "2:65537(1),1(1)"}));
        e = impagina({riga(1, 1, 160, true, 65537, 150, 1, 100), riga(1, 1, 160, true, 1, 150, 65537, 100),
                      riga(1, 1, 160, true, 1, 150, 1, 100)});
        QCOMPARE(int(e.doc.Pag[1].GrChiave[0].KitOpz.size()), 2);
        QCOMPARE(int(e.doc.Pag[1].GrChiave[0].KitOpz[1].Dup.size()), 2);
    }

    // Nothing is drawn off the page: a kit or a picture taller than an empty page is
    // drawn smaller, in proportion.
    void troppoAlto()
    {
        Esito e = impagina({riga(1, 1, 2000, true, 1, 3000, 1, 100), riga(1, 1, 2000, true, 1, 3000, 2, 100)});
        Geometria g = GeometriaPredefinita();
        PosizionaElementi(e.doc, g);
        QCOMPARE(pagine(e.doc), (QStringList{"1:SG_Cat_SG_1", "2:1(1)"}));
        const clsGrChiave& G = e.doc.Pag[1].GrChiave[0];
        QVERIFY(G.Img.Height <= 1570);
        QCOMPARE(G.Img.Width, 260 * G.Img.Height / 2000);
        QVERIFY(fondo(e.doc.Pag[1]) <= 1611);
        QVERIFY(G.KitOpz[0].Img.Height > 1400);
    }

    void nessunaRiga()
    {
        const Esito e = impagina({});
        QVERIFY(e.doc.Pag.empty());
        QCOMPARE(e.gruppi.Count(), 0);
    }

    // Mirrored columns: the worked placements of even and odd pages of both types.
    void posizioni()
    {
        clsDoc doc;
        doc.Pag.resize(4);
        for (int p = 0; p < 4; ++p) {
            clsPag& pag = doc.Pag[std::size_t(p)];
            pag.PageType = p < 2 ? PaginaConGruppi : PaginaSenzaGruppi;
            const int altezze[3] = {300, 200, 400};
            for (int j = 0; j < 2; ++j) {
                clsGrChiave g;
                g.Riga = pag.PageType == PaginaConGruppi ? j * 818 : 0;
                for (int k = 0; k < (j == 0 ? 2 : 1); ++k) {
                    clsKitOpz kit;
                    kit.MaxHeight = altezze[j * 2 + k];
                    for (int l = 0; l < 3; ++l) {
                        clsDuplicatrice d;
                        d.Img.Height = 100;
                        kit.Dup.push_back(d);
                    }
                    g.KitOpz.push_back(kit);
                }
                pag.GrChiave.push_back(g);
            }
        }
        Geometria g = GeometriaPredefinita();
        PosizionaElementi(doc, g);
        // Page 1 is odd, page 2 even (type 2); pages 3 and 4 type 3.
        const clsPag& dispari2 = doc.Pag[0];
        const clsPag& pari2 = doc.Pag[1];
        QCOMPARE(pari2.GrChiave[0].Img.Left, 2);
        QCOMPARE(pari2.GrChiave[0].Img.Top, 41);
        QCOMPARE(pari2.GrChiave[1].Img.Top, 847);
        QCOMPARE(pari2.GrChiave[0].KitOpz[0].Img.Left, 477);
        QCOMPARE(pari2.GrChiave[0].KitOpz[0].Img.Top, 41);
        QCOMPARE(pari2.GrChiave[0].KitOpz[1].Img.Top, 341);
        QCOMPARE(pari2.GrChiave[1].KitOpz[0].Img.Top, 847);
        QCOMPARE(pari2.GrChiave[0].KitOpz[0].Dup[0].Img.Left, 298);
        QCOMPARE(pari2.GrChiave[0].KitOpz[0].Dup[1].Img.Top, 151);
        QCOMPARE(pari2.GrChiave[0].KitOpz[0].Dup[2].Img.Top, 261);
        QCOMPARE(dispari2.GrChiave[0].Img.Left, 858);
        QCOMPARE(dispari2.GrChiave[0].KitOpz[0].Dup[0].Img.Left, 681);
        QCOMPARE(dispari2.GrChiave[0].KitOpz[0].Img.Left, 4);
        QCOMPARE(dispari2.GrChiave[1].Img.Top, 847);
        const clsPag& dispari3 = doc.Pag[2];
        const clsPag& pari3 = doc.Pag[3];
        QCOMPARE(dispari3.GrChiave[0].KitOpz[0].Img.Top, 0);
        QCOMPARE(dispari3.GrChiave[0].KitOpz[1].Img.Top, 300);
        QCOMPARE(dispari3.GrChiave[1].KitOpz[0].Img.Top, 500);
        QCOMPARE(dispari3.GrChiave[1].KitOpz[0].Img.Left, 4);
        QCOMPARE(dispari3.GrChiave[1].KitOpz[0].Dup[0].Img.Left, 976);
        QCOMPARE(pari3.GrChiave[0].KitOpz[0].Img.Left, 181);
        QCOMPARE(pari3.GrChiave[0].KitOpz[0].Dup[0].Img.Left, 2);
        QCOMPARE(dispari3.GrChiave[0].Img.Left, 1154);
        // The columns of the last page handled stay.
        QCOMPARE(g.ColonnaGruppi, qint16(0));
        QCOMPARE(g.ColonnaDup, qint16(180));
    }

    // Machines of different heights stand each below the one before, as the pagination
    // counted them.
    void macchineDiverse()
    {
        Esito e = impagina({riga(1, 1, 160, true, 1, 100, 1, 80), riga(1, 1, 160, true, 1, 100, 2, 150),
                            riga(1, 1, 160, true, 1, 100, 3, 60)});
        Geometria g = GeometriaPredefinita();
        PosizionaElementi(e.doc, g);
        const clsKitOpz& k = e.doc.Pag[1].GrChiave[0].KitOpz[0];
        QCOMPARE(k.Dup[0].Img.Top, 41);
        QCOMPARE(k.Dup[1].Img.Top, 131);
        QCOMPARE(k.Dup[2].Img.Top, 291);
        QCOMPARE(k.MaxHeight, 80 + 150 + 60 + 20 + 20);
    }
};

QTEST_GUILESS_MAIN(TestImpaginazione)
#include "test_impaginazione.moc"

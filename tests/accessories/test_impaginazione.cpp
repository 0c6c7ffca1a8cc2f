// The accessories catalogue's page model, geometry, pagination and placing, without
// drawing: index lists, the page breaks with their worked example and edge cases, the
// placing of any number of groups of both kinds on a page, the mirrored columns, and
// the rule that keeps every picture on its page, off the others and above the footer
// bar.

#include "accessories/catalogo.h"
#include "accessories/modello.h"

#include <QRect>
#include <QTest>

#include <cmath>
#include <random>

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
    const CartelleImmagini c{QStringLiteral("/nessuna/g/"), QStringLiteral("/nessuna/k/"),
                             QStringLiteral("/nessuna/d/")};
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

// Rows from a compact description, one text per key group:
// "category:group:picture height + T (with the key-group column) or F:kit,kit,...".
// A kit's number is its MaxHeight: a picture 20 less, one machine 50 high (so at
// least 70). Every kit has the article "A<kit>".
std::vector<RigaAccessorio> righeDa(const QStringList& gruppi)
{
    std::vector<RigaAccessorio> r;
    int kit = 0;
    for (const QString& d : gruppi) {
        const QStringList x = d.split(u':');
        const bool colonna = x[2].endsWith(u'T');
        const int hGruppo = x[2].chopped(1).toInt();
        for (const QString& k : x[3].split(u',')) {
            ++kit;
            r.push_back(riga(x[0].toInt(), x[1].toInt(), hGruppo, colonna, kit, k.toInt() - 20, 1, 50,
                             QStringLiteral("A%1").arg(kit)));
        }
    }
    return r;
}

// A picture's box on the page, in page pixels.
struct Riquadro {
    QString cosa;
    QRect r;
    std::size_t gruppo = 0;
    bool banda = false;
};

// Every picture of a content page, and the band of every group that opens with one
// (in page pixels: its drawing rows Riga + 1 to Riga + 43).
std::vector<Riquadro> riquadri(const clsPag& p)
{
    std::vector<Riquadro> out;
    std::size_t j = 0;
    const auto img = [&out, &j](const QString& cosa, const clsImg& i) {
        if (i.Width > 0 && i.Height > 0)
            out.push_back({cosa, QRect(i.Left, i.Top, i.Width, i.Height), j});
    };
    for (; j < p.GrChiave.size(); ++j) {
        const clsGrChiave& g = p.GrChiave[j];
        const QString n = QStringLiteral("group %1").arg(j + 1);
        if (g.ColGrChiave)
            img(n, g.Img);
        if (conFascia(p, j)) {
            const int cima = int(std::floor((g.Riga + 1) / 1.015)), piede = int(std::ceil((g.Riga + 43) / 1.015));
            out.push_back({n + QStringLiteral(" band"), QRect(0, cima, 1152, piede - cima), j, true});
        }
        for (std::size_t k = 0; k < g.KitOpz.size(); ++k) {
            img(n + QStringLiteral(" kit %1").arg(k + 1), g.KitOpz[k].Img);
            for (const clsDuplicatrice& d : g.KitOpz[k].Dup)
                img(n + QStringLiteral(" kit %1 machine").arg(k + 1), d.Img);
        }
    }
    return out;
}

// What is wrong with the placing of a page: a picture off the page or in the footer
// bar, two pictures one over the other, a band over a picture of another group. (A
// group's own band and pictures touch by a pixel or two: the band ends 43 units down,
// its pictures start at 41 pixels.) Empty when all is well.
QString difetti(const clsPag& p, int pagina)
{
    const std::vector<Riquadro> v = riquadri(p);
    const QRect utile(0, 0, 1152, 1611);
    for (std::size_t a = 0; a < v.size(); ++a) {
        if (!utile.contains(v[a].r))
            return QStringLiteral("page %1: %2 (%3,%4 %5x%6) leaves the room above the footer bar")
                .arg(pagina)
                .arg(v[a].cosa)
                .arg(v[a].r.x())
                .arg(v[a].r.y())
                .arg(v[a].r.width())
                .arg(v[a].r.height());
        for (std::size_t b = a + 1; b < v.size(); ++b)
            if ((v[a].gruppo != v[b].gruppo || !(v[a].banda || v[b].banda)) && v[a].r.intersects(v[b].r))
                return QStringLiteral("page %1: %2 and %3 overlap").arg(pagina).arg(v[a].cosa, v[b].cosa);
    }
    return QString();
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
        QTest::newRow("two pages") << QStringList{"AB1 12", "AB1 15"} << "AB1"
                                   << "AB1"
                                   << " 12 15 " << 1;
        QTest::newRow("a page once") << QStringList{"AB1 12", "AB1 15", "AB1 12"} << "AB1"
                                     << "AB1"
                                     << " 12 15 " << 1;
        QTest::newRow("2 is not inside 12") << QStringList{"AB1 12", "AB1 2"} << "AB1"
                                            << "AB1"
                                            << " 12 2 " << 1;
        QTest::newRow("order added") << QStringList{"AB1 15", "AB1 12"} << "AB1"
                                     << "AB1"
                                     << " 15 12 " << 1;
        QTest::newRow("case-blind key") << QStringList{"AB1 12", "ab1 15"} << "ab1"
                                        << "AB1"
                                        << " 12 15 " << 1;
        QTest::newRow("accents fold too") << QStringList{"CLÉ 3", "clé 4"} << "CLÉ"
                                          << "CLÉ"
                                          << " 3 4 " << 1;
        QTest::newRow("é is not e") << QStringList{"CLÉ 3", "CLE 4"} << "CLE"
                                    << "CLE"
                                    << " 4 " << 2;
        QTest::newRow("unknown key") << QStringList{"AB1 12"} << "ZZ9"
                                     << ""
                                     << "" << 1;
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

    // The page breaks, row by row: the groups given to righeDa(), the pages that result
    // (separator pages "1:<prefix>", content pages "type:group(kits),...").
    void interruzioni_data()
    {
        QTest::addColumn<QStringList>("gruppi");
        QTest::addColumn<QStringList>("attese");
        // The worked example: A (picture 700, kits 300 and 500) leaves 1594 - 800 - 42 = 752.
        QTest::newRow("worked example: B 760 opens a page")
            << QStringList{"1:1:700T:300,500", "1:2:760T:70"} << QStringList{"1:SG_Cat_SG_1", "2:1(2)", "2:2(1)"};
        QTest::newRow("worked example: B 753 opens a page")
            << QStringList{"1:1:700T:300,500", "1:2:753T:70"} << QStringList{"1:SG_Cat_SG_1", "2:1(2)", "2:2(1)"};
        QTest::newRow("worked example: B 752 stays")
            << QStringList{"1:1:700T:300,500", "1:2:752T:70"} << QStringList{"1:SG_Cat_SG_1", "2:1(2),2(1)"};
        // B's kit is tested against the same 752: a kit of 752 fits, one of 753 carries B on.
        QTest::newRow("worked example: B's kit of 752 stays")
            << QStringList{"1:1:700T:300,500", "1:2:100T:752"} << QStringList{"1:SG_Cat_SG_1", "2:1(2),2(1)"};
        QTest::newRow("worked example: B's kit of 753 carries B on")
            << QStringList{"1:1:700T:300,500", "1:2:100T:753"} << QStringList{"1:SG_Cat_SG_1", "2:1(2),2(0)", "2:2(1)"};
        // No limit on the number of groups of a page.
        QTest::newRow("five groups share a page")
            << QStringList{"1:1:160T:200", "1:2:160T:200", "1:3:160T:200", "1:4:160T:200", "1:5:160T:200"}
            << QStringList{"1:SG_Cat_SG_1", "2:1(1),2(1),3(1),4(1),5(1)"};
        // 1594 on a page opened with the column: 7 x 200 + 6 x 42 = 1652 > 1594, so six.
        QTest::newRow("seven groups of 200 with the column: six on the first page")
            << QStringList{"1:1:200T:70", "1:2:200T:70", "1:3:200T:70", "1:4:200T:70",
                           "1:5:200T:70", "1:6:200T:70", "1:7:200T:70"}
            << QStringList{"1:SG_Cat_SG_1", "2:1(1),2(1),3(1),4(1),5(1),6(1)", "2:7(1)"};
        // Without the column: 1636, and no band between groups.
        QTest::newRow("kits of groups without the column fill 1636")
            << QStringList{"1:1:0F:800", "1:2:0F:836"} << QStringList{"1:SG_Cat_SG_1", "3:1(1),2(1)"};
        QTest::newRow("kits of groups without the column: 837 carries on")
            << QStringList{"1:1:0F:800", "1:2:0F:837"} << QStringList{"1:SG_Cat_SG_1", "3:1(1),2(0)", "3:2(1)"};
        // The band is counted when the next group has the column, and only then.
        QTest::newRow("band before a group with the column: 594 stays")
            << QStringList{"1:1:0F:1000", "1:2:594T:70"} << QStringList{"1:SG_Cat_SG_1", "2:1(1),2(1)"};
        QTest::newRow("band before a group with the column: 595 opens a page")
            << QStringList{"1:1:0F:1000", "1:2:595T:70"} << QStringList{"1:SG_Cat_SG_1", "3:1(1)", "2:2(1)"};
        QTest::newRow("no band before a group without the column")
            << QStringList{"1:1:700T:300,500", "1:2:0F:794"} << QStringList{"1:SG_Cat_SG_1", "3:1(2),2(1)"};
        // Groups of both kinds share a page, which takes its last group's type.
        QTest::newRow("with, then without the column: type 3")
            << QStringList{"1:1:160T:200", "1:2:0F:200"} << QStringList{"1:SG_Cat_SG_1", "3:1(1),2(1)"};
        QTest::newRow("without, then with the column: type 2")
            << QStringList{"1:1:0F:200", "1:2:160T:200"} << QStringList{"1:SG_Cat_SG_1", "2:1(1),2(1)"};
        // A continuation offers 1594 on either type.
        QTest::newRow("continuation without the column offers 1594, not 1636")
            << QStringList{"1:1:0F:400,400,400,400,400,400,400,400"}
            << QStringList{"1:SG_Cat_SG_1", "3:1(4)", "3:1(3)", "3:1(1)"};
        QTest::newRow("continuation with the column offers 1594")
            << QStringList{"1:1:160T:398,398,398,398,398,398,398,398,398"}
            << QStringList{"1:SG_Cat_SG_1", "2:1(4)", "2:1(4)", "2:1(1)"};
        // A kit taller than a fresh page still carries its group on, and is placed there.
        QTest::newRow("kit taller than a page")
            << QStringList{"1:1:160T:2000,100"} << QStringList{"1:SG_Cat_SG_1", "2:1(0)", "2:1(1)", "2:1(1)"};
        // A group's picture that does not fit opens a page even when taller than any.
        QTest::newRow("picture taller than a page") << QStringList{"1:1:160T:100", "1:2:2000T:100", "1:3:160T:100"}
                                                    << QStringList{"1:SG_Cat_SG_1", "2:1(1)", "2:2(1)", "2:3(1)"};
        // A continued group's copy takes the room the group grew to on its first page
        // (1500), and leaves it taken where it ends: 1594 - 1500 = 94 for the groups after it.
        QTest::newRow("a continued group leaves the room of its first page: 94 stays")
            << QStringList{"1:1:160T:750,750,200", "1:2:0F:94"}
            << QStringList{"1:SG_Cat_SG_1", "2:1(2)", "3:1(1),2(1)"};
        // There G2, without the column, would stand below G1's band with nothing under its
        // own band: it goes to the next page with its kit.
        QTest::newRow("a continued group leaves the room of its first page: 95 carries on")
            << QStringList{"1:1:160T:750,750,200", "1:2:0F:95"}
            << QStringList{"1:SG_Cat_SG_1", "2:1(2)", "2:1(1)", "3:2(1)"};
        // 94 - 42 leaves 52: a group's picture of 53 opens a page, one of 52 stays.
        QTest::newRow("a continued group closes its page for a picture of 53")
            << QStringList{"1:1:160T:750,750,200", "1:2:53T:70"}
            << QStringList{"1:SG_Cat_SG_1", "2:1(2)", "2:1(1)", "2:2(1)"};
        QTest::newRow("a continued group: a picture of 52 stays, its kit carries it on")
            << QStringList{"1:1:160T:750,750,200", "1:2:52T:70"}
            << QStringList{"1:SG_Cat_SG_1", "2:1(2)", "2:1(1),2(0)", "2:2(1)"};
        // A second continuation copies the group of the first page again (1500), not the
        // first copy, which grew to 1590.
        QTest::newRow("a second continuation copies the first page's group again")
            << QStringList{"1:1:160T:750,750,800,790,100", "1:2:0F:94"}
            << QStringList{"1:SG_Cat_SG_1", "2:1(2)", "2:1(2)", "3:1(1),2(1)"};
        // Categories: a new one opens a page after its separators; a group continuing into
        // rows of another category does not.
        QTest::newRow("a new category opens a page")
            << QStringList{"1:1:160T:200", "2:2:160T:200", "2:3:160T:200"}
            << QStringList{"1:SG_Cat_SG_1", "2:1(1)", "1:SG_Cat_SG_2", "2:2(1),3(1)"};
        QTest::newRow("a group's rows in another category: no break")
            << QStringList{"1:1:160T:200", "2:1:160T:200", "2:2:160T:200"}
            << QStringList{"1:SG_Cat_SG_1", "2:1(2)", "1:SG_Cat_SG_2", "2:2(1)"};
    }
    void interruzioni()
    {
        QFETCH(QStringList, gruppi);
        const Esito e = impagina(righeDa(gruppi));
        QTEST(pagine(e.doc), "attese");
    }

    // On a page without the column a band never stands alone at its foot: a group without
    // the column below a band, whose first kit does not fit, goes to the next page with
    // that kit (its name indexed there only), and that page opens with the group's band
    // and name; a group continued onto a page without the column opens it with its band
    // and name too. Where no band is drawn, a group whose first kit does not fit stays
    // behind without kits, as before.
    void bandaMaiSola()
    {
        Esito e = impagina(righeDa({"1:1:160T:1000", "1:2:0F:600,300", "1:3:0F:200"}));
        QCOMPARE(pagine(e.doc), (QStringList{"1:SG_Cat_SG_1", "2:1(1)", "3:2(2),3(1)"}));
        QCOMPARE(e.gruppi.Item(QStringLiteral("G1")).Pag, QStringLiteral(" 2 "));
        QCOMPARE(e.gruppi.Item(QStringLiteral("G2")).Pag, QStringLiteral(" 3 "));
        QCOMPARE(e.codici.Item(QStringLiteral("A2")).Pag, QStringLiteral(" 3 "));
        Geometria g = GeometriaPredefinita();
        PosizionaElementi(e.doc, g);
        const clsPag& p = e.doc.Pag[2];
        QVERIFY(p.GrChiave[0].Seguito);
        QVERIFY(conFascia(p, 0) && conFascia(p, 1));
        QCOMPARE(p.GrChiave[0].Riga, 0);
        QCOMPARE(p.GrChiave[0].KitOpz[0].Img.Top, 41);
        for (int i = 0; i < int(e.doc.Pag.size()); ++i)
            QCOMPARE(difetti(e.doc.Pag[std::size_t(i)], i + 1), QString());

        e = impagina(righeDa({"1:1:0F:400,400,400,400,400,400,400,400"}));
        PosizionaElementi(e.doc, g);
        QCOMPARE(pagine(e.doc), (QStringList{"1:SG_Cat_SG_1", "3:1(4)", "3:1(3)", "3:1(1)"}));
        QVERIFY(!conFascia(e.doc.Pag[1], 0));
        for (std::size_t i = 2; i < 4; ++i) {
            QVERIFY(conFascia(e.doc.Pag[i], 0));
            QCOMPARE(e.doc.Pag[i].GrChiave[0].Riga, 0);
            QCOMPARE(e.doc.Pag[i].GrChiave[0].KitOpz[0].Img.Top, 41);
        }
        for (int i = 0; i < int(e.doc.Pag.size()); ++i)
            QCOMPARE(difetti(e.doc.Pag[std::size_t(i)], i + 1), QString());

        // No band on the page: the group stays behind, listed on both pages.
        e = impagina(righeDa({"1:1:0F:1000", "1:2:0F:700"}));
        QCOMPARE(pagine(e.doc), (QStringList{"1:SG_Cat_SG_1", "3:1(1),2(0)", "3:2(1)"}));
        QCOMPARE(e.gruppi.Item(QStringLiteral("G2")).Pag, QStringLiteral(" 2 3 "));
    }

    // The worked example's numbers, and the band: A takes 800 of 1594.
    void esempioAB()
    {
        const Esito e = impagina(righeDa({"1:1:700T:300,500"}));
        const clsGrChiave& a = e.doc.Pag.back().GrChiave[0];
        QCOMPARE(a.KitOpz[0].MaxHeight, 300);
        QCOMPARE(a.KitOpz[1].MaxHeight, 500);
        QCOMPARE(a.HTotImg, 800);
        QCOMPARE(a.MaxHeight, 800);
        QCOMPARE(a.Img.Height, 700);
    }

    // A group whose picture fits but whose first kit does not stays, without kits, on its
    // page; its copy carries the kit on the next one, and its name lists both pages.
    // Articles: once per kit, on the page where the kit stands.
    void gruppoContinuato()
    {
        // G1 takes 620 of 1594: 932 are left, G2's picture fits, its kit of 1020 does not.
        Esito e = impagina({riga(1, 1, 160, true, 1, 600, 1, 100, "X1"), riga(1, 2, 160, true, 2, 1000, 1, 100, "X2"),
                            riga(1, 2, 160, true, 2, 1000, 1, 100, "x2"), riga(1, 2, 160, true, 3, 300, 1, 100, "X2")});
        QCOMPARE(pagine(e.doc), (QStringList{"1:SG_Cat_SG_1", "2:1(1),2(0)", "2:2(2)"}));
        QCOMPARE(e.gruppi.Item(QStringLiteral("G2")).Pag, QStringLiteral(" 2 3 "));
        QCOMPARE(e.gruppi.Item(QStringLiteral("G1")).Pag, QStringLiteral(" 2 "));
        QCOMPARE(e.codici.Item(QStringLiteral("X2")).Pag, QStringLiteral(" 3 "));
        QCOMPARE(e.codici.Item(QStringLiteral("X1")).Pag, QStringLiteral(" 2 "));
        // The copy starts from the group's room as it stood on its first page (there, its
        // picture: no kit), then grows.
        QCOMPARE(e.doc.Pag[1].GrChiave[1].MaxHeight, 160);
        QCOMPARE(e.doc.Pag[2].GrChiave[0].MaxHeight, 1340);
        QCOMPARE(e.doc.Pag[2].GrChiave[0].Img.Height, 160);
        QVERIFY(e.doc.Pag[2].GrChiave[0].ColGrChiave);

        // An article of kits on two pages lists both.
        e = impagina({riga(1, 1, 160, true, 1, 1000, 1, 100, "Z"), riga(1, 1, 160, true, 2, 1000, 1, 100, "Z")});
        QCOMPARE(e.codici.Item(QStringLiteral("Z")).Pag, QStringLiteral(" 2 3 "));
        QCOMPARE(e.gruppi.Item(QStringLiteral("G1")).Pag, QStringLiteral(" 2 3 "));
    }

    // Placing: groups of a page stand one below the other, each with the column opening
    // with its band below the lowest picture or kit of the group above; two groups take
    // the page's two rows when the second fits in the lower one.
    void collocazione_data()
    {
        QTest::addColumn<QStringList>("gruppi");
        QTest::addColumn<QList<int>>("righe"); // Riga of each group of the first content page (-1: no band)
        QTest::addColumn<QList<int>>("cime");  // Img.Top of each group's first kit
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("gruppiPrimaPagina"); // the pages as the breaks give them
        // Kits of 200 end 20 above their room; a group picture 160 high.
        QTest::newRow("two short groups: rows 0 and 818")
            << QStringList{"1:1:160T:200", "1:2:160T:200"} << QList<int>{0, 818} << QList<int>{41, 847} << 2 << 2;
        // 41 + 200 = 241 pixels: 244.6 units, up to 245; 283 + 200 = 483: 490.2, up to 491.
        QTest::newRow("three groups: stacked, each below the one above plus the band")
            << QStringList{"1:1:160T:200", "1:2:160T:200", "1:3:160T:200"} << QList<int>{0, 245, 491}
            << QList<int>{41, 283, 525} << 2 << 3;
        // 41 + 900 = 941 pixels = 955.1 units: the second row starts at 956, not 818.
        QTest::newRow("a tall first group pushes the second below its lowest kit")
            << QStringList{"1:1:160T:900", "1:2:160T:200"} << QList<int>{0, 956} << QList<int>{41, 983} << 2 << 2;
        // The second group would reach the footer bar from the page's middle: stacked.
        QTest::newRow("a second group too tall for the lower row stands below the first")
            << QStringList{"1:1:160T:200", "1:2:160T:1000"} << QList<int>{0, 245} << QList<int>{41, 283} << 2 << 2;
        // Without the column: no band, kits straight on from the top.
        QTest::newRow("groups without the column run on from the top")
            << QStringList{"1:1:0F:300,200", "1:2:0F:400"} << QList<int>{-1, -1} << QList<int>{0, 500} << 3 << 2;
        // Mixed. On a page with the column (its last group has it) every group opens with
        // its band, a group without the column too, its kits below the band; the next
        // band below the kits above it (here in the lower row).
        QTest::newRow("without, then with the column")
            << QStringList{"1:1:0F:300", "1:2:160T:200"} << QList<int>{0, 818} << QList<int>{41, 847} << 2 << 2;
        // 41 + 300 = 341 pixels: 346.1 units, up to 347; 383 + 200 = 583: 591.7, up to 592.
        QTest::newRow("without, then with the column, stacked")
            << QStringList{"1:1:0F:300", "1:2:160T:200", "1:3:160T:200"} << QList<int>{0, 347, 592}
            << QList<int>{41, 383, 625} << 2 << 3;
        QTest::newRow("with, without, with the column: every group with its band")
            << QStringList{"1:1:160T:300", "1:2:0F:200", "1:3:160T:200"} << QList<int>{0, 347, 592}
            << QList<int>{41, 383, 625} << 2 << 3;
        // On a page without the column a group with it has its band, and so has every
        // group below it: no kit stands under the name of another group. They stack, as
        // the page's heights count them (no lower row on such a page); groups above the
        // first band run on from the top.
        QTest::newRow("with, then without the column")
            << QStringList{"1:1:160T:300", "1:2:0F:200"} << QList<int>{0, 347} << QList<int>{41, 383} << 3 << 2;
        // 300 pixels: 304.5 units, up to 305, its kits from 342; 542 pixels: 550.1, up to 551.
        QTest::newRow("without, with, without the column")
            << QStringList{"1:1:0F:300", "1:2:160T:200", "1:3:0F:200"} << QList<int>{-1, 305, 551}
            << QList<int>{0, 342, 584} << 3 << 3;
    }
    void collocazione()
    {
        QFETCH(QStringList, gruppi);
        QFETCH(QList<int>, righe);
        QFETCH(QList<int>, cime);
        Esito e = impagina(righeDa(gruppi));
        Geometria g = GeometriaPredefinita();
        PosizionaElementi(e.doc, g);
        const clsPag& p = e.doc.Pag[1];
        QTEST(int(p.PageType), "tipo");
        QTEST(int(p.GrChiave.size()), "gruppiPrimaPagina");
        QList<int> r, c;
        for (std::size_t j = 0; j < p.GrChiave.size(); ++j) {
            const clsGrChiave& G = p.GrChiave[j];
            r << (conFascia(p, j) ? G.Riga : -1);
            c << G.KitOpz[0].Img.Top;
            if (conFascia(p, j))
                QCOMPARE(G.Img.Top, G.KitOpz[0].Img.Top);
        }
        QCOMPARE(r, righe);
        QCOMPARE(c, cime);
        for (int i = 0; i < int(e.doc.Pag.size()); ++i)
            QCOMPARE(difetti(e.doc.Pag[std::size_t(i)], i + 1), QString());
    }

    // On a page without the column, a group with it has its picture beside its kits, at
    // the far side of the kits' room, never over the kits or the machine column; no
    // wider than the room their widest picture leaves.
    void gruppoConColonnaSuPaginaSenza()
    {
        for (int pari = 0; pari < 2; ++pari) {
            // Oddly placed: a full page before it (after the separator page).
            Esito e = impagina(righeDa(pari ? QStringList{"1:1:160T:200", "1:2:0F:200"}
                                            : QStringList{"1:9:160T:1500", "1:1:160T:200", "1:2:0F:200"}));
            Geometria g = GeometriaPredefinita();
            PosizionaElementi(e.doc, g);
            const clsPag& p = e.doc.Pag.back();
            QCOMPARE(p.PageType, qint32(PaginaSenzaGruppi));
            const clsGrChiave& G = p.GrChiave[0];
            QCOMPARE(G.Img.Width, 260);
            QCOMPARE(G.Img.Top, 41);
            // Even: the inner edge at 1152, 2 in; odd: against the machine column (974).
            QCOMPARE(G.Img.Left + G.Img.Width, pari ? 1150 : 972);
            QCOMPARE(difetti(p, pari ? 4 : 3), QString());
        }
        // A kit as wide as the room leaves the picture narrower, in proportion.
        std::vector<RigaAccessorio> r = righeDa({"1:1:160T:200", "1:2:0F:200"});
        r[0].W_IMG_KIT_OPZ = 830; // even page: 181 + 830 + 4 = 1015, and 1150 - 1015 = 135 left
        Esito e = impagina(r);
        Geometria g = GeometriaPredefinita();
        PosizionaElementi(e.doc, g);
        const clsGrChiave& G = e.doc.Pag[1].GrChiave[0];
        QCOMPARE(G.Img.Width, 135);
        QCOMPARE(G.Img.Height, 160 * 135 / 260);
        QCOMPARE(difetti(e.doc.Pag[1], 2), QString());
    }

    // What the page's heights let reach into the footer bar is drawn smaller, in
    // proportion, to end above it; nothing moves. A kit or picture taller than a page too.
    void ridottiAlPiede_data()
    {
        QTest::addColumn<QStringList>("gruppi");
        QTest::addColumn<int>("pagina"); // position of the page looked at
        QTest::addColumn<int>("gruppo"); // its group, from 0
        QTest::addColumn<int>("kit");    // the group's kit, from 0; -1: the group's picture
        QTest::addColumn<int>("cima");
        QTest::addColumn<int>("altezza"); // the picture's height after placing
        // One group with the column, kits 1594 in all: from 41 the last would end at 1635.
        QTest::newRow("the last kit of a full page with the column")
            << QStringList{"1:1:160T:797,797"} << 2 << 0 << 1 << 838 << 773;
        // Without the column, 1636 from the top: the last kit would end at 1616.
        QTest::newRow("the last kit of a full page without the column")
            << QStringList{"1:1:0F:818,818"} << 2 << 0 << 1 << 818 << 793;
        QTest::newRow("a kit taller than a page") << QStringList{"1:1:160T:2000"} << 3 << 0 << 0 << 41 << 1570;
        QTest::newRow("a group picture taller than a page")
            << QStringList{"1:1:2000T:100"} << 2 << 0 << -1 << 41 << 1570;
        // On a page with the column the bands of groups without it take room the page's
        // heights do not count: the third group's band would start at 1642, below the foot
        // rule. It stands at 1592, ending a unit above the foot rule, and the second
        // group's kit, which reached into it, ends above it (pixel 1569).
        QTest::newRow("a band that would reach the foot")
            << QStringList{"1:1:0F:800", "1:2:0F:734", "1:3:60T:70"} << 2 << 1 << 0 << 883 << 686;
    }
    void ridottiAlPiede()
    {
        QFETCH(QStringList, gruppi);
        QFETCH(int, pagina);
        QFETCH(int, gruppo);
        QFETCH(int, kit);
        Esito e = impagina(righeDa(gruppi));
        const clsDoc prima = e.doc;
        Geometria g = GeometriaPredefinita();
        PosizionaElementi(e.doc, g);
        const clsGrChiave& G = e.doc.Pag[std::size_t(pagina - 1)].GrChiave[std::size_t(gruppo)];
        const clsGrChiave& G0 = prima.Pag[std::size_t(pagina - 1)].GrChiave[std::size_t(gruppo)];
        const clsImg& i = kit < 0 ? G.Img : G.KitOpz[std::size_t(kit)].Img;
        const clsImg& i0 = kit < 0 ? G0.Img : G0.KitOpz[std::size_t(kit)].Img;
        QTEST(i.Top, "cima");
        QTEST(i.Height, "altezza");
        QCOMPARE(i.Width, qint32(std::floor(i0.Width * double(i.Height) / i0.Height + 1e-9)));
        if (kit >= 0) // its room in the stack stays
            QCOMPARE(G.KitOpz[std::size_t(kit)].MaxHeight, G0.KitOpz[std::size_t(kit)].MaxHeight);
        for (int k = 0; k < int(e.doc.Pag.size()); ++k)
            QCOMPARE(difetti(e.doc.Pag[std::size_t(k)], k + 1), QString());
    }

    // Any catalogue: every picture on its page above the footer bar, none over another
    // or over another group's band; the article index names the pages of its kits.
    void catalogoQualsiasi()
    {
        std::mt19937 caso(4203);
        const auto tra = [&caso](int a, int b) { return std::uniform_int_distribution<int>(a, b)(caso); };
        for (int prova = 0; prova < 40; ++prova) {
            std::vector<RigaAccessorio> r;
            int kit = 0;
            const int gruppi = tra(1, 30);
            int categoria = 1;
            for (int gr = 1; gr <= gruppi; ++gr) {
                if (tra(0, 5) == 0)
                    ++categoria;
                const bool colonna = tra(0, 1) == 1;
                const int hGruppo = tra(0, 9) == 0 ? tra(800, 1800) : tra(60, 400);
                const int wGruppo = tra(100, 290);
                for (int k = tra(1, 9); k > 0; --k) {
                    ++kit;
                    const int hKit = tra(0, 9) == 0 ? tra(600, 1900) : tra(40, 400);
                    for (int m = tra(1, 4); m > 0; --m) {
                        RigaAccessorio a = riga(categoria, gr, hGruppo, colonna, kit, hKit, m, tra(40, 300),
                                                QStringLiteral("A%1").arg(kit));
                        a.W_IMG_GR_CHIAVE = wGruppo;
                        a.W_IMG_KIT_OPZ = tra(100, 670); // the kits' column of a page with the key-group column
                        a.W_IMG_DUPLICATRICE = tra(50, 170);
                        r.push_back(a);
                    }
                }
            }
            Esito e = impagina(r);
            Geometria g = GeometriaPredefinita();
            PosizionaElementi(e.doc, g);
            for (int p = 0; p < int(e.doc.Pag.size()); ++p) {
                const clsPag& pg = e.doc.Pag[std::size_t(p)];
                QCOMPARE(difetti(pg, p + 1), QString());
                for (const clsGrChiave& G : pg.GrChiave)
                    for (const clsKitOpz& k : G.KitOpz)
                        QVERIFY(e.codici.Item(QStringLiteral("A%1").arg(k.ID))
                                    .Pag.contains(QStringLiteral(" %1 ").arg(p + 1)));
            }
        }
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
                g.ColGrChiave = pag.PageType == PaginaConGruppi;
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
        QCOMPARE(pari2.GrChiave[1].Riga, 818);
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

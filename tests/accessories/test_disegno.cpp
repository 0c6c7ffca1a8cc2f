// The accessories catalogue drawn on the recording kit: the text primitive and its
// measuring rule, the page frame of even and odd pages with one and two groups, the
// kit separators, the page lists of both catalogue kinds, the page numbers across
// separator and index pages, and the run's failures.

#include "accessories/stampa.h"
#include "core/modulomain.h"
#include "platform/pdfkit_recording.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace accessori;

namespace {

// The downcast is unchecked: it holds only for an object built over a RecordingPdfKit or a class
// derived from it, as every test here does.
pdfkit::RecordingPdfKit* registratore(StampaAccessori& s) { return static_cast<pdfkit::RecordingPdfKit*>(&s.PDF()); }

// Gives each test its own generator, with fixed folders and page size so that the expected strings
// can be written out in full. The final clear() empties the recorder, so lines() holds only what
// the test itself causes.
std::unique_ptr<StampaAccessori> nuova()
{
    auto s = std::make_unique<StampaAccessori>(std::make_unique<pdfkit::RecordingPdfKit>());
    s->cartellaImmagini = QStringLiteral("/imm/");
    s->cartelle = {QStringLiteral("/g/"), QStringLiteral("/k/"), QStringLiteral("/d/")};
    s->geometria = GeometriaPredefinita();
    s->PDF().setPAGE_PDFWidth(1152);
    s->PDF().setPAGE_PDFHeight(1653);
    registratore(*s)->clear();
    return s;
}

// The lines after the first that starts with `da`, up to (not including) one that starts with `a`.
QStringList tratto(const QStringList& righe, const QString& da, const QString& a = QString())
{
    // The matching line itself is kept as the first of the result. The end prefix is tested only
    // once inside, so a start line that also matches `a` does not end the stretch. With `a` empty
    // the stretch runs to the last line, and with no match for `da` the result is empty.
    QStringList out;
    bool dentro = false;
    for (const QString& r : righe) {
        if (!dentro && r.startsWith(da))
            dentro = true;
        else if (dentro && !a.isEmpty() && r.startsWith(a))
            break;
        if (dentro)
            out << r;
    }
    return out;
}

clsPag paginaConGruppi(int gruppi)
{
    clsPag p;
    // The type stays PaginaConGruppi even for zero groups, so a caller that wants the layout
    // without the key-group column has to choose it through the geometry, as cornice does.
    p.PageType = PaginaConGruppi;
    for (int j = 0; j < gruppi; ++j) {
        clsGrChiave g;
        // Puts the first group at row 0 and the second at 818, the two rows that cornice passes to
        // its banda helper.
        g.Riga = j * 818;
        p.GrChiave.push_back(g);
    }
    return p;
}

const QString testo8 = QStringLiteral("SetTextAttrEx(\"Arial\", 8, 0, 0, 0, 0, 0x000000)");
const QString testo16 = QStringLiteral("SetTextAttrEx(\"Arial\", 16, 0, 0, 0, 0, 0x000000)");

} // namespace

// Qt Test runs each private slot as a test. Where a slot has a twin ending in _data, the twin runs
// first and the test is then repeated for each row it added, QFETCH reading the row's columns by
// name.
class TestDisegno : public QObject {
    Q_OBJECT

private slots:
    void scriviTesto_data()
    {
        QTest::addColumn<int>("x1");
        QTest::addColumn<int>("x2");
        QTest::addColumn<QVariant>("testo");
        QTest::addColumn<int>("allineamento");
        QTest::addColumn<int>("dimensione");
        QTest::addColumn<QStringList>("attese");
        const QString w31(31, u'W');
        const QString a18 = QStringLiteral("SetTextAttrEx(\"Arial\", 18, 0, 0, 0, 0, 0x000000)");
        // 31 W at 18 points: 702 screen pixels = 1096.9 units, the most that leaves room in 1103.
        QTest::newRow("left, cut") << 60 << 1163 << QVariant(QString(40, u'W')) << 0 << 18
                                   << QStringList{a18, "TextOut(60, 6, \"" + w31 + "\")"};
        // The x is worked back from the right edge: 1163 less the text's 1096.9 units less a
        // margin of 4 gives 62.1, recorded as 62. The cut leaves the same 31 letters as on the
        // left.
        QTest::newRow("right, cut") << 60 << 1163 << QVariant(QString(40, u'W')) << 2 << 18
                                    << QStringList{a18, "TextOut(62, 6, \"" + w31 + "\")"};
        // "2" at 16 points: 12 screen pixels = 18.75 units, centred in 0..132.
        QTest::newRow("centred number") << 0 << 132 << QVariant(2) << 1 << 16
                                        << QStringList{testo16, "TextOut(57, 6, \"2\")"};
        // The outer box of an odd page: the middle of 1037..1169 is 1103, less half of 18.75 gives
        // 1093.6, recorded as 1094. The same sum in the box 0..132 gives 66 - 9.4 = 56.6, hence
        // the 57 of the row before.
        QTest::newRow("centred odd side")
            << 1037 << 1169 << QVariant(3) << 1 << 16 << QStringList{testo16, "TextOut(1094, 6, \"3\")"};
        // Four units cannot hold even one letter, so the text is cut down to nothing, yet the
        // attributes are set and an empty TextOut is still made.
        QTest::newRow("fits nowhere: empty")
            << 0 << 4 << QVariant(QStringLiteral("AB")) << 0 << 16 << QStringList{testo16, "TextOut(0, 6, \"\")"};
        // A null QVariant stops before the font is set, unlike the two rows around it, which both
        // leave a SetTextAttrEx behind.
        QTest::newRow("Null: nothing") << 0 << 500 << QVariant() << 0 << 16 << QStringList{};
        QTest::newRow("other alignment: no text")
            << 0 << 500 << QVariant(QStringLiteral("A")) << 3 << 16 << QStringList{testo16};
    }
    void scriviTesto()
    {
        QFETCH(int, x1);
        QFETCH(int, x2);
        QFETCH(QVariant, testo);
        QFETCH(int, allineamento);
        QFETCH(int, dimensione);
        auto s = nuova();
        // The height is given as 5.5 and every expected TextOut has 6, so the rows also pin the
        // rounding of y to whole units.
        s->ScriviTestoAcc(x1, x2, 5.5, testo, allineamento, QStringLiteral("Arial"), dimensione, 0);
        QTEST(registratore(*s)->lines(), "attese");
    }

    // The frame of a content page: rules mirrored about the middle, a band per group at
    // the group's row, the foot rule, the footer bar and then the page number on it at
    // the outer side.
    void cornice_data()
    {
        QTest::addColumn<int>("posizione");
        QTest::addColumn<int>("gruppi");
        QTest::addColumn<QStringList>("attese");
        const QStringList telaio{"MoveTo(0, 0)", "LineTo(1169, 0)", "LineTo(1169, 1678)", "LineTo(0, 1678)",
                                 "LineTo(0, 0)"};
        const QStringList piede{"MoveTo(0, 1636)", "LineTo(1169, 1636)"};
        // Builds the calls expected for the band of a group at row r. For r = 818 the rectangle
        // starts at 819 and the two captions at 824 and 842. The font is set anew before each
        // caption, so testo8 appears twice.
        auto banda = [](int r) {
            return QStringList{QStringLiteral("Rectangle(0, %1, 1169, 42)").arg(r + 1), testo8,
                               QStringLiteral("TextOut(6, %1, \"TO\")").arg(r + 6), testo8,
                               QStringLiteral("TextOut(6, %1, \"FIT :\")").arg(r + 24)};
        };
        // The footer bar, 42 high, starts at 1611 and so ends at 1653, the page height set in
        // nuova. The page number comes after it in the list because a number drawn first would be
        // covered by the bar.
        QTest::newRow("even, one group")
            << 2 << 1
            << telaio
                   + QStringList{"MoveTo(300, 1)", "LineTo(300, 1636)", "MoveTo(480, 1)", "LineTo(480, 1636)",
                                 "SetBrushAttr(0, 0xCCCCCC)"}
                   + banda(0) + piede
                   + QStringList{"DrawBitmapFile(0, 1611, 1169, 42, \"/imm/BarraPagSx.jpg\") = 0", testo16,
                                 "TextOut(57, 1642, \"2\")"};
        // The column rules mirror those of the even page so that each pair adds up to 1168: 300
        // and 868, 480 and 688. The bands are not mirrored and keep the same x on both sides.
        QTest::newRow("odd, two groups")
            << 3 << 2
            << telaio
                   + QStringList{"MoveTo(868, 1)", "LineTo(868, 1636)", "MoveTo(688, 1)", "LineTo(688, 1636)",
                                 "SetBrushAttr(0, 0xCCCCCC)"}
                   + banda(0) + banda(818) + piede
                   + QStringList{"DrawBitmapFile(0, 1611, 1169, 42, \"/imm/BarraPagDx.jpg\") = 0", testo16,
                                 "TextOut(1094, 1642, \"3\")"};
        // Without the key-group column a single rule is left, at 180, which is the width between
        // the rules at 300 and 480. There is no group, so neither a brush setting nor a band is
        // expected.
        QTest::newRow("even, no key-group column")
            << 4 << 0
            << telaio + QStringList{"MoveTo(180, 1)", "LineTo(180, 1636)"} + piede
                   + QStringList{"DrawBitmapFile(0, 1611, 1169, 42, \"/imm/BarraPagSx.jpg\") = 0", testo16,
                                 "TextOut(57, 1642, \"4\")"};
        QTest::newRow("odd, no key-group column")
            << 5 << 0
            << telaio + QStringList{"MoveTo(988, 1)", "LineTo(988, 1636)"} + piede
                   + QStringList{"DrawBitmapFile(0, 1611, 1169, 42, \"/imm/BarraPagDx.jpg\") = 0", testo16,
                                 "TextOut(1094, 1642, \"5\")"};
    }
    void cornice()
    {
        QFETCH(int, posizione);
        QFETCH(int, gruppi);
        auto s = nuova();
        const clsPag p = paginaConGruppi(gruppi);
        // DisegnaCornice is called directly here, so the column layout has to be chosen
        // beforehand. The tests that go through DisegnaPaginaContenuto do not need this step.
        s->geometria.ImpostaColonne(gruppi ? PaginaConGruppi : PaginaSenzaGruppi);
        s->DisegnaCornice(p, posizione);
        QTEST(registratore(*s)->lines(), "attese");
    }

    // Grey rules between the kits of a group, across the kits and the machine column;
    // on pages without the key-group column of the one-machine catalogue, across the
    // kits only. None below a group's last kit.
    void separatori_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<int>("posizione");
        QTest::addColumn<int>("catalogo");
        QTest::addColumn<QStringList>("attese");
        const QString penna = QStringLiteral("SetPenAttr(0, 5, 0xCCCCCC)");
        // Each separator stops 5 units short of the column rules and the page edge: with rules at
        // 300 and 480 the pieces run 305..475 and 485..1164. The second lies 203 below the first,
        // the second kit's height of 200 plus 3.
        QTest::newRow("type 2 even")
            << 2 << 2 << 0
            << QStringList{penna, "MoveTo(305, 336)", "LineTo(475, 336)", "MoveTo(485, 336)", "LineTo(1164, 336)",
                           penna, "MoveTo(305, 539)", "LineTo(475, 539)", "MoveTo(485, 539)", "LineTo(1164, 539)"};
        // The x values are those of the even page taken from 1169: 1169 - 1164 = 5, 1169 - 485 =
        // 684, 1169 - 475 = 694 and 1169 - 305 = 864. On this page type the one-machine catalogue
        // still rules the machine column.
        QTest::newRow("type 2 odd")
            << 2 << 1 << 1
            << QStringList{penna, "MoveTo(5, 336)", "LineTo(684, 336)", "MoveTo(694, 336)", "LineTo(864, 336)",
                           penna, "MoveTo(5, 539)", "LineTo(684, 539)", "MoveTo(694, 539)", "LineTo(864, 539)"};
        // A group without the column has no band here, and the rules lie 42 units higher than for
        // type 2, which is the height of a band: 336 becomes 294 and 539 becomes 497.
        QTest::newRow("type 3 even, full catalogue")
            << 3 << 2 << 0
            << QStringList{penna, "MoveTo(5, 294)", "LineTo(175, 294)", "MoveTo(185, 294)", "LineTo(1164, 294)",
                           penna, "MoveTo(5, 497)", "LineTo(175, 497)", "MoveTo(185, 497)", "LineTo(1164, 497)"};
        QTest::newRow("type 3 even, one machine")
            << 3 << 2 << 1 << QStringList{penna, "MoveTo(185, 294)", "LineTo(1164, 294)",
                                          penna, "MoveTo(185, 497)", "LineTo(1164, 497)"};
        QTest::newRow("type 3 odd, one machine")
            << 3 << 1 << 1
            << QStringList{penna, "MoveTo(5, 294)", "LineTo(984, 294)", penna, "MoveTo(5, 497)", "LineTo(984, 497)"};
    }
    void separatori()
    {
        QFETCH(int, tipo);
        QFETCH(int, posizione);
        QFETCH(int, catalogo);
        auto s = nuova();
        s->CatalogueType = catalogo;
        clsPag p;
        p.PageType = tipo;
        clsGrChiave g;
        g.ColGrChiave = tipo == PaginaConGruppi;
        g.Img.Top = 41;
        // Three kits give two separators. The heights differ so that a rule placed by the wrong
        // kit's height shows up, and the 400 of the last kit must not appear in any expected line.
        for (int h : {300, 200, 400}) {
            clsKitOpz k;
            k.MaxHeight = h;
            g.KitOpz.push_back(k);
        }
        p.GrChiave.push_back(g);
        clsGrChiave g2; // one kit: no separator
        g2.KitOpz.push_back(clsKitOpz());
        p.GrChiave.push_back(g2);
        s->DisegnaPaginaContenuto(p, posizione);
        QStringList righe;
        // Keeps the grey pen settings and the lines drawn after the first of them. The frame's own
        // MoveTo and LineTo come earlier, while righe is still empty, and are dropped; a frame
        // line drawn after the separators would be collected and fail the comparison.
        for (const QString& r : registratore(*s)->lines())
            if (r.startsWith(QLatin1String("SetPenAttr(0, 5"))
                || (!righe.isEmpty() && !r.startsWith(QLatin1String("DrawBitmap"))
                    && (r.startsWith(QLatin1String("MoveTo")) || r.startsWith(QLatin1String("LineTo")))))
                righe << r;
        QTEST(righe, "attese");
    }

    // The page lists: the opening separators that exist, the content, and for the full
    // catalogue the five index placeholders, each after its own separators.
    void listaPagine_data()
    {
        QTest::addColumn<int>("catalogo");
        QTest::addColumn<QStringList>("file");
        QTest::addColumn<bool>("righe");
        QTest::addColumn<QStringList>("attese");
        // The numbers 1 and 2 are left out on purpose of the check: a gap in the numbering must
        // not end the search for further separators.
        const QStringList fronte{"SG_SepFronte_0.jpg", "SG_SepFronte_3.jpg"};
        QTest::newRow("full, no index separators")
            << 0 << fronte << true
            << QStringList{"1 SG_SepFronte_0", "1 SG_SepFronte_3", "1 SG_Cat_SG_4_0", "2", "4", "5", "6", "7", "8"};
        // Every index placeholder stands in the list even when no separator leads up to it, as 6
        // and 7 show. The category picture is missing although its file exists, because without
        // rows the category has no content to introduce.
        QTest::newRow("full, no rows") << 0
                                       << (fronte
                                           + QStringList{"SG_SepIdxFrese_0.jpg", "SG_SepIdxCod_1.jpg",
                                                         "SG_SepIdxCod_5.jpg", "SG_SepIdxComp2_2.jpg"})
                                       << false
                                       << QStringList{"1 SG_SepFronte_0",
                                                      "1 SG_SepFronte_3",
                                                      "1 SG_SepIdxFrese_0",
                                                      "4",
                                                      "1 SG_SepIdxCod_1",
                                                      "1 SG_SepIdxCod_5",
                                                      "5",
                                                      "6",
                                                      "7",
                                                      "1 SG_SepIdxComp2_2",
                                                      "8"};
        // The cutter-index separator exists but is not expected: this catalogue kind has no index
        // pages, so their separators are left out too.
        QTest::newRow("one machine") << 1 << (fronte + QStringList{"SG_SepIdxFrese_0.jpg"}) << true
                                     << QStringList{"1 SG_SepFronte_0", "1 SG_SepFronte_3", "1 SG_Cat_SG_4_0", "2"};
        QTest::newRow("nothing at all") << 1 << QStringList{} << false << QStringList{};
    }
    void listaPagine()
    {
        QFETCH(int, catalogo);
        QFETCH(QStringList, file);
        QFETCH(bool, righe);
        auto s = nuova();
        s->CatalogueType = catalogo;
        // Has to come before the lambda below, which captures the list by value. The category
        // picture is therefore present in every row, and only the rows of data decide whether it
        // gets a page.
        file << QStringLiteral("SG_Cat_SG_4_0.jpg");
        // Compares bare file names and ignores the folder, so these rows say nothing about where
        // the pictures are looked for.
        s->esisteFile = [file](const QString& f) { return file.contains(QFileInfo(f).fileName()); };
        s->leggiRighe = [righe](const QString&) {
            std::vector<RigaAccessorio> r;
            if (righe) {
                RigaAccessorio a;
                // This number picks the category picture: 4 leads to SG_Cat_SG_4_0.
                a.IDCAT_ST_OPZ = 4;
                a.IDGR_CHIAVE = 1;
                a.H_IMG_GR_CHIAVE = 100;
                r.push_back(a);
            }
            return r;
        };
        if (catalogo == 0)
            s->CostruisciCatalogo();
        else
            s->CostruisciCatalogoDuplicatrice();
        QStringList got;
        // Picture pages are written as "1 " and the file's base name, the others as their bare
        // type number, so one string list checks both order and kind.
        for (const clsPag& p : s->Documento.Pag)
            got << (p.PageType == PaginaImmagine ? QStringLiteral("1 ") + QFileInfo(p.Img.Name).completeBaseName()
                                                 : QString::number(p.PageType));
        QTEST(got, "attese");
    }

    // The printed numbers of the index pages: the cutter index takes its list position,
    // every page after it counts, each later index starts on the next number.
    void numeriIndici()
    {
        QTemporaryDir dir;
        ImpostaPercorsi(dir.path());
        auto s = nuova();
        s->ImpostaPagina();
        // Thirty-nine picture pages put the cutter index at position 40 of the list. The document
        // is filled by hand, so CreaPDF is tested apart from the building of the page list.
        for (int i = 0; i < 39; ++i) {
            clsPag p;
            p.PageType = PaginaImmagine;
            s->Documento.Pag.push_back(p);
        }
        for (int t : {4, 1, 5, 6, 1, 1, 7, 8}) {
            clsPag p;
            p.PageType = t;
            s->Documento.Pag.push_back(p);
        }
        QStringList visti;
        // Stands in for a section that needs several pages. It closes the open page and starts the
        // next, leaving the last one open for CreaPDF to end, and leaves n on the number of that
        // last page, not on the one after it.
        s->sezioni.StampaIndiceFrese = [&visti](StampaAccessori& x, qint16& n) {
            visti << QStringLiteral("frese %1").arg(n);
            for (int k = 0; k < 2; ++k) { // three pages: 40 to 42
                x.PDF().EndPage();
                x.PDF().StartPage();
                ++n;
            }
        };
        s->sezioni.StampaIndice = [&visti](StampaAccessori&, qint16& n, const QString& colonna, const clsIndex&,
                                           int c) { visti << QStringLiteral("%1 %2 %3").arg(colonna).arg(n).arg(c); };
        s->sezioni.StampaComparativi = [&visti](StampaAccessori&, qint16& n, int ditta, int c) {
            visti << QStringLiteral("ditta %1 %2 %3").arg(ditta).arg(n).arg(c);
        };
        QCOMPARE(s->CreaPDF(), EsitoStampa::Scritto);
        // The index takes 40 to 42, the separator after it 43, so the next indexes get 44 and 45.
        // Two more separators take 46 and 47, and the last two indexes get 48 and 49. By list
        // position alone they would have been 42, 43, 46 and 47.
        QCOMPARE(visti,
                 (QStringList{"frese 40", "ART_PARTE 44 3", "GR_CHIAVEFRA 45 2", "ditta 2 48 2", "ditta 3 49 2"}));
        const QStringList& righe = registratore(*s)->lines();
        // The list holds 39 + 8 = 47 pages, and the cutter index adds two of its own. Equal counts
        // of starts and ends show that no page is left open.
        QCOMPARE(righe.count(QStringLiteral("StartPage()")), 47 + 2);
        QCOMPARE(righe.count(QStringLiteral("EndPage()")), 47 + 2);
        QCOMPARE(righe.last(), QStringLiteral("EndDoc()"));
        ChiudiDati();
    }

    // A content page: default pen, frame, pictures where placed, description in the band.
    void paginaContenuto()
    {
        auto s = nuova();
        clsPag p = paginaConGruppi(1);
        clsGrChiave& g = p.GrChiave[0];
        g.Description = QStringLiteral("CLÉS PLATES");
        // The fields run left, top, height, width, name, while DrawBitmapFile takes the width
        // before the height; the 160, 260 here is therefore expected below as 260, 160.
        g.Img = {2, 41, 160, 260, QStringLiteral("/g/GRC1.jpg")};
        clsKitOpz k;
        k.Img = {477, 41, 150, 400, QStringLiteral("/k/KIT1.jpg")};
        k.MaxHeight = 170;
        clsDuplicatrice d;
        d.Img = {298, 41, 120, 170, QStringLiteral("/d/DUP1.jpg")};
        k.Dup.push_back(d);
        g.KitOpz.push_back(k);
        s->DisegnaPaginaContenuto(p, 2);
        const QStringList& r = registratore(*s)->lines();
        QCOMPARE(r.first(), QStringLiteral("SetPenAttr(0, 1, 0x000000)"));
        // No end prefix is given, so the comparison covers everything up to the last call: the
        // group's picture and name, then the kit and after it its machine, with nothing drawn
        // later.
        QCOMPARE(tratto(r, QStringLiteral("DrawBitmapFile(2, 41")),
                 (QStringList{"DrawBitmapFile(2, 41, 260, 160, \"/g/GRC1.jpg\") = 0",
                              "SetTextAttrEx(\"Arial\", 18, 0, 0, 0, 0, 0x000000)", "TextOut(60, 6, \"CLÉS PLATES\")",
                              "DrawBitmapFile(477, 41, 400, 150, \"/k/KIT1.jpg\") = 0",
                              "DrawBitmapFile(298, 41, 170, 120, \"/d/DUP1.jpg\") = 0"}));
        // Odd page: the description ends 4 units before 1163.
        registratore(*s)->clear();
        s->DisegnaPaginaContenuto(p, 3);
        // The x depends on the measured width of the text, so the pattern accepts any number there
        // and checks only the height and the words. The arithmetic of the right edge is pinned in
        // scriviTesto.
        QVERIFY(registratore(*s)->lines().contains(
            QRegularExpression(QStringLiteral("^TextOut\\(\\d+, 6, \"CLÉS PLATES\"\\)$"))));
    }

    // A page holding groups of both kinds: the rules of the page's type (its last
    // group's). On a page with the key-group column every group has its band and its
    // name, and a group with the column its picture too; on a page without it, a group
    // with the column has its band, name and picture, every group below it its band and
    // name, and a group above the first with the column none of them.
    void paginaMista_data()
    {
        QTest::addColumn<QList<bool>>("colonne"); // COL_GRCHIAVE of the page's groups
        QTest::addColumn<QStringList>("regole");  // the column rules' MoveTo
        QTest::newRow("with, without: rules of a page without the column")
            << QList<bool>{true, false} << QStringList{"MoveTo(180, 1)"};
        QTest::newRow("without, with: rules of a page with it")
            << QList<bool>{false, true} << QStringList{"MoveTo(300, 1)", "MoveTo(480, 1)"};
        QTest::newRow("with, without, with, without")
            << QList<bool>{true, false, true, false} << QStringList{"MoveTo(180, 1)"};
        QTest::newRow("without, with, without, with")
            << QList<bool>{false, true, false, true} << QStringList{"MoveTo(300, 1)", "MoveTo(480, 1)"};
        QTest::newRow("without, with, without: the first runs on from the top")
            << QList<bool>{false, true, false} << QStringList{"MoveTo(180, 1)"};
    }
    void paginaMista()
    {
        QFETCH(QList<bool>, colonne);
        auto s = nuova();
        std::vector<RigaAccessorio> r;
        // Each row has its own group and kit number within one category, which makes one group
        // with one kit per row. The pictures are small enough for four groups to fit on one page;
        // larger ones could spill over and break the page count checked below.
        for (int j = 0; j < colonne.size(); ++j) {
            RigaAccessorio a;
            a.IDCAT_ST_OPZ = 1;
            a.IDGR_CHIAVE = j + 1;
            a.GR_CHIAVE = QStringLiteral("GROUP %1").arg(j + 1);
            a.IMG_GR_CHIAVE = QStringLiteral("GRC%1").arg(j + 1);
            a.H_IMG_GR_CHIAVE = 160;
            a.W_IMG_GR_CHIAVE = 260;
            a.COL_GRCHIAVE = colonne[j];
            a.IDKIT_OPZ = j + 1;
            a.IMG_KIT_OPZ = QStringLiteral("KIT%1").arg(j + 1);
            a.H_IMG_KIT_OPZ = 150;
            a.W_IMG_KIT_OPZ = 400;
            a.IDDUPLICATRICE = 1;
            a.H_IMG_DUPLICATRICE = 50;
            a.W_IMG_DUPLICATRICE = 170;
            r.push_back(a);
        }
        s->leggiRighe = [&r](const QString&) { return r; };
        // With no file found there are no separator or category pages, so the only page is the
        // content page. The group pictures are expected in the drawing all the same.
        s->esisteFile = [](const QString&) { return false; };
        s->Documento = clsDoc();
        // The order matters: the pages and their groups must exist before PosizionaElementi can
        // place them, and both steps must be done before the page is drawn.
        s->CostruisciPagine();
        s->PosizionaElementi();
        QCOMPARE(int(s->Documento.Pag.size()), 1);
        const clsPag& p = s->Documento.Pag[0];
        QCOMPARE(p.PageType, colonne.last() ? qint32(PaginaConGruppi) : qint32(PaginaSenzaGruppi));
        registratore(*s)->clear();
        s->DisegnaPaginaContenuto(p, 2);
        const QStringList righe = registratore(*s)->lines();
        QStringList regole, bande, gruppi, nomi;
        for (const QString& l : righe) {
            // The column rules are the lines that start at height 1. The border starts at 0 and
            // the foot rule at 1636, so the ending ", 1)" leaves both out.
            if (l.startsWith(QLatin1String("MoveTo(")) && l.endsWith(QLatin1String(", 1)")))
                regole << l;
            if (l.startsWith(QLatin1String("Rectangle(")))
                bande << l;
            // /g/ is the key-group folder set in nuova, so kit and machine pictures are passed
            // over. The section call takes what stands between the first pair of quotes.
            if (l.contains(QLatin1String("\"/g/")))
                gruppi << l.section(u'"', 1, 1);
            if (l.contains(QLatin1String("\"GROUP ")))
                nomi << l.section(u'"', 1, 1);
        }
        QTEST(regole, "regole");
        // A band and a name for every group on a page with the column; on a page without
        // it, for a group with the column and every group below one, so that no group's
        // kits stand under another's name.
        QStringList bandeAttese, gruppiAttesi, nomiAttesi;
        // Stays true once a group with the column has been met. For false, true, false: the first
        // group is skipped, the second gets band, name and picture, and the third, now below a
        // named group, gets band and name but no picture.
        bool sottoUnNome = false;
        for (int j = 0; j < colonne.size(); ++j) {
            if (colonne[j])
                gruppiAttesi << QStringLiteral("/g/GRC%1.jpg").arg(j + 1);
            sottoUnNome = sottoUnNome || colonne[j];
            if (!sottoUnNome && !colonne.last())
                continue;
            bandeAttese << QStringLiteral("Rectangle(0, %1, 1169, 42)").arg(p.GrChiave[std::size_t(j)].Riga + 1);
            nomiAttesi << QStringLiteral("GROUP %1").arg(j + 1);
        }
        // Each band below the one before.
        for (int b = 1; b < bande.size(); ++b)
            QVERIFY(bande[b].section(u',', 1, 1).toInt() > bande[b - 1].section(u',', 1, 1).toInt());
        QCOMPARE(bande, bandeAttese);
        QCOMPARE(gruppi, gruppiAttesi);
        QCOMPARE(nomi, nomiAttesi);
    }

    // A run that cannot begin or finish its document abandons it; the kit never leaves a
    // part of a document under its name, so what lies there is not the run's and stays.
    // An engine that does not start begins nothing.
    void fallimenti()
    {
        // A recorder that fails at one chosen step. The base method runs first, so the failing
        // call is still recorded and only its result is turned to false.
        class Kit : public pdfkit::RecordingPdfKit {
        public:
            QString rompe;
            bool BeginDoc(const QString& f, int u) override
            {
                return RecordingPdfKit::BeginDoc(f, u) && rompe != "BeginDoc";
            }
            bool StartPage() override { return RecordingPdfKit::StartPage() && rompe != "StartPage"; }
            bool EndDoc() override { return RecordingPdfKit::EndDoc() && rompe != "EndDoc"; }
        };
        QTemporaryDir dir;
        ImpostaPercorsi(dir.path());
        // QFile creates a file but not its folder, so the folder must exist before the file is
        // written below.
        QDir(dir.path()).mkpath(QStringLiteral("STAMPE"));
        for (const char* passo : {"BeginDoc", "StartPage", "EndDoc"}) {
            auto kit = std::make_unique<Kit>();
            kit->rompe = QLatin1String(passo);
            // Kept because the unique_ptr is moved into s on the next line; the pointer is valid
            // as long as s lives, that is to the end of this pass.
            Kit* k = kit.get();
            StampaAccessori s(std::move(kit));
            s.CatalogueType = 1;
            // One opening separator exists, so the document has a page although there are no rows.
            // With an empty page list the StartPage failure would never be reached.
            s.esisteFile = [](const QString& f) { return f.contains(QLatin1String("SG_SepFronte_1")); };
            s.leggiRighe = [](const QString&) { return std::vector<RigaAccessorio>(); };
            // A file with known content is laid down before the run and read back after it, to
            // show that a failed run neither replaces nor removes it.
            QFile f(dir.path() + QStringLiteral("/STAMPE/VedozedadaG.pdf"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("someone's");
            f.close();
            QCOMPARE(s.GeneraCatalogo(), EsitoStampa::NonScritto);
            QVERIFY2(k->lines().contains(QStringLiteral("AbandonDoc()")), passo);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.readAll(), QByteArray("someone's"));
            f.close();
            QVERIFY(!s.errore().isEmpty());
        }
        auto kit = std::make_unique<pdfkit::RecordingPdfKit>();
        kit->setStartEngineResult(false);
        StampaAccessori s(std::move(kit));
        s.leggiRighe = [](const QString&) { return std::vector<RigaAccessorio>(); };
        QCOMPARE(s.GeneraCatalogo(), EsitoStampa::MotoreFermo);
        QVERIFY(!registratore(s)->trace().contains(QLatin1String("BeginDoc")));
        // Only 0 and 1 are catalogue kinds. Type 2 is refused before any call reaches the kit,
        // which is why the recorder, emptied just before, must still be empty afterwards.
        s.CatalogueType = 2;
        registratore(s)->clear();
        QCOMPARE(s.GeneraCatalogo(), EsitoStampa::NessunTipo);
        QVERIFY(registratore(s)->lines().isEmpty());
        ChiudiDati();
    }
};

// Supplies the main function that runs the slots. The moc file is included after it because the
// Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestDisegno)
#include "test_disegno.moc"

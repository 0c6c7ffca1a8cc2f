// The PDF kit over libharu, read back with the poppler tools.

#include "platform/pdfkit.h"
#include "support/parole_pdf.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

using pdfkit::PdfKit;

namespace {

// What a finished program left behind. The exit code stays -1 when the program did not start or
// crashed, so a caller can tell that apart from an error code the program returned itself.
struct Run {
    int exitCode = -1;
    QByteArray out;
};

// Runs one of the poppler tools and waits for it. Standard error is not collected, so a test that
// needs to know about a failure looks at the exit code.
Run run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    Run r;
    // A missing program ends here with the default Run: exit code -1 and no output.
    if (!p.waitForStarted(10000))
        return r;
    p.waitForFinished(60000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    return r;
}

// Every object the cross-reference table lists starts at its offset: the file's
// own structure, which a reader would otherwise rebuild behind our back.
bool xrefConsistent(const QString& pdf, QString* why)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray d = f.readAll();
    // The last occurrence is wanted: a PDF keeps the pointer to its newest table at its end, and
    // the same word could occur earlier among the binary data.
    const qsizetype sx = d.lastIndexOf("startxref");
    if (sx < 0)
        return *why = QStringLiteral("no startxref"), false;
    // The 9 skips the word startxref itself. From "startxref", "1234", "%%EOF" on lines of their
    // own, the 24 bytes after the word trim and split to "1234", the offset of the table.
    qsizetype at = d.mid(sx + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong();
    if (!d.mid(at).startsWith("xref"))
        return *why = QStringLiteral("startxref does not point at xref"), false;
    QList<QByteArray> lines = d.mid(at, sx - at).split('\n');
    int checked = 0;
    for (int i = 1; i < lines.size();) {
        const QList<QByteArray> head = lines[i].trimmed().split(' ');
        if (head.size() != 2)
            break; // trailer
        const int first = head[0].toInt(), count = head[1].toInt();
        for (int k = 0; k < count; ++k) {
            // An entry is offset, generation and a letter, n for an object in use and f for a free
            // one, which has no place in the file to check. Trimming removes the padding and line
            // end each entry carries.
            const QList<QByteArray> e = lines[i + 1 + k].trimmed().split(' ');
            if (e.value(2) != "n")
                continue;
            // Generation 0 is expected of every object in use: the entry "0000000015 00000 n" for
            // object 3 requires "3 0 obj" to start exactly at byte 15.
            const QByteArray expect = QByteArray::number(first + k) + " 0 obj";
            if (!d.mid(e[0].toLongLong()).startsWith(expect))
                return *why = QStringLiteral("object %1 not at its offset").arg(first + k), false;
            ++checked;
        }
        i += 1 + count;
    }
    // A table without one object in use counts as a failure, so a parse that matched nothing
    // cannot pass as consistent.
    return checked > 0 || (*why = QStringLiteral("no objects"), false);
}

// The page rendered at 150 per inch: one image pixel per page pixel.
QImage render(const QString& pdf, const QString& dir, int page = 1)
{
    // Each call writes the same render.png in the folder, replacing the one before. That does no
    // harm to earlier results, since the returned image is already loaded into memory. With
    // -singlefile the tool adds no page number to the name, so the path is known here.
    const QString base = dir + QStringLiteral("/render");
    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("150"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
         QString::number(page), QStringLiteral("-singlefile"), QStringLiteral("-png"), pdf, base});
    return QImage(base + QStringLiteral(".png"));
}

// Writes a patterned JPEG and returns the bytes as they stand on disk, for comparison with what
// the PDF embeds. The blue channel is noise from a seeded generator: the same size and seed give
// the same pixels, while other seeds give other pictures.
QByteArray jpegFile(const QString& path, int w, int h, quint32 seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    QRandomGenerator rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 7 + int(seed)) & 0xFF, (y * 5) & 0xFF, rng.bounded(256)));
    img.save(path, "JPG", 85);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void solidPicture(const QString& path, const char* format, QColor colour)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(colour);
    // A failed check here leaves this helper, not the test that called it; the test is still
    // marked as failed.
    QVERIFY(img.save(path, format));
}

// A kit with the 150-per-inch page of the key-blank catalogue, document begun.
std::unique_ptr<PdfKit> begin(const QString& file, int w = 1150, int h = 1652)
{
    // The page size and resolution are set before the document begins. At 150 per inch a pixel is
    // 72 / 150 = 0.48 points, so the default page is 552 by 792.96 points.
    auto kit = pdfkit::makeHaruPdfKit();
    kit->setPAGE_PDFWidth(w);
    kit->setPAGE_PDFHeight(h);
    kit->setPAGE_PDFXRes(150);
    kit->setPAGE_PDFYRes(150);
    // The library path names nothing that exists, and the engine has to start all the same. A
    // refusal comes back as null, which the tests check before they draw.
    if (!kit->StartEngine(QStringLiteral("/nowhere/DLL/GCZT.dll")) || !kit->BeginDoc(file, 0))
        return nullptr;
    return kit;
}

// The pages' content streams, inflated, and the fonts' width arrays (which list
// the characters shown), in file order.
QByteArray contentAndWidths(const QString& pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray d = f.readAll();
    QByteArray out;
    // The CR LF after the word belongs to the marker: the data begins right behind it, and one
    // byte too many or too few would make it impossible to inflate.
    const QByteArray start = "\nstream\r\n";
    for (qsizetype at = d.indexOf(start); at >= 0; at = d.indexOf(start, at + 1)) {
        // The filter is looked for in the 40 bytes before the stream, where its dictionary ends.
        // Streams without it, such as JPEG pictures, are passed over.
        const qsizetype from = at + start.size(), to = d.indexOf("\nendstream", from);
        // qUncompress wants zlib data behind a big-endian size.
        if (!d.mid(at - 40, 40).contains("/FlateDecode"))
            continue;
        // The four bytes read as 0x00100000, an expected size of 1 MiB. The length is given
        // explicitly because the first byte is zero and would otherwise end the string at once.
        QByteArray z("\x00\x10\x00\x00", 4);
        const QByteArray text = qUncompress(z + d.mid(from, to - from));
        // Other deflated streams can be in the file too. A page's content is recognised by its
        // first operator, the line cap "1 J", which the kit writes at the start of each page.
        if (text.startsWith("1 J\012"))
            out += "--- page\n" + text;
    }
    // The arrays are searched in the raw file, so this relies on font dictionaries being written
    // uncompressed. The character class also matches line ends, which lets one match span a whole
    // array.
    static const QRegularExpression widths(QStringLiteral(R"(/Widths \[[^\]]*\])"));
    auto it = widths.globalMatch(QString::fromLatin1(d));
    while (it.hasNext())
        out += "--- " + it.next().captured(0).toLatin1() + "\n";
    return out;
}

// Compares channel by channel. The default tolerance absorbs rounding; callers pass 0 where a
// picture must keep its exact colour and 40 where the edge of a thin line may be blended with the
// paper.
bool near(QRgb p, int r, int g, int b, int tol = 2)
{
    return qAbs(qRed(p) - r) <= tol && qAbs(qGreen(p) - g) <= tol && qAbs(qBlue(p) - b) <= tol;
}

} // namespace

// Draws through the kit's interface and judges the file that results, by rendering it, listing its
// pictures, extracting its words or reading its bytes. Each test makes its own kits and shares
// just the temporary folder, where the tests use file names of their own; the folder is deleted
// with the object. Positions for texts, lines and rectangles are in drawing units, 1.015 to a page
// pixel, while pictures are placed in page pixels.
class TestPdfKit : public QObject {
    Q_OBJECT
    QTemporaryDir tmp_;
    // Joins the name to the folder and creates nothing: a test that wants a subfolder makes it
    // first, and one that wants a missing folder just names it.
    QString path(const QString& name) const { return tmp_.filePath(name); }

private slots:
    // Qt Test calls this slot before the others and skips them when it fails, so a machine without
    // the tools gives one clear message.
    void initTestCase()
    {
        QVERIFY(tmp_.isValid());
        // Zero is not demanded: it is enough that the program started and ended by itself, since
        // run answers -1 otherwise.
        QVERIFY2(run(QStringLiteral("pdfinfo"), {QStringLiteral("-v")}).exitCode >= 0,
                 "poppler-utils (tools/deps.sh) must be installed");
    }

    void engineStartsOnlyWithItsFonts()
    {
        // The font folder given here was never created. The engine must refuse to start, and the
        // refusal must carry over to BeginDoc without a file appearing.
        auto missing = pdfkit::makeHaruPdfKit(path(QStringLiteral("no-fonts")));
        QVERIFY(!missing->StartEngine(QString()));
        QVERIFY(!missing->BeginDoc(path(QStringLiteral("never.pdf")), 0));
        QVERIFY(!QFile::exists(path(QStringLiteral("never.pdf"))));

        auto kit = pdfkit::makeHaruPdfKit();
        QVERIFY(kit->StartEngine(QStringLiteral("C:/Program/DLL/GCZT.dll")));
        // The resolution before anything is set: 72 per inch, where a pixel equals a point.
        QCOMPARE(kit->PAGE_PDFXRes(), 72);
        kit->setPAGE_PDFHeight(1653);
        QCOMPARE(kit->PAGE_PDFHeight(), 1653);
    }

    void pageSizesInPixelsAt150PerInch()
    {
        const QString file = path(QStringLiteral("sizes.pdf"));
        auto kit = begin(file);
        QVERIFY(kit);
        // StartPage takes the size set on the kit, while StartPageEx gives one page a size of its
        // own.
        QVERIFY(kit->StartPage());
        QVERIFY(kit->EndPage());
        QVERIFY(kit->StartPageEx(1758, 1239, 0)); // the key-label sheet
        QVERIFY(kit->EndPage());
        // A page of no width is refused without harm to the document: EndDoc still succeeds and
        // the count below stays at two.
        QVERIFY(!kit->StartPageEx(0, 1239, 0));
        QVERIFY(kit->EndDoc());
        // pdfinfo aligns its columns with runs of blanks; simplified reduces them to one each, so
        // the texts below can be matched. The sizes are pixels times 0.48: 1758 by 1239 gives
        // 843.84 by 594.72 points.
        const QString info = QString::fromUtf8(
                                 run(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                                                 QStringLiteral("-l"), QStringLiteral("2"), file})
                                     .out)
                                 .simplified();
        QVERIFY2(info.contains(QStringLiteral("Pages: 2")), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("Page 1 size: 552 x 792.96 pts")), qPrintable(info));
        QVERIFY2(info.contains(QStringLiteral("Page 2 size: 843.84 x 594.72 pts")), qPrintable(info));
    }

    void documentWithoutPagesOpens()
    {
        QDir(tmp_.path()).mkpath(QStringLiteral("out"));
        const QString file = path(QStringLiteral("out/empty.pdf"));
        {
            QFile earlier(file); // an earlier document of that name is replaced
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("not a pdf");
        }
        auto kit = begin(file);
        QVERIFY(kit);
        // Ending without a single page must still give a file that pdfinfo opens.
        QVERIFY(kit->EndDoc());
        const Run info = run(QStringLiteral("pdfinfo"), {file});
        QCOMPARE(info.exitCode, 0);
        QVERIFY(!kit->EndDoc()); // nothing open any more
        // The exact listing also shows that no temporary file stays beside the finished document.
        QCOMPARE(QDir(path(QStringLiteral("out"))).entryList(QDir::Files), QStringList({QStringLiteral("empty.pdf")}));

        // A folder that does not exist: the end fails and leaves nothing behind.
        auto lost = begin(path(QStringLiteral("nowhere/lost.pdf")));
        // Beginning succeeds although the folder is missing; the failure comes out at EndDoc, so a
        // caller has to check what that returns.
        QVERIFY(lost);
        QVERIFY(lost->StartPage());
        QVERIFY(!lost->EndDoc());
    }

    void textsAtTheirTopLeftCorner()
    {
        // Drawing units: 1.015 to a page pixel; a pixel is 72 / 150 points.
        struct Case {
            // The corner is in drawing units and the size in points. Each text is a single word
            // and differs from the others, because the words read back are looked up by their
            // text.
            int x, y;
            double size;
            bool bold;
            QString text;
        };
        const QList<Case> cases = {
            {0, 0, 10, false, QStringLiteral("Corner")},    {1015, 203, 15, false, QStringLiteral("Città")},
            {609, 1644, 15, false, QStringLiteral("137")},  {101, 812, 6, true, QStringLiteral("°C")},
            {500, 1000, 18, true, QStringLiteral("Größe")},
        };
        const QString file = path(QStringLiteral("texts.pdf"));
        auto kit = begin(file);
        QVERIFY(kit);
        // Text before the first page is refused, and the document can go on to take one.
        QVERIFY(!kit->TextOut(0, 0, QStringLiteral("no page")));
        QVERIFY(kit->StartPage());
        for (const Case& c : cases) {
            QVERIFY(kit->SetTextAttr(QStringLiteral("Arial"), c.size, c.bold, false, false));
            QVERIFY(kit->TextOut(c.x, c.y, c.text));
        }
        // The page was not ended explicitly: EndDoc closes the one still open.
        QVERIFY(kit->EndDoc());

        QHash<QString, ParolaPdf> got;
        for (const ParolaPdf& w : paroleDelPdf(file))
            got.insert(w.testo, w);
        // Equal counts mean that no word was lost, split in two or written twice in different
        // spellings.
        QCOMPARE(got.size(), cases.size());
        for (const Case& c : cases) {
            QVERIFY2(got.contains(c.text), qPrintable(c.text));
            const ParolaPdf& w = got[c.text];
            // From drawing units to pixels to points: x 1015 is pixel 1000 and 480 points, y 203
            // is pixel 200 and 96 points. Both are measured from the top left corner, as the words
            // read back are.
            const double x = c.x / 1.015 * 72 / 150, y = c.y / 1.015 * 72 / 150;
            QVERIFY2(
                qAbs(w.xMin - x) <= 0.5 && qAbs(w.yMin - y) <= 0.5,
                qPrintable(
                    QStringLiteral("%1 at %2,%3, expected %4,%5").arg(c.text).arg(w.xMin).arg(w.yMin).arg(x).arg(y)));
        }
    }

    void textRectWrapsAndBreaksLines()
    {
        const QString file = path(QStringLiteral("rect.pdf"));
        auto kit = begin(file);
        QVERIFY(kit);
        QVERIFY(kit->StartPage());
        QVERIFY(kit->SetTextAttr(QStringLiteral("Arial"), 12, false, false, false));
        // Left column: wrapped at blanks, and a CR LF starts a line of its own.
        const QString text = QStringLiteral("alpha beta gamma delta\r\nomega");
        // The box starts at pixel 200 and is 200 pixels wide. The result is the number of
        // characters dealt with, line ends included: 22 for the first line, 2 for CR LF and 5 for
        // the last word make 29, the whole text.
        QCOMPARE(kit->TextRect(203, 203, 203, 1015, text, 0, 0), text.size());
        // Centred title of two lines in a box of 40.
        QCOMPARE(kit->TextRect(609, 203, 406, 80, QStringLiteral("TOP\r\nRIGHT"), 0, 1), 10);
        // A box too low for the second line: where writing stopped comes back.
        QCOMPARE(kit->TextRect(203, 1218, 2030, 30, QStringLiteral("one\r\ntwo"), 0, 0), 5);
        QVERIFY(kit->EndDoc());

        QHash<QString, ParolaPdf> byText;
        for (const ParolaPdf& w : paroleDelPdf(file))
            byText.insert(w.testo, w);
        // The box of 30 units had room for one line. The 5 returned above is "one" and its CR LF,
        // the index at which a caller would continue with "two".
        QVERIFY(!byText.contains(QStringLiteral("two")));
        // The box edges in points: 96 and 192 across, 96 from the top.
        const double left = 200 * 0.48, right = 400 * 0.48, top = 200 * 0.48;
        QList<double> lineTops;
        for (const QString& t : {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma"),
                                 QStringLiteral("delta"), QStringLiteral("omega")}) {
            QVERIFY2(byText.contains(t), qPrintable(t));
            QVERIFY(byText[t].xMin >= left - 0.5 && byText[t].xMax <= right + 0.5);
            // Words on one line share the same top, so collecting the distinct tops counts the
            // lines.
            if (!lineTops.contains(byText[t].yMin))
                lineTops.append(byText[t].yMin);
        }
        QVERIFY(qAbs(byText[QStringLiteral("alpha")].yMin - top) <= 0.5);
        // At least two lines come from wrapping the first four words, and one from the CR LF
        // before "omega".
        QVERIFY2(lineTops.size() >= 3, "wrapped over several lines");
        QCOMPARE(byText[QStringLiteral("omega")].xMin, byText[QStringLiteral("alpha")].xMin);
        QVERIFY(byText[QStringLiteral("omega")].yMin > byText[QStringLiteral("delta")].yMin);

        const ParolaPdf& t = byText[QStringLiteral("TOP")];
        const ParolaPdf& r = byText[QStringLiteral("RIGHT")];
        // The box runs from pixel 600 to 1000, so both words must have their middle at pixel 800,
        // which is 384 points. Each line is centred by itself, whatever the width of the other.
        const double centre = (600 + 1000) / 2.0 * 0.48;
        QVERIFY(qAbs((t.xMin + t.xMax) / 2 - centre) <= 0.5);
        QVERIFY(qAbs((r.xMin + r.xMax) / 2 - centre) <= 0.5);
        QVERIFY(r.yMin > t.yMax - 0.5);
    }

    void coloursRectanglesAndLines()
    {
        const QString file = path(QStringLiteral("colours.pdf"));
        auto kit = begin(file);
        QVERIFY(kit);
        QVERIFY(kit->StartPage());
        // Filled with the brush: red in the low byte.
        QVERIFY(kit->SetPenAttr(0, 0, 0x0000C0));
        // Colours carry blue in the high byte, green in the middle and red in the low one:
        // 0x0000C0 is red 192, and 0xC00000 further down is blue 192.
        QVERIFY(kit->SetBrushAttr(0, 0x0000C0));
        QVERIFY(kit->Rectangle(203, 203, 203, 203)); // pixels 200..400
        // Brush style 1 leaves the inside unfilled; the pen still outlines.
        QVERIFY(kit->SetBrushAttr(1, 0xCCCCCC));
        QVERIFY(kit->SetPenAttr(0, 4, 0xC00000));
        QVERIFY(kit->Rectangle(609, 203, 203, 203));
        // A line with the pen last set, from the current point.
        QVERIFY(kit->SetPenAttr(0, 6, 0x00C000));
        QVERIFY(kit->MoveTo(203, 812));
        // LineTo starts from the point MoveTo set and draws with the current pen.
        QVERIFY(kit->LineTo(812, 812)); // pixels 200..800 at y 800
        // Pen style 1 is dashed.
        QVERIFY(kit->SetPenAttr(1, 4, 0x000000));
        QVERIFY(kit->MoveTo(203, 1015));
        QVERIFY(kit->LineTo(812, 1015)); // at y 1000
        QVERIFY(kit->EndDoc());

        const QImage page = render(file, tmp_.path());
        QVERIFY(page.width() == 1150 && page.height() >= 1652); // poppler rounds the height up
        // The middle of the filled square; the next two samples lie 4 pixels outside its left and
        // right edges, so a wrong scale or offset shows up.
        QVERIFY(near(page.pixel(300, 300), 192, 0, 0));
        QVERIFY(near(page.pixel(196, 300), 255, 255, 255));
        QVERIFY(near(page.pixel(404, 300), 255, 255, 255));
        QVERIFY(near(page.pixel(700, 300), 255, 255, 255)); // unfilled
        // The sample is on the left edge of the outline, where smoothing may mix in some white;
        // hence the wide tolerance.
        QVERIFY(near(page.pixel(600, 300), 0, 0, 192, 40)); // its outline, blue
        QVERIFY(near(page.pixel(500, 800), 0, 192, 0, 40));
        // The pen of 6 units is about 5.9 pixels wide and reaches some 3 pixels to either side of
        // y 800, so 8 pixels below must be blank paper.
        QVERIFY(near(page.pixel(500, 808), 255, 255, 255));
        // Counts 560 pixels along the dashed line. With 11 points on and 4 off, round ends
        // lengthen each dash by the pen's width of about 1.9 points, which leaves some 2.1 of
        // every 15 open, about 79 pixels. A solid line would give no gaps at all.
        int ink = 0, gaps = 0;
        for (int x = 220; x < 780; ++x)
            (qGray(page.pixel(x, 1000)) < 128 ? ink : gaps) += 1;
        QVERIFY2(ink > 100 && gaps > 50, qPrintable(QStringLiteral("%1 dark, %2 light").arg(ink).arg(gaps)));
    }

    // Pins the page operators down to the last digit, so a change in number formatting, operator
    // order or font naming fails even when the page would look the same. PDF counts y from the
    // bottom: y 812 is 384 points from the top and is written as 792.96 - 384, or 408.95999 in
    // single precision. For text the baseline lies lower still, by 0.90527 of the font size.
    void operatorsWrittenAsLibharuWritesThem()
    {
        // The content libharu's own page operators wrote for these calls, and the
        // characters its text showing marked in the fonts.
        static const char expected[]
            = "--- page\n"
              "1 J\n"
              "1 j\n"
              "0.33725 0.20392 0.07059 rg\n"
              "BT\n"
              "/F1 10 Tf\n"
              "1 0 0 1 47.76355 687.90729 Tm\n"
              "(Key \\050A\\051 100\\045 \\134 \\133x\\135 \\173y\\175 \\074z\\076 \\043\\057 \\340\\351\\200) Tj\n"
              "ET\n"
              "1 1 1 rg\n"
              "BT\n"
              "/F2 7.5 Tf\n"
              "1 0 0.2126 1 0 786.17047 Tm\n"
              "(Bold) Tj\n"
              "ET\n"
              "0 784.82648 16.6626 0.54932 re\n"
              "f\n"
              "1 1 1 rg\n"
              "BT\n"
              "/F1 12.25 Tf\n"
              "1 0 0.2126 1 32767 734.57977 Tm\n"
              "(far) Tj\n"
              "ET\n"
              "1 1 1 rg\n"
              "BT\n"
              "/F1 12.25 Tf\n"
              "1 0 0.2126 1 213.56511 589.87042 Tm\n"
              "(one two three four) Tj\n"
              "ET\n"
              "0.47291 w\n"
              "[] 0 d\n"
              "0.75294 0 0 RG\n"
              "96 408.95999 m\n"
              "384 408.48709 l\n"
              "S\n"
              "1.89163 w\n"
              "[11 4 ] 0 d\n"
              "0.50196 0.50196 0.50196 RG\n"
              "384 408.48709 m\n"
              "-1.41872 320.05359 l\n"
              "S\n"
              "1.89163 w\n"
              "[11 4 ] 0 d\n"
              "0.50196 0.50196 0.50196 RG\n"
              "0 0.75294 0 rg\n"
              "192 600.96002 96 96 re\n"
              "B\n"
              "1.89163 w\n"
              "[11 4 ] 0 d\n"
              "0.50196 0.50196 0.50196 RG\n"
              "4.72906 764.58563 14.18719 18.91626 re\n"
              "S\n"
              "q\n"
              "15.84 0 0 10.08 48 206.88 cm\n"
              "/X1 Do\n"
              "Q\n"
              "472.9064 w\n"
              "0 0 0 RG\n"
              "-1.41872 320.05359 m\n"
              "0 792.96002 l\n"
              "S\n"
              "--- page\n"
              "1 J\n"
              "1 j\n"
              "1 1 1 rg\n"
              "BT\n"
              "/F1 9 Tf\n"
              "1 0 0 1 23.64532 761.16724 Tm\n"
              "(B) Tj\n"
              "ET\n"
              "1 1 1 rg\n"
              "BT\n"
              "/F2 9 Tf\n"
              "1 0 0 1 23.64532 742.25098 Tm\n"
              "(r) Tj\n"
              "ET\n"
              "--- /Widths [\n"
              "277 0 0 556 0 889 0 0 333 333 0 0 0 0 0 277 \n"
              "556 556 0 0 0 0 0 0 0 0 0 0 583 0 583 0 \n"
              "0 666 0 0 0 0 0 0 0 0 0 666 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 277 277 277 0 0 \n"
              "0 556 0 0 0 556 277 0 556 0 0 0 0 0 556 556 \n"
              "0 0 333 0 277 556 0 722 500 500 500 333 0 333 0 0 \n"
              "556 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "556 0 0 0 0 0 0 0 0 556 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "]\n"
              "--- /Widths [\n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 722 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 610 0 0 0 0 0 0 0 277 0 0 610 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"
              "]\n";
        const QString jpeg = path(QStringLiteral("operators.jpg"));
        jpegFile(jpeg, 16, 12, 5);
        const QString file = path(QStringLiteral("operators.pdf"));
        auto kit = begin(file);
        QVERIFY(kit);
        QVERIFY(kit->StartPage());
        // Delimiters, a backslash and bytes above ASCII are escaped; colours of
        // every component; italic slants the matrix; underline adds a filled bar.
        QVERIFY(kit->SetTextAttrEx(QStringLiteral("Arial"), 10, 0, false, false, false, 0x123456));
        // The colour set above shows the byte order: 0x56 is 86, and 86 / 255 gives the red
        // 0.33725 written first. In the text the euro sign becomes the single byte 0x80, written
        // as \200.
        QVERIFY(kit->TextOut(101, 203, QStringLiteral("Key (A) 100% \\ [x] {y} <z> #/ \u00e0\u00e9\u20ac")));
        QVERIFY(kit->SetTextAttrEx(QStringLiteral("Arial"), 7.5, 0, true, true, true, 0xFFFFFF));
        // At y 0 the baseline is at 786.17047, one ascent of 6.79 points below the top edge. The
        // slant 0.2126 is the tangent of 12 degrees, and the underline is a filled rectangle after
        // the text.
        QVERIFY(kit->TextOut(0, 0, QStringLiteral("Bold")));
        // This call takes no colour, so the white set by SetTextAttrEx stays in force, on the next
        // page as well.
        QVERIFY(kit->SetTextAttr(QStringLiteral("Arial"), 12.25, false, true, false));
        // Unlimited, this x would be about 94,581 points; the expected matrix holds 32767 instead,
        // and the call still succeeds.
        QVERIFY(kit->TextOut(200000, 100, QStringLiteral("far"))); // beyond libharu's largest number
        QCOMPARE(kit->TextRect(406, 406, 300, 200, QStringLiteral("one two three four"), 0, 1), 18);
        // Lines, solid and dashed; rectangles filled and outlined; a picture.
        QVERIFY(kit->SetPenAttr(0, 0, 0x0000C0));
        QVERIFY(kit->MoveTo(203, 812));
        // A pen of width 0 is drawn one unit wide: 0.48 / 1.015 gives the 0.47291 expected.
        // Changing the pen afterwards does not move the current point, so the dashed line starts
        // where this one ends.
        QVERIFY(kit->LineTo(812, 813));
        QVERIFY(kit->SetPenAttr(1, 4, 0x808080));
        // A negative coordinate is kept, not cut at the page edge: -3 units become -1.41872
        // points.
        QVERIFY(kit->LineTo(-3, 1000));
        QVERIFY(kit->SetBrushAttr(0, 0x00C000));
        // A negative width extends to the left: from 609 back to 406 units, so the rectangle is
        // written from x 192 with a width of 96 points. Brush style 0 both fills and outlines,
        // operator B.
        QVERIFY(kit->Rectangle(609, 203, -203, 203));
        QVERIFY(kit->SetBrushAttr(1, 0xCCCCCC));
        // With brush style 1 the same call ends in S, the outline alone.
        QVERIFY(kit->Rectangle(10, 20, 30, 40));
        // Pictures are placed in page pixels, without the 1.015: x 100 becomes 48 points and width
        // 33 becomes 15.84. The lower edge, at pixel 1221, becomes 792.96 - 586.08 = 206.88.
        QVERIFY(kit->DrawBitmapFile(100, 1200, 33, 21, jpeg) > 0);
        // A dash longer than libharu takes: refused, the rest of the line written.
        QVERIFY(kit->SetPenAttr(1, 1000, 0));
        // The line starts at the end of the last LineTo, since neither the rectangles nor the
        // picture moved the current point. False reports the dash; the width, colour and stroke
        // are still in the expected content.
        QVERIFY(!kit->LineTo(0, 0));
        // Each page names its fonts anew, in the order of their first use.
        QVERIFY(kit->StartPage());
        // Bold comes first here, so on this page F1 is the bold font and F2 the regular one, the
        // reverse of the page before.
        QVERIFY(kit->SetTextAttr(QStringLiteral("Arial"), 9, true, false, false));
        QVERIFY(kit->TextOut(50, 50, QStringLiteral("B")));
        QVERIFY(kit->SetTextAttr(QStringLiteral("Arial"), 9, false, false, false));
        QVERIFY(kit->TextOut(50, 90, QStringLiteral("r")));
        QVERIFY(kit->EndDoc());

        const QByteArray written = contentAndWidths(file);
        // The whole content is printed when it differs, so that the operator that changed can be
        // found.
        if (written != expected)
            qWarning().noquote() << written;
        QCOMPARE(written, QByteArray(expected));
    }

    void picturesEmbeddedOnceByteForByte()
    {
        QDir(tmp_.path()).mkpath(QStringLiteral("img"));
        const QString a = path(QStringLiteral("img/a.jpg")), b = path(QStringLiteral("img/b.jpg")),
                      c = path(QStringLiteral("img/c.jpg"));
        // Three sizes and seeds, so that no two files are equal and an extracted picture can be
        // matched to its source.
        const QList<QByteArray> sources = {jpegFile(a, 120, 80, 1), jpegFile(b, 64, 64, 2), jpegFile(c, 30, 200, 3)};
        // The target is relative to the folder of the link, not to the program's working
        // directory.
        QVERIFY(QFile::link(QStringLiteral("b.jpg"), path(QStringLiteral("img/to-b.jpg"))));
        QVERIFY(QFile::link(QStringLiteral("nothing.jpg"), path(QStringLiteral("img/dangling.jpg"))));
        const QString file = path(QStringLiteral("pictures.pdf"));
        auto kit = begin(file);
        QVERIFY(kit);
        int ids[3] = {};
        // The pictures are drawn again on each page, which shows that reuse reaches across pages
        // and not just within one.
        for (int page = 0; page < 3; ++page) {
            QVERIFY(kit->StartPage());
            ids[0] = kit->DrawBitmapFile(10, 10, 120, 80, a);
            ids[1] = kit->DrawBitmapFile(200, 10, 64, 64, b);
            // Another spelling of the same file is the same picture, and so is a link to
            // it (before or after the file itself was drawn); a link to nothing is none.
            QCOMPARE(kit->DrawBitmapFile(300, 10, 64, 64, path(QStringLiteral("img/../img/./b.jpg"))), ids[1]);
            QCOMPARE(kit->DrawBitmapFile(300, 10, 64, 64, path(QStringLiteral("img/to-b.jpg"))), ids[1]);
            QCOMPARE(kit->DrawBitmapFile(300, 10, 64, 64, path(QStringLiteral("img/dangling.jpg"))), 0);
            ids[2] = kit->DrawBitmapFile(400, 10, 30, 200, c);
            // A clone draws an embedded picture again by its number, at a size of its own. Numbers
            // that were never given out, 0 and 99 here, are refused.
            QVERIFY(kit->DrawBitmapClone(500, 10, 60, 40, ids[0]));
            QVERIFY(!kit->DrawBitmapClone(600, 10, 60, 40, 0));
            QVERIFY(!kit->DrawBitmapClone(600, 10, 60, 40, 99));
            QCOMPARE(kit->DrawBitmapFile(700, 10, 60, 40, path(QStringLiteral("img/missing.jpg"))), 0);
            QVERIFY(kit->EndPage());
        }
        QCOMPARE(QSet<int>({ids[0], ids[1], ids[2]}).size(), 3);
        QVERIFY(ids[0] > 0 && ids[1] > 0 && ids[2] > 0);
        QVERIFY(kit->EndDoc());

        // Every drawing listed, three distinct objects.
        const QStringList list
            = QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).out).split(u'\n');
        QSet<QString> objects;
        int drawn = 0;
        // The first two lines of the listing are the column heads and a rule. In the rows, field 8
        // is the encoding and field 10 the object number.
        for (const QString& line : list.mid(2)) {
            const QStringList f = line.simplified().split(u' ');
            if (f.size() < 12)
                continue;
            ++drawn;
            QCOMPARE(f[8], QStringLiteral("jpeg"));
            objects.insert(f[10]);
        }
        // Six drawings succeed on each of three pages: a, b under three paths, c and the clone of
        // a. The refused ones must not appear.
        QCOMPARE(drawn, 18);
        QCOMPARE(objects.size(), 3);

        // Extracted as they are, every picture equals its file.
        const QString out = path(QStringLiteral("extracted"));
        QDir().mkpath(out);
        // With -j the tool writes JPEG data out as it is stored, so a picture decoded and
        // compressed again would differ from its source file.
        QCOMPARE(run(QStringLiteral("pdfimages"), {QStringLiteral("-j"), file, out + QStringLiteral("/x")}).exitCode,
                 0);
        const QStringList extracted = QDir(out).entryList({QStringLiteral("*.jpg")}, QDir::Files);
        QCOMPARE(extracted.size(), 18);
        for (const QString& name : extracted) {
            QFile f(out + u'/' + name);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY2(sources.contains(f.readAll()), qPrintable(name));
        }

        QString why;
        QVERIFY2(xrefConsistent(file, &why), qPrintable(why));

        // The output is hardly bigger than its pictures.
        const qint64 jpegBytes = sources[0].size() + sources[1].size() + sources[2].size();
        // Beyond one copy of each JPEG, 8,000 bytes are left for pages, dictionaries and the
        // table.
        QVERIFY(QFileInfo(file).size() < jpegBytes + 8000);
    }

    void picturesPlacedInPagePixels()
    {
        // A BMP and a PNG under .jpg names are decoded and embedded losslessly.
        const QString bmp = path(QStringLiteral("brand.jpg")), png = path(QStringLiteral("other.jpg")),
                      gif = path(QStringLiteral("MarchioVar.jpg"));
        // Flat colours make the check exact: a lossless embedding gives the same values back
        // wherever the picture is sampled.
        solidPicture(bmp, "BMP", QColor(10, 200, 30));
        solidPicture(png, "PNG", QColor(200, 20, 150));
        {
            // Qt writes no GIF: a one-pixel GIF by hand, colour 0 of its palette.
            static const unsigned char oneDot[] = {'G', 'I', 'F', '8', '9', 'a', 1,   0,    1,    0, 0x80, 0,
                                                   0,   30,  60,  240, 255, 255, 255, 0x2C, 0,    0, 0,    0,
                                                   1,   0,   1,   0,   0,   2,   2,   0x44, 0x01, 0, 0x3B};
            QFile f(gif);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(reinterpret_cast<const char*>(oneDot), sizeof oneDot);
        }
        const QString file = path(QStringLiteral("placed.pdf"));
        auto kit = begin(file);
        QVERIFY(kit);
        QVERIFY(kit->StartPage());
        const int id = kit->DrawBitmapFile(100, 200, 80, 60, bmp);
        QVERIFY(id > 0);
        // The clone is half the size of the first drawing, so its placement and scaling are tested
        // apart from the original's.
        QVERIFY(kit->DrawBitmapClone(500, 900, 40, 30, id));
        QVERIFY(kit->DrawBitmapFile(800, 200, 40, 30, png) > 0);
        QVERIFY(kit->DrawBitmapFile(800, 600, 40, 30, gif) > 0);
        QVERIFY(kit->EndDoc());

        const QImage page = render(file, tmp_.path());
        // The picture covers pixels 100 to 180 across and 200 to 260 down. Two samples lie just
        // inside opposite corners, the next two 3 pixels outside the left and right edges.
        QVERIFY(near(page.pixel(102, 202), 10, 200, 30, 0));
        QVERIFY(near(page.pixel(177, 257), 10, 200, 30, 0));
        QVERIFY(near(page.pixel(97, 230), 255, 255, 255));
        QVERIFY(near(page.pixel(183, 230), 255, 255, 255));
        QVERIFY(near(page.pixel(520, 915), 10, 200, 30, 0));
        QVERIFY(near(page.pixel(820, 215), 200, 20, 150, 0));
        // One GIF pixel stretched to 40 by 30 must show palette entry 0, which is 30, 60, 240.
        QVERIFY(near(page.pixel(820, 615), 30, 60, 240, 0));
        const QString list = QString::fromUtf8(run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).out);
        // A picture compressed again as JPEG would be listed as such.
        QVERIFY2(!list.contains(QStringLiteral("jpeg")), qPrintable(list));
    }

    void jpegColourSpacesKept()
    {
        // The image dictionary names the JPEG's own colour space: a grey picture
        // read as RGB (or the reverse) would not render, or render wrongly.
        struct Case {
            // One picture and how it should come back: its colour on the page and the colour space
            // name in the tool's listing.
            const char* name;
            QImage::Format format;
            QColor colour;
            const char* listed; // by pdfimages
        };
        const Case cases[] = {
            {"grey.jpg", QImage::Format_Grayscale8, QColor(100, 100, 100), "gray"},
            {"rgb.jpg", QImage::Format_RGB32, QColor(200, 40, 90), "rgb"},
        };
        const QString file = path(QStringLiteral("spaces.pdf"));
        auto kit = begin(file);
        QVERIFY(kit);
        QVERIFY(kit->StartPage());
        int x = 100;
        for (const Case& c : cases) {
            // The image format decides how many components Qt writes into the JPEG: one for grey,
            // three for RGB.
            QImage img(40, 30, c.format);
            img.fill(c.colour);
            QVERIFY(img.save(path(QString::fromLatin1(c.name)), "JPG", 95));
            QVERIFY(kit->DrawBitmapFile(x, 100, 40, 30, path(QString::fromLatin1(c.name))) > 0);
            x += 100;
        }
        QVERIFY(kit->EndDoc());

        const QImage page = render(file, tmp_.path());
        const QStringList list = QString::fromUtf8(
                                     run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), file}).out)
                                     .split(u'\n')
                                     .mid(2);
        x = 100;
        // The rows are matched to the cases by the order of drawing. A missing row gives an empty
        // text, which fails the size check below before its fields are read. The samples are the
        // middles of the pictures, with a little room for JPEG loss.
        for (qsizetype k = 0; k < qsizetype(std::size(cases)); ++k, x += 100) {
            const Case& c = cases[k];
            QVERIFY2(near(page.pixel(x + 20, 115), c.colour.red(), c.colour.green(), c.colour.blue(), 3), c.name);
            const QStringList f = list.value(k).simplified().split(u' ');
            QVERIFY2(f.size() >= 12 && f[5] == QLatin1String(c.listed) && f[8] == QStringLiteral("jpeg"),
                     qPrintable(list.value(k)));
        }
    }

    void pictureChangedBeforeTheSavingLeavesNoCorruptFile()
    {
        // The JPEG bytes are read again when the document is written: a file
        // rewritten (same size or not) or removed since its drawing fails EndDoc,
        // and nothing half-written takes the document's name.
        const QString dir = path(QStringLiteral("changed"));
        QDir().mkpath(dir);
        const QString kept = dir + QStringLiteral("/kept.jpg"), pic = dir + QStringLiteral("/pic.jpg");
        jpegFile(kept, 60, 40, 4);
        const QStringList changes = {QStringLiteral("same size"), QStringLiteral("longer"), QStringLiteral("shorter"),
                                     QStringLiteral("removed")};
        for (const QString& change : changes) {
            // Written anew each round with the same seed, so each change starts from the same
            // intact picture.
            QByteArray bytes = jpegFile(pic, 80, 60, 5);
            const QString file = dir + QStringLiteral("/out.pdf");
            // The round before ended by saving a good document under this name; left there, it
            // would make the check for a missing file fail.
            QFile::remove(file);
            auto kit = begin(file);
            QVERIFY(kit);
            QVERIFY(kit->StartPage());
            QVERIFY(kit->DrawBitmapFile(10, 10, 60, 40, kept) > 0);
            QVERIFY(kit->DrawBitmapFile(10, 100, 80, 60, pic) > 0);
            QFile f(pic);
            if (change == QStringLiteral("removed")) {
                QVERIFY(f.remove());
            } else {
                // Flipping bits of one byte in the middle keeps the length, so comparing file
                // sizes would not be enough to notice this change.
                if (change == QStringLiteral("same size"))
                    bytes[bytes.size() / 2] = char(bytes[bytes.size() / 2] ^ 0x5A);
                else if (change == QStringLiteral("longer"))
                    bytes.append(100, '\0');
                else
                    bytes.chop(100);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                QCOMPARE(f.write(bytes), bytes.size());
                // Closed before EndDoc, so that the new bytes are in the file and not in a buffer
                // when the kit reads it again.
                f.close();
            }
            QVERIFY2(!kit->EndDoc(), qPrintable(change));
            QVERIFY2(!QFile::exists(file), qPrintable(change));
            // The pattern also catches a temporary file named after the document with something
            // added.
            QCOMPARE(QDir(dir).entryList({QStringLiteral("out.pdf*")}, QDir::Files), QStringList());

            // The next document of the same kit is whole again.
            QVERIFY(kit->BeginDoc(file, 0));
            // The kit must have dropped the failed document's pages and pictures: the changed
            // picture may not reach this one, which draws just the untouched file.
            QVERIFY(kit->StartPage());
            QVERIFY(kit->DrawBitmapFile(10, 10, 60, 40, kept) > 0);
            QVERIFY(kit->EndDoc());
            QString why;
            QVERIFY2(xrefConsistent(file, &why), qPrintable(why));
        }
    }

    // Page contents are compressed while the next pages are drawn: every page keeps its
    // own text, in order, and a document abandoned right after many pages leaves nothing.
    void manyPagesKeepTheirContents()
    {
        const QString file = path(QStringLiteral("many.pdf"));
        auto kit = begin(file);
        QVERIFY(kit);
        constexpr int pages = 60;
        for (int p = 1; p <= pages; ++p) {
            QVERIFY(kit->StartPage());
            for (int line = 0; line < 40; ++line)
                kit->TextOut(20, 20 + line * 30, QStringLiteral("page %1 line %2").arg(p).arg(line));
            QVERIFY(kit->EndPage());
        }
        QVERIFY(kit->EndDoc());
        const QByteArray content = contentAndWidths(file);
        QCOMPARE(content.count("--- page\n"), pages);
        // The first two pages, one in the middle and the last stand for the rest.
        for (int p : {1, 2, 30, pages}) {
            const QString text = QString::fromUtf8(
                run(QStringLiteral("pdftotext"), {QStringLiteral("-f"), QString::number(p), QStringLiteral("-l"),
                                                  QString::number(p), file, QStringLiteral("-")})
                    .out);
            QVERIFY2(text.contains(QStringLiteral("page %1 line 0").arg(p)), qPrintable(text.left(80)));
            QVERIFY(text.contains(QStringLiteral("page %1 line 39").arg(p)));
            // The text of the following page must not be here; the remainder takes page 60 round
            // to page 1. The word after the number keeps "page 1" from matching "page 10".
            QVERIFY(!text.contains(QStringLiteral("page %1 line").arg(p % pages + 1)));
        }

        const QString dropped = path(QStringLiteral("dropped.pdf"));
        auto other = begin(dropped);
        QVERIFY(other);
        // As many pages as before and then no EndDoc, so the document is given up while contents
        // may still be being compressed.
        for (int p = 1; p <= pages; ++p) {
            QVERIFY(other->StartPage());
            for (int line = 0; line < 40; ++line)
                other->TextOut(20, 20 + line * 30, QStringLiteral("dropped %1").arg(line));
            QVERIFY(other->EndPage());
        }
        QVERIFY(other->AbandonDoc());
        QVERIFY(!QFile::exists(dropped));
        // The kit goes on with a new document.
        QVERIFY(other->BeginDoc(dropped, 0));
        // Writing under the name just abandoned shows that the kit holds nothing of the old
        // document that would stand in the way.
        QVERIFY(other->StartPage());
        other->TextOut(20, 20, QStringLiteral("again"));
        QVERIFY(other->EndDoc());
        QVERIFY(QString::fromUtf8(run(QStringLiteral("pdftotext"), {dropped, QStringLiteral("-")}).out)
                    .contains(QStringLiteral("again")));
    }

    void picturesBelongToTheirDocument()
    {
        const QString a = path(QStringLiteral("again.jpg"));
        const QByteArray bytes = jpegFile(a, 50, 50, 9);
        for (const QString& name : {QStringLiteral("one.pdf"), QStringLiteral("two.pdf")}) {
            auto kit = begin(path(name));
            QVERIFY(kit);
            QVERIFY(kit->StartPage());
            // Picture numbers start at 1 in each document, and each document carries its own copy
            // of the JPEG, as the listing below confirms.
            QCOMPARE(kit->DrawBitmapFile(0, 0, 50, 50, a), 1);
            QVERIFY(kit->EndDoc());
            const QString list = QString::fromUtf8(
                run(QStringLiteral("pdfimages"), {QStringLiteral("-list"), path(name)}).out);
            QCOMPARE(list.count(QStringLiteral("jpeg")), 1);
        }
    }
};

// Makes a main with a QCoreApplication, so the tests run without a display; the images used here
// need none. The include after it brings in the code moc generates for a Q_OBJECT class defined in
// a source file.
QTEST_GUILESS_MAIN(TestPdfKit)
#include "test_pdfkit.moc"

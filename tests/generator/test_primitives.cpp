// Page geometry and the four drawing procedures, on the recording kit.

#include "generator/primitives.h"
#include "platform/pdfkit_recording.h"
#include "platform/textmetrics.h"

#include <QtTest>

using namespace generator;
using pdfkit::RecordingPdfKit;

// Pins the exact integers that reach the PDF kit when page coordinates are drawn. Line and
// rectangle coordinates and a text's x are multiplied by kScala (1.015) and rounded, while a
// text's y is rounded unscaled. Texts are measured with Arial's widths and cut from the end until
// they fit their span. The drawing tests compare the recorded calls as a whole, so an extra or
// reordered call fails just as a wrong number does.
class TestPrimitives : public QObject {
    Q_OBJECT

private slots:
    void measuresWithArialAdvanceWidths()
    {
        // Arial's advances in 1/1000 em: V 667, O 778, S 667, T 611, R 722, E 667,
        // L 556; the label measures at 1.5 x s points on a 96-per-inch screen, i.e.
        // 2 x s pixels to the em.
        QCOMPARE(MisuraTesto(QStringLiteral("VOSTREL"), 16), 149); // 4.668 em x 32
        QCOMPARE(MisuraTesto(QString(), 16), 0);
        const auto* regular = textmetrics::arial(false);
        const auto* bold = textmetrics::arial(true);
        // Stops the test here if either face is missing, before the loop below dereferences them.
        QVERIFY(regular && bold);
        struct Case {
            QString text;
            bool bold;
            double em; // in 2048ths
        };
        // The "1 2" row checks that advances simply add up, space included: 1139 + 569 + 1139 =
        // 2847.
        const QList<Case> cases = {
            {QStringLiteral("A"), false, 1366},   {QStringLiteral("A"), true, 1479},
            {QStringLiteral("é"), false, 1139},   {QStringLiteral("°"), false, 819},
            {QStringLiteral("1 2"), false, 2847}, {QStringLiteral("\u0142"), false, 1139}, // "?" as printed
        };
        // widthEm gives a fraction of an em; times 2048 and rounded it is back in whole font
        // units, so the doubles can be compared exactly.
        for (const Case& c : cases)
            QCOMPARE(std::nearbyint((c.bold ? bold : regular)->widthEm(c.text) * 2048), c.em);
        QVERIFY(qAbs(regular->ascentEm() - 1854.0 / 2048) < 1e-9);
    }

    void rectangleScalesEveryCorner()
    {
        RecordingPdfKit kit;
        DisegnaRettangolo(kit, 0, 0, 100, 50);
        // 100 x 1.015 is 101.49999999999999 in doubles (101); 50 x 1.015 gives 51.
        QCOMPARE(kit.lines(), QStringList({
                                  QStringLiteral("SetPenAttr(0, 2, 0x000000)"),
                                  QStringLiteral("MoveTo(0, 0)"),
                                  QStringLiteral("LineTo(101, 0)"),
                                  QStringLiteral("LineTo(101, 51)"),
                                  QStringLiteral("LineTo(0, 51)"),
                                  QStringLiteral("LineTo(0, 0)"),
                              }));
    }

    void lineScalesBothEndsAndTheUnscaledY()
    {
        RecordingPdfKit kit;
        // A caller wanting y 120 unscaled passes 120 / 1.015.
        DisegnaLinea(kit, 0, 120 / 1.015, kLarghezzaPagina * kScala, 120 / 1.015, 0xCCCCCC, 5);
        // The 973.5 is scaled before it is rounded: rounding first would give 974 x 1.015 =
        // 988.61, hence 989 instead of 988.
        DisegnaLinea(kit, 973.5, 1612, 973.5, 0, 0, 1);
        QCOMPARE(kit.lines(), QStringList({
                                  QStringLiteral("SetPenAttr(0, 5, 0xCCCCCC)"),
                                  QStringLiteral("MoveTo(0, 120)"),
                                  QStringLiteral("LineTo(1185, 120)"),
                                  QStringLiteral("SetPenAttr(0, 1, 0x000000)"),
                                  QStringLiteral("MoveTo(988, 1636)"), // 988.1025, 1636.18
                                  QStringLiteral("LineTo(988, 0)"),
                              }));
        QCOMPARE(arrotonda(973.5), 974);
        QCOMPARE(arrotonda(kLarghezzaPagina), kLarghezzaPaginaKit);
    }

    // Centring and writing treat a text of exactly the span's width differently: CalcolaXCentrato
    // keeps it whole, ScriviTesto wants it strictly narrower and drops the last letter.
    void textExactlyAsWideAsItsSpan()
    {
        const double x1 = 100;
        const int w = MisuraTesto(QStringLiteral("VOSTREL"), 16);
        const double x2 = x1 + w;

        QString centred = QStringLiteral("VOSTREL");
        // No room is left over, so the text starts at x1 itself: 100 x 1.015, returned unrounded.
        QCOMPARE(CalcolaXCentrato(x1, x2, 16, centred), x1 * kScala);
        QCOMPARE(centred, QStringLiteral("VOSTREL"));

        RecordingPdfKit kit;
        QString written = QStringLiteral("VOSTREL");
        ScriviTesto(kit, x1, x2, 20, 16, written, 1);
        // The cut is made in the caller's own string, which is why the test passes a variable and
        // reads it back.
        QCOMPARE(written, QStringLiteral("VOSTRE"));
        const int w2 = MisuraTesto(written, 16);
        // The centre is worked out from the width after the cut, and scaling and rounding come
        // last.
        const int x = arrotonda((x1 + (x2 - x1 - w2) / 2.0) * kScala);
        QCOMPARE(kit.trace(), QStringLiteral("TextOut(%1, 20, \"VOSTRE\")").arg(x));
    }

    void textCutLetterByLetter()
    {
        const QString full = QStringLiteral("CILINDRO EUROPEO A PROFILO");
        struct Case {
            double x1, x2;
        };
        // Spans of 120, 31, 1 and 0: the last two leave no letter at all. With a span of 0 even
        // the empty text is not strictly narrower, so the cutting has to end on emptiness too.
        const QList<Case> cases = {{0, 120}, {500, 531}, {10, 11}, {0, 0}};
        for (const Case& c : cases) {
            // The longest beginning strictly narrower than the span.
            QString expected = full;
            while (!expected.isEmpty() && !(c.x2 - c.x1 - MisuraTesto(expected, 8) > 0))
                expected.chop(1);
            // One letter more must reach or pass the span. An uncut text is left out, since left()
            // would return the same fitting text again.
            if (!expected.isEmpty() && expected.size() < full.size())
                QVERIFY(c.x2 - c.x1 - MisuraTesto(full.left(expected.size() + 1), 8) <= 0);

            RecordingPdfKit kit;
            QString text = full;
            ScriviTesto(kit, c.x1, c.x2, 1644, 8, text, 0);
            QCOMPARE(text, expected);
            // A text cut down to nothing still produces its TextOut, with an empty string.
            QCOMPARE(kit.trace(), QStringLiteral("TextOut(%1, 1644, %2)")
                                      .arg(arrotonda(c.x1 * kScala))
                                      .arg(RecordingPdfKit::quoted(expected)));
        }
        QString none = full;
        // With nothing left to centre, x is the middle of the span, 10.5, scaled to 10.6575.
        QCOMPARE(CalcolaXCentrato(10, 11, 8, none), (10 + 0.5) * kScala); // empty text, width 0
        QVERIFY(none.isEmpty());
    }

    void textYIsNotScaled()
    {
        RecordingPdfKit kit;
        // Left-aligned at the scaled x1 however narrow the text; y rounded only.
        ScriviTesto(kit, 974, 974 + 179.655, 156.5, 15, QVariant(12), 0);
        // The two y values show that halves go to the even neighbour: 156.5 gives 156 but 157.5
        // gives 158. Scaled, 156.5 would have come out as 159.
        ScriviTesto(kit, 0, 1150.5, 157.5, 15, QStringLiteral("A"), 0);
        QCOMPARE(kit.lines(), QStringList({
                                  QStringLiteral("TextOut(989, 156, \"12\")"),
                                  QStringLiteral("TextOut(0, 158, \"A\")"),
                              }));
    }
};

// Runs with a QCoreApplication alone, so measuring must not come to depend on Qt's font classes,
// which need a QGuiApplication.
QTEST_GUILESS_MAIN(TestPrimitives)
#include "test_primitives.moc"

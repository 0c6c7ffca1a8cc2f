// The recording kit's trace lines, which layout tests of every subsystem compare.

#include "platform/pdfkit_recording.h"

#include <QtTest>

using pdfkit::RecordingPdfKit;

// Drives a recording kit through one scripted document and compares its whole trace at the end, so
// an added, dropped, reordered or reformatted line fails the test. Return values are checked on
// the way, since most of them do not appear in the trace.
class TestPdfKitRecording : public QObject {
    Q_OBJECT

private slots:
    void oneLinePerCall()
    {
        RecordingPdfKit kit;
        // Stands in for the disk: any path containing "missing" counts as absent, so the image
        // paths below need no real files.
        kit.setFileExists([](const QString& f) { return !f.contains(QLatin1String("missing")); });
        kit.setStartEngineResult(false);
        // The forced failure is still traced, and the line does not show the result.
        QVERIFY(!kit.StartEngine(QStringLiteral("/p/DLL/GCZT.dll")));
        // Setting the height adds a line; reading it back adds none.
        kit.setPAGE_PDFHeight(1653);
        QCOMPARE(kit.PAGE_PDFHeight(), 1653);
        kit.BeginDoc(QStringLiteral("/p/STAMPE/a.pdf"), 0);
        kit.StartPageEx(1150, 1652, 0);
        kit.SetTextAttrEx(QStringLiteral("Arial"), 7.5, 0, true, false, false, 0xCCCCCC);
        // Colours are traced as six hex digits, so 0x0000C0 keeps its leading zeros.
        kit.SetBrushAttr(1, 0x0000C0);
        // Quotes, backslashes, CR and LF must come out escaped, which keeps the call on one trace
        // line.
        kit.TextOut(5, 6, QStringLiteral("say \"1\\2\"\r\nnext"));
        QCOMPARE(kit.TextRect(0, 10, 153, 40, QStringLiteral("AB"), 0, 1), 2);
        QCOMPARE(kit.DrawBitmapFile(1, 2, 3, 4, QStringLiteral("/i/a.jpg")), 1);
        QCOMPARE(kit.DrawBitmapFile(1, 2, 3, 4, QStringLiteral("/i/b.jpg")), 2);
        // Same path as the first image, so id 1 returns despite the new rectangle; an absent file
        // gives 0.
        QCOMPARE(kit.DrawBitmapFile(5, 6, 7, 8, QStringLiteral("/i/a.jpg")), 1);
        QCOMPARE(kit.DrawBitmapFile(5, 6, 7, 8, QStringLiteral("/i/missing.jpg")), 0);
        QVERIFY(kit.DrawBitmapClone(9, 9, 10, 10, 2));
        // Id 0 names no image, so the clone fails but is still traced.
        QVERIFY(!kit.DrawBitmapClone(9, 9, 10, 10, 0));
        kit.EndPage();
        kit.EndDoc();
        QCOMPARE(kit.lines(), QStringList({
                                  QStringLiteral("StartEngine(\"/p/DLL/GCZT.dll\")"),
                                  QStringLiteral("PAGE_PDFHeight=1653"),
                                  QStringLiteral("BeginDoc(\"/p/STAMPE/a.pdf\", 0)"),
                                  QStringLiteral("StartPageEx(1150, 1652, 0)"),
                                  QStringLiteral("SetTextAttrEx(\"Arial\", 7.5, 0, 1, 0, 0, 0xCCCCCC)"),
                                  QStringLiteral("SetBrushAttr(1, 0x0000C0)"),
                                  QStringLiteral("TextOut(5, 6, \"say \\\"1\\\\2\\\"\\r\\nnext\")"),
                                  QStringLiteral("TextRect(0, 10, 153, 40, \"AB\", 0, 1)"),
                                  QStringLiteral("DrawBitmapFile(1, 2, 3, 4, \"/i/a.jpg\") = 1"),
                                  QStringLiteral("DrawBitmapFile(1, 2, 3, 4, \"/i/b.jpg\") = 2"),
                                  QStringLiteral("DrawBitmapFile(5, 6, 7, 8, \"/i/a.jpg\") = 1"),
                                  QStringLiteral("DrawBitmapFile(5, 6, 7, 8, \"/i/missing.jpg\") = 0"),
                                  QStringLiteral("DrawBitmapClone(9, 9, 10, 10, 2)"),
                                  QStringLiteral("DrawBitmapClone(9, 9, 10, 10, 0)"),
                                  QStringLiteral("EndPage()"),
                                  QStringLiteral("EndDoc()"),
                              }));
        // Ids belong to their document.
        kit.clear();
        kit.BeginDoc(QStringLiteral("/p/b.pdf"), 0);
        // b.jpg had id 2 before; numbering has restarted, so it now gets 1.
        QCOMPARE(kit.DrawBitmapFile(0, 0, 1, 1, QStringLiteral("/i/b.jpg")), 1);
    }
};

QTEST_GUILESS_MAIN(TestPdfKitRecording)
#include "test_pdfkit_recording.moc"

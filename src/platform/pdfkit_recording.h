#pragma once
// A PDF kit that draws nothing and writes down every call, one line each, so that
// a layout test can compare the calls a page makes with the calls it should make.
//
// Line format: the operation's name and its arguments in order, separated by ", ":
//   PAGE_PDFWidth=1152
//   StartEngine("/opt/x/DLL/GCZT.dll")
//   BeginDoc("/tmp/a.pdf", 0)
//   StartPageEx(1150, 1652, 0)
//   SetTextAttr("Arial", 15, 0, 0, 0)             booleans as 1 / 0
//   SetTextAttrEx("Arial", 8, 0, 1, 0, 0, 0x000000)
//   SetPenAttr(0, 2, 0x000000)                    colours as 0xBBGGRR, red in the low byte
//   SetBrushAttr(1, 0xCCCCCC)
//   TextOut(5, 156, "12")                         texts quoted; \" \\ \r \n escaped
//   TextRect(0, 10, 153, 40, "A\r\nB", 0, 1)
//   MoveTo(0, 0)   LineTo(101, 0)   Rectangle(0, 120, 1167, 40)
//   DrawBitmapFile(0, 0, 1, 1, "/p/Img/a.jpg") = 3   with the id it returned
//   DrawBitmapClone(10, 20, 100, 42, 3)
//   EndPage()   EndDoc()   AbandonDoc()
// Property reads are not recorded.
//
// DrawBitmapFile returns a new id (1, 2, ... per document) for every distinct file
// name and the same id for a name seen before, or 0 when the file does not exist
// (by default: is not a file on disk; tests can decide with setFileExists).

#include "platform/pdfkit.h"

#include <QHash>
#include <QStringList>

#include <functional>

namespace pdfkit {

class RecordingPdfKit : public PdfKit {
public:
    RecordingPdfKit();

    const QStringList& lines() const { return lines_; }
    QString trace() const { return lines_.join(u'\n'); }
    void clear() { lines_.clear(); }

    void setStartEngineResult(bool started) { startResult_ = started; }
    void setFileExists(std::function<bool(const QString&)> exists) { exists_ = std::move(exists); }

    // The quoted form of a text in a trace line.
    static QString quoted(const QString& text);
    // The form of a colour in a trace line: 0x and six upper-case hex digits.
    static QString colour(int colour);

    void setPAGE_PDFWidth(int v) override;
    void setPAGE_PDFHeight(int v) override;
    void setPAGE_PDFXRes(int v) override;
    void setPAGE_PDFYRes(int v) override;
    int PAGE_PDFWidth() const override { return width_; }
    int PAGE_PDFHeight() const override { return height_; }
    int PAGE_PDFXRes() const override { return xres_; }
    int PAGE_PDFYRes() const override { return yres_; }

    bool StartEngine(const QString& dllName) override;
    bool BeginDoc(const QString& fileName, int useStream) override;
    bool StartPage() override;
    bool StartPageEx(int width, int height, int rotation) override;
    bool EndPage() override;
    bool EndDoc() override;
    bool AbandonDoc() override;

    bool SetTextAttr(const QString& fontName, double size, bool bold, bool italic, bool underline) override;
    bool SetTextAttrEx(const QString& fontName, double size, int charset, bool bold, bool italic, bool underline,
                       int colour) override;
    bool SetPenAttr(int style, int width, int colour) override;
    bool SetBrushAttr(int style, int colour) override;

    bool TextOut(int x, int y, const QString& text) override;
    int TextRect(int x, int y, int w, int h, const QString& text, int startPos, int alignment) override;
    bool MoveTo(int x, int y) override;
    bool LineTo(int x, int y) override;
    bool Rectangle(int x, int y, int w, int h) override;

    int DrawBitmapFile(int x, int y, int w, int h, const QString& file) override;
    bool DrawBitmapClone(int x, int y, int w, int h, int bitmapId) override;

private:
    void add(const QString& line) { lines_.append(line); }

    QStringList lines_;
    bool startResult_ = true;
    std::function<bool(const QString&)> exists_;
    int width_ = 0, height_ = 0, xres_ = 72, yres_ = 72;
    QHash<QString, int> ids_;
};

} // namespace pdfkit

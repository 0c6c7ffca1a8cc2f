#pragma once
// The PDF kit: the drawing operations every catalogue PDF is written with, under
// the names, argument orders and units the generators were written against.
//
// Two implementations: HaruPdfKit (pdfkit_haru.cpp, writes real files through
// libharu) and RecordingPdfKit (pdfkit_recording.h, writes one line of text per
// call so layout tests can compare traces).
//
// Units
// -----
// * Page sizes (PAGE_PDFWidth, PAGE_PDFHeight, StartPageEx) and pictures
//   (DrawBitmapFile, DrawBitmapClone: x, y, width, height) are page pixels at the
//   resolution in PAGE_PDFXRes / PAGE_PDFYRes (150 per inch in every caller), x to
//   the right and y downwards from the top-left corner of the page.
// * Drawing operations (MoveTo, LineTo, Rectangle, TextOut, TextRect, and the pen
//   width of SetPenAttr) take DRAWING UNITS: 1.015 drawing units make one page
//   pixel, on both axes. The kit divides them by kDrawingUnitsPerPixel.
// * Font sizes are points; colours are 24-bit values with red in the low byte
//   (0x0000C0 is RGB 192, 0, 0).
//
// Why drawing units: the generators multiply line, frame and text coordinates by
// 1.015 and pass picture coordinates unscaled, and their layouts only meet when
// the kit undoes that factor for the drawing operations:
//   - a brand bar picture at (x, y, w, 42) gets its outline from the primitive
//     that scales all four corners by 1.015;
//   - the full-width grey stripes and bands are 1168 (1150.5 x 1.015) wide on a
//     1150-pixel page, and the accessories catalogue draws a 1169 x 1678 frame on
//     its 1152 x 1653-pixel page (1169 = 1152 x 1.015 rounded);
//   - the car-guide grid lines go through the scaling primitive while the column
//     pictures centred between them are placed at unscaled x;
//   - the key-label sheet puts its band at X0 and its pictures at X0 / 1.015.
// So a generator that wants a line or a text at page pixel p passes p x 1.015
// (the key-blank primitives do that for x, and for y where the caller asks), and
// one that wants a picture at pixel p passes p. The page-number footers at
// y 1644 of a 1652-pixel page land inside the 40-pixel footer bar for the same
// reason (1644 / 1.015 = 1619.7).
//
// Behaviour
// ---------
// * StartEngine(dllName): the argument is the old engine library's path and is
//   ignored: no code is ever loaded from the program folder. It fails only when
//   the kit cannot work (a font file missing, the PDF library failing).
// * Every other failing call is skipped: it returns false / 0 and leaves the
//   document as it was. Drawing calls without an open page draw nothing.
// * Pen, brush and text attributes stay as last set, from page to page and from
//   document to document. Defaults: pen solid, width 1, black; brush style 0,
//   white; text "Arial" 10 points, regular, black.
// * SetPenAttr style: 0 solid, 1 dashed, anything else solid. Width 0 is the
//   thinnest line (one page pixel).
// * SetBrushAttr style: 0 (kBrushFill) fills rectangles with the colour; 1
//   (kBrushHollow, and any other style) leaves them unfilled, outline only.
//   Decided once, here: the style numbers keep this meaning for every caller, and
//   a caller whose page is meant to show a filled band asks for kBrushFill even
//   where its layout was written with style 1 (the accessories catalogue's grey
//   header bands and filled rectangles, the key-label sheet's bands). The key
//   catalogue's side column, whose page shows outlines, keeps style 1.
// * Text: "Arial" (and any other font name) is Liberation Sans, regular or bold,
//   embedded; italic is slanted; underline draws a rule below the text. TextOut
//   places one line with its top-left corner at (x, y): the top of the line is the
//   font's ascent above the baseline. TextRect wraps at blanks (a word wider than
//   the box is broken between letters) inside the box and starts a new line at a
//   CR LF pair (a lone CR or LF too); lines run down from the top of the box while
//   they fit in its height (the first line always). Alignment 0 left, 1 centred,
//   2 right. StartPos is the index of the first character to write; the result is
//   the index of the first character not written (the text's length when all
//   fit), or -1 when the call failed.
// * DrawBitmapFile(x, y, w, h, file): draws the picture stretched to w x h and
//   returns its BitmapID (1, 2, ...) in the current document. A JPEG file is
//   embedded byte for byte; any other picture Qt can read (GIF or BMP under a .jpg
//   name) is decoded and embedded losslessly. Each file (by its canonical path)
//   is embedded once per document; drawing it again reuses it and returns the
//   same id. A missing or unreadable file returns 0 and draws nothing. With no
//   open page, or w or h not positive, the picture is still put into the document
//   and its id returned, but nothing is drawn.
// * Only a regular file is a picture (a FIFO or a device is never opened for
//   reading). A picture wider or taller than kMaxPictureSide pixels, or a JPEG
//   whose data end before its end marker (a file cut short), counts as missing:
//   0, nothing drawn or embedded.
// * DrawBitmapClone(x, y, w, h, id) draws a picture of the current document again;
//   id 0 or an unknown id draws nothing.
// * AbandonDoc drops the open document, its pages and pictures, and writes
//   nothing: a run that failed half-way leaves no file behind.
// * EndDoc always leaves a valid PDF, also with no page; an open page is ended
//   first. JPEG files are read again while the document is written: when one
//   changed or vanished since its drawing, EndDoc fails and writes no file.
// * StartPage takes the size in PAGE_PDFWidth x PAGE_PDFHeight; a size that is not
//   positive makes it fail. A page takes the resolution in force when it starts.

#include "platform/textmetrics.h"

#include <QString>

#include <memory>

namespace pdfkit {

// Drawing units per page pixel (see Units above).
inline constexpr double kDrawingUnitsPerPixel = 1.015;

// Brush styles (see Behaviour above).
inline constexpr int kBrushFill = 0;
inline constexpr int kBrushHollow = 1;

class PdfKit {
public:
    virtual ~PdfKit() = default;

    // Page size and resolution, the kit's properties. Design values 0, 0, 72, 72.
    virtual void setPAGE_PDFWidth(int pixels) = 0;
    virtual void setPAGE_PDFHeight(int pixels) = 0;
    virtual void setPAGE_PDFXRes(int pixelsPerInch) = 0;
    virtual void setPAGE_PDFYRes(int pixelsPerInch) = 0;
    virtual int PAGE_PDFWidth() const = 0;
    virtual int PAGE_PDFHeight() const = 0;
    virtual int PAGE_PDFXRes() const = 0;
    virtual int PAGE_PDFYRes() const = 0;

    // Document and page lifecycle.
    virtual bool StartEngine(const QString& dllName) = 0;
    virtual bool BeginDoc(const QString& fileName, int useStream) = 0;
    virtual bool StartPage() = 0;
    virtual bool StartPageEx(int width, int height, int rotation) = 0;
    virtual bool EndPage() = 0;
    virtual bool EndDoc() = 0;
    // Drops the open document without writing it; false when none was open.
    virtual bool AbandonDoc() { return false; }

    // Attributes of the following texts, lines and rectangles.
    virtual bool SetTextAttr(const QString& fontName, double size, bool bold, bool italic, bool underline) = 0;
    virtual bool SetTextAttrEx(const QString& fontName, double size, int charset, bool bold, bool italic,
                               bool underline, int colour)
        = 0;
    virtual bool SetPenAttr(int style, int width, int colour) = 0;
    virtual bool SetBrushAttr(int style, int colour) = 0;

    // Drawing (drawing units).
    virtual bool TextOut(int x, int y, const QString& text) = 0;
    virtual int TextRect(int x, int y, int w, int h, const QString& text, int startPos, int alignment) = 0;
    virtual bool MoveTo(int x, int y) = 0;
    virtual bool LineTo(int x, int y) = 0;
    virtual bool Rectangle(int x, int y, int w, int h) = 0;

    // Pictures (page pixels).
    virtual int DrawBitmapFile(int x, int y, int w, int h, const QString& file) = 0;
    virtual bool DrawBitmapClone(int x, int y, int w, int h, int bitmapId) = 0;
};

// The largest side of a picture the kit and the layouts take, in pixels: far above
// any catalogue picture, and below the sizes that make a viewer give up.
inline constexpr int kMaxPictureSide = 10000;

// True when the last bytes of a JPEG file (up to 1 KB of its end) hold its end
// marker: a JPEG cut short has none there, since its coded data never hold one.
bool jpegTailComplete(const char* tail, qsizetype size);

// Where the Liberation Sans files are looked for (fonts-liberation2).
inline constexpr const char* kDefaultFontDir = textmetrics::kFontDir;

// The kit that writes PDF files. fontDir holds LiberationSans-Regular.ttf and
// LiberationSans-Bold.ttf; an empty text means kDefaultFontDir.
std::unique_ptr<PdfKit> makeHaruPdfKit(const QString& fontDir = QString());

} // namespace pdfkit

/*
 * Stands in for a PDF engine by turning each drawing call into a line of text appended to one
 * shared list. Arguments pass through small formatting helpers, and most calls then report a fixed
 * success, whatever their order: a page call before BeginDoc is recorded like one after it. Page
 * property setters also keep the value for their getters. The state that links calls is the table
 * from file name to bitmap id: BeginDoc empties it, DrawBitmapFile fills it, and DrawBitmapClone
 * checks ids against its size.
 */
#include "platform/pdfkit_recording.h"

#include <QFileInfo>

namespace pdfkit {

namespace {

QString b(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
QString n(int v) { return QString::number(v); }
// Twelve significant digits in the shorter notation drop trailing zeros, so 15.0 prints as 15 and
// 0.1 as 0.1.
QString n(double v) { return QString::number(v, 'g', 12); }

} // namespace

RecordingPdfKit::RecordingPdfKit() : exists_([](const QString& file) { return QFileInfo(file).isFile(); }) {}

QString RecordingPdfKit::quoted(const QString& text)
{
    QString out = QStringLiteral("\"");
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QLatin1String("\\\"");
            break;
        // The backslash is escaped too, or a typed backslash followed by n would read the same as
        // a real line break.
        case u'\\':
            out += QLatin1String("\\\\");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\n':
            out += QLatin1String("\\n");
            break;
        default:
            out += c;
        }
    }
    return out + u'"';
}

QString RecordingPdfKit::colour(int c)
{
    // The mask drops the top byte and makes negative values harmless to format: 255 gives 0x0000FF
    // and -1 gives 0xFFFFFF.
    return QStringLiteral("0x")
           + QString::number(uint(c) & 0xFFFFFFu, 16).toUpper().rightJustified(6, QLatin1Char('0'));
}

void RecordingPdfKit::setPAGE_PDFWidth(int v)
{
    width_ = v;
    add(QStringLiteral("PAGE_PDFWidth=%1").arg(v));
}

void RecordingPdfKit::setPAGE_PDFHeight(int v)
{
    height_ = v;
    add(QStringLiteral("PAGE_PDFHeight=%1").arg(v));
}

void RecordingPdfKit::setPAGE_PDFXRes(int v)
{
    xres_ = v;
    add(QStringLiteral("PAGE_PDFXRes=%1").arg(v));
}

void RecordingPdfKit::setPAGE_PDFYRes(int v)
{
    yres_ = v;
    add(QStringLiteral("PAGE_PDFYRes=%1").arg(v));
}

bool RecordingPdfKit::StartEngine(const QString& dllName)
{
    add(QStringLiteral("StartEngine(%1)").arg(quoted(dllName)));
    return startResult_;
}

bool RecordingPdfKit::BeginDoc(const QString& fileName, int useStream)
{
    // Ids start again from 1 in each document, while the recorded lines stay until clear() is
    // called.
    ids_.clear();
    add(QStringLiteral("BeginDoc(%1, %2)").arg(quoted(fileName), n(useStream)));
    return true;
}

bool RecordingPdfKit::StartPage()
{
    add(QStringLiteral("StartPage()"));
    return true;
}

bool RecordingPdfKit::StartPageEx(int width, int height, int rotation)
{
    add(QStringLiteral("StartPageEx(%1, %2, %3)").arg(n(width), n(height), n(rotation)));
    return true;
}

bool RecordingPdfKit::EndPage()
{
    add(QStringLiteral("EndPage()"));
    return true;
}

bool RecordingPdfKit::EndDoc()
{
    add(QStringLiteral("EndDoc()"));
    return true;
}

bool RecordingPdfKit::AbandonDoc()
{
    add(QStringLiteral("AbandonDoc()"));
    return true;
}

bool RecordingPdfKit::SetTextAttr(const QString& fontName, double size, bool bold, bool italic, bool underline)
{
    add(QStringLiteral("SetTextAttr(%1, %2, %3, %4, %5)")
            .arg(quoted(fontName), n(size), b(bold), b(italic), b(underline)));
    return true;
}

bool RecordingPdfKit::SetTextAttrEx(const QString& fontName, double size, int charset, bool bold, bool italic,
                                    bool underline, int c)
{
    add(QStringLiteral("SetTextAttrEx(%1, %2, %3, %4, %5, %6, %7)")
            .arg(quoted(fontName), n(size), n(charset), b(bold), b(italic), b(underline), colour(c)));
    return true;
}

bool RecordingPdfKit::SetPenAttr(int style, int width, int c)
{
    add(QStringLiteral("SetPenAttr(%1, %2, %3)").arg(n(style), n(width), colour(c)));
    return true;
}

bool RecordingPdfKit::SetBrushAttr(int style, int c)
{
    add(QStringLiteral("SetBrushAttr(%1, %2)").arg(n(style), colour(c)));
    return true;
}

bool RecordingPdfKit::TextOut(int x, int y, const QString& text)
{
    // All arguments go into one arg() call as strings, which fills the places in a single pass; a
    // text containing %1 is therefore kept as it is.
    add(QStringLiteral("TextOut(%1, %2, %3)").arg(n(x), n(y), quoted(text)));
    return true;
}

int RecordingPdfKit::TextRect(int x, int y, int w, int h, const QString& text, int startPos, int alignment)
{
    add(QStringLiteral("TextRect(%1, %2, %3, %4, %5, %6, %7)")
            .arg(n(x), n(y), n(w), n(h), quoted(text), n(startPos), n(alignment)));
    // Reports the whole length in UTF-16 units, whatever startPos or the rectangle's size:
    // "A\r\nB" gives 4.
    return int(text.size());
}

bool RecordingPdfKit::MoveTo(int x, int y)
{
    add(QStringLiteral("MoveTo(%1, %2)").arg(n(x), n(y)));
    return true;
}

bool RecordingPdfKit::LineTo(int x, int y)
{
    add(QStringLiteral("LineTo(%1, %2)").arg(n(x), n(y)));
    return true;
}

bool RecordingPdfKit::Rectangle(int x, int y, int w, int h)
{
    add(QStringLiteral("Rectangle(%1, %2, %3, %4)").arg(n(x), n(y), n(w), n(h)));
    return true;
}

int RecordingPdfKit::DrawBitmapFile(int x, int y, int w, int h, const QString& file)
{
    int id = 0;
    if (!file.isEmpty() && exists_(file)) {
        // Zero can mean "not seen yet" because real ids start at 1.
        id = ids_.value(file, 0);
        if (id == 0) {
            // Entries are never removed singly, so the size gives the next id without gaps: the
            // second distinct file gets 2.
            id = int(ids_.size()) + 1;
            ids_.insert(file, id);
        }
    }
    add(QStringLiteral("DrawBitmapFile(%1, %2, %3, %4, %5) = %6").arg(n(x), n(y), n(w), n(h), quoted(file), n(id)));
    return id;
}

bool RecordingPdfKit::DrawBitmapClone(int x, int y, int w, int h, int bitmapId)
{
    add(QStringLiteral("DrawBitmapClone(%1, %2, %3, %4, %5)").arg(n(x), n(y), n(w), n(h), n(bitmapId)));
    // Ids run from 1 to the table's size, so a range check is enough: after two files, 1 and 2
    // succeed, 0 and 3 fail.
    return bitmapId > 0 && bitmapId <= ids_.size();
}

} // namespace pdfkit

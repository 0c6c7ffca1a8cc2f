// The PDF kit over libharu. See pdfkit.h for the units and the behaviour. What it
// does inside libharu, beyond its documented calls, is in haru_interni.h.
//
// libharu keeps the document in memory until EndDoc saves it. Texts use a simple
// TrueType font with WinAnsiEncoding (cp1252), which extracts cleanly with every
// reader. Pictures that are not JPEG are decoded by Qt and stored as
// Flate-compressed RGB.
//
// JPEG files go into the document as they are, but not through libharu's memory
// streams, which copy a byte at a time when loading and again when saving, and
// not held in memory either: a catalogue's pictures are most of its size. At
// DrawBitmapFile the kit reads the file's beginning, up to its frame header, and
// its end (a small file in one read, let go at once), and keeps the file's path
// and identity (size, modification time, inode and device). The image dictionary
// libharu holds is an empty one whose callbacks write its entries, as libharu's
// loader would have made them, and then the file's bytes, read whole straight
// into the output buffer; libharu is told how many bytes went past it, so the
// cross-reference offsets stay right. A file whose identity changed since its
// drawing, or that vanished, fails EndDoc, and the incomplete file never replaces
// the target. A file modified so recently that a rewrite could keep its
// modification time (the file system's clock ticks coarsely) is read whole at the
// drawing and its bytes' digest is checked at EndDoc as well.
//
// libharu keeps what it builds for a document until the document is freed, so
// what the kit can keep more compactly it keeps itself: the image dictionaries
// above, each page's content (compressed after the page ends, on threads of its
// own while the next pages are drawn) and its list of pictures, and no saved
// graphics state per drawing. The document
// is written exactly as libharu alone would write it.
//
// Saving goes through a stream of ours too: libharu's file writer makes one
// system call per 4 KB, ours gathers them into large writes, into the temporary of
// a replacement (platform/sostituzione.h) that takes the target's name only when
// complete and synced. The disk is asked to start writing each written megabyte
// at once, so the sync at the end waits for little more than the last one.

#include "platform/files.h"
#include "platform/pdfkit.h"
#include "platform/sostituzione.h"
#include "platform/textmetrics.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>

// libharu's documented calls, and what the kit does inside it: nothing else.
#include "platform/haru_interni.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <deque>
#include <initializer_list>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pdfkit {

namespace {

// No memory pool: libharu's pool hands out its objects at any byte offset, while
// the structures it keeps there (and that the kit writes into: a page's graphics
// state and text matrix) hold doubles and pointers that need 8. With a pool size
// of 0 every object comes from malloc, aligned for any type, and what libharu
// frees is freed at once.
constexpr HPDF_UINT kMemoryPoolBlock = 0;
constexpr double kItalicSlant = 0.2126; // tan(12 degrees)
// Arial's underline position and thickness, in ems (post table: -217, 150 / 2048).
constexpr double kUnderlinePos = 217.0 / 2048.0;
constexpr double kUnderlineThickness = 150.0 / 2048.0;

void onHaruError(HPDF_STATUS error, HPDF_STATUS detail, void* user)
{
    // The kit reports failures through the calls' results; remember the code so
    // the failing call can see it.
    auto* last = static_cast<HPDF_STATUS*>(user);
    *last = error ? error : detail;
}

struct Rgb {
    float r, g, b;
};

Rgb rgbOf(int colour)
{
    return {float(colour & 0xFF) / 255.0f, float((colour >> 8) & 0xFF) / 255.0f, float((colour >> 16) & 0xFF) / 255.0f};
}

// The page operators the kit draws with, written as libharu's HPDF_Page_*
// functions write them, byte for byte: those zero a 512-byte buffer and format
// every number through their own routine on each call, which made them a good
// part of a catalogue's drawing time.

// Two decimal digits per entry, for putReal.
constexpr char kDigitPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                               "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                               "8081828384858687888990919293949596979899";

// `v` in exactly `n` digits, zero-padded.
char* putDigits(char* s, unsigned v, int n)
{
    char* const end = s + n;
    char* p = end;
    for (; n >= 2; n -= 2, v /= 100) {
        p -= 2;
        std::memcpy(p, kDigitPairs + 2 * (v % 100), 2);
    }
    if (n > 0)
        *--p = char('0' + v % 10);
    return end;
}

// A number as libharu writes it: clamped to +-32767, at most five decimals
// (its float arithmetic kept, and its truncation: a fraction that rounds up to
// a whole one loses its carry), no trailing zeros or point; a negative value
// that rounds to zero keeps its sign ("-0").
char* putReal(char* s, HPDF_REAL val)
{
    if (val > HPDF_LIMIT_MAX_REAL)
        val = HPDF_LIMIT_MAX_REAL;
    else if (val < HPDF_LIMIT_MIN_REAL)
        val = HPDF_LIMIT_MIN_REAL;
    if (val < 0) {
        *s++ = '-';
        val = -val;
    }
    const HPDF_INT32 intPart = HPDF_INT32(val + 0.000005);
    const HPDF_INT32 scaled = HPDF_INT32(HPDF_REAL(val - HPDF_REAL(intPart) + 0.000005) * HPDF_REAL(100000));
    unsigned fraction = unsigned(std::max(scaled, 0)) % 100000; // libharu keeps five digits
    const unsigned whole = unsigned(intPart);
    s = putDigits(s, whole, whole < 10 ? 1 : whole < 100 ? 2 : whole < 1000 ? 3 : whole < 10000 ? 4 : 5);
    if (fraction == 0)
        return s;
    int decimals = 5;
    for (; fraction % 10 == 0; fraction /= 10)
        --decimals;
    *s++ = '.';
    return putDigits(s, fraction, decimals);
}

char* putReals(char* s, std::initializer_list<HPDF_REAL> values)
{
    bool first = true;
    for (const HPDF_REAL v : values) {
        if (!first)
            *s++ = ' ';
        first = false;
        s = putReal(s, v);
    }
    return s;
}

char* putUInt(char* s, unsigned v)
{
    char digits[12];
    char* t = digits + sizeof digits;
    do {
        *--t = char('0' + v % 10);
        v /= 10;
    } while (v > 0);
    while (t < digits + sizeof digits)
        *s++ = *t++;
    return s;
}

template <size_t N> char* putStr(char* s, const char (&text)[N])
{
    std::memcpy(s, text, N - 1);
    return s + N - 1;
}

// A text string as libharu writes it: in parentheses, with every byte outside
// printable ASCII and every delimiter as an octal escape. At most 4 bytes per byte.
char* putText(char* s, const char* text, qsizetype length)
{
    *s++ = '(';
    for (qsizetype i = 0; i < length; ++i) {
        const HPDF_BYTE c = HPDF_BYTE(text[i]);
        if (haru::daEscapare(c)) {
            *s++ = '\\';
            *s++ = char('0' + (c >> 6));
            *s++ = char('0' + ((c & 0x38) >> 3));
            *s++ = char('0' + (c & 0x07));
        } else {
            *s++ = char(c);
        }
    }
    *s++ = ')';
    return s;
}

bool isJpeg(const QByteArray& data)
{
    return data.size() >= 3 && uchar(data[0]) == 0xFF && uchar(data[1]) == 0xD8 && uchar(data[2]) == 0xFF;
}

// What an image dictionary needs from a JPEG's frame header (SOFn).
struct JpegFrame {
    bool found = false;
    bool truncated = false; // the bytes ended before the frame header
    int precision = 0, height = 0, width = 0, components = 0;
};

// The first frame header of a JPEG, when it is one libharu would take: baseline,
// extended, progressive or arithmetic-coded, of 1, 3 or 4 components.
JpegFrame jpegFrame(const QByteArray& d)
{
    JpegFrame f;
    qsizetype at = 2;
    while (at + 4 <= d.size()) {
        if (uchar(d[at]) != 0xFF)
            return f;
        const uchar marker = uchar(d[at + 1]);
        if (marker == 0xFF) { // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // no length
            at += 2;
            continue;
        }
        const qsizetype len = (qsizetype(uchar(d[at + 2])) << 8) | uchar(d[at + 3]);
        const qsizetype end = at + 2 + len;
        if (len < 2)
            return f;
        if (end > d.size()) {
            f.truncated = true;
            return f;
        }
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            const bool taken = marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9;
            if (!taken || len < 8)
                return f;
            auto byte = [&](qsizetype k) { return int(uchar(d[at + 4 + k])); };
            f.precision = byte(0);
            f.height = (byte(1) << 8) | byte(2);
            f.width = (byte(3) << 8) | byte(4);
            f.components = byte(5);
            f.found = f.components == 1 || f.components == 3 || f.components == 4;
            return f;
        }
        if (marker == 0xDA || marker == 0xD9) // scan or end before any frame
            return f;
        at = end;
    }
    f.truncated = true;
    return f;
}

// A digest of a file's bytes, to notice a picture rewritten between its drawing
// and the saving (not a defence against someone forging one). Fed in pieces of
// any length.
class Digest {
public:
    void add(const char* p, size_t n)
    {
        length_ += n;
        while (n > 0 && carried_ > 0) {
            carry_[carried_++] = *p++;
            --n;
            if (carried_ == 8) {
                mix(load(carry_));
                carried_ = 0;
            }
        }
        quint64 a = a_, b = b_;
        for (; n >= 8; p += 8, n -= 8) {
            a += load(p);
            b += a;
        }
        a_ = a;
        b_ = b;
        while (n-- > 0)
            carry_[carried_++] = *p++;
    }
    // Two running sums of the 64-bit words (Fletcher's scheme), folded with the
    // length: a changed word or two swapped ones change the sums; and they cost
    // little beside reading the bytes.
    quint64 value() const
    {
        char last[8] = {};
        std::memcpy(last, carry_, carried_);
        const quint64 a = a_ + load(last), b = b_ + a;
        return (a * 0x9E3779B97F4A7C15ull) ^ (b + (b << 17) + (b >> 23)) ^ length_;
    }
    quint64 length() const { return length_; }

private:
    static quint64 load(const char* p)
    {
        quint64 w;
        std::memcpy(&w, p, 8);
        return w;
    }
    void mix(quint64 w)
    {
        a_ += w;
        b_ += a_;
    }

    quint64 a_ = 0, b_ = 0, length_ = 0;
    char carry_[8] = {};
    size_t carried_ = 0;
};

// The file a document is being saved into.
// It is the temporary of a replacement: the document takes its name only once saved
// whole, and a save that fails or is killed leaves no part of it under that name.
struct OutputFile {
    static constexpr qsizetype kChunk = 1 << 20;
    files::Replacement file;
    int fd = -1;
    HPDF_Stream stream = nullptr; // libharu's side of this file
    QByteArray pending;
    qint64 written = 0, handedToDisk = 0;
    bool failed = false;

    explicit OutputFile(const QString& name) : file(name) {}
    bool open()
    {
        if (!file.open().ok())
            return false;
        fd = file.fd();
        pending.reserve(kChunk + 65536);
        return fd >= 0;
    }
    bool writeAll(const char* p, qsizetype n)
    {
        while (!failed && n > 0) {
            const ssize_t w = ::write(fd, p, size_t(n));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                failed = true;
            else {
                p += w;
                n -= w;
            }
        }
        return !failed;
    }
    bool flush()
    {
        writeAll(pending.constData(), pending.size());
        written += pending.size();
        pending.resize(0); // keeps its capacity
        // The disk starts writing what is written while the rest is made, so the sync
        // at the end waits for the last part only (a hint: the sync still decides).
        if (!failed && written - handedToDisk >= kChunk) {
            (void)::sync_file_range(fd, handedToDisk, written - handedToDisk, SYNC_FILE_RANGE_WRITE);
            handedToDisk = written;
        }
        return !failed;
    }
    bool commit()
    {
        if (!flush())
            return false;
        fd = -1; // the replacement closes it
        return file.commit().ok();
    }
    // Exactly `size` bytes of an open file, read into the output buffer (and into
    // `digest`, when there is one).
    bool appendFrom(int source, qint64 size, Digest* digest)
    {
        while (!failed && size > 0) {
            if (pending.size() >= kChunk && !flush())
                return false;
            const qsizetype at = pending.size();
            const qsizetype want = qsizetype(std::min<qint64>(kChunk - at, size));
            pending.resize(at + want);
            const ssize_t n = ::read(source, pending.data() + at, size_t(want));
            pending.resize(at + std::max<ssize_t>(n, 0));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false; // shorter than it was
            if (digest)
                digest->add(pending.constData() + at, size_t(n));
            size -= n;
        }
        return !failed;
    }
    // libharu's writes: gathered into large ones.
    static HPDF_STATUS write(HPDF_Stream s, const HPDF_BYTE* ptr, HPDF_UINT siz)
    {
        auto* out = haru::utente<OutputFile>(s);
        out->pending.append(reinterpret_cast<const char*>(ptr), qsizetype(siz));
        if (out->pending.size() >= kChunk && !out->flush())
            return haru::guasto(s, HPDF_FILE_IO_ERROR);
        return HPDF_OK;
    }
};

// A JPEG picture's image dictionary, written by the kit: libharu's own
// dictionary holds every entry as an element with a 128-byte key, and adds a
// filter array when saving, a few kilobytes per picture that the document
// keeps until the end. The dictionary libharu holds is an empty one whose
// callbacks write the same entries and, after its closing ">>", the file's
// bytes, read whole straight into the output buffer; libharu is told how many
// bytes went past it, so the cross-reference offsets stay right.
struct JpegFile {
    QString path; // canonical; shares the text of the kit's key for it
    qint64 bytes = 0;
    struct timespec mtime = {};
    dev_t device = 0;
    ino_t inode = 0;
    bool digested = false; // read whole at the drawing: its mtime may not tell a rewrite
    quint64 digest = 0;    // of the bytes read at the drawing, when digested
    JpegFrame frame;
    HPDF_UINT32 lengthId = 0;            // the object holding the stream's length
    OutputFile* const* output = nullptr; // the kit's document being saved

    static JpegFile* of(HPDF_Dict d) { return haru::utente<JpegFile>(d); }
    void take(const struct stat& st)
    {
        bytes = st.st_size;
        mtime = st.st_mtim;
        device = st.st_dev;
        inode = st.st_ino;
    }
    bool sameAs(const struct stat& st) const
    {
        return st.st_size == bytes && st.st_mtim.tv_sec == mtime.tv_sec && st.st_mtim.tv_nsec == mtime.tv_nsec
               && st.st_dev == device && st.st_ino == inode;
    }
    // The same bytes as at the drawing, or false.
    bool copyTo(OutputFile* out) const
    {
        struct stat st;
        const int fd = files::openRegular(path, &st);
        if (fd < 0)
            return false;
        Digest d;
        // The file the drawing measured, unchanged since: the same inode, size and
        // modification time; and exactly its size read (and digested only when the
        // drawing read it whole).
        const bool same = sameAs(st) && out->appendFrom(fd, bytes, digested ? &d : nullptr)
                          && (!digested || (d.length() == quint64(bytes) && d.value() == digest));
        ::close(fd);
        return same;
    }
    // The entries, in the order and form libharu writes its image dictionaries.
    static HPDF_STATUS writeEntries(HPDF_Dict dict, HPDF_Stream stream)
    {
        const JpegFile* j = of(dict);
        const JpegFrame& f = j->frame;
        const char* colourSpace = f.components == 1 ? "DeviceGray" : f.components == 4 ? "DeviceCMYK" : "DeviceRGB";
        // Adobe's CMYK JPEGs are stored inverted.
        const char* decode = f.components == 4 ? "/Decode [ 1 0 1 0 1 0 1 0 ]\012" : "";
        char text[320];
        const int n = std::snprintf(text, sizeof text,
                                    "/Length %u 0 R\012/Type /XObject\012/Subtype /Image\012"
                                    "/Height %d\012/Width %d\012%s/ColorSpace /%s\012"
                                    "/BitsPerComponent %d\012/Filter [ /DCTDecode ]\012",
                                    unsigned(j->lengthId), f.height, f.width, decode, colourSpace, f.precision);
        if (n <= 0 || n >= int(sizeof text))
            return haru::guasto(dict, HPDF_INVALID_OBJECT);
        return haru::scrivi(stream, text, HPDF_UINT(n));
    }
    static HPDF_STATUS writeData(HPDF_Dict dict)
    {
        const JpegFile* j = of(dict);
        OutputFile* out = *j->output;
        if (!out)
            return haru::guasto(dict, HPDF_FILE_IO_ERROR);
        HPDF_STATUS ret = haru::scrivi(out->stream, "\012stream\015\012");
        if (ret != HPDF_OK)
            return ret;
        if (!j->copyTo(out))
            return haru::guasto(dict, HPDF_FILE_IO_ERROR);
        haru::contaScrittiAParte(out->stream, HPDF_UINT(j->bytes)); // written past libharu: count it
        return haru::scrivi(out->stream, "\012endstream");
    }
};

// A page's content, kept by the kit rather than in libharu's memory streams,
// whose 4 KB blocks the document keeps until the end: while the page is open
// libharu writes its operators into the kit's buffer; when it ends they are
// compressed (by PageCompressor), as libharu would compress them when saving,
// and libharu's stream of the page becomes a reader of those bytes, written as
// they are under the same filter entry. The page's pictures are listed here as
// well, and its XObject resources written from the list: libharu keeps an
// element with a 128-byte key and a reference object per picture and page.
struct PageContent {
    // The page's operators, then (once `deflated`) their compressed form. The
    // compressing thread owns them from the page's end until the kit has waited
    // for it; nothing reads them before saving. Should compression fail, the
    // operators are written as they are, without a filter entry.
    QByteArray deflated;
    bool flate = true;
    qsizetype at = 0;                 // where the reading is
    std::vector<HPDF_Image> xobjects; // named X1, X2, ... in this order
    HPDF_Dict xobjectDict = nullptr;

    static PageContent* of(HPDF_Stream s) { return haru::utente<PageContent>(s); }
    static HPDF_STATUS read(HPDF_Stream s, HPDF_BYTE* buf, HPDF_UINT* siz)
    {
        PageContent* c = of(s);
        const qsizetype n = std::min<qsizetype>(qsizetype(*siz), c->deflated.size() - c->at);
        std::memcpy(buf, c->deflated.constData() + c->at, size_t(n));
        c->at += n;
        *siz = HPDF_UINT(n);
        return n > 0 ? HPDF_OK : HPDF_STREAM_EOF;
    }
    static HPDF_STATUS seek(HPDF_Stream s, HPDF_INT pos, HPDF_WhenceMode mode)
    {
        PageContent* c = of(s);
        const qsizetype from = mode == HPDF_SEEK_SET ? 0 : mode == HPDF_SEEK_CUR ? c->at : c->deflated.size();
        c->at = std::clamp<qsizetype>(from + pos, 0, c->deflated.size());
        return HPDF_OK;
    }
    static HPDF_INT32 tell(HPDF_Stream s) { return HPDF_INT32(of(s)->at); }
    static HPDF_UINT32 size(HPDF_Stream s) { return HPDF_UINT32(of(s)->deflated.size()); }
    // The filter entry of libharu's compressed streams, which it writes only for
    // the streams it compresses itself.
    static HPDF_STATUS writeFilter(HPDF_Dict dict, HPDF_Stream stream)
    {
        if (!of(haru::flusso(dict))->flate)
            return HPDF_OK;
        return haru::scrivi(stream, "/Filter [ /FlateDecode ]\012");
    }
    // Qt's zlib, at libharu's level; without Qt's length prefix.
    void compress()
    {
        const QByteArray z = qCompress(deflated, -1);
        if (z.size() > 4)
            deflated = QByteArray(z.constData() + 4, z.size() - 4);
        else
            flate = false;
    }
    static HPDF_STATUS writeXObjects(HPDF_Dict dict, HPDF_Stream stream)
    {
        const PageContent* c = haru::utente<const PageContent>(dict);
        QByteArray text;
        char entry[64];
        for (size_t k = 0; k < c->xobjects.size(); ++k) {
            const HPDF_Image x = c->xobjects[k];
            const int n = std::snprintf(entry, sizeof entry, "/X%zu %u %u R\012", k + 1, haru::numeroOggetto(x),
                                        haru::generazione(x));
            text.append(entry, n);
        }
        return haru::scrivi(stream, text.constData(), HPDF_UINT(text.size()));
    }
};

// Compresses the contents of ended pages on threads of their own, in the order the
// pages end, while the next ones are drawn: a page of many texts takes about as long
// to compress as to draw, so two threads keep up with the drawing. The threads live
// from a document's first ended page to its saving or abandoning.
class PageCompressor {
public:
    ~PageCompressor() { stop(); }
    void add(PageContent* c)
    {
        size_t queued = 0;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            queue_.push_back(c);
            queued = queue_.size();
        }
        if (threads_.empty())
            for (int i = 0; i < kThreads; ++i)
                threads_.emplace_back([this] { run(); });
        // Waking a thread costs about as much as compressing a short page: a waiting
        // thread is woken for a few pages at once (a busy one takes the next page
        // without a wake, and stop() takes what is left).
        if (queued >= kBatch)
            work_.notify_one();
    }
    // Every page added so far compressed, and the threads ended.
    void stop()
    {
        if (threads_.empty())
            return;
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            stop_ = true;
        }
        work_.notify_all();
        for (std::thread& t : threads_)
            t.join();
        threads_.clear();
        stop_ = false;
    }

private:
    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (queue_.empty())
                return; // stopped, with nothing left
            PageContent* c = queue_.front();
            queue_.pop_front();
            lock.unlock();
            c->compress();
            lock.lock();
        }
    }

    static constexpr int kThreads = 2;
    static constexpr size_t kBatch = 4;
    std::mutex mutex_;
    std::condition_variable work_;
    std::deque<PageContent*> queue_;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

struct Picture;

class HaruPdfKit final : public PdfKit {
public:
    explicit HaruPdfKit(const QString& fontDir)
        : fontDir_(fontDir.isEmpty() ? QString::fromLatin1(kDefaultFontDir) : fontDir)
    {
    }
    ~HaruPdfKit() override { dropDocument(); }

    void setPAGE_PDFWidth(int v) override { width_ = v; }
    void setPAGE_PDFHeight(int v) override { height_ = v; }
    void setPAGE_PDFXRes(int v) override { xres_ = v; }
    void setPAGE_PDFYRes(int v) override { yres_ = v; }
    int PAGE_PDFWidth() const override { return width_; }
    int PAGE_PDFHeight() const override { return height_; }
    int PAGE_PDFXRes() const override { return xres_; }
    int PAGE_PDFYRes() const override { return yres_; }

    bool StartEngine(const QString& dllName) override;
    bool BeginDoc(const QString& fileName, int useStream) override;
    bool StartPage() override { return StartPageEx(width_, height_, 0); }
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
    // Page pixels / drawing units to PDF points on the open page.
    double pxX(double px) const { return px * ptPerPxX_; }
    double pxY(double py) const { return pageHeightPt_ - py * ptPerPxY_; }
    double duX(double x) const { return pxX(x / kDrawingUnitsPerPixel); }
    double duY(double y) const { return pxY(y / kDrawingUnitsPerPixel); }
    double duLenX(double w) const { return w / kDrawingUnitsPerPixel * ptPerPxX_; }
    double duLenY(double h) const { return h / kDrawingUnitsPerPixel * ptPerPxY_; }

    // Whether the calls since the last check went well; clears the error either way,
    // since libharu skips much of its work while an error is pending. Some of its
    // failures are only recorded in the document, not reported to the handler.
    bool ok()
    {
        const bool fine = lastError_ == HPDF_OK && (!doc_ || HPDF_GetError(doc_) == HPDF_OK);
        if (!fine) {
            lastError_ = HPDF_OK;
            if (doc_)
                HPDF_ResetError(doc_);
        }
        return fine;
    }
    void dropDocument();
    HPDF_Font font(bool bold);
    static HPDF_STATUS writeContent(HPDF_Stream s, const HPDF_BYTE* ptr, HPDF_UINT siz);
    int xobjectNumber(HPDF_Image img);
    const textmetrics::FontMetrics& metrics(bool bold) const { return bold ? *boldMetrics_ : *regularMetrics_; }
    // The pen as libharu's operators take it.
    struct Pen {
        HPDF_REAL width;
        bool dashed;
        HPDF_UINT16 dash[2];
        Rgb colour;
        bool dashFits; // libharu refuses a dash longer than its limit
    };
    Pen pen() const;
    void applyPen(const Pen& p);
    // The open page's content, written by the kit: room for `most` bytes, then
    // the end of what was written.
    char* reserveContent(qsizetype most)
    {
        const qsizetype at = content_.size();
        content_.resize(at + most);
        return content_.data() + at;
    }
    void endContent(const char* end) { content_.resize(end - content_.constData()); }
    // The kit writes the operators itself only where libharu would take them
    // without complaint; elsewhere libharu's calls report the fault.
    bool describingPage() const { return haru::descrivePagina(page_); }
    char* putPen(char* p, const Pen& pen);
    const char* fontKey(HPDF_Font f, bool bold);
    HPDF_UINT textWidth(HPDF_Font f, bool bold, const char* text, qsizetype length);
    void writeLine(double leftPt, double topPt, const QString& text);
    QString canonicalFile(const QString& file);
    static QString canonicalLink(const QString& file);
    HPDF_Image loadJpeg(const QString& path, const Picture& picture);
    HPDF_Image loadImage(const QByteArray& data);

    QString fontDir_;
    std::unique_ptr<textmetrics::FontMetrics> regularMetrics_, boldMetrics_;
    bool started_ = false;
    HPDF_STATUS lastError_ = HPDF_OK;

    int width_ = 0, height_ = 0, xres_ = 72, yres_ = 72;

    struct {
        int style = 0, width = 1, colour = 0;
    } pen_;
    struct {
        int style = 0, colour = 0xFFFFFF;
    } brush_;
    struct {
        double size = 10;
        bool bold = false, italic = false, underline = false;
        int colour = 0;
    } text_;
    double curX_ = 0, curY_ = 0; // current point, drawing units

    HPDF_Doc doc_ = nullptr;
    QString fileName_;
    HPDF_Font fontRegular_ = nullptr, fontBold_ = nullptr;
    // Per font (regular, bold): its name on the open page, and the widths of
    // the characters shown in the document so far (libharu marks a character
    // for the embedded font when it first measures it).
    const char* fontKeys_[2] = {nullptr, nullptr};
    struct CharWidths {
        bool known[256] = {};
        HPDF_UINT width[256] = {};
    };
    CharWidths charWidths_[2];
    int pageCount_ = 0;
    HPDF_Page page_ = nullptr;
    double pageHeightPt_ = 0, ptPerPxX_ = 1, ptPerPxY_ = 1;
    QHash<QString, int> idByPath_;
    std::vector<HPDF_Image> images_;
    std::vector<std::unique_ptr<JpegFile>> jpegs_;       // outlive the document
    std::vector<std::unique_ptr<PageContent>> contents_; // outlive the document
    HPDF_Stream contentWriter_ = nullptr;                // into content_, for the open page
    QByteArray content_;                                 // of the open page
    QHash<QString, QString> canonicalDirs_;
    OutputFile* output_ = nullptr; // while EndDoc saves
    PageCompressor compressor_;    // of contents_, which outlive its work
};

bool HaruPdfKit::StartEngine(const QString& /*dllName*/)
{
    // The old kit loaded its engine from a library in the program folder; this one
    // loads no code at all. It is ready when the fonts read and libharu takes them.
    if (started_)
        return true;
    const QDir dir(fontDir_);
    const QString regular = dir.filePath(QString::fromLatin1(textmetrics::kRegularFile));
    const QString bold = dir.filePath(QString::fromLatin1(textmetrics::kBoldFile));
    regularMetrics_ = textmetrics::FontMetrics::load(regular);
    boldMetrics_ = textmetrics::FontMetrics::load(bold);
    if (!regularMetrics_ || !boldMetrics_)
        return false;
    HPDF_STATUS err = HPDF_OK;
    HPDF_Doc probe = HPDF_New(onHaruError, &err);
    if (!probe)
        return false;
    const bool fontsLoad = HPDF_LoadTTFontFromFile(probe, QFile::encodeName(regular).constData(), HPDF_TRUE)
                           && HPDF_LoadTTFontFromFile(probe, QFile::encodeName(bold).constData(), HPDF_TRUE)
                           && err == HPDF_OK;
    HPDF_Free(probe);
    started_ = fontsLoad;
    return started_;
}

bool HaruPdfKit::BeginDoc(const QString& fileName, int useStream)
{
    if (useStream != 0 || fileName.isEmpty() || !StartEngine(QString()))
        return false;
    if (doc_)
        EndDoc(); // never lose a document begun earlier
    lastError_ = HPDF_OK;
    doc_ = HPDF_NewEx(onHaruError, nullptr, nullptr, kMemoryPoolBlock, &lastError_);
    if (!doc_)
        return false;
    HPDF_SetCompressionMode(doc_, HPDF_COMP_ALL);
    contentWriter_ = haru::nuovoScrittore(doc_, writeContent, this);
    if (!contentWriter_) {
        ok();
        dropDocument();
        return false;
    }
    fileName_ = fileName;
    pageCount_ = 0;
    return ok();
}

void HaruPdfKit::dropDocument()
{
    compressor_.stop();
    if (contentWriter_)
        haru::libera(contentWriter_); // no page holds it: libharu frees only its own
    contentWriter_ = nullptr;
    if (doc_)
        HPDF_Free(doc_);
    doc_ = nullptr;
    page_ = nullptr;
    fontRegular_ = fontBold_ = nullptr;
    fontKeys_[0] = fontKeys_[1] = nullptr;
    charWidths_[0] = charWidths_[1] = CharWidths();
    idByPath_.clear();
    images_.clear();
    jpegs_.clear();
    contents_.clear();
    content_.clear();
    canonicalDirs_.clear();
    pageCount_ = 0;
}

bool HaruPdfKit::StartPageEx(int width, int height, int rotation)
{
    if (!doc_ || width <= 0 || height <= 0 || xres_ <= 0 || yres_ <= 0)
        return false;
    if (page_)
        EndPage();
    HPDF_Page page = HPDF_AddPage(doc_);
    if (!page) {
        ok();
        return false;
    }
    contents_.push_back(std::make_unique<PageContent>());
    content_.resize(0); // keeps its capacity
    haru::instradaOperatori(page, contentWriter_);
    ptPerPxX_ = 72.0 / xres_;
    ptPerPxY_ = 72.0 / yres_;
    pageHeightPt_ = height * ptPerPxY_;
    HPDF_Page_SetWidth(page, HPDF_REAL(width * ptPerPxX_));
    HPDF_Page_SetHeight(page, HPDF_REAL(pageHeightPt_));
    if (rotation % 90 == 0 && rotation % 360 != 0)
        HPDF_Page_SetRotate(page, HPDF_UINT16(((rotation % 360) + 360) % 360));
    HPDF_Page_SetLineCap(page, HPDF_ROUND_END);
    HPDF_Page_SetLineJoin(page, HPDF_ROUND_JOIN);
    page_ = page;
    fontKeys_[0] = fontKeys_[1] = nullptr; // each page names its fonts
    ++pageCount_;
    return ok();
}

bool HaruPdfKit::EndPage()
{
    if (!page_)
        return false;
    HPDF_Page page = page_;
    page_ = nullptr;
    // What libharu would close when saving, closed while the content is ours.
    haru::chiudiOggettoAperto(page);
    bool fine = ok();
    HPDF_Dict contents = haru::contenuti(page);
    PageContent& c = *contents_.back();
    const bool compress = haru::compressoAlSalvataggio(contents);
    HPDF_Stream reader = nullptr;
    if (compress)
        reader = haru::nuovoLettore(doc_, PageContent::read, PageContent::seek, PageContent::tell, PageContent::size,
                                    &c);
    if (reader) {
        haru::sostituisciContenuti(contents, reader, PageContent::writeFilter);
        if (!content_.isEmpty()) {
            // The buffer goes with the page; the next page starts one as large.
            const qsizetype capacity = content_.capacity();
            c.deflated = std::move(content_);
            content_ = QByteArray();
            content_.reserve(capacity);
            compressor_.add(&c);
        }
    } else {
        // Left to libharu, as it would have been.
        haru::scrivi(haru::flusso(contents), content_.constData(), HPDF_UINT(content_.size()));
        fine = ok() && fine;
    }
    // Nothing writes to a page that has ended; should anything try, it reaches
    // this page's own stream (the reader refuses it), never the next page's buffer.
    haru::instradaOperatori(page, haru::flusso(contents));
    c.xobjects.shrink_to_fit();
    content_.resize(0);
    return fine;
}

HPDF_STATUS HaruPdfKit::writeContent(HPDF_Stream s, const HPDF_BYTE* ptr, HPDF_UINT siz)
{
    haru::utente<HaruPdfKit>(s)->content_.append(reinterpret_cast<const char*>(ptr), qsizetype(siz));
    return HPDF_OK;
}

bool HaruPdfKit::EndDoc()
{
    if (!doc_)
        return false;
    if (page_)
        EndPage();
    if (pageCount_ == 0) {
        // A PDF without pages is refused by readers: give it one blank page of the
        // declared size (A4 when none is declared).
        const bool declared = width_ > 0 && height_ > 0 && xres_ > 0 && yres_ > 0;
        HPDF_Page page = HPDF_AddPage(doc_);
        if (page) {
            HPDF_Page_SetWidth(page, HPDF_REAL(declared ? width_ * 72.0 / xres_ : 595.28));
            HPDF_Page_SetHeight(page, HPDF_REAL(declared ? height_ * 72.0 / yres_ : 841.89));
        }
    }
    ok();
    compressor_.stop(); // every page's content compressed before it is written
    // HPDF_SaveToStream writes into the document's stream when one is set.
    OutputFile out(fileName_);
    bool saved = out.open();
    if (saved) {
        out.stream = haru::nuovoScrittore(doc_, OutputFile::write, &out);
        saved = out.stream != nullptr && ok();
        if (saved) {
            haru::impostaFlussoSalvataggio(doc_, out.stream);
            output_ = &out;
            saved = HPDF_SaveToStream(doc_) == HPDF_OK && ok() && out.commit();
            output_ = nullptr;
            haru::impostaFlussoSalvataggio(doc_, nullptr);
        }
    }
    dropDocument();
    return saved;
}

bool HaruPdfKit::AbandonDoc()
{
    if (!doc_)
        return false;
    ok();
    dropDocument();
    return true;
}

bool HaruPdfKit::SetTextAttr(const QString& /*fontName*/, double size, bool bold, bool italic, bool underline)
{
    // Every font name is the Arial stand-in: the catalogue prints in Arial only.
    if (!(size > 0))
        return false;
    text_.size = size;
    text_.bold = bold;
    text_.italic = italic;
    text_.underline = underline;
    return true;
}

bool HaruPdfKit::SetTextAttrEx(const QString& fontName, double size, int /*charset*/, bool bold, bool italic,
                               bool underline, int colour)
{
    if (!SetTextAttr(fontName, size, bold, italic, underline))
        return false;
    text_.colour = colour;
    return true;
}

bool HaruPdfKit::SetPenAttr(int style, int width, int colour)
{
    if (width < 0)
        return false;
    pen_ = {style, width, colour};
    return true;
}

bool HaruPdfKit::SetBrushAttr(int style, int colour)
{
    brush_ = {style, colour};
    return true;
}

HPDF_Font HaruPdfKit::font(bool bold)
{
    HPDF_Font& f = bold ? fontBold_ : fontRegular_;
    if (!f && doc_) {
        const QString path = QDir(fontDir_).filePath(
            QString::fromLatin1(bold ? textmetrics::kBoldFile : textmetrics::kRegularFile));
        const char* name = HPDF_LoadTTFontFromFile(doc_, QFile::encodeName(path).constData(), HPDF_TRUE);
        if (name)
            f = HPDF_GetFont(doc_, name, "WinAnsiEncoding");
        if (!ok())
            f = nullptr;
    }
    return f;
}

HaruPdfKit::Pen HaruPdfKit::pen() const
{
    const double px = std::max(pen_.width, 1) / kDrawingUnitsPerPixel;
    const double widthPt = px * ptPerPxX_;
    Pen p{HPDF_REAL(widthPt), pen_.style == 1, {0, 0}, rgbOf(pen_.colour), true};
    if (p.dashed) {
        const double unit = std::max(widthPt, ptPerPxX_);
        // Limited before the conversion: a wide pen's dash would not fit the type.
        const double on = std::min(std::max(3.0, std::nearbyint(6 * unit)), 65535.0);
        const double off = std::min(std::max(1.0, std::nearbyint(2 * unit)), 65535.0);
        p.dash[0] = HPDF_UINT16(on);
        p.dash[1] = HPDF_UINT16(off);
        p.dashFits = p.dash[0] <= HPDF_MAX_DASH_PATTERN && p.dash[1] <= HPDF_MAX_DASH_PATTERN;
    }
    return p;
}

void HaruPdfKit::applyPen(const Pen& p)
{
    HPDF_Page_SetLineWidth(page_, p.width);
    if (p.dashed)
        HPDF_Page_SetDash(page_, p.dash, 2, 0);
    else
        HPDF_Page_SetDash(page_, nullptr, 0, 0);
    HPDF_Page_SetRGBStroke(page_, p.colour.r, p.colour.g, p.colour.b);
}

// What applyPen has libharu write, and the state it keeps of it. At most 100 bytes.
char* HaruPdfKit::putPen(char* p, const Pen& pen)
{
    p = putStr(putReal(p, pen.width), " w\012[");
    if (pen.dashed) {
        p = putStr(putUInt(p, pen.dash[0]), " ");
        p = putStr(putUInt(p, pen.dash[1]), " ");
    }
    p = putStr(p, "] 0 d\012");
    p = putStr(putReals(p, {pen.colour.r, pen.colour.g, pen.colour.b}), " RG\012");
    haru::annotaPenna(page_, pen.width, pen.dashed ? pen.dash : nullptr, pen.colour.r, pen.colour.g, pen.colour.b);
    return p;
}

const char* HaruPdfKit::fontKey(HPDF_Font f, bool bold)
{
    // The page's resource name of the font, added to its resources at its first
    // use on the page, as HPDF_Page_SetFontAndSize would.
    const char*& key = fontKeys_[bold ? 1 : 0];
    if (!key) {
        key = haru::nomeLocaleFont(page_, f);
        if (!key)
            ok();
    }
    return key;
}

HPDF_UINT HaruPdfKit::textWidth(HPDF_Font f, bool bold, const char* text, qsizetype length)
{
    // In the font's units. A character measured for the first time is measured
    // by libharu, which marks it as used, as its HPDF_Page_ShowText does.
    CharWidths& w = charWidths_[bold ? 1 : 0];
    HPDF_UINT sum = 0;
    for (qsizetype i = 0; i < length; ++i) {
        const HPDF_BYTE c = HPDF_BYTE(text[i]);
        if (!w.known[c]) {
            w.width[c] = HPDF_Font_TextWidth(f, &c, 1).width;
            w.known[c] = true;
        }
        sum += w.width[c];
    }
    return sum;
}

void HaruPdfKit::writeLine(double leftPt, double topPt, const QString& text)
{
    // Printable Latin-1 is the same in WinAnsi: most texts need no table.
    const bool latin1 = std::all_of(text.cbegin(), text.cend(), [](QChar ch) {
        const char16_t u = ch.unicode();
        return (u >= 0x20 && u < 0x7F) || (u >= 0xA0 && u <= 0xFF);
    });
    const QByteArray bytes = latin1 ? text.toLatin1() : textmetrics::toWinAnsi(text);
    if (bytes.isEmpty())
        return;
    HPDF_Font f = font(text_.bold);
    if (!f)
        return;
    const auto& m = metrics(text_.bold);
    const double size = text_.size;
    const double baseline = topPt - m.ascentEm() * size;
    const Rgb c = rgbOf(text_.colour);
    const HPDF_REAL sizeReal = HPDF_REAL(size);
    const HPDF_REAL slant = text_.italic ? HPDF_REAL(kItalicSlant) : 0;
    const HPDF_REAL x = HPDF_REAL(leftPt), y = HPDF_REAL(baseline);
    // libharu shows a text up to its first NUL.
    const qsizetype length = qstrnlen(bytes.constData(), size_t(bytes.size()));
    const char* key = describingPage() && sizeReal > 0 && sizeReal <= HPDF_MAX_FONTSIZE
                              && length <= HPDF_LIMIT_MAX_STRING_LEN
                          ? fontKey(f, text_.bold)
                          : nullptr;
    if (key) {
        // What the calls below write, and the state libharu keeps after them. A
        // text of no width shows nothing.
        const bool shown = length > 0 && textWidth(f, text_.bold, bytes.constData(), length) > 0;
        const size_t keyLength = std::strlen(key); // "F1": nothing to escape
        char* p = reserveContent(4 * length + qsizetype(keyLength) + 200);
        p = putStr(putReals(p, {c.r, c.g, c.b}), " rg\012BT\012/");
        // A piece of the page stream, not a C string.
        std::memcpy(p, key, keyLength); // NOLINT(bugprone-not-null-terminated-result)
        p = putStr(putReal(putStr(p + keyLength, " "), sizeReal), " Tf\012");
        p = putStr(putReals(p, {1, 0, slant, 1, x, y}), " Tm\012");
        if (shown)
            p = putStr(putText(p, bytes.constData(), length), " Tj\012");
        endContent(putStr(p, "ET\012"));
        haru::annotaRiempimento(page_, c.r, c.g, c.b);
        haru::annotaTesto(page_, f, sizeReal, {1, 0, slant, 1, x, y});
    } else {
        HPDF_Page_SetRGBFill(page_, c.r, c.g, c.b);
        HPDF_Page_BeginText(page_);
        HPDF_Page_SetFontAndSize(page_, f, sizeReal);
        HPDF_Page_SetTextMatrix(page_, 1, 0, slant, 1, x, y);
        HPDF_Page_ShowText(page_, bytes.constData());
        HPDF_Page_EndText(page_);
    }
    if (text_.underline) {
        const double w = m.widthEm(text) * size;
        const HPDF_REAL rx = x, ry = HPDF_REAL(baseline - kUnderlinePos * size - kUnderlineThickness * size),
                        rw = HPDF_REAL(w), rh = HPDF_REAL(kUnderlineThickness * size);
        if (describingPage()) {
            endContent(putStr(putReals(reserveContent(100), {rx, ry, rw, rh}), " re\012f\012"));
            haru::annotaPercorso(page_, rx, ry);
        } else {
            HPDF_Page_Rectangle(page_, rx, ry, rw, rh);
            HPDF_Page_Fill(page_);
        }
    }
}

bool HaruPdfKit::TextOut(int x, int y, const QString& text)
{
    if (!page_)
        return false;
    writeLine(duX(x), duY(y), text);
    return ok();
}

int HaruPdfKit::TextRect(int x, int y, int w, int h, const QString& text, int startPos, int alignment)
{
    if (!page_ || startPos < 0 || startPos > text.size())
        return -1;
    const auto& m = metrics(text_.bold);
    const double size = text_.size;
    const double left = duX(x), top = duY(y);
    const double boxW = duLenX(w), boxH = duLenY(h);
    const double lineH = (m.ascentEm() + m.descentEm()) * size;
    auto widthOf = [&](qsizetype from, qsizetype to) { return m.widthEm(text.mid(from, to - from)) * size; };
    auto isBreak = [&](qsizetype i) { return text[i] == u'\r' || text[i] == u'\n'; };

    const qsizetype n = text.size();
    qsizetype pos = startPos;
    int line = 0;
    while (pos < n) {
        // One line: as many words as fit, or letters when one word is too wide.
        qsizetype end = pos, next = pos, lastBlank = -1;
        double wsum = 0;
        qsizetype j = pos;
        for (; j < n && !isBreak(j); ++j) {
            const double cw = m.advanceEm(text[j].unicode()) * size;
            if (wsum + cw > boxW + 1e-9 && j > pos) {
                // At the blank that overflows, or where no earlier blank is: break
                // there; otherwise at the last blank.
                if (text[j] != u' ' && lastBlank > pos) {
                    end = lastBlank;
                    next = lastBlank;
                } else {
                    end = next = j;
                }
                while (next < n && text[next] == u' ')
                    ++next;
                break;
            }
            if (text[j] == u' ')
                lastBlank = j;
            wsum += cw;
        }
        if (j >= n || isBreak(j)) {
            end = next = j;
            if (j < n)
                next = (text[j] == u'\r' && j + 1 < n && text[j + 1] == u'\n') ? j + 2 : j + 1;
        }
        if (line > 0 && (line + 1) * lineH > boxH + 1e-9)
            return int(pos);
        qsizetype trimmed = end;
        while (trimmed > pos && text[trimmed - 1] == u' ')
            --trimmed;
        const double lw = widthOf(pos, trimmed);
        double lx = left;
        if (alignment == 1)
            lx = left + (boxW - lw) / 2;
        else if (alignment == 2)
            lx = left + boxW - lw;
        writeLine(lx, top - line * lineH, text.mid(pos, trimmed - pos));
        ++line;
        pos = next;
    }
    return ok() ? int(n) : -1;
}

bool HaruPdfKit::MoveTo(int x, int y)
{
    curX_ = x;
    curY_ = y;
    return true;
}

bool HaruPdfKit::LineTo(int x, int y)
{
    if (!page_)
        return false;
    const Pen p = pen();
    const HPDF_REAL x0 = HPDF_REAL(duX(curX_)), y0 = HPDF_REAL(duY(curY_));
    const HPDF_REAL x1 = HPDF_REAL(duX(x)), y1 = HPDF_REAL(duY(y));
    if (describingPage() && p.dashFits) {
        char* out = putPen(reserveContent(200), p);
        out = putStr(putReals(out, {x0, y0}), " m\012");
        out = putStr(putReals(out, {x1, y1}), " l\012S\012");
        endContent(out);
        haru::annotaPercorso(page_, x0, y0);
    } else {
        applyPen(p);
        HPDF_Page_MoveTo(page_, x0, y0);
        HPDF_Page_LineTo(page_, x1, y1);
        HPDF_Page_Stroke(page_);
    }
    curX_ = x;
    curY_ = y;
    return ok();
}

bool HaruPdfKit::Rectangle(int x, int y, int w, int h)
{
    if (!page_)
        return false;
    const double x0 = duX(std::min(x, x + w)), x1 = duX(std::max(x, x + w));
    const double yTop = duY(std::min(y, y + h)), yBottom = duY(std::max(y, y + h));
    const Pen p = pen();
    const bool fill = brush_.style == 0;
    const Rgb c = rgbOf(brush_.colour);
    const HPDF_REAL rx = HPDF_REAL(x0), ry = HPDF_REAL(yBottom), rw = HPDF_REAL(x1 - x0),
                    rh = HPDF_REAL(yTop - yBottom);
    if (describingPage() && p.dashFits) {
        char* out = putPen(reserveContent(250), p);
        if (fill)
            out = putStr(putReals(out, {c.r, c.g, c.b}), " rg\012");
        out = putStr(putReals(out, {rx, ry, rw, rh}), " re\012");
        endContent(fill ? putStr(out, "B\012") : putStr(out, "S\012"));
        if (fill)
            haru::annotaRiempimento(page_, c.r, c.g, c.b);
        haru::annotaPercorso(page_, rx, ry);
        return ok();
    }
    applyPen(p);
    if (fill)
        HPDF_Page_SetRGBFill(page_, c.r, c.g, c.b); // colours cannot change inside a path
    HPDF_Page_Rectangle(page_, rx, ry, rw, rh);
    if (fill)
        HPDF_Page_FillStroke(page_);
    else
        HPDF_Page_Stroke(page_);
    return ok();
}

// The whole of a file, read with as few system calls as possible (a catalogue
// draws thousands of pictures).
QByteArray readFile(const QString& path)
{
    struct stat st;
    const int fd = files::openRegular(path, &st);
    if (fd < 0)
        return QByteArray();
    QByteArray data;
    if (st.st_size > 0 && st.st_size < (qint64(1) << 31)) {
        data.resize(qsizetype(st.st_size) + 1); // one more: a file that grew is read whole
        qsizetype got = 0;
        for (;;) {
            if (got == data.size())
                data.resize(data.size() * 2);
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n > 0)
                got += n;
            else if (n == 0 || errno != EINTR)
                break;
        }
        data.truncate(got);
    }
    ::close(fd);
    return data;
}

// What the drawing of a picture reads of its file.
struct Picture {
    QByteArray data;     // the whole file, or a JPEG's beginning up to its frame header
    JpegFrame frame;     // of a JPEG libharu would take
    struct stat st = {}; // taken before reading
    bool whole = false;
    bool complete = true; // false for a JPEG without its end marker
    bool regular = false; // a regular file was opened under the name
    bool link = false;    // the name is a symbolic link: nothing was read
};

// Bytes of an open file appended to `data` until it holds `upTo`; false when the
// file ended (or failed) first.
bool readUpTo(int fd, QByteArray& data, qsizetype upTo)
{
    qsizetype got = data.size();
    data.resize(upTo);
    while (got < upTo) {
        const ssize_t n = ::read(fd, data.data() + got, size_t(upTo - got));
        if (n > 0)
            got += n;
        else if (n == 0 || errno != EINTR)
            break;
    }
    data.truncate(got);
    return got == upTo;
}

// A file modified within the last tick of the file system's clock: rewritten
// now, it could keep the same modification time. The clock is read after the
// file's status, and a margin covers small steps of the clock; a time without
// nanoseconds suggests a file system that keeps whole seconds (or two).
bool recentlyModified(const struct stat& st)
{
    struct timespec now;
    if (::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
        return true;
    const qint64 modified = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    const qint64 current = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    const qint64 margin = st.st_mtim.tv_nsec == 0 ? qint64(2100) * 1000000 : qint64(20) * 1000000;
    return modified >= current - margin;
}

// A JPEG is read up to its frame header only (its bytes are copied at EndDoc), and
// its end; a small one at once, whole. Any other picture, or a JPEG modified just
// now, is read whole. A name that is a symbolic link is not followed: `link` says so.
Picture readPicture(const QString& path)
{
    constexpr qsizetype kHeaderRead = 4096; // the frame header of most JPEGs, else read on
    // A picture up to this size is read in one call: its beginning and its end read
    // apart would take two (a catalogue draws thousands of pictures of a few kilobytes).
    constexpr qsizetype kSmallPicture = 64 * 1024;
    constexpr qint64 kTail = 1024; // where a JPEG's end marker is looked for
    Picture p;
    // Never blocks on a FIFO that took the picture's name after it was looked at.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0) {
        p.link = errno == ELOOP;
        return p;
    }
    if (::fstat(fd, &p.st) != 0 || !S_ISREG(p.st.st_mode)) {
        ::close(fd);
        p.st = {};
        return p;
    }
    p.regular = true;
    if (p.st.st_size > 0 && p.st.st_size < (qint64(1) << 31)) {
        const qsizetype size = qsizetype(p.st.st_size);
        qsizetype want = size <= kSmallPicture ? size : std::min(size, kHeaderRead);
        bool ended = false;
        for (;;) {
            ended = !readUpTo(fd, p.data, want);
            if (!isJpeg(p.data))
                break;
            p.frame = jpegFrame(p.data);
            if (p.frame.found || !p.frame.truncated || ended || want >= size)
                break;
            want = std::min(size, want * 4);
        }
        if (isJpeg(p.data)) {
            const qint64 tailSize = std::min<qint64>(size, kTail);
            if (p.data.size() == size) {
                p.complete = jpegTailComplete(p.data.constData() + (size - tailSize), qsizetype(tailSize));
            } else {
                char tail[kTail];
                const ssize_t got = ::pread(fd, tail, size_t(tailSize), size - tailSize);
                p.complete = got > 0 && jpegTailComplete(tail, qsizetype(got));
            }
        }
        if (!p.frame.found || recentlyModified(p.st)) {
            // The rest, and whatever the file grew by since its status was taken.
            while (!ended)
                ended = !readUpTo(fd, p.data, std::max(p.data.size() * 2, size + 1));
            p.whole = true;
        }
    }
    ::close(fd);
    return p;
}

QString HaruPdfKit::canonicalFile(const QString& file)
{
    // The file's name in its folder's canonical path, without resolving every
    // component of every picture: the folders' canonical paths are kept for the
    // document. Without a system call once the folder is known: the name itself,
    // when it is a link, is found one when the picture is opened, and followed then
    // (canonicalLink).
    const qsizetype slash = file.lastIndexOf(u'/');
    const QString dir = slash < 0 ? QStringLiteral(".") : slash == 0 ? QStringLiteral("/") : file.left(slash);
    auto it = canonicalDirs_.constFind(dir);
    if (it == canonicalDirs_.constEnd())
        it = canonicalDirs_.insert(dir, QFileInfo(dir).canonicalFilePath());
    if (it->isEmpty())
        return QString();
    const QString name = file.mid(slash + 1);
    return it->endsWith(u'/') ? *it + name : *it + u'/' + name;
}

QString HaruPdfKit::canonicalLink(const QString& file)
{
    const QFileInfo info(file);
    return info.isFile() ? info.canonicalFilePath() : QString();
}

HPDF_Image HaruPdfKit::loadJpeg(const QString& path, const Picture& picture)
{
    // The image dictionary libharu's JPEG loader makes, without its copy of the
    // data (a 4 KB block of the document's memory per picture, kept until the
    // end) and without its elements: see JpegFile. The
    // dictionary and its length take the object numbers libharu's would.
    const JpegFrame& frame = picture.frame;
    if (!frame.found || picture.st.st_size > std::numeric_limits<HPDF_INT32>::max())
        return nullptr;
    HPDF_Image img = haru::nuovoDizionario(doc_);
    if (!img) {
        ok();
        return nullptr;
    }
    HPDF_Number length = haru::nuovoNumero(doc_, HPDF_INT32(picture.st.st_size));
    if (!length) {
        ok();
        return nullptr;
    }
    auto source = std::make_unique<JpegFile>();
    source->path = path;
    source->take(picture.st);
    if (picture.whole) {
        Digest digest;
        digest.add(picture.data.constData(), size_t(picture.data.size()));
        source->digested = true;
        source->digest = digest.value();
    }
    source->frame = frame;
    source->lengthId = haru::numeroOggetto(length);
    source->output = &output_;
    haru::scrittoDallaKit(img, source.get(), JpegFile::writeEntries, JpegFile::writeData);
    jpegs_.push_back(std::move(source));
    return img;
}

HPDF_Image HaruPdfKit::loadImage(const QByteArray& data)
{
    if (isJpeg(data)) {
        // A JPEG whose header libharu did not take (an unusual variant): through
        // libharu's own copy, or else re-encoded below.
        HPDF_Image img = HPDF_LoadJpegImageFromMem(doc_, reinterpret_cast<const HPDF_BYTE*>(data.constData()),
                                                   HPDF_UINT(data.size()));
        if (ok() && img)
            return img;
    }
    QImage src = QImage::fromData(data);
    if (src.isNull() || src.width() > kMaxPictureSide || src.height() > kMaxPictureSide)
        return nullptr;
    src = src.convertToFormat(QImage::Format_ARGB32);
    const int w = src.width(), h = src.height();
    QByteArray rgb(qsizetype(w) * h * 3, Qt::Uninitialized);
    uchar* out = reinterpret_cast<uchar*>(rgb.data());
    for (int row = 0; row < h; ++row) {
        const QRgb* line = reinterpret_cast<const QRgb*>(src.constScanLine(row));
        for (int col = 0; col < w; ++col) {
            // Transparent parts show the white page.
            const QRgb p = line[col];
            const int a = qAlpha(p);
            *out++ = uchar((qRed(p) * a + 255 * (255 - a)) / 255);
            *out++ = uchar((qGreen(p) * a + 255 * (255 - a)) / 255);
            *out++ = uchar((qBlue(p) * a + 255 * (255 - a)) / 255);
        }
    }
    HPDF_Image img = HPDF_LoadRawImageFromMem(doc_, reinterpret_cast<const HPDF_BYTE*>(rgb.constData()), HPDF_UINT(w),
                                              HPDF_UINT(h), HPDF_CS_DEVICE_RGB, 8);
    return ok() ? img : nullptr;
}

int HaruPdfKit::DrawBitmapFile(int x, int y, int w, int h, const QString& file)
{
    if (!doc_ || file.isEmpty())
        return 0;
    QString key = canonicalFile(file);
    if (key.isEmpty())
        return 0;
    int id = idByPath_.value(key, 0);
    if (id == 0) {
        Picture picture = readPicture(key);
        if (picture.link) {
            // Known by the path of the file it leads to.
            key = canonicalLink(file);
            if (key.isEmpty())
                return 0;
            id = idByPath_.value(key, 0);
            if (id == 0)
                picture = readPicture(key);
        }
        if (id == 0) {
            // No file, a link again (changed meanwhile), cut short or of an absurd
            // size: a missing picture.
            if (!picture.regular || !picture.complete
                || (picture.frame.found
                    && (picture.frame.width > kMaxPictureSide || picture.frame.height > kMaxPictureSide)))
                return 0;
            HPDF_Image img = picture.frame.found ? loadJpeg(key, picture) : nullptr;
            if (!img)
                img = loadImage(picture.whole ? picture.data : readFile(key));
            if (!img)
                return 0;
            images_.push_back(img);
            id = int(images_.size());
            idByPath_.insert(key, id);
        }
    }
    DrawBitmapClone(x, y, w, h, id);
    return id;
}

bool HaruPdfKit::DrawBitmapClone(int x, int y, int w, int h, int bitmapId)
{
    if (!page_ || bitmapId <= 0 || bitmapId > int(images_.size()) || w <= 0 || h <= 0)
        return false;
    const double wPt = w * ptPerPxX_, hPt = h * ptPerPxY_;
    const HPDF_REAL left = HPDF_REAL(pxX(x)), bottom = HPDF_REAL(pxY(y) - hPt);
    HPDF_Image img = images_[size_t(bitmapId - 1)];
    if (!haru::descrivePagina(page_)) {
        // Refused, with libharu's error.
        HPDF_Page_DrawImage(page_, img, left, bottom, HPDF_REAL(wPt), HPDF_REAL(hPt));
        return ok();
    }
    // What HPDF_Page_DrawImage writes, without its saved graphics state: a
    // record of some 200 bytes allocated and freed per drawing. libharu's matrix is left as the restore would leave it,
    // unchanged.
    const int number = xobjectNumber(img);
    if (number == 0)
        return false;
    char* out = putStr(reserveContent(120), "q\012");
    out = putStr(putReals(out, {HPDF_REAL(wPt), 0, 0, HPDF_REAL(hPt), left, bottom}), " cm\012/X");
    endContent(putStr(putUInt(out, unsigned(number)), " Do\012Q\012"));
    return ok();
}

int HaruPdfKit::xobjectNumber(HPDF_Image img)
{
    // The resource name libharu would give the picture on this page.
    PageContent& c = *contents_.back();
    const auto it = std::find(c.xobjects.begin(), c.xobjects.end(), img);
    if (it != c.xobjects.end())
        return int(it - c.xobjects.begin()) + 1;
    if (!c.xobjectDict) {
        HPDF_Dict dict = haru::nuovaRisorsa(doc_, page_, "XObject", &c, PageContent::writeXObjects);
        if (!dict) {
            ok();
            return 0;
        }
        c.xobjectDict = dict;
    }
    c.xobjects.push_back(img);
    return int(c.xobjects.size());
}

} // namespace

bool jpegTailComplete(const char* tail, qsizetype size)
{
    for (qsizetype i = size - 2; i >= 0; --i)
        if (uchar(tail[i]) == 0xFF && uchar(tail[i + 1]) == 0xD9)
            return true;
    return false;
}

std::unique_ptr<PdfKit> makeHaruPdfKit(const QString& fontDir) { return std::make_unique<HaruPdfKit>(fontDir); }

} // namespace pdfkit

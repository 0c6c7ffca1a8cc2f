#include "generator/dimensioni.h"

#include "generator/primitives.h"
#include "platform/files.h"
#include "platform/pdfkit.h"

#include <QFile>
#include <QImageReader>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace generator {

namespace {

// The frame header of a JPEG (SOF0 to SOF15, but not DHT, JPG and DAC, which share
// the range): -1 not a JPEG, 0 no frame header found, 1 found.
int leggiJpeg(QFile& f, QSize& dimensioni)
{
    uchar inizio[2];
    if (f.read(reinterpret_cast<char*>(inizio), 2) != 2 || inizio[0] != 0xFF || inizio[1] != 0xD8)
        return -1;
    for (;;) {
        uchar m[2];
        if (f.read(reinterpret_cast<char*>(m), 2) != 2)
            return 0;
        if (m[0] != 0xFF)
            return 0;
        uchar marcatore = m[1];
        // Fill bytes before a marker.
        while (marcatore == 0xFF) {
            if (f.read(reinterpret_cast<char*>(&marcatore), 1) != 1)
                return 0;
        }
        // Markers without a segment.
        if (marcatore == 0x01 || (marcatore >= 0xD0 && marcatore <= 0xD7))
            continue;
        if (marcatore == 0xD9 || marcatore == 0xDA)
            return 0; // end of picture or start of scan before any frame header
        uchar l[2];
        if (f.read(reinterpret_cast<char*>(l), 2) != 2)
            return 0;
        const int lunghezza = (l[0] << 8) | l[1];
        if (lunghezza < 2)
            return 0;
        const bool frame = marcatore >= 0xC0 && marcatore <= 0xCF && marcatore != 0xC4 && marcatore != 0xC8
                           && marcatore != 0xCC;
        if (frame) {
            uchar h[5];
            if (lunghezza < 7 || f.read(reinterpret_cast<char*>(h), 5) != 5)
                return 0;
            dimensioni = QSize((h[3] << 8) | h[4], (h[1] << 8) | h[2]);
            return 1;
        }
        if (!f.seek(f.pos() + lunghezza - 2))
            return 0;
    }
}

// The same walk over the first bytes of the file, read in one call: the frame header
// of a catalogue picture lies within them, and one read costs far less than a read per
// segment. 1 found, -1 not a JPEG, 0 not within these bytes.
int leggiJpegInizio(const uchar* b, qint64 n, QSize& dimensioni)
{
    if (n < 2 || b[0] != 0xFF || b[1] != 0xD8)
        return -1;
    qint64 p = 2;
    for (;;) {
        if (p + 2 > n || b[p] != 0xFF)
            return 0;
        uchar marcatore = b[p + 1];
        p += 2;
        while (marcatore == 0xFF) {
            if (p >= n)
                return 0;
            marcatore = b[p++];
        }
        if (marcatore == 0x01 || (marcatore >= 0xD0 && marcatore <= 0xD7))
            continue;
        if (marcatore == 0xD9 || marcatore == 0xDA || p + 2 > n)
            return 0;
        const int lunghezza = (b[p] << 8) | b[p + 1];
        if (lunghezza < 2)
            return 0;
        const bool frame = marcatore >= 0xC0 && marcatore <= 0xCF && marcatore != 0xC4 && marcatore != 0xC8
                           && marcatore != 0xCC;
        if (frame) {
            if (lunghezza < 7 || p + 7 > n)
                return 0;
            dimensioni = QSize((b[p + 5] << 8) | b[p + 6], (b[p + 3] << 8) | b[p + 4]);
            return 1;
        }
        p += lunghezza;
    }
}

} // namespace

QSize DimensioniImmagine(const QString& percorso)
{
    if (percorso.isEmpty())
        return QSize(0, 0);
    // A size beyond any picture's is a damaged or hostile header: a missing picture.
    const auto sensata = [](QSize d) {
        return d.isValid() && d.width() <= pdfkit::kMaxPictureSide && d.height() <= pdfkit::kMaxPictureSide
                   ? d
                   : QSize(0, 0);
    };
    {
        // Only a regular file is a picture: a FIFO under a picture's name would block
        // the run for ever, so it is opened without waiting and passed over.
        struct stat st;
        const int fd = files::openRegular(percorso, &st);
        if (fd < 0)
            return QSize(0, 0);
        uchar inizio[8192];
        qint64 n = 0;
        for (ssize_t r; n < qint64(sizeof inizio) && (r = ::read(fd, inizio + n, sizeof inizio - size_t(n))) != 0;) {
            if (r < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            n += r;
        }
        // A JPEG cut short (no end marker at its end) is a missing picture, as the kit
        // will not draw it.
        if (n >= 2 && inizio[0] == 0xFF && inizio[1] == 0xD8) {
            char coda[1024];
            const qint64 quanti = std::min<qint64>(st.st_size, qint64(sizeof coda));
            const ssize_t letti = ::pread(fd, coda, size_t(quanti), st.st_size - quanti);
            if (letti <= 0 || !pdfkit::jpegTailComplete(coda, qsizetype(letti))) {
                ::close(fd);
                return QSize(0, 0);
            }
        }
        ::close(fd);
        QSize d;
        if (leggiJpegInizio(inizio, n, d) == 1)
            return sensata(d);
    }
    // Not found in the first bytes (or not a JPEG): the segment walk over the whole
    // file, then Qt's reader for other formats, on the file opened the same way.
    const int fd = files::openRegular(percorso);
    if (fd < 0)
        return QSize(0, 0);
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QSize(0, 0);
    }
    QSize d;
    const int esito = leggiJpeg(f, d);
    if (esito == 1)
        return sensata(d);
    if (esito == 0 || !f.seek(0))
        return QSize(0, 0);
    QImageReader lettore(&f);
    return sensata(lettore.size());
}

QSize DimensioniSullaPagina(const QString& percorso)
{
    const QSize d = DimensioniImmagine(percorso);
    return d.width() <= kLarghezzaPaginaKit && d.height() <= kAltezzaPaginaKit ? d : QSize(0, 0);
}

} // namespace generator

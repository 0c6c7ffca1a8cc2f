// The PDF kit writing a picture catalogue: 3,000 distinct JPEGs, six to a page,
// with text on every page. Its time is compared with the floor of what its save must
// do (reading the same JPEG bytes from disk, then writing and syncing as many bytes as
// the PDF holds), and, beside it, with reading alone; its output size with the JPEG
// bytes. Each figure is the median of five rounds.

#include "platform/pdfkit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kPictures = 3000;
constexpr int kPerPage = 6;

QString pictureName(const QTemporaryDir& dir, int i)
{
    return dir.filePath(QStringLiteral("P%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
}

// Catalogue-like pictures: a shape on a light background with some grain.
void makePictures(const QTemporaryDir& dir)
{
    QRandomGenerator rng(42);
    for (int i = 0; i < kPictures; ++i) {
        const int w = 220 + int(rng.bounded(60)), h = 160 + int(rng.bounded(60));
        QImage img(w, h, QImage::Format_RGB32);
        for (int y = 0; y < h; ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < w; ++x) {
                const bool inside = (x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < (h / 3) * (h / 3);
                const int g = int(rng.bounded(24));
                line[x] = inside ? qRgb(90 + g + i % 50, 80 + g, 60 + g) : qRgb(235 - g, 235 - g, 230 - g);
            }
        }
        img.save(pictureName(dir, i), "JPG", 85);
    }
}

double readAll(const QTemporaryDir& dir, qint64* bytes)
{
    QElapsedTimer t;
    t.start();
    qint64 total = 0;
    for (int i = 0; i < kPictures; ++i) {
        QFile f(pictureName(dir, i));
        if (f.open(QIODevice::ReadOnly))
            total += f.readAll().size();
    }
    *bytes = total;
    return t.nsecsElapsed() / 1e9;
}

// The floor of the save: the pictures read, then `bytes` written to a new file beside
// the document and synced with its folder, as the kit's save must (it replaces the
// document whole and durably).
double readThenWrite(const QTemporaryDir& dir, qint64 bytes)
{
    QElapsedTimer t;
    t.start();
    qint64 letti = 0;
    for (int i = 0; i < kPictures; ++i) {
        QFile f(pictureName(dir, i));
        if (f.open(QIODevice::ReadOnly))
            letti += f.readAll().size();
    }
    const QByteArray blocco(1 << 20, 'x');
    QFile out(dir.filePath(QStringLiteral("floor.bin")));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    for (qint64 scritti = 0; scritti < bytes; scritti += blocco.size())
        out.write(blocco.constData(), std::min<qint64>(blocco.size(), bytes - scritti));
    out.flush();
    ::fsync(out.handle());
    out.close();
    const int cartella = ::open(QFile::encodeName(dir.path()).constData(), O_RDONLY | O_DIRECTORY);
    if (cartella >= 0) {
        ::fsync(cartella);
        ::close(cartella);
    }
    QFile::remove(out.fileName());
    return letti > 0 ? t.nsecsElapsed() / 1e9 : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double writeCatalogue(const QTemporaryDir& dir, const QString& pdf)
{
    QElapsedTimer t;
    t.start();
    auto kit = pdfkit::makeHaruPdfKit();
    kit->setPAGE_PDFWidth(1150);
    kit->setPAGE_PDFHeight(1652);
    kit->setPAGE_PDFXRes(150);
    kit->setPAGE_PDFYRes(150);
    if (!kit->StartEngine(QString()) || !kit->BeginDoc(pdf, 0))
        return -1;
    for (int i = 0; i < kPictures; ++i) {
        const int slot = i % kPerPage;
        if (slot == 0) {
            kit->StartPage();
            kit->SetTextAttr(QStringLiteral("Arial"), 15, false, false, false);
            kit->TextOut(20, 1644, QString::number(i / kPerPage + 1));
        }
        const int x = 40 + (slot % 2) * 560, y = 60 + (slot / 2) * 520;
        kit->DrawBitmapFile(x, y, 260, 200, pictureName(dir, i));
        kit->SetTextAttr(QStringLiteral("Arial"), 8, true, false, false);
        kit->TextOut(int((x + 10) * 1.015), int((y + 230) * 1.015), QStringLiteral("Profilo n° %1 - Città").arg(i));
        if (slot == kPerPage - 1)
            kit->EndPage();
    }
    kit->EndDoc();
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("generating %d JPEGs...\n", kPictures);
    std::fflush(stdout);
    makePictures(dir);

    qint64 jpegBytes = 0;
    readAll(dir, &jpegBytes); // warm the cache for every side
    std::vector<double> reads, kits, floors;
    const QString pdf = dir.filePath(QStringLiteral("catalogue.pdf"));
    for (int round = 0; round < 5; ++round) {
        reads.push_back(readAll(dir, &jpegBytes));
        QFile::remove(pdf); // as the program does before every catalogue
        const double k = writeCatalogue(dir, pdf);
        if (k < 0) {
            std::printf("pdfkit: the kit did not start\n");
            return 1;
        }
        kits.push_back(k);
        const double f = readThenWrite(dir, QFileInfo(pdf).size());
        if (f < 0) {
            std::printf("pdfkit: the floor could not be measured\n");
            return 1;
        }
        floors.push_back(f);
    }
    const qint64 pdfBytes = QFileInfo(pdf).size();
    const double read = median(reads), kit = median(kits), floor = median(floors);

    std::printf("pdfkit_jpeg_read_seconds: %.3f (%d files, %.1f MB)\n", read, kPictures, jpegBytes / 1e6);
    std::printf("pdfkit_floor_seconds: %.3f (the pictures read, %.1f MB written and synced)\n", floor, pdfBytes / 1e6);
    std::printf("pdfkit_write_seconds: %.3f (%d pages)\n", kit, kPictures / kPerPage);
    std::printf("pdfkit_time_vs_floor: %.2fx (goal <= 1.5x)\n", kit / floor);
    std::printf("pdfkit_time_vs_read: %.2fx (reading alone; no goal)\n", kit / read);
    std::printf("pdfkit_size_vs_jpeg: %.3fx (goal <= 1.05x)\n", double(pdfBytes) / double(jpegBytes));
    return 0;
}

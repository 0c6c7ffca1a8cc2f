// Pictures that are not what their names promise: a FIFO (or anything but a regular
// file) is never opened for reading, a JPEG header claiming an absurd size and a JPEG
// cut short are missing pictures, for the layout and for the PDF kit alike.

#include "generator/dimensioni.h"
#include "platform/pdfkit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

QByteArray jpeg(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 90);
    return b;
}

// The same picture with its frame header claiming w x h.
QByteArray conDimensioni(QByteArray b, int w, int h)
{
    for (qsizetype i = 2; i + 9 < b.size(); ++i) {
        if (uchar(b[i]) == 0xFF && uchar(b[i + 1]) == 0xC0) {
            b[i + 5] = char(h >> 8);
            b[i + 6] = char(h & 0xFF);
            b[i + 7] = char(w >> 8);
            b[i + 8] = char(w & 0xFF);
            return b;
        }
    }
    return {};
}

} // namespace

class TestGuastiImmagini : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    QString scrivi(const QString& nome, const QByteArray& dati)
    {
        const QString p = dir.filePath(nome);
        QFile f(p);
        if (!f.open(QIODevice::WriteOnly) || f.write(dati) != dati.size())
            return {};
        return p;
    }

    // The id the kit gives the picture in a fresh document (0: missing).
    int idNelKit(const QString& file)
    {
        auto kit = pdfkit::makeHaruPdfKit();
        kit->setPAGE_PDFWidth(1150);
        kit->setPAGE_PDFHeight(1652);
        kit->setPAGE_PDFXRes(150);
        kit->setPAGE_PDFYRes(150);
        if (!kit->BeginDoc(dir.filePath(QStringLiteral("prova.pdf")), 0) || !kit->StartPage())
            return -1;
        const int id = kit->DrawBitmapFile(10, 10, 100, 100, file);
        kit->AbandonDoc();
        return id;
    }

private slots:
    void immagini_data()
    {
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QByteArray>("dati");
        QTest::addColumn<QSize>("dimensioni");
        const QByteArray buona = jpeg(40, 30);
        QTest::newRow("whole JPEG") << "buona.jpg" << buona << QSize(40, 30);
        QTest::newRow("20000 x 20000") << "enorme.jpg" << conDimensioni(buona, 20000, 20000) << QSize(0, 0);
        QTest::newRow("65535 x 65535") << "massima.jpg" << conDimensioni(buona, 65535, 65535) << QSize(0, 0);
        QTest::newRow("cut short") << "tronca.jpg" << buona.left(buona.size() * 6 / 10) << QSize(0, 0);
        QTest::newRow("header only") << "testata.jpg" << buona.left(200) << QSize(0, 0);
    }
    void immagini()
    {
        QFETCH(QString, nome);
        QFETCH(QByteArray, dati);
        QFETCH(QSize, dimensioni);
        QVERIFY(!dati.isEmpty());
        const QString p = scrivi(nome, dati);
        QVERIFY(!p.isEmpty());
        QCOMPARE(generator::DimensioniImmagine(p), dimensioni);
        const int id = idNelKit(p);
        QVERIFY(id >= 0);
        QCOMPARE(id > 0, !dimensioni.isEmpty());
    }

    // A FIFO under a picture's name: both answer that there is no picture. Nothing ever
    // writes into the FIFO, so a reading that waited for it would never return.
    void fifo()
    {
        const QString p = dir.filePath(QStringLiteral("fifo.jpg"));
        QVERIFY(::mkfifo(QFile::encodeName(p).constData(), 0600) == 0);
        QCOMPARE(generator::DimensioniImmagine(p), QSize(0, 0));
        QCOMPARE(idNelKit(p), 0);
        // A folder under the name too.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("cartella.jpg")));
        QCOMPARE(generator::DimensioniImmagine(dir.filePath(QStringLiteral("cartella.jpg"))), QSize(0, 0));
    }
};

QTEST_MAIN(TestGuastiImmagini)
#include "test_guasti_immagini.moc"

// Pictures that are not what their names promise: a FIFO (or anything but a regular
// file) is never opened for reading, a JPEG header claiming an absurd size and a JPEG
// cut short are missing pictures, for the layout and for the PDF kit alike; a JPEG
// claiming more than a page is left out of the catalogue pages.

#include "core/modulomain.h"
#include "core/ui/principale.h"
#include "generator/dimensioni.h"
#include "generator/generazione.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/pdfkit.h"
#include "support/esito_prova.h"
#include "support/fixture.h"
#include "support/scripted_seams.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

namespace {

QByteArray jpeg(int w, int h, bool grain = false)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    // Grain makes a picture of some hundred kilobytes, which the kit reads in parts.
    QRandomGenerator caso(7);
    for (int y = 0; grain && y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, caso.generate() & 0xFFFFFF);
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


// The pictures each page draws, from pdfimages -list: "page width height" per use.
QStringList immaginiDisegnate(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {QStringLiteral("pdfimages failed")};
    QStringList usi;
    for (const QString& riga : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n').mid(2)) {
        const QStringList c = riga.simplified().split(u' ');
        if (c.size() > 4)
            usi << c[0] + u' ' + c[3] + u' ' + c[4];
    }
    return usi;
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
        const QByteArray grande = jpeg(600, 450, true);
        QVERIFY(grande.size() > 96 * 1024);
        QTest::newRow("large JPEG") << "grande.jpg" << grande << QSize(600, 450);
        QTest::newRow("large JPEG cut short")
            << "grande_tronca.jpg" << grande.left(grande.size() - 2000) << QSize(0, 0);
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

    // A front picture whose header claims 8000 x 8000 (its data are those of a picture
    // of its honest size): the catalogue lays its block out and draws its page as for a
    // missing front picture, where at its claimed size it would cover the page. The
    // profile pictures of the block are still drawn.
    void fronteBugiardoNelCatalogo()
    {
        QTemporaryDir cartella;
        QVERIFY(!buildFixture(cartella, 12, true).isEmpty());
        ImpostaPercorsi(cartella.path());
        QVERIFY(QDir(cartella.path()).mkpath(QStringLiteral("STAMPE")));
        SeamsDiProva s;
        const QString pdf = cartella.path() + QStringLiteral("/STAMPE/CatalogoZT.PDF");
        const auto genera = [&] {
            QFile::remove(pdf);
            generator::Generazione g(pdfkit::makeHaruPdfKit());
            g.NomePDF = QStringLiteral("CatalogoZT.PDF");
            g.QuerySQL = consegne::catalogoQuerySQL();
            g.QuerySQL2 = consegne::catalogoQuerySQL2();
            g.QuerySQL_Trans = consegne::catalogoQuerySQL_Trans();
            g.GeneraDocumento();
            return QFileInfo(pdf).size() > 0;
        };
        QVERIFY(genera());
        const QStringList onesti = immaginiDisegnate(pdf);

        // The front picture of the first block of the first catalogue page.
        qint64 frontale = 0;
        int pagina = 0;
        QSize vera;
        {
            VO_VALORE(auto d, db::Database::open(PercorsoDB));
            QVERIFY(d);
            auto rs = d->openRecordset(QStringLiteral("SELECT TOP 1 FRONTALE, PAG, DIMFW, DIMFH FROM RISRICERCA "
                                                      "WHERE PAG > 0 AND DIMFW > 0 ORDER BY PAG, RIGA, POSBX"),
                                       db::dbOpenSnapshot);
            QVERIFY(rs && !rs->eof());
            frontale = rs->value(0).toLongLong();
            pagina = rs->value(1).toInt();
            vera = QSize(rs->value(2).toInt(), rs->value(3).toInt());
        }
        const QString uso = QStringLiteral("%1 %2 %3").arg(pagina).arg(vera.width()).arg(vera.height());
        QVERIFY2(onesti.contains(uso), qPrintable(uso + u' ' + onesti.join(u',')));
        const QString file = files::fileIn(PercorsoFront, QString::number(frontale) + QStringLiteral(".jpg"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bugiardo = conDimensioni(f.readAll(), 8000, 8000);
        f.close();
        QVERIFY(!bugiardo.isEmpty());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(bugiardo), bugiardo.size());
        f.close();
        QCOMPARE(generator::DimensioniImmagine(file), QSize(8000, 8000));
        QCOMPARE(generator::DimensioniSullaPagina(file), QSize(0, 0));

        QVERIFY(genera());
        if (const QString copia = qEnvironmentVariable("VOSTREL_KEEP_PDF"); !copia.isEmpty())
            QFile::copy(pdf, copia);
        const QStringList usi = immaginiDisegnate(pdf);
        QVERIFY2(!usi.join(u',').contains(QStringLiteral(" 8000 8000")), qPrintable(usi.join(u',')));
        // The front picture is drawn in none of its blocks; every other picture is.
        VO_VALORE(auto d, db::Database::open(PercorsoDB));
        QVERIFY(d);
        auto rs = d->openRecordset(QStringLiteral("SELECT PAG, RIGA, POSBX, DIMFW, DIMFH FROM RISRICERCA "
                                                  "WHERE PAG > 0 AND FRONTALE = %1")
                                       .arg(frontale),
                                   db::dbOpenSnapshot);
        QVERIFY(rs && !rs->eof());
        QSet<QString> blocchi;
        for (; !rs->eof(); rs->moveNext()) {
            blocchi.insert(rs->value(0).toString() + u' ' + rs->value(1).toString() + u' ' + rs->value(2).toString());
            QCOMPARE(QSize(rs->value(3).toInt(), rs->value(4).toInt()), QSize(0, 0));
        }
        QCOMPARE(usi.size(), onesti.size() - blocchi.size());
        QCOMPARE(s.avviatore.documenti.size(), 2);
    }
};

QTEST_MAIN(TestGuastiImmagini)
#include "test_guasti_immagini.moc"

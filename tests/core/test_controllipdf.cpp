#include "core/controllipdf.h"

#include "support/scripted_seams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// The checks in front of a new PDF: the earlier document deleted without forcing (text
// 22 when it stays), then a PDF reader (text 23 when there is none).
class TestControlliPdf : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        cartella.reset(new QTemporaryDir);
        QVERIFY(cartella->isValid());
        documento = cartella->filePath(QStringLiteral("RicercaZT.PDF"));
    }
    void cleanup()
    {
        QFile::setPermissions(documento, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        cartella.reset();
    }

    void nessunDocumento()
    {
        SeamsDiProva s;
        QVERIFY(controllipdf::eliminaDocumento(documento));
        QVERIFY(controllipdf::documentoEliminatoELettore(documento, kLettore));
        QCOMPARE(s.messaggi.numeri, QVector<int>{});
    }

    void documentoEliminato()
    {
        SeamsDiProva s;
        scrivi();
        QVERIFY(controllipdf::documentoEliminatoELettore(documento, kLettore));
        QVERIFY(!QFileInfo::exists(documento));
        QCOMPARE(s.messaggi.numeri, QVector<int>{});
    }

    // A read-only file is not forced: it stays, text 22, and the reader is not looked at.
    void solaLetturaResta()
    {
        SeamsDiProva s;
        scrivi();
        QVERIFY(QFile::setPermissions(documento, QFileDevice::ReadOwner));
        QVERIFY(!controllipdf::eliminaDocumento(documento));
        QVERIFY(!controllipdf::documentoEliminatoELettore(documento, QString()));
        QVERIFY(QFileInfo::exists(documento));
        QCOMPARE(s.messaggi.numeri, QVector<int>{22});
    }

    void cartellaResta()
    {
        SeamsDiProva s;
        QVERIFY(QDir().mkpath(documento + QStringLiteral("/x")));
        QVERIFY(!controllipdf::documentoEliminatoELettore(documento, kLettore));
        QVERIFY(QFileInfo(documento).isDir());
        QCOMPARE(s.messaggi.numeri, QVector<int>{22});
    }

    void collegamentoSenzaDestinazioneResta()
    {
        SeamsDiProva s;
        QVERIFY(QFile::link(cartella->filePath(QStringLiteral("altrove.pdf")), documento));
        QVERIFY(!controllipdf::documentoEliminatoELettore(documento, kLettore));
        QVERIFY(QFileInfo(documento).isSymLink());
        QCOMPARE(s.messaggi.numeri, QVector<int>{22});
    }

    // No reader: text 23, after the earlier document went; it is gone for good: no copy
    // of it stays, and the next start brings nothing back.
    void nessunLettore()
    {
        SeamsDiProva s;
        scrivi();
        QVERIFY(!controllipdf::documentoEliminatoELettore(documento, QString()));
        QVERIFY(!QFileInfo::exists(documento));
        QCOMPARE(s.messaggi.numeri, QVector<int>{23});
        const QDir::Filters tutti = QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        QCOMPARE(QDir(cartella->path()).entryList(tutti), QStringList());
        controllipdf::ripristinaInterrotti(cartella->path());
        QVERIFY(!QFileInfo::exists(documento));
    }

private:
    void scrivi()
    {
        QFile f(documento);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }

    const QString kLettore = QStringLiteral("/usr/bin/lettore-pdf");
    std::unique_ptr<QTemporaryDir> cartella;
    QString documento;
};

QTEST_MAIN(TestControlliPdf)
#include "test_controllipdf.moc"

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
        QCOMPARE(tutti(), QStringList());
        controllipdf::ripristinaInterrotti(cartella->path());
        QVERIFY(!QFileInfo::exists(documento));
    }

    // The commands that delete before they ask: Cancel leaves the document deleted for
    // good, nothing kept beside it; OK keeps it for the run that follows.
    void domandaDopoLEliminazione()
    {
        SeamsDiProva s;
        scrivi();
        s.messaggi.risposta(24, seams::Risposta::Annulla);
        QVERIFY(!controllipdf::documentoEliminatoLettoreEConferma(documento, kLettore));
        QVERIFY(!QFileInfo::exists(documento));
        QCOMPARE(tutti(), QStringList());
        controllipdf::ripristinaInterrotti(cartella->path());
        QCOMPARE(tutti(), QStringList());

        scrivi();
        s.messaggi.risposta(24, seams::Risposta::Ok);
        QVERIFY(controllipdf::documentoEliminatoLettoreEConferma(documento, kLettore));
        QVERIFY(!QFileInfo::exists(documento));
        QCOMPARE(tutti().size(), 1); // the copy a run would take
        QCOMPARE(s.messaggi.numeri, (QVector<int>{24, 24}));
    }

    // Where a command was when the program ended, and what the next start finds: the
    // document comes back only when a run was making its replacement.
    void allAvvio_data()
    {
        QTest::addColumn<bool>("corsa");      // the run had begun
        QTest::addColumn<bool>("nuovo");      // and saved the new document
        QTest::addColumn<QByteArray>("dopo"); // the document at the next start
        QTest::newRow("ended at the question") << false << false << QByteArray("<none>");
        QTest::newRow("ended during the run") << true << false << QByteArray("%PDF-1.4\n");
        QTest::newRow("ended after the save") << true << true << QByteArray("%PDF new");
    }
    void allAvvio()
    {
        QFETCH(bool, corsa);
        QFETCH(bool, nuovo);
        QFETCH(QByteArray, dopo);
        scrivi();
        QVERIFY(controllipdf::eliminaDocumento(documento));
        if (corsa)
            controllipdf::iniziaScrittura(documento);
        if (nuovo)
            scrivi("%PDF new");
        controllipdf::ripristinaInterrotti(cartella->path());
        QFile f(documento);
        QCOMPARE(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>"), dopo);
        QCOMPARE(tutti(), dopo == "<none>" ? QStringList() : QStringList{QStringLiteral("RicercaZT.PDF")});
    }

    // A run that fails puts the earlier document back, whether it failed before it took
    // the copy or after.
    void corsaFallita()
    {
        for (const bool presa : {false, true}) {
            scrivi();
            QVERIFY(controllipdf::eliminaDocumento(documento));
            if (presa)
                controllipdf::iniziaScrittura(documento);
            QVERIFY(controllipdf::ripristinaDocumento(documento));
            QCOMPARE(tutti(), QStringList{QStringLiteral("RicercaZT.PDF")});
        }
    }

private:
    void scrivi(const QByteArray& testo = "%PDF-1.4\n")
    {
        QFile f(documento);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(testo);
    }
    QStringList tutti() const
    {
        return QDir(cartella->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    const QString kLettore = QStringLiteral("/usr/bin/lettore-pdf");
    std::unique_ptr<QTemporaryDir> cartella;
    QString documento;
};

QTEST_MAIN(TestControlliPdf)
#include "test_controllipdf.moc"

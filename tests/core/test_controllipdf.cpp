#include "core/controllipdf.h"

#include "platform/files.h"
#include "support/scripted_seams.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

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

    // What else a folder can hold under the document's name stays as it is, text 22, and
    // nothing hidden is left beside it, then or after a start: a link to a file of the
    // user's (in any spelling of the name), a FIFO, and the name in two spellings.
    void altroAlPostoDelDocumento_data()
    {
        QTest::addColumn<QStringList>("voci");
        QTest::newRow("link") << QStringList{QStringLiteral("RicercaZT.PDF>mio.pdf")};
        QTest::newRow("link, other case") << QStringList{QStringLiteral("ricercazt.pdf>mio.pdf")};
        QTest::newRow("FIFO") << QStringList{QStringLiteral("RicercaZT.PDF|")};
        QTest::newRow("two spellings") << QStringList{QStringLiteral("ricercazt.pdf=%PDF a"),
                                                      QStringLiteral("RICERCAZT.PDF=%PDF b")};
    }
    void altroAlPostoDelDocumento()
    {
        QFETCH(QStringList, voci);
        SeamsDiProva s;
        QVERIFY(crea(QStringLiteral("mio.pdf=%PDF mine")));
        for (const QString& v : voci)
            QVERIFY(crea(v));
        const QStringList prima = stato();
        QVERIFY(!controllipdf::documentoEliminatoELettore(percorsoProgramma(), kLettore));
        QCOMPARE(s.messaggi.numeri, QVector<int>{22});
        QCOMPARE(stato(), prima);
        controllipdf::ripristinaInterrotti(cartella->path());
        QCOMPARE(stato(), prima);
    }

    // The earlier document as a shop's folder can hold it (in another case, as copied
    // from a system that ignores case; with a link or a FIFO of the user's under the
    // names of our copies), through each end of a run, then a start: the user's file is
    // back as it was under its own name, or replaced by the new document; what stood
    // under our copies' names is untouched; nothing hidden of ours stays.
    void precedenteAttraversoLaCorsa_data()
    {
        QTest::addColumn<QString>("programma"); // the name the program writes
        QTest::addColumn<QString>("nome");      // the earlier document's name on disk
        QTest::addColumn<QStringList>("altro"); // what else the folder holds
        QTest::addColumn<QString>("fine");      // how the run ends

        const QString zt = QStringLiteral("RicercaZT.PDF");
        const QStringList nulla;
        const QStringList fifo{QStringLiteral(".RicercaZT.PDF.vostrel-eliminato|"),
                               QStringLiteral(".RicercaZT.PDF.vostrel-precedente|")};
        const QStringList link{QStringLiteral(".RicercaZT.PDF.vostrel-eliminato>mio.pdf"),
                               QStringLiteral(".RicercaZT.PDF.vostrel-precedente>mio.pdf"),
                               QStringLiteral("mio.pdf=%PDF mine")};
        const QStringList fifoMinuscolo{QStringLiteral(".ricercazt.pdf.vostrel-eliminato|")};
        struct Caso {
            const char* riga;
            QString programma, nome;
            QStringList altro;
        };
        const Caso casi[] = {
            {"lower case", zt, QStringLiteral("ricercazt.pdf"), nulla},
            {"upper case", zt, QStringLiteral("RICERCAZT.PDF"), nulla},
            {"FIFOs as our copies", zt, zt, fifo},
            {"links as our copies", zt, zt, link},
            {"lower case, a FIFO as its copy", zt, QStringLiteral("ricercazt.pdf"), fifoMinuscolo},
            {"accessories, lower case", QStringLiteral("VedozedadaG.pdf"), QStringLiteral("vedozedadag.pdf"), nulla},
        };
        for (const Caso& c : casi)
            for (const char* fine : {"failed", "killed", "killed after the save", "succeeded"})
                QTest::addRow("%s, %s", c.riga, fine) << c.programma << c.nome << c.altro << QString::fromLatin1(fine);
    }
    void precedenteAttraversoLaCorsa()
    {
        QFETCH(QString, programma);
        QFETCH(QString, nome);
        QFETCH(QStringList, altro);
        QFETCH(QString, fine);
        SeamsDiProva s;
        for (const QString& v : altro)
            QVERIFY(crea(v));
        const QStringList altroPrima = stato();
        QVERIFY(crea(nome + QStringLiteral("=%PDF earlier")));
        const QStringList prima = stato();

        // The command deletes what the program's name finds, whatever its case ...
        QVERIFY(controllipdf::documentoEliminatoELettore(percorsoProgramma(programma), kLettore));
        QVERIFY(s.messaggi.numeri.isEmpty());
        QVERIFY(!QFileInfo::exists(cartella->filePath(nome)));
        // ... and the run, which looks the name up again, finds it free.
        const QString corsa = percorsoProgramma(programma);
        QCOMPARE(QFileInfo(corsa).fileName(), programma);
        controllipdf::iniziaScrittura(corsa);

        QStringList dopo = prima;
        if (fine == QLatin1String("failed")) {
            QVERIFY(controllipdf::ripristinaDocumento(corsa));
            QCOMPARE(stato(), prima);
        } else if (fine != QLatin1String("killed")) {
            QVERIFY(crea(programma + QStringLiteral("=%PDF new")));
            dopo = altroPrima;
            dopo << programma + QStringLiteral("=%PDF new");
            dopo.sort();
            if (fine == QLatin1String("succeeded")) {
                controllipdf::scartaPrecedente(corsa);
                QCOMPARE(stato(), dopo); // dropped at once, not at the next start
            }
        }
        controllipdf::ripristinaInterrotti(cartella->path());
        QCOMPARE(stato(), dopo);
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
    // The program's path of the document as a caller builds it: the folder's own
    // spelling of the name when it holds one.
    QString percorsoProgramma(const QString& nome = QStringLiteral("RicercaZT.PDF")) const
    {
        return files::fileIn(cartella->path(), nome);
    }
    // "name=content" a file, "name>target" a symbolic link, "name|" a FIFO.
    bool crea(const QString& voce)
    {
        const QString p = cartella->filePath(voce.section(QRegularExpression(QStringLiteral("[=>|]")), 0, 0));
        if (voce.endsWith(QLatin1Char('|')))
            return ::mkfifo(QFile::encodeName(p).constData(), 0600) == 0;
        const qsizetype link = voce.indexOf(QLatin1Char('>'));
        if (link > 0 && !voce.contains(QLatin1Char('=')))
            return QFile::link(voce.mid(link + 1), p);
        QFile f(p);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate)
               && f.write(voce.section(QLatin1Char('='), 1).toUtf8()) >= 0;
    }
    // Every entry of the folder written back the way crea() takes it, in order.
    QStringList stato() const
    {
        QStringList r;
        const QDir d(cartella->path());
        for (const QString& n : d.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QByteArray p = QFile::encodeName(d.filePath(n));
            struct stat st;
            if (::lstat(p.constData(), &st) != 0)
                r << n + QStringLiteral("?");
            else if (S_ISLNK(st.st_mode))
                r << n + QStringLiteral(">") + QFile::symLinkTarget(d.filePath(n)).section(QLatin1Char('/'), -1);
            else if (S_ISFIFO(st.st_mode))
                r << n + QStringLiteral("|");
            else {
                QFile f(d.filePath(n));
                r << n + QStringLiteral("=") + QString::fromUtf8(f.open(QIODevice::ReadOnly) ? f.readAll() : "?");
            }
        }
        r.sort();
        return r;
    }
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

// The personal list while another program holds the catalogue, under a real X server
// with a window manager (Xvfb, openbox, xdotool): a hook number typed then waits for the
// lock with the window's events running (the program answers meanwhile), and a key
// typed during the wait reaches the box once the lock is let go: "77" is shown and
// stored. When the wait runs out instead, the key typed meanwhile reaches the box before
// the fault's message is shown (the message would take it). Skipped where those programs
// are missing.
//
// The test starts the X server and the window manager, then runs itself with "--lista"
// on that display as the program would run: the main window with the personal list of
// one entry and its hook number box focused; each line read on standard input is a
// command, answered on standard output, and the wait's start and end are said.

#include "core/modulomain.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "core/ui/seams_ui.h"
#include "core/ui/tastoinvio.h"
#include "finestre_programma.h"
#include "personal_list/ui/listapers.h"
#include "platform/carattere.h"
#include "platform/engine.h"
#include "platform/engine_attesa.h"
#include "platform/shell.h"
#include "support/blocco.h"
#include "support/esito_prova.h"
#include "support/fixture.h"
#include "support/server_x.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

void dici(const QString& riga)
{
    std::printf("%s\n", qPrintable(riga));
    std::fflush(stdout);
}

QString codiceSalvato()
{
    VO_VALORE_O(auto d, db::Database::open(PercorsoDB), {});
    auto rs = d ? d->openRecordset(QStringLiteral("SELECT CODICE FROM LISTA"), db::dbOpenSnapshot) : nullptr;
    return rs && !rs->eof() ? rs->value(0).toString() : QStringLiteral("?");
}

int lista(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaro02"));
    QApplication::setFont(caratteri::finestra(8.25));
    tastoinvio::installa();
    seams::installaProduzione();
    shell::setPdfReaderOverride(QStringLiteral("/usr/bin/lettore-pdf"));
    QTemporaryDir dir;
    const QString cartella = buildFixture(dir, 30, false);
    if (cartella.isEmpty())
        return 3;
    {
        VO_VALORE_O(auto d, db::Database::open(fixtureDatabase(cartella)), {});
        if (!d
            || !d->execute(QStringLiteral("INSERT INTO LISTA ( PROFILO, MARCA, IDCATEGORIACAT, SELEZIONATO ) "
                                          "VALUES ( 'X1', 'Fiat', 1, 0 )")))
            return 5;
    }
    registraFinestreProgramma();
    if (!Main(cartella))
        return 4;
    // The wait ends when the test lets the lock go.
    db::setOtherProgramLockWait(120000);
    db::setOtherProgramWaitNotice(
        [](bool attende) { dici(attende ? QStringLiteral("ATTESA") : QStringLiteral("FINE")); });

    Principale* p = Principale::istanza();
    QTimer::singleShot(300, p, [p] {
        finestre::mostraFiglia(QString::fromLatin1(finestre::ListaPers));
        auto* w = qobject_cast<ListaPers*>(finestre::figlia(QString::fromLatin1(finestre::ListaPers)));
        QLineEdit* box = w && !w->CMag.isEmpty() ? w->CMag[0] : nullptr;
        if (box)
            box->setFocus(Qt::OtherFocusReason);
        dici(QStringLiteral("PRONTO 0x%1 %2 %3").arg(p->winId(), 0, 16).arg(box ? 1 : 0).arg(PercorsoDB));
    });
    QSocketNotifier comandi(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&comandi, &QSocketNotifier::activated, p, [&comandi] {
        char riga[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, riga, sizeof riga - 1);
        if (n <= 0) {
            comandi.setEnabled(false);
            return;
        }
        for (const QString& comando : QString::fromLatin1(riga, int(n)).split(u'\n', Qt::SkipEmptyParts)) {
            if (comando == QLatin1String("PING")) {
                dici(QStringLiteral("PONG"));
            } else if (comando == QLatin1String("TESTO")) {
                const auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                dici(QStringLiteral("TESTO %1 [%2]")
                         .arg(box ? box->objectName() : QStringLiteral("-"), box ? box->text() : QString()));
            } else if (comando == QLatin1String("SCADI")) {
                // The wait for the lock runs out now.
                db::setOtherProgramLockWait(0);
            } else if (comando == QLatin1String("MESSAGGIO")) {
                // The message on screen (if any) and the hook number box's text.
                auto* w = qobject_cast<ListaPers*>(finestre::figlia(QString::fromLatin1(finestre::ListaPers)));
                const QWidget* m = QApplication::activeModalWidget();
                dici(QStringLiteral("MESSAGGIO %1 [%2]")
                         .arg(m ? QString::fromLatin1(m->metaObject()->className()) : QStringLiteral("-"),
                              w && !w->CMag.isEmpty() ? w->CMag[0]->text() : QString()));
            } else if (comando == QLatin1String("CHIUDI")) {
                if (QWidget* m = QApplication::activeModalWidget())
                    m->close();
            } else if (comando == QLatin1String("CODICE")) {
                db::setOtherProgramLockWait(120000);
                dici(QStringLiteral("CODICE [%1]").arg(codiceSalvato()));
            }
        }
    });
    return app.exec();
}

} // namespace

class TestAttesaX : public QObject {
    Q_OBJECT

    ServerX server;
    ProgrammaX programma;

    QString x(const QStringList& a) { return server.esegui(QStringLiteral("xdotool"), a); }


    void scrivi(const char* tasti)
    {
        x({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QString::fromLatin1(tasti)});
    }

    // The focused box's name and text, once the box shows `atteso` (or as it is after a
    // generous while).
    QString testo(const QString& atteso)
    {
        QString visto;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            programma.scrivi("TESTO\n");
            const auto m = programma.attendi(QStringLiteral("^TESTO (\\S+) \\[(.*)\\]$"));
            if (!m.hasMatch())
                return QStringLiteral("(no answer)");
            visto = m.captured(1) + u' ' + m.captured(2);
            if (visto == atteso)
                break;
            QTest::qWait(100);
        }
        return visto;
    }

    QString codice()
    {
        programma.scrivi("CODICE\n");
        return programma.attendi(QStringLiteral("^CODICE \\[(.*)\\]$")).captured(1);
    }

private slots:
    void initTestCase()
    {
        VO_AVVIA_SERVER_X(server, QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xdotool"),
                          QStringLiteral("xwininfo"), QStringLiteral("xprop"));
    }

    void cleanupTestCase() { programma.ferma(); }

    void tastiDuranteLAttesa()
    {
        QVERIFY(programma.avvia(server, QStringLiteral("--lista")));
        const auto pronto = programma.attendi(QStringLiteral("^PRONTO (0x[0-9a-f]+) (\\d) (.+)$"));
        QVERIFY2(pronto.hasMatch(), qPrintable(programma.uscita));
        QCOMPARE(pronto.captured(2), QStringLiteral("1"));
        const QString principale = QString::number(pronto.captured(1).toULongLong(nullptr, 16));
        const QString percorso = pronto.captured(3);
        QTRY_VERIFY_WITH_TIMEOUT(x({QStringLiteral("getwindowfocus")}).trimmed() == principale, 20000);

        // The lock let go during the wait: both keys reach the box, and "77" is stored.
        {
            BloccoEsterno blocco(percorso);
            QVERIFY(blocco.attivo());
            scrivi("7");
            QVERIFY2(programma.attendi(QStringLiteral("^ATTESA$")).hasMatch(), qPrintable(programma.uscita));
            programma.scrivi("PING\n");
            QVERIFY2(programma.attendi(QStringLiteral("^PONG$")).hasMatch(),
                     "the program does not answer during the wait");
            scrivi("7");
            blocco.rilascia();
            QVERIFY(programma.attendi(QStringLiteral("^FINE$")).hasMatch());
        }
        QCOMPARE(testo(QStringLiteral("CMag 77")), QStringLiteral("CMag 77"));
        QCOMPARE(codice(), QStringLiteral("77"));

        // The wait runs out while the lock is held: the key typed during it is in the box
        // when the fault's message shows, and stays there once the message is closed.
        {
            BloccoEsterno blocco(percorso);
            QVERIFY(blocco.attivo());
            scrivi("5");
            QVERIFY2(programma.attendi(QStringLiteral("^ATTESA$")).hasMatch(), qPrintable(programma.uscita));
            scrivi("5");
            programma.scrivi("SCADI\n");
            QVERIFY(programma.attendi(QStringLiteral("^FINE$")).hasMatch());
            QString messaggio;
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < 20000) {
                programma.scrivi("MESSAGGIO\n");
                const auto m = programma.attendi(QStringLiteral("^MESSAGGIO (\\S+) \\[(.*)\\]$"));
                QVERIFY2(m.hasMatch(), qPrintable(programma.uscita));
                messaggio = m.captured(1) + u' ' + m.captured(2);
                if (m.captured(1) != QLatin1String("-"))
                    break;
                QTest::qWait(100);
            }
            QCOMPARE(messaggio, QStringLiteral("QMessageBox 7755"));
            programma.scrivi("CHIUDI\n");
            QCOMPARE(testo(QStringLiteral("CMag 7755")), QStringLiteral("CMag 7755"));
        }
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--lista") == 0)
        return lista(argc, argv);
    QCoreApplication app(argc, argv);
    TestAttesaX t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_attesa_x.moc"

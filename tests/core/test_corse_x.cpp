// The windows that run a whole job on showing, under a real X server with a window
// manager (Xvfb, openbox, xdotool): after the accessories catalogue, the one-machine
// catalogue and the key-label sheet, keys typed at once reach the box that had the
// focus before; and a dialog opens at the same place, centred on the main window, on
// its first and its second showing. While a run waits for its thread (the generator's,
// held in its data stage), keys, a click and the window manager's close reach no
// window: the run's events answer the window manager's ping, but the user's input waits
// for the run's end. Skipped where those programs are missing.
//
// The test starts the X server and the window manager, then runs itself with "--corse"
// on that display as the program would run: the main window with the accessory search
// and its code box focused; each line read on standard input is a command (a run, a
// dialog, or a question about the focused box), answered on standard output.

#include "accessories/ui/scduplicatrice.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "core/ui/seams_ui.h"
#include "core/ui/tastoinvio.h"
#include "finestre_programma.h"
#include "generator/generazione.h"
#include "generator/ui/genera.h"
#include "personal_list/ui/etichette.h"
#include "personal_list/ui/generabindellini.h"
#include "platform/carattere.h"
#include "platform/shell.h"
#include "support/fixture.h"
#include "support/ping_x.h"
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

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <unistd.h>

namespace {

void dici(const QString& riga)
{
    std::printf("%s\n", qPrintable(riga));
    std::fflush(stdout);
}

// The generator's run held in its data stage (ATTESA) until the test lets it go (VIA);
// the user's input that reaches a widget meanwhile is counted and said.
struct Attesa {
    std::mutex mutex;
    std::condition_variable lasciata;
    bool via = false;
    bool inCorso = false;
    int ingressi = 0;
};
Attesa& attesa()
{
    static Attesa a;
    return a;
}

class Ingressi : public QObject {
protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::Close:
            if (attesa().inCorso && o->isWidgetType()) {
                ++attesa().ingressi;
                dici(QStringLiteral("INGRESSO %1 %2").arg(int(e->type())).arg(o->objectName()));
            }
            break;
        default:
            break;
        }
        return false;
    }
};

// One command of the test, run from the event loop.
void esegui(const QString& comando)
{
    if (comando == QLatin1String("ATTESA")) {
        auto* g = qobject_cast<Genera*>(finestre::genera());
        if (!g) {
            dici(QStringLiteral("FINE ATTESA -1"));
            return;
        }
        g->generazione().stadi.PreparaDatiCatalogo = [g](generator::Generazione& run) {
            attesa().inCorso = true;
            dici(QStringLiteral("IN ATTESA 0x%1").arg(g->winId(), 0, 16));
            generator::AParte(run, [] {
                std::unique_lock<std::mutex> l(attesa().mutex);
                attesa().lasciata.wait(l, [] { return attesa().via; });
            });
            attesa().inCorso = false;
            return false;
        };
        g->NomePDF = QStringLiteral("Attesa.PDF");
        g->OpenForm(0);
        g->generazione().stadi = generator::Stadi::predefiniti();
        dici(QStringLiteral("FINE ATTESA %1").arg(attesa().ingressi));
        return;
    }
    if (comando == QLatin1String("VIA")) {
        {
            const std::lock_guard<std::mutex> l(attesa().mutex);
            attesa().via = true;
        }
        attesa().lasciata.notify_all();
        return;
    }
    if (comando == QLatin1String("TESTO")) {
        QCoreApplication::processEvents();
        const auto* box = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        dici(QStringLiteral("TESTO %1 [%2]")
                 .arg(box ? box->objectName() : QStringLiteral("-"), box ? box->text() : QString()));
        return;
    }
    if (comando == QLatin1String("INFO")) {
        QDialog* d = finestre::modale(QString::fromLatin1(finestre::Info));
        auto* controllo = new QTimer(d);
        controllo->setInterval(50);
        QObject::connect(controllo, &QTimer::timeout, d, [d, controllo] {
            if (!d->isVisible() || QApplication::activeWindow() != d)
                return;
            controllo->stop();
            dici(QStringLiteral("DIALOGO 0x%1").arg(d->winId(), 0, 16));
            controllo->deleteLater();
        });
        controllo->start();
        finestre::eseguiModale(d);
        dici(QStringLiteral("CHIUSO"));
        return;
    }
    if (comando == QLatin1String("ACC") || comando == QLatin1String("MAC")) {
        FrmStampaAccessoriBase* f = finestre::stampaAccessori();
        f->SQL = comando == QLatin1String("ACC") ? consegne::accessoriSQL() : sqlCatalogoDuplicatrice(1);
        f->CatalogueType = comando == QLatin1String("ACC") ? 0 : 1;
        f->mostraModale();
    } else if (comando == QLatin1String("BIN")) {
        etichette::generaBindellini()->mostraModale();
    }
    dici(QStringLiteral("FINE ") + comando);
}

int corse(int argc, char** argv)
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
    registraFinestreProgramma();
    if (!Main(cartella))
        return 4;
    Ingressi ingressi;
    app.installEventFilter(&ingressi);
    Principale* p = Principale::istanza();
    QTimer::singleShot(300, p, [p] {
        finestre::mostraFiglia(QString::fromLatin1(finestre::RicercaAccessori));
        auto* codice = finestre::ricercaAccessori()->findChild<QLineEdit*>(QStringLiteral("Codice"));
        if (codice)
            codice->setFocus(Qt::OtherFocusReason);
        dici(QStringLiteral("PRONTO 0x%1 %2").arg(p->winId(), 0, 16).arg(codice ? 1 : 0));
    });
    QSocketNotifier comandi(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&comandi, &QSocketNotifier::activated, p, [&comandi] {
        char riga[64] = {};
        const ssize_t n = ::read(STDIN_FILENO, riga, sizeof riga - 1);
        if (n <= 0) {
            comandi.setEnabled(false);
            return;
        }
        const QString comando = QString::fromLatin1(riga, int(n)).trimmed();
        // Outside this handler: a modal run inside it would hold the notifier.
        QTimer::singleShot(0, qApp, [comando] { esegui(comando); });
    });
    return app.exec();
}

} // namespace

class TestCorseX : public QObject {
    Q_OBJECT

    ServerX server;
    ProgrammaX programma;

    QString x(const QStringList& a, const QString& prog = QStringLiteral("xdotool")) { return server.esegui(prog, a); }


    // The client area of window `w` on the screen.
    QRect area(const QString& w)
    {
        const QString info = x({QStringLiteral("-id"), w}, QStringLiteral("xwininfo"));
        const auto n = [&info](const char* campo) {
            return QRegularExpression(QString::fromLatin1(campo) + QStringLiteral(":\\s+(-?\\d+)"))
                .match(info)
                .captured(1)
                .toInt();
        };
        return QRect(n("Absolute upper-left X"), n("Absolute upper-left Y"), n("Width"), n("Height"));
    }

    // Types `tasti` where the keyboard is and waits until the focused box shows them.
    bool scriviEVedi(const QString& tasti, QString* visto)
    {
        x({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), tasti});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 20000) {
            programma.scrivi("TESTO\n");
            const auto m = programma.attendi(QStringLiteral("^TESTO (\\S+) \\[(.*)\\]$"));
            if (!m.hasMatch())
                return false;
            *visto = m.captured(1) + u' ' + m.captured(2);
            if (m.captured(1) == QLatin1String("Codice") && m.captured(2).endsWith(tasti, Qt::CaseInsensitive))
                return true;
            QTest::qWait(200);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        VO_AVVIA_SERVER_X(server, QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xdotool"),
                          QStringLiteral("xwininfo"), QStringLiteral("xprop"));
    }

    void cleanupTestCase() { programma.ferma(); }

    void tastieraDopoLeCorseEDialogoAlCentro()
    {
        QVERIFY(programma.avvia(server, QStringLiteral("--corse")));
        const auto pronto = programma.attendi(QStringLiteral("^PRONTO (0x[0-9a-f]+) (\\d)$"));
        QVERIFY2(pronto.hasMatch(), qPrintable(programma.uscita));
        QCOMPARE(pronto.captured(2), QStringLiteral("1"));
        const QString principale = QString::number(pronto.captured(1).toULongLong(nullptr, 16));
        const auto focoPrincipale = [&] { return x({QStringLiteral("getwindowfocus")}).trimmed() == principale; };
        QTRY_VERIFY_WITH_TIMEOUT(focoPrincipale(), 20000);
        QString visto;
        QVERIFY2(scriviEVedi(QStringLiteral("a0"), &visto), qPrintable(visto));

        // After each run, once the window manager has given the main window back its
        // focus, the keys reach the box that had it.
        int n = 0;
        for (const char* corsa : {"ACC", "MAC", "BIN"}) {
            programma.scrivi(QByteArray(corsa) + '\n');
            QVERIFY2(programma.attendi(QStringLiteral("^FINE %1$").arg(QLatin1String(corsa))).hasMatch(), corsa);
            QTRY_VERIFY_WITH_TIMEOUT(focoPrincipale(), 20000);
            QVERIFY2(scriviEVedi(QStringLiteral("k%1").arg(++n), &visto),
                     qPrintable(QLatin1String(corsa) + QStringLiteral(": the box shows ") + visto));
        }

        // A dialog opens in the same place both times, its client area centred on the
        // main window's.
        QRect posti[2];
        for (QRect& posto : posti) {
            programma.scrivi("INFO\n");
            const auto d = programma.attendi(QStringLiteral("^DIALOGO (0x[0-9a-f]+)$"));
            QVERIFY2(d.hasMatch(), qPrintable(programma.uscita));
            posto = area(QString::number(d.captured(1).toULongLong(nullptr, 16)));
            x({QStringLiteral("key"), QStringLiteral("Escape")});
            QVERIFY(programma.attendi(QStringLiteral("^CHIUSO$")).hasMatch());
        }
        QCOMPARE(posti[0], posti[1]);
        const QRect p = area(principale);
        QVERIFY2(qAbs(posti[0].center().x() - p.center().x()) <= 1 && qAbs(posti[0].center().y() - p.center().y()) <= 1,
                 qPrintable(QStringLiteral("dialog at %1,%2 %3x%4, main window at %5,%6 %7x%8")
                                .arg(posti[0].x())
                                .arg(posti[0].y())
                                .arg(posti[0].width())
                                .arg(posti[0].height())
                                .arg(p.x())
                                .arg(p.y())
                                .arg(p.width())
                                .arg(p.height())));
    }

    // Keys, Escape, a click and the window manager's close sent to the generator's
    // window while its run waits for a thread: once the window manager's ping sent
    // after them is answered, the program has taken each of them off its queue, and none
    // has reached a window.
    void nessunIngressoDuranteLAttesa()
    {
        programma.ferma();
        programma.uscita.clear();
        QVERIFY(programma.avvia(server, QStringLiteral("--corse")));
        const auto pronto = programma.attendi(QStringLiteral("^PRONTO (0x[0-9a-f]+) (\\d)$"));
        QVERIFY2(pronto.hasMatch(), qPrintable(programma.uscita));
        const auto principale = xcb_window_t(pronto.captured(1).toULongLong(nullptr, 16));
        PingX ping;
        QVERIFY(ping.apri(server.env.value(QStringLiteral("DISPLAY")).toLocal8Bit()));

        programma.scrivi("ATTESA\n");
        const auto inAttesa = programma.attendi(QStringLiteral("^IN ATTESA (0x[0-9a-f]+)$"));
        QVERIFY2(inAttesa.hasMatch(), qPrintable(programma.uscita));
        const QString finestra = QString::number(inAttesa.captured(1).toULongLong(nullptr, 16));
        QTRY_VERIFY_WITH_TIMEOUT(x({QStringLiteral("getwindowfocus")}).trimmed() == finestra, 20000);
        x({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral("abc")});
        x({QStringLiteral("key"), QStringLiteral("Escape")});
        x({QStringLiteral("mousemove"), QStringLiteral("--window"), finestra, QStringLiteral("20"),
           QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1")});
        x({QStringLiteral("key"), QStringLiteral("alt+F4")}); // openbox's close
        QVERIFY(ping.pinga(principale));
        programma.scrivi("VIA\n");
        const auto fine = programma.attendi(QStringLiteral("^FINE ATTESA (-?\\d+)$"));
        QVERIFY2(fine.hasMatch(), qPrintable(programma.uscita));
        QCOMPARE(fine.captured(1), QStringLiteral("0"));
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--corse") == 0)
        return corse(argc, argv);
    QCoreApplication app(argc, argv);
    TestCorseX t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_corse_x.moc"

// How long the program leaves the window manager's ping unanswered under a real X server
// (Xvfb, openbox): the program runs on that display with its own windows, and an X client
// of ours sends `_NET_WM_PING` to its main window every 10 ms, the way a window manager
// does, and times each reply on the root window. Cases: the complete catalogue of the
// profiles (menu, print-layout dialog, run window), a CATALOGUE run of the personal list of
// 15,000 entries (its button and run window), the key labels of those entries (the
// competitor choice, the margins and the label sheet's run window), and a hook number typed into the list while
// another program holds the catalogue (the wait set to 2 s instead of the program's 10;
// the window runs its events the same way throughout; the wait runs out, and the
// program's message 1001, busy, is printed as it would be shown). Each case runs three times; the
// worst reply of each run and their median are printed beside the goal of 0.2 s.
// bench_finestra measures the same without a display (its event loop's longest gap).
//
//   bench_ping [profiles] [folder]   (a folder is kept and reused when given)
//
// BENCH_CASI=COMPLETO,ETICHETTE runs only the cases named by their commands (COMPLETO,
// LISTA, ETICHETTE, BLOCCO); the list is made from the complete catalogue's work table,
// which a kept folder keeps.
//
// With BENCH_TRACCIA set, on standard error: every ping answered after more than 0.1 s,
// and every statement the program's window thread starts, on one clock, to find what
// holds the window.
//
// Skipped, saying why, where Xvfb or openbox is missing.

#include "core/modulomain.h"
#include "core/seams.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "core/ui/seams_ui.h"
#include "core/ui/tastoinvio.h"
#include "finestra_comune.h"
#include "finestre_programma.h"
#include "personal_list/ui/comparativi.h"
#include "personal_list/ui/etichette.h"
#include "personal_list/ui/listapers.h"
#include "personal_list/ui/margini.h"
#include "platform/carattere.h"
#include "platform/engine.h"
#include "platform/engine_attesa.h"
#include "platform/shell.h"
#include "support/blocco.h"
#include "support/ping_x.h"
#include "support/server_x.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Orologio = std::chrono::steady_clock;

const bool traccia = qEnvironmentVariableIsSet("BENCH_TRACCIA");

// Seconds on the clock every process of the machine shares.
double secondi(Orologio::time_point t) { return std::chrono::duration<double>(t.time_since_epoch()).count(); }

// ---- The program, on the X server's display ------------------------------------------

void dici(const QString& riga)
{
    std::printf("%s\n", qPrintable(riga));
    std::fflush(stdout);
}

// Every question answered as a user going on would (OK, Yes), every message said on
// standard output, so that nothing waits for a person.
class MessaggiBanco : public seams::Messaggi {
public:
    void messaggio(int numero, seams::Icona) override { dici(QStringLiteral("MESSAGGIO %1").arg(numero)); }
    seams::Risposta domanda(int numero, seams::Pulsanti pulsanti, seams::Icona) override
    {
        dici(QStringLiteral("DOMANDA %1").arg(numero));
        return pulsanti == seams::Pulsanti::SiNo ? seams::Risposta::Si : seams::Risposta::Ok;
    }
};

ListaPers* listaPers() { return qobject_cast<ListaPers*>(finestre::figlia(QString::fromLatin1(finestre::ListaPers))); }

// The print-layout dialog's "next" button once it is on screen.
QAbstractButton* avantiVisibile()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        auto* b = w->isVisible() ? w->findChild<QAbstractButton*>(QStringLiteral("cmdAvanti")) : nullptr;
        if (b && b->isVisible())
            return b;
    }
    return nullptr;
}

// One command of the benchmark; each ends by saying FINE and its name.
void esegui(const QString& comando)
{
    Principale* p = Principale::istanza();
    if (comando == QLatin1String("COMPLETO")) {
        // The menu's complete catalogue; its print-layout dialog is passed with "next" as
        // soon as it shows.
        auto* avanti = new QTimer(p);
        QObject::connect(avanti, &QTimer::timeout, p, [avanti] {
            if (QAbstractButton* b = avantiVisibile()) {
                avanti->stop();
                avanti->deleteLater();
                dici(QStringLiteral("AVANTI"));
                b->click();
            }
        });
        avanti->start(20);
        p->MGenera->trigger();
    } else if (comando == QLatin1String("APRILISTA")) {
        const int voci = banco::preparaLista(PercorsoDB);
        finestre::mostraFiglia(QString::fromLatin1(finestre::ListaPers));
        dici(QStringLiteral("VOCI %1").arg(voci));
    } else if (comando == QLatin1String("LISTA")) {
        if (ListaPers* w = listaPers())
            w->PStampa->click();
    } else if (comando == QLatin1String("ETICHETTE")) {
        // The list's key labels, as a user makes them: two firms ticked in the
        // competitor choice, margins of 10 and 5 mm, "print"; the sheet's run follows.
        ListaPers* w = listaPers();
        auto* scelta = qobject_cast<Comparativi*>(finestre::modale(QString::fromLatin1(listapers::Comparativi)));
        auto* margini = qobject_cast<Margini*>(finestre::modale(QString::fromLatin1(etichette::Margini)));
        if (!w || !scelta || !margini) {
            dici(QStringLiteral("FINE ETICHETTE (no personal list or label dialogs)"));
            return;
        }
        // One timer per dialog: each button opens the next dialog inside its click.
        auto* stampa = new QTimer(p);
        QObject::connect(stampa, &QTimer::timeout, p, [stampa, margini] {
            if (!margini->isVisible())
                return;
            stampa->stop();
            stampa->deleteLater();
            margini->MargineSx->setText(QStringLiteral("10"));
            margini->MargineSup->setText(QStringLiteral("5"));
            dici(QStringLiteral("AVANTI"));
            margini->PStampa->click();
        });
        auto* avanti = new QTimer(p);
        QObject::connect(avanti, &QTimer::timeout, p, [avanti, stampa, scelta] {
            if (!scelta->isVisible())
                return;
            avanti->stop();
            avanti->deleteLater();
            for (int i = 0; i < scelta->LComp->count(); ++i) {
                QListWidgetItem* voce = scelta->LComp->item(i);
                const bool scelta2 = voce->text() == QLatin1String("SILCA") || voce->text() == QLatin1String("J M A");
                voce->setCheckState(scelta2 ? Qt::Checked : Qt::Unchecked);
            }
            stampa->start(20);
            scelta->PAvanti->click();
        });
        avanti->start(20);
        w->PBindellini->click();
    } else if (comando == QLatin1String("BLOCCO")) {
        // A hook number typed while another program holds the catalogue; a wait that ran
        // out makes the statements of the next second fail at once, so the lock is taken
        // 1.5 s before.
        ListaPers* w = listaPers();
        auto blocco = std::make_shared<BloccoEsterno>(PercorsoDB);
        db::setOtherProgramLockWait(2000);
        if (!w || w->CMag.isEmpty() || !blocco->attivo()) {
            dici(QStringLiteral("FINE BLOCCO (no lock held or no hook number box)"));
            return;
        }
        QTimer::singleShot(1500, p, [w, blocco] {
            w->CMag[0]->setFocus(Qt::OtherFocusReason);
            w->CMag[0]->insert(QStringLiteral("7"));
            blocco->rilascia();
            dici(QStringLiteral("FINE BLOCCO"));
        });
        return;
    } else if (comando == QLatin1String("ESCI")) {
        QCoreApplication::quit();
        return;
    }
    dici(QStringLiteral("FINE %1").arg(comando));
}

int programma(int argc, char** argv, const QString& cartella)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaro02"));
    QApplication::setFont(caratteri::finestra(8.25));
    tastoinvio::installa();
    seams::installaProduzione();
    MessaggiBanco messaggi;
    seams::installa(&messaggi);
    // The document is handed to a reader that shows nothing.
    shell::setPdfReaderOverride(QStringLiteral("/usr/bin/true"));
    registraFinestreProgramma();
    if (!Main(cartella))
        return 4;
    if (traccia) {
        const Qt::HANDLE finestra = QThread::currentThreadId();
        db::Database::setLogHook([finestra](const QString& jet, const QString&) {
            if (QThread::currentThreadId() == finestra)
                std::fprintf(stderr, "%12.3f window %s\n", secondi(Orologio::now()), qPrintable(jet.left(100)));
        });
    }
    Principale* p = Principale::istanza();
    finestre::avviaQuandoEsposta(p, [p] { dici(QStringLiteral("PRONTO 0x%1").arg(p->winId(), 0, 16)); });
    QSocketNotifier comandi(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray letto;
    QObject::connect(&comandi, &QSocketNotifier::activated, p, [&comandi, &letto, p] {
        char blocco[256];
        const ssize_t n = ::read(STDIN_FILENO, blocco, sizeof blocco);
        if (n <= 0) {
            comandi.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        letto.append(blocco, n);
        for (int fine = letto.indexOf('\n'); fine >= 0; fine = letto.indexOf('\n')) {
            const QString comando = QString::fromLatin1(letto.left(fine)).trimmed();
            letto.remove(0, fine + 1);
            // Run from the event loop, not inside this notifier.
            QTimer::singleShot(0, p, [comando] { esegui(comando); });
        }
    });
    return app.exec();
}

// ---- The window manager's ping --------------------------------------------------------

// An X client that pings one window every 10 ms and notes when each reply reaches the
// root window.
class Ping {
public:
    ~Ping()
    {
        fine_ = true;
        if (filo_.joinable())
            filo_.join();
        if (c_)
            xcb_disconnect(c_);
    }

    // Connects to `display`; false (and why) when the window cannot be pinged.
    bool apri(const QByteArray& display, xcb_window_t finestra, QString* perche)
    {
        c_ = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(c_)) {
            *perche = QStringLiteral("cannot connect to %1").arg(QString::fromLatin1(display));
            return false;
        }
        finestra_ = finestra;
        radice_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
        protocolli_ = atomo("WM_PROTOCOLS");
        ping_ = atomo("_NET_WM_PING");
        // The window must ask for the ping, as a window manager checks before it sends one.
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            c_, xcb_get_property(c_, 0, finestra_, protocolli_, XCB_ATOM_ATOM, 0, 32), nullptr);
        bool chiesto = false;
        if (r) {
            const auto* a = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            for (int i = 0; i < xcb_get_property_value_length(r) / 4; ++i)
                chiesto = chiesto || a[i] == ping_;
            std::free(r);
        }
        if (!chiesto) {
            *perche = QStringLiteral("window 0x%1 does not list _NET_WM_PING in WM_PROTOCOLS").arg(finestra_, 0, 16);
            return false;
        }
        // Replies are sent to the root window, for the clients that listen to its
        // structure (Qt) or its substructure (what the protocol names).
        const uint32_t maschera = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c_, radice_, XCB_CW_EVENT_MASK, &maschera);
        xcb_flush(c_);
        filo_ = std::thread([this] { giro(); });
        return true;
    }

    // The number of pings sent so far: a case's first.
    size_t segno()
    {
        std::lock_guard<std::mutex> l(m_);
        return inviati_.size();
    }

    // The longest reply of the pings sent from `da` on (up to `finoA`), once each has its
    // reply (or 10 s have passed: one still without is counted until then); `mancate`
    // counts those.
    double peggiore(size_t da, int* mancate, size_t finoA = SIZE_MAX)
    {
        std::unique_lock<std::mutex> l(m_);
        const size_t a = std::min(finoA, inviati_.size());
        const auto risposti = [&] {
            for (size_t i = da; i < a; ++i)
                if (risposte_[i] == Orologio::time_point())
                    return false;
            return true;
        };
        cv_.wait_for(l, std::chrono::seconds(10), risposti);
        const Orologio::time_point ora = Orologio::now();
        Orologio::duration peggio{};
        *mancate = 0;
        for (size_t i = da; i < a; ++i) {
            const bool senza = risposte_[i] == Orologio::time_point();
            *mancate += senza ? 1 : 0;
            const Orologio::duration attesa = (senza ? ora : risposte_[i]) - inviati_[i];
            peggio = std::max(peggio, attesa);
            if (traccia && attesa > std::chrono::milliseconds(100))
                std::fprintf(stderr, "%12.3f ping answered after %.3f s\n", secondi(inviati_[i]),
                             std::chrono::duration<double>(attesa).count());
        }
        return std::chrono::duration<double>(peggio).count();
    }

    bool guasto() const { return guasto_; }

private:
    xcb_atom_t atomo(const char* nome) { return atomoX(c_, nome); }

    void invia()
    {
        xcb_client_message_event_t e;
        std::memset(&e, 0, sizeof e);
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = finestra_;
        e.type = protocolli_;
        e.data.data32[0] = ping_;
        {
            std::lock_guard<std::mutex> l(m_);
            // The time stamp field carries the ping's number (0 would be CurrentTime).
            e.data.data32[1] = uint32_t(inviati_.size() + 1);
            inviati_.push_back(Orologio::now());
            risposte_.emplace_back();
        }
        e.data.data32[2] = finestra_;
        xcb_send_event(c_, 0, finestra_, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
    }

    void giro()
    {
        const auto passo = std::chrono::milliseconds(10);
        Orologio::time_point prossimo = Orologio::now();
        pollfd pfd{xcb_get_file_descriptor(c_), POLLIN, 0};
        while (!fine_) {
            if (xcb_connection_has_error(c_)) {
                guasto_ = true;
                return;
            }
            if (Orologio::now() >= prossimo) {
                invia();
                prossimo = std::max(prossimo + passo, Orologio::now());
            }
            const auto resto
                = std::chrono::duration_cast<std::chrono::milliseconds>(prossimo - Orologio::now()).count();
            ::poll(&pfd, 1, int(std::max<long long>(0, resto)));
            while (xcb_generic_event_t* ev = xcb_poll_for_event(c_)) {
                if ((ev->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                    const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(ev);
                    if (m->type == protocolli_ && m->data.data32[0] == ping_ && m->data.data32[2] == finestra_) {
                        std::lock_guard<std::mutex> l(m_);
                        const size_t i = size_t(m->data.data32[1]) - 1;
                        if (i < risposte_.size() && risposte_[i] == Orologio::time_point())
                            risposte_[i] = Orologio::now();
                        cv_.notify_all();
                    }
                }
                std::free(ev);
            }
        }
    }

    xcb_connection_t* c_ = nullptr;
    xcb_window_t finestra_ = 0, radice_ = 0;
    xcb_atom_t protocolli_ = 0, ping_ = 0;
    std::mutex m_;
    std::condition_variable cv_;
    std::vector<Orologio::time_point> inviati_, risposte_;
    std::atomic<bool> fine_{false}, guasto_{false};
    std::thread filo_;
};

// ---- The benchmark ---------------------------------------------------------------------

class Programma {
public:
    ~Programma()
    {
        if (p_.state() != QProcess::NotRunning) {
            p_.write("ESCI\n");
            p_.closeWriteChannel();
            if (!p_.waitForFinished(10000))
                p_.kill();
            p_.waitForFinished(5000);
        }
    }

    bool avvia(const QProcessEnvironment& env, const QString& cartella)
    {
        p_.setProcessEnvironment(env);
        p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p_.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--programma"), cartella});
        return p_.waitForStarted(10000);
    }

    void comanda(const char* comando) { p_.write(QByteArray(comando) + '\n'); }

    // The first line the program prints that matches `schema` (earlier lines are
    // passed over); an empty match when it ends or says nothing for 10 minutes.
    QRegularExpressionMatch attendi(const QString& schema)
    {
        const QRegularExpression re(schema);
        const QDeadlineTimer limite(600000);
        while (!limite.hasExpired()) {
            while (p_.canReadLine()) {
                const QString riga = QString::fromLocal8Bit(p_.readLine()).trimmed();
                const QRegularExpressionMatch m = re.match(riga);
                if (m.hasMatch())
                    return m;
                if (!riga.startsWith(QLatin1String("DOMANDA")))
                    std::fprintf(stderr, "program: %s\n", qPrintable(riga));
            }
            if (p_.state() == QProcess::NotRunning)
                break;
            p_.waitForReadyRead(1000);
        }
        return {};
    }

private:
    QProcess p_;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && qstrcmp(argv[1], "--programma") == 0)
        return programma(argc, argv, QString::fromLocal8Bit(argv[2]));

    const QString manca = ServerX::mancante(
        {QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xprop")});
    if (!manca.isEmpty()) {
        std::printf("skipped: %s is not installed (the ping needs a real X server and a window manager)\n",
                    qPrintable(manca));
        return 0;
    }
    QTemporaryDir tmp;
    const auto [profili, cartella] = banco::catalogoDelBanco(argc, argv, 12000, tmp);
    if (cartella.isEmpty())
        return 1;

    QCoreApplication app(argc, argv);
    ServerX server;
    if (!server.avvia()) {
        std::fprintf(stderr, "%s", qPrintable(server.diagnosi()));
        return 1;
    }
    Programma programma;
    if (!programma.avvia(server.env, cartella)) {
        std::fprintf(stderr, "the program did not start\n");
        return 1;
    }
    const QRegularExpressionMatch pronto = programma.attendi(QStringLiteral("^PRONTO (0x[0-9a-f]+)$"));
    if (!pronto.hasMatch()) {
        std::fprintf(stderr, "the program did not show its main window\n");
        return 1;
    }
    Ping ping;
    QString perche;
    if (!ping.apri(server.env.value(QStringLiteral("DISPLAY")).toLocal8Bit(),
                   xcb_window_t(pronto.captured(1).toULongLong(nullptr, 16)), &perche)) {
        std::fprintf(stderr, "%s\n", qPrintable(perche));
        return 1;
    }
    std::printf("profiles: %d, display %s, a ping every 10 ms to the main window\n", profili,
                qPrintable(server.env.value(QStringLiteral("DISPLAY"))));
    std::fflush(stdout);

    bool completo = true;
    // Three runs of `comando`, each timed from its command to its end; with `prima`, the
    // program's words that start the run itself: what comes before them (a dialog that
    // opens) is printed on a line of its own, `nomePrima`.
    // Only the cases BENCH_CASI names (their commands, e.g. COMPLETO,ETICHETTE) when it is set.
    const QStringList scelti = qEnvironmentVariable("BENCH_CASI").split(u',', Qt::SkipEmptyParts);
    const auto caso = [&](const char* nome, const char* comando, const char* prima = nullptr,
                          const char* nomePrima = nullptr) {
        if (!scelti.isEmpty() && !scelti.contains(QLatin1String(comando)))
            return;
        std::vector<double> peggiori, primi;
        int mancate = 0;
        for (int i = 0; i < 3; ++i) {
            size_t da = ping.segno();
            programma.comanda(comando);
            int m = 0;
            if (prima) {
                if (!programma.attendi(QStringLiteral("^%1$").arg(QLatin1String(prima))).hasMatch()) {
                    std::fprintf(stderr, "%s: the run did not start\n", comando);
                    completo = false;
                    return;
                }
                const size_t inizio = ping.segno();
                primi.push_back(ping.peggiore(da, &m, inizio));
                mancate += m;
                da = inizio;
            }
            const QRegularExpressionMatch fine = programma.attendi(
                QStringLiteral("^FINE %1( .*)?$").arg(QLatin1String(comando)));
            if (!fine.hasMatch() || !fine.captured(1).isEmpty()) {
                std::fprintf(stderr, "%s: the program did not finish%s\n", comando, qPrintable(fine.captured(1)));
                completo = false;
                return;
            }
            peggiori.push_back(ping.peggiore(da, &m));
            mancate += m;
        }
        if (prima)
            banco::riga(nomePrima, "worst replies", primi);
        banco::riga(nome, "worst replies", peggiori);
        if (mancate > 0)
            std::printf("%-40s %d pings without a reply after 10 s\n", "", mancate);
        completo = completo && mancate == 0;
    };

    caso("complete catalogue (its run)", "COMPLETO", "AVANTI", "print-layout dialog (complete catalogue)");
    programma.comanda("APRILISTA");
    const QRegularExpressionMatch voci = programma.attendi(QStringLiteral("^VOCI (\\d+)$"));
    programma.attendi(QStringLiteral("^FINE APRILISTA$"));
    caso(qPrintable(QStringLiteral("personal list of %1 entries").arg(voci.captured(1))), "LISTA");
    caso(qPrintable(QStringLiteral("key labels of %1 entries (their run)").arg(voci.captured(1))), "ETICHETTE",
         "AVANTI", "key labels' dialogs");
    caso("wait for another program's lock", "BLOCCO");
    if (ping.guasto()) {
        std::fprintf(stderr, "the connection to the X server broke\n");
        return 1;
    }
    return completo ? 0 : 1;
}

#pragma once
// A real X server with a window manager (Xvfb and openbox) for the tests that drive the
// program's windows as a user would, on a display number nobody uses; the X tools
// (xdotool, xprop, xwininfo) run against it.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>

class ServerX {
public:
    // The first of `programmi` that is not installed; empty when all are.
    static QString mancante(const QStringList& programmi)
    {
        for (const QString& p : programmi)
            if (QStandardPaths::findExecutable(p).isEmpty())
                return p;
        return QString();
    }

    ~ServerX() { ferma(); }

    // Starts the server on a display it finds free itself (no two tests can pick the same
    // one), then the window manager, and waits until the manager has taken the screen,
    // however long a loaded machine takes; a server or manager that ends before that is a
    // failure, and `diagnosi()` says what it printed. ctest's limit ends a hung start.
    bool avvia()
    {
        if (avviaServer() && avviaManager())
            return true;
        ferma();
        return false;
    }

    QString diagnosi() const { return diagnosi_; }

    // Runs an X tool on this display; its standard output.
    QString esegui(const QString& programma, const QStringList& argomenti) const
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(programma, argomenti);
        if (!p.waitForFinished(10000))
            p.kill();
        return QString::fromLocal8Bit(p.readAllStandardOutput());
    }

    QProcessEnvironment env; // the environment of a program shown on this display

private:
    bool avviaServer()
    {
        // Xvfb writes its display number on standard output once it accepts connections.
        xvfb_.start(QStringLiteral("Xvfb"),
                    {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                     QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        QByteArray numero;
        while (!numero.contains('\n')) {
            if (!xvfb_.waitForReadyRead(-1) && xvfb_.state() == QProcess::NotRunning) {
                diagnosi_ += QStringLiteral("Xvfb did not come up: %1\n")
                                 .arg(QString::fromLocal8Bit(xvfb_.readAllStandardError()));
                return false;
            }
            numero += xvfb_.readAllStandardOutput();
        }
        const QString display = QStringLiteral(":%1").arg(numero.trimmed().toInt());
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        return true;
    }

    bool avviaManager()
    {
        // openbox runs its start-up command once it has taken the screen: that command
        // prints the window the manager names as its own.
        wm_.setProcessEnvironment(env);
        wm_.setProcessChannelMode(QProcess::MergedChannels);
        wm_.start(QStringLiteral("openbox"),
                  {QStringLiteral("--startup"), QStringLiteral("xprop -root _NET_SUPPORTING_WM_CHECK")});
        QByteArray detto;
        for (;;) {
            detto += wm_.readAll();
            const qsizetype riga = detto.indexOf("_NET_SUPPORTING_WM_CHECK");
            if (riga >= 0 && detto.indexOf('\n', riga) >= 0) {
                if (detto.indexOf("window id", riga) >= 0)
                    return true;
                break;
            }
            if (!wm_.waitForReadyRead(-1) && wm_.state() == QProcess::NotRunning)
                break;
        }
        diagnosi_ += QStringLiteral("openbox on %1 did not take the screen: %2\nXvfb: %3\n")
                         .arg(env.value(QStringLiteral("DISPLAY")), QString::fromLocal8Bit(detto + wm_.readAll()),
                              QString::fromLocal8Bit(xvfb_.readAllStandardError()));
        return false;
    }

    void ferma()
    {
        for (QProcess* p : {&wm_, &xvfb_}) {
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(1000);
            }
        }
    }

    QProcess xvfb_, wm_;
    QString diagnosi_;
};

// In a test's initTestCase: skips the test, naming what is missing, when one of the
// programs (given as texts) is not installed; else starts `server` and waits for it.
#define VO_AVVIA_SERVER_X(server, ...)                                                                                 \
    do {                                                                                                               \
        const QString manca_ = ServerX::mancante({__VA_ARGS__});                                                       \
        if (!manca_.isEmpty())                                                                                         \
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(manca_)));                                      \
        QVERIFY2((server).avvia(), qPrintable((server).diagnosi()));                                                   \
    } while (false)

// The test program run again on the server's display in one of its child modes (an
// argument its main() knows), read line by line: the program says what it did, the test
// waits for those words.
class ProgrammaX {
public:
    ~ProgrammaX() { ferma(); }

    // Starts `modo`; the program's standard error goes with the test's, unless
    // `canali` says otherwise.
    bool avvia(const ServerX& server, const QString& modo,
               QProcess::ProcessChannelMode canali = QProcess::ForwardedErrorChannel)
    {
        processo.setProcessEnvironment(server.env);
        processo.setProcessChannelMode(canali);
        processo.start(QCoreApplication::applicationFilePath(), {modo});
        return processo.waitForStarted(10000);
    }

    // Waits for the program to print a line matching `schema` (what came before it is
    // passed over); its match, or none when the program ended or said nothing for
    // `limite` ms. `uscita` keeps what came after the match.
    QRegularExpressionMatch attendi(const QString& schema, int limite = 120000)
    {
        const QRegularExpression re(schema, QRegularExpression::MultilineOption);
        const QDeadlineTimer scadenza(limite);
        for (;;) {
            uscita += QString::fromLocal8Bit(processo.readAllStandardOutput());
            QRegularExpressionMatch m = re.match(uscita);
            if (m.hasMatch()) {
                uscita = uscita.mid(m.capturedEnd());
                return m;
            }
            if (scadenza.hasExpired() || processo.state() == QProcess::NotRunning)
                return m;
            processo.waitForReadyRead(int(qMax<qint64>(1, scadenza.remainingTime())));
        }
    }

    void scrivi(const QByteArray& riga) { processo.write(riga); }

    // Ends the program if it still runs.
    void ferma()
    {
        if (processo.state() != QProcess::NotRunning) {
            processo.terminate();
            if (!processo.waitForFinished(3000))
                processo.kill();
            processo.waitForFinished(1000);
        }
    }

    QProcess processo;
    QString uscita; // printed and not yet matched
};

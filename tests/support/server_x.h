#pragma once
// A real X server with a window manager (Xvfb and openbox) for the tests that drive the
// program's windows as a user would, on a display number nobody uses; the X tools
// (xdotool, xprop, xwininfo) run against it.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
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

    // Starts the server on the first free display from `primo` on, then the window
    // manager, and waits (25 s at most each, for a loaded machine) until the manager has
    // taken the screen; a server or manager that does not come up is tried once more on
    // another display. False when neither try came up: `diagnosi()` says what they printed.
    bool avvia(int primo)
    {
        for (int prova = 0; prova < 2; ++prova) {
            if (avviaSu(primo + 120 * prova))
                return true;
            ferma();
        }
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
    bool avviaSu(int primo)
    {
        int n = primo + int(QCoreApplication::applicationPid() % 60);
        while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n))
               || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            ++n;
        const QString display = QStringLiteral(":%1").arg(n);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        xvfb_.setProcessChannelMode(QProcess::MergedChannels);
        xvfb_.start(QStringLiteral("Xvfb"),
                    {display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                     QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!QTest::qWaitFor([n] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); }, 25000)) {
            diagnosi_ += QStringLiteral("Xvfb %1 did not come up: %2\n")
                             .arg(display, QString::fromLocal8Bit(xvfb_.readAll()));
            return false;
        }
        wm_.setProcessEnvironment(env);
        wm_.setProcessChannelMode(QProcess::MergedChannels);
        wm_.start(QStringLiteral("openbox"), {});
        const bool pronto = wm_.waitForStarted(5000)
                            && QTest::qWaitFor(
                                [this] {
                                    return esegui(QStringLiteral("xprop"),
                                                  {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                                        .contains(QLatin1String("window id"));
                                },
                                25000);
        if (!pronto)
            diagnosi_ += QStringLiteral("openbox on %1 did not take the screen (state %2): %3\nXvfb: %4\n")
                             .arg(display)
                             .arg(int(wm_.state()))
                             .arg(QString::fromLocal8Bit(wm_.readAll()), QString::fromLocal8Bit(xvfb_.readAll()));
        return pronto;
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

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

    ~ServerX()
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

    // Starts the server on the first free display from `primo` on, then the window
    // manager, and waits (a minute at most, for a loaded machine) until the manager has
    // taken the screen. False when either did not come up.
    bool avvia(int primo)
    {
        int n = primo + int(QCoreApplication::applicationPid() % 60);
        while (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)) || QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)))
            ++n;
        const QString display = QStringLiteral(":%1").arg(n);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        xvfb_.start(QStringLiteral("Xvfb"), {display, QStringLiteral("-screen"), QStringLiteral("0"),
                                             QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!QTest::qWaitFor([n] { return QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); }, 60000))
            return false;
        wm_.setProcessEnvironment(env);
        wm_.start(QStringLiteral("openbox"), {});
        if (!wm_.waitForStarted(5000))
            return false;
        return QTest::qWaitFor(
            [this] {
                return esegui(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QLatin1String("window id"));
            },
            60000);
    }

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
    QProcess xvfb_, wm_;
};

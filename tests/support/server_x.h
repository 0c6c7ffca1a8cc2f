#pragma once
// A real X server with a window manager (Xvfb and openbox) for the tests that drive the
// program's windows as a user would, on a display number nobody uses; the X tools
// (xdotool, xprop, xwininfo) run against it.

#include <QCoreApplication>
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
        wm_.setProcessEnvironment(env);
        wm_.setProcessChannelMode(QProcess::MergedChannels);
        wm_.start(QStringLiteral("openbox"), {});
        for (;;) {
            if (esegui(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                    .contains(QLatin1String("window id")))
                return true;
            if (wm_.state() == QProcess::NotRunning) {
                diagnosi_ += QStringLiteral("openbox on %1 ended before it took the screen: %2\nXvfb: %3\n")
                                 .arg(env.value(QStringLiteral("DISPLAY")), QString::fromLocal8Bit(wm_.readAll()),
                                      QString::fromLocal8Bit(xvfb_.readAllStandardError()));
                return false;
            }
            wm_.waitForFinished(100); // a pause between two looks, or its end
        }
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

// The main window under a real X server with a window manager (Xvfb, openbox, xdotool):
// its outer size, frame included, is 796 x 638 and stays so after a minimise and
// restore; "Sortir" ends the process at once. Skipped where those programs are missing.
//
// The test starts the X server and the window manager, then runs itself with
// "--finestra" on that display as the program would run, and drives it with xdotool.

#include "core/seams.h"
#include "core/ui/avvio.h"
#include "core/ui/principale.h"
#include "core/ui/seams_ui.h"
#include "support/scripted_catalogo.h"
#include "support/server_x.h"
#include "support/sostituti.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {

// The program's side: the main window on a small catalogue; prints where "Sortir" is,
// and answers each line it reads with "PRONTO" once the events that came before it
// have run.
int finestra(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tessaro02"));
    seams::installaProduzione();
    CartellaDiProva c;
    if (!c.creaCatalogo())
        return 3;
    registraFinestreCore();
    // The other subsystems' windows are stand-ins here.
    finestre::impostaFabbricaMancante(&sostituti::crea);
    if (!Main(c.percorso()))
        return 4;
    Principale* p = Principale::istanza();
    QTimer::singleShot(300, p, [p] {
        const QPoint q = p->menuBar()->mapToGlobal(p->menuBar()->actionGeometry(p->MUscita).center());
        std::printf("SORTIR %d %d\n", q.x(), q.y());
        std::fflush(stdout);
    });
    QSocketNotifier domande(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&domande, &QSocketNotifier::activated, p, [&domande] {
        char riga[64];
        if (::read(STDIN_FILENO, riga, sizeof riga) <= 0) {
            domande.setEnabled(false);
            return;
        }
        QCoreApplication::processEvents();
        std::printf("PRONTO\n");
        std::fflush(stdout);
    });
    return app.exec();
}

} // namespace

class TestCorniceX : public QObject {
    Q_OBJECT

    ServerX server;
    ProgrammaX programma;

    QString x(const QStringList& a, const QString& prog = QStringLiteral("xdotool")) { return server.esegui(prog, a); }

    // The size of the window manager's frame around the client window `w`.
    QSize cornice(const QString& w)
    {
        const QString albero = x({QStringLiteral("-tree"), QStringLiteral("-id"), w}, QStringLiteral("xwininfo"));
        const QString padre
            = QRegularExpression(QStringLiteral("Parent window id: (0x[0-9a-f]+)")).match(albero).captured(1);
        const QString info = x({QStringLiteral("-id"), padre}, QStringLiteral("xwininfo"));
        const int l = QRegularExpression(QStringLiteral("Width: (\\d+)")).match(info).captured(1).toInt();
        const int h = QRegularExpression(QStringLiteral("Height: (\\d+)")).match(info).captured(1).toInt();
        return QSize(l, h);
    }

private slots:
    void initTestCase()
    {
        VO_AVVIA_SERVER_X(server, QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xdotool"),
                          QStringLiteral("xwininfo"), QStringLiteral("xprop"));
    }

    void cleanupTestCase() { programma.ferma(); }

    void corniceESortir()
    {
        QVERIFY(programma.avvia(server, QStringLiteral("--finestra")));
        const auto m = programma.attendi(QStringLiteral("^SORTIR (\\d+) (\\d+)$"));
        QVERIFY2(m.hasMatch(), qPrintable(programma.uscita));
        const QString pid = QString::number(programma.processo.processId());
        QString w;
        QTRY_VERIFY_WITH_TIMEOUT(!(w = x({QStringLiteral("search"), QStringLiteral("--pid"), pid,
                                          QStringLiteral("--name"), QStringLiteral("VOSTREL")})
                                           .section(u'\n', 0, 0))
                                      .isEmpty(),
                                 10000);

        // The outer size, frame included.
        QTRY_COMPARE_WITH_TIMEOUT(cornice(w), QSize(796, 638), 5000);

        // Minimised and restored: the same outer size.
        x({QStringLiteral("windowminimize"), QStringLiteral("--sync"), w});
        x({QStringLiteral("windowactivate"), QStringLiteral("--sync"), w});
        QTRY_COMPARE_WITH_TIMEOUT(cornice(w), QSize(796, 638), 5000);
        // Stays so: once the program has run the events the restore brought it, and the
        // window manager has answered a request made after them, the size is measured
        // again.
        programma.scrivi("?\n");
        QVERIFY2(programma.attendi(QStringLiteral("^PRONTO$")).hasMatch(), qPrintable(programma.uscita));
        x({QStringLiteral("windowactivate"), QStringLiteral("--sync"), w});
        QCOMPARE(cornice(w), QSize(796, 638));

        // "Sortir" ends the process at once.
        x({QStringLiteral("mousemove"), m.captured(1), m.captured(2)});
        x({QStringLiteral("click"), QStringLiteral("1")});
        // No question asked, nothing awaited: the process ends by itself.
        QVERIFY(programma.processo.waitForFinished(30000));
        QCOMPARE(programma.processo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(programma.processo.exitCode(), 0);
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--finestra") == 0)
        return finestra(argc, argv);
    QCoreApplication app(argc, argv);
    TestCorniceX t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_cornice_x.moc"

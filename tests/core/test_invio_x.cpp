// The dialogs under a real X server with a window manager (Xvfb, openbox, xdotool): Enter
// on the focused button of each dialog presses it, as Space does; the start button of
// the synchronisation has the focus at each showing; a modal window cannot be minimised
// and a minimise request on the picture zoom leaves no window blocked behind nothing.
// Skipped where those programs are missing.
//
// The test starts the X server and the window manager, then runs itself with
// "--finestre" on that display as the program would run: it shows each dialog modally,
// puts the focus on the dialog's close button and says so; the test presses Enter with
// xdotool and waits for the dialog to close.

#include "core/modulomain.h"
#include "core/ui/avvio.h"
#include "core/ui/finestre.h"
#include "core/ui/principale.h"
#include "core/ui/seams_ui.h"
#include "core/ui/tastoinvio.h"
#include "core/ui/zoomprofilo.h"
#include "finestre_programma.h"
#include "personal_list/ui/etichette.h"
#include "personal_list/ui/listapers.h"
#include "platform/carattere.h"
#include "platform/shell.h"
#include "support/fixture.h"
#include "support/server_x.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstdio>

namespace {

struct Dialogo {
    const char* nome;
    const char* pulsante;
};

// Each dialog with the button that closes it.
const Dialogo kDialoghi[] = {
    {"Info", "PChiudi"},        {"Opzioni01", "PChiudi"},         {"PSW", "PChiudi"},
    {"OpzioniConn", "PChiudi"}, {"Sincronia", "PChiudi"},         {"Sincronia", "PChiudi"},
    {"StampaPaese", "PChiudi"}, {"frmScDuplicatrice", "PChiudi"}, {"Comparativi", "PAnnulla"},
    {"Margini", "PAnnulla"},    {"frmComparativi2", "cmdChiudi"},
};

void dici(const QString& riga)
{
    std::printf("%s\n", qPrintable(riga));
    std::fflush(stdout);
}

// Says, once the program has handled a change of the window state of the zoom or of the
// main window, whether each is minimised as this program sees it: "STATO <zoom> <main
// window>".
class StatoFinestre : public QObject {
public:
    StatoFinestre(QWidget* zoom, QWidget* principale) : QObject(zoom), m_zoom(zoom), m_principale(principale)
    {
        zoom->installEventFilter(this);
        principale->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::WindowStateChange)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    dici(QStringLiteral("STATO %1 %2")
                             .arg(m_zoom->isMinimized() ? 1 : 0)
                             .arg(m_principale->isMinimized() ? 1 : 0));
                },
                Qt::QueuedConnection);
        return QObject::eventFilter(o, e);
    }

private:
    QWidget* m_zoom;
    QWidget* m_principale;
};

QDialog* dialogo(const QString& nome)
{
    if (nome == QLatin1String("frmComparativi2"))
        return finestre::comparativi2();
    return finestre::modale(nome);
}

void passo(int i)
{
    if (i == int(std::size(kDialoghi))) {
        // The picture zoom, which the minimise request is tried on.
        QPixmap quadro(120, 80);
        quadro.fill(Qt::darkGray);
        ZoomProfilo* z = ZoomProfilo::finestra();
        z->Stretch = false;
        z->ImpostaImmagine(quadro);
        new StatoFinestre(z, Principale::istanza());
        QTimer::singleShot(300, z, [z] {
            dici(QStringLiteral("ZOOM 0x%1 0x%2").arg(z->winId(), 0, 16).arg(Principale::istanza()->winId(), 0, 16));
        });
        z->mostraModale();
        dici(QStringLiteral("ZOOMCHIUSO"));
        return;
    }
    const QString nome = QString::fromLatin1(kDialoghi[i].nome);
    QDialog* d = dialogo(nome);
    if (!d) {
        dici(QStringLiteral("MANCA ") + nome);
        return;
    }
    auto* pulsante = d->findChild<QAbstractButton*>(QString::fromLatin1(kDialoghi[i].pulsante));
    auto* controllo = new QTimer(d);
    controllo->setInterval(50);
    QObject::connect(controllo, &QTimer::timeout, d, [=] {
        if (!d->isVisible() || QApplication::activeWindow() != d)
            return;
        controllo->stop();
        // Where the focus is as the dialog opens, then on the close button.
        QWidget* f = d->focusWidget();
        const QString fuoco = f ? f->objectName() : QString();
        if (pulsante)
            pulsante->setFocus(Qt::TabFocusReason);
        dici(QStringLiteral("PRONTO %1 %2 %3 %4")
                 .arg(nome, fuoco.isEmpty() ? QStringLiteral("-") : fuoco)
                 .arg(pulsante && pulsante->hasFocus() ? 1 : 0)
                 .arg(d->windowFlags() & Qt::WindowMinimizeButtonHint ? 1 : 0));
        controllo->deleteLater();
    });
    controllo->start();
    finestre::eseguiModale(d);
    dici(QStringLiteral("CHIUSO ") + nome);
    QTimer::singleShot(100, qApp, [i] { passo(i + 1); });
}

int finestre_(int argc, char** argv)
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
    QTimer::singleShot(500, qApp, [] { passo(0); });
    return app.exec();
}

} // namespace

class TestInvioX : public QObject {
    Q_OBJECT

    ServerX server;
    ProgrammaX programma;

    QString x(const QStringList& a, const QString& prog = QStringLiteral("xdotool")) { return server.esegui(prog, a); }


private slots:
    void initTestCase()
    {
        VO_AVVIA_SERVER_X(server, QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xdotool"),
                          QStringLiteral("xprop"));
    }

    void cleanupTestCase() { programma.ferma(); }

    void invioEMinimizza()
    {
        QVERIFY(programma.avvia(server, QStringLiteral("--finestre")));

        int sincronie = 0;
        for (const Dialogo& d : kDialoghi) {
            const QString nome = QString::fromLatin1(d.nome);
            const auto m = programma.attendi(
                QStringLiteral("^PRONTO %1 (\\S+) (\\d) (\\d)$").arg(QRegularExpression::escape(nome)));
            QVERIFY2(m.hasMatch(), qPrintable(nome + QStringLiteral(" did not open: ") + programma.uscita));
            QVERIFY2(m.captured(2) == QLatin1String("1"),
                     qPrintable(nome + QStringLiteral(": no focus on its close button")));
            QVERIFY2(m.captured(3) == QLatin1String("0"), qPrintable(nome + QStringLiteral(": has a minimise button")));
            if (nome == QLatin1String("Sincronia")) {
                // Both showings start at the start button, also after FERMER closed it.
                QCOMPARE(m.captured(1), QStringLiteral("PAggiornamento"));
                ++sincronie;
            }
            x({QStringLiteral("key"), QStringLiteral("Return")});
            QVERIFY2(programma.attendi(QStringLiteral("^CHIUSO %1$").arg(QRegularExpression::escape(nome))).hasMatch(),
                     qPrintable(nome + QStringLiteral(": Enter on its focused button did nothing")));
        }
        QCOMPARE(sincronie, 2);

        // The zoom: no minimise in what the window manager offers, and a minimise
        // request takes the main window along (or leaves it usable).
        const auto z = programma.attendi(QStringLiteral("^ZOOM (0x[0-9a-f]+) (0x[0-9a-f]+)$"));
        QVERIFY2(z.hasMatch(), qPrintable(programma.uscita));
        const QString zoom = QString::number(z.captured(1).toULongLong(nullptr, 16));
        const QString principale = QString::number(z.captured(2).toULongLong(nullptr, 16));
        // Motif hints: flags, functions, decorations. Neither the minimise function
        // (8) nor its button (0x20) is asked for.
        const auto motif = QRegularExpression(QStringLiteral("= (0x[0-9a-f]+), (0x[0-9a-f]+), (0x[0-9a-f]+)"))
                               .match(x({QStringLiteral("-id"), zoom, QStringLiteral("_MOTIF_WM_HINTS")},
                                        QStringLiteral("xprop")));
        QVERIFY(motif.hasMatch());
        QCOMPARE(motif.captured(2).toUInt(nullptr, 16) & 0x8u, 0u);
        QCOMPARE(motif.captured(3).toUInt(nullptr, 16) & 0x20u, 0u);
        QVERIFY(x({QStringLiteral("-id"), zoom, QStringLiteral("WM_TRANSIENT_FOR")}, QStringLiteral("xprop"))
                    .contains(QStringLiteral("0x%1").arg(principale.toULongLong(), 0, 16)));
        x({QStringLiteral("windowminimize"), QStringLiteral("--sync"), zoom});
        auto stato = [&](const QString& w) {
            return x({QStringLiteral("-id"), w, QStringLiteral("WM_STATE")}, QStringLiteral("xprop"));
        };
        // Either the zoom stays (the main window behind it is not left blocked by a
        // window nobody sees) or both went down together.
        QTRY_VERIFY_WITH_TIMEOUT(stato(zoom).contains(QLatin1String("Iconic"))
                                     == stato(principale).contains(QLatin1String("Iconic")),
                                 5000);
        // When both went down: once the program has handled that (and so asked for
        // anything it does in answer), they still agree.
        if (stato(zoom).contains(QLatin1String("Iconic")))
            QVERIFY2(programma.attendi(QStringLiteral("^STATO 1 1$")).hasMatch(), qPrintable(programma.uscita));
        QCOMPARE(stato(zoom).contains(QLatin1String("Iconic")), stato(principale).contains(QLatin1String("Iconic")));
        qInfo() << "after the minimise request: zoom" << stato(zoom).simplified() << "main window"
                << stato(principale).simplified();
        // Restoring the main window brings the zoom back with it, and the zoom closes.
        x({QStringLiteral("windowactivate"), QStringLiteral("--sync"), principale});
        QTRY_VERIFY_WITH_TIMEOUT(stato(zoom).contains(QLatin1String("Normal")), 5000);
        x({QStringLiteral("windowactivate"), QStringLiteral("--sync"), zoom});
        x({QStringLiteral("key"), QStringLiteral("Escape")});
        QVERIFY(programma.attendi(QStringLiteral("^ZOOMCHIUSO$")).hasMatch());
    }
};

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--finestre") == 0)
        return finestre_(argc, argv);
    QCoreApplication app(argc, argv);
    TestInvioX t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_invio_x.moc"

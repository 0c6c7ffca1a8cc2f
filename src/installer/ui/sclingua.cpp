/*
 * Shows the language chooser and turns mouse moves and clicks into highlights and launches. The
 * constructor builds the flags, the captions and the reader panel from the lingue() table, so one
 * index means the same language in the table and in the three label vectors. Moves and left clicks
 * on the child widgets pass through eventFilter, which picks the handler, while moves over the
 * bare window reach mouseMoveEvent and clear the highlights. Highlight positions are remembered in
 * twips and converted when a frame is placed. Clicks go to lanciatore, and closing the window runs
 * its permission step once.
 */
#include "installer/ui/sclingua.h"

#include "installer/immagini.h"
#include "installer/lingue.h"
#include "platform/ui/twips.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

namespace installer {

namespace {

// How far the frame around the chosen flag stands out above it (and below), in whole twips.
constexpr int kScartoRetSel2 = (kAltezzaRetSel2 - kAltezzaBandiera) / 2;

// The reader panel: its caption and icon drawn like the window's reader section.
class PannelloLettore : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // QFrame's own painting is not called, so the panel shows just the white ground and the
    // section drawn on it.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        disegnaSezioneLettore(p);
    }
};

QFrame* rettangolo(QWidget* padre, const QString& nome)
{
    auto* r = new QFrame(padre);
    r->setObjectName(nome);
    r->setFrameShape(QFrame::Box);
    r->setLineWidth(2);
    r->setStyleSheet(QStringLiteral("QFrame { border: 2px solid #d9a41e; background: transparent; }"));
    // A drawn shape takes no mouse: the mouse reaches what lies below it.
    r->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Stays hidden until a move over a flag or caption shows it.
    r->hide();
    return r;
}

} // namespace

ScLingua::ScLingua(const QString& cartellaSupporto, const Ambiente& ambiente, QWidget* parent)
    : QWidget(parent), lanciatore(cartellaSupporto, ambiente)
{
    setObjectName(QStringLiteral("ScLingua"));
    setWindowTitle(QStringLiteral("Vostrel - Interactive catalogue"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::WindowMinimizeButtonHint);
    // The window was drawn in Verdana; DejaVu Sans stands in for it.
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(8.25);
    setFont(f);
    // Without tracking, moves arrive only while a button is held down, and the highlights would
    // not follow a free pointer.
    setMouseTracking(true);
    setFixedSize(twips::px(7500), twips::px(5595));

    QFont didascalia(QStringLiteral("DejaVu Sans"));
    didascalia.setPointSizeF(9.75);
    didascalia.setBold(true);

    const QVector<Lingua>& tabella = lingue();
    for (int i = 0; i < tabella.size(); ++i) {
        const Lingua& l = tabella[i];
        auto* img = new QLabel(this);
        img->setObjectName(QStringLiteral("Img") + l.codice);
        img->setPixmap(
            QPixmap::fromImage(bandiera(l.codice, twips::px(kLarghezzaBandiera), twips::px(kAltezzaBandiera))));
        img->setCursor(Qt::PointingHandCursor);
        img->setGeometry(twips::rect(kLeftBandiera, l.topBandiera, kLarghezzaBandiera, kAltezzaBandiera));
        ImgLingua << img;

        auto* lab = new QLabel(l.didascalia, this);
        lab->setObjectName(QStringLiteral("L") + l.codice);
        lab->setFont(didascalia);
        lab->setStyleSheet(QStringLiteral("color: #122f6b;"));
        lab->setCursor(Qt::PointingHandCursor);
        lab->setGeometry(twips::rect(kLeftDidascalia, l.topBandiera + kScostamentoDidascalia, kLarghezzaDidascalia,
                                     kAltezzaDidascalia));
        LLingua << lab;
    }

    RetSel = rettangolo(this, QStringLiteral("RetSel"));
    // Records where the frame is about to be placed; ImgLingua_MouseMove compares with it to tell
    // whether the frame has to move.
    topRetSel_ = tabella.first().topBandiera;
    RetSel->setGeometry(twips::rect(kLeftRetSel, topRetSel_, kLarghezzaRetSel, kAltezzaRetSel));

    // A plain widget that paints nothing, so the window's background shows through; it serves to
    // sense the mouse over the reader section.
    ImgPDF = new QWidget(this);
    ImgPDF->setObjectName(QStringLiteral("ImgPDF"));
    ImgPDF->setGeometry(twips::rect(3285, 4665, 3810, 690));

    // Created after ImgPDF, so it stacks above it; with the same geometry it covers ImgPDF and
    // takes over its mouse once shown.
    FPDF = new PannelloLettore(this);
    FPDF->setObjectName(QStringLiteral("FPDF"));
    FPDF->setGeometry(ImgPDF->geometry());
    for (int i = 0; i < tabella.size(); ++i) {
        const Lingua& l = tabella[i];
        auto* img = new QLabel(FPDF);
        img->setObjectName(QStringLiteral("ImgPDF") + l.codice);
        img->setPixmap(
            QPixmap::fromImage(bandiera(l.codice, twips::px(kLarghezzaBandiera), twips::px(kAltezzaBandiera))));
        img->setCursor(Qt::PointingHandCursor);
        img->setGeometry(twips::rect(l.leftBandieraPdf, kTopBandieraPdf, kLarghezzaBandiera, kAltezzaBandiera));
        ImgPDFLingua << img;
    }
    // Being a child of the panel, this frame is placed in the panel's coordinates and disappears
    // whenever the panel is hidden.
    RetSel2 = rettangolo(FPDF, QStringLiteral("RetSel2"));
    leftRetSel2_ = tabella.first().leftBandieraPdf;
    RetSel2->setGeometry(
        twips::rect(leftRetSel2_, kTopBandieraPdf - kScartoRetSel2, kLarghezzaRetSel2, kAltezzaRetSel2));
    FPDF->hide();

    // Has to follow the creation of the controls, since findChildren returns only what exists now.
    // It searches the whole tree, so the flags inside the panel are included; a widget added later
    // would need its own tracking and filter.
    for (QWidget* w : findChildren<QWidget*>()) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    // With no screen the pointer is null and the window keeps its default place. The available
    // area leaves out taskbars, so the window is centred in the usable part.
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void ScLingua::paintEvent(QPaintEvent*)
{
    // Built at the first paint and reused after that, which works because the window's size is
    // fixed.
    static const QImage sfondo = sfondoLingua();
    QPainter p(this);
    p.drawImage(0, 0, sfondo);
}

bool ScLingua::eventFilter(QObject* o, QEvent* e)
{
    const bool movimento = e->type() == QEvent::MouseMove;
    // A click is a left-button release still inside the control, so pressing on a flag and sliding
    // off before letting go starts nothing. The type is tested first because the casts to
    // QMouseEvent hold only for mouse events, and `o` is a widget because the filter is installed
    // on widgets alone.
    const bool clic = e->type() == QEvent::MouseButtonRelease
                      && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton
                      && static_cast<QWidget*>(o)->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint());
    if (!movimento && !clic)
        return QWidget::eventFilter(o, e);
    // Each control answers its own mouse; nothing passes on to the control below.
    for (int i = 0; i < ImgLingua.size(); ++i) {
        if (o == ImgLingua[i] || o == LLingua[i]) {
            movimento ? ImgLingua_MouseMove(i) : ImgLingua_Click(i);
            // Returning true ends the event here. Passed on, a move could climb to the window,
            // where Form_MouseMove would hide the frame just shown.
            return true;
        }
        if (o == ImgPDFLingua[i]) {
            movimento ? ImgPDFLingua_MouseMove(i) : ImgPDFLingua_Click(i);
            return true;
        }
    }
    if (movimento && o == FPDF) {
        FPDF_MouseMove();
        return true;
    }
    if (movimento && o == ImgPDF) {
        ImgPDF_MouseMove();
        return true;
    }
    // Left clicks on the panel's bare ground or on ImgPDF also end up here and get Qt's default
    // handling.
    return QWidget::eventFilter(o, e);
}

void ScLingua::mouseMoveEvent(QMouseEvent*) { Form_MouseMove(); }

void ScLingua::ImgLingua_MouseMove(int indice)
{
    if (indice < 0 || indice >= ImgLingua.size())
        return;
    TopSelezione = topSelezione(lingue()[indice].topBandiera);
    RetSel->show();
    // Further moves within the same row stop here, as the frame already stands in place.
    if (topRetSel_ != TopSelezione) {
        topRetSel_ = TopSelezione;
        RetSel->setGeometry(twips::rect(kLeftRetSel, topRetSel_, kLarghezzaRetSel, kAltezzaRetSel));
    }
}

void ScLingua::ImgLingua_Click(int indice)
{
    if (indice >= 0 && indice < lingue().size())
        lanciatore.AvviaSetup(lingue()[indice].codice);
}

void ScLingua::ImgPDFLingua_MouseMove(int indice)
{
    if (indice < 0 || indice >= ImgPDFLingua.size())
        return;
    LeftSelezione = leftSelezione(lingue()[indice].leftBandieraPdf);
    RetSel2->show();
    // Same scheme as for RetSel, but across: only the left edge changes from flag to flag, the top
    // stays fixed.
    if (leftRetSel2_ != LeftSelezione) {
        leftRetSel2_ = LeftSelezione;
        RetSel2->setGeometry(
            twips::rect(leftRetSel2_, kTopBandieraPdf - kScartoRetSel2, kLarghezzaRetSel2, kAltezzaRetSel2));
    }
}

void ScLingua::ImgPDFLingua_Click(int indice)
{
    if (indice >= 0 && indice < lingue().size())
        lanciatore.AvviaLettore(lingue()[indice].codice);
}

void ScLingua::Form_MouseMove()
{
    // Hiding the panel takes RetSel2 off the screen too, so no separate call is needed for it.
    RetSel->hide();
    FPDF->hide();
}

// The panel's bare ground belongs to no language, so only the reader highlight goes and the panel
// stays open.
void ScLingua::FPDF_MouseMove() { RetSel2->hide(); }

// Once shown, the panel covers ImgPDF, so this does not run again until Form_MouseMove has hidden
// the panel.
void ScLingua::ImgPDF_MouseMove() { FPDF->show(); }

void ScLingua::Form_Unload()
{
    if (scaricata_)
        return;
    // Set before the call, so that a second unload, even one arriving while ImpostaPermessi is
    // still running, returns at once.
    scaricata_ = true;
    lanciatore.ImpostaPermessi();
}

void ScLingua::closeEvent(QCloseEvent* e)
{
    // Runs before the event is accepted, so the permission step has returned by the time the
    // window closes.
    Form_Unload();
    e->accept();
}

} // namespace installer

/*
 * Draws a picture of a label sheet's corner and runs the dialog in which the two margins are typed
 * over it. Each opening goes through mostraModale, which has Form_Activate fill the boxes and the
 * two Valore fields before the window shows. While it is open, eventFilter rewrites a box's text
 * when the focus leaves it, using the value read at opening. PStampa_Click stores both texts,
 * hides the window and, if the checks allow it, opens the next dialog; PAnnulla_Click only hides
 * it. The texts stay in the boxes after either.
 */
#include "personal_list/ui/margini.h"
#include "platform/carattere.h"

#include "core/guasti.h"
#include "core/modulomain.h"
#include "core/testi.h"
#include "personal_list/margini.h"
#include "personal_list/ui/etichette.h"
#include "personal_list/ui/generabindellini.h"
#include "platform/ui/twips.h"

#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace {

// The top-left corner of a label sheet with its two margins: the sheet's edges, the
// first label, an arrow across each margin and "mm" beside the place of each box.
QPixmap angoloFoglio(int w, int h)
{
    // The drawing uses fixed pixel positions from the top-left corner; w and h only decide how far
    // the sheet and the label's dashed sides run. A larger picture shows more sheet, not a larger
    // label.
    QPixmap pm(w, h);
    pm.fill(QColor(0xD8, 0xD8, 0xD8));
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QPoint foglio(12, 12);     // corner of the sheet
    const QPoint etichetta(100, 72); // corner of the first label
    p.fillRect(QRect(foglio, QPoint(w - 1, h - 1)), Qt::white);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(foglio, QPoint(w - 1, foglio.y()));
    p.drawLine(foglio, QPoint(foglio.x(), h - 1));

    // The label: brand band, a key, the cut corner.
    const int larghezza = 120;
    p.setPen(QPen(Qt::black, 1));
    p.fillRect(QRect(etichetta, QSize(larghezza, 14)), QColor(0xCC, 0xCC, 0xCC));
    p.drawRect(QRect(etichetta, QSize(larghezza, 14)));
    p.setBrush(QColor(150, 120, 40));
    p.drawEllipse(QRect(etichetta.x() + 14, etichetta.y() + 40, 26, 26));
    p.drawRect(QRect(etichetta.x() + 40, etichetta.y() + 49, 66, 8));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(Qt::black, 1, Qt::DashLine));
    p.drawLine(etichetta, QPoint(etichetta.x(), h - 1));
    p.drawLine(QPoint(etichetta.x() + larghezza, etichetta.y()), QPoint(etichetta.x() + larghezza, h - 1));

    // Draws a line with a head at both ends. v is the unit vector from da to a and n is
    // perpendicular to it, so each head is 7 long and 7 wide at its base. For the left margin the
    // line runs from (13,118) to (99,118): v is (1,0), and the first head has its tip at (13,118)
    // and its base corners at (20,121.5) and (20,114.5). The two points must differ, or the
    // division is by zero.
    auto freccia = [&p](QPointF da, QPointF a) {
        p.setPen(QPen(QColor(0xC0, 0, 0), 1.5));
        p.drawLine(da, a);
        const QPointF v = (a - da) / std::hypot(a.x() - da.x(), a.y() - da.y());
        const QPointF n(-v.y(), v.x());
        // The direction is reversed for the second end, so both heads point outwards, each
        // touching the edge it measures to.
        for (const auto& [punta, verso] : {std::pair{da, v}, std::pair{a, -v}}) {
            QPainterPath t;
            t.moveTo(punta);
            t.lineTo(punta + verso * 7 + n * 3.5);
            t.lineTo(punta + verso * 7 - n * 3.5);
            t.closeSubpath();
            p.fillPath(t, QColor(0xC0, 0, 0));
        }
    };
    freccia(QPointF(foglio.x() + 1, 118), QPointF(etichetta.x() - 1, 118)); // left margin
    freccia(QPointF(110, foglio.y() + 1), QPointF(110, etichetta.y() - 1)); // top margin

    QFont f = caratteri::finestra(8);
    p.setFont(f);
    p.setPen(Qt::black);
    // These positions are tied to where the two boxes are placed over the picture in the
    // constructor: moving a box means moving its "mm" too.
    p.drawText(QPoint(77, 100), QStringLiteral("mm"));
    p.drawText(QPoint(164, 39), QStringLiteral("mm"));
    return pm;
}

} // namespace

// Builds the controls once. The order matters: the names come before the placing that refers to
// them, and the placing before the picture, which is drawn to the size Image1 has been given.
Margini::Margini(QWidget* parent) : FinestraModale(parent)
{
    setObjectName(QString::fromLatin1(etichette::Margini));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    const QFont verdana = caratteri::finestra(9);
    MargineSup = new QLineEdit(this);
    MargineSup->setObjectName(QStringLiteral("MargineSup"));
    MargineSup->setFont(verdana);
    MargineSx = new QLineEdit(this);
    MargineSx->setObjectName(QStringLiteral("MargineSx"));
    MargineSx->setFont(verdana);
    PStampa = new QPushButton(this);
    PStampa->setObjectName(QStringLiteral("PStampa"));
    // An auto-default button in a dialog is pressed by Enter typed in a text box; with this off on
    // both buttons, Enter in a margin box does not start the print.
    PStampa->setAutoDefault(false);
    PAnnulla = new QPushButton(this);
    PAnnulla->setObjectName(QStringLiteral("PAnnulla"));
    PAnnulla->setAutoDefault(false);

    twips::colloca(this, {
                             {"Image1", 90, 90, 4395, 3330},
                             {"MargineSup", 1920, 450, 570, 300},
                             {"MargineSx", 615, 1350, 570, 300},
                             {"PStampa", 900, 3540, 1500, 375},
                             {"PAnnulla", 2580, 3540, 1500, 375},
                         });
    setFixedSize(twips::px(4575), twips::px(4035));
    Image1->setPixmap(angoloFoglio(Image1->width(), Image1->height()));
    // The boxes stand on the picture.
    MargineSup->raise();
    MargineSx->raise();
    setTabOrder(MargineSup, MargineSx);
    setTabOrder(MargineSx, PStampa);
    setTabOrder(PStampa, PAnnulla);

    // The filter lets the dialog see the boxes' focus events while they stay plain QLineEdit
    // objects.
    MargineSx->installEventFilter(this);
    MargineSup->installEventFilter(this);
    connect(PStampa, &QPushButton::clicked, this, &Margini::PStampa_Click);
    connect(PAnnulla, &QPushButton::clicked, this, &Margini::PAnnulla_Click);

    Form_Load();
}

void Margini::Form_Load()
{
    setWindowTitle(TestoRisorsa(25));
    PStampa->setText(TestoRisorsa(26));
    PAnnulla->setText(TestoRisorsa(4));
}

void Margini::mostraModale()
{
    // The boxes are filled before the modal loop starts. The focus is set explicitly because the
    // same window is shown again and could otherwise open on the control last used.
    Form_Activate();
    MargineSup->setFocus();
    finestre::eseguiModale(this);
}

void Margini::Form_Activate()
{
    // A margin never stored leaves its box as it was.
    const QVariant sx = listapers::leggiMargine(rsOpzioni.get(), "MARGINE_SX");
    const QVariant sup = listapers::leggiMargine(rsOpzioni.get(), "MARGINE_Sup");
    if (!sx.isNull())
        MargineSx->setText(sx.toString());
    if (!sup.isNull())
        MargineSup->setText(sup.toString());
    // The values are read from the boxes, not from the stored margins, so they also cover a text
    // left from an earlier opening. When numeroMargine gives no number, the previous value stays;
    // it is 0 if none was ever read.
    if (const auto v = listapers::numeroMargine(MargineSup->text(), listapers::MargineSupMassimo))
        ValoreSup = *v;
    if (const auto v = listapers::numeroMargine(MargineSx->text(), listapers::MargineSxMassimo))
        ValoreSx = *v;
}

void Margini::MargineSx_LostFocus()
{
    // ValoreSx is not updated here: however often the box is left, the value passed is the one
    // from the opening, not the last number typed.
    MargineSx->setText(listapers::testoDopoUscita(MargineSx->text(), ValoreSx, listapers::MargineSxMassimo));
}

void Margini::MargineSup_LostFocus()
{
    MargineSup->setText(listapers::testoDopoUscita(MargineSup->text(), ValoreSup, listapers::MargineSupMassimo));
}

bool Margini::eventFilter(QObject* oggetto, QEvent* evento)
{
    // The focus leaving a box for another control of the dialog: not a message box or
    // another window taking over, nor the box's own context menu.
    if (evento->type() == QEvent::FocusOut) {
        const auto motivo = static_cast<QFocusEvent*>(evento)->reason();
        // Opening the box's context menu or switching to another window would otherwise rewrite a
        // text the user is still typing.
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason) {
            if (oggetto == MargineSx)
                MargineSx_LostFocus();
            else if (oggetto == MargineSup)
                MargineSup_LostFocus();
        }
    }
    // The event is passed on in every case, so the box still does its own focus-out work after its
    // text has been rewritten.
    return FinestraModale::eventFilter(oggetto, evento);
}

void Margini::PStampa_Click()
{
    // The margins are stored whatever the checks below decide.
    // A store the file refuses (read-only, full, busy) is said; the print goes on.
    if (!listapers::salvaMargini(rsOpzioni.get(), MargineSx->text(), MargineSup->text()) && rsOpzioni
        && guasti::eGuastoDelFile(rsOpzioni->lastFault()))
        guasti::segnala(PercorsoDB, rsOpzioni->lastFault());
    // Hidden before the checks and before the next modal dialog. If the checks return false the
    // sequence ends here, with the store already attempted.
    hide();
    if (!listapers::controlliBindellini(listapers::percorsoBindellini(), PercorsoAcrobat))
        return;
    // The next dialog is looked up by its registered name; a null result opens nothing.
    if (FinestraModale* genera = finestre::modale(QString::fromLatin1(etichette::GeneraBindellini)))
        genera->mostraModale();
}

// Stores nothing. What was typed stays in the boxes until the next opening, where a stored margin
// replaces it.
void Margini::PAnnulla_Click() { hide(); }

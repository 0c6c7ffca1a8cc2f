/*
 * Asks, before anything is downloaded, whether the update should go ahead. The constructor lays
 * out the dialog and sets its fixed texts once, while Form_Activate() refills the notes and the
 * size from the global Manifesto, which must therefore have been read by then. Yes leaves X true
 * and hands control back to the modal caller. No, the close box and Escape leave X false and end
 * the program with code 0, sharing chiudendo_ so that one way out does not set off another.
 */
#include "updater/ui/frmmessage.h"

#include "core/seams.h"
#include "platform/ui/twips.h"
#include "updater/avvio.h"
#include "updater/testi.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>

namespace updater {

// Only plain decimal numbers pass, with a point or a comma and no exponent or thousands
// separators: "1.234.567" gives an empty string. "1536" gives 1.5 and so "1", "1023" gives "0",
// and "-1536" gives "-1" because truncation goes towards zero.
QString DimensioneKB(const QString& byte)
{
    static const QRegularExpression forma(QStringLiteral("^\\s*[+-]?(\\d+([.,]\\d*)?|[.,]\\d+)\\s*$"));
    if (!forma.match(byte).hasMatch())
        return QString();
    QString t = byte.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = t.toDouble(&ok);
    // A size that is no Long (the manifest's sizes are) cannot be shown: the label keeps
    // its design text.
    if (!ok || !std::isfinite(v) || v < -2147483648.0 || v > 2147483647.0)
        return QString();
    return QString::number(qint64(std::trunc(v / 1024.0)));
}

namespace {

// DejaVu Sans, which stands in for Verdana, runs wider: a label's text that would not
// fit its place is set a little smaller instead of being cut.
void adatta(QLabel* l)
{
    // Measures both text and width, so the label must have been placed and filled first. It goes
    // down in quarter points and stops at 6 even when the text is still too wide.
    QFont f = l->font();
    while (f.pointSizeF() > 6 && QFontMetrics(f).horizontalAdvance(l->text()) > l->width())
        f.setPointSizeF(f.pointSizeF() - 0.25);
    l->setFont(f);
}

} // namespace

FrmMessage::FrmMessage(QWidget* frmMain) : QDialog(frmMain), frmMain_(frmMain)
{
    setObjectName(QStringLiteral("FrmMessage"));
    setModal(true);
    BoxMessaggi = new QPlainTextEdit(this);
    BoxMessaggi->setObjectName(QStringLiteral("BoxMessaggi"));
    BoxMessaggi->setReadOnly(true);
    QFont grassetto = font();
    grassetto.setBold(true);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(grassetto);
    LDimDownload = new QLabel(QStringLiteral("DIMENSIONE"), this);
    LDimDownload->setObjectName(QStringLiteral("LDimDownload"));
    LDimDownload->setFont(grassetto);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    PSI = new QPushButton(this);
    // Without auto-default on either button, Enter does not answer the question by accident.
    PSI->setObjectName(QStringLiteral("PSI"));
    PSI->setAutoDefault(false);
    PNO = new QPushButton(this);
    PNO->setObjectName(QStringLiteral("PNO"));
    PNO->setAutoDefault(false);
    setFixedSize(twips::px(4950), twips::px(2655));
    twips::colloca(this, {{"BoxMessaggi", 60, 45, 4830, 1365},
                          {"Label1", 60, 1485, 2565, 195},
                          {"LDimDownload", 2670, 1485, 1230, 195},
                          {"Label2", 975, 1845, 2820, 195},
                          {"PSI", 45, 2235, 2415, 330},
                          {"PNO", 2505, 2235, 2415, 330}});
    connect(PSI, &QPushButton::clicked, this, &FrmMessage::PSI_Click);
    connect(PNO, &QPushButton::clicked, this, &FrmMessage::PNO_Click);

    // The dialog's Load.
    setWindowTitle(TestoUpdate(14));
    PSI->setText(TestoUpdate(6));
    PNO->setText(TestoUpdate(7));
    Label1->setText(TestoUpdate(8));
    Label2->setText(TestoUpdate(9));
    adatta(Label1);
    adatta(Label2);
}

void FrmMessage::Form_Activate()
{
    // Cleared so that a dialog shown again can end the program again.
    chiudendo_ = false;
    const QString lingua = QString::fromLatin1(LinguaNote);
    // Any language code other than these four falls back to the Italian notes.
    const QString note = lingua == QLatin1String("ENG")   ? Manifesto.MessaggioENG
                         : lingua == QLatin1String("TED") ? Manifesto.MessaggioTED
                         : lingua == QLatin1String("SPA") ? Manifesto.MessaggioSPA
                         : lingua == QLatin1String("FRA") ? Manifesto.MessaggioFRA
                                                          : Manifesto.MessaggioITA;
    BoxMessaggi->setPlainText(note);
    const QString kb = DimensioneKB(Manifesto.DimensioneAggiornamento);
    if (!kb.isEmpty())
        LDimDownload->setText(kb);
}

void FrmMessage::PSI_Click()
{
    X = true;
    accept(); // hides the dialog: the modal show returns
    if (frmMain_)
        frmMain_->show();
}

void FrmMessage::PNO_Click()
{
    X = false;
    SvuotaTemp();
    // Set before hiding, so that a close event arriving during the exit is merely accepted and
    // does not request a second one.
    chiudendo_ = true;
    hide();
    seams::uscita().termina(0);
}

void FrmMessage::closeEvent(QCloseEvent* e)
{
    X = false;
    if (chiudendo_) {
        e->accept();
        return;
    }
    chiudendo_ = true;
    e->accept();
    seams::uscita().termina(0);
}

void FrmMessage::reject()
{
    // Escape: as the close box.
    X = false;
    if (!chiudendo_) {
        chiudendo_ = true;
        hide();
        seams::uscita().termina(0);
    }
    // Still needed when the exit call returns: the base class then ends the modal loop with a
    // rejected result.
    QDialog::reject();
}

} // namespace updater

/*
 * Builds a fixed-size dialog from a picture label and a button laid over it, then replaces the
 * provisional window title and button caption with the resource texts. The button hides the
 * dialog, while closing it through the frame deletes it.
 */
#include "core/ui/info.h"
#include "platform/carattere.h"

#include "core/testi.h"
#include "core/ui/grafica.h"
#include "platform/ui/twips.h"

#include <QLabel>
#include <QPushButton>

Info::Info(QWidget* parent) : FinestraModale(parent)
{
    setObjectName(QStringLiteral("Info"));
    // Closing through the window frame unloads the window; the next show loads it anew.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(caratteri::finestra(9.75));
    setWindowTitle(QStringLiteral("Info"));

    Sfondo = new QLabel(this);
    Sfondo->setObjectName(QStringLiteral("Sfondo"));
    Sfondo->setPixmap(grafica::sfondoInfo());

    PChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    PChiudi->setObjectName(QStringLiteral("PChiudi"));
    PChiudi->setCursor(Qt::PointingHandCursor);
    connect(PChiudi, &QPushButton::clicked, this, &Info::PChiudi_Click);

    // At 15 twips to the pixel, 4530 x 3825 comes to 302 x 255, the picture's own size; the client
    // area below is 301 x 254, one pixel less each way.
    twips::colloca(this, {
                             {"Sfondo", 0, 0, 4530, 3825},
                             {"PChiudi", 2475, 3300, 1755, 315},
                         });
    setFixedSize(twips::px(4515), twips::px(3810));

    Didascalie();
}

void Info::Didascalie()
{
    setWindowTitle(TestoRisorsa(13));
    PChiudi->setText(TestoRisorsa(14));
}

void Info::PChiudi_Click() { hide(); }

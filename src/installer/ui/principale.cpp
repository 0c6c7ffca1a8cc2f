/*
 * Runs the uninstall job to its end inside Form_Load, then calls the closing callback.
 */
#include "installer/ui/principale.h"

#include "installer/disinstallazione.h"

#include <QCoreApplication>

namespace installer {

Principale::Principale(QString cartella, const Ambiente& ambiente, std::function<void()> fine, QWidget* parent)
    : QWidget(parent), cartella_(std::move(cartella)), a_(ambiente), fine_(std::move(fine))
{
    setObjectName(QStringLiteral("Principale"));
    setWindowTitle(QStringLiteral("UNINSTALL"));
    if (!fine_)
        fine_ = [] { QCoreApplication::quit(); };
}

void Principale::Form_Load()
{
    showMaximized();
    // Paints at once: disinstalla runs before control returns to the event loop, so a merely
    // queued paint could come too late.
    repaint();
    disinstalla(cartella_, a_);
    fine_();
}

} // namespace installer

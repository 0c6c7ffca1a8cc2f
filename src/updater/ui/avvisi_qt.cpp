/*
 * Shows the updater's messages in modal Qt boxes. Both methods block in exec until the user
 * answers, yet its event loop goes on delivering timers and queued signals, so callers must expect
 * their state to change meanwhile.
 */
#include "updater/ui/avvisi_qt.h"

#include <QMessageBox>

namespace updater {

void AvvisiQt::messaggio(const QString& testo, IconaAvviso icona, const QString& titolo)
{
    QMessageBox b(icona == IconaAvviso::Stop           ? QMessageBox::Critical
                  : icona == IconaAvviso::Esclamazione ? QMessageBox::Warning
                                                       : QMessageBox::NoIcon,
                  titolo, testo, QMessageBox::Ok);
    b.exec();
}

bool AvvisiQt::riprova(const QString& testo, const QString& titolo)
{
    QMessageBox b(QMessageBox::Critical, titolo, testo, QMessageBox::Retry | QMessageBox::Cancel);
    // Closing the box or pressing Esc counts as Cancel, so only the Retry button gives true.
    return b.exec() == QMessageBox::Retry;
}

} // namespace updater

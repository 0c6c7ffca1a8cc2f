/*
 * Puts the installer's questions and notices to the user as modal Qt message boxes parented to
 * whichever window is active. chiedi reduces the button pressed to a bool, while avvisa just waits
 * to be dismissed.
 */
#include "installer/ui/domandeqt.h"

#include "platform/lingua.h"

#include <QApplication>
#include <QMessageBox>

namespace installer {

bool DomandeQt::chiedi(const QString& testo, Pulsanti pulsanti, Icona icona)
{
    // Informazione gets no icon here, since only Domanda and Attenzione are told apart.
    const QMessageBox::Icon i = icona == Icona::Domanda      ? QMessageBox::Question
                                : icona == Icona::Attenzione ? QMessageBox::Warning
                                                             : QMessageBox::NoIcon;
    const QMessageBox::StandardButtons tasti = pulsanti == Pulsanti::SiNo ? QMessageBox::Yes | QMessageBox::No
                                                                          : QMessageBox::Ok | QMessageBox::Cancel;
    QMessageBox box(i, titolo_, testo, tasti, QApplication::activeWindow());
    const int r = box.exec();
    // Escape or the frame's close button counts as No / Cancel.
    return r == QMessageBox::Yes || r == QMessageBox::Ok;
}

void DomandeQt::avvisa(const QString& testo, Icona icona)
{
    // Any icon other than Informazione shows as a warning, Domanda included.
    QMessageBox box(icona == Icona::Informazione ? QMessageBox::Information : QMessageBox::Warning, titolo_, testo,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.exec();
}

void DomandeQt::parla(const QString& codice)
{
    // An empty Qt code leaves the current language in place.
    const QString qt = lingua::codiceQt(codice);
    if (!qt.isEmpty())
        lingua::impostaLingua(qt);
}

} // namespace installer

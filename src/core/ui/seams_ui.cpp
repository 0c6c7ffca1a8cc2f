#include "core/ui/seams_ui.h"

#include "core/testi.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace seams {

namespace {

QMessageBox::Icon iconaQt(Icona i)
{
    switch (i) {
    case Icona::Informazione: return QMessageBox::Information;
    case Icona::Domanda: return QMessageBox::Question;
    case Icona::Attenzione: return QMessageBox::Warning;
    case Icona::Errore: return QMessageBox::Critical;
    case Icona::Nessuna: break;
    }
    return QMessageBox::NoIcon;
}

QString titoloProgramma() { return QCoreApplication::applicationName(); }

} // namespace

void MessaggiQt::messaggio(int numero, Icona icona)
{
    QMessageBox box(iconaQt(icona), titoloProgramma(), TestoRisorsa(numero), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

void MessaggiQt::avviso(int numero, const QVariantList& coppie, Icona icona)
{
    QMessageBox box(iconaQt(icona), titoloProgramma(), TestoRisorsa(numero, coppie), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

Risposta MessaggiQt::domanda(int numero, Pulsanti pulsanti, Icona icona)
{
    QMessageBox::StandardButtons tasti = QMessageBox::Ok;
    if (pulsanti == Pulsanti::OkAnnulla)
        tasti = QMessageBox::Ok | QMessageBox::Cancel;
    else if (pulsanti == Pulsanti::SiNo)
        tasti = QMessageBox::Yes | QMessageBox::No;
    QMessageBox box(iconaQt(icona), titoloProgramma(), TestoRisorsa(numero), tasti,
                    QApplication::activeWindow());
    switch (box.exec()) {
    case QMessageBox::Ok: return Risposta::Ok;
    case QMessageBox::Yes: return Risposta::Si;
    case QMessageBox::No: return Risposta::No;
    default: break;
    }
    // Closing the box with Escape or its frame counts as the negative answer.
    return pulsanti == Pulsanti::SiNo ? Risposta::No : Risposta::Annulla;
}

QStringList filtriQt(const QString& filtro)
{
    const QStringList parti = filtro.split(QLatin1Char('|'));
    QStringList filtri;
    for (int i = 0; i + 1 < parti.size(); i += 2) {
        const QString descrizione = parti[i];
        QString schema = QString(parti[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // On Windows "*.*" matches every file, also those without an extension.
        schema.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        if (descrizione.contains(QLatin1Char('(')))
            filtri << descrizione.left(descrizione.indexOf(QLatin1Char('('))).trimmed() + QStringLiteral(" (")
                    + schema + QLatin1Char(')');
        else
            filtri << descrizione + QStringLiteral(" (") + schema + QLatin1Char(')');
    }
    return filtri;
}

QString SceltaFileQt::apriFile(const QString& filtro)
{
    QFileDialog dlg(QApplication::activeWindow());
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setNameFilters(filtriQt(filtro));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

void installaProduzione()
{
    static MessaggiQt messaggiQt;
    static SceltaFileQt sceltaQt;
    installa(&messaggiQt);
    installa(&sceltaQt);
}

} // namespace seams

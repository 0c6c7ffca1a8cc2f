/*
 * Shows the program's numbered texts in Qt message boxes and lets the user pick a file to open.
 * The MessaggiQt calls turn a number into its text with TestoRisorsa; plain messages go through
 * mostra, while domanda builds its own box because it needs other buttons and an answer. Boxes and
 * chooser alike take finestre::proprietario() as parent and are tied to it before exec() blocks.
 * For the chooser, filtriQt rewrites the filter text and FileInLingua stands between Qt's file
 * model and the view. installaProduzione registers one instance of each class.
 */
#include "core/ui/seams_ui.h"

#include "core/testi.h"
#include "core/ui/finestre.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLocale>
#include <QMessageBox>
#include <QSortFilterProxyModel>

namespace seams {

namespace {

// Nessuna leaves the switch and reaches NoIcon at the end, as would a value outside the
// enumeration.
QMessageBox::Icon iconaQt(Icona i)
{
    switch (i) {
    case Icona::Informazione:
        return QMessageBox::Information;
    case Icona::Domanda:
        return QMessageBox::Question;
    case Icona::Attenzione:
        return QMessageBox::Warning;
    case Icona::Errore:
        return QMessageBox::Critical;
    case Icona::Nessuna:
        break;
    }
    return QMessageBox::NoIcon;
}

QString titoloProgramma() { return QCoreApplication::applicationName(); }

// A box with `testo`, below it `spiegazione` when there is one, and an OK button.
void mostra(const QString& testo, Icona icona, const QString& spiegazione = QString())
{
    QMessageBox box(iconaQt(icona), titoloProgramma(), testo, QMessageBox::Ok, finestre::proprietario());
    if (!spiegazione.isEmpty())
        box.setInformativeText(spiegazione);
    finestre::legaAlProprietario(&box);
    box.exec();
}

} // namespace

void MessaggiQt::messaggio(int numero, Icona icona) { mostra(TestoRisorsa(numero), icona); }

void MessaggiQt::avviso(int numero, const QVariantList& coppie, Icona icona)
{
    mostra(TestoRisorsa(numero, coppie), icona);
}

void MessaggiQt::messaggioSpiegato(int numero, const QString& spiegazione, Icona icona)
{
    mostra(TestoRisorsa(numero), icona, spiegazione);
}

// A value of pulsanti other than OkAnnulla and SiNo leaves the box with OK alone. Cancel has no
// case in the switch: it takes the default branch and comes back as Annulla.
Risposta MessaggiQt::domanda(int numero, Pulsanti pulsanti, Icona icona)
{
    QMessageBox::StandardButtons tasti = QMessageBox::Ok;
    if (pulsanti == Pulsanti::OkAnnulla)
        tasti = QMessageBox::Ok | QMessageBox::Cancel;
    else if (pulsanti == Pulsanti::SiNo)
        tasti = QMessageBox::Yes | QMessageBox::No;
    QMessageBox box(iconaQt(icona), titoloProgramma(), TestoRisorsa(numero), tasti, finestre::proprietario());
    finestre::legaAlProprietario(&box);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return Risposta::Ok;
    case QMessageBox::Yes:
        return Risposta::Si;
    case QMessageBox::No:
        return Risposta::No;
    default:
        break;
    }
    // Closing the box with Escape or its frame counts as the negative answer.
    return pulsanti == Pulsanti::SiNo ? Risposta::No : Risposta::Annulla;
}

// Works on pairs: "Immagine (*.jpg;*.bmp)|*.jpg;*.bmp" gives "Immagine (*.jpg *.bmp)", since Qt
// separates patterns with spaces.
QStringList filtriQt(const QString& filtro)
{
    const QStringList parti = filtro.split(QLatin1Char('|'));
    QStringList filtri;
    // Stops before a description that has no pattern after it: "A|*.a|B" splits into three parts
    // and gives one filter. An empty text gives an empty list.
    for (int i = 0; i + 1 < parti.size(); i += 2) {
        const QString& descrizione = parti[i];
        QString schema = QString(parti[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // On Windows "*.*" matches every file, also those without an extension.
        schema.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        // Whatever the description holds from its first bracket on is replaced by the real
        // pattern, because Qt reads the patterns to apply from the brackets.
        if (descrizione.contains(QLatin1Char('(')))
            filtri << descrizione.left(descrizione.indexOf(QLatin1Char('('))).trimmed() + QStringLiteral(" (") + schema
                          + QLatin1Char(')');
        else
            filtri << descrizione + QStringLiteral(" (") + schema + QLatin1Char(')');
    }
    return filtri;
}

namespace {

// The chooser's file list with sizes and dates in the program's language: Qt's file
// model writes them in the desktop's locale, whatever the program's.
class FileInLingua : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    // Column 1 of the file model is the size and column 3 the date. These two are written again
    // with the default QLocale; a folder's size and the other columns keep the model's own text.
    QVariant data(const QModelIndex& indice, int ruolo) const override
    {
        if (ruolo == Qt::DisplayRole && (indice.column() == 1 || indice.column() == 3)) {
            if (const QFileSystemModel* m = modello()) {
                // The view passes an index of this proxy; the file model's calls need one of its
                // own.
                const QModelIndex s = mapToSource(indice);
                if (indice.column() == 3)
                    return QLocale().toString(m->lastModified(s), QLocale::ShortFormat);
                if (!m->isDir(s))
                    return QLocale().formattedDataSize(m->size(s));
            }
        }
        return QSortFilterProxyModel::data(indice, ruolo);
    }

protected:
    // Folders first, then by the column's value (not by its text).
    bool lessThan(const QModelIndex& a, const QModelIndex& b) const override
    {
        // Here the indexes already belong to the source model, so they go to it unmapped.
        const QFileSystemModel* m = modello();
        if (!m)
            return QSortFilterProxyModel::lessThan(a, b);
        // A descending sort swaps the operands of the comparison, so the answer for a folder
        // against a file is turned round with the order. That keeps folders on top both ways.
        if (m->isDir(a) != m->isDir(b))
            return (sortOrder() == Qt::AscendingOrder) == m->isDir(a);
        switch (a.column()) {
        case 1:
            return m->size(a) < m->size(b);
        case 3:
            return m->lastModified(a) < m->lastModified(b);
        default:
            break;
        }
        return QString::localeAwareCompare(m->data(a).toString(), m->data(b).toString()) < 0;
    }

private:
    // Null when the source is no QFileSystemModel; data() and lessThan() then fall back to the
    // base class.
    const QFileSystemModel* modello() const { return qobject_cast<const QFileSystemModel*>(sourceModel()); }
};

} // namespace

// Returns an empty string when the user cancels.
QString SceltaFileQt::apriFile(const QString& filtro)
{
    QFileDialog dlg(finestre::proprietario());
    // Qt's own chooser, in the program's language (a desktop's chooser would speak the
    // desktop's).
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    // The dialog is the proxy's parent and deletes it. Qt's own dialog is the one that uses a
    // proxy, so this needs the option set just above.
    dlg.setProxyModel(new FileInLingua(&dlg));
    finestre::legaAlProprietario(&dlg);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setNameFilters(filtriQt(filtro));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

void installaProduzione()
{
    // Static, so that the pointers passed to installa() stay valid after this function returns.
    static MessaggiQt messaggiQt;
    static SceltaFileQt sceltaQt;
    installa(&messaggiQt);
    installa(&sceltaQt);
}

} // namespace seams

/*
 * Keeps the installer's languages and their texts, and finds out which language a setup folder or
 * an installed folder belongs to. One table lists the known codes; a code taken from a folder name
 * or a file counts only when the lookup finds it there, and otherwise the answer is an empty
 * string. The text functions turn an empty or unknown code into English, so a caller can pass a
 * detected code on without testing it. The table's row order also selects the column in the setup
 * texts, so the two have to change together. Two small functions centre the selection frame on a
 * flag.
 */
#include "installer/lingue.h"

#include "platform/files.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace installer {

const QVector<Lingua>& lingue()
{
    // Built on the first call and constant afterwards, so pointers into it stay good while the
    // program runs. A sixth row needs a sixth column in testoSetup: its code would otherwise
    // select index 5 of an array of five strings.
    static const QVector<Lingua> tabella = {
        {QStringLiteral("ITA"), QStringLiteral("VERSIONE ITALIANA"), QStringLiteral("ITA/Acrobat/AdbeRdr80_it_IT"),
         QStringLiteral("E' stata rilevata una versione precedente del software. Prima di procedere è necessario "
                        "disinstallarla. Continuare ?"),
         2160, 915},
        {QStringLiteral("ENG"), QStringLiteral("ENGLISH VERSION"), QStringLiteral("ENG/Acrobat/AdbeRdr80_en_US"),
         QStringLiteral("A pervious version of the software has already installed, before proceeding will be "
                        "necessary to uninstall it.  Do you want to continue ?"),
         2565, 1470},
        {QStringLiteral("TED"), QStringLiteral("DEUTSCHE VERSION"), QStringLiteral("TED/Acrobat/AdbeRdr80_de_DE"),
         QStringLiteral("Die vorherige Version unserer Software wird durch eine neue Version ersetzt. Vor der "
                        "Inbetriebnahme der neuen Version muß die frühere Version deinstalliert werden. Fortfahren?"),
         2970, 2025},
        {QStringLiteral("SPA"), QStringLiteral("VERSIÓN ESPAÑOLA"), QStringLiteral("SPA/Acrobat/AdbeRdr80_es_ES"),
         QStringLiteral("Existe una versión anterior del programa. Antes de continuar es necesario desinstalarla. "
                        "¿Desea continuar?"),
         3375, 2580},
        {QStringLiteral("FRA"), QStringLiteral("VERSION FRANÇAISE"), QStringLiteral("FRA/Acrobat/AdbeRdr80_fr_FR"),
         QStringLiteral("Elle a été remarquée une version précédente du software. Avant de procéder elle est "
                        "nécessaire ôter. Continuer ?"),
         3780, 3150},
    };
    return tabella;
}

// The comparison regards case: "ita" is not found, which is why linguaInstallata converts to upper
// case first. The pointer belongs to the table and must not be deleted; it is null for an unknown
// code, so test it before use.
const Lingua* lingua(const QString& codice)
{
    for (const Lingua& l : lingue()) {
        if (l.codice == codice)
            return &l;
    }
    return nullptr;
}

QString testoRifiuto(const QString& codice, const QString& cartella)
{
    // English has no test of its own: "ENG", an empty code and an unknown one share the last
    // branch, so the user is told something in every case.
    QString t;
    if (codice == QLatin1String("ITA"))
        t = QStringLiteral("La cartella \"%1\" non è un'installazione del catalogo: non è stato eliminato nulla.");
    else if (codice == QLatin1String("TED"))
        t = QStringLiteral("Der Ordner \"%1\" ist keine Installation des Katalogs: es wurde nichts gelöscht.");
    else if (codice == QLatin1String("SPA"))
        t = QStringLiteral("La carpeta \"%1\" no es una instalación del catálogo: no se ha eliminado nada.");
    else if (codice == QLatin1String("FRA"))
        t = QStringLiteral("Le dossier \"%1\" n'est pas une installation du catalogue : rien n'a été supprimé.");
    else
        t = QStringLiteral("The folder \"%1\" is not an installation of the catalogue: nothing has been deleted.");
    // A single arg call does not scan what it inserted, so a folder name that itself contains "%1"
    // is shown as it is.
    return t.arg(cartella);
}

// The lines that stay are joined into the one marker: two of them give the heading and two lines
// below it. An empty list would leave the heading alone, so callers test for that before asking
// for the text.
QString testoNonEliminate(const QString& codice, const QStringList& restano)
{
    QString t;
    if (codice == QLatin1String("ITA"))
        t = QStringLiteral("Non è stato possibile eliminare del tutto queste cartelle dei dati:\n%1");
    else if (codice == QLatin1String("TED"))
        t = QStringLiteral("Diese Datenordner konnten nicht vollständig gelöscht werden:\n%1");
    else if (codice == QLatin1String("SPA"))
        t = QStringLiteral("No se han podido eliminar por completo estas carpetas de datos:\n%1");
    else if (codice == QLatin1String("FRA"))
        t = QStringLiteral("Ces dossiers de données n'ont pas pu être supprimés entièrement :\n%1");
    else
        t = QStringLiteral("These data folders could not be deleted entirely:\n%1");
    return t.arg(restano.join(QLatin1Char('\n')));
}

// Returns the text with its markers still in place, for the caller to fill. NonCopia and
// NonScriveMotivo have two; filling them with arg(a, b) in one call keeps a "%2" inside the first
// value from being taken for a marker.
QString testoSetup(const QString& codice, TestoSetup t)
{
    // ITA, ENG, TED, SPA, FRA.
    struct Riga {
        // Rows are found by this value, not by position, so their order is free and need not
        // follow the enum.
        TestoSetup testo;
        // The strings are UTF-8 and must stand in the order of the rows of lingue(). A row with
        // fewer than five still compiles: the rest are null pointers, which fromUtf8 turns into
        // empty text.
        const char* lingue[5];
    };
    static const Riga kTesti[] = {
        {TestoSetup::Cartella,
         {"Il catalogo sarà installato in questa cartella:", "The catalogue will be installed in this folder:",
          "Der Katalog wird in diesem Ordner installiert:", "El catálogo se instalará en esta carpeta:",
          "Le catalogue sera installé dans ce dossier :"}},
        {TestoSetup::Sfoglia, {"Sfoglia...", "Browse...", "Durchsuchen...", "Examinar...", "Parcourir..."}},
        {TestoSetup::Installa, {"Installa", "Install", "Installieren", "Instalar", "Installer"}},
        {TestoSetup::Annulla, {"Annulla", "Cancel", "Abbrechen", "Cancelar", "Annuler"}},
        {TestoSetup::Installato,
         {"Il catalogo è installato in %1.\nAvviarlo dal menu del desktop (Vostrel).",
          "The catalogue is installed in %1.\nStart it from the desktop's menu (Vostrel).",
          "Der Katalog ist in %1 installiert.\nStarten Sie ihn über das Menü des Desktops (Vostrel).",
          "El catálogo está instalado en %1.\nInícielo desde el menú del escritorio (Vostrel).",
          "Le catalogue est installé dans %1.\nLancez-le depuis le menu du bureau (Vostrel)."}},
        {TestoSetup::ListaIlleggibile,
         {"L'elenco dell'installazione %1 non si può leggere.", "The setup's list %1 cannot be read.",
          "Die Liste der Installation %1 kann nicht gelesen werden.", "No se puede leer la lista de la instalación %1.",
          "La liste de l'installation %1 est illisible."}},
        {TestoSetup::ListaNomeErrato,
         {"L'elenco dell'installazione nomina un file non valido: %1", "The setup's list names a bad file: %1",
          "Die Liste der Installation nennt eine ungültige Datei: %1",
          "La lista de la instalación nombra un fichero no válido: %1",
          "La liste de l'installation nomme un fichier non valable : %1"}},
        {TestoSetup::ListaIncompleta,
         {"L'elenco dell'installazione %1 è incompleto.", "The setup's list %1 is incomplete.",
          "Die Liste der Installation %1 ist unvollständig.", "La lista de la instalación %1 está incompleta.",
          "La liste de l'installation %1 est incomplète."}},
        {TestoSetup::PercorsoCompleto,
         {"Indicare il percorso completo di una cartella (che inizia con \"/\").",
          "Choose a full folder path (starting with \"/\").",
          "Wählen Sie einen vollständigen Ordnerpfad (beginnend mit \"/\").",
          "Indique la ruta completa de una carpeta (que empiece por \"/\").",
          "Indiquez le chemin complet d'un dossier (commençant par \"/\")."}},
        {TestoSetup::NonCartella,
         {"%1 è un file, non una cartella.", "%1 is a file, not a folder.", "%1 ist eine Datei, kein Ordner.",
          "%1 es un fichero, no una carpeta.", "%1 est un fichier, pas un dossier."}},
        {TestoSetup::CartellaNonAdatta,
         {"%1 non può contenere il catalogo: scegliere una cartella apposita.",
          "%1 cannot hold the catalogue: choose a folder of its own.",
          "%1 kann den Katalog nicht aufnehmen: wählen Sie einen eigenen Ordner.",
          "%1 no puede contener el catálogo: elija una carpeta propia.",
          "%1 ne peut pas contenir le catalogue : choisissez un dossier à part."}},
        {TestoSetup::NonVuota,
         {"%1 non è vuota: scegliere una cartella nuova o vuota.", "%1 is not empty: choose a new or empty folder.",
          "%1 ist nicht leer: wählen Sie einen neuen oder leeren Ordner.",
          "%1 no está vacía: elija una carpeta nueva o vacía.",
          "%1 n'est pas vide : choisissez un dossier nouveau ou vide."}},
        {TestoSetup::GiaInstallato,
         {"Il catalogo è già installato in %1: disinstallarlo prima.",
          "The catalogue is already installed in %1: uninstall it first.",
          "Der Katalog ist bereits in %1 installiert: deinstallieren Sie ihn zuerst.",
          "El catálogo ya está instalado en %1: desinstálelo primero.",
          "Le catalogue est déjà installé dans %1 : désinstallez-le d'abord."}},
        {TestoSetup::NonCrea,
         {"Impossibile creare la cartella %1.", "Cannot create the folder %1.",
          "Der Ordner %1 kann nicht erstellt werden.", "No se puede crear la carpeta %1.",
          "Impossible de créer le dossier %1."}},
        {TestoSetup::NonCopia,
         {"Impossibile copiare %1 in %2.", "Cannot copy %1 into %2.", "%1 kann nicht nach %2 kopiert werden.",
          "No se puede copiar %1 en %2.", "Impossible de copier %1 dans %2."}},
        {TestoSetup::NonScrive,
         {"Impossibile scrivere %1.", "Cannot write %1.", "%1 kann nicht geschrieben werden.",
          "No se puede escribir %1.", "Impossible d'écrire %1."}},
        {TestoSetup::NonScriveMotivo,
         {"Impossibile scrivere %1: %2", "Cannot write %1: %2", "%1 kann nicht geschrieben werden: %2",
          "No se puede escribir %1: %2", "Impossible d'écrire %1 : %2"}},
        {TestoSetup::ChiaveNonRiga,
         {"La voce %1 del file delle chiavi non sta su una riga.", "The key file entry %1 is not one line.",
          "Der Eintrag %1 der Schlüsseldatei ist nicht einzeilig.",
          "La entrada %1 del fichero de claves no cabe en una línea.",
          "L'entrée %1 du fichier des clés ne tient pas sur une ligne."}},
        {TestoSetup::NonRegistra,
         {"Impossibile registrare il programma in %1.", "Cannot register the program in %1.",
          "Das Programm kann nicht in %1 registriert werden.", "No se puede registrar el programa en %1.",
          "Impossible d'enregistrer le programme dans %1."}},
    };
    int colonna = 1; // English for any other code
    // The row index of the code becomes the column: "TED" is the third row, so index 2 picks the
    // German string. With no match the column stays 1.
    for (int i = 0; i < lingue().size(); ++i)
        if (lingue().at(i).codice == codice)
            colonna = i;
    for (const Riga& r : kTesti)
        if (r.testo == t)
            return QString::fromUtf8(r.lingue[colonna]);
    // Reached when a TestoSetup value has no row in the table, so a new value needs its row added
    // or the user sees empty text.
    return QString();
}

// On the media the setup lies in a folder such as "ITA/CZT", so the parent's name is the code.
// Pass the folder without a trailing slash: with one, absolutePath stays at "ITA/CZT", the name
// tried is "CZT", and the answer depends on Setup.lst.
QString linguaSetup(const QString& cartellaSetup)
{
    // The language the user chose in the launcher: the media folder the setup lies in.
    QString sopra = QFileInfo(QFileInfo(cartellaSetup).absolutePath()).fileName();
    // A parent folder that names a known language wins, and the list is then not opened.
    if (lingua(sopra))
        return sopra;
    QFile f(cartellaSetup + QStringLiteral("/Setup.lst"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    while (!f.atEnd()) {
        // Each read is bounded to 4096 bytes, so a file without line breaks is not loaded in one
        // piece; a longer line arrives in parts, each handled as a line.
        const QString riga = QString::fromUtf8(f.readLine(4096)).trimmed();
        const qsizetype uguale = riga.indexOf(QLatin1Char('='));
        // The name is matched with regard to case, but spaces around it and around the value do
        // not count: "Lingua = TED" gives "TED".
        if (uguale > 0 && riga.left(uguale).trimmed() == QLatin1String("Lingua")) {
            const QString codice = riga.mid(uguale + 1).trimmed();
            // The first such entry decides. If its code is unknown the search ends with an empty
            // string, even when a later entry would be good.
            return lingua(codice) ? codice : QString();
        }
    }
    return QString();
}

int topSelezione(int topBandiera)
{
    // Half of the height difference goes above the flag. Dividing by 2.0 keeps an odd difference's
    // half, which nearbyint takes to the even neighbour in the default rounding mode: 2160 with a
    // difference of 15 gives 2152.5, so 2152.
    return int(std::nearbyint(topBandiera - (kAltezzaRetSel - kAltezzaBandiera) / 2.0));
}

int leftSelezione(int leftBandiera)
{
    // The same centring across. Here a half can go up: 915 with a difference of 15 gives 907.5, so
    // 908.
    return int(std::nearbyint(leftBandiera - (kLarghezzaRetSel2 - kLarghezzaBandiera) / 2.0));
}

// The file lies directly in the program folder, not in a data folder, so disinstalla can still ask
// for the language after the data folders are deleted. A file that is absent or cannot be opened
// gives the empty string, and the message then comes in English.
QString linguaInstallata(const QString& cartella)
{
    QFile f(files::resolveCase(cartella + QStringLiteral("/Vostrel.cfg")));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // The spaces around the colon are part of the match; a line written without them is passed
    // over.
    static const QByteArray kVoce = "@Application.Name : Vostrel_";
    bool prima = true;
    while (!f.atEnd()) {
        QByteArray riga = f.readLine(4096).trimmed();
        // A UTF-8 byte order mark can stand at the start of the file and is not removed by
        // trimmed. Left there, it would shift the first line by three bytes and the entry would
        // not be recognised.
        if (prima && riga.startsWith("\xEF\xBB\xBF"))
            riga.remove(0, 3);
        // Cleared after the first line whether or not a mark was found, so the same bytes further
        // down are left alone.
        prima = false;
        if (riga.size() >= kVoce.size() && riga.left(kVoce.size()).compare(kVoce, Qt::CaseInsensitive) == 0) {
            // What follows the prefix up to the line's end is the code, in upper case: an ending
            // of "ted" gives "TED", while "ted 2" becomes "TED 2", which the lookup does not know.
            const QString codice = QString::fromLatin1(riga.mid(kVoce.size())).toUpper();
            return lingua(codice) ? codice : QString();
        }
    }
    return QString();
}

} // namespace installer

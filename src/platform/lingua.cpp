/*
 * Switches the language of Qt's own texts and of the default locale while the program runs. A
 * caller turns a catalogue code into Qt's code with codiceQt, then passes it to impostaLingua,
 * which sets the locale and hands over to caricaTraduzioniQt. That one keeps up to two translators
 * installed, Qt's own and a small table for the file chooser, and remembers both in file-level
 * pointers so that the next call can replace them.
 */
#include "platform/lingua.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace lingua {

namespace {

// Texts of the file chooser's type column that Qt's shipped translations do not carry
// under the context this Qt version asks for, so the chooser said "Folder" in a French
// program.
class TraduzioniMancanti : public QTranslator {
public:
    explicit TraduzioniMancanti(QHash<QString, QString> testi, QObject* parent)
        : QTranslator(parent), testi_(std::move(testi))
    {
    }
    // A null string tells Qt that this translator has no answer, so the search goes on to the next
    // one; a text absent from the table gives the same result.
    QString translate(const char* contesto, const char* testo, const char*, int) const override
    {
        if (qstrcmp(contesto, "QAbstractFileIconProvider") != 0 && qstrcmp(contesto, "QFileSystemModel") != 0)
            return QString();
        return testi_.value(QString::fromUtf8(testo));
    }
    // The base class counts as empty when no file was loaded, and installTranslator returns false
    // for an empty translator without announcing a language change.
    bool isEmpty() const override { return testi_.isEmpty(); }

private:
    QHash<QString, QString> testi_;
};

// The code must match exactly: "fr" finds its table, while "FR" or "fr_FR" gets an empty one, and
// then no supplement is installed.
QHash<QString, QString> testiMancanti(const QString& codice)
{
    if (codice == QLatin1String("fr"))
        return {{QStringLiteral("Folder"), QStringLiteral("Dossier")},
                {QStringLiteral("File Folder"), QStringLiteral("Dossier de fichiers")},
                {QStringLiteral("Drive"), QStringLiteral("Lecteur")},
                {QStringLiteral("File"), QStringLiteral("Fichier")},
                {QStringLiteral("Shortcut"), QStringLiteral("Raccourci")},
                {QStringLiteral("Unknown"), QStringLiteral("Inconnu")}};
    if (codice == QLatin1String("es"))
        return {{QStringLiteral("Folder"), QStringLiteral("Carpeta")},
                {QStringLiteral("File Folder"), QStringLiteral("Carpeta de archivos")},
                {QStringLiteral("Drive"), QStringLiteral("Unidad")},
                {QStringLiteral("File"), QStringLiteral("Archivo")},
                {QStringLiteral("Shortcut"), QStringLiteral("Acceso directo")},
                {QStringLiteral("Unknown"), QStringLiteral("Desconocido")}};
    if (codice == QLatin1String("it"))
        return {{QStringLiteral("Folder"), QStringLiteral("Cartella")},
                {QStringLiteral("File Folder"), QStringLiteral("Cartella di file")},
                {QStringLiteral("Drive"), QStringLiteral("Unità")},
                {QStringLiteral("File"), QStringLiteral("File")},
                {QStringLiteral("Shortcut"), QStringLiteral("Collegamento")},
                {QStringLiteral("Unknown"), QStringLiteral("Sconosciuto")}};
    return {};
}

// What this module installed last: both give way to the next language.
QPointer<QTranslator> installata;
// The application owns both translators as their parent; a QPointer turns null when its object is
// deleted, so no stale pointer is left behind.
QPointer<QTranslator> supplemento;

} // namespace

bool caricaTraduzioniQt(const QString& codice)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // The language before never stays, even when the new one cannot be found.
    for (QPointer<QTranslator>* prima : {&installata, &supplemento}) {
        if (*prima) {
            QCoreApplication::removeTranslator(*prima);
            delete prima->data();
        }
    }
    // Installed first, asked last: Qt's own translation wins wherever it has the text.
    if (QHash<QString, QString> testi = testiMancanti(codice); !testi.isEmpty()) {
        supplemento = new TraduzioniMancanti(std::move(testi), app);
        QCoreApplication::installTranslator(supplemento);
    }
    auto* t = new QTranslator(app);
    // On failure only this translator is dropped: with "fr" and no qtbase_fr, the result is false
    // yet the supplement stays installed.
    if (!t->load(QStringLiteral("qtbase_") + codice, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(t)) {
        delete t;
        return false;
    }
    installata = t;
    return true;
}

bool impostaLingua(const QString& codice)
{
    // Set first, so whatever reacts to the language change already sees the new locale; it stays
    // set even when the call below returns false.
    QLocale::setDefault(QLocale(codice));
    return caricaTraduzioniQt(codice);
}

QString codiceQt(const QString& lingua)
{
    const QString c = lingua.toUpper();
    if (c == QLatin1String("ITA"))
        return QStringLiteral("it");
    if (c == QLatin1String("ENG"))
        return QStringLiteral("en");
    if (c == QLatin1String("TED"))
        return QStringLiteral("de");
    if (c == QLatin1String("SPA"))
        return QStringLiteral("es");
    if (c == QLatin1String("FRA"))
        return QStringLiteral("fr");
    return QString();
}

} // namespace lingua

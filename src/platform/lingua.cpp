#include "platform/lingua.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace lingua {

namespace {
QPointer<QTranslator> installata; // the translation this module installed last
}

bool caricaTraduzioniQt(const QString& codice)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    // The language before never stays, even when the new one cannot be found.
    if (installata) {
        QCoreApplication::removeTranslator(installata);
        delete installata;
    }
    auto* t = new QTranslator(app);
    if (!t->load(QStringLiteral("qtbase_") + codice, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(t)) {
        delete t;
        return false;
    }
    installata = t;
    return true;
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

#include "platform/lingua.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace lingua {

bool caricaTraduzioniQt(const QString& codice)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return false;
    auto* t = new QTranslator(app);
    if (!t->load(QStringLiteral("qtbase_") + codice, QLibraryInfo::path(QLibraryInfo::TranslationsPath))
        || !QCoreApplication::installTranslator(t)) {
        delete t;
        return false;
    }
    return true;
}

} // namespace lingua

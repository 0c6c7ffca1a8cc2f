/*
 * Keeps the child-window factories by name: registering a name again replaces its factory, and an
 * unknown name yields an empty function.
 */
#include "core/ui/childwindow.h"

#include <QHash>

namespace finestre {

namespace {
QHash<QString, Factory>& registry()
{
    static QHash<QString, Factory> factories;
    return factories;
}
} // namespace

void registerFactory(const QString& name, Factory factory) { registry().emplace(name, std::move(factory)); }

Factory factory(const QString& name) { return registry().value(name); }

} // namespace finestre

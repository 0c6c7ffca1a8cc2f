#pragma once
// Child windows of the main window and the registry that creates each on first use.
//
// The main window's switcher shows one child window at a time. Their activation and
// deactivation are explicit calls made by the switcher, not Qt's window activation
// (which also fires when a message box closes).
//
// Subsystems register a factory for their windows; until one is registered the
// main window falls back to a stand-in that records what it was handed.

#include <QString>
#include <QWidget>

#include <functional>

class ChildWindow : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Called by the switcher right after the window is shown.
    virtual void activate() {}
    // Called by the switcher right before the window is hidden.
    virtual void deactivate() {}
};

namespace finestre {

// Names of the windows created through the registry.
inline constexpr const char* Ricerca = "Ricerca";
inline constexpr const char* RicercaStampa = "RicercaStampa";
inline constexpr const char* ListaPers = "ListaPers";
inline constexpr const char* RicercaAccessori = "frmRicercaAccessori";

using Factory = std::function<ChildWindow*(QWidget* parent)>;

// Registers the factory of a child window (before the main window first touches it).
void registerFactory(const QString& name, Factory factory);
// The factory for a name, or an empty function when none is registered.
Factory factory(const QString& name);

} // namespace finestre

#pragma once
// Every modal show of the programs' dialogs goes through here: production runs the
// dialog's own event loop (QDialog::exec); tests install an executor that records the
// dialog and, when scripted, acts on it instead of waiting for a user.
//
// It lives apart from the catalogue's windows so that the updater, a program of its own,
// shows its dialogs the same way without carrying the catalogue's main window.

#include <functional>

class QDialog;

namespace finestre {

void impostaEsecutoreModale(std::function<void(QDialog*)> esecutore);
void eseguiModale(QDialog* finestra);
// For stand-ins: tells the installed executor (tests) about a modal show that the
// stand-in handled itself; does nothing in production.
void annotaModale(QDialog* finestra);

} // namespace finestre

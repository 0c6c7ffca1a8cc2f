#pragma once
// Every modal show of the programs' dialogs goes through here: production runs the
// dialog's own event loop (QDialog::exec); tests install an executor that records the
// dialog and, when scripted, acts on it instead of waiting for a user.
//
// It lives apart from the catalogue's windows so that the updater, a program of its own,
// shows its dialogs the same way without carrying the catalogue's main window.

#include <functional>

class QDialog;
class QWidget;

namespace finestre {

void impostaEsecutoreModale(std::function<void(QDialog*)> esecutore);
// Which window is the program's main window (none before one exists): the owner of
// modal windows that have none of their own.
void impostaPrincipale(std::function<QWidget*()> principale);
// The window a passing modal window (a message box, the file chooser) belongs to: the
// modal window on screen now, else the main window (nullptr before it exists).
QWidget* proprietario();
// Gives a modal window about to show an owner when it has none (`owner`, else the main
// window: the program's own dialogs outlive the dialogs they may be opened from) and
// takes away its minimise button, so that window managers keep it with the window it
// blocks: it can never be minimised away and leave that window refusing every click.
// It also centres the window over its owner (over the screen without one) at every
// showing, the first included. eseguiModale does it for every window it shows.
void legaAlProprietario(QWidget* finestra, QWidget* owner = nullptr);
void eseguiModale(QDialog* finestra);
// For stand-ins: tells the installed executor (tests) about a modal show that the
// stand-in handled itself; does nothing in production.
void annotaModale(QDialog* finestra);

} // namespace finestre

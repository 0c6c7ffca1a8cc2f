#pragma once
// The windows of other subsystems that the main window drives, and where each
// subsystem registers its real window.
//
// Every window is created on first use and afterwards only shown and hidden. The program
// registers every window before start-up and checks that none is missing
// (verificaRegistrazioni); a window used without a registration stops the program
// (qFatal), so a command can never silently do nothing.
//
// How a subsystem plugs in its window (from its registration function, called by the
// program's main() before start-up):
//
//   finestre::registraGenera([] { return new Genera; });           // class Genera : public GeneraBase
//   finestre::registraModale(finestre::Sincronia, [] { return new Sincronia; });
//   finestre::registerFactory(finestre::Ricerca, [](QWidget* p) { return new Ricerca(p); });
//
// Child windows (Ricerca, RicercaStampa, ListaPers, frmRicercaAccessori) derive from
// ChildWindow (core/ui/childwindow.h); the main window calls activate() right after
// showing one and deactivate() right before hiding it.

#include "core/ui/childwindow.h"
#include "platform/ui/modale.h"

#include <QDialog>
#include <QString>

#include <functional>

// A dialog shown modally with no arguments: Sincronia, PSW, OpzioniConn, StampaPaese,
// frmScDuplicatrice, Info, Opzioni01.
class FinestraModale : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    // Shows the window modally and returns when it is hidden or closed again. The
    // window's own work on showing runs inside (e.g. the accessories catalogue's whole
    // generation).
    virtual void mostraModale();

protected:
    // For a window whose showing runs one job (the accessories catalogue, the key-label
    // sheet); called from its showEvent. `corsa` runs once the
    // window is on screen with its texts painted and has the focus: right after its
    // exposure has been painted and it became the active window, or, when that does not
    // come (a window manager that keeps it unmapped or unfocused), after a few seconds,
    // so that the modal showing never waits for good.
    void avviaQuandoEsposta(std::function<void()> corsa);
    // The end of such a job: hides the window and hands the keyboard back to the
    // window below it (its owner), so that the keys typed next reach it and not the hidden
    // window. The user's input the job held up (its events exclude it) arrives only
    // after the window is gone.
    void nascondiFineCorsa();
};

// `Genera`: the key-blank catalogue generator (print hand-off).
class GeneraBase : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    qint16 Carb = 0;              // category selector; no effect on the document
    bool SoloTransponder = false; // the next run is transponder-only
    QString QuerySQL;             // products listed by lock brand ("" = none)
    QString QuerySQL2;            // products listed by vehicle make ("" = none)
    QString QuerySQL_Trans;       // vehicle products with a transponder
    QString NomePDF;              // file name below STAMPE/
    // Runs one generation in the generator's modal window and returns when the window
    // hides at the end of the run. parTipo: 0 substitute brands, 1 competitor codes
    // chosen in frmComparativi2, 2 two fixed firms (cylinder guide).
    virtual void OpenForm(qint16 parTipo) = 0;
};

// `frmComparativi2`: the print-layout dialog in front of the generator.
class FrmComparativi2Base : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    qint16 Carb = 0;
    QString QuerySQL;
    QString QuerySQL2;
    QString QuerySQL_Trans;
    QString NomePDF;
    // Prepares and shows the dialog modally; returns when it is hidden again (after the
    // whole generation when the user went on).
    virtual void Activate() = 0;
};

// `frmStampaAccessori`: the accessories / key-machine catalogue generator.
class FrmStampaAccessoriBase : public FinestraModale {
    Q_OBJECT
public:
    using FinestraModale::FinestraModale;
    QString SQL;              // SELECT on QGuidaVedozedadaa whose rows make the catalogue
    qint32 CatalogueType = 0; // 0 accessories catalogue, 1 one key-cutting machine
};

// `frmRicercaAccessori`: the accessory search, a child window of the main window.
class FrmRicercaAccessoriBase : public ChildWindow {
    Q_OBJECT
public:
    using ChildWindow::ChildWindow;
    // Handed over by the detail panels of the key search before they show this window;
    // its activation then searches at once. Every deactivation empties all three.
    QString SrcProfilo;
    QString SrcDuplicatrice;
    QString SrcMarca;
};

namespace finestre {

// Names of the modal dialogs created through the registry.
inline constexpr const char* Sincronia = "Sincronia";
inline constexpr const char* PSW = "PSW";
inline constexpr const char* OpzioniConn = "OpzioniConn";
inline constexpr const char* StampaPaese = "StampaPaese";
inline constexpr const char* ScDuplicatrice = "frmScDuplicatrice";
inline constexpr const char* Info = "Info";
inline constexpr const char* Opzioni01 = "Opzioni01";

// --- Registration (before the window is first used) ---
void registraModale(const QString& nome, std::function<FinestraModale*()> fabbrica);
void registraGenera(std::function<GeneraBase*()> fabbrica);
void registraComparativi2(std::function<FrmComparativi2Base*()> fabbrica);
void registraStampaAccessori(std::function<FrmStampaAccessoriBase*()> fabbrica);
// Child windows register with finestre::registerFactory (core/ui/childwindow.h).

// --- The one instance of each window, created on first use ---
FinestraModale* modale(const QString& nome);
GeneraBase* genera();
FrmComparativi2Base* comparativi2();
FrmStampaAccessoriBase* stampaAccessori();

// The child windows live in the main window's client area, which the main window
// names here when it is created. figlia() creates a child window on first use (its
// load runs then) and keeps it hidden.
void impostaAreaClient(QWidget* area);
QWidget* areaClient();
ChildWindow* figlia(const QString& nome);
FrmRicercaAccessoriBase* ricercaAccessori();

// The main window's switcher: hides the four child windows and shows `nome` (one of
// Ricerca, RicercaStampa, ListaPers, frmRicercaAccessori). The search windows use it
// to hand over to the accessory search. Installed by the main window.
// Hides a child window, deactivating it first when it is on screen.
void nascondiFiglia(const char* nome);
// Hides the key search and the print selection and lets the screen catch up. A
// generation calls it when it starts: it rewrites the search's result table, which
// "TOUT" and "AJOUTER A LA LISTE" must never act on.
void nascondiRicerche();
void impostaSelettore(std::function<void(const QString&)> selettore);
void mostraFiglia(const QString& nome);

// Every modal show goes through finestre::eseguiModale (platform/ui/modale.h).

// Runs `corsa` once `finestra` is on screen with its texts painted and has the focus,
// or after a few seconds when that does not come; never when the window was hidden
// meanwhile (see FinestraModale::avviaQuandoEsposta).
void avviaQuandoEsposta(QWidget* finestra, std::function<void()> corsa);

// The names of every window the main window may reach that have no registration; the
// program's main() stops when this is not empty.
QStringList nonRegistrate();
// Stops the program (qFatal) naming every window without a registration.
void verificaRegistrazioni();

// Tests: what creates a window that no subsystem registered (the test support's
// stand-ins). `nome` is the window's name, `padre` the client area for a child window.
// Without one, such a window stops the program.
using FabbricaMancante = std::function<QWidget*(const QString& nome, QWidget* padre)>;
void impostaFabbricaMancante(FabbricaMancante fabbrica);

// Tests: deletes every instance created so far and forgets the registrations made
// through this header (child-window factories stay).
void azzera();

} // namespace finestre

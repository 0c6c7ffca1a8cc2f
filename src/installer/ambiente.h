#pragma once
// What the installation launcher, the uninstaller and the setup programs need of the
// system, each behind one small interface so that tests can record and script it:
//
//   Avvio        starting a program (never waited for)
//   Domande      the question box and a notice of our own
//   PercorsiApp  the installed programs' paths (the app-paths file)
//   Sistema      the operating system's family and the folder of the setup toolkit
//   Permessi     granting the catalogue users' group write access on a program folder
//
// The production forms that need no window live here; the question box is a window
// (installer/ui/domandeqt.h).

#include <QString>
#include <QStringList>

namespace installer {

// How a started program's window was asked to show. Linux leaves that to the program;
// the launcher still says what it wanted, and tests check it.
enum class Finestra { Normale, Massimizzata, Minimizzata, Nascosta };

class Avvio {
public:
    virtual ~Avvio() = default;
    // Starts `programma` with its arguments, each one argument (never a command line).
    // False when it could not start. Nothing waits for it.
    virtual bool avvia(const QString& programma, const QStringList& argomenti, Finestra finestra) = 0;
};

enum class Pulsanti { SiNo, OkAnnulla };
enum class Icona { Nessuna, Domanda, Attenzione, Informazione };

class Domande {
public:
    virtual ~Domande() = default;
    // Asks `testo`; true for Yes or OK, false for No, Cancel or a closed box.
    virtual bool chiedi(const QString& testo, Pulsanti pulsanti, Icona icona) = 0;
    // Tells the user something, with an OK button.
    virtual void avvisa(const QString& testo, Icona icona = Icona::Attenzione) = 0;
    // The boxes from now on speak the language `codice` (ITA, ENG, TED, SPA, FRA): their
    // standard buttons read as the question above them.
    virtual void parla(const QString& codice) { (void)codice; }
};

class PercorsiApp {
public:
    virtual ~PercorsiApp() = default;
    // The full path registered for an executable name ("Tessaro02.exe"); empty when
    // there is none or it cannot be read.
    virtual QString leggi(const QString& nome) = 0;
};

class Sistema {
public:
    virtual ~Sistema() = default;
    // The platform family as the old version query gave it: 1 for the Windows 95 family,
    // 2 for every later system (Linux included).
    virtual int piattaforma() const = 0;
    // The folder that holds the setup toolkit's uninstaller "st6unst", where Windows
    // had it in its own folder.
    virtual QString cartellaSistema() const = 0;
};

class Permessi {
public:
    virtual ~Permessi() = default;
    // Gives the catalogue users' group write access on `cartella` and everything below
    // it, added to what is there. False when that could not be done.
    virtual bool concedi(const QString& cartella) = 0;
};

// The pieces one run uses (not owned).
struct Ambiente {
    Avvio* avvio = nullptr;
    Domande* domande = nullptr;
    PercorsiApp* percorsi = nullptr;
    Sistema* sistema = nullptr;
    Permessi* permessi = nullptr;
};

// ---- production forms ----

// Starts detached through the platform shell; the window wish is left to the program.
class AvvioDesktop : public Avvio {
public:
    bool avvia(const QString& programma, const QStringList& argomenti, Finestra finestra) override;
};

// Reads the app-paths file of shell::appPathsFile().
class PercorsiAppFile : public PercorsiApp {
public:
    QString leggi(const QString& nome) override;
};

// Linux: never the Windows 95 family; the setup toolkit's uninstaller travels beside
// the running program (on the media beside Install, in the program folder beside
// Uninstall).
class SistemaLinux : public Sistema {
public:
    int piattaforma() const override { return 2; }
    QString cartellaSistema() const override;
};

// The catalogue users' group, "vostrel" unless told otherwise. Every file and folder
// below the folder (symbolic links are left alone, so nothing outside is touched) gets
// the group, and group read and write; folders also group search and set-group-id, so
// that files made there later belong to the group too. Others' rights are not touched.
class PermessiGruppo : public Permessi {
public:
    explicit PermessiGruppo(QString gruppo = QStringLiteral("vostrel")) : gruppo_(std::move(gruppo)) {}
    bool concedi(const QString& cartella) override;

private:
    QString gruppo_;
};

} // namespace installer

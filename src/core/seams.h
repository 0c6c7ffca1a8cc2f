#pragma once
// The program's seams: the few places where it meets the user or the desktop outside
// its own windows. Each is a small interface with a production implementation and a
// scripted one for tests (tests/support/scripted_seams.h).
//
//   Messaggi        message boxes and questions, by text number
//   SceltaFile      the open-file chooser
//   Avviatore       starting a program and opening a document with its default program
//   Orologio        the current time
//   Uscita          ending the process at once
//
// Windows and logic reach them through seams::messaggi() etc. The production message
// box and file chooser live in core/ui/seams_ui.h and are installed by the program's
// main(); the others have their production form here and are installed by default.
// Until something is installed, a message or a file choice fails fast (qFatal): no
// code may silently skip a question.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace seams {

// Buttons of a question.
enum class Pulsanti { Ok, OkAnnulla, SiNo };
// The button the user pressed.
enum class Risposta { Ok, Annulla, Si, No };
// The icon of a box (none unless the caller names one).
enum class Icona { Nessuna, Informazione, Domanda, Attenzione, Errore };

// Message boxes of the text table. The box carries the program's title.
class Messaggi {
public:
    virtual ~Messaggi() = default;
    // Shows text `numero` with an OK button.
    virtual void messaggio(int numero, Icona icona = Icona::Nessuna) = 0;
    // Shows text `numero` with its placeholders filled (pairs as TestoRisorsa takes
    // them) and an OK button.
    virtual void avviso(int numero, const QVariantList& coppie, Icona icona = Icona::Nessuna)
    {
        (void)coppie;
        messaggio(numero, icona);
    }
    // Shows text `numero` with an OK button and, below it in the same box, `spiegazione`:
    // why it happened, in texts of the table the caller has filled.
    virtual void messaggioSpiegato(int numero, const QString& spiegazione, Icona icona = Icona::Nessuna)
    {
        (void)spiegazione;
        messaggio(numero, icona);
    }
    // Asks text `numero` with the given buttons and returns the button pressed.
    virtual Risposta domanda(int numero, Pulsanti pulsanti, Icona icona = Icona::Nessuna) = 0;
};

// True when the answer lets the operation go on (OK or Yes).
inline bool prosegue(Risposta r) { return r == Risposta::Ok || r == Risposta::Si; }

// The open-file chooser.
class SceltaFile {
public:
    virtual ~SceltaFile() = default;
    // `filtro` lists pairs of a description and a pattern separated by "|"
    // ("Immagine (*.jpg)|*.jpg|Tutti i File (*.*)|*.*"); the first pair is preselected.
    // Returns the chosen full path, or the empty text when the user cancels.
    virtual QString apriFile(const QString& filtro) = 0;
};

// Starting programs and opening documents. Neither waits for what it starts.
class Avviatore {
public:
    virtual ~Avviatore() = default;
    // Starts `programma` with its arguments, each a separate argument (never a command
    // string), in the working folder when one is given. False when it could not start.
    virtual bool avviaProgramma(const QString& programma, const QStringList& argomenti,
                                const QString& cartellaLavoro = {})
        = 0;
    // Opens the document with the desktop's default program for its type, in
    // `cartellaLavoro` (empty: the current folder).
    virtual bool apriDocumento(const QString& percorso, const QString& cartellaLavoro) = 0;
};

class Orologio {
public:
    virtual ~Orologio() = default;
    virtual QDateTime adesso() const = 0;
};

// Ends the process at once, without closing windows or the database.
class Uscita {
public:
    virtual ~Uscita() = default;
    virtual void termina(int codice = 0) = 0;
};

// The implementations in use. Never null.
Messaggi& messaggi();
SceltaFile& sceltaFile();
Avviatore& avviatore();
Orologio& orologio();
Uscita& uscita();

// Installs an implementation (not owned; it must outlive its use). nullptr restores
// the default.
void installa(Messaggi* m);
void installa(SceltaFile* s);
void installa(Avviatore* a);
void installa(Orologio* o);
void installa(Uscita* u);

// Production forms that need no window. A PDF document opens in the reader found at
// start-up (PercorsoAcrobat), any other one with the desktop's default program.
class AvviatoreDesktop : public Avviatore {
public:
    bool avviaProgramma(const QString& programma, const QStringList& argomenti,
                        const QString& cartellaLavoro = {}) override;
    bool apriDocumento(const QString& percorso, const QString& cartellaLavoro) override;
};

class OrologioDiSistema : public Orologio {
public:
    QDateTime adesso() const override { return QDateTime::currentDateTime(); }
};

class UscitaProcesso : public Uscita {
public:
    [[noreturn]] void termina(int codice = 0) override;
};

} // namespace seams

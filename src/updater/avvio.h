#pragma once
// The updater's run-wide values and the start-up steps that need no window.
//
// AvvioUpdate sets every value once, before any window exists; afterwards the windows
// only read them, except that the install records the new release in `Chiavi` and the
// manifest reader fills `ElencoFile` and `Manifesto`.

#include "updater/chiavi.h"
#include "updater/manifesto.h"
#include "updater/paginaaggiornamento.h"

#include <QString>
#include <QStringList>

namespace updater {

extern KeyCollection Chiavi;            // the key file "Vostrel.cfg" of the program folder
extern FileCollection ElencoFile;       // the manifest's files
extern IntestazioneManifesto Manifesto; // header values and release notes of the manifest

extern QString NomeApplicazione;     // key Application.Name: the software id asked about
extern QString ReliseApplicazione;   // key Application.Relise: the installed release
extern QString NomeHost;             // key Server.HostName
extern QString IndirizzoConnessione; // Proxy.Name when set, otherwise Server.IP
extern QString PortaConnessione;     // Proxy.Port when Proxy.Name is set, otherwise Server.Port
extern bool TramiteProxy;            // Proxy.Name is set
extern QString PortaServer;          // key Server.Port (the tunnel's target through a proxy)
extern QString PaginaAggiornamento;  // "Update.asp"
extern QString FileManifesto;        // "Update.txt", inside PercorsoTemp
extern bool Automatico;              // "/A" in the command line
extern QString RigaComando;          // the command line's arguments joined by blanks
extern QString PercorsoTemp;         // <program folder>/Temp/ (ends with "/")
extern QString PercorsoBackup;       // <program folder>/Backup/
extern int AttesaCatalogo;           // ms the install waits for a catalogue to end before it asks

// Start-up: loads the key file (created empty when missing), copies the proxy of the
// catalogue database's settings row into it (a Null field leaves its key as it was; a
// missing database or row leaves both), and sets every value above from the keys and
// `argomenti` (the command line without the program). Nothing is shown; a failing step
// is skipped.
void AvvioUpdate(const QStringList& argomenti);

// One updater at a time on a program folder: takes the folder's lock (a kernel lock,
// which a killed updater loses at once) and keeps it until RilasciaCartella or the end
// of the process. False when another updater has it; nothing has been touched then.
bool PrendiCartella();
void RilasciaCartella();

// The program folder for changing the program's files: every catalogue on it closed.
// Waits up to AttesaCatalogo for them to end (the catalogue that started the updater
// ends at once), then tells the user that the catalogue is still open (text 27) and
// tries again on Retry, until the folder is free (true) or the user cancels (false:
// nothing may be changed). Held until LasciaCartellaPerInstallare.
bool PrendiCartellaPerInstallare();
// The files an install or its undo replaces, merges or removes (`file`), each locked as
// a running catalogue locks its catalogue file (core/istanza.h), through any link: no
// catalogue runs on one meanwhile, whether of this program folder or of another whose
// DB reaches the same file, and none starts on one. Waits and asks as
// PrendiCartellaPerInstallare does (text 27, Retry / Cancel); false on Cancel. Held,
// with those TieniAncheFile adds, until LasciaCartellaPerInstallare.
bool PrendiFilePerInstallare(const QStringList& file);
// The file now at `file` held too: the new file an install has just put in place, so
// that no catalogue starts on what an undo may still take away.
void TieniAncheFile(const QString& file);
// Lets go of the folder and of the files.
void LasciaCartellaPerInstallare();
// True while PrendiCartellaPerInstallare lets the window's events run as it waits.
bool AttendeCatalogo();

// Before anything else at start (with the folder taken): an install that an earlier
// run left half-way (its journal) is undone, or finished when it had got to recording
// the new release, and the user is told which (with the program folder taken for it,
// PrendiCartellaPerInstallare). A copy for the undo that is gone is told once (text 28)
// and the run goes on: the update makes the folder whole again. False when the folder
// could not be made whole now, also told: the journal and the Temp folder stay for the
// next start, and this run must not go on.
bool RiprendiInterrotto();

// True while the program folder holds the journal of an install not yet undone or
// finished.
bool GiornaleInSospeso();
// Empties the Temp folder (downloads, unpacked archives, copies for undoing), unless a
// journal still needs what is in it. True when it was emptied or is not there.
bool SvuotaTemp();

// True when `opzione` ("/A", "/C") occurs anywhere in the command line, with case.
bool InRigaComando(const QString& opzione);

// The release a.b.d of a file version a.b.c.d: parts missing or unreadable count as 0.
QString VersioneBreve(const QString& versione);

// The program that the key Application.FileName names, below the program folder
// (a Windows name's ".exe" is dropped when only the name without it exists), and its
// file version (major.minor.0.revision), read from the program file itself; a version
// file beside it ("<program>.version") is read only when the program carries none.
// Empty when there is none.
QString ProgrammaPrincipale();
QString VersioneFile(const QString& programma);

} // namespace updater

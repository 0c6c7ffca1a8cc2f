#pragma once
// Run-wide values of the catalogue program and the start-up steps that need no window.
//
// Start-up writes every value below once, in order; afterwards they are only read.
// Paths are built below the program folder (the folder of the running executable):
// folder values end with a separator, and every name is found whatever the case of
// its letters, as on Windows ("\IMMAGINI\" and "\Immagini\" are one folder).
//
// The window part of start-up (geometry, section titles, showing the main window) is
// `Main()` in core/ui/avvio.h; the steps here run before any window exists.

#include "platform/engine.h"

#include <QString>

#include <memory>

// --- Run-wide values -------------------------------------------------------------------

// The program folder, without a trailing separator.
extern QString CartellaProgramma;

extern QString PercorsoDB;          // <folder>/DB/CatalogoZT.xdb
extern QString PercorsoImmagini;    // <folder>/IMMAGINI/  (decorations, brand images)
extern QString PercorsoProfili;     // <folder>/Img/Profili/
extern QString PercorsoFront;       // <folder>/Img/Front/
extern QString PercorsoThumb;       // <folder>/Img/Thumb/
extern QString PercorsoImmaginiAcc; // <folder>/Immagini/  (the same folder as PercorsoImmagini)
extern QString PercorsoGrChiave_G;
extern QString PercorsoGrChiave_T;
extern QString PercorsoKitOpz_G;
extern QString PercorsoKitOpz_T;
extern QString PercorsoDup_G;
extern QString PercorsoDup_T;
extern QString PercorsoTipoParte_G;
extern QString PercorsoTipoParte_T;

// Full path of the PDF reader; empty when the desktop has no default PDF application.
// Every command that makes or opens a PDF stops with text 23 when it is empty.
extern QString PercorsoAcrobat;

// Base address of the data service (https, path "/zt/prodotti/chiavi/"). The host is
// a build-time value (-DVOSTREL_DATA_SERVICE_HOST=host); the environment variable
// VOSTREL_DATA_SERVICE_URL, when set, is the whole address instead.
extern QString IndirizzoServer;

// The shared connection to PercorsoDB, open for the whole run. Null when the catalogue
// could not be opened: every database step then fails silently.
extern std::unique_ptr<db::Database> dbCatalogo;
// The table OPZIONI opened as a table: its single settings row (UID, PWD, NOMEPROXY,
// PORTAPROXY, MARGINE_SX, MARGINE_Sup). Null when it could not be opened.
extern std::unique_ptr<db::Recordset> rsOpzioni;

// Section titles: texts 116, 118 and 117.
extern QString TitoloIndice;
extern QString TitoloIndiceAcc;
extern QString TitoloComparativi;

// --- Start-up steps ------------------------------------------------------------------------

// What the logic part of start-up concluded.
enum class EsitoAvvio {
    Continua,         // the database is there: go on with the windows
    DatabaseMancante, // no catalogue database: the data package was started when present; end now
    GiaAperto,        // another instance runs on this program folder: text 1004 was shown; end now
    DatabaseGuasto,   // the catalogue is busy past the engine's wait, damaged or unreadable: the
                      // user was told which (guasti::segnala); end now
    InAggiornamento,  // the updater is installing into this folder: text 1015 was shown; end now
    Riavviato,        // the start put this program's own file back to the old release: that
                      // program was started with the same arguments; end now
    NomeIllegibile,   // the program folder's name is not UTF-8, so no path below it can be
                      // made: text 1034 was shown; end now
};

// When `cartella`, a folder's name as the system gave it decoded, lost bytes that are not
// UTF-8 (each became U+FFFD) and so names no folder, that name for the user: nothing
// below it can be reached, and a file made under it would land in another folder. An
// empty `cartella` (Qt gives no program folder for such a name) stands for the running
// program's own folder. Empty when the name is whole.
QString nomeCartellaIllegibile(const QString& cartella);

// The running program's file, which AvvioDati compares with the file under its name
// once an interrupted update is played back. By default the running executable; tests
// name a file of their program folder instead.
void ImpostaProgrammaInEsecuzione(const QString& percorso);

// Sets the program folder (normally the folder of the running executable; tests point
// it at a temporary folder) and builds every path value from it. Also reads the PDF
// reader and fills IndirizzoServer.
void ImpostaPercorsi(const QString& cartellaProgramma);

// The start-up steps before the windows: paths, PDF reader, the missing-database rule,
// one instance per program folder, an update interrupted half-way (undone or finished
// and told, giornaleaggiornamento.h), the pending updater, dbCatalogo and rsOpzioni, the
// accessory folders, the template merge, the table registrations, the saved queries and
// the stamp correction. The catalogue is checked when it is opened (its header and a
// quick check of every page); a catalogue that stays busy, is damaged or cannot be
// read is told to the user and the program ends, instead of showing empty windows.
// Every later failing step is skipped; nothing is shown.
EsitoAvvio AvvioDati(const QString& cartellaProgramma);

// The section titles (texts 116, 117, 118), loaded by start-up once the windows are placed.
void CaricaTitoli();

// Closes rsOpzioni and dbCatalogo, clears every run-wide value and lets another
// instance start (tests only: the program itself never closes them).
void ChiudiDati();

// The PDF reader's full path from the desktop's default application for PDF, or an
// empty text when there is none.
QString LeggiPercorsoAcrobat();

// Installs a pending replacement of the updater: Update.Ex_ copied over Update (the
// Windows names without ".exe"), then deleted. A copy that fails leaves both files.
void AggiornaUpdater();

// Adds the table to TABELLE (DATAMOD left Null) when it is not listed.
void RegistraTabella(const QString& tabella, const QString& chiave);

// The one-off correction of the FOTOCOPY stamp (4 June 2012 10:00 back to 6 April
// 2012 10:00) and the removal of the obsolete IMMAGINI/SG_SepFronte_0.jpg.
bool CorreggiDataFoto();

// Opens a document with the desktop's default program, in the document's own folder,
// without waiting. The window handle of the old call is not needed.
void ApriDocumento(const QString& percorso);

// The working folder ApriDocumento passes: the path up to and including its last
// separator ("/" or "\"), or the empty text when it has none.
QString CartellaDiLavoro(const QString& percorso);

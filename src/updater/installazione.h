#pragma once
// Installing a downloaded update: unpacking its archives, putting each target file in
// place (with the backup copy the manifest asks for) or merging a database's structure.
//
// The whole install (InstallaAggiornamento) runs in named steps: Pianifica checks every
// target and plans it (every file it writes, the backup copies included, and every
// folder it creates); ConservaCopie keeps a copy of every file it will change, lists
// what it will add in the install log and writes the journal of the program folder
// (core/giornaleaggiornamento.h); only then does Applica change the first file.
// Conferma records the new release: the journal says "confirmed", then the key file is
// written; from then on the install only goes forward. When a step fails before that,
// Annulla undoes everything from the journal; when the process is killed, the next
// start of the updater or of the catalogue does. So the folder is always one whole
// release, the old or the new. The caller holds the program folder alone
// (PrendiCartellaPerInstallare): no catalogue runs meanwhile; and before the first copy
// the install locks every file it changes as a catalogue locks its own, so that no
// catalogue of another program folder (whose DB is a link to this one's) runs on them.

#include "core/giornaleaggiornamento.h"
#include "platform/sostituzione.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace updater {

class FileClass;
class SubFileClass;
struct DestinazioneRisolta;

class Installazione {
public:
    // The folder an archive is unpacked into: PercorsoTemp and its name less the last
    // four characters; empty when the name is too short for that.
    static QString CartellaArchivio(const FileClass& f);
    // Where a sub-file's content lies after the downloads (and unpacking); empty when its
    // name would leave its folder.
    static QString Sorgente(const FileClass& f, const SubFileClass& s);

    // What one target file's install came to.
    enum class Esito {
        Installato, // copied or merged into place
        Saltato,    // destined for a Windows system folder: not installed, no failure
        Fallito,    // refused destination or name, missing source, failed backup or copy
    };

    // One target's install, checked and worked out before anything changes.
    struct Passo {
        bool unione = false; // merge the structure of `sorgente` into `destinazione`
        bool importQuery = false;
        bool importTable = false;
        bool eseguibile = false; // installed with execute rights
        QString sorgente;        // the downloaded or unpacked file
        QString destinazione;    // below the program folder
        QString copiaBackup;     // not empty: the replaced file is kept there first
    };
    // Checks sub-file `ISubFile` of file `IFile` (a database to merge when its type is
    // "MDB" without Overwrite) and fills `passo`; nothing is changed. Installato means
    // it can be installed. A destination that ends in a separator is a folder: the file
    // goes there under its own name. A program (type "EXE", or a file its archive marks
    // executable) is installed executable.
    Esito Prepara(int IFile, int ISubFile, Passo* passo) const;
    // Carries out a prepared step: the backup copy when asked, the missing folders (kept
    // in cartelleCreate()), the copy or the merge, the execute rights.
    bool Esegui(const Passo& passo);

    // A step failed for lack of room on the disk.
    bool spazioEsaurito() const { return spazioEsaurito_; }
    void segnaSpazioEsaurito() { spazioEsaurito_ = true; }
    // The folders the steps created, outermost first.
    const QStringList& cartelleCreate() const { return cartelle_; }

private:
    Esito preparaCopia(const FileClass& f, const SubFileClass& s, const DestinazioneRisolta& d, Passo* passo) const;
    bool creaCartella(const QString& cartella); // mkpath, remembering what it made
    bool copia(const QString& da, const QString& a, files::CopyRights diritti);

    QStringList cartelle_;
    bool spazioEsaurito_ = false;
};

// What a whole install came to.
struct EsitoInstallazione {
    enum class Tipo {
        Installato,      // every target in place, the new release recorded in the key file
        Annullato,       // undone: every file it changed put back, the old release whole
        NonRipristinato, // the undo left files as they should not be: the journal stays
                         // (with Temp/) for the next start to finish it
        CopiaPerduta,    // the undo found a copy gone: every other file is back, the
                         // journal is ended; the update, run again, makes the folder whole
        DaCompletare,    // every target in place and confirmed, the key file not written:
                         // the journal stays for the next start to write it
        NonInstallato,   // refused or failed before the first change: nothing to restore
        InUso,           // a file it changes is open in a catalogue (of another program
                         // folder, through a link) and the user cancelled (text 27):
                         // nothing changed
    };
    Tipo tipo = Tipo::NonInstallato;
    bool spazio = false; // a step failed for lack of room on the disk
};

// The plan of a whole install.
struct PianoInstallazione {
    std::vector<Installazione::Passo> passi;
    giornale::Giornale giornale; // "installing"; Conferma makes it "confirmed"
    QString copie;               // the folder of the copies for undoing
    QStringList aggiunti;        // the files and folders the update adds, for the install log
    QStringList nuoveCartelle;
    QString log; // the install log, when the update adds to it (a file of the journal)
};

// The steps of InstallaAggiornamento, in their order (each after the archives are
// unpacked). Pianifica: every target checked and planned; false, with nothing changed,
// when one is refused or none is left.
bool Pianifica(PianoInstallazione* piano);
// The copies for undoing, the install log, then the journal ("installing"). False when
// one cannot be made (`spazio`: for lack of room); nothing is changed then.
bool ConservaCopie(const PianoInstallazione& piano, bool* spazio);
// Every target in place, in order; false at the first one that fails.
bool Applica(const PianoInstallazione& piano, Installazione* inst);
// Every new file synced, the journal "confirmed" with the key file's new content, the
// key file written, the journal ended: Installato. DaCompletare when the key file
// cannot be written (the journal stays confirmed). Nothing (the install is to be
// undone) when the journal cannot say "confirmed" and says "installing" again;
// NonRipristinato when it can say neither: the next start plays it back.
std::optional<EsitoInstallazione::Tipo> Conferma(PianoInstallazione* piano);
// Undoes the install from its journal ("installing") and ends the journal: Annullato;
// CopiaPerduta; or NonRipristinato, the journal kept.
EsitoInstallazione::Tipo Annulla(const PianoInstallazione& piano);

// Phase 3 of the window: checks that every download is complete, unpacks the archives
// (an archive may unpack to `espansioneMassima` times its size, and never beyond the
// free space; a failure shows the library's code), installs every target of ElencoFile
// under the journal and records the new release in the key file. Targets in the Windows
// system folders are skipped; an update that installs nothing did not succeed. The
// caller holds the program folder (PrendiCartellaPerInstallare); the install locks the
// files it changes (PrendiFilePerInstallare: a catalogue of another folder may have one
// open through a link), and the caller lets them go with the folder.
EsitoInstallazione InstallaAggiornamento(qint64 espansioneMassima);

// What the window says of it: text 4; text 29 (installed, the key file to be written);
// text 20; text 24 (the folder could not be put back); or text 28 (a copy was gone).
// Text 21 goes beside 20, 24 or 28 when the disk was full. Nothing after InUso (the
// question said it).
QString TestoEsito(const EsitoInstallazione& esito);

} // namespace updater

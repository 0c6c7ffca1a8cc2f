#pragma once
// Installing a downloaded update: unpacking its archives, putting each target file in
// place (with the backup copy the manifest asks for) or merging a database's structure.
//
// The whole install (InstallaAggiornamento) first checks every target and plans it,
// keeps a copy of every file it will change, writes the journal of the program folder
// (core/giornaleaggiornamento.h) and lists what it will add in the install log; only
// then does it change the first file. When a step fails it undoes everything from the
// journal; when the process is killed, the next start of the updater or of the
// catalogue does. So the folder is always one whole release, the old or the new.

#include <QString>
#include <QStringList>

#include <vector>

namespace updater {

class FileClass;
class SubFileClass;
struct DestinazioneRisolta;

class Installazione {
public:
    // `copie`: the folder for the copies of replaced files (created when needed).
    explicit Installazione(const QString& copie);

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
    // it can be installed.
    Esito Prepara(int IFile, int ISubFile, Passo* passo) const;
    // Carries out a prepared step: the backup copy when asked, the missing folders (kept
    // in cartelleCreate()), the copy or the merge, the execute rights.
    bool Esegui(const Passo& passo);

    // Installs one target file on its own, keeping a copy for Ripristina(): backup into
    // PercorsoBackup when asked, then the copy over its destination (folders created as
    // needed). A destination that ends in a separator is a folder: the file goes there
    // under its own name. A program (type "EXE", or a file its archive marks executable)
    // is installed executable.
    Esito Installa(int IFile, int ISubFile);
    // The same, as the window's CopyFile reports it: 1 when no step failed, 0 otherwise
    // (a skipped file is no failure).
    int CopyFile(int IFile, int ISubFile);

    // Puts back every file Installa replaced so far and removes the files and folders it
    // created. Returns whether every file could be put back.
    bool Ripristina();

    // A step failed for lack of room on the disk.
    bool spazioEsaurito() const { return spazioEsaurito_; }
    void segnaSpazioEsaurito() { spazioEsaurito_ = true; }
    // The folders the steps created, outermost first.
    const QStringList& cartelleCreate() const { return cartelle_; }

private:
    Esito preparaCopia(const FileClass& f, const SubFileClass& s, const DestinazioneRisolta& d, Passo* passo) const;
    bool conserva(const QString& destinazione); // keeps a copy before the first change
    bool creaCartella(const QString& cartella); // mkpath, remembering what it made
    bool copia(const QString& da, const QString& a);

    struct Copia {
        QString destinazione;
        QString copia; // empty: the file did not exist
    };
    QString copie_;
    std::vector<Copia> conservate_;
    QStringList cartelle_;
    bool spazioEsaurito_ = false;
};

// What a whole install came to.
struct EsitoInstallazione {
    enum class Tipo {
        Installato,      // every target in place, the new release recorded in the key file
        Annullato,       // nothing installed: the folder is the old release, whole
        NonRipristinato, // the undo left files as they should not be: the journal stays
                         // (with Temp/) for the next start to finish it
    };
    Tipo tipo = Tipo::Annullato;
    bool spazio = false; // a step failed for lack of room on the disk
};

// Phase 3 of the window: checks that every download is complete, unpacks the archives
// (an archive may unpack to `espansioneMassima` times its size, and never beyond the
// free space; a failure shows the library's code), installs every target of ElencoFile
// under the journal and records the new release in the key file. Targets in the Windows
// system folders are skipped; an update that installs nothing did not succeed. The
// caller holds the program folder (PrendiCartella).
EsitoInstallazione InstallaAggiornamento(qint64 espansioneMassima);

// What the window says of it: text 4; text 20; or text 24 (the folder could not be put
// back). Text 21 goes beside 20 or 24 when the disk was full.
QString TestoEsito(const EsitoInstallazione& esito);

} // namespace updater

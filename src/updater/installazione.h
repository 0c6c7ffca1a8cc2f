#pragma once
// Installing a downloaded update: unpacking its archives, putting each target file in
// place (with the backup copy the manifest asks for) or merging a database's structure.
//
// The run keeps a copy of every file it replaces, by path, in a folder of its own; when
// any step fails, Ripristina() puts every replaced file back as it was and removes the
// files the run added, so that a failed update leaves the old release whole.

#include <QString>
#include <QStringList>

#include <vector>

namespace updater {

class FileClass;
class SubFileClass;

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

    // Installs one target file: backup into PercorsoBackup when asked, then the copy
    // over its destination (folders created as needed). A destination that ends in a
    // separator is a folder: the file goes there under its own name. A program (type
    // "EXE", or a file its archive marks executable) is installed executable.
    Esito Installa(int IFile, int ISubFile);
    // The same, as the window's CopyFile reports it: 1 when no step failed, 0 otherwise
    // (a skipped file is no failure).
    int CopyFile(int IFile, int ISubFile);
    // Merges the structure of a database sub-file into its destination; Fallito when the
    // merge could not open a database or skipped a step, or its template is missing.
    Esito Unisci(int IFile, int ISubFile);

    // Puts back every file replaced so far and removes the files and folders the run
    // created. Returns whether every file could be put back.
    bool Ripristina();

    // A step failed for lack of room on the disk.
    bool spazioEsaurito() const { return spazioEsaurito_; }
    // The files the run added (they did not exist before) and the folders it created,
    // outermost first.
    QStringList fileAggiunti() const;
    const QStringList& cartelleCreate() const { return cartelle_; }
    // Adds the files and folders the run made to the install log of the program folder
    // (when there is one), so that uninstalling removes them with the rest. False when
    // the log exists but cannot be rewritten.
    bool registraNelLog() const;

private:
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

} // namespace updater

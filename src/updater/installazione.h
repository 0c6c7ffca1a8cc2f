#pragma once
// Installing a downloaded update: unpacking its archives, putting each target file in
// place (with the backup copy the manifest asks for) or merging a database's structure.
//
// The run keeps a copy of every file it replaces, by path, in a folder of its own; when
// any step fails, Ripristina() puts every replaced file back as it was and removes the
// files the run added, so that a failed update leaves the old release whole.

#include <QString>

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
    // Where a sub-file's content lies after the downloads (and unpacking).
    static QString Sorgente(const FileClass& f, const SubFileClass& s);

    // Installs one target file: backup into PercorsoBackup when asked, then the copy
    // over its destination (folders created as needed). A missing source copies
    // nothing and is no failure. 1 when no step failed, 0 otherwise.
    int CopyFile(int IFile, int ISubFile);
    // Merges the structure of a database sub-file into its destination; false when the
    // merge could not open a database or skipped a step, or its template is missing.
    bool Unisci(int IFile, int ISubFile);

    // Puts back every file replaced so far and removes the files the run created.
    // Returns whether every file could be put back.
    bool Ripristina();

private:
    bool conserva(const QString& destinazione); // keeps a copy before the first change

    struct Copia {
        QString destinazione;
        QString copia; // empty: the file did not exist
    };
    QString copie_;
    std::vector<Copia> conservate_;
};

} // namespace updater

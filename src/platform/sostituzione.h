#pragma once
// Replacing a file whole.
//
// Every file the programs replace (a document, the update journal, a program file, a
// picture, the options, the setup's files) is written as a temporary beside it, synced,
// given the rights of the file it replaces, renamed over it, and the folder synced: a
// kill or a power cut at any moment leaves the old file or the new one, never a mix and
// never no file. The temporary's name is hidden and carries a fixed marker
// (".<name>.vostrel-nuovo-XXXXXX"), so that a sweep for what a killed run left can tell
// it from any name a user would give a file of theirs: nothing else is ever swept.

#include "platform/esito.h"

#include <QByteArray>
#include <QString>

#include <vector>

#include <sys/types.h>

namespace files {

// The marker in the name of every temporary a replacement makes.
inline constexpr char kMarcaTemporaneo[] = ".vostrel-nuovo-";

// True when `fileName` (a name, without folder) is one of our temporaries: a hidden name
// with the marker and its six-character tail, as the replacement makes them.
bool isOurTemporary(const QString& fileName);

// Removes the temporaries a killed replacement left in `folder` (not below it), only
// those of the file named `of` when one is given, with the files a database engine keeps
// beside a database written under such a name (its "-journal", "-wal", "-shm"); any other
// file stays whatever its name, and only regular files go (a link or a FIFO under such a
// name was not made here). A folder that is a link is not swept; with `within` (a folder
// `folder` lies below) neither is one reached through a link below `within`. How many
// were removed.
int removeOurTemporaries(const QString& folder, const QString& of = QString(), const QString& within = QString());
// The same in a program folder the shop may keep elsewhere through a link at `folder`
// (STAMPE): `folder` is opened as the system finds it, a link there followed, and only
// what is in it is swept, through that descriptor (a link in it is never followed).
int removeOurTemporariesThrough(const QString& folder);
// The same in `folder` and every folder below it, never entering a link.
int removeOurTemporariesBelow(const QString& folder);

// Removes `path` with everything below it, as a forced delete does (read-only files go,
// and folders their owner may not read or write are given the owner's rights first),
// without ever following a symbolic link: a link at `path` or anywhere below it is
// removed as a link, and what it points to stays as it was. With `within` (a folder that
// `path` lies below) no part of the path below `within` is followed either: when one is
// a link, nothing is removed and the fault says so. Nothing at `path` is no fault. A
// fault says what stays.
esito::Esito<void> removeTree(const QString& path, const QString& within = QString());

// Removes the file at `path` (a regular file, or a link as a link; a folder or anything
// else stays and is a fault), reached below `within` as removeTree reaches it. Nothing
// there is no fault.
esito::Esito<void> removeFile(const QString& path, const QString& within = QString());
// The folder of the program folder that `path` lies in (DB, Img, IMMAGINI, ...), as the
// `within` of a removal there: such a folder may itself be a link the user made (the
// program's data kept on another disk), and nothing below it is followed. The program
// folder itself for a path directly in it, or outside it.
QString ownFolderOf(const QString& path);
// The names in the folder open as `fd` ("." and ".." left out), read through a
// descriptor of its own, so `fd` keeps its place. False, with errno, when it cannot be
// read.
bool nomiIn(int fd, std::vector<QByteArray>* nomi);

// A replacement in steps, for writers that produce a file by parts or need its path
// (the PDF kit writes by name, the archive extraction by descriptor):
//
//     files::Replacement r(path);
//     if (!r.open().ok()) ...; write through r.fd() or r.write(), or let a library
//     write r.temporaryPath(); then r.commit().
//
// Until commit() succeeds the file at `path` is untouched; a replacement destroyed
// without commit removes its temporary.
class Replacement {
public:
    // `newMode`: the rights of a file that does not exist yet (the umask applies); an
    // existing file's rights are kept.
    explicit Replacement(QString path, mode_t newMode = 0666);
    ~Replacement();
    Replacement(const Replacement&) = delete;
    Replacement& operator=(const Replacement&) = delete;

    // The file gets exactly these rights, whether it exists or not (a program file
    // installed with the rights it came with).
    void setExactMode(mode_t mode)
    {
        modoNuovo_ = mode;
        modoEsatto_ = true;
    }

    // Creates the temporary beside the file (its folder must exist).
    esito::Esito<void> open();
    // For a writer that must create the file itself (a database engine refuses a file
    // that exists): a free temporary name beside the file, with nothing under it yet.
    // The writer creates temporaryPath(); commit() then syncs and renames what it made.
    esito::Esito<void> reserveName();
    int fd() const { return fd_; }
    QString temporaryPath() const { return temporaneo_; }
    esito::Esito<void> write(const QByteArray& data);
    // Syncs the temporary, gives it the rights and closes it, without renaming it yet:
    // for a writer that prepares many files before it puts any in place (a descriptor
    // each would run out). commit() does it when it was not done.
    esito::Esito<void> finishWriting();
    // Syncs the temporary (whoever wrote it), gives it the rights, renames it over the
    // file and syncs the folder. A fault leaves the file as it was, except a failed sync
    // of the folder after the rename: the new file is in place then, and the fault says
    // it may not survive a power cut.
    esito::Esito<void> commit();
    // Drops the temporary; the file stays as it was.
    void abandon();

private:
    QString percorso_;
    QString temporaneo_;
    mode_t modoNuovo_;
    bool modoEsatto_ = false;
    bool scritto_ = false; // synced and closed by finishWriting()
    int fd_ = -1;
};

// The whole replacement at once: `path` holds exactly `data` afterwards, or is as it was.
esito::Esito<void> replaceWhole(const QString& path, const QByteArray& data, mode_t newMode = 0666);

// How a copy's rights are chosen.
struct CopyRights {
    // An existing file at `path` keeps its rights (a new one takes the source's, less the
    // umask); otherwise the copy has exactly the source's rights.
    bool keepExisting = false;
    // Execute rights added wherever the rights allow reading (a program installed
    // runnable, from the moment it is in place).
    bool executable = false;
    // Rights added to the copy's (an installed program its owner may replace, say).
    mode_t added = 0;
};

// `path` replaced by a full copy of the regular file `source`, with `source`'s rights
// (or as `rights` says), the same way.
esito::Esito<void> replaceWithCopy(const QString& path, const QString& source, CopyRights rights = {});

// `path` replaced by a hard link to `source` (the same file under both names from then
// on), through a link under a temporary name renamed over it, the folder synced. Fails
// where the file system cannot link the two (another file system): the caller copies
// then.
esito::Esito<void> replaceWithLink(const QString& path, const QString& source);

// Syncs a folder's entries (a rename or a removal in it) to disk.
esito::Esito<void> syncFolder(const QString& folder);

// A test's stopping point. When the environment variable VOSTREL_PROVA_INTERRUZIONE
// names `punto` ("sostituzione:rinomina", "file:3" ...; a list separated by commas,
// "punto#n" for the n-th time the point is reached), the process ends here as a kill
// would end it (SIGKILL); with VOSTREL_PROVA_FERMA also set it writes "fermo <punto>" on
// standard output and stops (SIGSTOP) until it is continued. With VOSTREL_PROVA_TRACCIA
// set it writes "punto <punto>" on standard output at every point. Without the
// variables it does nothing.
void puntoDiProva(const QString& punto);
// A test's failure: true when VOSTREL_PROVA_GUASTO names `punto` (the same forms): the
// step there is to fail as a full disk or a refused write would make it fail.
bool guastoDiProva(const QString& punto);

// The fault of a failed file-system step, from its error number: a full disk, a file or
// folder that may not be written, or any other input/output fault, in the system's words
// (`what` names the step and the file).
esito::Fault faultFromErrno(int err, const QString& what);

} // namespace files

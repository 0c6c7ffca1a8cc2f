#pragma once
// The journal of an update's install, and the lock that keeps one updater at a time on
// a program folder.
//
// The updater replaces the files the catalogue runs from. Before it changes the first
// one it writes the journal "Update.jnl" into the program folder: every file it will
// replace (with the name of the copy it made of it), add or merge, and every folder it
// will create. A run that ends half-way (a kill, a crash, a power cut) leaves the
// journal behind; whichever program starts next on the folder, the updater or the
// catalogue, finds it and puts the folder back to one whole release before it reads
// anything else: the old one while the journal says "installing", the new one once it
// says "confirmed" (every file in place; only the key file's new content, which the
// journal then carries, is left to write). Kept beside the structure merge because
// both programs use it.
//
// The lock is a kernel lock on the program folder itself (flock): a killed holder
// loses it at once, and no file is left behind to go stale.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace giornale {

// The journal's name in the program folder.
inline QString nomeGiornale() { return QStringLiteral("Update.jnl"); }
// The updater's key file, which a confirmed journal rewrites.
inline QString nomeFileChiavi() { return QStringLiteral("Vostrel.cfg"); }

// The program folder's lock, tried once (no wait) when made and held until the object
// goes. A second object of the same process on the same folder does not get it either.
class Blocco {
public:
    explicit Blocco(const QString& cartella);
    ~Blocco();
    Blocco(const Blocco&) = delete;
    Blocco& operator=(const Blocco&) = delete;
    bool preso() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

struct Voce {
    enum class Tipo {
        Sostituisce, // an existing file the install replaces; `copia` keeps it
        Aggiunge,    // a file that did not exist; undone by removing it
        Unisce,      // a database whose structure is merged in place; `copia` keeps it
    };
    Tipo tipo = Tipo::Aggiunge;
    QString percorso; // relative to the program folder, "/" separators
    QString copia;    // the copy's name in the copies folder (Sostituisce, Unisce)
};

struct Giornale {
    bool confermato = false;
    QString copie; // the folder of the copies, relative to the program folder
    std::vector<Voce> voci;
    QStringList cartelle; // folders the install creates, relative, outermost first
    QByteArray chiavi;    // confirmed: the key file's new content
};

// The journal's path in `cartella`.
QString percorso(const QString& cartella);

// Writes the journal whole (a new file synced to disk, renamed over the old one, the
// folder synced): once it returns true the journal survives a power cut.
bool scrivi(const QString& cartella, const Giornale& g);

enum class Lettura { Assente, Illeggibile, Letta };
// Reads the journal of `cartella`. Illeggibile also for a journal that names a path
// outside the program folder.
Lettura leggi(const QString& cartella, Giornale* g);

// Keeps `da` as `copia` before the install changes it, and syncs it to disk. With
// `collega` a hard link is enough (the install replaces a file by renaming a new one
// over it, so the old content stays untouched under the link); where no link can be
// made, and for a database merged in place, a full copy. 0, or the system's error
// number of the failure (ENOSPC when the disk is full).
int conserva(const QString& da, const QString& copia, bool collega);

// Syncs a folder's entries (names added, removed, renamed) to disk.
bool sincronizzaCartella(const QString& cartella);

// Undoes the install the journal describes: each replaced or merged file gets its copy
// back (with any file the database engine keeps beside it), each added file and each
// folder created goes. It can be run again after an interruption of its own. True when
// every file is as it was; a folder that is not empty (something else is in it) stays
// and is no failure.
bool annulla(const QString& cartella, const Giornale& g);

// Finishes a confirmed install: writes the key file's new content. True when written.
bool completa(const QString& cartella, const Giornale& g);

// Ends a journal whose install was undone or finished: removes the journal, then the
// copies. False when the journal stays.
bool chiudi(const QString& cartella, const Giornale& g);

// What a start found and did about an interrupted install.
enum class Ripresa {
    Nulla,       // no journal
    Occupata,    // the journal belongs to an updater still at work (its lock is held)
    Annullata,   // the old release is back whole
    Completata,  // the new release is whole
    NonRiuscita, // the folder could not be made whole: the journal stays for the next start
    Illeggibile, // a journal that cannot be read or names paths outside the folder: left as it is
};
// Undoes or finishes what the journal of `cartella` describes. The caller holds the
// folder's lock.
Ripresa riprendi(const QString& cartella);
// The same at the catalogue's start: only when there is a journal, and only when the
// folder's lock can be taken (Occupata otherwise).
Ripresa riprendiAllAvvio(const QString& cartella);

// A test's stopping point. When the environment variable VOSTREL_PROVA_INTERRUZIONE
// names `punto` ("giornale", "file:3" ...), the process ends here as a kill would end it
// (SIGKILL); with VOSTREL_PROVA_FERMA also set it writes "fermo <punto>" on standard
// output and stops (SIGSTOP) until it is continued. Without the variable it does
// nothing.
void puntoDiProva(const QString& punto);

} // namespace giornale

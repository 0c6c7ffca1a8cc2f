#pragma once
// The journal of an update's install, the lock that keeps one updater at a time on a
// program folder, and the folder's run lock that keeps an install from running under a
// catalogue.
//
// The updater replaces the files the catalogue runs from. Before it changes the first
// one it writes the journal "Update.jnl" into the program folder: every file it will
// replace (with the name of the copy it made of it), add or merge, and every folder it
// will create. A run that ends half-way (a kill, a crash, a power cut) leaves the
// journal behind; whichever program starts next on the folder, the updater or the
// catalogue, finds it and puts the folder back to one whole release before it reads
// anything else: the old one while the journal says "installing", the new one once it
// says "confirmed" (every file in place; only the key file's new content, which the
// journal then carries, is left to write). docs/ARCHITECTURE.md ("The update journal")
// lists the states and what each start does with them. Kept beside the structure merge
// because both programs use it.
//
// Both locks are the kernel's: a killed holder loses them at once, and no file is left
// behind to go stale.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace istanza {
class Blocco;
}

namespace giornale {

// The journal's name in the program folder.
inline QString nomeGiornale() { return QStringLiteral("Update.jnl"); }
// The updater's key file, which a confirmed journal rewrites.
inline QString nomeFileChiavi() { return QStringLiteral("Vostrel.cfg"); }

// One updater at a time on a program folder: a name in the kernel's own namespace of
// local sockets, made from the folder's identity (device and inode, so every path to
// the folder meets it). Tried once (no wait) when made and held until the object goes;
// a killed holder loses it at once and no file is left behind. A second object of the
// same process on the same folder does not get it either.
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

// The program folder's run lock: a kernel lock (flock) on the folder itself. Every
// catalogue holds it shared for its whole life; whatever changes the program's files
// (an update's install, the playback of its journal) holds it alone. Each try is
// immediate; a held lock can be changed from one kind to the other (not atomically: a
// failed change leaves it not held). Not passed on to the programs started meanwhile.
class BloccoCartella {
public:
    enum class Modo { Nessuno, Condiviso, Esclusivo };
    explicit BloccoCartella(const QString& cartella);
    ~BloccoCartella();
    BloccoCartella(const BloccoCartella&) = delete;
    BloccoCartella& operator=(const BloccoCartella&) = delete;
    // False when someone else holds the folder in a kind that excludes `modo` (or the
    // folder cannot be opened); nothing is held then.
    bool prendi(Modo modo);
    void lascia();
    Modo modo() const { return modo_; }

private:
    int fd_ = -1;
    Modo modo_ = Modo::Nessuno;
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

// The one rule for the paths of a journal, kept by the plan that writes it (an update
// whose paths break it is refused before anything changes) and by every reading of it:
// a path is relative text below the program folder (no empty, "." or ".." part, no
// control character), neither the journal nor the copies' folder or anything in it (in
// any letter case), and the folders on its way, taken without following links, are
// folders of the program folder, with one exception: the first one may be a symbolic
// link to a folder when it is one of the program's own folders a shop may keep elsewhere
// and the updater keeps as they are (DB, Img, IMMAGINI, STAMPE, DLL, in any letter case;
// not Temp or Backup, whose links the updater removes). The last part of a path is never
// followed: a link there is replaced or removed as a link.
bool percorsoAmmesso(const QString& cartella, const QString& relativo);
// The copies' folder is the install's own: "Temp/.ripristino" (Temp in the spelling the
// folder holds it under, a real folder). The install removes a link in its place before
// its first copy; a reader takes none there.
bool copieAmmesse(const QString& cartella, const QString& copie);

enum class Lettura { Assente, Illeggibile, Letta };
// Reads the journal of `cartella`. Illeggibile, with nothing done, for anything scrivi
// would not have written: the journal a link, a line cut short or out of its place, a
// state or a key file's content it cannot read (an empty one included), a copies' folder
// other than the install's own (copieAmmesse) or that is a link, a copy's name other than
// its number, a path percorsoAmmesso refuses.
Lettura leggi(const QString& cartella, Giornale* g);

// Keeps `da` as `copia` before the install changes it, and syncs it to disk. With
// `collega` a hard link is enough (the install replaces a file by renaming a new one
// over it, so the old content stays untouched under the link); where no link can be
// made, and for a database merged in place, a full copy. 0, or the system's error
// number of the failure (ENOSPC when the disk is full).
int conserva(const QString& da, const QString& copia, bool collega);

// What an undo came to.
enum class Annullamento {
    Riuscito,     // every file as it was
    NonRiuscito,  // a file could not be put back now (its copy is there): a later try may
    CopiaPerduta, // a copy is gone: that file can never be put back; the rest is
};
// Undoes the install the journal describes: removes the temporaries a killed write left
// in the folders it names, gives each replaced or merged file its copy back (with any
// file the database engine keeps beside it), removes each added file and each folder
// created. It can be run again after an interruption of its own. A folder that is not
// empty (something else is in it) stays and is no failure.
Annullamento annulla(const QString& cartella, const Giornale& g);

// Finishes a confirmed install: writes the key file's new content. True when written.
bool completa(const QString& cartella, const Giornale& g);

// Ends a journal whose install was undone or finished (or can never be undone): removes
// the temporaries a killed write left in the folders it names, the journal, then the
// copies. False when the journal stays.
bool chiudi(const QString& cartella, const Giornale& g);

// Removes the temporaries a killed write of the journal itself left in the program
// folder (before there was a journal to name them). The caller holds the folder alone.
void spazzaGiornale(const QString& cartella);
// Removes the temporaries a killed unpacking (or copy) left anywhere below the program
// folder's Temp, never crossing a link below it. The caller holds the folder alone (every
// write into Temp's unpacked archives does). How many were removed.
int spazzaTemp(const QString& cartella);

// What a start found and did about an interrupted install.
enum class Ripresa {
    Nulla,         // no journal
    Occupata,      // an install holds the folder (or another program does while a journal waits)
    Annullata,     // the old release is back whole
    Completata,    // the new release is whole
    NonRiuscita,   // the old release could not be put back now: the journal stays for the next start
    NonCompletata, // confirmed, but the key file cannot be written: the journal stays for the next start
    CopiaPerduta,  // a copy for the undo is gone: everything else is back, the journal is ended
                   // (nothing more could ever be done with it); the folder mixes the releases
    Illeggibile,   // a journal that cannot be read or names paths outside the folder: left as it is
    FileInUso,     // a file the undo would put back or remove is open in a catalogue (of this
                   // folder or of another, through a link): nothing done, the journal waits
};
// The files the undo of `g` puts back or removes (every file it names but those the
// database engine keeps beside a database), as paths below `cartella`.
QStringList fileDaRimettere(const QString& cartella, const Giornale& g);
// Sweeps the temporaries of a killed journal write and of Temp (spazzaGiornale,
// spazzaTemp), then undoes or finishes what the journal of `cartella` describes. The
// caller holds the folder alone (BloccoCartella, Esclusivo); before an undo changes
// anything, `prendiFile` is handed the files it changes (fileDaRimettere) to lock them
// as a catalogue locks its file (istanza::Blocchi) and keep them until the caller lets
// them go: FileInUso when it cannot.
Ripresa riprendi(const QString& cartella, const std::function<bool(const QStringList&)>& prendiFile);
// The catalogue's start: takes `blocco` (on `cartella`) alone, plays back a journal,
// then keeps it shared for the catalogue's life. Occupata, with nothing held, when an
// install holds the folder, or when a journal waits and another program holds it too.
// The files an undo changes are locked for it, but for the one `proprio` (this
// catalogue's own lock, when taken) holds already; FileInUso, with the folder still held
// shared, when another catalogue has one open.
Ripresa riprendiAllAvvio(const QString& cartella, BloccoCartella* blocco, const istanza::Blocco* proprio = nullptr);

// A test's stopping point. When the environment variable VOSTREL_PROVA_INTERRUZIONE
// names `punto` ("giornale", "file:3" ...), the process ends here as a kill would end it
// (SIGKILL); with VOSTREL_PROVA_FERMA also set it writes "fermo <punto>" on standard
// output and stops (SIGSTOP) until it is continued. Without the variable it does
// nothing.
void puntoDiProva(const QString& punto);

} // namespace giornale

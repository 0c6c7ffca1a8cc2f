#pragma once
// The index sections at the end of the full accessories catalogue, each drawn for its
// placeholder page and on as many further pages as it needs:
// * the cutter index (QINDICEFRESE): blocks by index type and part type, each with its
//   grey band, part-type picture, column rules and headings, one line per brand or
//   machine of an article;
// * the alphabetical indexes of article codes (three columns) and of key groups (two
//   columns), under title text 118, with a letter box where an initial starts and the
//   pages where the entry is printed ("12-15");
// * the competitor lists of firms 2 and 3 (QCOMPARATIVI_ACC) under title text 117,
//   grouped by part type.
//
// A section whose query cannot be run, or whose firm has no rows, draws its fixed part
// only (an empty firm name) and the document goes on; a section whose rows cannot be
// read because of the catalogue file itself (busy, damaged, unreadable) tells the run
// (StampaAccessori::notaGuasto), which then ends without a document. Every page carries
// the footer bar with its number on it at the outer side (by the printed number: even
// at the left).

#include "accessories/modello.h"
#include "core/righelette.h"
#include "platform/esito.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <array>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace db {
class Database;
class Recordset;
} // namespace db

namespace accessori {

class StampaAccessori;
struct SezioniIndice;

// A competitor list's rows and their order.
struct RigheComparativi {
    struct Riga {
        QVariant tipo, codice, modello, articolo;
        QString ditta;
        QString tipoMaiuscolo;
        QByteArray chiaveTipo, chiaveCodice;
    };
    bool letta = false; // false: the query could not be run
    db::Fault guasto;   // why, when it could not
    std::vector<Riga> righe;
    std::vector<std::size_t> ordine; // places in `righe`
};

// The rows of the index sections of a document, read ahead on a thread of its own,
// with a connection of its own (opened, used and closed there; only values read into
// memory are handed over), while the content pages are drawn: the queries (and
// the ordering of the competitor lists) are the slow part of the sections and need
// nothing the drawing makes. They are read in the order of the sections, each handed
// over once, with the fault that kept it from being read, to the section that runs the
// same SQL text; a section that finds nothing read ahead reads its rows itself. A
// section left unset in `sezioni` gets nothing. A section that has to wait for its rows
// calls `eventi` (when set) about every 20 ms meanwhile, so that the window answers.
class LetturaIndici {
public:
    LetturaIndici(const QString& database, const clsDoc& doc, const SezioniIndice& sezioni,
                  std::function<void()> eventi = nullptr);
    ~LetturaIndici(); // stops after the query being run
    LetturaIndici(const LetturaIndici&) = delete;
    LetturaIndici& operator=(const LetturaIndici&) = delete;

    // Whether `sql` was asked for and not yet taken: then waits until it is read and
    // gives its rows (null: the query could not be run, `guasto` says why).
    bool prendi(const QString& sql, std::unique_ptr<RigheLette>& righe, db::Fault& guasto);
    // The same for the competitor list of a firm, read and ordered.
    bool prendi(const QString& sql, std::unique_ptr<RigheComparativi>& righe);
    // The SQL texts asked for, in their order.
    QStringList richieste() const;
    // A list a section is done with, freed on the reading thread.
    void restituisci(std::unique_ptr<RigheComparativi> righe);
    // No more sections to come: the reading thread frees what is left and ends, while
    // the caller goes on (the destructor waits for it).
    void concludi();

private:
    struct Voce {
        QString sql;
        bool comparativi = false;
        std::unique_ptr<RigheLette> righe;
        std::unique_ptr<RigheComparativi> lista;
        db::Fault guasto;
        bool pronta = false;
        bool presa = false;
    };
    void leggi(const QString& database);
    Voce* attendi(const QString& sql, bool comparativi, std::unique_lock<std::mutex>& lock);

    std::vector<Voce> voci_;
    const std::function<void()> eventi_; // run on the caller's thread, without the lock
    std::mutex mutex_;
    std::condition_variable pronta_;
    bool basta_ = false;
    bool finita_ = false; // the thread frees nothing more
    std::vector<std::unique_ptr<RigheComparativi>> daLiberare_;
    std::thread filo_;
};

void StampaIndiceFrese(StampaAccessori& s, qint16& pag);
void StampaIndice(StampaAccessori& s, qint16& pag, const QString& campoIndice, const clsIndex& elenco, int numColonne);
void StampaComparativi(StampaAccessori& s, qint16& pag, int codiceDitta, int numColonne);

// One column of the cutter index's tables.
struct ColonnaFrese {
    QString Campo;       // QINDICEFRESE column shown; empty: none
    qint32 Sinistra = 0; // left edge; the column ends at the next one's
    qint32 Allineamento = 1;
    QString Intestazione; // header
};
// Columns 1 to 20 (element 0 unused, element 21 an empty end) of one index type.
using TabellaFrese = std::array<ColonnaFrese, 22>;
// The tables of index types 0 to 5; types 2 and 3 are filled.
std::array<TabellaFrese, 6> DefinisciColonneFrese();

// The page list of an index entry as printed: " 12 15 " gives "12-15". When it would not
// fit `larghezza` drawing units at 8 points, whole numbers are left out from its end and
// "-…" shows that more follow: a number is never cut.
QString elencoPagine(const QString& pag, double larghezza, const StampaAccessori& s);

} // namespace accessori

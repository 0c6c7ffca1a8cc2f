#pragma once
// The searches of the accessory search window and its result pages.
//
// Four kinds of search: by the criteria (key results), by machine for the generic
// category (machine results), by a key handed over from a key search (key results), and
// by an own or a competitor's article code (one kit picture, shown in the detail panel).
// Typed and handed-over texts reach the SQL as quoted literals with their quotes
// doubled; ids as decimal numbers. The engine compares texts without regard to case.
//
// Results are shown five to a page; a page change repositions the open result set.

#include "platform/engine.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <optional>

namespace accessori {

enum class TipoRicerca { Criteri, Macchine, Consegna };

// What the criteria search reads of the lists: the selected ids (nullopt: none selected).
struct SceltaCriteri {
    std::optional<qint32> categoria;
    std::optional<qint32> marcaAuto; // 0 = " TOUTES"
    std::optional<qint32> marca;
    std::optional<qint32> sistema; // 0 = " TOUS"
    std::optional<qint32> duplicatrice;
    bool duplicatriceDopoPrima = false; // the machine list's selection lies after its first entry
};

// The hand-over search: the key's code, lock brand and machine as handed over.
QString sqlConsegna(const QString& profilo, const QString& duplicatrice, const QString& marca);
// The machine search of the generic category; the machine only when chosen past " TOUTES".
// Nullopt when the category is not selected.
std::optional<QString> sqlMacchine(const SceltaCriteri& s);
// The criteria search; nullopt when a list it always reads has nothing selected.
std::optional<QString> sqlCriteri(const SceltaCriteri& s);

// --- The code search ---
QString sqlArticoloComparativo(const QString& comparativo);
QString sqlKitArticolo(const QString& articolo);

struct KitCodice {
    bool trovato = false;
    QString file; // the kit picture (\Img\KitOpz_T\<THUMB_KIT_OPZ>.jpg), empty when missing
    int altezza = 0;
    int larghezza = 0;
};
// The article code (from the competitor code when it holds text, which wins over the
// own code), then the first kit picture of that article. SQLRicerca gets the kit query.
// The engine's fault when a query could not be run.
db::Esito<KitCodice> cercaCodice(db::Database& db, const QString& codice, const QString& comparativo,
                                 QString* sqlRicerca);

// --- Pages ---

inline constexpr int PerPagina = 5;

int numeroPagine(int righe);
// "2 / 3" for page index 1 of 11 results.
QString contatore(int pagina, int righe);
// Left (twips, in FThumb) of the pictures of k filled slots; their labels lie 75 further left.
QVector<int> leftImmagini(int k);
inline constexpr int ScartoEtichette = 75;

// One filled slot.
struct Slot {
    QString immagine; // the thumbnail, or \Img\Thumb\blank.JPG when it does not exist
    QString marca;    // LMarca caption: PROFILO, or DUPLICATRICE of a machine
    QString tagMarca; // IDDUPLICATRICE of a machine result, else empty
    QString prof;     // LProf caption: the lock system's name (empty for system 1 or a machine)
    QString tagProf;  // IDMOD_SERR of a key result, else empty
};

struct Pagina {
    QVector<Slot> slot; // 0..5
    QVector<int> left;  // picture Left of each slot
    QString contatore;
    bool indietro = false; // PSx shown
    bool avanti = false;   // PDx shown
};

// Page `pagina` of an open result set with `righe` rows; `macchine` for machine results.
Pagina leggiPagina(db::Recordset& risultati, int pagina, int righe, bool macchine);

// Thumbnail of a key result (\Img\Thumb\<FRONTALE>.JPG) or of a machine
// (\Img\Dup_T\<THUMB_DUPLICATRICE>.JPG); the blank picture when the file does not exist.
QString fileMiniatura(const QVariant& nome, bool macchina);

// A picture folder looked up once for a run of names: a folder that is not there holds
// no picture, and asking the path helper for each name would walk the path again.
class CartellaImmagini {
public:
    explicit CartellaImmagini(const QString& cartella);
    // The existing file of that name in the folder, whatever its case; empty when none.
    QString file(const QString& nome) const;
    // The same without looking for the file itself (the reader of the picture does):
    // empty when the folder is missing.
    QString percorso(const QString& nome) const;

private:
    QString m_cartella;
    bool m_esiste = false;
};
QString fileVuoto();

} // namespace accessori

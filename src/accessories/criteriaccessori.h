#pragma once
// The criteria column of the accessory search, kept as plain state with every cascade
// made explicit.
//
// The window mirrors this state in its controls and forwards the user's choices here.
// A choice in a list (by the user, or by a fill selecting its first entry) runs that
// list's handling at once, before the fill returns, so one choice runs the cascade down
// to its last row. The fills read the window's connection, opened when the window is
// activated; a fill that fails selects nothing and stops the cascade below it, while
// the choice that called it finishes its own steps.
//
// The lists are pick-only: a criterion's value is the id of the selected entry.

#include "core/listacriterio.h"
#include "platform/engine.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <optional>

namespace accessori {

// Fixed ids.
inline constexpr qint32 CategoriaVeicoli = 1;  // reached through a vehicle make
inline constexpr qint32 CategoriaGenerica = 5; // accessories of a machine only
inline constexpr qint32 PerMarca = 1;          // search types
inline constexpr qint32 PerDuplicatrice = 2;

// A list from which the user picks one entry: the shared criteria list (entries of
// text and a 32-bit id as item data, in the order added, never sorted), with the place
// of its row in the criteria panel.
struct ListaScelta : ListaCriterio {
    bool visibile = true;
    int topEtichetta = 0; // twips inside the criteria panel
    int topLista = 0;

    int conteggio() const { return int(voci.size()); }
    // Id of the selected entry; nullopt when nothing is selected.
    std::optional<qint32> idScelto() const;
    QString testoScelto() const { return indice >= 0 && indice < voci.size() ? voci[indice] : QString(); }
    QVector<qint32> ids() const;
    int indiceDi(qint32 id) const { return int(ids().indexOf(id)); }
};

struct CampoCodice {
    QString testo;
    bool abilitato = true;
    qint32 colore = ColoreBianco;
};

// The words of the search types in this build's language.
QString parolaPerMarca();
QString parolaPerDuplicatrice();

// --- The SQL of the fills ---
// Ids go in as decimal numbers; nothing the user types reaches these texts.
QString sqlCategorie();
// Every vehicle make (category 1 by lock brand), or those of one machine.
QString sqlMarcheAuto(std::optional<qint32> duplicatrice = std::nullopt);
QString sqlMarche(qint32 categoria, std::optional<qint32> marcaAuto, std::optional<qint32> duplicatrice);
QString sqlSistemi(qint32 categoria, qint32 marca, std::optional<qint32> marcaAuto, std::optional<qint32> duplicatrice);
// By lock brand: the machines of a brand (and system); generic category: QRICERCAGENERICI.
QString sqlDuplicatrici(qint32 categoria, std::optional<qint32> marca, std::optional<qint32> sistema);
QString sqlDuplicatriciGeneriche(qint32 categoria);

class CriteriAccessori {
public:
    // --- Window state shared with the search and the detail ---
    bool Generico = false;
    int TopProssimo = 0;
    int PassoRiga = 630;
    int ScartoCombo = 240;
    int AltezzaCombo = 315;
    // The search button's state.
    bool ricercaAbilitata = true;

    ListaScelta categorie;
    ListaScelta tipi;
    ListaScelta marcheAuto;
    ListaScelta marche;
    ListaScelta sistemi;
    ListaScelta duplicatrici;
    CampoCodice codice;
    CampoCodice comparativo;

    // Tops (twips in the criteria panel) of the two fixed rows.
    static constexpr int TopLCCategorie = 75;
    static constexpr int TopLCTipoRicerca = 720;

    CriteriAccessori();

    // The window's connection, which every fill reads; null: every fill fails as on a
    // database that cannot be opened.
    void impostaDatabase(db::Database* database) { m_db = database; }
    // Hides the result thumbnails and the detail panel; run by every choice, the code
    // mode and the reset.
    std::function<void()> nascondiRisultati;

    // --- The window's lifecycle ---
    // Activation: the row constants, then the categories rebuilt from the first one with
    // the whole cascade. Code mode survives (the lists are rebuilt but stay grey).
    void attiva();

    // --- Choices, by the user or by code ---
    // Selects entry `indice` of `lista` (one of the six) and runs its handling; an
    // index outside the list changes nothing.
    void scegli(ListaScelta& lista, int indice);
    // The text of Codice or Comparativo changed (only a real change reaches here).
    void impostaCodice(const QString& testo);
    void impostaComparativo(const QString& testo);

    // ResetCriteri: the first category again, every field enabled and white, both text
    // boxes emptied, the search button enabled, the results hidden.
    void ResetCriteri();

    // True when either text box holds text (the search button then searches by code).
    bool modoCodice() const { return !codice.testo.isEmpty() || !comparativo.testo.isEmpty(); }

    // The handling of each list's choice (also run directly by the reset).
    void clickCategorie();
    void clickTipoRicerca();
    void clickMarcheAuto();
    void clickMarche();
    void clickSistemi();
    void clickDuplicatrici();

private:
    db::Database* m_db = nullptr;
    enum class Campo { Codice, Comparativo };
    void cambiaTesto(Campo campo, const QString& testo);
    void svuotaCampo(Campo campo);
    void nascondi();
    void nascondiRiga(ListaScelta& lista) { lista.visibile = false; }
    // The list fill family: false when the database or the query failed.
    bool riempi(ListaScelta& lista, const QString& sql, const QString& colonnaId, const QString& colonnaNome,
                const QString* primaVoce, bool maiuscolo, bool saltaMancanti, bool saltaVuoti);
    void CaricaCategorie();
    void CaricaTipiRicerca();
    void CaricaMarcheAuto(const QString& sql, bool primaVoce);
    void CaricaMarche(const QString& sql);
    void CaricaSistemi(const QString& sql);
    void CaricaDuplicatrici(const QString& sql, bool primaVoce);
    std::optional<qint32> categoria() const { return categorie.idScelto(); }
    std::optional<qint32> tipo() const { return tipi.idScelto(); }
    // The vehicle make as a filter: only when an entry after the first is selected.
    std::optional<qint32> filtroMarcaAuto() const;
};

} // namespace accessori

#pragma once
// A drop-down criteria list whose text the user may also edit, kept as plain state.
//
// The search windows keep one per list and show it through ComboCriterio
// (core/ui/combocriterio.h). Nothing here raises a handler: each caller decides, from
// what these members return, whether the list's click runs.
//
// The first entry " TOUTES" / " TOUS" ("all") is fixed: it stays first whatever the
// data hold (a name that is empty or starts with a blank never sorts above it), so
// selecting entry 0 always means "all".

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

// The fixed first entries of the filter lists.
inline constexpr const char VoceTutte[] = " TOUTES";
inline constexpr const char VoceTutti[] = " TOUS";

// Colours of the criteria fields (Windows colour values).
inline constexpr qint32 ColoreBianco = 16777215; // enabled
inline constexpr qint32 ColoreGrigio = 13421772; // disabled

struct ListaCriterio {
    QStringList voci;
    QVector<QVariant> dati; // item data, one per entry
    int indice = -1;        // selected entry, -1 for none
    QString testo;          // the text in the list's box
    bool abilitata = true;
    qint32 colore = ColoreBianco;
    // Keeps the entries sorted the way the database orders text (without regard to
    // case or accents: ÉTOILE beside ETNA); an "all" first entry stays first.
    bool ordinata = false;

    // Empties entries, selection and text.
    void svuota();
    // Adds an entry (in order for a sorted list) and returns its index. The selection
    // stays on the entry it was on.
    int aggiungi(const QString& voce, const QVariant& dato = {});
    // Selects entry `i` and puts its text in the box. Returns whether the selection
    // moved; an index outside the list changes nothing and returns false.
    bool seleziona(int i);
    // The user typed `t`: the text is what was typed, and the selection follows the
    // first entry of exactly that text (letter case aside), or none.
    void digita(const QString& t);
    // The list is left: a text that names no entry does not stay, the first entry is
    // selected instead. Returns whether the selection moved. An empty list only loses
    // its text.
    bool lascia();
    // Index of the first entry of text `t` (letter case aside), or -1.
    int trova(const QString& t) const;
    // Whether the selected entry is the fixed "all" entry.
    bool tutte() const;
    QVariant datoScelto() const { return indice >= 0 && indice < dati.size() ? dati[indice] : QVariant(); }
    // Enabled and white, or disabled and grey.
    void abilita(bool si);
};

// Whether `voce` is one of the fixed "all" entries.
bool eVoceTutte(const QString& voce);

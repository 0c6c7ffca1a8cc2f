/*
 * Keeps entries, their data, the selection and the box text in step; typing can leave text with no
 * selection, which leaving the list replaces with entry 0.
 */
#include "core/listacriterio.h"

#include "platform/engine_text.h"

bool eVoceTutte(const QString& voce) { return voce == QLatin1String(VoceTutte) || voce == QLatin1String(VoceTutti); }

void ListaCriterio::svuota()
{
    voci.clear();
    dati.clear();
    indice = -1;
    testo.clear();
}

int ListaCriterio::aggiungi(const QString& voce, const QVariant& dato)
{
    int pos = int(voci.size());
    if (ordinata) {
        pos = !voci.isEmpty() && eVoceTutte(voci.constFirst()) ? 1 : 0;
        // Equal entries are passed over, so a duplicate lands after its twin: B added to A, B, C
        // gets index 2.
        while (pos < voci.size() && db::text::compare(voci[pos], voce) <= 0)
            ++pos;
    }
    voci.insert(pos, voce);
    dati.insert(pos, dato);
    // With entry 2 selected, an insert at 2 or before makes it 3; -1 never shifts.
    if (indice >= pos)
        ++indice;
    return pos;
}

bool ListaCriterio::seleziona(int i)
{
    if (i < 0 || i >= voci.size())
        return false;
    const bool muove = i != indice;
    indice = i;
    testo = voci[i];
    return muove;
}

int ListaCriterio::trova(const QString& t) const
{
    for (int i = 0; i < voci.size(); ++i)
        if (QString::compare(voci[i], t, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void ListaCriterio::digita(const QString& t)
{
    testo = t;
    indice = trova(t);
}

bool ListaCriterio::lascia()
{
    if (voci.isEmpty()) {
        testo.clear();
        return false;
    }
    // Text that digita matched stays as typed, even where its letter case differs from the
    // entry's.
    if (indice >= 0)
        return false;
    return seleziona(0);
}

bool ListaCriterio::tutte() const { return indice == 0 && !voci.isEmpty() && eVoceTutte(voci.constFirst()); }

void ListaCriterio::abilita(bool si)
{
    abilitata = si;
    colore = si ? ColoreBianco : ColoreGrigio;
}

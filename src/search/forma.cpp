/*
 * Keeps one bit mask per thread: inizia clears it, nota adds a bit, ultima reads it without
 * clearing, and descrivi turns a mask into words.
 */
#include "search/forma.h"

#include <QStringList>

namespace ricerca::forma {

namespace {

thread_local unsigned t_passi = Nessuno;

} // namespace

void inizia() { t_passi = Nessuno; }

void nota(Passo passo) { t_passi |= passo; }

unsigned ultima() { return t_passi; }

QString descrivi(unsigned passi)
{
    // The words follow this table's order, not the bits': Normale | OrdineChiave (1 | 4 = 5) gives
    // "direct, key order".
    static const struct {
        Passo passo;
        const char* nome;
    } nomi[] = {
        {Propria, "own statements"},
        {Normale, "direct"},
        {Corrispondenze, "CORRISPONDENZE"},
        {OrdineChiave, "key order"},
        {Comparativo, "direct competitor"},
        {SenzaSecondo, "one statement"},
        {DuplicatiInUno, "duplicates at once"},
        {Stampa, "direct print"},
    };
    QStringList out;
    // A bit without an entry here adds no word.
    for (const auto& n : nomi)
        if (passi & n.passo)
            out << QLatin1String(n.nome);
    return out.isEmpty() ? QStringLiteral("none") : out.join(QStringLiteral(", "));
}

} // namespace ricerca::forma

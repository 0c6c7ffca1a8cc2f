/*
 * Joins ordered profile and page pairs into index lines, then gives each line a place to be drawn.
 * RaccoltaIndice compares a pair with the last line alone, so the rows of one profile must arrive
 * together. DisponiIndice walks the lines once with a cursor that only moves forward, which lets
 * GeneraIndice draw its result in one pass.
 */
#include "generator/indicecolonne.h"

#include "generator/primitives.h"
#include "platform/textmetrics.h"

namespace generator {

int LarghezzaPagineIndice(const QString& testo)
{
    const textmetrics::FontMetrics* m = textmetrics::arial(false);
    // Without metrics the width is 0, so aggiungi puts consecutive pages of a profile on one line.
    if (!m)
        return 0;
    return arrotonda(m->width(testo, 8 * 1.55, 96.0));
}

void RaccoltaIndice::aggiungi(const QString& profilo, const QString& pagina)
{
    if (!voci_.empty() && voci_.back().Profilo == profilo) {
        const QString candidato = voci_.back().Pagine + QStringLiteral(" - ") + pagina;
        if (misura_(candidato) < kMetaColonnaIndice) {
            voci_.back().Pagine = candidato;
            return;
        }
    }
    voci_.push_back({profilo, pagina});
}

std::vector<PostoIndice> DisponiIndice(const std::vector<VoceIndice>& voci)
{
    std::vector<PostoIndice> posti;
    posti.reserve(voci.size() + voci.size() / 8);
    int pagina = 0, colonna = 0, riga = kPrimaRigaIndice;
    QString ultimaLettera;
    const auto prossimaColonna = [&] {
        riga = kPrimaRigaIndice;
        if (++colonna >= kColonneIndice) {
            colonna = 0;
            ++pagina;
        }
    };
    const VoceIndice* precedente = nullptr;
    for (const VoceIndice& v : voci) {
        const QString lettera = v.Profilo.left(1);
        const bool cifra = lettera.size() == 1 && lettera[0] >= u'0' && lettera[0] <= u'9';
        if (lettera != ultimaLettera && !cifra) {
            if (riga % 2 == 0)
                ++riga;
            // From row 76 the box moves to 77, fills 77 to 79 and leaves row 80 for its first
            // entry; from row 78 it would start at 79, so it opens the next column.
            if (riga > kUltimaRigaLettera)
                prossimaColonna();
            posti.push_back({PostoIndice::Lettera, pagina, colonna, riga, lettera, {}});
            ultimaLettera = lettera;
            riga += 3;
        }
        const bool mostraProfilo = riga == kPrimaRigaIndice || !precedente || precedente->Profilo != v.Profilo;
        posti.push_back({PostoIndice::Voce, pagina, colonna, riga, mostraProfilo ? v.Profilo : QString(), v.Pagine});
        precedente = &v;
        if (++riga > kUltimaRigaIndice)
            prossimaColonna();
    }
    return posti;
}

} // namespace generator

/*
 * Lays out the guide's column grid from millimetre widths and turns a page's makes list into one
 * model range per run of equal make names, so entries of one make must be adjacent.
 */
#include "generator/guidaautosql.h"

#include "generator/primitives.h"


namespace generator {

std::array<int, 15> ColonneGuidaCalcolate()
{
    std::array<int, 15> c{};
    const int mm[] = {27, 39, 55, 68, 78, 88, 98};
    for (int i = 1; i <= 7; ++i)
        c[std::size_t(i)] = arrotonda(mm[i - 1] * kUnitaPerMm);
    // At i = 12 the factor is 5/5, so c[12] falls 36 mm short of the right edge, of which c[13]
    // takes 16.
    for (int i = 8; i <= 12; ++i)
        c[std::size_t(i)] = arrotonda(((kLarghezzaPagina - c[7]) - 36 * kUnitaPerMm) / 5 * (i - 7) + c[7]);
    c[13] = arrotonda(16 * kUnitaPerMm + c[12]);
    c[14] = arrotonda(kLarghezzaPagina);
    return c;
}

std::vector<LimiteMarca> LimitiMarche(const std::vector<VoceMarcheGuida>& elenco, bool primaSullaPrecedente,
                                      bool ultimaSullaSeguente)
{
    std::vector<LimiteMarca> limiti;
    if (elenco.empty())
        return limiti;
    const QString sotto = QStringLiteral("_");
    QString marca = elenco.front().marca;
    QString da = primaSullaPrecedente ? elenco.front().modello : sotto;
    QString ultimoModello;
    for (const VoceMarcheGuida& v : elenco) {
        // With both flags set, A/a1, A/a2, B/b1, B/b2 gives A from a1 without upper bound, then B
        // from "_" to b2.
        if (v.marca != marca) {
            limiti.push_back({marca, da, std::nullopt});
            marca = v.marca;
            da = sotto;
        }
        ultimoModello = v.modello;
    }
    limiti.push_back({marca, da, ultimaSullaSeguente ? std::optional<QString>(ultimoModello) : std::nullopt});
    return limiti;
}

} // namespace generator

#pragma once
// What the data package remembers of the rows it wrote, so that the pictures match
// them: one entry per front picture with the codes of its group, and every accessory
// picture with its folder and size. Internal to the data package.

#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>

namespace dati {

// A small deterministic generator (SplitMix64): the same seed gives the same numbers
// on every machine and library, unlike the standard distributions.
class Caso {
public:
    explicit Caso(std::uint64_t seme) : m_s(seme) {}
    std::uint64_t prossimo()
    {
        std::uint64_t z = (m_s += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A whole number from lo to hi, both included.
    int tra(int lo, int hi) { return lo + int(prossimo() % std::uint64_t(hi - lo + 1)); }
    // True `percento` times in a hundred.
    bool su(int percento) { return tra(0, 99) < percento; }

private:
    std::uint64_t m_s;
};

// A front picture and the profiles that share it.
struct FrontaleDati {
    int numero = 0;
    int categoria = 0;
    QStringList codici; // profile codes of the group, in their order (also the picture names)
    QString marca;      // the brand it is first listed under
    bool veicolo = false;
    std::uint64_t seme = 0; // shape of the key
};

// A picture of the accessory data: folder below \Img\, file name without extension.
struct ImmagineAccessorio {
    QString cartella; // e.g. "GrChiave_G"
    QString nome;
    int larghezza = 0;
    int altezza = 0;
    QString didascalia; // what it shows (name of the group, kit, machine or part type)
    int genere = 0;     // 0 key group, 1 kit, 2 machine, 3 part type
};

struct ModelloDati {
    QVector<FrontaleDati> frontali;
    QVector<ImmagineAccessorio> accessori;
    QStringList categorie;    // index = IDCATEGORIACAT, Italian names (for covers)
    QStringList categorieFr;  // French names
    QStringList accCategorie; // index = IDCAT_ST_OPZ, French names (separator pages)
};

} // namespace dati

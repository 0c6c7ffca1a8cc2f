#pragma once
// The car application guide page as plain data: its column boundaries and the bounds of
// the makes that run over from the neighbouring catalogue pages.

#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace generator {

// ColonneGuida: the x of the guide's column boundaries 0..14 in page units.
std::array<int, 15> ColonneGuidaCalcolate();

// One entry of the page's makes list: a model, by make, with a main-use key printed on
// the catalogue page.
struct VoceMarcheGuida {
    qint32 idMarca = 0;
    QString marca;
    QString modello;
};

// The extra rows of one make (keys printed on no page) that the page shows: models
// from `da` on, and up to `a` when the make continues on the next catalogue page.
struct LimiteMarca {
    QString marca;
    QString da;
    std::optional<QString> a;
};

// Walks the makes list: the first make starts at the page's first model when it is
// also on the previous catalogue page (`primaSullaPrecedente`), any other at "_",
// which in the database's text order lies below every name beginning with a digit or
// a letter; the last make ends at the page's last model when it is also on the next
// catalogue page (`ultimaSullaSeguente`).
std::vector<LimiteMarca> LimitiMarche(const std::vector<VoceMarcheGuida>& elenco, bool primaSullaPrecedente,
                                      bool ultimaSullaSeguente);

} // namespace generator

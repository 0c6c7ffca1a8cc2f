// Stand-in for the category covers and the picture registry until the real stage is
// built: no category has covers, and every registry entry stays absent.

#include "generator/generazione.h"

namespace generator {

void StampaCopertineCategoria(Generazione&, const QString&) {}

qint16 ContaCopertineCategoria(qint16) { return 0; }

void RegistraImmagini(Generazione& g)
{
    if (g.ImmaginiRegistrate)
        return;
    g.ImmFreccia = g.ImmGAutoFreccia = g.ImmBarraMarche = g.ImmBarraPagSx = g.ImmBarraPagDx =
        g.ImmMarchioVar = g.ImmMarchioZT = ImmagineFissa{};
    g.ImmSerrCat.fill(ImmagineFissa{});
    g.ImmGAuto.fill(ImmagineFissa{});
    g.ImmaginiRegistrate = true;
}

} // namespace generator

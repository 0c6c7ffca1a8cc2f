#include "platform/carattere.h"

namespace caratteri {

QFont finestra(double punti, bool grassetto, bool corsivo)
{
    // DejaVu Sans stands in for Verdana; its condensed face, at the windows' own sizes,
    // runs a little narrower than Verdana did, where the full face runs wider and cut
    // the texts the windows were laid out for ("NOUVEAUT").
    QFont f(QStringLiteral("DejaVu Sans Condensed"));
    f.setFamilies(QStringList{QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    f.setItalic(corsivo);
    return f;
}

} // namespace caratteri

#pragma once
// The face the windows were drawn in (Verdana) as this system shows it. Every window
// takes its fonts from here, so that the texts placed in a control at the control's
// size fit it here as they did there.

#include <QFont>
#include <QStringList>

namespace caratteri {

// The windows' font at `punti` points as the windows state them.
QFont finestra(double punti, bool grassetto = false, bool corsivo = false);

} // namespace caratteri

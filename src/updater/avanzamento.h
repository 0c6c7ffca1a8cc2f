#pragma once
// The download's percentage bar: dark blue on white, with the percentage centred, and
// the bar drawn with a not-xor pen so that the text shows white where the bar covers it.

#include <QFont>
#include <QImage>

namespace updater {

// Draws the bar for `percentuale` (0 to 100) into `box` (the whole picture box),
// measuring the text in `carattere`.
void DisegnaAvanzamento(QImage& box, double percentuale, const QFont& carattere);

} // namespace updater

#pragma once
// The pictures supplied with the program, drawn at run time so that the sources hold
// no binary artwork: the main window's background, the program icon and the about
// box's picture.

#include <QIcon>
#include <QPixmap>

namespace grafica {

// The main window's client-area picture, 783 x 582 pixels: the brand's artwork with
// the words for interactive catalogue in five languages.
QPixmap sfondoPrincipale();
// The program icon, 32 x 32.
QIcon iconaProgramma();
// The about box's picture, 302 x 255: logo, the firm's contact details and a drawn
// close label in the lower right corner.
QPixmap sfondoInfo();

} // namespace grafica

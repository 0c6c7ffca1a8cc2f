#pragma once
// The pictures supplied with the program, drawn at run time so that the sources hold
// no binary artwork: the main window's background, the program icon and the about
// box's picture.

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSize>

namespace grafica {

// The main window's client-area picture, 783 x 582 pixels: the brand's artwork with
// the words for interactive catalogue in five languages.
QPixmap sfondoPrincipale();
// The program icon, 32 x 32.
QIcon iconaProgramma();
// The about box's picture, 302 x 255: logo, the firm's contact details and a drawn
// close label in the lower right corner.
QPixmap sfondoInfo();
// A panel background of `size` shading from `alto` at the top to `basso` at the foot.
QPixmap sfondoSfumato(QSize size, QColor alto, QColor basso);
// A result strip's page arrow, 31 x 31: a red disc with a white triangle pointing right
// (`destra`) or left.
QPixmap frecciaPagina(bool destra);

} // namespace grafica

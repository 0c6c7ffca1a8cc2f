#pragma once
// The installer's pictures, drawn at run time so that the sources hold no artwork:
// the language flags, the launcher's background, the PDF reader's icon and the
// catalogue's program icon the setup puts beside the program.

#include <QImage>
#include <QString>

class QPainter;

namespace installer {

// The flag of a language code (ITA, ENG, TED, SPA, FRA) at the given size, with a
// thin frame. Another code gives a grey field.
QImage bandiera(const QString& codice, int larghezza, int altezza);

// The PDF reader's icon, lato x lato.
QImage iconaLettore(int lato);

// The launcher's client area, 500 x 373 pixels: title, and in the reader section (the
// reader panel's place) its caption, icon and five small flags.
QImage sfondoLingua();

// Draws the reader section's caption, icon and flags into a painter whose origin is
// the section's top-left corner (254 x 46 pixels). The panel draws the same.
void disegnaSezioneLettore(QPainter& p);

// The catalogue's program icon, lato x lato.
QImage iconaProgramma(int lato);

} // namespace installer

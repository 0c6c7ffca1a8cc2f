#pragma once
// Production forms of the seams that need a window: message boxes with the program's
// title, and the desktop's open-file chooser. The program's main() installs them.

#include "core/seams.h"

class QWidget;

namespace seams {

class MessaggiQt : public Messaggi {
public:
    void messaggio(int numero, Icona icona = Icona::Nessuna) override;
    void avviso(int numero, const QVariantList& coppie, Icona icona = Icona::Nessuna) override;
    void messaggioSpiegato(int numero, const QString& spiegazione, Icona icona = Icona::Nessuna) override;
    Risposta domanda(int numero, Pulsanti pulsanti, Icona icona = Icona::Nessuna) override;
};

class SceltaFileQt : public SceltaFile {
public:
    QString apriFile(const QString& filtro) override;
};

// The name filters of a "description|pattern|description|pattern" text, in the form
// QFileDialog takes ("Immagine (*.jpg)" with pattern "*.jpg" becomes "Immagine (*.jpg)",
// a description without its pattern in brackets gets it appended).
QStringList filtriQt(const QString& filtro);

// Installs the production message boxes and file chooser.
void installaProduzione();

} // namespace seams

#pragma once
// `ZoomProfilo`: the picture zoom. One key picture at its own size, centred in a small
// fixed window. Used by the detail panels of the key search and by the personal list:
//
//   ZoomProfilo* z = ZoomProfilo::finestra();  // created on first use
//   z->ImpostaImmagine(QPixmap(file));        // Immagine.Picture
//   z->Stretch = false;                       // Immagine.Stretch
//   z->mostraModale();                        // returns when the user closes it
//
// Closing the window unloads it (the picture is released); the next finestra() creates
// it again.

#include "core/ui/finestre.h"

#include <QPixmap>

class QLabel;

class ZoomProfilo : public FinestraModale {
    Q_OBJECT
public:
    explicit ZoomProfilo(QWidget* parent = nullptr);

    // The zoom of the run, created on first use.
    static ZoomProfilo* finestra();

    QLabel* Immagine = nullptr;
    // With stretching off, Immagine takes the size of the picture it is given.
    bool Stretch = false;
    void ImpostaImmagine(const QPixmap& immagine);

    // Centres Immagine: top = (outer height - its height) / 2 - 300 twips,
    // left = (outer width - its width) / 2. Runs on every show.
    void Centra();

protected:
    void showEvent(QShowEvent* e) override;
};

#pragma once
// `Info`: the about box. A fixed picture with the brand's logo and the firm's contact
// details, and a close button over the drawn close label.

#include "core/ui/finestre.h"

class QLabel;
class QPushButton;

class Info : public FinestraModale {
    Q_OBJECT
public:
    explicit Info(QWidget* parent = nullptr);

    QLabel* Sfondo = nullptr; // the about picture, filling the client area
    QPushButton* PChiudi = nullptr;

    // Hides the window; it stays loaded and the next show reuses it.
    void PChiudi_Click();

private:
    void Didascalie();
};

#pragma once
// `Opzioni01`: the brand-image dialog. Shows the user brand image IMMAGINI/MarchioVar.jpg
// that the catalogues print, replaces it with a picture of at most 170 x 140 pixels, or
// restores the default IMMAGINI/MarchioVar_Default.jpg.
//
// The brand image is only ever replaced whole: the new content is written to a
// temporary file beside it and renamed over it, so a failure leaves the old image.

#include "core/ui/finestre.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

class Opzioni01 : public FinestraModale {
    Q_OBJECT
public:
    explicit Opzioni01(QWidget* parent = nullptr);

    // Largest picture accepted, in pixels (2550 x 2100 twips).
    static constexpr int LarghezzaMassima = 170;
    static constexpr int AltezzaMassima = 140;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QFrame* FImg = nullptr;
    QLabel* Img = nullptr;
    QLabel* Label3 = nullptr;
    QPushButton* PCambia = nullptr;
    QPushButton* PRipristina = nullptr;
    QPushButton* PChiudi = nullptr;
    QLineEdit* Percorso = nullptr;
    QLabel* ImgPro = nullptr;

    // The file chooser's filter ("description|pattern|..."), and the chooser itself
    // (through the file-chooser seam). Returns the chosen path, "" after a cancel.
    QString Filter;
    QString GetFileOpenName(bool multiselect);

    void PCambia_Click();
    void PRipristina_Click();
    void PChiudi_Click();

    // Centres Img in FImg.
    void CentraImg();

private:
    void Didascalie();
    QString percorsoMarchio() const;
    QString percorsoMarchioDefault() const;
    bool caricaInImg(const QString& percorso);
};

#pragma once
// The window of a language's setup program on the media: the program folder to
// install into, Install and Cancel, in the setup's language (installer/lingue.h).
// objectNames: Cartella, PSfoglia, PInstalla, PAnnulla.

#include "installer/ambiente.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace installer {

class FinestraSetup : public QDialog {
    Q_OBJECT
public:
    // `cartellaSetup`: the setup's folder on the media.
    FinestraSetup(QString cartellaSetup, Domande& domande, QWidget* parent = nullptr);

    QLineEdit* Cartella = nullptr;
    QPushButton* PSfoglia = nullptr;
    QPushButton* PInstalla = nullptr;
    QPushButton* PAnnulla = nullptr;

    // Installs into the folder shown; on success tells the user and closes, otherwise
    // says why and stays open.
    void PInstalla_Click();
    void PSfoglia_Click();

private:
    QString cartellaSetup_;
    QString codice_; // its language
    Domande& domande_;
};

} // namespace installer

#pragma once
// `Principale`: the uninstaller's only window, caption "UNINSTALL", shown maximised.
// Its load runs the whole job (installer/disinstallazione.h) and then ends the program.

#include "installer/ambiente.h"

#include <QWidget>

#include <functional>

namespace installer {

class Principale : public QWidget {
    Q_OBJECT
public:
    // `cartella`: the program folder. `fine` ends the program (the application's quit
    // unless a test says otherwise).
    Principale(QString cartella, const Ambiente& ambiente, std::function<void()> fine = {}, QWidget* parent = nullptr);

    // Shows the window maximised, runs the job and ends the program.
    void Form_Load();

private:
    QString cartella_;
    Ambiente a_;
    std::function<void()> fine_;
};

} // namespace installer

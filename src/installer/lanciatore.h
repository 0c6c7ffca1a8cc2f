#pragma once
// The installation launcher's actions, without its window: the language choice, the
// PDF reader's installer and the permission step at close.

#include "installer/ambiente.h"

#include <QString>

namespace installer {

class Lanciatore {
public:
    // `cartellaSupporto`: the media folder, the folder Install runs from.
    Lanciatore(QString cartellaSupporto, const Ambiente& ambiente);

    // The registered path read last, then the installation folder derived from it
    // (ending with "/").
    QString PercorsoInstallazione;

    // A click on a language row. With no earlier installation registered (the
    // "Tessaro.exe" entry first, then "Tessaro02.exe") it starts the language's setup
    // program. Otherwise it asks the language's question; on Yes it deletes the earlier
    // installation's data folders and starts the setup toolkit's uninstaller on its
    // log, and the new setup is not started. A registered folder that is not an
    // installation is left alone and the user is told.
    void AvviaSetup(const QString& codice);

    // A click on a reader flag: starts the language's reader installer from the media
    // when it is there.
    void AvviaLettore(const QString& codice);

    // The close step: gives the catalogue users' group write access on the folder of
    // the registered "Tessaro02.exe" and runs the media's permission script. Skipped on
    // the Windows 95 family and when nothing is registered.
    void ImpostaPermessi();

    // The language's setup program on the media.
    QString programmaSetup(const QString& codice) const;
    // The media's permission script.
    QString scriptPermessi() const;

private:
    QString supporto_;
    Ambiente a_;
};

} // namespace installer

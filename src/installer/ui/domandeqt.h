#pragma once
// The question box and notices of the installer's programs, as message boxes with the
// program's caption.

#include "installer/ambiente.h"

namespace installer {

class DomandeQt : public Domande {
public:
    explicit DomandeQt(QString titolo) : titolo_(std::move(titolo)) {}
    bool chiedi(const QString& testo, Pulsanti pulsanti, Icona icona) override;
    void avvisa(const QString& testo, Icona icona = Icona::Attenzione) override;
    // Installs Qt's translation of the language, for the standard buttons.
    void parla(const QString& codice) override;

private:
    QString titolo_;
};

} // namespace installer

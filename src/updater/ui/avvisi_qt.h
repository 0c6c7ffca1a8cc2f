#pragma once
// The production message boxes of the updater.

#include "updater/avvisi.h"

namespace updater {

class AvvisiQt : public Avvisi {
public:
    void messaggio(const QString& testo, IconaAvviso icona, const QString& titolo) override;
    bool riprova(const QString& testo, const QString& titolo) override;
};

} // namespace updater

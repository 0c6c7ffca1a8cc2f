#pragma once
// The updater's message boxes: a seam with a production form (updater/ui/avvisi_qt.h,
// installed by the program's main()) and scripted ones in tests. Until one is
// installed, a message fails fast (qFatal): no message may be skipped silently.

#include <QString>

namespace updater {

enum class IconaAvviso { Nessuna, Esclamazione, Stop };

class Avvisi {
public:
    virtual ~Avvisi() = default;
    // Shows `testo` with an OK button.
    virtual void messaggio(const QString& testo, IconaAvviso icona, const QString& titolo) = 0;
    // Asks `testo` with Retry and Cancel (stop icon); true for Retry.
    virtual bool riprova(const QString& testo, const QString& titolo) = 0;
};

Avvisi& avvisi();
// Installs an implementation (not owned); nullptr restores the failing default.
void installaAvvisi(Avvisi* a);

} // namespace updater

/*
 * Routes message boxes through one pointer that starts at, and on null returns to, a built-in
 * object whose methods end the process with the message text, so avvisi() has an object to return.
 */
#include "updater/avvisi.h"

#include <QtGlobal>

namespace updater {

namespace {

class AvvisiMancanti : public Avvisi {
public:
    void messaggio(const QString& testo, IconaAvviso, const QString&) override
    {
        qFatal("Update: no message box installed for \"%s\"", qPrintable(testo));
    }
    bool riprova(const QString& testo, const QString&) override
    {
        qFatal("Update: no message box installed for \"%s\"", qPrintable(testo));
        return false;
    }
};

AvvisiMancanti g_mancanti;
Avvisi* g_avvisi = &g_mancanti;

} // namespace

Avvisi& avvisi() { return *g_avvisi; }

void installaAvvisi(Avvisi* a) { g_avvisi = a ? a : &g_mancanti; }

} // namespace updater

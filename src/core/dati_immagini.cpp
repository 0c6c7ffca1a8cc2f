/*
 * Returns true whatever it is given, writes no file and leaves `err` untouched.
 */
#include "core/dati_immagini.h"

namespace dati {

bool scriviImmagini(const QString& cartella, const ModelloDati& modello, bool guida, QString* err)
{
    Q_UNUSED(cartella);
    Q_UNUSED(modello);
    Q_UNUSED(guida);
    Q_UNUSED(err);
    return true;
}

} // namespace dati

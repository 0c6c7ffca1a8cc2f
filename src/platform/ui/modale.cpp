#include "platform/ui/modale.h"

#include <QDialog>

namespace finestre {

namespace {
std::function<void(QDialog*)>& esecutore()
{
    static std::function<void(QDialog*)> e;
    return e;
}
} // namespace

void impostaEsecutoreModale(std::function<void(QDialog*)> e) { esecutore() = std::move(e); }

void eseguiModale(QDialog* finestra)
{
    if (!finestra)
        return;
    if (esecutore())
        esecutore()(finestra);
    else
        finestra->exec();
}

void annotaModale(QDialog* finestra)
{
    if (finestra && esecutore())
        esecutore()(finestra);
}

} // namespace finestre

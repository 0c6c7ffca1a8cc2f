#include "platform/ui/modale.h"

#include <QApplication>
#include <QDialog>

namespace finestre {

namespace {
std::function<void(QDialog*)>& esecutore()
{
    static std::function<void(QDialog*)> e;
    return e;
}
std::function<QWidget*()>& principale()
{
    static std::function<QWidget*()> p;
    return p;
}

QWidget* finestraPrincipale() { return principale() ? principale()() : nullptr; }
} // namespace

void impostaEsecutoreModale(std::function<void(QDialog*)> e) { esecutore() = std::move(e); }

void impostaPrincipale(std::function<QWidget*()> p) { principale() = std::move(p); }

QWidget* proprietario()
{
    QWidget* modale = QApplication::activeModalWidget();
    if (modale && modale->isVisible())
        return modale;
    if (QWidget* p = finestraPrincipale())
        return p;
    return QApplication::activeWindow();
}

void legaAlProprietario(QWidget* finestra, QWidget* owner)
{
    if (!finestra || !finestra->isWindow())
        return;
    const Qt::WindowFlags flags = finestra->windowFlags() & ~Qt::WindowMinimizeButtonHint;
    if (!finestra->parentWidget()) {
        QWidget* p = owner ? owner : finestraPrincipale();
        if (p && p != finestra && !finestra->isAncestorOf(p))
            finestra->setParent(p, flags);
    }
    if (finestra->windowFlags() != flags)
        finestra->setWindowFlags(flags);
}

void eseguiModale(QDialog* finestra)
{
    if (!finestra)
        return;
    legaAlProprietario(finestra);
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

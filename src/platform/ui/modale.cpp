#include "platform/ui/modale.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QScreen>
#include <QWindow>

#include <algorithm>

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

// Centres a modal window over its owner at every showing: its client area over the
// owner's, or over the screen when it has none on screen, kept on the screen with a
// frame like the owner's. It acts when the platform window shows, after the window's
// own showing has fixed its size (a message box measures its text then) and before the
// window manager maps it, so that the window appears in its place from the first
// showing on: the toolkit's own placing, which guesses the frame from the windows
// already on screen, puts a first showing a title bar's height above the centre.
class Centratore : public QObject {
public:
    explicit Centratore(QWidget* finestra) : QObject(finestra), m_finestra(finestra)
    {
        finestra->installEventFilter(this);
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Show || e->spontaneous())
            return false;
        if (o == m_finestra) {
            // The platform window exists from here on; its own showing follows.
            QWindow* w = m_finestra->windowHandle();
            if (w && w != m_piattaforma) {
                if (m_piattaforma)
                    m_piattaforma->removeEventFilter(this);
                m_piattaforma = w;
                w->installEventFilter(this);
            }
        } else if (o == m_piattaforma) {
            centra();
        }
        return false;
    }

private:
    void centra()
    {
        QWidget* owner = m_finestra->parentWidget() ? m_finestra->parentWidget()->window() : nullptr;
        const bool sopra = owner && owner->isVisible() && !owner->isMinimized();
        QScreen* schermo = sopra ? owner->screen() : m_finestra->screen();
        const QRect area = schermo ? schermo->availableGeometry() : QRect();
        const QRect base = sopra ? owner->geometry() : area;
        if (!base.isValid())
            return;
        const QSize dim = m_finestra->size();
        QPoint p(base.x() + base.width() / 2 - dim.width() / 2, base.y() + base.height() / 2 - dim.height() / 2);
        if (area.isValid()) {
            QMargins cornice;
            if (sopra) {
                const QRect f = owner->frameGeometry(), g = owner->geometry();
                cornice = QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(),
                                   f.bottom() - g.bottom());
            }
            p.setX(std::max(area.left() + cornice.left(),
                            std::min(p.x(), area.right() - cornice.right() - dim.width() + 1)));
            p.setY(std::max(area.top() + cornice.top(),
                            std::min(p.y(), area.bottom() - cornice.bottom() - dim.height() + 1)));
        }
        m_finestra->setGeometry(QRect(p, dim));
    }

    QWidget* m_finestra;
    QPointer<QWindow> m_piattaforma;
};

void centraAdOgniComparsa(QWidget* finestra)
{
    static const char* const kCentrata = "vo_centrata";
    if (finestra->property(kCentrata).toBool())
        return;
    finestra->setProperty(kCentrata, true);
    new Centratore(finestra);
}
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
    centraAdOgniComparsa(finestra);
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

/*
 * Makes an Enter without modifiers click the focused push or tool button. The application-wide
 * Filtro hands each key press to premi(); when premi() uses it, the filter remembers the receiver
 * and swallows the matching release too.
 */
#include "core/ui/tastoinvio.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

namespace tastoinvio {

namespace {

class Filtro : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // The Enter of the numeric keypad carries KeypadModifier, so that one is let through;
            // with Shift, Ctrl or Alt the key goes on to Qt untouched.
            if (k->modifiers() & ~Qt::KeypadModifier)
                return false;
            if (premi(o, k->key(), k->isAutoRepeat())) {
                m_premuto = o;
                return true;
            }
        } else if (e->type() == QEvent::KeyRelease && o == m_premuto) {
            const int tasto = static_cast<QKeyEvent*>(e)->key();
            if (tasto == Qt::Key_Return || tasto == Qt::Key_Enter) {
                // The release of an Enter used here belongs to nobody else.
                if (!static_cast<QKeyEvent*>(e)->isAutoRepeat())
                    m_premuto = nullptr;
                return true;
            }
        }
        return false;
    }

private:
    // Becomes null by itself when the button is destroyed before the key is released.
    QPointer<QObject> m_premuto;
};

} // namespace

bool premi(QObject* destinatario, int tasto, bool ripetuto)
{
    if (tasto != Qt::Key_Return && tasto != Qt::Key_Enter)
        return false;
    auto* w = qobject_cast<QAbstractButton*>(destinatario);
    // Check boxes and radio buttons are QAbstractButton too; this test leaves them out.
    if (!w || !(qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w)))
        return false;
    if (!w->hasFocus() || !w->isEnabled() || !w->isVisible())
        return false;
    // A key held down is used up but clicks once, at its first press.
    if (!ripetuto)
        w->click();
    return true;
}

void installa()
{
    // The filter is a child of the application and goes with it, which empties this pointer. A
    // call before the application exists installs nothing, and a later one still can.
    static QPointer<Filtro> filtro;
    if (filtro || !qApp)
        return;
    filtro = new Filtro(qApp);
    qApp->installEventFilter(filtro);
}

} // namespace tastoinvio

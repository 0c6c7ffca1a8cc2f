#pragma once
// Window geometry in twips, the unit the windows were laid out in: 15 twips to a pixel.
// Each window keeps one table of its controls' places and applies it here.

#include <QRect>
#include <QWidget>

#include <cmath>
#include <initializer_list>

namespace twips {

// Pixels from twips, rounded half to even.
inline int px(double t) { return int(std::nearbyint(t / 15.0)); }
// Twips from pixels.
inline int tw(int pixels) { return pixels * 15; }

inline QRect rect(double left, double top, double width, double height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// One control's place: objectName, left, top, width, height (twips).
struct Posto {
    const char* nome;
    int left, top, width, height;
};

// Places every control named in the table (a child of `finestra` with that
// objectName); a name without a control is skipped.
inline void colloca(QWidget* finestra, std::initializer_list<Posto> posti)
{
    for (const Posto& p : posti) {
        if (auto* w = finestra->findChild<QWidget*>(QString::fromLatin1(p.nome)))
            w->setGeometry(rect(p.left, p.top, p.width, p.height));
    }
}

} // namespace twips

#include "testi_interi.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTextDocument>
#include <QToolButton>

namespace {

QString senzaAcceleratore(QString t)
{
    t.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    t.remove(QLatin1Char('&'));
    t.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return t;
}

int larghezzaRighe(const QFontMetrics& fm, const QString& testo)
{
    int l = 0;
    for (const QString& riga : testo.split(QLatin1Char('\n')))
        l = qMax(l, fm.horizontalAdvance(riga));
    return l;
}

QString nome(QWidget* radice, QWidget* w)
{
    return radice->objectName() + QLatin1Char('/')
           + (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
           + (w->property("Index").isValid() ? QStringLiteral("(%1)").arg(w->property("Index").toInt()) : QString());
}

// The room the style gives a button's text (its contents, less the indicator of a tick
// box or an option button).
int spazioPulsante(QAbstractButton* b)
{
    QStyleOptionButton o;
    o.initFrom(b);
    o.text = b->text();
    QStyle::SubElement e = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(b))
        e = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<QRadioButton*>(b))
        e = QStyle::SE_RadioButtonContents;
    int spazio = b->style()->subElementRect(e, &o, b).width();
    if (e == QStyle::SE_PushButtonContents || qobject_cast<QToolButton*>(b))
        spazio = qMin(spazio, b->width() - 4);
    return spazio;
}

} // namespace

QStringList testiTagliati(QWidget* radice)
{
    QStringList tagliati;
    QList<QWidget*> tutti = radice->findChildren<QWidget*>();
    tutti.prepend(radice);
    for (QWidget* w : tutti) {
        if (w != radice && !w->isVisibleTo(radice))
            continue;
        auto segnala = [&](const QString& testo, int serve, int spazio) {
            if (serve > spazio)
                tagliati << QStringLiteral("%1: %2 (%3 > %4)").arg(nome(radice, w), testo).arg(serve).arg(spazio);
        };
        if (auto* l = qobject_cast<QLabel*>(w)) {
            if (l->text().isEmpty() || l->wordWrap() || !l->pixmap().isNull())
                continue;
            QString testo = l->text();
            if (Qt::mightBeRichText(testo) && l->textFormat() != Qt::PlainText) {
                QTextDocument d;
                d.setHtml(testo);
                testo = d.toPlainText();
            }
            if (l->textFormat() != Qt::PlainText && testo.contains(QLatin1Char('&')) && l->buddy())
                testo = senzaAcceleratore(testo);
            const int indent = l->indent() > 0 ? l->indent() : 0;
            segnala(testo, larghezzaRighe(l->fontMetrics(), testo),
                    l->contentsRect().width() - 2 * l->margin() - indent);
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text().isEmpty())
                continue;
            const QString testo = senzaAcceleratore(b->text());
            int serve = larghezzaRighe(b->fontMetrics(), testo);
            if (!b->icon().isNull())
                serve += b->iconSize().width() + 4;
            segnala(testo, serve, spazioPulsante(b));
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            // The entries in the open drop-down. A closed list shows the beginning of its
            // entry, which may be longer than the list.
            if (c->count() == 0 || !c->isEnabled())
                continue;
            const QFontMetrics fmVista(c->view()->font());
            int piuLarga = 0;
            QString quale;
            for (int i = 0; i < c->count(); ++i) {
                const int larga = fmVista.horizontalAdvance(c->itemText(i));
                if (larga > piuLarga) {
                    piuLarga = larga;
                    quale = c->itemText(i);
                }
            }
            // The drop-down as it opens: its entries' room is the list's viewport less the
            // item's own margins.
            c->showPopup();
            // A style that draws the entries as menu items keeps a check column of 20
            // pixels, 5 of frame and margin on the left and 14 of border on the right.
            const bool menu = c->style()->styleHint(QStyle::SH_ComboBox_Popup, nullptr, c);
            const int aperta = c->view()->viewport()->width() - (menu ? 39 : 8);
            c->hidePopup();
            segnala(QStringLiteral("[open] ") + quale, piuLarga, aperta);
        }
    }
    return tagliati;
}

QStringList vociTagliate(QComboBox* c)
{
    QStyleOptionComboBox o;
    o.initFrom(c);
    o.editable = c->isEditable();
    // The style insets the entry's text a little inside the field.
    const int campo = c->style()->subControlRect(QStyle::CC_ComboBox, &o, QStyle::SC_ComboBoxEditField, c).width() - 2;
    QStringList tagliate;
    for (int i = 0; i < c->count(); ++i) {
        const int l = c->fontMetrics().horizontalAdvance(c->itemText(i));
        if (l > campo)
            tagliate << QStringLiteral("%1: %2 (%3 > %4)").arg(c->objectName(), c->itemText(i)).arg(l).arg(campo);
    }
    return tagliate;
}

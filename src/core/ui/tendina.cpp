#include "core/ui/tendina.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QScrollBar>
#include <QStyle>

namespace tendina {

int larghezzaNecessaria(const QComboBox* lista)
{
    const QFontMetrics fm(lista->view()->font());
    int testo = 0;
    for (int i = 0; i < lista->count(); ++i)
        testo = qMax(testo, fm.horizontalAdvance(lista->itemText(i)));
    // A style that draws the entries as menu items keeps a check column on the left and
    // a border on the right of each (about 40 pixels); others a small margin.
    const bool menu = lista->style()->styleHint(QStyle::SH_ComboBox_Popup, nullptr, lista);
    int l = testo + (menu ? 44 : 12) + 2 * lista->view()->frameWidth();
    if (lista->count() > lista->maxVisibleItems())
        l += lista->view()->verticalScrollBar()->sizeHint().width();
    return l;
}

void adatta(QComboBox* lista)
{
    // The drop-down is never narrower than the list itself, whatever this minimum.
    auto aggiorna = [lista] { lista->view()->setMinimumWidth(larghezzaNecessaria(lista)); };
    QAbstractItemModel* m = lista->model();
    QObject::connect(m, &QAbstractItemModel::rowsInserted, lista, aggiorna);
    QObject::connect(m, &QAbstractItemModel::rowsRemoved, lista, aggiorna);
    QObject::connect(m, &QAbstractItemModel::modelReset, lista, aggiorna);
    QObject::connect(m, &QAbstractItemModel::dataChanged, lista, aggiorna);
    aggiorna();
}

} // namespace tendina

#pragma once
// What a clerk sees of each text the windows place in a control: the texts that a
// control cannot show whole at its size, found from the font's metrics.

#include <QStringList>

class QComboBox;
class QWidget;

// One line per text of a visible label, button, tick box or list under `radice` (the
// window itself included) that is wider than the room its control gives it, and per
// list entry wider than the list's open drop-down: "<window>/<control>: <text> (<need>
// > <room>)". Pictures, empty texts and word-wrapped labels are not texts of one line.
QStringList testiTagliati(QWidget* radice);

// The entries of `lista` that its closed box cannot show whole.
QStringList vociTagliate(QComboBox* lista);

#pragma once
// A drop-down list whose entries are longer than the list is: its drop-down opens as
// wide as its widest entry, so that every entry reads whole (a closed list shows the
// beginning of its entry).

class QComboBox;

namespace tendina {

// Keeps `lista`'s drop-down wide enough for its entries from now on, whenever they
// change. Call once, when the list is created.
void adatta(QComboBox* lista);

// The width the drop-down of `lista` needs for its widest entry now.
int larghezzaNecessaria(const QComboBox* lista);

} // namespace tendina

#pragma once
// Small controls of the personal-list window: a picture that reports clicks and double
// clicks, the page area with its background, and the pictures the window draws (drawn
// at run time, so the sources hold no artwork).

#include <QLabel>
#include <QPixmap>
#include <QWidget>

namespace listapers {

// An image control: shows a picture, reports a click and a double click.
class Immagine : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

signals:
    void click();
    void dblClick();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

// The page area: a picture box with a background picture, measured in pixels.
class AreaPagina : public QWidget {
    Q_OBJECT
public:
    explicit AreaPagina(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* e) override;
};

// The page area's background, 778 x 471.
QPixmap sfondoPagina();
// A cell's frame, 162 x 49: the picture box at the left, the hook number and the tick
// at the right.
QPixmap cornice();
// The paging arrows, 31 x 31 (`avanti` points right).
QPixmap freccia(bool avanti);

} // namespace listapers

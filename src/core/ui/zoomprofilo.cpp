/*
 * Shows one picture on white in a small window of fixed size. finestra() hands out the single
 * shared instance; the caller gives it a picture and sets Stretch, and every show places the
 * picture through Centra().
 */
#include "core/ui/zoomprofilo.h"

#include "platform/ui/twips.h"

#include <QLabel>
#include <QPointer>

ZoomProfilo::ZoomProfilo(QWidget* parent) : FinestraModale(parent)
{
    setObjectName(QStringLiteral("ZoomProfilo"));
    // Closing deletes the object, which also empties the pointer kept in finestra().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setWindowTitle(QStringLiteral("Zoom"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    Immagine = new QLabel(this);
    Immagine->setObjectName(QStringLiteral("Immagine"));
    twips::colloca(this, {{"Immagine", 75, 90, 2535, 1710}});
    setFixedSize(twips::px(3210), twips::px(2325));
}

ZoomProfilo* ZoomProfilo::finestra()
{
    static QPointer<ZoomProfilo> z;
    if (!z)
        z = new ZoomProfilo;
    return z;
}

void ZoomProfilo::ImpostaImmagine(const QPixmap& immagine)
{
    Immagine->setScaledContents(Stretch);
    Immagine->setPixmap(immagine);
    // With stretching on, or with a null picture, the label keeps the size it has.
    if (!Stretch && !immagine.isNull())
        Immagine->resize(immagine.size());
}

void ZoomProfilo::Centra()
{
    const QPixmap immagine = Immagine->pixmap();
    // Applied again because a caller may set Stretch after giving the picture.
    Immagine->setScaledContents(Stretch);
    if (!Stretch && !immagine.isNull())
        Immagine->resize(immagine.size());
    // The outer size counts the frame. With 2700 twips of outer height and a picture of 1200, top
    // is (2700 - 1200) / 2 - 300 = 450 twips.
    const QSize esterno = frameGeometry().size();
    const double top = (twips::tw(esterno.height()) - double(twips::tw(Immagine->height()))) / 2.0 - 300.0;
    const double left = (twips::tw(esterno.width()) - double(twips::tw(Immagine->width()))) / 2.0;
    Immagine->move(twips::px(left), twips::px(top));
}

void ZoomProfilo::showEvent(QShowEvent* e)
{
    FinestraModale::showEvent(e);
    Centra();
}

#pragma once
// The product detail: what the panel shows of one product, the common scaling of its
// two pictures, the zoom picture and the check before the hand-over to the accessory
// search.

#include "platform/engine.h"

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace ricerca {

struct Dettaglio {
    bool trovato = false; // QDETTAGLIO returned a row
    QString codice;       // in capitals
    QString categoria;    // in capitals
    QString marca;        // in capitals
    QString gancio;       // the hook number as stored, empty when none
    bool novita = false;
    QStringList veicoli; // one line per vehicle with make and model
    QStringList duplicatrici;
    QString fileFront;   // \Img\Front\<FRONTALE>.JPG, empty when the name is unsafe or missing
    QString fileProfilo; // \Img\Profili\<JPGPROFILO>.JPG, likewise
};

// Reads the detail of a profile in a category on the window's connection. Every query
// that fails leaves its part empty.
Dettaglio leggiDettaglio(db::Database& db, const QString& profilo, qint64 idCategoria);

// The two pictures scaled by one factor into the picture frame (all in twips): the
// front picture on top, the profile picture right below it, both centred across.
// A missing picture is given as nullopt; its place is empty (0 x 0).
struct Scala {
    double fattore = 1.0;
    QRect front;
    QRect profilo;
};
Scala scalaImmagini(std::optional<QSize> front, std::optional<QSize> profilo, QSize cornice);

// The zoom picture of a code: \Img\Profili\<code>.jpg. Nullopt when the file is missing
// or cannot be read.
std::optional<QImage> immagineZoom(const QString& codice);

// True when the accessory search has a row for this profile, machine and lock maker.
bool accessoriPresenti(db::Database& db, const QString& profilo, const QString& duplicatrice, const QString& marca);

// Pixels to twips and back (15 twips a pixel; halves to even).
inline int twip(int pixel) { return pixel * 15; }
int pixel(double twips);

} // namespace ricerca

#pragma once
// The pixel size of a picture file, read from its header: the layout needs nothing
// else of a picture, and decoding thousands of them would dominate a catalogue run.

#include <QSize>
#include <QString>

namespace generator {

// Width and height in pixels of the picture in `percorso`; 0 x 0 when the path is
// empty, the file is missing, is no regular file, or its header cannot be read, and
// when the picture is one the PDF kit would not draw (a side beyond
// pdfkit::kMaxPictureSide, a JPEG cut short). A JPEG's size comes from
// its frame header; another format Qt reads (a GIF or BMP under a .jpg name) from
// Qt's reader, which also reads only the header where the format allows it.
QSize DimensioniImmagine(const QString& percorso);

// The size a picture of a key-blank PDF is laid out and drawn at: DimensioniImmagine,
// or 0 x 0 (a missing picture) when it is wider or taller than the page (1150 x 1652
// pixels). These pages draw a picture at its own size, so such a picture, whose header
// lies or which was never made for the page, would cover the page and the pictures
// beside it.
QSize DimensioniSullaPagina(const QString& percorso);

} // namespace generator

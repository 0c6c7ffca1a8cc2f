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

} // namespace generator

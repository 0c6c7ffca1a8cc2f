#pragma once
// A PDF's words read back with poppler (pdftotext -bbox): what a reader of the printed
// document would find, and where.

#include <QString>
#include <QVector>

struct ParolaPdf {
    QString testo; // as printed: the reader's &amp; &lt; ... decoded
    // The word's box in points (72 to the inch), y counted down from the page's top.
    double xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    int pagina = 0; // from 1
};

// One entry per page of the document, empty pages included, each with its words in
// reading order. Empty when pdftotext cannot be run or fails on the file.
QVector<QVector<ParolaPdf>> pagineDelPdf(const QString& pdf);

// The same words in one list, page after page.
QVector<ParolaPdf> paroleDelPdf(const QString& pdf);

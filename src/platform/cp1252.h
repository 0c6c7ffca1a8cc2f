#pragma once
// The Western single-byte character set (Windows-1252) of the data service's replies,
// the updater's key file and the PDF kit's text: Latin-1 except for 0x80..0x9F.

#include <QByteArray>
#include <QString>

namespace cp1252 {

// Text from its bytes. The five codes the set leaves undefined read back as themselves.
QString decodifica(const QByteArray& dati);
// Bytes of a text; a character the set lacks becomes '?'.
QByteArray codifica(const QString& testo);
// The character of a code, or 0 for the five codes the set leaves undefined.
char16_t carattere(unsigned char codice);
// The code of a character, or -1 when the set has none (the undefined codes included).
int codice(char32_t c);

} // namespace cp1252

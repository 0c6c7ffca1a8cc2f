/*
 * Converts between Windows-1252 bytes and text, one byte per UTF-16 unit in both directions. The
 * table covers only 0x80..0x9F; other codes equal their character's number.
 */
#include "platform/cp1252.h"

namespace cp1252 {

namespace {

// Code points of the bytes 0x80..0x9F; 0 where the set defines nothing.
constexpr char16_t kAlti[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

} // namespace

char16_t carattere(unsigned char codice) { return (codice >= 0x80 && codice <= 0x9F) ? kAlti[codice - 0x80] : codice; }

QString decodifica(const QByteArray& dati)
{
    QString s(dati.size(), Qt::Uninitialized);
    QChar* out = s.data();
    for (qsizetype i = 0; i < dati.size(); ++i) {
        const auto b = static_cast<unsigned char>(dati[i]);
        const char16_t c = carattere(b);
        // An undefined byte such as 0x81 becomes U+0081, which codifica turns back into 0x81. Byte
        // 0 also takes this branch and stays 0.
        out[i] = c != 0 ? QChar(c) : QChar(char16_t(b));
    }
    return s;
}

int codice(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return int(c);
    // The zero entries are skipped because they mark undefined codes. The euro sign, 0x20AC, is
    // found at k = 0 and gives 0x80.
    for (int k = 0; k < 32; ++k)
        if (kAlti[k] != 0 && kAlti[k] == c)
            return 0x80 + k;
    return -1;
}

QByteArray codifica(const QString& testo)
{
    QByteArray out(testo.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < testo.size(); ++i) {
        // Works on UTF-16 units: a character above U+FFFF is two units and gives two '?'.
        const char16_t c = testo[i].unicode();
        int b = codice(c);
        if (b < 0 && c >= 0x80 && c <= 0x9F && kAlti[c - 0x80] == 0)
            b = c; // an undefined code, written back as itself
        out[i] = char(b < 0 ? '?' : b);
    }
    return out;
}

} // namespace cp1252

/*
 * Reads a program's version string out of its ELF file without running it. The identification
 * bytes are checked first, and their class picks the 32- or 64-bit instance of one template. That
 * template goes from the file header to the section table, then to the section names, then to the
 * named section's text. A failure at any step gives an empty string, which the last format check
 * turns away too.
 */
#include "platform/versione.h"

#include <QFile>
#include <QRegularExpression>

#include <elf.h>

#include <cstring>
#include <vector>

namespace versione {

namespace {

constexpr char kSezione[] = ".vostrel_version";
constexpr char kMarca[] = "VostrelFileVersion=";
constexpr quint64 kMassimoSezioni = 65536;
constexpr quint64 kMassimoNomi = 1 << 20;
constexpr quint64 kMassimoVersione = 256;

// A short read counts as failure, so a truncated file never leaves a buffer half filled and taken
// for whole.
bool leggiA(QFile& f, quint64 dove, void* dati, quint64 n)
{
    return f.seek(qint64(dove)) && f.read(static_cast<char*>(dati), qint64(n)) == qint64(n);
}

template <class Ehdr, class Shdr> QString dallaSezione(QFile& f)
{
    Ehdr e;
    // The table is read below as one array of Shdr, so its entry size must match exactly.
    if (!leggiA(f, 0, &e, sizeof e) || e.e_shoff == 0 || e.e_shentsize != sizeof(Shdr))
        return QString();
    quint64 n = e.e_shnum;
    quint64 indiceNomi = e.e_shstrndx;
    if (n == 0 || indiceNomi == SHN_XINDEX) {
        // Many sections: the real counts stand in section 0.
        Shdr zero;
        if (!leggiA(f, e.e_shoff, &zero, sizeof zero))
            return QString();
        if (n == 0)
            n = zero.sh_size;
        if (indiceNomi == SHN_XINDEX)
            indiceNomi = zero.sh_link;
    }
    // Checked before the allocation, since both numbers come from the file.
    if (n == 0 || n > kMassimoSezioni || indiceNomi >= n)
        return QString();
    std::vector<Shdr> sezioni(n);
    if (!leggiA(f, e.e_shoff, sezioni.data(), n * sizeof(Shdr)))
        return QString();
    const Shdr& tabella = sezioni[indiceNomi];
    if (tabella.sh_type != SHT_STRTAB || tabella.sh_size == 0 || tabella.sh_size > kMassimoNomi)
        return QString();
    // The extra NUL ends a last name that lacks its own, keeping strcmp inside the buffer.
    std::vector<char> nomi(tabella.sh_size + 1, '\0');
    if (!leggiA(f, tabella.sh_offset, nomi.data(), tabella.sh_size))
        return QString();
    for (const Shdr& s : sezioni) {
        if (s.sh_name >= tabella.sh_size || std::strcmp(nomi.data() + s.sh_name, kSezione) != 0)
            continue;
        // A NOBITS section occupies no bytes in the file, so there is nothing to read at its
        // offset.
        if (s.sh_type == SHT_NOBITS || s.sh_size == 0 || s.sh_size > kMassimoVersione)
            return QString();
        std::vector<char> testo(s.sh_size + 1, '\0');
        if (!leggiA(f, s.sh_offset, testo.data(), s.sh_size))
            return QString();
        if (std::strncmp(testo.data(), kMarca, sizeof kMarca - 1) != 0)
            return QString();
        return QString::fromLatin1(testo.data() + sizeof kMarca - 1);
    }
    return QString();
}

} // namespace

QString versioneFile(const QString& programma)
{
    QFile f(programma);
    if (programma.isEmpty() || !f.open(QIODevice::ReadOnly))
        return QString();
    unsigned char id[EI_NIDENT];
    if (!leggiA(f, 0, id, sizeof id) || std::memcmp(id, ELFMAG, SELFMAG) != 0)
        return QString();
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    constexpr unsigned char kOrdine = ELFDATA2LSB;
#else
    constexpr unsigned char kOrdine = ELFDATA2MSB;
#endif
    // Header fields are used as read, with no byte swapping, so the file must have the host's
    // order.
    if (id[EI_DATA] != kOrdine)
        return QString();
    QString v;
    if (id[EI_CLASS] == ELFCLASS64)
        v = dallaSezione<Elf64_Ehdr, Elf64_Shdr>(f);
    else if (id[EI_CLASS] == ELFCLASS32)
        v = dallaSezione<Elf32_Ehdr, Elf32_Shdr>(f);
    static const QRegularExpression forma(QStringLiteral("^\\d{1,5}\\.\\d{1,5}\\.\\d{1,5}\\.\\d{1,5}$"));
    return forma.match(v).hasMatch() ? v : QString();
}

} // namespace versione

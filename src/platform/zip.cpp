/*
 * Unpacks a ZIP archive through libzip in two passes over its entries. The first pass reads only
 * metadata, refuses the whole archive on the first bad entry, and collects the accepted ones as a
 * list of Voce. The second pass creates folders and reads each file's content into a
 * files::Replacement, held open to commit in one vector until the last entry has been read.
 * Failures return at once as a fault built by fallisce, and the owning pointers release the
 * archive, the open entry and the pending replacements.
 */
#include "platform/zip.h"
#include "platform/files_gruppo.h"

#include "platform/sostituzione.h"

#include <zip.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <memory>
#include <sys/stat.h>
#include <vector>

namespace unzip {

namespace {

// The archive is only read, so the handle is discarded: zip_discard frees it without trying to
// save anything.
struct ChiudiArchivio {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ChiudiVoce {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

// The entry's path below the folder with "/" separators; empty when it is refused.
// A folder entry keeps its trailing "/".
QString percorsoVoce(const QString& nome)
{
    // Leading separators are tested before the split, which skips empty parts and would turn
    // "/etc/x" into the relative "etc/x".
    if (nome.isEmpty() || nome.startsWith(QLatin1Char('/')) || nome.startsWith(QLatin1Char('\\')))
        return QString();
    for (const QChar ch : nome)
        if (ch.category() == QChar::Other_Control)
            return QString();
    QString p = nome;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Noted before the split, which drops the empty part after a trailing separator: "a\\b//c/"
    // becomes a, b, c and is returned as "a/b/c/".
    const bool cartella = p.endsWith(QLatin1Char('/'));
    const QStringList parti = p.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parti.isEmpty())
        return QString();
    const QString& prima = parti.first();
    // Refuses "C:" and "C:x" alike; "ab:c" passes, since its second character is not the colon.
    if (prima.size() >= 2 && prima.at(1) == QLatin1Char(':') && prima.at(0).unicode() < 128 && prima.at(0).isLetter())
        return QString();
    // Dot parts are refused, not resolved, so "a/../b" fails even though it would stay inside. A
    // name such as "..." passes.
    for (const QString& parte : parti)
        if (parte == QLatin1String(".") || parte == QLatin1String(".."))
            return QString();
    return parti.join(QLatin1Char('/')) + (cartella ? QStringLiteral("/") : QString());
}

struct Voce {
    zip_uint64_t indice = 0;
    QString percorso; // relative, "/" separators
    bool cartella = false;
    bool eseguibile = false;
};

// True when `percorso` (an existing folder) lies at or below `radice` (canonical).
bool dentro(const QString& percorso, const QString& radice)
{
    // The canonical path has its links resolved and is empty when nothing exists there. The "/"
    // added to the root keeps "/tmp/ab" from counting as below "/tmp/a".
    const QString c = QFileInfo(percorso).canonicalFilePath();
    return !c.isEmpty() && (c == radice || c.startsWith(radice + QLatin1Char('/')));
}

// The fault for one of the results zip.h lists, its kind from the code.
esito::Fault fallisce(int codice, const QString& testo)
{
    esito::ErrorKind tipo = esito::ErrorKind::Other;
    switch (codice) {
    case kSpazioEsaurito:
        tipo = esito::ErrorKind::DiskFull;
        break;
    case kScritturaFallita:
    case ZIP_ER_NOENT:
    case ZIP_ER_OPEN:
    case ZIP_ER_READ:
        tipo = esito::ErrorKind::Io;
        break;
    case kVoceRifiutata:
    case kTroppoGrande:
        tipo = esito::ErrorKind::Refused;
        break;
    case ZIP_ER_NOZIP:
    case ZIP_ER_INCONS:
    case ZIP_ER_CRC:
        tipo = esito::ErrorKind::Damaged;
        break;
    default:
        break;
    }
    return esito::Fault{tipo, codice, testo};
}

} // namespace

esito::Esito<void> estrai(const QString& archivio, const QString& cartella, qint64 limite)
{
    int errore = 0;
    std::unique_ptr<zip_t, ChiudiArchivio> z(
        zip_open(QFile::encodeName(archivio).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &errore));
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, errore);
        // The text belongs to the zip_error_t, so it is copied into a QString before
        // zip_error_fini releases it.
        const QString t = QString::fromUtf8(zip_error_strerror(&e));
        zip_error_fini(&e);
        return fallisce(errore ? errore : ZIP_ER_OPEN, archivio + QLatin1String(": ") + t);
    }

    // Check every entry before anything is written.
    std::vector<Voce> voci;
    quint64 dichiarati = 0;
    const zip_int64_t n = zip_get_num_entries(z.get(), 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(z.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS, &st) != 0 || !st.name)
            return fallisce(ZIP_ER_INCONS, QStringLiteral("unreadable entry %1").arg(i));
        const QString nome = QString::fromUtf8(st.name);
        // Names in the old DOS character set come back with its pictures for the
        // control codes: the bytes as stored are checked too.
        const char* grezzo = zip_get_name(z.get(), zip_uint64_t(i), ZIP_FL_ENC_RAW);
        // The cast matters where char is signed: a byte such as 0xE0 would be negative, hence
        // below 0x20, and accented names would be refused.
        for (const char* c = grezzo; c && *c; ++c)
            if (uchar(*c) < 0x20 || uchar(*c) == 0x7F)
                return fallisce(kVoceRifiutata, QStringLiteral("entry refused: ") + nome);
        Voce v;
        v.indice = zip_uint64_t(i);
        v.percorso = percorsoVoce(nome);
        if (v.percorso.isEmpty())
            return fallisce(kVoceRifiutata, QStringLiteral("entry refused: ") + nome);
        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return fallisce(kVoceRifiutata, QStringLiteral("encrypted entry: ") + nome);
        zip_uint8_t sistema = 0;
        zip_uint32_t attributi = 0;
        // For an entry made on Unix the upper 16 bits hold the file mode: 0x81ED0000 gives
        // 0100755, a regular file its owner may run. Entries from other systems, or without
        // readable attributes, stay non-executable.
        if (zip_file_get_external_attributes(z.get(), v.indice, 0, &sistema, &attributi) == 0
            && sistema == ZIP_OPSYS_UNIX) {
            const mode_t modo = mode_t(attributi >> 16);
            if (S_ISLNK(modo))
                return fallisce(kVoceRifiutata, QStringLiteral("link entry: ") + nome);
            v.eseguibile = (modo & S_IXUSR) != 0;
        }
        v.cartella = v.percorso.endsWith(QLatin1Char('/'));
        if (v.cartella)
            v.percorso.chop(1);
        // A size may be missing, and then only the count of bytes really read in the second pass
        // bounds the entry. With a limit of 1000, declared sizes of 600 and 500 are refused at the
        // second entry.
        if (st.valid & ZIP_STAT_SIZE)
            dichiarati += st.size;
        if (limite >= 0 && dichiarati > quint64(limite))
            return fallisce(kTroppoGrande, QStringLiteral("the entries unpack to more than %1 bytes").arg(limite));
        voci.push_back(v);
    }

    if (!files::makePath(cartella))
        return fallisce(kScritturaFallita, QStringLiteral("cannot create ") + cartella);
    // Taken after makePath, because a missing folder has no canonical path; dentro compares
    // against this resolved form.
    const QString radice = QFileInfo(cartella).canonicalFilePath();

    // Each file into the temporary of a replacement beside its target, synced and
    // closed once read whole; all of them renamed into place once every entry was read.
    // A return before that leaves nothing: a replacement not committed removes its
    // temporary when it goes.
    std::vector<std::unique_ptr<files::Replacement>> pronti;
    std::vector<char> buffer(256 * 1024);
    quint64 scritti = 0;
    // A write that failed: for lack of room, or otherwise.
    auto scritturaFallita = [&](const esito::Fault& guasto, const QString& testo) {
        const int codice = guasto.kind == esito::ErrorKind::DiskFull ? kSpazioEsaurito : kScritturaFallita;
        return fallisce(codice, testo + QStringLiteral(": ") + guasto.text);
    };
    for (const Voce& v : voci) {
        const QString destinazione = radice + QLatin1Char('/') + v.percorso;
        const QString madre = v.cartella ? destinazione : QFileInfo(destinazione).path();
        // dentro comes after makePath since it needs an existing folder. It catches a link already
        // present below the destination that leads elsewhere.
        if (!files::makePath(madre) || !dentro(madre, radice)) {
            return fallisce(dentro(madre, radice) ? kScritturaFallita : kVoceRifiutata,
                            QStringLiteral("cannot place ") + v.percorso);
        }
        if (v.cartella)
            continue;
        QFileInfo esistente(destinazione);
        // isDir follows links, so links are asked about separately; this also covers one whose
        // target is missing.
        if (esistente.isSymLink() || esistente.isDir()) {
            return fallisce(kVoceRifiutata, QStringLiteral("target is not a file: ") + v.percorso);
        }
        auto tmp = std::make_unique<files::Replacement>(destinazione);
        tmp->setExactMode(v.eseguibile ? 0755 : 0644);
        if (const esito::Esito<void> aperto = tmp->open(); !aperto.ok())
            return scritturaFallita(aperto.fault(), QStringLiteral("cannot write in ") + madre);
        // The reference is taken before the move empties tmp. The object stays where it is on the
        // heap, so the reference holds even when the vector grows.
        files::Replacement& scritto = *tmp;
        pronti.push_back(std::move(tmp));
        // Opened by index, so that two entries with the same name are each read as themselves.
        std::unique_ptr<zip_file_t, ChiudiVoce> f(zip_fopen_index(z.get(), v.indice, 0));
        if (!f) {
            const int codice = zip_error_code_zip(zip_get_error(z.get()));
            return fallisce(codice ? codice : ZIP_ER_READ, QStringLiteral("cannot open entry ") + v.percorso);
        }
        for (;;) {
            const zip_int64_t letti = zip_fread(f.get(), buffer.data(), buffer.size());
            if (letti < 0) {
                const int codice = zip_error_code_zip(zip_file_get_error(f.get()));
                return fallisce(codice ? codice : ZIP_ER_READ, QStringLiteral("damaged entry ") + v.percorso);
            }
            // An empty file ends here on its first read and still gets its replacement, finished
            // and committed like the others.
            if (letti == 0)
                break;
            // Counted across all entries and before the write, so the block that crosses the limit
            // is never written.
            scritti += quint64(letti);
            if (limite >= 0 && scritti > quint64(limite)) {
                return fallisce(kTroppoGrande, QStringLiteral("the entries unpack to more than %1 bytes").arg(limite));
            }
            // fromRawData wraps the buffer without copying; the array is valid only until the next
            // zip_fread refills it.
            if (const esito::Esito<void> e = scritto.write(QByteArray::fromRawData(buffer.data(), qsizetype(letti)));
                !e.ok())
                return scritturaFallita(e.fault(), QStringLiteral("cannot write ") + v.percorso);
        }
        if (const esito::Esito<void> e = scritto.finishWriting(); !e.ok())
            return scritturaFallita(e.fault(), QStringLiteral("cannot write ") + v.percorso);
    }
    for (const std::unique_ptr<files::Replacement>& p : pronti) {
        if (const esito::Esito<void> e = p->commit(); !e.ok())
            return scritturaFallita(e.fault(), QStringLiteral("cannot replace"));
    }
    return {};
}

} // namespace unzip

/*
 * Opens and reads regular files, and turns paths written in any letter case into the spelling
 * found on disk. A lookup tries the exact name first; on a miss, resolveUnder goes part by part
 * and matchInFolder compares case-folded names with a cached folder listing. One non-recursive
 * mutex guards both the program folder and that cache, so code holding it must not call
 * programFolder, setProgramFolder or matchInFolder.
 */
#include "platform/files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

int openRegular(const QString& path, struct stat* st)
{
    if (path.isEmpty())
        return -1;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat s;
    if (::fstat(fd, &s) != 0 || !S_ISREG(s.st_mode)) {
        ::close(fd);
        return -1;
    }
    if (st)
        *st = s;
    return fd;
}

std::optional<QByteArray> readRegular(const QString& path, qint64 limit)
{
    struct stat st;
    const int fd = openRegular(path, &st);
    if (fd < 0)
        return std::nullopt;
    QByteArray data;
    // A file already over the limit is refused before any memory is taken for it; one of exactly
    // `limit` bytes is accepted.
    bool ok = st.st_size <= limit;
    if (ok) {
        // One more byte than its size: a file that grew since is read on to its end.
        data.resize(qsizetype(st.st_size) + 1);
        qsizetype got = 0;
        for (;;) {
            // A full buffer does not prove the end of the file, only a read of 0 does. With limit
            // 10 and a file of 4 bytes that keeps growing, the buffer goes 5, 10, 11; once 11
            // bytes are in, the file is over the limit and is refused.
            if (got == data.size()) {
                if (data.size() > limit) {
                    ok = false;
                    break;
                }
                data.resize(std::min<qint64>(qint64(data.size()) * 2, limit + 1));
            }
            // A read may return fewer bytes than asked, so each one continues at `got`; one
            // interrupted by a signal (EINTR) is simply tried again.
            const ssize_t n = ::read(fd, data.data() + got, size_t(data.size() - got));
            if (n > 0)
                got += n;
            else if (n == 0)
                break;
            else if (errno != EINTR) {
                ok = false;
                break;
            }
        }
        data.truncate(got);
        ok = ok && got <= limit;
    }
    ::close(fd);
    if (!ok)
        return std::nullopt;
    return data;
}

namespace {

QMutex g_mutex;
QString g_programFolder;
// Kept apart from the string so that a folder set to an empty path still counts as set.
bool g_programFolderSet = false;

// Folder listings made on a case miss, by folder path: folded name -> name on disk.
// A listing is used only while the folder's change times are those it was made at, so
// a picture saved a moment ago is found at once.
struct Listing {
    qint64 mtimeNs = 0;
    qint64 ctimeNs = 0;
    QHash<QString, QString> byFolded;
};
QHash<QString, Listing> g_listings;
// A bound on memory: when this many folders are held, the whole cache is dropped before the next
// listing goes in.
constexpr int kMaxListings = 256;

bool changeTimes(const QString& folder, qint64& mtimeNs, qint64& ctimeNs)
{
    struct stat st;
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    mtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    ctimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

bool existsExactly(const QString& path)
{
    struct stat st;
    // lstat does not follow a final link, so a link whose target is gone still counts as existing.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The name on disk of `name` inside `folder` when one matches it whatever the case,
// otherwise an empty string. When two entries differ only in case, the smallest wins,
// so the answer does not depend on the order of the listing.
QString matchInFolder(const QString& folder, const QString& name)
{
    const QString dir = folder.isEmpty() ? QStringLiteral(".") : folder;
    qint64 m = 0, c = 0;
    // The times are taken before the folder is read. An entry added in between leaves the listing
    // with older times than the folder's, so the next lookup reads it again instead of trusting
    // it.
    if (!changeTimes(dir, m, c))
        return QString();

    // Held while the folder is read too, so threads missing in the same folder wait and then share
    // one listing.
    QMutexLocker lock(&g_mutex);
    auto it = g_listings.find(dir);
    if (it == g_listings.end() || it->mtimeNs != m || it->ctimeNs != c) {
        if (g_listings.size() >= kMaxListings)
            g_listings.clear();
        Listing l;
        l.mtimeNs = m;
        l.ctimeNs = c;
        const QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                          | QDir::NoDotAndDotDot,
                                                      QDir::NoSort);
        for (const QString& n : names) {
            const QString key = n.toCaseFolded();
            auto found = l.byFolded.find(key);
            // The comparison is by character code: of "Foto.jpg" and "FOTO.jpg" the second is
            // kept, since 'O' sorts before 'o'.
            if (found == l.byFolded.end() || n < *found)
                l.byFolded.insert(key, n);
        }
        // Replaces a stale listing of the same folder; `it` must be set again here, because
        // clear() or the insertion may have invalidated it.
        it = g_listings.emplace(dir, std::move(l));
    }
    return it->byFolded.value(name.toCaseFolded());
}

QString join(const QString& base, const QString& part)
{
    // An empty base keeps the path relative, where adding a separator would make it start at the
    // root. An empty part, in turn, just ends the base with one separator, which below() uses.
    if (base.isEmpty())
        return part;
    if (base.endsWith(QLatin1Char('/')))
        return base + part;
    return base + QLatin1Char('/') + part;
}

// Appends `parts` to `base` (which is taken as it is), each matched to what exists.
QString resolveUnder(const QString& base, const QStringList& parts, bool trailingSeparator)
{
    QString out = base;
    // With only "/srv/Img" on disk, base "/srv" and parts "img", "front", "a.jpg" give
    // "/srv/Img/front/a.jpg": the first is corrected, the second is not found, and the third is
    // appended without a lookup.
    bool stillOnDisk = true;
    for (const QString& part : parts) {
        QString next = join(out, part);
        if (stillOnDisk && !existsExactly(next)) {
            const QString onDisk = (part == QLatin1String(".") || part == QLatin1String(".."))
                                       ? QString()
                                       : matchInFolder(out, part);
            if (onDisk.isEmpty())
                stillOnDisk = false; // nothing below a missing part can exist
            else
                next = join(out, onDisk);
        }
        out = next;
    }
    if (trailingSeparator && !out.endsWith(QLatin1Char('/')))
        out += QLatin1Char('/');
    return out;
}

QString executableFolder()
{
    // applicationDirPath() needs the application object; before one exists, the link in /proc
    // gives the executable's path.
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QString withoutTrailingSeparator(QString folder)
{
    // Stops at one character so that the root "/" stays itself.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

} // namespace

void setProgramFolder(const QString& folder)
{
    QMutexLocker lock(&g_mutex);
    g_programFolder = withoutTrailingSeparator(folder);
    g_programFolderSet = true;
}

QString programFolder()
{
    {
        QMutexLocker lock(&g_mutex);
        if (g_programFolderSet)
            return g_programFolder;
    }
    return withoutTrailingSeparator(executableFolder());
}

QString below(const QString& windowsRelative)
{
    QString rel = windowsRelative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool trailing = rel.endsWith(QLatin1Char('/'));
    // Skipping empty parts drops a leading separator, so "\Img\Front\" lands below the program
    // folder and not at the root, and doubled separators count as one.
    const QStringList parts = rel.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString base = programFolder();
    if (parts.isEmpty())
        return trailing ? join(base, QString()) : base;
    // The common case: the path exists as written.
    const QString asWritten = join(base, parts.join(QLatin1Char('/')));
    if (existsExactly(asWritten))
        return trailing ? asWritten + QLatin1Char('/') : asWritten;
    return resolveUnder(base, parts, trailing);
}

bool isSafeName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String("."))
        return false;
    // ".." is refused anywhere in the name, so "a..b" fails as well.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")))
        return false;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter() && name.at(0).unicode() < 128)
        return false;
    for (const QChar ch : name) {
        if (ch.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

QString fileIn(const QString& folder, const QString& name)
{
    if (!isSafeName(name))
        return QString();
    QString asWritten = join(folder, name);
    if (existsExactly(asWritten))
        return asWritten;
    // The folder may itself be spelt in another case than on disk.
    const QString dir = resolveCase(withoutTrailingSeparator(folder));
    const QString onDisk = matchInFolder(dir, name);
    // With no match the given name is kept, so a path that is not empty does not mean the file
    // exists.
    return join(dir, onDisk.isEmpty() ? name : onDisk);
}

// The empty name matches no entry; the call is made only for its side effect of filling or
// refreshing the cache.
void readListing(const QString& folder) { matchInFolder(resolveCase(withoutTrailingSeparator(folder)), QString()); }

QString resolveCase(const QString& path)
{
    if (path.isEmpty() || existsExactly(path))
        return path;
    const bool absolute = path.startsWith(QLatin1Char('/'));
    const bool trailing = path.size() > 1 && path.endsWith(QLatin1Char('/'));
    const QStringList parts = path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A relative path starts from an empty base, which matchInFolder reads as the current
    // directory.
    return resolveUnder(absolute ? QStringLiteral("/") : QString(), parts, trailing);
}

} // namespace files

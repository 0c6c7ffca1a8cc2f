// The complete catalogue of a 5,000-profile demonstration catalogue: the whole run
// (work table, layout, pages, side columns, car guide, index) with the hand-off of
// the main window, into a real PDF. Prints wall time, peak memory and size, and the
// time as a ratio to reading every embedded picture's bytes from disk.
//
//   bench_catalogo [profiles] [folder]   (a folder is kept and reused when given)

#include "core/modulomain.h"
#include "core/ui/principale.h"
#include "dati/catalogo.h"
#include "finestra_comune.h"
#include "generator/generazione.h"
#include "misura_comune.h"
#include "platform/engine.h"
#include "platform/engine_misura.h"
#include "platform/files.h"
#include "platform/shell.h"
#include "support/scripted_seams.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

namespace {

long picco()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss; // KiB
}

long residente()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> v = f.readAll().split(' ');
    return v.size() > 1 ? v[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}


// The picture files the document embeds: the fronts and profiles of the placed rows,
// the decorations and the covers that exist.
QStringList immaginiIncluse()
{
    QSet<QString> file;
    auto db = db::Database::open(PercorsoDB).value();
    auto rs = db ? db->openRecordset(QStringLiteral("SELECT FRONTALE, JPGPROFILO FROM RISRICERCA WHERE PAG > 0"))
                 : nullptr;
    for (; rs && !rs->eof(); rs->moveNext()) {
        // Found whatever the case of their names, as the run finds them.
        file.insert(QFileInfo(files::fileIn(PercorsoFront, rs->value(0).toString() + QStringLiteral(".jpg")))
                        .canonicalFilePath());
        file.insert(QFileInfo(files::fileIn(PercorsoProfili, rs->value(1).toString() + QStringLiteral(".jpg")))
                        .canonicalFilePath());
    }
    const QDir imm(PercorsoImmagini);
    for (const QString& n : imm.entryList(QDir::Files)) {
        const QString u = n.toUpper();
        if (u.startsWith(QLatin1String("CATEGORIA_")) || u.startsWith(QLatin1String("SERRCAT"))
            || u.startsWith(QLatin1String("GAUTO_")) || u == QLatin1String("FRECCIA.JPG")
            || u.startsWith(QLatin1String("BARRA")) || u == QLatin1String("MARCHIOZT.JPG")
            || u == QLatin1String("MARCHIOVAR.JPG"))
            file.insert(imm.absoluteFilePath(n));
    }
    file.remove(QString());
    return QStringList(file.begin(), file.end());
}

// Opens a picture only when it is a regular file: a FIFO or a device under a picture's
// name would block the yardstick's reading (or never end), where the run itself skips
// it. -1 for anything else.
int apriFile(const QString& f)
{
    const int fd = ::open(QFile::encodeName(f).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Drops the files from the page cache, so that the next read comes from the disk.
void dalDisco(const QStringList& file)
{
    for (const QString& f : file) {
        const int fd = apriFile(f);
        if (fd < 0)
            continue;
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Every picture of the catalogue folders.
QStringList tutteLeImmagini()
{
    QStringList r;
    for (const QString& d : {PercorsoFront, PercorsoProfili, PercorsoImmagini})
        for (const QString& n : QDir(d).entryList(QDir::Files))
            r << QDir(d).absoluteFilePath(n);
    return r;
}

double leggiTutte(const QStringList& file, qint64* byte)
{
    QElapsedTimer t;
    t.start();
    *byte = 0;
    for (const QString& f : file) {
        const int fd = apriFile(f);
        if (fd < 0)
            continue;
        QFile q;
        if (q.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
            *byte += q.readAll().size();
        else
            ::close(fd);
    }
    return t.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir tmp;
    // Written by a child process, so that drawing its pictures does not count in this
    // process's peak memory.
    const auto [profili, cartella] = banco::catalogoDelBanco(argc, argv, 5000, tmp);
    if (cartella.isEmpty())
        return 1;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SeamsDiProva seams; // the document is not opened
    shell::setPdfReaderOverride(QStringLiteral("/usr/bin/true"));
    ImpostaPercorsi(cartella);
    QDir(cartella).mkpath(QStringLiteral("STAMPE"));
    const QString pdf = cartella + QStringLiteral("/STAMPE/CatalogoZT.PDF");
    QFile::remove(pdf);

    generator::Generazione g;
    g.Carb = 0;
    g.QuerySQL = consegne::catalogoQuerySQL();
    g.QuerySQL2 = consegne::catalogoQuerySQL2();
    g.QuerySQL_Trans = consegne::catalogoQuerySQL_Trans();
    g.NomePDF = QStringLiteral("CatalogoZT.PDF");
    g.TipoStampa = 0;

    // Each stage timed on its own.
    double tPrepara = 0, tPagine = 0, tIndice = 0;
    const generator::Stadi reali = generator::Stadi::predefiniti();
    auto cronometro = [](double& somma) {
        return [&somma, t = std::make_shared<QElapsedTimer>()](bool inizio) {
            if (inizio)
                t->start();
            else
                somma += t->nsecsElapsed() / 1e9;
        };
    };
    auto cPrepara = cronometro(tPrepara), cPagine = cronometro(tPagine), cIndice = cronometro(tIndice);
    g.stadi.PreparaDatiCatalogo = [=](generator::Generazione& x) {
        cPrepara(true);
        const bool r = reali.PreparaDatiCatalogo(x);
        cPrepara(false);
        std::fprintf(stderr, "after the work table: rss %.1f MB, peak %.1f MB\n", residente() / 1024.0,
                     picco() / 1024.0);
        return r;
    };
    g.stadi.GeneraPagineCatalogo = [=](generator::Generazione& x, qint16& n, bool c) {
        cPagine(true);
        reali.GeneraPagineCatalogo(x, n, c);
        cPagine(false);
        std::fprintf(stderr, "after the pages: rss %.1f MB, peak %.1f MB\n", residente() / 1024.0, picco() / 1024.0);
    };
    g.stadi.GeneraIndice = [=](generator::Generazione& x) {
        cIndice(true);
        reali.GeneraIndice(x);
        cIndice(false);
    };

    // The two print queries alone, through the engine, for comparison.
    double tQuery = 0;
    {
        QElapsedTimer q;
        q.start();
        auto db = db::Database::open(PercorsoDB).value();
        for (const QString& sql : {g.QuerySQL, g.QuerySQL2})
            if (auto rs = db ? db->openRecordset(sql, db::dbOpenSnapshot) : nullptr)
                if (!rs->eof())
                    rs->moveLast();
        tQuery = q.nsecsElapsed() / 1e9;
    }

    // The run reads its pictures from the disk, as after a start of the computer.
    dalDisco(tutteLeImmagini());
    const long prima = residente();
    QElapsedTimer t;
    t.start();
    g.GeneraDocumento();
    const double secondi = t.nsecsElapsed() / 1e9;
    const long piccoKiB = picco();

    const qint64 dimensione = QFileInfo(pdf).size();
    qint64 byteImmagini = 0;
    const QStringList file = immaginiIncluse();
    dalDisco(file);
    const double lettura = leggiTutte(file, &byteImmagini);
    const double letturaCache = leggiTutte(file, &byteImmagini);

    int righe = 0;
    if (auto db = db::Database::open(PercorsoDB).value())
        if (auto rs = db->openRecordset(QStringLiteral("SELECT PAG FROM RISRICERCA WHERE PAG > 0"))) {
            if (!rs->eof())
                rs->moveLast();
            righe = rs->recordCount();
        }

    std::printf("profiles: %d\n", profili);
    std::printf("placed work-table rows: %d\n", righe);
    std::printf("pages: %d\n", int(g.NumPagina) - 1);
    std::printf("embedded picture files: %d (%.1f MB)\n", int(file.size()), byteImmagini / 1e6);
    std::printf("wall time: %.2f s (work table and layout %.2f s, pages %.2f s, index %.2f s)\n", secondi, tPrepara,
                tPagine, tIndice);
    std::printf("the two print queries alone (engine, part of the work table's time): %.2f s\n", tQuery);
    std::printf("pdf size: %.1f MB\n", dimensione / 1e6);
    std::printf("reading the embedded pictures: %.3f s from disk, %.3f s from the page cache\n", lettura, letturaCache);
    std::printf("time / reading the pictures from disk: %.1f x (goal <= 5)\n", lettura > 0 ? secondi / lettura : 0.0);
    std::printf("peak memory: %.1f MB (goal < 2 x pdf size = %.1f MB)\n", piccoKiB / 1024.0,
                2 * dimensione / 1048576.0);
    std::printf("peak memory above the process before the run: %.1f MB\n", (piccoKiB - prima) / 1024.0);
    stampaIstruzionePiuGrande();
    return dimensione > 0 ? 0 : 1;
}

// The data package building a large catalogue: 20,000 of the brand's key blanks with
// their competitor codes, vehicle applications and every picture. Printed as the time
// per 1,000 blanks (database alone, then with pictures) and the size of the database
// and of the picture folders. Usage: bench_dati [blanks]

#include "dati/catalogo.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// Adds up file lengths, not the disk blocks they take. A folder that does not exist yields no
// entries, so the result is 0 and not an error.
qint64 byteSotto(const QString& cartella)
{
    qint64 n = 0;
    QDirIterator it(cartella, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        n += it.fileInfo().size();
    }
    return n;
}

int fileSotto(const QString& cartella)
{
    int n = 0;
    QDirIterator it(cartella, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

} // namespace

int main(int argc, char* argv[])
{
    // The platform plugin is chosen while QGuiApplication is constructed, so the variable has to
    // be set before that. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // toInt gives 0 for text that is not a number, and the lower bound turns that into 1, so the
    // divisions by profili and migliaia further down never divide by zero. An argument of 2500
    // makes migliaia 2.5.
    const int profili = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20000;
    const double migliaia = profili / 1000.0;

    // Two folders, so the second installation does not find the first one's database. Both are
    // removed with their contents when main returns.
    QTemporaryDir soloDb, completo;
    if (!soloDb.isValid() || !completo.isValid()) {
        std::fprintf(stderr, "bench_dati: no temporary folder\n");
        return 1;
    }

    dati::Opzioni o;
    o.profili = profili;
    o.cartella = soloDb.path();
    o.immagini = false;
    QElapsedTimer t;
    t.start();
    if (const db::Esito<void> fatto = dati::installa(o); !fatto.ok()) {
        std::fprintf(stderr, "bench_dati: %s\n", qPrintable(fatto.fault().text));
        return 1;
    }
    const double msDb = double(t.elapsed());

    // The same options go in again with only the folder and the picture switch changed. This run
    // builds the database a second time, so the cost of the pictures alone is msTutto less msDb.
    o.cartella = completo.path();
    o.immagini = true;
    t.restart();
    if (const db::Esito<void> fatto = dati::installa(o); !fatto.ok()) {
        std::fprintf(stderr, "bench_dati: %s\n", qPrintable(fatto.fault().text));
        return 1;
    }
    const double msTutto = double(t.elapsed());

    const qint64 db = QFileInfo(dati::percorsoDatabase(completo.path())).size();
    const qint64 img = byteSotto(completo.path() + QStringLiteral("/Img"));
    const qint64 deco = byteSotto(completo.path() + QStringLiteral("/IMMAGINI"));
    std::printf("bench_dati: %d blanks\n", profili);
    std::printf("  database only      %8.0f ms  %7.1f ms per 1,000 blanks\n", msDb, msDb / migliaia);
    std::printf("  with pictures      %8.0f ms  %7.1f ms per 1,000 blanks\n", msTutto, msTutto / migliaia);
    // Bytes to MB for the whole and to kB for one blank: 41,943,040 bytes for 20,000 blanks print
    // as 40.0 MB and 2.0 kB.
    std::printf("  database size      %8.1f MB  %7.1f kB per blank\n", db / 1048576.0, db / 1024.0 / profili);
    std::printf("  key and accessory pictures %d files, %.1f MB; decorations %.1f MB\n",
                fileSotto(completo.path() + QStringLiteral("/Img")), img / 1048576.0, deco / 1048576.0);
    return 0;
}

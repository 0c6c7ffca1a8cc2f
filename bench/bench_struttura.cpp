// The structure merge as start-up runs it: a template DBAux.xdb with the demonstration
// catalogue's own structure merged into that catalogue, its saved queries replaced.
// Each run merges into a fresh copy of the catalogue, in a folder on disk (the current
// folder unless one is given: a folder in memory would hide the waits for the disk).
// Prints the median, lowest and highest time of a merge.
// Usage: bench_struttura [runs] [blanks] [folder]

#include "core/strutturadb.h"
#include "dati/catalogo.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int corse = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 9;
    const int profili = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 400;
    const QString dove = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QDir::currentPath();

    QTemporaryDir cartella(dove + QStringLiteral("/bench_struttura-XXXXXX"));
    if (!cartella.isValid()) {
        std::fprintf(stderr, "bench_struttura: no folder below %s\n", qPrintable(dove));
        return 1;
    }
    const QString catalogo = cartella.filePath(QStringLiteral("Catalogo.xdb"));
    const QString modello = cartella.filePath(QStringLiteral("DBAux.xdb"));
    if (const db::Esito<void> fatto = dati::creaDatabase(catalogo, profili); !fatto.ok()) {
        std::fprintf(stderr, "bench_struttura: %s\n", qPrintable(fatto.fault().text));
        return 1;
    }
    if (!QFile::copy(catalogo, modello)) {
        std::fprintf(stderr, "bench_struttura: the template cannot be written\n");
        return 1;
    }
    int tabelle = 0, query = 0;
    if (auto d = db::Database::open(catalogo); d.ok()) {
        tabelle = int(d.value()->tableNames().value_or(QStringList()).size());
        query = int(d.value()->queryNames().value_or(QStringList()).size());
    }

    std::vector<double> ms;
    for (int i = 0; i < corse; ++i) {
        const QString dest = cartella.filePath(QStringLiteral("CatalogoZT%1.xdb").arg(i));
        if (!QFile::copy(catalogo, dest)) {
            std::fprintf(stderr, "bench_struttura: the catalogue cannot be copied\n");
            return 1;
        }
        QElapsedTimer t;
        t.start();
        bool ogniPasso = false;
        const db::Esito<void> unito = AggiornaStrutturaDB(modello, dest, true, false, &ogniPasso);
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!unito.ok() || !ogniPasso) {
            std::fprintf(stderr, "bench_struttura: the merge failed: %s\n", qPrintable(unito.fault().text));
            return 1;
        }
        QFile::remove(dest);
    }
    std::sort(ms.begin(), ms.end());
    std::printf("bench_struttura: %d blanks, %d tables, %d saved queries, %d runs\n", profili, tabelle, query, corse);
    std::printf("merge: median %.1f ms (lowest %.1f, highest %.1f)\n", ms[ms.size() / 2], ms.front(), ms.back());
    return 0;
}

#pragma once
// What the benchmarks share: the catalogue they measure, written by a child process;
// for the window benchmarks (bench_finestra offscreen, bench_ping under a real X server)
// also the personal list made from it, the goal and the line each case prints.

#include "dati/catalogo.h"
#include "platform/engine.h"
#include "platform/shell.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace banco {

constexpr double kObiettivo = 0.2; // seconds
constexpr int kVoci = 15000;

// The catalogue is written by a child process (its pictures drawn on many threads),
// before the caller makes its application object; a folder that holds one is reused.
inline bool preparaCatalogo(const QString& cartella, int profili)
{
    if (QFileInfo::exists(dati::percorsoDatabase(cartella)))
        return true;
    const pid_t pid = fork();
    if (pid == 0) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        int argc = 1;
        char nome[] = "bench";
        char* argv[] = {nome, nullptr};
        QGuiApplication app(argc, argv);
        const db::Esito<void> fatto = dati::installa(cartella, profili, true);
        if (!fatto.ok())
            std::fprintf(stderr, "dati: %s\n", qPrintable(fatto.fault().text));
        _exit(fatto.ok() ? 0 : 1);
    }
    int stato = 0;
    waitpid(pid, &stato, 0);
    return WIFEXITED(stato) && WEXITSTATUS(stato) == 0;
}

// A run's catalogue: the first argument's number of profiles (else `predefiniti`), in
// the folder the second argument names (else `tmp`'s), written by preparaCatalogo. The
// folder is empty, and the reason said, when the catalogue could not be written.
struct Catalogo {
    int profili = 0;
    QString cartella;
};
inline Catalogo catalogoDelBanco(int argc, char** argv, int predefiniti, const QTemporaryDir& tmp)
{
    Catalogo c{argc > 1 ? std::atoi(argv[1]) : predefiniti,
               argc > 2 ? QDir(QString::fromLocal8Bit(argv[2])).absolutePath() : tmp.path()};
    QDir().mkpath(c.cartella);
    if (!preparaCatalogo(c.cartella, c.profili)) {
        std::fprintf(stderr, "could not build the catalogue\n");
        c.cartella.clear();
    }
    return c;
}

// The personal list: every row of the complete catalogue's work table (so a complete
// catalogue must have run first), ticked, up to kVoci entries. Returns the number of
// entries.
inline int preparaLista(const QString& percorsoDb)
{
    auto aperto = db::Database::open(percorsoDb);
    if (!aperto.ok())
        return 0;
    const std::unique_ptr<db::Database> d = std::move(aperto).value();
    d->execute(QStringLiteral("DELETE FROM LISTA"));
    d->execute(QStringLiteral("UPDATE RISRICERCA SET SELEZIONATO = TRUE"));
    d->execute(QStringLiteral("QAGGLISTA"));
    auto rs = d->openRecordset(QStringLiteral("SELECT MIN(IDLISTA) FROM LISTA"), db::dbOpenSnapshot);
    const qint64 primo = rs && !rs->eof() ? rs->value(0).toLongLong() : 0;
    rs.reset();
    d->execute(QStringLiteral("DELETE FROM LISTA WHERE IDLISTA >= %1").arg(primo + kVoci));
    d->execute(QStringLiteral("UPDATE LISTA SET SELEZIONATO = TRUE"));
    rs = d->openRecordset(QStringLiteral("SELECT COUNT(*) FROM LISTA"), db::dbOpenSnapshot);
    return rs && !rs->eof() ? rs->value(0).toInt() : 0;
}

// One case's line: its three worst values, their median and the goal.
inline void riga(const char* caso, const char* misura, std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    std::printf("%-40s %s %.3f %.3f %.3f s, median %.3f s (goal <= %.1f s)%s\n", caso, misura, v[0], v[1], v[2], v[1],
                kObiettivo, v[1] <= kObiettivo ? "" : "  ** over the goal");
    std::fflush(stdout);
}

} // namespace banco

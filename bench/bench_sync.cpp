// A first synchronisation of a catalogue served by the fake data service over loopback
// (every table's rows, in pages), against inserting the same rows with raw SQLite in one
// transaction. Prints the absolute times, the processor time of the synchronisation
// (every thread; its difference to the time on the clock is mostly waiting for the
// disk), the requests per second and "first synchronisation: ratio x (goal <= 3)"
// (median of the runs).
//
//   bench_sync [profiles=20000] [runs=3] [most rows per page=1000000]
//
// The files lie in TMPDIR (default /tmp): on a disk every page's commit waits for its
// flush, in memory (TMPDIR=/dev/shm) only the work is measured.

#include "core/modulomain.h"
#include "core/schema.h"
#include "dati/catalogo.h"
#include "platform/engine.h"
#include "platform/engine_text.h"
#include "support/scripted_seams.h"
#include "support/servizio_finto.h"
#include "sync/sincronizzazione.h"

#include <sqlite3.h>

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

namespace {

class VistaMuta : public sinc::Vista {
public:
    void messaggioStato(const QString&) override {}
    void progresso(int) override {}
    void progressoMassimo(int) override {}
    void abilitaAvvio(bool) override {}
    void ricaricaPrincipale() override {}
    void rigeneraCatalogo() override {}
    void nascondi() override {}
};

struct Tabella {
    QString nome;
    int colonne = 0;
    QVector<QVector<QVariant>> righe;
};

// The rows of every table, written: the timed part of the raw side (a function of its
// own, so that a profiler can count its instructions alone).
[[gnu::noinline]] qint64 inserisci(sqlite3* h, const QVector<Tabella>& dati)
{
    qint64 righe = 0;
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    for (const Tabella& tab : std::as_const(dati)) {
        QStringList p;
        for (int i = 0; i < tab.colonne; ++i)
            p << QStringLiteral("?");
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = (QStringLiteral("INSERT INTO \"") + tab.nome + QStringLiteral("\" VALUES (")
                                + p.join(QLatin1Char(',')) + QLatin1Char(')'))
                                   .toUtf8();
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "raw insert: %s\n", sqlite3_errmsg(h));
            continue;
        }
        for (const auto& r : tab.righe) {
            for (int i = 0; i < tab.colonne; ++i) {
                const QVariant& v = r[i];
                if (!v.isValid())
                    sqlite3_bind_null(st, i + 1);
                else if (v.typeId() == QMetaType::LongLong)
                    sqlite3_bind_int64(st, i + 1, v.toLongLong());
                else if (v.typeId() == QMetaType::Double)
                    sqlite3_bind_double(st, i + 1, v.toDouble());
                else {
                    const QByteArray b = v.toString().toUtf8();
                    sqlite3_bind_text(st, i + 1, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                }
            }
            sqlite3_step(st);
            sqlite3_reset(st);
            ++righe;
        }
        sqlite3_finalize(st);
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    return righe;
}

// Raw SQLite: every row of every registered table of `sorgente` into the empty
// catalogue `destinazione`, one prepared INSERT per table, one transaction.
double inserimentoGrezzo(const QString& sorgente, const QString& destinazione, qint64* righe)
{
    sqlite3* src = nullptr;
    sqlite3* dst = nullptr;
    sqlite3_open_v2(QFile::encodeName(sorgente).constData(), &src, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_open_v2(QFile::encodeName(destinazione).constData(), &dst, SQLITE_OPEN_READWRITE, nullptr);
    QStringList tabelle;
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(src, "SELECT TABELLA FROM TABELLE", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            tabelle << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    // Read first (not timed), then insert.
    QVector<Tabella> dati;
    for (const QString& t : tabelle) {
        Tabella tab;
        tab.nome = t;
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(src, (QStringLiteral("SELECT * FROM \"") + t + QLatin1Char('"')).toUtf8().constData(),
                               -1, &st, nullptr)
            != SQLITE_OK)
            continue;
        tab.colonne = sqlite3_column_count(st);
        while (sqlite3_step(st) == SQLITE_ROW) {
            QVector<QVariant> r(tab.colonne);
            for (int i = 0; i < tab.colonne; ++i) {
                switch (sqlite3_column_type(st, i)) {
                case SQLITE_INTEGER:
                    r[i] = qint64(sqlite3_column_int64(st, i));
                    break;
                case SQLITE_FLOAT:
                    r[i] = sqlite3_column_double(st, i);
                    break;
                case SQLITE_TEXT:
                    r[i] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
                    break;
                default:
                    break;
                }
            }
            tab.righe.push_back(r);
        }
        sqlite3_finalize(st);
        dati.push_back(tab);
    }
    sqlite3_close(src);
    sqlite3_close(dst);
    // The target's text indexes use the engine's text order: the raw handle registers it.
    QElapsedTimer t;
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(destinazione).constData(), &h, SQLITE_OPEN_READWRITE, nullptr);
    db::text::registerOn(h);
    t.start();
    *righe = inserisci(h, dati);
    const double s = t.nsecsElapsed() / 1e9;
    sqlite3_close(h);
    return s;
}

bool catalogoVuoto(const QString& percorso)
{
    QDir().mkpath(QFileInfo(percorso).absolutePath());
    auto d = db::Database::create(percorso).value();
    return d && schema::CreaCatalogo(*d).ok();
}

// Processor time of the whole process (every thread), user and system, in seconds.
double tempoProcessore()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double mediana(QVector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationVersion(QStringLiteral("1.0.0"));
    const int profili = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int giri = argc > 2 ? std::atoi(argv[2]) : 3;
    const int perPagina = argc > 3 ? std::atoi(argv[3]) : 1000000;

    QTemporaryDir dir;
    const QString sorgente = dir.filePath(QStringLiteral("sorgente.xdb"));
    QString err;
    if (const db::Esito<void> fatto = dati::creaDatabase(sorgente, profili); !fatto.ok()) {
        std::fprintf(stderr, "catalogue: %s\n", qPrintable(fatto.fault().text));
        return 1;
    }
    ServizioFinto servizio;
    if (!servizio.avvia() || !servizio.caricaCatalogo(sorgente, &err)) {
        std::fprintf(stderr, "service: %s\n", qPrintable(err));
        return 1;
    }
    // Pages as the service sends them: as many rows as fit the 500,000 bytes that the
    // client was once limited to reading.
    servizio.righePerPagina = perPagina;
    servizio.bytePerPagina = 500000;
    servizio.impostaAmbiente();

    QVector<double> tempiSync, tempiGrezzi, rapporti;
    qint64 righe = 0;
    int richieste = 0;
    for (int g = 0; g < giri; ++g) {
        const QString grezzo = dir.filePath(QStringLiteral("grezzo%1.xdb").arg(g));
        if (!catalogoVuoto(grezzo))
            return 1;
        const double tg = inserimentoGrezzo(sorgente, grezzo, &righe);

        double finePagine = 0, cpu = 0;
        {
            const QString cartella = dir.filePath(QStringLiteral("cliente%1").arg(g));
            if (!catalogoVuoto(cartella + QStringLiteral("/DB/CatalogoZT.xdb")))
                return 1;
            if (AvvioDati(cartella) != EsitoAvvio::Continua)
                return 1;
            SeamsDiProva seams;
            seams.messaggi.risposta(78, seams::Risposta::Ok);
            seams.messaggi.risposta(80, seams::Risposta::No);
            VistaMuta vista;
            sinc::Sincronizzazione run(&vista);
            servizio.richieste.clear();
            QElapsedTimer t;
            const double cpu0 = tempoProcessore();
            t.start();
            run.Avvia();
            while (!seams.messaggi.numeri.contains(80) && !seams.messaggi.numeri.contains(35) && t.elapsed() < 600000) {
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            }
            const double fine = t.nsecsElapsed() / 1e9;
            if (!seams.messaggi.numeri.contains(80)) {
                std::fprintf(stderr, "the run did not end well\n");
                return 1;
            }
            finePagine = fine;
            cpu = tempoProcessore() - cpu0;
            richieste = int(servizio.richieste.size());
            ChiudiDati();
        }
        tempiSync << finePagine;
        tempiGrezzi << tg;
        rapporti << finePagine / tg;
        std::printf(
            "run %d: synchronisation %.3f s (processor %.3f s; %d requests, %.0f requests/s), raw inserts %.3f s "
            "(%lld rows)\n",
            g + 1, finePagine, cpu, richieste, richieste / finePagine, tg, righe);
        std::fflush(stdout);
    }
    std::printf(
        "first synchronisation of %d profiles (%lld rows, pages of at most %d rows and 500,000 bytes): median %.3f s, %.0f requests/s; "
        "raw inserts median %.3f s\n",
        profili, righe, perPagina, mediana(tempiSync), richieste / mediana(tempiSync), mediana(tempiGrezzi));
    std::printf("first synchronisation: ratio %.2f x (goal <= 3)\n", mediana(rapporti));
    return 0;
}

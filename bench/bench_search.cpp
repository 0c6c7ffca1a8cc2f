// Key search and print selection: from "CHERCHER" to the first page on screen, on a
// catalogue of 20,000 profiles, against the search's own statements run straight on
// SQLite.
//
// Each run searches three times with the same criteria. First with the direct forms
// turned off, so that the window issues the search's own statements over the catalogue:
// every one is caught as the engine hands it to SQLite and replayed on a plain SQLite
// connection of the same file (with the engine's text rules registered, inside one
// transaction, reading every row they return). Then the window runs the search as the
// user starts it (PRicerca_Click: notices, the search, the on-screen result, the first
// page with its thumbnails and the substitute list), timed. The ratio of the two
// medians is the goal; the rows of RISRICERCA (in order), the counters and the first
// pages of both searches (in the print selection: every row of its result, in order)
// must be the same, or the benchmark says so and fails. Then another program (xdbsql)
// writes a row of the catalogue and the window searches again: the first search after
// a change, timed and compared in the same way.
//
// Also printed: how much the program's peak memory grew during the searches, the
// catalogue file's size and the share of it the indexes on the search's join keys take.
//
// The goal of each search: its first page on screen within 0.3 s; the ratio to its own
// statements is printed beside it.
//
//   bench_search [profiles=20000] [runs=9] [searches=123456789ab (the searches to run)]

#include "core/modulomain.h"
#include "core/schema.h"
#include "dati/catalogo.h"
#include "platform/engine.h"
#include "platform/engine_misura.h"
#include "platform/engine_text.h"
#include "platform/jetsql.h"
#include "search/sqldiretta.h"
#include "search/ui/ricerca.h"
#include "search/ui/ricercastampa.h"
#include "support/scripted_seams.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include <sys/resource.h>

namespace {

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Runs each statement to its end, stepping through every row.
double crudo(const QString& file, const QStringList& istruzioni)
{
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return -1;
    db::text::registerOn(h);
    QElapsedTimer t;
    t.start();
    // The search refills RISRICERCA inside one transaction; so does the replay.
    sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
    for (const QString& s : istruzioni) {
        const QByteArray sql = s.toUtf8();
        const char* resto = sql.constData();
        while (resto && *resto) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(h, resto, -1, &st, &resto) != SQLITE_OK || !st)
                break;
            const int n = sqlite3_column_count(st);
            QElapsedTimer u;
            u.start();
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < n; ++c)
                    sqlite3_column_value(st, c);
            sqlite3_finalize(st);
            if (qEnvironmentVariableIsSet("BENCH_TEMPI"))
                std::fprintf(stderr, "%8.2f ms  %s\n", u.nsecsElapsed() / 1e6, qPrintable(s.left(60)));
        }
    }
    sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
    const double ms = t.nsecsElapsed() / 1e6;
    sqlite3_close(h);
    return ms;
}

// RISRICERCA's rows in the order of their keys.
QStringList righeLavoro(const QString& file)
{
    QStringList out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return out;
    db::text::registerOn(h);
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, "SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT FROM RISRICERCA ORDER BY IDRISRICERCA",
                           -1, &st, nullptr)
        == SQLITE_OK)
        while (sqlite3_step(st) == SQLITE_ROW)
            out << QStringLiteral("%1|%2|%3|%4")
                       .arg(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))),
                            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))))
                       .arg(sqlite3_column_int64(st, 2))
                       .arg(sqlite3_column_int64(st, 3));
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
}

// The smallest key of PROFILI: the row another program writes.
qint64 primoProfilo(const QString& file)
{
    static qint64 id = -1;
    if (id >= 0)
        return id;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT min(IDPROFILO) FROM PROFILI", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            id = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return id;
}


// The indexes whose first column is one of the search's join keys.
QStringList indiciChiavi(const QString& file)
{
    QStringList out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
        for (const auto& k : schema::ChiaviRicerca) {
            sqlite3_stmt* st = nullptr;
            const QByteArray sql = QStringLiteral("SELECT l.name FROM pragma_index_list('%1') l "
                                                  "WHERE (SELECT name FROM pragma_index_info(l.name) WHERE seqno = 0) "
                                                  "= '%2' COLLATE NOCASE")
                                       .arg(QLatin1String(k[0]), QLatin1String(k[1]))
                                       .toUtf8();
            if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) == SQLITE_OK)
                while (sqlite3_step(st) == SQLITE_ROW)
                    out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            sqlite3_finalize(st);
        }
    sqlite3_close(h);
    return out;
}

// Bytes of the indexes whose first column is one of the search's join keys (SQLite's
// dbstat); -1 when they cannot be counted.
double byteIndiciChiavi(const QString& file)
{
    sqlite3* h = nullptr;
    double byte = -1;
    if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(h);
        return byte;
    }
    byte = 0;
    for (const auto& k : schema::ChiaviRicerca) {
        sqlite3_stmt* st = nullptr;
        const QByteArray sql = QStringLiteral("SELECT sum(d.pgsize) FROM pragma_index_list('%1') l "
                                              "JOIN dbstat d ON d.name = l.name "
                                              "WHERE (SELECT name FROM pragma_index_info(l.name) WHERE seqno = 0) "
                                              "= '%2' COLLATE NOCASE")
                                   .arg(QLatin1String(k[0]), QLatin1String(k[1]))
                                   .toUtf8();
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK || sqlite3_step(st) != SQLITE_ROW)
            byte = -1;
        else if (byte >= 0)
            byte += sqlite3_column_double(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(h);
    return byte;
}

long piccoMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024;
}

// One of the two windows, as the benchmark drives it.
struct Finestra {
    std::function<void()> reset, cerca;
    std::function<int()> righe;
    std::function<QStringList()> contenuto; // what must be the same, read after the search
};

struct Scenario {
    const char* nome;
    Finestra* finestra;
    std::function<void()> criteri;
};

QStringList pagina(const std::array<QLabel*, 5>& marche, const std::array<QLabel*, 5>& codici)
{
    QStringList out;
    for (std::size_t i = 0; i < marche.size() && i < codici.size(); ++i)
        if (marche[i]->isVisibleTo(marche[i]->parentWidget()))
            out << marche[i]->text() + u'|' + codici[i]->text();
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int profili = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int giri = argc > 2 ? std::atoi(argv[2]) : 9;
    const QString scelte = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("123456789ab");

    QTemporaryDir dir;
    dir.setAutoRemove(!qEnvironmentVariableIsSet("BENCH_TENERE"));
    dati::Opzioni o;
    o.cartella = dir.path();
    o.profili = profili;
    o.immagini = false;
    o.guida = false;
    QElapsedTimer costruzione;
    costruzione.start();
    if (const db::Esito<void> fatto = dati::installa(o); !fatto.ok()) {
        std::fprintf(stderr, "catalogue: %s\n", qPrintable(fatto.fault().text));
        return 1;
    }
    if (AvvioDati(dir.path()) != EsitoAvvio::Continua) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    // BENCH_ANALYZE=1 gives SQLite's planner the statistics of the catalogue first (the
    // engine does not gather them yet); both sides of the comparison profit alike.
    if (qEnvironmentVariableIsSet("BENCH_ANALYZE")) {
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(PercorsoDB.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            sqlite3_exec(h, "ANALYZE", nullptr, nullptr, nullptr);
        sqlite3_close(h);
        std::printf("planner statistics gathered (ANALYZE)\n");
    }
    // BENCH_SENZA_INDICI=1 drops the indexes on the search's join keys first: what they
    // buy, measured.
    if (qEnvironmentVariableIsSet("BENCH_SENZA_INDICI")) {
        const QStringList nomi = indiciChiavi(PercorsoDB);
        sqlite3* h = nullptr;
        if (sqlite3_open_v2(PercorsoDB.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
            for (const QString& n : nomi)
                sqlite3_exec(h, QStringLiteral("DROP INDEX \"%1\"").arg(n).toUtf8().constData(), nullptr, nullptr,
                             nullptr);
        sqlite3_close(h);
        std::printf("%lld indexes on the search's join keys dropped\n", static_cast<long long>(nomi.size()));
    }
    QImage blank(75, 75, QImage::Format_RGB32);
    blank.fill(Qt::white);
    blank.save(PercorsoThumb + QStringLiteral("blank.JPG"), "JPG");
    std::printf("catalogue of %d profiles built in %.1f s\n", profili, costruzione.elapsed() / 1000.0);
    std::fflush(stdout);

    SeamsDiProva seams;
    Ricerca r;
    r.show();
    r.activate();
    QApplication::processEvents();

    RicercaStampa st;
    st.show();
    st.activate();
    QApplication::processEvents();

    Finestra chiavi{[&] { r.PReset_Click(); }, [&] { r.PRicerca_Click(); }, [&] { return r.righeRisultato; },
                    [&] {
                        return righeLavoro(PercorsoDB) + pagina(r.FThumb->LMarca, r.FThumb->LProf)
                               + QStringList{r.FThumb->LPos[0]->text()};
                    }};
    Finestra stampa{[&] { st.PReset_Click(); }, [&] { st.PRicerca_Click(); }, [&] { return st.righeRisultato; },
                    [&] {
                        QStringList out = pagina(st.FThumb->LMarca, st.FThumb->LProf);
                        out << st.FThumb->LPos[0]->text();
                        if (st.rsRisultati)
                            for (st.rsRisultati->moveFirst(); !st.rsRisultati->eof(); st.rsRisultati->moveNext()) {
                                QStringList riga;
                                for (int i = 0; i < st.rsRisultati->fieldCount(); ++i)
                                    riga << st.rsRisultati->value(i).toString();
                                out << riga.join(u'|');
                            }
                        return out;
                    }};
    const Scenario scenari[] = {
        {"first category (as after a reset)", &chiavi, [] {}},
        {"category and brand", &chiavi,
         [&] {
             r.criteri.selezionaCategoria(0, true);
             r.criteri.selezionaMarca(std::min<int>(1, int(r.criteri.marche.voci.size()) - 1));
         }},
        {"partial own code \"1\" (all categories)", &chiavi, [&] { r.criteri.impostaCodice(QStringLiteral("1")); }},
        {"partial competitor code \"1\"", &chiavi, [&] { r.criteri.impostaComparativo(QStringLiteral("1")); }},
        {"partial competitor code \"*\"", &chiavi, [&] { r.criteri.impostaComparativo(QStringLiteral("*")); }},
        {"partial own code \"*\"", &chiavi, [&] { r.criteri.impostaCodice(QStringLiteral("*")); }},
        {"vehicle category and make", &chiavi,
         [&] {
             for (int i = 0; i < r.criteri.categorie.voci.size(); ++i)
                 if (ricerca::eVeicolo(r.criteri.categorie.dati[i])) {
                     r.criteri.selezionaCategoria(i, true);
                     break;
                 }
             r.criteri.selezionaMarcaAuto(std::min<int>(1, int(r.criteri.marcheAuto.voci.size()) - 1), true);
         }},
        {"typed brand pattern \"A*\"", &chiavi,
         [&] {
             r.criteri.selezionaCategoria(0, true);
             r.criteri.digita(r.criteri.marche, QStringLiteral("A*"));
         }},
        {"print selection: first category", &stampa, [] {}},
        {"print selection: category and brand", &stampa,
         [&] {
             st.criteri.selezionaCategoria(0, true);
             st.criteri.selezionaMarca(std::min<int>(1, int(st.criteri.marche.voci.size()) - 1));
         }},
    };

    const long piccoPrima = piccoMb();

    bool registra = false;
    QStringList istruzioni;
    QElapsedTimer orologio;
    bool traccia = false;
    db::Database::setLogHook([&](const QString&, const QString& sqlite) {
        if (registra)
            istruzioni << sqlite;
        if (traccia)
            std::fprintf(stderr, "%8.2f ms  %s\n", orologio.nsecsElapsed() / 1e6, qPrintable(sqlite.left(70)));
    });

    // Another program writes one row of the catalogue: a product's date of change.
    int scritture = 0;
    const auto scriveAltro = [&] {
        QProcess p;
        p.start(QStringLiteral(XDBSQL_PATH),
                {PercorsoDB, QStringLiteral("UPDATE PROFILI SET DATAMOD = %1 WHERE IDPROFILO = %2")
                                 .arg(40000 + ++scritture)
                                 .arg(primoProfilo(PercorsoDB))});
        return p.waitForFinished(60000) && p.exitCode() == 0;
    };
    std::printf("%-40s %6s %12s %12s %7s %12s %7s %5s\n", "search", "rows", "window ms", "sqlite ms", "ratio",
                "changed ms", "ratio", "goal");
    double peggiore = 0;
    double peggioreDopo = 0;
    double lentezza = 0;
    constexpr double ObiettivoMs = 300;
    int numero = 0;
    bool uguali = true;
    for (const Scenario& s : scenari) {
        ++numero;
        if (!scelte.contains(numero < 10 ? QChar(u'0' + numero) : QChar(u'a' + numero - 10)))
            continue;
        std::vector<double> finestra, diretto, dopo;
        int righe = 0;
        for (int g = 0; g < giri; ++g) {
            // The search's own statements, as the window issues them without its tables.
            const bool solo = qEnvironmentVariableIsSet("BENCH_SOLO");
            Finestra& f = *s.finestra;
            ricerca::diretta::abilita(solo);
            f.reset();
            s.criteri();
            istruzioni.clear();
            registra = true;
            f.cerca();
            registra = false;
            const int righeProprie = f.righe();
            const QStringList attese = solo ? QStringList() : f.contenuto();
            ricerca::diretta::abilita(true);
            QApplication::processEvents();

            f.reset();
            s.criteri();
            QElapsedTimer t;
            t.start();
            orologio.start();
            traccia = g == giri - 1 && qEnvironmentVariableIsSet("BENCH_TRACCIA");
            f.cerca();
            finestra.push_back(t.nsecsElapsed() / 1e6);
            if (traccia)
                std::fprintf(stderr, "%8.2f ms  end\n", orologio.nsecsElapsed() / 1e6);
            traccia = false;
            righe = f.righe();
            if (g == 0 && !solo && (righe != righeProprie || f.contenuto() != attese)) {
                uguali = false;
                std::printf("%s: NOT the same rows as the search's own statements (%d against %d)\n", s.nome, righe,
                            righeProprie);
            }
            diretto.push_back(solo ? 1 : crudo(PercorsoDB, istruzioni));
            // The first search after another program wrote the catalogue.
            if (!scriveAltro()) {
                std::printf("the other program could not write the catalogue\n");
                uguali = false;
            }
            f.reset();
            s.criteri();
            QElapsedTimer c;
            c.start();
            f.cerca();
            dopo.push_back(c.nsecsElapsed() / 1e6);
            if (!solo && (f.righe() != righeProprie || f.contenuto() != attese)) {
                uguali = false;
                std::printf("%s: after a change NOT the same rows as the search's own statements (%d against %d)\n",
                            s.nome, f.righe(), righeProprie);
            }
            // BENCH_SQL=1 lists the search's own statements once, as SQLite ran them.
            if (g == 0 && qEnvironmentVariableIsSet("BENCH_SQL"))
                for (const QString& i : istruzioni)
                    std::fprintf(stderr, "%s\n\n", qPrintable(i));
            QApplication::processEvents();
        }
        const double mf = mediana(finestra);
        const double md = mediana(diretto);
        const double mc = mediana(dopo);
        peggiore = std::max(peggiore, mf / md);
        peggioreDopo = std::max(peggioreDopo, mc / md);
        lentezza = std::max(lentezza, mf);
        std::printf("%-40s %6d %12.1f %12.1f %6.2fx %12.1f %6.2fx %5s\n", s.nome, righe, mf, md, mf / md, mc, mc / md,
                    mf <= ObiettivoMs ? "ok" : "SLOW");
        std::fflush(stdout);
    }
    std::printf("slowest search %.1f ms to its first page (goal: at most %.0f ms each)\n", lentezza, ObiettivoMs);
    std::printf("worst ratio %.2fx (goal: at most 1.0x)\n", peggiore);
    std::printf("worst ratio of the first search after a change %.2fx (goal: at most 1.0x)\n", peggioreDopo);
    const double file = double(QFileInfo(PercorsoDB).size());
    const double indici = byteIndiciChiavi(PercorsoDB);
    std::printf("catalogue file %.1f MB; indexes on the search's join keys %.1f MB (%.1f %% of the file without "
                "them; goal: at most 25 %%)\n",
                file / 1e6, indici / 1e6, indici >= 0 ? 100.0 * indici / (file - indici) : -1.0);
    std::printf("peak memory grew by %ld MB during the searches (goal: less than 20 MB)\n", piccoMb() - piccoPrima);
    {
        // What the largest statement made SQLite do, against what one may (engine_misura.h).
        const db::StatementBudget picco = db::statementWorkPeak();
        const db::StatementBudget limite = db::statementBudget();
        std::printf("largest statement: %.1f MB of SQLite's memory (limit %lld MB), %.1f million steps (limit for "
                    "unattended ones %lld million)\n",
                    picco.memory / 1048576.0, static_cast<long long>(limite.memory >> 20), picco.steps / 1e6,
                    static_cast<long long>(limite.steps / 1000000));
        if (const std::optional<QString> scritta = dbCatalogo->translate(QStringLiteral("SELECT * FROM QRICERCA")))
            std::printf("QRICERCA with its saved queries written out: %lld characters (limit %lld)\n",
                        static_cast<long long>(scritta->size()), static_cast<long long>(db::jetsql::kMaxExpandedText));
    }
    db::Database::setLogHook(nullptr);
    st.deactivate();
    r.deactivate();
    return uguali ? 0 : 1;
}

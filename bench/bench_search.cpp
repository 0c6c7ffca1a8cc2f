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
// Also printed: the processor time the window's thread used for the search (a loaded
// machine inflates the wall clock, less so this), how much the program's peak memory
// grew during the searches, the catalogue file's size and the share of it the indexes on
// the search's join keys take.
//
// The runs go in rounds: every search once, then every search again, so that the runs of
// one search lie apart in time and a slow spell of the machine reaches one of them.
//
// The goal of each search: its first page on screen within 0.3 s, every criterion of
// both windows (category, brand, make, model, date, novelty, own and competitor code,
// country, transponder); the ratio to its own statements is printed beside it.
//
// Beside each search the form it ran in (search/forma.h): the benchmark fails when a
// search missed its goal (the median of its runs, also the first search after a
// change), when its rows differ from the own statements', or when a direct form stepped
// aside on this catalogue, which is the shipped one.
//
// BENCH_CARICO=n: n threads keep cores busy during the searches (2 unless told).
//
//   bench_search [profiles=20000] [runs=3] [searches=1..9a..n (the searches to run; all)]

#include "core/modulomain.h"
#include "core/schema.h"
#include "dati/catalogo.h"
#include "misura_comune.h"
#include "platform/engine.h"
#include "platform/engine_misura.h"
#include "platform/engine_text.h"
#include "platform/jetsql.h"
#include "search/forma.h"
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
#include <QSet>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <time.h>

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

// The first value of a statement's first row, as text; empty when there is none.
QString valore(const QString& file, const char* sql)
{
    QString out;
    sqlite3* h = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        db::text::registerOn(h);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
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

// Threads that keep cores busy while the searches run: the goal holds on a loaded
// machine, not only on a quiet one.
struct Carico {
    std::atomic<bool> attivo{false};
    std::vector<std::thread> fili;
    void avvia(int n)
    {
        attivo = n > 0;
        for (int i = 0; i < n; ++i)
            fili.emplace_back([this] {
                volatile std::uint64_t x = 0;
                while (attivo.load(std::memory_order_relaxed))
                    x = x + 1;
            });
    }
    void ferma()
    {
        attivo = false;
        for (std::thread& f : fili)
            f.join();
        fili.clear();
    }
};

// The processor time the calling thread used, in ms: beside the wall clock it says how
// much of a search's time was the search's own work and how much was waiting (for the
// disk, or for a core the machine gave to others).
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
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
    unsigned forma; // the forms the search runs in on the shipped catalogue (search/forma.h)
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
    const int giri = argc > 2 ? std::atoi(argv[2]) : 3;
    const QString scelte = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();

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
    // A code of the brand's first blank, and the first competitor code of a blank.
    const QString codiceProprio = valore(PercorsoDB, "SELECT PROFILO FROM PROFILI ORDER BY IDPROFILO LIMIT 1");
    const QString codiceConcorrente = valore(PercorsoDB,
                                             "SELECT K.PROFILO FROM COMPARATIVI AS C INNER JOIN PROFILI AS K "
                                             "ON K.IDPROFILO = C.IDCOMPARATIVO ORDER BY C.IDCOMPARAZIONE LIMIT 1");
    // The first vehicle category of the list, and the first entry after " TOUTES" / " TOUS".
    const auto primoVeicolo = [](ListaCriterio& categorie) {
        for (int i = 0; i < categorie.voci.size(); ++i)
            if (ricerca::eVeicolo(categorie.dati[i]))
                return i;
        return 0;
    };
    const auto secondo = [](const ListaCriterio& l) { return std::min<int>(1, int(l.voci.size()) - 1); };
    // A text typed a character at a time, as the user types it: the first character
    // switches the window into the field's exclusive state.
    const auto digita = [](const std::function<void(const QString&)>& campo, const QString& testo) {
        for (int i = 1; i <= testo.size(); ++i)
            campo(testo.left(i));
    };
    const auto data = [&](auto& criteri, const char* testo) {
        digita([&](const QString& t) { criteri.impostaData(t); }, QLatin1String(testo));
    };
    const auto codice = [&](const QString& testo) {
        digita([&](const QString& t) { r.criteri.impostaCodice(t); }, testo);
    };
    const auto comparativo = [&](const QString& testo) {
        digita([&](const QString& t) { r.criteri.impostaComparativo(t); }, testo);
    };
    using ricerca::forma::Passo;
    // What the direct forms run on the shipped catalogue.
    constexpr unsigned Normale = Passo::Normale | Passo::Corrispondenze | Passo::OrdineChiave;
    constexpr unsigned Comparativo = Passo::Comparativo | Passo::DuplicatiInUno;
    constexpr unsigned Stampa = Passo::Stampa;
    const Scenario scenari[] = {
        {"first category (as after a reset)", &chiavi, [] {}, Normale},
        {"category and brand", &chiavi,
         [&] {
             r.criteri.selezionaCategoria(0, true);
             r.criteri.selezionaMarca(secondo(r.criteri.marche));
         },
         Normale},
        {"partial own code \"1\" (all categories)", &chiavi, [&] { codice(QStringLiteral("1")); }, Normale},
        {"partial competitor code \"1\"", &chiavi, [&] { comparativo(QStringLiteral("1")); }, Comparativo},
        {"partial competitor code \"*\"", &chiavi, [&] { comparativo(QStringLiteral("*")); },
         Comparativo | Passo::SenzaSecondo},
        {"partial own code \"*\"", &chiavi, [&] { codice(QStringLiteral("*")); }, Normale},
        {"vehicle category and make", &chiavi,
         [&] {
             r.criteri.selezionaCategoria(primoVeicolo(r.criteri.categorie), true);
             r.criteri.selezionaMarcaAuto(secondo(r.criteri.marcheAuto), true);
         },
         Normale},
        {"typed brand pattern \"A*\"", &chiavi,
         [&] {
             r.criteri.selezionaCategoria(0, true);
             r.criteri.digita(r.criteri.marche, QStringLiteral("A*"));
         },
         Normale},
        {"print selection: first category", &stampa, [] {}, Stampa},
        {"print selection: category and brand", &stampa,
         [&] {
             st.criteri.selezionaCategoria(0, true);
             st.criteri.selezionaMarca(secondo(st.criteri.marche));
         },
         Stampa},
        {"date \"1/1/00\" (every publication)", &chiavi, [&] { data(r.criteri, "1/1/00"); }, Normale},
        {"date \"1/7/11\"", &chiavi, [&] { data(r.criteri, "1/7/11"); }, Normale},
        {"novelties", &chiavi, [&] { r.criteri.impostaNovita(true); }, Normale},
        {"vehicle make and model", &chiavi,
         [&] {
             r.criteri.selezionaCategoria(primoVeicolo(r.criteri.categorie), true);
             r.criteri.selezionaMarcaAuto(secondo(r.criteri.marcheAuto), true);
             r.criteri.selezionaModello(secondo(r.criteri.modelli));
         },
         Normale},
        {"partial competitor code \"1*\"", &chiavi, [&] { comparativo(QStringLiteral("1*")); }, Comparativo},
        {"whole own code", &chiavi,
         [&] {
             codice(codiceProprio.left(1));
             r.criteri.selezionaOpzione(true);
             codice(codiceProprio);
         },
         Normale},
        {"whole competitor code", &chiavi,
         [&] {
             comparativo(codiceConcorrente.left(1));
             r.criteri.selezionaOpzione(true);
             comparativo(codiceConcorrente);
         },
         Comparativo},
        {"print selection: date \"1/1/00\"", &stampa, [&] { data(st.criteri, "1/1/00"); }, Stampa},
        {"print selection: novelties", &stampa, [&] { st.criteri.impostaNovita(true); }, Stampa},
        {"print selection: country", &stampa,
         [&] {
             st.criteri.selezionaCategoria(0, true);
             st.criteri.selezionaPaese(secondo(st.criteri.paesi));
         },
         Stampa},
        {"print selection: vehicle make", &stampa,
         [&] {
             st.criteri.selezionaCategoria(primoVeicolo(st.criteri.categorie), true);
             st.criteri.selezionaMarcaAuto(secondo(st.criteri.marcheAuto), true);
         },
         Stampa},
        {"print selection: every transponder", &stampa,
         [&] {
             st.criteri.selezionaCategoria(primoVeicolo(st.criteri.categorie), true);
             st.criteri.impostaTransponder(true);
         },
         Stampa},
        {"print selection: one transponder", &stampa,
         [&] {
             st.criteri.selezionaCategoria(primoVeicolo(st.criteri.categorie), true);
             st.criteri.impostaTransponder(true);
             st.criteri.selezionaTipoTransponder(secondo(st.criteri.tipiTransponder));
         },
         Stampa},
    };

    const long piccoPrima = piccoMb();

    // BENCH_CARICO=n keeps n cores busy meanwhile (2 unless told).
    Carico carico;
    const int fili = qEnvironmentVariableIsSet("BENCH_CARICO") ? qEnvironmentVariableIntValue("BENCH_CARICO") : 2;
    carico.avvia(fili);
    std::printf("%d threads keep cores busy during the searches\n", fili);

    bool registra = false;
    QStringList istruzioni;
    QElapsedTimer orologio;
    bool traccia = false;
    db::Database::setLogHook([&](const QString&, const QString& sqlite) {
        if (registra)
            istruzioni << sqlite;
        if (traccia)
            std::fprintf(stderr, "%8.2f ms  %s\n", orologio.nsecsElapsed() / 1e6,
                         qPrintable(qEnvironmentVariableIntValue("BENCH_TRACCIA") > 1 ? sqlite : sqlite.left(70)));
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
    std::printf("%-40s %6s %10s %7s %10s %7s %10s %7s %5s  %s\n", "search", "rows", "window ms", "cpu ms", "sqlite ms",
                "ratio", "changed ms", "ratio", "goal", "form");
    double peggiore = 0;
    double peggioreDopo = 0;
    double lentezza = 0;
    constexpr double ObiettivoMs = 300;
    bool uguali = true;
    int lente = 0;
    int fuoriForma = 0;
    const bool solo = qEnvironmentVariableIsSet("BENCH_SOLO");
    // What the runs of one search measured.
    struct Misure {
        std::vector<double> finestra, diretto, dopo, processore;
        int righe = 0;
        // Every form a timed search ran in, the first search after a change included.
        QSet<unsigned> forme;
    };
    const int quanti = int(std::size(scenari));
    std::vector<Misure> misure(std::size_t(quanti), Misure{});
    const auto scelto = [&](int i) {
        const int numero = i + 1;
        return scelte.isEmpty() || scelte.contains(numero < 10 ? QChar(u'0' + numero) : QChar(u'a' + numero - 10));
    };
    // A round runs every search once: the runs of one search lie far apart, so that
    // a spell in which the machine runs slower for everything (a virtual machine's
    // neighbours) weighs on one run of a search, not on all of them, and the median
    // says how fast the search is rather than when it happened to run.
    for (int g = 0; g < giri; ++g) {
        for (int i = 0; i < quanti; ++i) {
            if (!scelto(i))
                continue;
            const Scenario& s = scenari[i];
            Misure& m = misure[std::size_t(i)];
            // The search's own statements, as the window issues them without its tables.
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
            const double cpu0 = cpuMs();
            t.start();
            orologio.start();
            traccia = g == giri - 1 && qEnvironmentVariableIsSet("BENCH_TRACCIA");
            f.cerca();
            m.finestra.push_back(t.nsecsElapsed() / 1e6);
            m.processore.push_back(cpuMs() - cpu0);
            m.forme.insert(ricerca::forma::ultima());
            if (traccia)
                std::fprintf(stderr, "%8.2f ms  end\n", orologio.nsecsElapsed() / 1e6);
            traccia = false;
            m.righe = f.righe();
            if (!solo && (m.righe != righeProprie || f.contenuto() != attese)) {
                uguali = false;
                std::printf("%s: NOT the same rows as the search's own statements (%d against %d)\n", s.nome, m.righe,
                            righeProprie);
            }
            m.diretto.push_back(solo ? 1 : crudo(PercorsoDB, istruzioni));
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
            m.dopo.push_back(c.nsecsElapsed() / 1e6);
            m.forme.insert(ricerca::forma::ultima());
            if (!solo && (f.righe() != righeProprie || f.contenuto() != attese)) {
                uguali = false;
                std::printf("%s: after a change NOT the same rows as the search's own statements (%d against %d)\n",
                            s.nome, f.righe(), righeProprie);
            }
            // BENCH_SQL=1 lists the search's own statements once, as SQLite ran them.
            if (g == 0 && qEnvironmentVariableIsSet("BENCH_SQL"))
                for (const QString& istruzione : std::as_const(istruzioni))
                    std::fprintf(stderr, "%s\n\n", qPrintable(istruzione));
            QApplication::processEvents();
        }
    }
    for (int i = 0; i < quanti; ++i) {
        if (!scelto(i))
            continue;
        const Scenario& s = scenari[i];
        const Misure& m = misure[std::size_t(i)];
        const double mf = mediana(m.finestra);
        const double md = mediana(m.diretto);
        const double mc = mediana(m.dopo);
        peggiore = std::max(peggiore, mf / md);
        peggioreDopo = std::max(peggioreDopo, mc / md);
        lentezza = std::max({lentezza, mf, mc});
        // Both the search and the first search after a change have the goal.
        const bool lenta = mf > ObiettivoMs || mc > ObiettivoMs;
        lente += lenta ? 1 : 0;
        // A direct form that stepped aside on the shipped catalogue is a fault of the
        // program, however fast the search still was.
        QStringList nomiForme;
        bool attesa = true;
        for (const unsigned forma : std::as_const(m.forme)) {
            nomiForme << ricerca::forma::descrivi(forma);
            attesa = attesa && (solo || forma == s.forma);
        }
        if (!attesa) {
            ++fuoriForma;
            nomiForme << QStringLiteral("EXPECTED ") + ricerca::forma::descrivi(s.forma);
        }
        std::printf("%-40s %6d %10.1f %7.1f %10.1f %6.2fx %10.1f %6.2fx %5s  %s\n", s.nome, m.righe, mf,
                    mediana(m.processore), md, mf / md, mc, mc / md, lenta ? "SLOW" : "ok",
                    qPrintable(nomiForme.join(QStringLiteral(" / "))));
    }
    std::fflush(stdout);
    std::printf("slowest search %.1f ms to its first page (goal: at most %.0f ms each, median of %d runs); "
                "%d searches missed it\n",
                lentezza, ObiettivoMs, giri, lente);
    std::printf("%d searches did not run in their direct form\n", fuoriForma);
    std::printf("worst ratio %.2fx (goal: at most 1.0x)\n", peggiore);
    std::printf("worst ratio of the first search after a change %.2fx (goal: at most 1.0x)\n", peggioreDopo);
    const double file = double(QFileInfo(PercorsoDB).size());
    const double indici = byteIndiciChiavi(PercorsoDB);
    std::printf("catalogue file %.1f MB; indexes on the search's join keys %.1f MB (%.1f %% of the file without "
                "them; goal: at most 25 %%)\n",
                file / 1e6, indici / 1e6, indici >= 0 ? 100.0 * indici / (file - indici) : -1.0);
    std::printf("peak memory grew by %ld MB during the searches (goal: less than 20 MB)\n", piccoMb() - piccoPrima);
    {
        stampaIstruzionePiuGrande();
        if (const std::optional<QString> scritta = dbCatalogo->translate(QStringLiteral("SELECT * FROM QRICERCA")))
            std::printf("QRICERCA with its saved queries written out: %lld characters (limit %lld)\n",
                        static_cast<long long>(scritta->size()), static_cast<long long>(db::jetsql::kMaxExpandedText));
    }
    db::Database::setLogHook(nullptr);
    st.deactivate();
    r.deactivate();
    if (carico.attivo)
        carico.ferma();
    return uguali && lente == 0 && fuoriForma == 0 ? 0 : 1;
}

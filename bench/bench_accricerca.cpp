// Accessory search: each kind of search from its start to the first page on screen
// (thumbnails, counters and the detail of the first result), on a catalogue of 20,000
// profiles, against the same finished SQL run straight on SQLite.
//
// The window runs each search as the user starts it: the search button for the
// criteria, machine and code searches, EseguiRicerca with a handed-over key for the
// hand-over (what the activation after a hand-over runs once the criteria are rebuilt).
// Every statement it issues is caught as the engine hands it to SQLite, then replayed
// on a plain SQLite connection of the same file (with the engine's text rules
// registered, which the statements use), opened once like the window's own connection:
// each statement is prepared and stepped through every row it returns. The ratio of
// the two medians is what the program adds on top of the database's own work.
//
//   bench_accricerca [profiles=20000] [runs=9] [searches=1234 (the numbers of the searches to run)]

#include "accessories/ui/frmricercaaccessori.h"
#include "core/modulomain.h"
#include "dati/catalogo.h"
#include "platform/engine.h"
#include "platform/engine_text.h"
#include "support/scripted_seams.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// Prepares and runs each statement to its end, stepping through every row, on a
// connection that has read the schema already (the window's connection is open from
// its activation).
__attribute__((noinline)) double crudo(sqlite3* h, const QStringList& istruzioni)
{
    QElapsedTimer t;
    t.start();
    for (const QString& s : istruzioni) {
        const QByteArray sql = s.toUtf8();
        const char* resto = sql.constData();
        while (resto && *resto) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(h, resto, -1, &st, &resto) != SQLITE_OK || !st)
                break;
            const int n = sqlite3_column_count(st);
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int c = 0; c < n; ++c)
                    sqlite3_column_value(st, c);
            sqlite3_finalize(st);
        }
    }
    return t.nsecsElapsed() / 1e6;
}

// The window's side of one search (a separate function, so that an instruction count
// can be taken of it alone: valgrind --toggle-collect='*finestra*').
__attribute__((noinline)) void finestra(const std::function<void(FrmRicercaAccessori&)>& cerca, FrmRicercaAccessori& w)
{
    cerca(w);
}

struct Scenario {
    const char* nome;
    std::function<void(FrmRicercaAccessori&)> prepara;
    std::function<void(FrmRicercaAccessori&)> cerca;
};

QString primo(const QString& sql)
{
    auto conn = db::Database::open(PercorsoDB).value();
    auto rs = conn ? conn->openRecordset(sql, db::dbOpenSnapshot) : nullptr;
    return rs && !rs->eof() ? rs->value(0).toString() : QString();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int profili = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int giri = argc > 2 ? std::atoi(argv[2]) : 9;
    const QString scelte = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("1234");

    QTemporaryDir dir;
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
    QImage blank(75, 75, QImage::Format_RGB32);
    blank.fill(Qt::white);
    blank.save(PercorsoThumb + QStringLiteral("blank.JPG"), "JPG");
    std::printf("catalogue of %d profiles built in %.1f s\n", profili, costruzione.elapsed() / 1000.0);
    std::fflush(stdout);

    // The handed-over key: the profile, machine and brand with the most lock systems.
    auto conn = db::Database::open(PercorsoDB).value();
    QString cProf, cDup, cMarca;
    if (auto rs = conn->openRecordset(QStringLiteral(
                                          "SELECT PROFILO, DUPLICATRICE, MARCA, Count(*) FROM QRicercaAccessori "
                                          "GROUP BY PROFILO, DUPLICATRICE, MARCA ORDER BY Count(*) DESC"),
                                      db::dbOpenSnapshot);
        rs && !rs->eof()) {
        cProf = rs->value(0).toString().toUpper();
        cDup = rs->value(1).toString();
        cMarca = rs->value(2).toString().toUpper();
    }
    conn.reset();
    const QString comparativo = primo(
        QStringLiteral("SELECT C.COMPARATIVO_PARTE FROM QCOMPARATIVI_ACC AS C INNER JOIN QRicercaAccessori AS A ON "
                       "C.ART_PARTE = A.ART_PARTE"));

    SeamsDiProva seams;
    FrmRicercaAccessori w;
    w.show();
    w.activate();
    QApplication::processEvents();

    const auto categoria = [](FrmRicercaAccessori& f, qint32 c) {
        f.criteri.scegli(f.criteri.categorie, int(f.criteri.categorie.indiceDi(c)));
        f.aggiornaCriteri();
    };
    const Scenario scenari[] = {
        {"criteria (category 1, first entries)", [&](FrmRicercaAccessori& f) { categoria(f, 1); },
         [](FrmRicercaAccessori& f) { f.PRicerca_Click(); }},
        {"machines of the generic category", [&](FrmRicercaAccessori& f) { categoria(f, 5); },
         [](FrmRicercaAccessori& f) { f.PRicerca_Click(); }},
        {"hand-over of a key",
         [&](FrmRicercaAccessori& f) {
             f.SrcProfilo = cProf;
             f.SrcDuplicatrice = cDup;
             f.SrcMarca = cMarca;
         },
         [](FrmRicercaAccessori& f) { f.EseguiRicerca(); }},
        {"competitor code",
         [&](FrmRicercaAccessori& f) {
             f.criteri.impostaComparativo(comparativo.toLower());
             f.aggiornaCriteri();
         },
         [](FrmRicercaAccessori& f) { f.PRicerca_Click(); }},
    };

    sqlite3* h = nullptr;
    if (sqlite3_open_v2(PercorsoDB.toUtf8().constData(), &h, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    db::text::registerOn(h);
    sqlite3_exec(h, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);

    bool registra = false;
    QStringList istruzioni;
    db::Database::setLogHook([&](const QString&, const QString& sqlite) {
        if (registra)
            istruzioni << sqlite;
    });

    std::printf("%-40s %6s %12s %12s %7s\n", "search", "rows", "window ms", "sqlite ms", "ratio");
    double peggiore = 0;
    int numero = 0;
    for (const Scenario& s : scenari) {
        if (!scelte.contains(QChar(u'0' + ++numero)))
            continue;
        std::vector<double> finestra, diretto;
        int righe = 0;
        for (int g = 0; g < giri; ++g) {
            w.ResetCriteri();
            s.prepara(w);
            istruzioni.clear();
            registra = true;
            QElapsedTimer t;
            t.start();
            ::finestra(s.cerca, w);
            finestra.push_back(t.nsecsElapsed() / 1e6);
            registra = false;
            righe = w.righeRisultati;
            diretto.push_back(crudo(h, istruzioni));
            if (g == 0 && qEnvironmentVariableIsSet("BENCH_SQL"))
                for (const QString& i : istruzioni)
                    std::fprintf(stderr, "%s\n\n", qPrintable(i));
            w.SrcProfilo.clear();
            w.SrcDuplicatrice.clear();
            w.SrcMarca.clear();
            QApplication::processEvents();
        }
        const double mf = mediana(finestra);
        const double md = mediana(diretto);
        peggiore = std::max(peggiore, mf / md);
        std::printf("%-40s %6d %12.2f %12.2f %6.2fx\n", s.nome, righe, mf, md, mf / md);
        std::fflush(stdout);
    }
    std::printf("worst ratio %.2fx (goal: at most 1.5x)\n", peggiore);
    if (!seams.messaggi.numeri.isEmpty())
        std::printf("note: %d message(s) shown, first text %d\n", int(seams.messaggi.numeri.size()),
                    seams.messaggi.numeri.first());
    db::Database::setLogHook(nullptr);
    sqlite3_close(h);
    w.deactivate();
    return 0;
}

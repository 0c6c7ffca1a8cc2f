// How long the program's window goes without handling its events during the long steps
// of the catalogue: a CATALOGUE run of a 15,000-entry personal list and its key labels, the complete
// catalogue of 12,000 profiles, the print of one country, the car, cylinder and
// transponder guides, the accessories catalogue and the catalogue of one key-cutting
// machine, and a write that waits for another program's lock. A timer of the window's thread ticks every 5 ms; the
// longest gap between two ticks is the longest the window would leave the window manager's ping (and its repaint)
// unanswered. Each case runs three times; the median of the worst gaps is printed beside the goal of 0.2 s.
//
//   bench_finestra [profiles] [folder]   (a folder is kept and reused when given)
//
// BENCH_CASI=etichette,accessori runs only the cases named (completo, lista, etichette,
// paese, guida, cilindro, transponder, accessori, macchina, blocco); the list and its
// labels are made from the complete catalogue's work table, which a kept folder keeps.

#include "accessories/stampa.h"
#include "accessories/ui/scduplicatrice.h"
#include "core/modulomain.h"
#include "core/ui/principale.h"
#include "finestra_comune.h"
#include "generator/generazione.h"
#include "personal_list/bindellini.h"
#include "personal_list/listapersonale.h"
#include "platform/engine.h"
#include "platform/engine_attesa.h"
#include "platform/shell.h"
#include "search/paese.h"
#include "support/blocco.h"
#include "support/scripted_seams.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The window of a run: it lets the events run, as the generator's window does.
struct Finestra : generator::AvanzamentoMuto {
    void eventi() override { QCoreApplication::processEvents(); }
};

// With BENCH_TRACCIA set: every statement the window's thread starts and every gap over
// 0.1 s, with their times, to find what holds the window.
const bool traccia = qEnvironmentVariableIsSet("BENCH_TRACCIA");
QElapsedTimer orologio;

// The longest gap between two ticks of a 5 ms timer while `lavoro` runs (seconds).
double peggiorVuoto(const std::function<void()>& lavoro)
{
    qint64 ultimo = 0, peggiore = 0;
    QTimer battito;
    battito.setTimerType(Qt::PreciseTimer);
    battito.setInterval(5);
    orologio.start();
    QObject::connect(&battito, &QTimer::timeout, [&] {
        const qint64 ora = orologio.nsecsElapsed();
        if (traccia && ora - ultimo > 100000000)
            std::fprintf(stderr, "%8.3f gap %.3f s\n", ora / 1e9, (ora - ultimo) / 1e9);
        peggiore = std::max(peggiore, ora - ultimo);
        ultimo = ora;
    });
    battito.start();
    lavoro();
    peggiore = std::max(peggiore, orologio.nsecsElapsed() - ultimo);
    battito.stop();
    return double(peggiore) / 1e9;
}

void generazione(const QString& sql, const QString& sql2, const QString& sqlTrans, qint16 tipo = 0,
                 bool soloTransponder = false)
{
    Finestra finestra;
    generator::Generazione g;
    g.impostaAvanzamento(&finestra);
    g.NomePDF = QStringLiteral("RicercaZT.PDF");
    g.TipoStampa = tipo;
    g.SoloTransponder = soloTransponder;
    g.QuerySQL = sql;
    g.QuerySQL2 = sql2;
    g.QuerySQL_Trans = sqlTrans;
    g.GeneraDocumento();
}

// The accessories window: it lets the events run between the run's steps.
struct FinestraAccessori : accessori::Avanzamento {
    void messaggio(const QString&) override {}
    void massimo(int) override {}
    void passo() override {}
    void eventi() override { QCoreApplication::processEvents(); }
};

bool catalogoAccessori(qint32 tipo, const QString& sql)
{
    FinestraAccessori finestra;
    accessori::StampaAccessori s;
    s.impostaAvanzamento(&finestra);
    s.CatalogueType = tipo;
    s.SQL = sql;
    const accessori::EsitoStampa esito = s.GeneraCatalogo();
    if (esito != accessori::EsitoStampa::Scritto)
        std::fprintf(stderr, "accessories catalogue not written: %s\n", qPrintable(s.errore()));
    return esito == accessori::EsitoStampa::Scritto;
}

// The key labels of the personal list's ticked entries, with two chosen firms and
// margins of 10 and 5 mm, as the margins dialog hands them over.
struct FinestraEtichette : listapers::AvanzamentoBindellini {
    void impostaMassimo(int) override {}
    void passo() override {}
    void eventi() override { QCoreApplication::processEvents(); }
};

bool etichette()
{
    FinestraEtichette finestra;
    listapers::Bindellini b;
    b.impostaAvanzamento(&finestra);
    b.NCmp = 2;
    b.ImpostaMargini(QStringLiteral("10"), QStringLiteral("5"));
    const listapers::EsitoBindellini esito = b.Genera({QStringLiteral("SILCA"), QStringLiteral("J M A")});
    if (esito != listapers::EsitoBindellini::Scritto)
        std::fprintf(stderr, "key labels not written: %d\n", int(esito));
    return esito == listapers::EsitoBindellini::Scritto;
}

// The machine with the most rows in the catalogue: the one-machine catalogue measured.
qint64 macchinaMaggiore()
{
    auto d = db::Database::open(PercorsoDB).value();
    auto rs = d ? d->openRecordset(QStringLiteral("SELECT IDDUPLICATRICE, COUNT(*) AS N FROM QGuidaVedozedadaa "
                                                  "GROUP BY IDDUPLICATRICE ORDER BY COUNT(*) DESC, IDDUPLICATRICE"),
                                   db::dbOpenForwardOnly)
                : nullptr;
    return rs && !rs->eof() ? rs->value(0).toLongLong() : 0;
}

// The country with the most profiles.
qint64 paeseMaggiore()
{
    auto d = db::Database::open(PercorsoDB).value();
    auto rs = d ? d->openRecordset(QStringLiteral("SELECT IDPAESE, COUNT(*) AS N FROM PROF_PAESI GROUP BY IDPAESE "
                                                  "ORDER BY 2 DESC"),
                                   db::dbOpenSnapshot)
                : nullptr;
    if (rs && !rs->eof())
        return rs->value(0).toLongLong();
    const QVector<ricerca::VocePaese> paesi = ricerca::leggiPaesi(d.get());
    return paesi.isEmpty() ? 0 : paesi.front().id.toLongLong();
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir tmp;
    const auto [profili, cartella] = banco::catalogoDelBanco(argc, argv, 12000, tmp);
    if (cartella.isEmpty())
        return 1;

    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    SeamsDiProva seams; // the document is not opened
    shell::setPdfReaderOverride(QStringLiteral("/usr/bin/true"));
    ImpostaPercorsi(cartella);
    QDir(cartella).mkpath(QStringLiteral("STAMPE"));
    std::printf("profiles: %d\n", profili);
    if (traccia) {
        const Qt::HANDLE finestra = QThread::currentThreadId();
        db::Database::setLogHook([finestra](const QString& jet, const QString&) {
            std::fprintf(stderr, "%8.3f %s %s\n", orologio.nsecsElapsed() / 1e9,
                         QThread::currentThreadId() == finestra ? "window" : "thread", qPrintable(jet.left(100)));
        });
    }

    // One case, three runs, its line; only the cases BENCH_CASI names when it is set.
    bool scritti = true;
    const QStringList scelti = qEnvironmentVariable("BENCH_CASI").split(u',', Qt::SkipEmptyParts);
    const auto vuole = [&scelti](const char* chiave) {
        return scelti.isEmpty() || scelti.contains(QLatin1String(chiave));
    };
    const auto caso = [&vuole](const char* chiave, const QString& nome, const std::function<void()>& lavoro) {
        if (!vuole(chiave))
            return;
        std::vector<double> peggiori;
        for (int i = 0; i < 3; ++i)
            peggiori.push_back(peggiorVuoto(lavoro));
        banco::riga(qPrintable(nome), "worst gaps", peggiori);
    };

    caso("completo", QStringLiteral("complete catalogue"), [] {
        generazione(consegne::catalogoQuerySQL(), consegne::catalogoQuerySQL2(), consegne::catalogoQuerySQL_Trans());
    });

    // The list is made from the complete catalogue's work table (a kept folder keeps it).
    const int voci = banco::preparaLista(PercorsoDB);
    caso("lista", QStringLiteral("personal list of %1 entries").arg(voci),
         [] { generazione(listapers::stampaQuerySQL(), listapers::stampaQuerySQL2(), QString()); });
    caso("etichette", QStringLiteral("key labels of %1 entries").arg(voci),
         [&scritti] { scritti = etichette() && scritti; });

    const ricerca::QueryStampa q = ricerca::queryPaese(paeseMaggiore());
    caso("paese", QStringLiteral("country print"), [&q] { generazione(q.QuerySQL, q.QuerySQL2, q.QuerySQL_Trans); });
    caso("guida", QStringLiteral("car guide"),
         [] { generazione(consegne::guidaAutoQuerySQL(), consegne::guidaAutoQuerySQL2(), QString()); });
    caso("cilindro", QStringLiteral("cylinder guide"),
         [] { generazione(consegne::guidaCilindroQuerySQL(), QString(), QString(), 2); });
    caso("transponder", QStringLiteral("transponder guide"),
         [] { generazione(QString(), QString(), consegne::guidaTransponderQuerySQL_Trans(), 0, true); });
    caso("accessori", QStringLiteral("accessories catalogue"),
         [&scritti] { scritti = catalogoAccessori(0, consegne::accessoriSQL()) && scritti; });
    const QString sqlMacchina = sqlCatalogoDuplicatrice(macchinaMaggiore());
    caso("macchina", QStringLiteral("one key-cutting machine"),
         [&] { scritti = catalogoAccessori(1, sqlMacchina) && scritti; });
    if (!scritti)
        return 1;

    // A hook number written while another program holds the catalogue, for as long as
    // the programs wait (10 s) would take three times; 2 s of it each.
    if (!vuole("blocco"))
        return 0;
    std::vector<double> blocco;
    for (int i = 0; i < 3; ++i) {
        auto d = db::Database::open(PercorsoDB).value();
        BloccoEsterno esterno(PercorsoDB);
        db::setOtherProgramLockWait(2000);
        if (!d || !esterno.attivo()) {
            std::fprintf(stderr, "no lock held\n");
            return 1;
        }
        // A wait that ran out makes the statements of the next second fail at once.
        QThread::msleep(1500);
        blocco.push_back(peggiorVuoto([&d] { d->execute(QStringLiteral("UPDATE LISTA SET CODICE = '77'")); }));
    }
    banco::riga("wait for another program's lock", "worst gaps", blocco);
    return 0;
}

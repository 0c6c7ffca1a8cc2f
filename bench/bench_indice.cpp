// The complete catalogue with its index on a 5,000-blank catalogue, in both print
// layouts (fitting brands; "CODE" with two firms), through the real PDF kit. Prints the
// run's time and what the index costs (filling INDICE and drawing its pages), as a
// share of the rest of the run. Usage: bench_indice [blanks] [rounds]

#include "core/modulomain.h"
#include "core/testi.h"
#include "core/ui/principale.h"
#include "generator/generazione.h"
#include "platform/engine.h"
#include "platform/pdfkit.h"
#include "support/fixture.h"
#include "support/scripted_seams.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

struct Misura {
    double run = 0;    // whole run, seconds
    double indice = 0; // INDICE filled and index pages drawn
    int pagine = 0;
    qint64 byte = 0;
};

Misura unGiro(qint16 tipo)
{
    generator::Generazione g(pdfkit::makeHaruPdfKit());
    g.NomePDF = QStringLiteral("CatalogoZT.PDF");
    g.QuerySQL = consegne::catalogoQuerySQL();
    g.QuerySQL2 = consegne::catalogoQuerySQL2();
    g.QuerySQL_Trans = consegne::catalogoQuerySQL_Trans();
    g.TipoStampa = tipo;
    if (tipo == 1)
        g.ImpostaColonne(true, {QStringLiteral("SILCA"), QStringLiteral("J M A")});
    Misura m;
    QElapsedTimer disegno;
    g.stadi.GeneraIndice = [&](generator::Generazione& gg) {
        disegno.start();
        generator::GeneraIndice(gg);
        m.indice += disegno.nsecsElapsed() / 1e9;
    };
    QElapsedTimer t;
    t.start();
    g.GeneraDocumento();
    m.run = t.nsecsElapsed() / 1e9;
    m.pagine = g.NumPagina - 1;
    m.byte = QFileInfo(g.PercorsoDocumento()).size();

    // The run fills INDICE with the shipped action query on a connection of its own;
    // it is timed here again on the same work table.
    auto db = db::Database::open(PercorsoDB).value();
    db->execute(QStringLiteral("DELETE FROM INDICE"));
    t.restart();
    db->execute(QStringLiteral("QAggProf_Indice"));
    const double riempimento = t.nsecsElapsed() / 1e9;
    m.indice += riempimento;
    return m;
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int profili = argc > 1 ? std::max(10, QString::fromLocal8Bit(argv[1]).toInt()) : 5000;
    const int giri = argc > 2 ? std::max(1, QString::fromLocal8Bit(argv[2]).toInt()) : 3;

    QTemporaryDir cartella;
    QElapsedTimer t;
    t.start();
    if (buildFixture(cartella, profili, true).isEmpty()) {
        std::fprintf(stderr, "bench_indice: no catalogue\n");
        return 1;
    }
    std::printf("catalogue of %d blanks with pictures built: %.1f s\n", profili, t.nsecsElapsed() / 1e9);
    QDir(cartella.path()).mkpath(QStringLiteral("STAMPE"));
    ImpostaPercorsi(cartella.path());
    TitoloIndice = TestoRisorsa(116);
    SeamsDiProva seams; // the finished document is handed to a recorder, not a viewer

    bool ok = true;
    for (qint16 tipo : {qint16(0), qint16(1)}) {
        Misura migliore;
        for (int i = 0; i < giri; ++i) {
            const Misura m = unGiro(tipo);
            if (i == 0 || m.run < migliore.run)
                migliore = m;
        }
        const double quota = migliore.indice / std::max(1e-9, migliore.run - migliore.indice) * 100;
        const char* nome = tipo == 0 ? "fitting brands" : "CODE + 2 firms";
        std::printf("complete catalogue (%s): %.2f s (goal none; %d pages, %.1f MB)\n", nome, migliore.run,
                    migliore.pagine, migliore.byte / 1e6);
        std::printf("index share (%s): %.1f %% (goal <= 20 %%; %.3f s)\n", nome, quota, migliore.indice);
        ok &= quota <= 20;
    }
    return ok ? 0 : 2;
}

// Stand-in for the work-table stage until the real one is built: it copies the print
// rows into RISRICERCA, sets their firm, counts the groups and opens the ordered rows,
// then puts every ordered row on the page NumPagina without measuring or arranging
// anything. The run, the pages and the index that follow stay in step with it.

#include "generator/generazione.h"

#include "core/modulomain.h"
#include "core/testi.h"

namespace generator {

namespace {

const char* const kOrdinate =
    "SELECT * FROM RISRICERCA WHERE (IDCATEGORIACAT > 0) AND (IDCATEGORIACAT <> 6) "
    "AND (IDDITTA <> 14) ORDER BY ORDINE, IDCATEGORIACAT, MARCA, ORDINEF, FRONTALE, PROFILO";

void copia(Generazione& g, db::Recordset& lavoro, const QString& sql, const char* colonnaMarca,
           bool saltaSenzaMarca)
{
    if (sql.isEmpty())
        return;
    auto rs = g.dbGenera->openRecordset(sql, db::dbOpenSnapshot);
    if (!rs)
        return;
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant marca = rs->value(QString::fromLatin1(colonnaMarca));
        if (!(saltaSenzaMarca && marca.toString().isEmpty()) && lavoro.addNew()) {
            const std::pair<const char*, QVariant> colonne[] = {
                {"IDPROFILO", rs->value(QStringLiteral("IDPROFILO"))},
                {"IDCATEGORIACAT", rs->value(QStringLiteral("IDCATEGORIACAT"))},
                {"CATEGORIACAT", rs->value(QStringLiteral("CATEGORIACAT") + QLatin1String(CodiceLingua))},
                {"PROFILO", rs->value(QStringLiteral("PROFILO"))},
                {"FRONTALE", rs->value(QStringLiteral("FRONTALE"))},
                {"BARRA", rs->value(QStringLiteral("BARRA"))},
                {"DIVISIONE", rs->value(QStringLiteral("DIVISIONI"))},
                {"POSIZIONE", rs->value(QStringLiteral("POSIZIONE"))},
                {"ORDINE", rs->value(QStringLiteral("ORDINE"))},
                {"ORDINEF", rs->value(QStringLiteral("ORDINEF"))},
                {"JPGPROFILO", rs->value(QStringLiteral("JPGPROFILO"))},
                {"MARCA", marca},
            };
            for (const auto& [nome, valore] : colonne)
                lavoro.setValue(QString::fromLatin1(nome), valore);
            if (!lavoro.update())
                lavoro.cancelUpdate();
        }
        g.PB1().passo();
        g.PB1().eventi();
    }
}

} // namespace

bool PreparaDatiCatalogo(Generazione& g)
{
    g.rsRisRicerca.reset();
    g.dbGenera = db::Database::open(PercorsoDB);
    if (!g.dbGenera)
        return false;
    g.dbGenera->execute(QStringLiteral("DELETE FROM RISRICERCA"));
    g.PB1().impostaMessaggio(TestoRisorsa(6));
    g.PB1().impostaMassimo(1);
    g.PB1().impostaValore(0);

    if (auto lavoro = g.dbGenera->openRecordset(QStringLiteral("RISRICERCA"), db::dbOpenTable)) {
        g.dbGenera->beginTrans();
        copia(g, *lavoro, g.QuerySQL, "MARCA", false);
        copia(g, *lavoro, g.QuerySQL2, "MARCAAUTO", true);
        g.dbGenera->commitTrans();
    }
    g.dbGenera->execute(QStringLiteral("QAggIDDITTA"));
    ContaRecord(g);

    g.rsRisRicerca = g.dbGenera->openRecordset(QString::fromLatin1(kOrdinate), db::dbOpenDynaset);
    if (!g.rsRisRicerca || g.rsRisRicerca->eof())
        return false;
    g.FineBlocchi = 1;
    g.UltimaPagina = g.NumPagina;
    for (; !g.rsRisRicerca->eof(); g.rsRisRicerca->moveNext()) {
        if (g.rsRisRicerca->edit()) {
            g.rsRisRicerca->setValue(QStringLiteral("PAG"), int(g.NumPagina));
            if (!g.rsRisRicerca->update())
                g.rsRisRicerca->cancelUpdate();
        }
    }
    g.rsRisRicerca->moveFirst();
    return true;
}

} // namespace generator

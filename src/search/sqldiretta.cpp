#include "search/sqldiretta.h"

#include "core/shippedqueries.h"
#include "core/testi.h"
#include "core/verificaquery.h"
#include "platform/engine.h"
#include "platform/engine_piano.h"
#include "platform/engine_text.h"
#include "search/forma.h"

#include <QRegularExpression>

namespace ricerca::diretta {

namespace {

bool g_abilitata = true;

bool haValore(const QVariant& v) { return v.isValid() && !v.isNull(); }

QString numero(const QVariant& v) { return QString::number(v.toLongLong()); }

// The publications as QRICERCA joins them, without its outer joins.
constexpr char Pubblicazioni[]
    = " FROM (QCATEGORIECAT INNER JOIN PUBBLICAZIONI ON (QCATEGORIECAT.IDCATEGORIACAT = PUBBLICAZIONI.IDCATEGORIACAT) "
      "AND (QCATEGORIECAT.IDPROFILO = PUBBLICAZIONI.IDPROFILO)) INNER JOIN QFRONTALI ON PUBBLICAZIONI.IDPROFILO = "
      "QFRONTALI.IDPROFILO";

// The same publications with their front pictures read from CORRISPONDENZE: the rows of
// the catalogue's own QFRONTALI for a profile that has a publication (one per front
// picture of the profile).
constexpr char PubblicazioniCorrispondenze[]
    = " FROM (QCATEGORIECAT INNER JOIN PUBBLICAZIONI ON (QCATEGORIECAT.IDCATEGORIACAT = PUBBLICAZIONI.IDCATEGORIACAT) "
      "AND (QCATEGORIECAT.IDPROFILO = PUBBLICAZIONI.IDPROFILO)) INNER JOIN CORRISPONDENZE ON PUBBLICAZIONI.IDPROFILO = "
      "CORRISPONDENZE.IDPROFILO";

// A vehicle application of the publication, as QRICERCA pairs them, meeting `condizioni`.
QString conVeicolo(const QString& condizioni)
{
    return QStringLiteral(" EXISTS (SELECT 1 FROM QAUTO WHERE (QAUTO.IDPROFILO = PUBBLICAZIONI.IDPROFILO) AND "
                          "(QAUTO.IDCATEGORIACAT = PUBBLICAZIONI.IDCATEGORIACAT)")
           + condizioni + QStringLiteral(") AND");
}

// A country of the profile, as QRICERCA pairs them, meeting `condizioni`.
QString conPaese(const QString& condizioni)
{
    return QStringLiteral(" EXISTS (SELECT 1 FROM QPAESI WHERE (QPAESI.IDPROFILO = QCATEGORIECAT.IDPROFILO)")
           + condizioni + QStringLiteral(") AND");
}

// The date read on each publication as it is scanned ("+": not through the index on
// DATAPUB). A date that keeps most of the catalogue, the usual case, read through that
// index visits the publications in the order of their dates and looks every other
// table up out of order: four times the work of reading them in their own order, where
// the dates a criterion leaves out cost a comparison each.
QString data(const QString& testo)
{
    if (const auto d = leggiData(testo))
        return QStringLiteral("(+PUBBLICAZIONI.DATAPUB >= ")
               + db::daySerialLiteral(db::toDaySerial(d->year(), d->month(), d->day())) + QStringLiteral(") AND");
    return {};
}

// A LIKE on `colonna` as a condition on the rows read: the LIKE itself and, for a
// pattern that starts with a literal, the range of the engine's text order that holds
// its matches, so that an index on the column narrows the reading. The typed text goes
// in between quotes as in the search's own statement. Taken before the grouping, a
// brand keeps the same groups: it is a column of the group.
QString primaDelGruppo(const QString& colonna, const QString& pattern)
{
    QString s = QStringLiteral(" (") + colonna + QStringLiteral(" LIKE ") + db::sqlText(pattern) + u')';
    if (const std::optional<db::text::LikeRange> r = db::text::likeRange(pattern)) {
        s += QStringLiteral(" AND (") + colonna + QStringLiteral(" >= ") + db::sqlText(r->lower) + u')';
        if (!r->upper.isEmpty())
            s += QStringLiteral(" AND (") + colonna + QStringLiteral(" < ") + db::sqlText(r->upper) + u')';
    }
    return s + QStringLiteral(" AND");
}

// A trailing "AND" goes, then a trailing "WHERE".
void rifila(QString& s)
{
    if (s.endsWith(QLatin1String("AND")))
        s.chop(3);
    if (s.endsWith(QLatin1String("WHERE")))
        s.chop(5);
}

} // namespace

void abilita(bool si) { g_abilitata = si; }
bool abilitata() { return g_abilitata; }

bool nellOrdineDelMotore(db::Database& db, const QString& query, const QString& colonna)
{
    const QString nome = QStringLiteral("[") + query + QStringLiteral("].[") + colonna + u']';
    const std::optional<QString> sql = db.translate(QStringLiteral("SELECT ") + nome + QStringLiteral(" FROM [") + query
                                                    + u']');
    // A query of several SELECTs takes its columns' order from the first and names the
    // origin of the last: it is not read further.
    static const QRegularExpression composta(QStringLiteral("\\b(UNION|INTERSECT|EXCEPT)\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (!sql || sql->contains(composta))
        return false;
    const std::optional<QVector<db::ColumnOrigin>> origini = db::columnOrigins(db, *sql);
    if (!origini || origini->size() != 1)
        return false;
    const db::ColumnOrigin& o = origini->first();
    // SQLite's rule for a column's kind of values: a declared type naming INT holds
    // numbers, else one naming CHAR, CLOB or TEXT holds texts.
    const QString tipo = o.declaredType.toUpper();
    const bool testo = !tipo.contains(QLatin1String("INT"))
                       && (tipo.contains(QLatin1String("CHAR")) || tipo.contains(QLatin1String("CLOB"))
                           || tipo.contains(QLatin1String("TEXT")));
    return !o.table.isEmpty() && testo && o.collation.compare(QLatin1String("JET"), Qt::CaseInsensitive) == 0;
}

bool sostituibile(db::Database& db, const QString& propria)
{
    if (!g_abilitata)
        return false;
    const std::optional<db::QueryDef> q = db.queryDef(QStringLiteral("QRICERCA"));
    if (!q || normalizzaQuery(q->sql) != QLatin1String(SqlQRICERCA))
        return false;
    // A typed brand or make is also looked for in the range of the engine's text order
    // that holds its matches: only a text column in that order keeps them all there. A
    // brand given as an expression (Trim(MARCHE.MARCA), MARCHE.MARCA & '') compares by
    // its bytes, and "alba" would find nothing.
    if (!nellOrdineDelMotore(db, QStringLiteral("QCATEGORIECAT"), QStringLiteral("MARCA"))
        || !nellOrdineDelMotore(db, QStringLiteral("QAUTO"), QStringLiteral("MARCAAUTO")))
        return false;
    // Prepared, never run: what the database would refuse of the search's own statement.
    // A prepared statement is kept by the connection and an EXPLAIN never looks at the
    // schema again, so the text names the schema's version: a structure changed since,
    // by any program, is prepared anew.
    const std::optional<QString> tradotta = db.translate(propria);
    const std::optional<QVariant> versione = db.nativeValue(QStringLiteral("PRAGMA schema_version"));
    return tradotta && versione && versione->isValid()
           && db.nativeValue(QStringLiteral("EXPLAIN /* schema %1 */ ").arg(versione->toLongLong()) + *tradotta)
                  .has_value();
}

QString sqlRicercaNormale(const CriteriSql& c, bool corrispondenze)
{
    const QString frontale = corrispondenze ? QStringLiteral("CORRISPONDENZE.FRONTALE")
                                            : QStringLiteral("QFRONTALI.FRONTALE");
    QString s = QStringLiteral("INSERT INTO RISRICERCA ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT ) "
                               "SELECT QCATEGORIECAT.PROFILO, QCATEGORIECAT.MARCA, ")
                + frontale + QStringLiteral(", QCATEGORIECAT.IDCATEGORIACAT")
                + QLatin1String(corrispondenze ? PubblicazioniCorrispondenze : Pubblicazioni)
                + QStringLiteral(" WHERE");
    if (c.categoriaAbilitata && haValore(c.idCategoria))
        s += QStringLiteral(" (QCATEGORIECAT.IDCATEGORIACAT = ") + numero(c.idCategoria) + QStringLiteral(") AND");
    if (c.vociMarcheAuto > 0 && c.testoMarcaAuto.toUpper() != QLatin1String(Tutte)) {
        QString veicolo = QStringLiteral(" AND (QAUTO.MARCAAUTO = ") + letterale(c.testoMarcaAuto) + u')';
        if (c.testoModello.toUpper() != QLatin1String(Tutti) && haValore(c.idModello))
            veicolo += QStringLiteral(" AND (QAUTO.IDMODAUTO = ") + numero(c.idModello) + u')';
        s += conVeicolo(veicolo);
    }
    if (c.novita)
        s += QStringLiteral(" (PUBBLICAZIONI.NOVITA = TRUE) AND");
    s += data(c.testoData);
    // The brand and the own code are columns of the group: their conditions hold for
    // each row of a group as for the group, so they are tested before the grouping, on
    // the rows read, and rows they refuse are never sorted.
    if (c.testoMarca.toUpper() != QLatin1String(Tutte))
        s += primaDelGruppo(QStringLiteral("QCATEGORIECAT.MARCA"), c.testoMarca);
    else
        s += QStringLiteral(" (NOT QCATEGORIECAT.MARCA IS NULL) AND"); // what LIKE '*' leaves out
    if (!c.codice.isEmpty()) {
        if (c.campoCompleto)
            s += QStringLiteral(" (QCATEGORIECAT.PROFILO = ") + letterale(c.codice) + QStringLiteral(") AND");
        else
            s += QStringLiteral(" (QCATEGORIECAT.PROFILO LIKE ")
                 + letteraleLike(c.codice, QStringLiteral("*"), QStringLiteral("*")) + QStringLiteral(") AND");
    }
    rifila(s);
    // Grouped in the order of the pages, the front picture last: the one sort that makes
    // the groups also gives their order. The front pictures of one code, brand and
    // category follow each other by their number, as the search's own grouping hands
    // them to its ordering.
    const QString ordine = QStringLiteral(" QCATEGORIECAT.IDCATEGORIACAT, QCATEGORIECAT.MARCA, QCATEGORIECAT.PROFILO, ")
                           + frontale;
    return s + QStringLiteral(" GROUP BY") + ordine + QStringLiteral(" ORDER BY") + ordine;
}

QString sqlRisultatoStampa(const CriteriStampaSql& c)
{
    const QString categoria = QStringLiteral("QCATEGORIECAT.CATEGORIACAT") + QLatin1String(CodiceLingua);
    const QString colonne = QStringLiteral("QCATEGORIECAT.IDPROFILO, QCATEGORIECAT.PROFILO, QCATEGORIECAT.MARCA, "
                                           "QFRONTALI.FRONTALE, QCATEGORIECAT.BARRA, QCATEGORIECAT.DIVISIONI, "
                                           "QCATEGORIECAT.IDCATEGORIACAT, QFRONTALI.POSIZIONE, QCATEGORIECAT.ORDINE, ")
                            + categoria + QStringLiteral(", QFRONTALI.ORDINEF, QFRONTALI.JPGPROFILO");
    QString s = QStringLiteral("SELECT ") + colonne + QLatin1String(Pubblicazioni) + QStringLiteral(" WHERE");
    if (c.categoriaAbilitata && haValore(c.idCategoria))
        s += QStringLiteral(" (QCATEGORIECAT.IDCATEGORIACAT = ") + numero(c.idCategoria) + QStringLiteral(") AND");
    // The make and the transponder hold on one vehicle application, as on one row of
    // QRICERCA.
    QString veicolo;
    if (c.testoMarcaAuto != QLatin1String(Tutte) && !c.testoMarcaAuto.isEmpty()) {
        veicolo += QStringLiteral(" AND") + primaDelGruppo(QStringLiteral("QAUTO.MARCAAUTO"), c.testoMarcaAuto);
        veicolo.chop(4); // its closing " AND"
    }
    if (c.transponder) {
        if (c.testoTransponder == QLatin1String(Tutti))
            veicolo += QStringLiteral(" AND (QAUTO.IDTRANSPONDER <> 1)");
        else if (haValore(c.idTransponder))
            veicolo += QStringLiteral(" AND (QAUTO.IDTRANSPONDER = ") + numero(c.idTransponder) + u')';
    }
    if (!veicolo.isEmpty())
        s += conVeicolo(veicolo);
    if (c.novita)
        s += QStringLiteral(" (PUBBLICAZIONI.NOVITA = TRUE) AND");
    if (c.testoPaese.toUpper() != QLatin1String(Tutti) && haValore(c.idPaese))
        s += conPaese(QStringLiteral(" AND (QPAESI.IDPAESE = ") + numero(c.idPaese) + u')');
    s += data(c.testoData);
    const bool tutte = c.testoMarca == QLatin1String(Tutte);
    if (!tutte)
        s += primaDelGruppo(QStringLiteral("QCATEGORIECAT.MARCA"), c.testoMarca);
    rifila(s);
    const QString marca = tutte ? QStringLiteral("'*'") : letteraleLike(c.testoMarca);
    s += QStringLiteral(" GROUP BY ") + colonne + QStringLiteral(" HAVING (QCATEGORIECAT.MARCA LIKE ") + marca
         + QStringLiteral(") AND (QCATEGORIECAT.PROFILO LIKE '**')")
         + QStringLiteral(" ORDER BY QCATEGORIECAT.IDCATEGORIACAT, QCATEGORIECAT.MARCA, QCATEGORIECAT.PROFILO ASC");
    return s;
}

std::unique_ptr<db::Recordset> apriRisultatoStampa(db::Database& db, const CriteriStampaSql& c, const QString& querySql)
{
    forma::inizia();
    std::unique_ptr<db::Recordset> rs;
    if (sostituibile(db, querySql) && (rs = db.openRecordset(sqlRisultatoStampa(c), db::dbOpenDynaset)))
        forma::nota(forma::Stampa);
    if (!rs) {
        forma::nota(forma::Propria);
        rs = db.openRecordset(querySql, db::dbOpenDynaset);
    }
    return rs;
}

QString sqlEliminaDuplicati()
{
    // The statement per group writes the row's texts as literals, a missing text as the
    // empty text; a Null number it cannot write, and that group keeps its duplicates (a
    // comparison with Null holds for no row). QDuplicati without an ID refuses this
    // statement, and the statement per group leaves every group. QDuplicati is read
    // once (it groups the whole work table), not once per row.
    return QStringLiteral("DELETE FROM RISRICERCA WHERE IDRISRICERCA IN (SELECT R.IDRISRICERCA FROM RISRICERCA AS R "
                          "INNER JOIN QDuplicati AS D ON (R.PROFILO = coalesce(D.PROFILO, '')) "
                          "AND (R.MARCA = coalesce(D.MARCA, '')) "
                          "AND (R.IDCATEGORIACAT = D.IDCATEGORIACAT) "
                          "WHERE R.IDRISRICERCA <> D.ID)");
}

bool comeSpedita(db::Database& db, const char* nome)
{
    const std::optional<db::QueryDef> q = db.queryDef(QLatin1String(nome));
    if (!q)
        return false;
    for (const QuerySpedita& spedita : QuerySpedite())
        if (spedita.nome == QLatin1String(nome))
            return normalizzaQuery(q->sql) == spedita.sql;
    return false;
}

bool frontaliDiretti(db::Database& db) { return g_abilitata && comeSpedita(db, "QFRONTALI"); }

bool risultatiNellOrdineDellaChiave(db::Database& db)
{
    // The rows were sorted on QCATEGORIECAT's columns as they were written; the pages sort
    // RISRICERCA's. Both are the same text columns, with the same text order, while the
    // two queries are the catalogue's own.
    return g_abilitata && comeSpedita(db, "QRISRICERCA") && comeSpedita(db, "QCATEGORIECAT");
}

QString sqlRisultatiNellOrdineDellaChiave()
{
    return QStringLiteral("SELECT IDRISRICERCA, PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, LISTA, SELEZIONATO "
                          "FROM QRISRICERCA ORDER BY IDRISRICERCA");
}

} // namespace ricerca::diretta

#include "search/comparativodiretto.h"

#include "platform/engine_piano.h"
#include "search/sqldiretta.h"
#include "search/sqlricerca.h"

#include <algorithm>

namespace ricerca::diretta {

namespace {

// The steps of EXPLAIN QUERY PLAN the check below knows.
const QString PuPerProfilo = QStringLiteral(
    "SEARCH PUBBLICAZIONI USING COVERING INDEX PUBBLICAZIONI$IDPROFILOIDCATEGORIACAT (IDPROFILO=?)");
const QString PuPerCategoria = QStringLiteral(
    "SEARCH PUBBLICAZIONI USING COVERING INDEX PUBBLICAZIONI$IDPROFILOIDCATEGORIACAT (IDPROFILO=? AND IDCATEGORIACAT=?)");
const QString PmPerProfilo = QStringLiteral(
    "SEARCH PROF_MARCHE USING INDEX PROF_MARCHE$IDPROFILOIDCATEGORIACAT (IDPROFILO=?)");
const QString PmPerCategoria = QStringLiteral(
    "SEARCH PROF_MARCHE USING INDEX PROF_MARCHE$IDPROFILOIDCATEGORIACAT (IDPROFILO=? AND IDCATEGORIACAT=?)");
const QString Profilo = QStringLiteral("SEARCH PROFILI USING INDEX PROFILI$PrimaryKey (IDPROFILO=?)");
const QString Marca = QStringLiteral("SEARCH MARCHE USING INDEX MARCHE$PrimaryKey (IDMARCA=?)");
const QString Categoria = QStringLiteral(
    "SEARCH CATEGORIECAT USING COVERING INDEX CATEGORIECAT$PrimaryKey (IDCATEGORIACAT=?)");
const QString Comparativi = QStringLiteral("SEARCH COMPARATIVI USING INDEX COMPARATIVI$IDPROFILO (IDPROFILO=?)");

// Whether the first steps of a plan are QFRONTALI grouped, and so sorted, by the front
// rows' numbers, then read in that order.
bool frontaliOrdinate(const QStringList& passi)
{
    // The grouping's own sort orders the rows by their number whichever table is read
    // first to find them.
    static const QList<QStringList> letture{
        {QStringLiteral("SCAN CORRISPONDENZE USING INDEX CORRISPONDENZE$PrimaryKey"),
         QStringLiteral("SEARCH PUBBLICAZIONI USING INDEX PUBBLICAZIONI$IDPROFILOIDCATEGORIACAT (IDPROFILO=?)")},
        {QStringLiteral("SCAN PUBBLICAZIONI"),
         QStringLiteral("SEARCH CORRISPONDENZE USING INDEX CORRISPONDENZE$IDPROFILO (IDPROFILO=?)")},
    };
    return passi.size() == 5 && passi.first() == QLatin1String("MATERIALIZE QFRONTALI")
           && letture.contains(passi.mid(1, 2)) && passi.at(3) == QLatin1String("USE TEMP B-TREE FOR GROUP BY")
           && passi.at(4) == QLatin1String("SCAN QFRONTALI");
}

// Whether the database's plan for an own statement of a partial competitor code hands
// out each entry first in the order the direct form writes them: the front rows by
// number, then each one's profile, its brands by category (the publications by category
// before them, or the brands read by category and the publication after them), each
// brand's name and category, and its competitor codes, each looked up by a key the
// steps before hold. The database chooses among such plans by the catalogue's
// statistics.
bool pianoAmmesso(const QStringList& piano)
{
    if (piano.size() != 12 || !frontaliOrdinate(piano.mid(0, 5)))
        return false;
    const QStringList resto = piano.mid(5);
    // Every other step looks a row up by a key the steps before it hold: one row for a
    // unique key (profile, brand, category), or rows in the order of the index read.
    for (const QString& passo : resto)
        if (passo != PuPerProfilo && passo != PuPerCategoria && passo != PmPerProfilo && passo != PmPerCategoria
            && passo != Profilo && passo != Marca && passo != Categoria && passo != Comparativi)
            return false;
    if (resto.count(Profilo) != 2 || resto.count(Marca) != 1 || resto.count(Categoria) != 1
        || resto.count(Comparativi) != 1)
        return false;
    // The brands come by category: the profile's publications by category first, then
    // the brands of each; or the profile's brands read by category, and the publication
    // in that category looked up after them.
    const qsizetype pu = resto.indexOf(PuPerProfilo);
    const qsizetype pm = resto.indexOf(PmPerCategoria);
    const qsizetype pm1 = resto.indexOf(PmPerProfilo);
    const qsizetype pu1 = resto.indexOf(PuPerCategoria);
    const bool perCategoria = pu >= 0 && pm > pu && pm1 < 0 && pu1 < 0;
    const bool perMarca = pm1 >= 0 && pu1 > pm1 && pu < 0 && pm < 0;
    return (perCategoria || perMarca) && resto.indexOf(Marca) > std::max(pm, pm1);
}

// Whether the database plans the own statement `propria` as pianoAmmesso takes.
bool pianificata(db::Database& db, const QString& propria)
{
    const std::optional<QString> tradotta = db.translate(propria);
    if (!tradotta)
        return false;
    const std::optional<QStringList> piano = db::queryPlan(db, *tradotta);
    return piano && pianoAmmesso(*piano);
}

// The published entries as the own statements join them (QCOMPARATIVI over
// QCATEGORIECAT and QFRONTALI), in the order every plan pianoAmmesso takes hands out each
// entry first: the front rows by their number (which the plan's grouping of QFRONTALI
// sorts by, each number once), then each one's publications by category with its
// profile (one: the key is unique), its brands in that category, each brand's name and
// the category. A loop of the plan that only repeats an entry (a second publication in
// the same category, a second competitor code) moves no entry's first row. The order is
// the statement's own: the database reads the tables in it and needs no sort.
constexpr char Voci[]
    = "INSERT INTO RISRICERCA ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT ) "
      "SELECT PR.PROFILO, MA.MARCA, CO.FRONTALE, CA.IDCATEGORIACAT "
      "FROM CORRISPONDENZE AS CO CROSS JOIN PUBBLICAZIONI AS PU ON PU.IDPROFILO = CO.IDPROFILO "
      "CROSS JOIN PROFILI AS PR ON PR.IDPROFILO = PU.IDPROFILO "
      "CROSS JOIN PROF_MARCHE AS PM ON (PM.IDPROFILO = PU.IDPROFILO) AND (PM.IDCATEGORIACAT = PU.IDCATEGORIACAT) "
      "CROSS JOIN MARCHE AS MA ON MA.IDMARCA = PM.IDMARCA "
      "CROSS JOIN CATEGORIECAT AS CA ON CA.IDCATEGORIACAT = PM.IDCATEGORIACAT WHERE ";

constexpr char Ordine[] = " ORDER BY CO.IDCORRISPONDENZA, CO.rowid, PU.IDCATEGORIACAT, PU.rowid, PR.rowid, PM.rowid, "
                          "MA.rowid, CA.rowid";

// A competitor code of the entry's profile, as QCOMPARATIVI pairs them.
constexpr char Comparativo[] = "SELECT 1 FROM COMPARATIVI AS C INNER JOIN PROFILI AS K "
                               "ON C.IDCOMPARATIVO = K.IDPROFILO WHERE C.IDPROFILO = PR.IDPROFILO";

} // namespace

bool comparativoSostituibile(db::Database& db)
{
    if (!abilitata())
        return false;
    for (const char* q : {"QCOMPARATIVI", "QCATEGORIECAT", "QFRONTALI", "QDuplicati"})
        if (!comeSpedita(db, q))
            return false;
    // The plan does not depend on the code typed (the pattern is a value to the engine's
    // LIKE): the own statements of an empty code stand for all.
    if (!pianificata(db, ricerca::sqlComparativoPerComparativo(QString(), false))
        || !pianificata(db, ricerca::sqlComparativoPerProfilo(QString(), false)))
        return false;
    const std::optional<QVariant> diverse = db.nativeValue(QStringLiteral(
        "SELECT EXISTS (SELECT 1 FROM PROFILI INNER JOIN PUBBLICAZIONI ON PUBBLICAZIONI.IDPROFILO = PROFILI.IDPROFILO "
        "WHERE PROFILI.PROFILO IS NULL) "
        "OR EXISTS (SELECT 1 FROM MARCHE WHERE MARCA IS NULL) "
        "OR EXISTS (SELECT 1 FROM CORRISPONDENZE GROUP BY IDCORRISPONDENZA "
        "HAVING (IDCORRISPONDENZA IS NULL) OR (count(*) > 1)) "
        "OR EXISTS (SELECT 1 FROM RISRICERCA)"));
    return diverse && diverse->isValid() && diverse->toLongLong() == 0;
}

QString sqlComparativoPerComparativo()
{
    // The pattern is tested once per code; the entries' profiles are looked up in the
    // list of those paired with a code that matches (the "+" keeps the list from
    // deciding the order the entries are read in).
    return QLatin1String(Voci)
           + QStringLiteral("+PR.IDPROFILO IN (SELECT C.IDPROFILO FROM PROFILI AS K CROSS JOIN COMPARATIVI AS C "
                            "ON C.IDCOMPARATIVO = K.IDPROFILO WHERE K.PROFILO LIKE ?1)")
           + QLatin1String(Ordine);
}

QString sqlComparativoPerProfilo()
{
    // An entry the first statement wrote would only be written again, and removed.
    return QLatin1String(Voci) + QStringLiteral("(PR.PROFILO LIKE ?1) AND EXISTS (") + QLatin1String(Comparativo)
           + QStringLiteral(") AND NOT EXISTS (") + QLatin1String(Comparativo)
           + QStringLiteral(" AND K.PROFILO LIKE ?1)") + QLatin1String(Ordine);
}

bool perProfiloVuota(db::Database& db, const QString& codice)
{
    if (codice.isEmpty() || codice.count(u'*') != codice.size())
        return false;
    const std::optional<QVariant> senzaCodice = db.nativeValue(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM PROFILI WHERE PROFILO IS NULL)"));
    return senzaCodice && senzaCodice->isValid() && !senzaCodice->isNull() && senzaCodice->toLongLong() == 0;
}

} // namespace ricerca::diretta

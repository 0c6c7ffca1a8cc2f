#include "search/comparativodiretto.h"

#include "platform/engine_piano.h"
#include "search/sqldiretta.h"
#include "search/sqlricerca.h"

#include <QSet>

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
// rows' numbers.
bool frontaliRaggruppate(const QStringList& passi)
{
    // The grouping's own sort orders the rows by their number whichever table is read
    // first to find them.
    static const QList<QStringList> letture{
        {QStringLiteral("SCAN CORRISPONDENZE USING INDEX CORRISPONDENZE$PrimaryKey"),
         QStringLiteral("SEARCH PUBBLICAZIONI USING INDEX PUBBLICAZIONI$IDPROFILOIDCATEGORIACAT (IDPROFILO=?)")},
        {QStringLiteral("SCAN PUBBLICAZIONI"),
         QStringLiteral("SEARCH CORRISPONDENZE USING INDEX CORRISPONDENZE$IDPROFILO (IDPROFILO=?)")},
    };
    return passi.size() == 4 && passi.first() == QLatin1String("MATERIALIZE QFRONTALI")
           && letture.contains(passi.mid(1, 2)) && passi.at(3) == QLatin1String("USE TEMP B-TREE FOR GROUP BY");
}

// QFRONTALI grouped by the front rows' numbers (frontaliRaggruppate), then read in that
// order.
bool frontaliOrdinate(const QStringList& passi)
{
    return passi.size() == 5 && frontaliRaggruppate(passi.mid(0, 4)) && passi.at(4) == QLatin1String("SCAN QFRONTALI");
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

// A whole code: the own statements' plans that find the code in PROFILI's index of
// codes (QFRONTALI grouped by the front rows' numbers first, then a loop per table,
// each a look-up by a key the loops before hold). A loop hands out the rows it finds in
// the order of the index it reads: what follows the key it looks up, then the rowid.
// So the rows of the whole statement come in the order of those orders, loop after
// loop; an order the direct form writes as its ORDER BY. The last kind of loop reads a
// profile's front rows in an index the database builds over QFRONTALI for the search:
// it holds each front row's profile and picture number, so they come by picture number,
// then in the grouping's order (by their number).
struct Ciclo {
    const char* passo;   // the plan's step
    const char* tabella; // which table it reads: "PROFILI" is the one not looked up by code
    const char* ordine;  // the order it hands its rows out in, with the table's alias for "%1"
};
constexpr Ciclo Cicli[] = {
    {"SEARCH PROFILI USING INDEX PROFILI$PROFILO (PROFILO=?)", "CODICE", "%1.rowid"},
    {"SEARCH PROFILI USING INDEX PROFILI$PrimaryKey (IDPROFILO=?)", "PROFILI", "%1.rowid"},
    {"SEARCH COMPARATIVI USING INDEX COMPARATIVI$IDCOMPARATIVO (IDCOMPARATIVO=?)", "C", "C.rowid"},
    {"SEARCH COMPARATIVI USING INDEX COMPARATIVI$IDPROFILO (IDPROFILO=?)", "C", "C.rowid"},
    {"SEARCH PUBBLICAZIONI USING COVERING INDEX PUBBLICAZIONI$IDPROFILOIDCATEGORIACAT (IDPROFILO=?)", "PU",
     "PU.IDCATEGORIACAT, PU.rowid"},
    {"SEARCH PUBBLICAZIONI USING COVERING INDEX PUBBLICAZIONI$IDPROFILOIDCATEGORIACAT (IDPROFILO=? AND "
     "IDCATEGORIACAT=?)",
     "PU", "PU.rowid"},
    {"SEARCH PROF_MARCHE USING INDEX PROF_MARCHE$IDPROFILOIDCATEGORIACAT (IDPROFILO=?)", "PM",
     "PM.IDCATEGORIACAT, PM.rowid"},
    {"SEARCH PROF_MARCHE USING INDEX PROF_MARCHE$IDPROFILOIDCATEGORIACAT (IDPROFILO=? AND IDCATEGORIACAT=?)", "PM",
     "PM.rowid"},
    {"SEARCH MARCHE USING INDEX MARCHE$PrimaryKey (IDMARCA=?)", "MA", "MA.rowid"},
    {"SEARCH CATEGORIECAT USING COVERING INDEX CATEGORIECAT$PrimaryKey (IDCATEGORIACAT=?)", "CA", "CA.rowid"},
    {"SEARCH QFRONTALI USING AUTOMATIC COVERING INDEX (IDPROFILO=?)", "CO", "CO.FRONTALE, CO.IDCORRISPONDENZA"},
};

// The order in which plan `piano` of an own statement of a whole code hands out its
// rows, as an ORDER BY of the direct form; empty when the plan is not one of those
// above. `perCodice`: the alias of the profile whose code is looked up (K, the
// competitor's, or PR, the entry's own); `altro`: the other one.
QString ordineDelPiano(const QStringList& piano, const QString& perCodice, const QString& altro)
{
    if (piano.size() != 12 || !frontaliRaggruppate(piano.mid(0, 4)))
        return {};
    QStringList ordini;
    QSet<QString> lette;
    for (qsizetype i = 4; i < piano.size(); ++i) {
        const Ciclo* ciclo = nullptr;
        for (const Ciclo& c : Cicli)
            if (piano.at(i) == QLatin1String(c.passo))
                ciclo = &c;
        if (!ciclo)
            return {};
        QString tabella = QLatin1String(ciclo->tabella);
        if (tabella == QLatin1String("CODICE"))
            tabella = perCodice;
        else if (tabella == QLatin1String("PROFILI"))
            tabella = altro;
        // The code is looked up first; each table is read once.
        if ((i == 4) != (tabella == perCodice) || lette.contains(tabella))
            return {};
        lette.insert(tabella);
        ordini << QString::fromLatin1(ciclo->ordine).arg(tabella);
    }
    return QStringLiteral(" ORDER BY ") + ordini.join(QStringLiteral(", "));
}

// The rows of the own statements of a whole code, joined as QCOMPARATIVI joins them,
// with the code of `perCodice` bound as ?1 (an order from ordineDelPiano to follow).
QString sqlIntero(const QString& perCodice)
{
    return QStringLiteral("INSERT INTO RISRICERCA ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT ) "
                          "SELECT PR.PROFILO, MA.MARCA, CO.FRONTALE, CA.IDCATEGORIACAT "
                          "FROM PROF_MARCHE AS PM, PROFILI AS PR, MARCHE AS MA, CATEGORIECAT AS CA, "
                          "PUBBLICAZIONI AS PU, CORRISPONDENZE AS CO, COMPARATIVI AS C, PROFILI AS K "
                          "WHERE (PM.IDPROFILO = PR.IDPROFILO) AND (PM.IDMARCA = MA.IDMARCA) "
                          "AND (PM.IDCATEGORIACAT = CA.IDCATEGORIACAT) AND (PR.IDPROFILO = PU.IDPROFILO) "
                          "AND (CA.IDCATEGORIACAT = PU.IDCATEGORIACAT) AND (PU.IDPROFILO = CO.IDPROFILO) "
                          "AND (PR.IDPROFILO = C.IDPROFILO) AND (C.IDCOMPARATIVO = K.IDPROFILO) AND (")
           + perCodice + QStringLiteral(".PROFILO = ?1)");
}

// The plan the database makes for the own statement `propria`.
std::optional<QStringList> piano(db::Database& db, const QString& propria)
{
    const std::optional<QString> tradotta = db.translate(propria);
    if (!tradotta)
        return std::nullopt;
    return db::queryPlan(db, *tradotta);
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

QString sqlFrontaliPerComparativo(bool completo)
{
    // The code is tested once per code; the entries' profiles are looked up in the list
    // of those paired with a code that matches (the "+" keeps the list from deciding the
    // order the entries are read in).
    return QLatin1String(Voci)
           + QStringLiteral("+PR.IDPROFILO IN (SELECT C.IDPROFILO FROM PROFILI AS K CROSS JOIN COMPARATIVI AS C "
                            "ON C.IDCOMPARATIVO = K.IDPROFILO WHERE K.PROFILO %1 ?1)")
                 .arg(completo ? QStringLiteral("=") : QStringLiteral("LIKE"))
           + QLatin1String(Ordine);
}

QString sqlFrontaliPerProfilo(bool completo)
{
    // An entry the first statement wrote would only be written again, and removed.
    const QString prova = completo ? QStringLiteral(" = ?1") : QStringLiteral(" LIKE ?1");
    return QLatin1String(Voci) + QStringLiteral("(PR.PROFILO") + prova + QStringLiteral(") AND EXISTS (")
           + QLatin1String(Comparativo) + QStringLiteral(") AND NOT EXISTS (") + QLatin1String(Comparativo)
           + QStringLiteral(" AND K.PROFILO") + prova + u')' + QLatin1String(Ordine);
}

} // namespace

FormaComparativo comparativoSostituibile(db::Database& db, const QString& codice, bool completo)
{
    if (!abilitata())
        return {};
    for (const char* q : {"QCOMPARATIVI", "QCATEGORIECAT", "QFRONTALI", "QDuplicati"})
        if (!comeSpedita(db, q))
            return {};
    // The plan of a pattern does not depend on the code typed (the pattern is a value to
    // the engine's LIKE): the own statements of an empty code stand for all. The
    // database may weigh a whole code when it plans an equality: the own statements of
    // that code.
    const QString propriaCodice = completo ? codice : QString();
    const std::optional<QStringList> perComparativo = piano(db, ricerca::sqlComparativoPerComparativo(propriaCodice,
                                                                                                      completo));
    const std::optional<QStringList> perProfilo = piano(db, ricerca::sqlComparativoPerProfilo(propriaCodice, completo));
    if (!perComparativo || !perProfilo)
        return {};
    FormaComparativo forma;
    if (pianoAmmesso(*perComparativo) && pianoAmmesso(*perProfilo)) {
        forma.perComparativo = sqlFrontaliPerComparativo(completo);
        forma.perProfilo = sqlFrontaliPerProfilo(completo);
    } else if (completo) {
        const QString primo = ordineDelPiano(*perComparativo, QStringLiteral("K"), QStringLiteral("PR"));
        const QString secondo = ordineDelPiano(*perProfilo, QStringLiteral("PR"), QStringLiteral("K"));
        if (primo.isEmpty() || secondo.isEmpty())
            return {};
        forma.perComparativo = sqlIntero(QStringLiteral("K")) + primo;
        forma.perProfilo = sqlIntero(QStringLiteral("PR")) + secondo;
    } else {
        return {};
    }
    const std::optional<QVariant> diverse = db.nativeValue(QStringLiteral(
        "SELECT EXISTS (SELECT 1 FROM PROFILI INNER JOIN PUBBLICAZIONI ON PUBBLICAZIONI.IDPROFILO = PROFILI.IDPROFILO "
        "WHERE PROFILI.PROFILO IS NULL) "
        "OR EXISTS (SELECT 1 FROM MARCHE WHERE MARCA IS NULL) "
        "OR EXISTS (SELECT 1 FROM CORRISPONDENZE GROUP BY IDCORRISPONDENZA "
        "HAVING (IDCORRISPONDENZA IS NULL) OR (count(*) > 1)) "
        "OR EXISTS (SELECT 1 FROM RISRICERCA)"));
    if (!diverse || !diverse->isValid() || diverse->toLongLong() != 0)
        return {};
    return forma;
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

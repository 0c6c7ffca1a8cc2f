/*
 * Builds the SQL text of the search and of the lists and panels around it; nothing here runs a
 * statement, so callers execute the text and read the rows. Typed or stored texts enter through
 * letterale or letteraleLike, keys as plain integers. The normal search is one INSERT into
 * RISRICERCA; the competitor search uses two INSERTs that share a builder, then a DELETE for each
 * group of duplicates. Two further functions write a vehicle's years for display.
 */
#include "search/sqlricerca.h"

#include "core/testi.h"
#include "platform/engine.h"

#include <QRegularExpression>
#include <QStringList>

namespace ricerca {

QString letterale(const QString& valore) { return db::sqlText(valore); }

// The wildcards are joined to the value before quoting, so they end up inside the literal: 12 with
// "*" on both sides gives '*12*', a match anywhere in the column.
QString letteraleLike(const QString& valore, const QString& prima, const QString& dopo)
{
    return db::sqlText(prima + valore + dopo);
}

// Day, month, year in that order; the two separators may differ. Text of another form gives
// nullopt, and the search then adds no date condition instead of failing.
std::optional<QDate> leggiData(const QString& testo)
{
    static const QRegularExpression forma(
        QStringLiteral("^\\s*(\\d{1,2})\\s*[/.\\- ]\\s*(\\d{1,2})\\s*[/.\\- ]\\s*(\\d{1,4})\\s*$"));
    const QRegularExpressionMatch m = forma.match(testo);
    if (!m.hasMatch())
        return std::nullopt;
    const int giorno = m.captured(1).toInt();
    const int mese = m.captured(2).toInt();
    const QString a = m.captured(3);
    int anno = a.toInt();
    // The number of digits typed decides, not the value: "29" gives 2029, "30" gives 1930 and "5"
    // gives 2005. Three or four digits are taken as written, from 100 up.
    if (a.size() <= 2)
        anno += anno < 30 ? 2000 : 1900;
    else if (anno < 100)
        return std::nullopt; // "099": no year the desktop would read
    const QDate d(anno, mese, giorno);
    // The pattern admits days and months that do not exist, such as 31/2; QDate refuses them here.
    if (!d.isValid())
        return std::nullopt;
    return d;
}

namespace {

bool haValore(const QVariant& v) { return v.isValid() && !v.isNull(); }

// A Null would come out as 0 and turn into a condition on key 0, so callers test haValore first.
QString numero(const QVariant& v) { return QString::number(v.toLongLong()); }

} // namespace

// The direct form of the same name in sqldiretta.cpp must give the same rows in the same order: a
// criterion changed here has to change there too.
QString sqlRicercaNormale(const CriteriSql& c)
{
    QString s = QStringLiteral("INSERT INTO RISRICERCA ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT ) "
                               "SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT FROM QRICERCA WHERE");
    if (c.categoriaAbilitata && haValore(c.idCategoria))
        s += QStringLiteral(" (IDCATEGORIACAT = ") + numero(c.idCategoria) + QStringLiteral(") AND");
    // With no makes in the list its text is no criterion. The model is looked at only under a
    // chosen make, so a model left over from before has no effect when the make is not a
    // condition.
    const bool marcaAuto = c.vociMarcheAuto > 0 && c.testoMarcaAuto.toUpper() != QLatin1String(Tutte);
    if (marcaAuto) {
        s += QStringLiteral(" (MARCAAUTO = ") + letterale(c.testoMarcaAuto) + QStringLiteral(") AND");
        if (c.testoModello.toUpper() != QLatin1String(Tutti) && haValore(c.idModello))
            s += QStringLiteral(" (IDMODAUTO = ") + numero(c.idModello) + QStringLiteral(") AND");
    }
    if (c.novita)
        s += QStringLiteral(" (NOVITA = TRUE) AND");
    if (const auto d = leggiData(c.testoData))
        s += QStringLiteral("(DATAPUB >= ") + db::daySerialLiteral(db::toDaySerial(d->year(), d->month(), d->day()))
             + QStringLiteral(") AND");
    // Each condition closes with AND, so the last one is cut here. With no condition the text
    // still ends in WHERE, which goes next; after a condition it ends in ") " and the second test
    // does not hold.
    if (s.endsWith(QLatin1String("AND")))
        s.chop(3);
    if (s.endsWith(QLatin1String("WHERE")))
        s.chop(5);
    // The typed brand is the whole pattern, with no wildcard added. This condition is present in
    // every case, which lets the code's condition below start with AND.
    const QString marca = c.testoMarca.toUpper() == QLatin1String(Tutte) ? QStringLiteral("'*'")
                                                                         : letteraleLike(c.testoMarca);
    // QRICERCA repeats a publication for its vehicles and countries; the grouping brings those
    // rows back to one. HAVING may test brand and code because both are grouped columns.
    s += QStringLiteral(" GROUP BY PROFILO, MARCA, FRONTALE, IDCATEGORIACAT HAVING (MARCA LIKE ") + marca
         + QStringLiteral(") ");
    if (!c.codice.isEmpty()) {
        if (c.campoCompleto)
            s += QStringLiteral(" AND (PROFILO = ") + letterale(c.codice) + u')';
        else
            s += QStringLiteral(" AND (PROFILO LIKE ")
                 + letteraleLike(c.codice, QStringLiteral("*"), QStringLiteral("*")) + u')';
    }
    s += QStringLiteral(" ORDER BY IDCATEGORIACAT, MARCA, PROFILO ASC");
    return s;
}

namespace {

// `colonna` goes into the text unquoted, so it must be a fixed column name, never typed text. Rows
// are not grouped here: repeats are inserted and left for sqlEliminaDuplicati.
QString comparativo(const QString& colonna, const QString& codice, bool completo)
{
    QString s = QStringLiteral("INSERT INTO RISRICERCA ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT ) "
                               "SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT FROM QCOMPARATIVI WHERE ");
    if (completo)
        return s + colonna + QStringLiteral(" = ") + letterale(codice);
    return s + colonna + QStringLiteral(" LIKE ") + letteraleLike(codice, QStringLiteral("*"), QStringLiteral("*"));
}

} // namespace

QString sqlComparativoPerComparativo(const QString& codice, bool completo)
{
    return comparativo(QStringLiteral("COMPARATIVO"), codice, completo);
}

QString sqlComparativoPerProfilo(const QString& codice, bool completo)
{
    return comparativo(QStringLiteral("PROFILO"), codice, completo);
}

// Keeps row `id` and deletes the others with its code, brand and category. The front picture is
// not compared: rows 4 and 9 that differ only in the picture are duplicates, and with id 4 row 9
// goes.
QString sqlEliminaDuplicati(const QVariant& id, const QString& profilo, const QString& marca,
                            const QVariant& idCategoria)
{
    // A Null id written as 0 would make "<> 0" true for the row to keep as well, and the whole
    // group would go. The empty text means there is nothing to run.
    if (!haValore(id) || !haValore(idCategoria))
        return {};
    return QStringLiteral("DELETE FROM RISRICERCA WHERE (IDRISRICERCA <> ") + numero(id)
           + QStringLiteral(") AND (PROFILO = ") + letterale(profilo) + QStringLiteral(") AND (MARCA = ")
           + letterale(marca) + QStringLiteral(") AND (IDCATEGORIACAT = ") + numero(idCategoria) + QStringLiteral(")");
}

// The language code completes the column's name, so whoever reads the result by name must add the
// same code.
QString sqlCategorie()
{
    return QStringLiteral("SELECT IDCATEGORIACAT, CATEGORIACAT") + QLatin1String(CodiceLingua)
           + QStringLiteral(" FROM CATEGORIECAT WHERE ( IDCATEGORIACAT <> 6 ) ORDER BY ORDINE ASC");
}

QString sqlMarche(qint64 idCategoria)
{
    return QStringLiteral("SELECT MARCA FROM QMARCHE WHERE IDCATEGORIACAT = ") + QString::number(idCategoria)
           + QStringLiteral(" GROUP BY MARCA");
}

QString sqlNomiAlternativi(qint64 idCategoria)
{
    return QStringLiteral("SELECT SOSTITUTIVO FROM QMARCHESOST WHERE (PRINCIPALE = FALSE) AND (IDCATEGORIACAT = ")
           + QString::number(idCategoria) + QStringLiteral(") GROUP BY SOSTITUTIVO");
}

QString sqlMarcheAuto(qint64 idCategoria)
{
    return QStringLiteral("SELECT MARCAAUTO FROM QAUTO WHERE IDCATEGORIACAT = ") + QString::number(idCategoria)
           + QStringLiteral(" GROUP BY MARCAAUTO ORDER BY MARCAAUTO ASC");
}

// Years are part of the group: one model name with two production periods gives two entries.
QString sqlModelli(const QString& marcaAuto, qint64 idCategoria)
{
    return QStringLiteral("SELECT IDMODAUTO, MODAUTO, ANNODA, ANNOA FROM QAUTO WHERE MARCAAUTO = ")
           + letterale(marcaAuto) + QStringLiteral(" AND IDCATEGORIACAT = ") + QString::number(idCategoria)
           + QStringLiteral(" GROUP BY IDMODAUTO, MODAUTO, ANNODA, ANNOA ORDER BY MODAUTO, ANNODA, ANNOA");
}

// Takes the last two characters without padding: 1997 gives "97", 2003 gives "03".
QString dueCifre(qint64 anno) { return QString::number(anno).right(2); }

namespace {

// A missing year and a stored 0 are the same to conAnni: no year to show.
qint64 annoOZero(const QVariant& v) { return haValore(v) ? v.toLongLong() : 0; }

// MODAUTO with its years: "(97 -> 03)", "(97 -> )", nothing; an end year alone reads
// "(-> 03)" so that it is never glued to the model's name.
QString conAnni(QString testo, const QVariant& annoDa, const QVariant& annoA)
{
    const qint64 da = annoOZero(annoDa);
    const qint64 a = annoOZero(annoA);
    if (da != 0) {
        testo += QStringLiteral(" (") + dueCifre(da) + QStringLiteral(" -> ");
        testo += a != 0 ? dueCifre(a) + u')' : QStringLiteral(")");
    } else if (a != 0) {
        testo += QStringLiteral(" (-> ") + dueCifre(a) + u')';
    }
    return testo;
}

} // namespace

QString testoModello(const QString& modello, const QVariant& annoDa, const QVariant& annoA)
{
    return conAnni(modello, annoDa, annoA);
}

QString rigaVeicolo(const QString& marca, const QString& modello, const QVariant& annoDa, const QVariant& annoA)
{
    return conAnni(marca + QStringLiteral(" - ") + modello, annoDa, annoA);
}

QString sqlDettaglio(const QString& profilo, qint64 idCategoria)
{
    const QString lingua = QLatin1String(CodiceLingua);
    return QStringLiteral("SELECT PROFILO, JPGPROFILO, CATEGORIACAT") + lingua
           + QStringLiteral(" , MARCA, FRONTALE, NOVITA FROM QDETTAGLIO WHERE IDCATEGORIACAT = ")
           + QString::number(idCategoria) + QStringLiteral(" GROUP BY PROFILO, JPGPROFILO, CATEGORIACAT") + lingua
           + QStringLiteral(" , MARCA, FRONTALE, NOVITA HAVING PROFILO = ") + letterale(profilo);
}

QString sqlGancio(const QString& profilo)
{
    return QStringLiteral("SELECT CODICE FROM LISTA WHERE PROFILO = ") + letterale(profilo);
}

// Grouped without the model's key, unlike sqlModelli, so models with equal make, name and years
// appear once.
QString sqlVeicoli(const QString& profilo, qint64 idCategoria)
{
    return QStringLiteral("SELECT MARCAAUTO,MODAUTO, ANNODA, ANNOA FROM QAUTO WHERE (PROFILO = ") + letterale(profilo)
           + QStringLiteral(") AND (IDCATEGORIACAT = ") + QString::number(idCategoria)
           + QStringLiteral(") GROUP BY MARCAAUTO,MODAUTO, ANNODA, ANNOA ORDER BY MARCAAUTO, MODAUTO, ANNODA ASC");
}

QString sqlDuplicatrici(const QString& profilo)
{
    return QStringLiteral("SELECT DISTINCT DUPLICATRICE FROM QDUPLICATRICI WHERE PROFILO = ") + letterale(profilo)
           + QStringLiteral(" ORDER BY DUPLICATRICE ASC");
}

// DUPLICATRICE is not among the grouped columns, so it is tested before the grouping; the brand is
// grouped and can wait for HAVING.
QString sqlControlloAccessori(const QString& profilo, const QString& duplicatrice, const QString& marca)
{
    return QStringLiteral("SELECT PROFILO, FRONTALE, IDMARCA, MARCA, IDMOD_SERR, MOD_SERR FROM QRicercaAccessori "
                          "WHERE (PROFILO = ")
           + letterale(profilo) + QStringLiteral(") AND (DUPLICATRICE =") + letterale(duplicatrice)
           + QStringLiteral(") GROUP BY PROFILO, FRONTALE, IDMARCA, MARCA, IDMOD_SERR, MOD_SERR HAVING MARCA = ")
           + letterale(marca);
}

// `marche` must hold at least one brand: the final chop removes two characters whatever they are,
// meant for the last OR. A brand repeated in the list only repeats a condition, and the grouping
// still returns it once.
QString sqlMarchePagina(const QStringList& marche)
{
    QString s = QStringLiteral("SELECT MARCA FROM QMARCHE WHERE");
    for (const QString& m : marche)
        s += QStringLiteral(" (MARCA =") + letterale(m) + QStringLiteral(") OR");
    s.chop(2);
    return s + QStringLiteral(" GROUP BY MARCA");
}

QString sqlMarcaNonTrovata(const QString& marca)
{
    return QStringLiteral("SELECT * FROM MARCHE WHERE MARCA = ") + letterale(marca);
}

// Looks up the pairs of QMARCHESOST in either direction. The inverse form renames MARCA to
// SOSTITUTIVO, so the caller reads the same two column names both ways.
QString sqlNomiMarca(const QString& marca, bool inverso, qint64 idCategoria)
{
    if (inverso)
        return QStringLiteral("SELECT MARCA AS SOSTITUTIVO, PRINCIPALE FROM QMARCHESOST WHERE SOSTITUTIVO = ")
               + letterale(marca) + QStringLiteral(" AND IDCATEGORIACAT = ") + QString::number(idCategoria)
               + QStringLiteral(" GROUP BY MARCA, PRINCIPALE ORDER BY MARCA ASC");
    return QStringLiteral("SELECT SOSTITUTIVO, PRINCIPALE FROM QMARCHESOST WHERE MARCA = ") + letterale(marca)
           + QStringLiteral(" AND IDCATEGORIACAT = ") + QString::number(idCategoria)
           + QStringLiteral(" GROUP BY SOSTITUTIVO, PRINCIPALE ORDER BY SOSTITUTIVO ASC");
}

QString sqlComparativi(const QString& profilo)
{
    return QStringLiteral("SELECT * FROM QZT_COMP WHERE PROFILO = ") + letterale(profilo)
           + QStringLiteral(" ORDER BY ORDINE");
}

} // namespace ricerca

/*
 * Assembles three SELECT texts from the print criteria. The optional conditions are collected once
 * and shared by both listings, while the brand is handled apart: in WHERE for the vehicle-make
 * text, in HAVING for the lock-brand one. Each condition ends in "AND", so trimming must come
 * after the last condition and before the GROUP BY tail.
 */
#include "search/querystampa.h"

#include "core/testi.h"
#include "platform/engine.h"
#include "search/sqlricerca.h"

namespace ricerca {

namespace {

bool haValore(const QVariant& v) { return v.isValid() && !v.isNull(); }

// Puts only an integer into the SQL text; a value that does not convert becomes 0.
QString numero(const QVariant& v) { return QString::number(v.toLongLong()); }

bool eVeicolo(qint64 id) { return id == 2 || id == 7 || id == 8; }

QString inizio(const char* marca)
{
    return QStringLiteral("SELECT IDPROFILO, PROFILO, ") + QLatin1String(marca)
           + QStringLiteral(", FRONTALE, BARRA, DIVISIONI, IDCATEGORIACAT, POSIZIONE, ORDINE, CATEGORIACAT")
           + QLatin1String(CodiceLingua) + QStringLiteral(", ORDINEF, JPGPROFILO FROM QRICERCA WHERE");
}

// Must name the same columns as inizio: a selected column left out here would be neither grouped
// nor aggregated, which SQL refuses. Grouping by all of them also folds equal rows into one.
QString gruppo(const char* marca)
{
    return QStringLiteral(" GROUP BY IDPROFILO, PROFILO, ") + QLatin1String(marca)
           + QStringLiteral(", FRONTALE, BARRA, DIVISIONI, IDCATEGORIACAT, POSIZIONE,  ORDINE, CATEGORIACAT")
           + QLatin1String(CodiceLingua) + QStringLiteral(", ORDINEF, JPGPROFILO");
}

// A trailing "AND" goes, then a trailing "WHERE": no condition is left dangling and a
// text without conditions has no WHERE part.
void rifila(QString& s)
{
    // The test looks at the very last letters, so a condition must end in AND with no space after
    // it.
    if (s.endsWith(QLatin1String("AND")))
        s.chop(3);
    if (s.endsWith(QLatin1String("WHERE")))
        s.chop(5);
}

} // namespace

QueryStampa CostruisciQueryStampa(const CriteriStampaSql& c)
{
    QueryStampa q;
    QString s1 = inizio("MARCA");
    QString s2 = inizio("MARCAAUTO");

    // The brand is a LIKE pattern: "*" for every brand, else the text as it stands, so
    // a name matches itself whatever its letters and a typed wildcard is a wildcard.
    const QString marca = c.testoMarca == QLatin1String(Tutte) ? QStringLiteral("'*'") : letteraleLike(c.testoMarca);
    // The brand is filtered here because MARCA is not among this text's grouped columns and so
    // cannot stand in its HAVING.
    s2 += QStringLiteral(" (MARCA LIKE ") + marca + QStringLiteral(") AND");

    QString condizioni;
    // Category 7 with novita alone yields " (IDCATEGORIACAT = 7) AND (NOVITA = TRUE) AND"; rifila
    // later takes off the last AND.
    if (c.categoriaAbilitata && haValore(c.idCategoria)) {
        condizioni += QStringLiteral(" (IDCATEGORIACAT = ") + numero(c.idCategoria) + QStringLiteral(") AND");
        q.categoriaVeicolo = eVeicolo(c.idCategoria.toLongLong());
    }
    if (c.testoMarcaAuto != QLatin1String(Tutte) && !c.testoMarcaAuto.isEmpty())
        condizioni += QStringLiteral(" (MARCAAUTO LIKE ") + letteraleLike(c.testoMarcaAuto) + QStringLiteral(") AND");
    if (c.transponder) {
        // A ticked box with neither the Tutti text nor an identifier adds no condition.
        if (c.testoTransponder == QLatin1String(Tutti))
            condizioni += QStringLiteral(" (IDTRANSPONDER <> 1) AND");
        else if (haValore(c.idTransponder))
            condizioni += QStringLiteral(" (IDTRANSPONDER = ") + numero(c.idTransponder) + QStringLiteral(") AND");
    }
    if (c.novita)
        condizioni += QStringLiteral(" (NOVITA = TRUE) AND");
    if (c.testoPaese.toUpper() != QLatin1String(Tutti) && haValore(c.idPaese))
        condizioni += QStringLiteral(" (IDPAESE = ") + numero(c.idPaese) + QStringLiteral(") AND");
    // A text that gives no date adds no filter. The piece needs no leading space, as its
    // parenthesis parts it from the WHERE or AND before it.
    if (const auto d = leggiData(c.testoData))
        condizioni += QStringLiteral("(DATAPUB >= ")
                      + db::daySerialLiteral(db::toDaySerial(d->year(), d->month(), d->day()))
                      + QStringLiteral(") AND");
    s1 += condizioni;
    s2 += condizioni;

    // Taken before the trimming: QuerySQL2 always ends in "AND" here.
    QString sT = s2 + QStringLiteral(" (IDTRANSPONDER <> 1)");
    rifila(s1);
    rifila(s2);

    // The pattern accepts any text, but Null satisfies no LIKE, so rows without a PROFILO drop
    // out.
    const QString codaAuto = gruppo("MARCAAUTO") + QStringLiteral(" HAVING (PROFILO LIKE '**')")
                             + QStringLiteral(" ORDER BY IDCATEGORIACAT, MARCAAUTO, PROFILO ASC");
    s2 += codaAuto;
    sT += codaAuto;
    s1 += gruppo("MARCA") + QStringLiteral(" HAVING (MARCA LIKE ") + marca + u')'
          + QStringLiteral(" AND (PROFILO LIKE '**')") + QStringLiteral(" ORDER BY IDCATEGORIACAT, MARCA, PROFILO ASC");

    q.QuerySQL = s1;
    q.QuerySQL2 = s2;
    q.QuerySQL_Trans = sT;
    return q;
}

QueryStampa perConsegna(const QueryStampa& q)
{
    QueryStampa c = q;
    // The flag is set only when an enabled category list held an identifier; with the list
    // disabled QuerySQL is handed over whatever the category.
    if (q.categoriaVeicolo)
        c.QuerySQL.clear();
    return c;
}

} // namespace ricerca

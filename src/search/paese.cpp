/*
 * Turns a chosen country into its print queries. The list is read from PAESI, the text and index
 * of the list box are resolved to a country number, and that number goes into three SQL texts over
 * QRICERCA. CodiceLingua is appended to the column name both when sorting and when reading, so the
 * two must keep the same suffix.
 */
#include "search/paese.h"
#include "search/traccia.h"

#include "core/testi.h"

namespace ricerca {

QString sqlPaesiCatalogo()
{
    return QStringLiteral("SELECT * FROM PAESI ORDER BY PAESE") + QLatin1String(CodiceLingua);
}

QVector<VocePaese> leggiPaesi(db::Database* d)
{
    QVector<VocePaese> out;
    if (!d)
        return out;
    auto rs = d->openRecordset(sqlPaesiCatalogo(), db::dbOpenDynaset);
    // A failed open returns the same empty vector as a null database; only the log tells them
    // apart.
    if (!rs) {
        qCInfo(lcSearch) << "the list of countries left unfilled:" << d->lastError();
        return out;
    }
    const QString colonna = QStringLiteral("PAESE") + QLatin1String(CodiceLingua);
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant nome = rs->value(colonna);
        if (nome.isNull())
            continue;
        out.push_back({nome.toString(), rs->value(QStringLiteral("IDPAESE"))});
    }
    rs->close();
    return out;
}

std::optional<qint64> paeseScelto(const QStringList& voci, const QVector<QVariant>& dati, int indice,
                                  const QString& testo)
{
    int i = -1;
    // The index counts only on an exact text match, which keeps the right one of two entries with
    // equal names; otherwise the first match in list order is taken.
    if (indice >= 0 && indice < voci.size() && voci[indice] == testo) {
        i = indice;
    } else {
        for (int k = 0; k < voci.size(); ++k) {
            if (voci[k].compare(testo, Qt::CaseInsensitive) == 0) {
                i = k;
                break;
            }
        }
    }
    // Covers both -1 (nothing found) and entry 0; the upper bound is needed because dati may be
    // shorter than voci.
    if (i <= 0 || i >= dati.size())
        return std::nullopt;
    const QVariant& id = dati[i];
    if (!id.isValid() || id.isNull())
        return std::nullopt;
    bool ok = false;
    const qint64 v = id.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

namespace {

QString selezione(const char* marca)
{
    return QStringLiteral("SELECT DISTINCT IDPROFILO, PROFILO, ") + QLatin1String(marca)
           + QStringLiteral(", FRONTALE, BARRA, DIVISIONI, IDCATEGORIACAT, POSIZIONE, ORDINE, CATEGORIACAT")
           + QLatin1String(CodiceLingua) + QStringLiteral(" , ORDINEF, JPGPROFILO FROM QRICERCA WHERE");
}

} // namespace

QueryStampa queryPaese(qint64 idPaese)
{
    const QString paese = QStringLiteral(" (IDPAESE = ") + QString::number(idPaese) + u')';
    // The outer parentheses hold the OR group together: AND binds tighter, so without them
    // categories 7 and 8 would come from every country.
    const QString veicoli = QStringLiteral(
        " AND ((IDCATEGORIACAT = 2) OR (IDCATEGORIACAT = 7) OR (IDCATEGORIACAT = 8))");
    QueryStampa q;
    q.QuerySQL = selezione("MARCA") + paese
                 + QStringLiteral(" AND (IDCATEGORIACAT <> 2) AND (IDCATEGORIACAT <> 7) AND (IDCATEGORIACAT <> 8)");
    q.QuerySQL2 = selezione("MARCAAUTO") + paese + veicoli;
    q.QuerySQL_Trans = q.QuerySQL2 + QStringLiteral(" AND (IDTRANSPONDER <> 1)");
    return q;
}

} // namespace ricerca

#include "search/risultati.h"

#include "core/modulomain.h"
#include "platform/files.h"

#include <cmath>

namespace ricerca {

namespace {

QString testo(const db::Recordset& rs, const char* colonna)
{
    return rs.value(QLatin1String(colonna)).toString();
}

void completaConteggio(db::Recordset& rs)
{
    if (!rs.eof() || !rs.bof()) {
        rs.moveLast();
        rs.moveFirst();
    }
}

} // namespace

std::unique_ptr<db::Recordset> apriRisultati(db::Database& db)
{
    auto rs = db.openRecordset(QLatin1String(SqlRisultati), db::dbOpenDynaset, db::dbInconsistent);
    if (rs)
        completaConteggio(*rs);
    return rs;
}

void rileggi(db::Recordset& risultati)
{
    risultati.requery();
    completaConteggio(risultati);
}

std::unique_ptr<db::Recordset> CercaProdotti(db::Database& db, const CriteriSql& criteri)
{
    // One transaction for the whole refill: the removal of duplicates is one statement
    // per group, and each would otherwise wait for the disk on its own. A statement the
    // database refuses is still skipped alone.
    const bool transazione = db.beginTrans();
    db.execute(QStringLiteral("DELETE FROM RISRICERCA"));
    if (!criteri.comparativo.isEmpty()) {
        db.execute(sqlComparativoPerComparativo(criteri.comparativo, criteri.campoCompleto));
        db.execute(sqlComparativoPerProfilo(criteri.comparativo, criteri.campoCompleto));
        if (auto dup = db.openRecordset(QStringLiteral("QDuplicati"), db::dbOpenDynaset)) {
            for (; !dup->eof(); dup->moveNext())
                db.execute(sqlEliminaDuplicati(dup->value(QStringLiteral("ID")), testo(*dup, "PROFILO"),
                                               testo(*dup, "MARCA"), dup->value(QStringLiteral("IDCATEGORIACAT"))));
            dup->close();
        }
    } else {
        db.execute(sqlRicercaNormale(criteri));
    }
    if (transazione && !db.commitTrans())
        db.rollback();
    return apriRisultati(db);
}

bool impostaSpunta(db::Recordset& risultati, qint64 idRisultato, bool spuntata)
{
    if (!risultati.findFirst(QStringLiteral("IDRISRICERCA = ") + QString::number(idRisultato)))
        return false;
    if (risultati.noMatch() || !risultati.edit())
        return false;
    if (!risultati.setValue(QStringLiteral("SELEZIONATO"), spuntata) || !risultati.update()) {
        risultati.cancelUpdate();
        return false;
    }
    return true;
}

void spuntaTutti(db::Database& db, db::Recordset& risultati, bool spuntati)
{
    db.execute(spuntati ? QStringLiteral("UPDATE RISRICERCA SET SELEZIONATO = 1")
                        : QStringLiteral("UPDATE RISRICERCA SET SELEZIONATO = 0"));
    rileggi(risultati);
}

void aggiungiALista(db::Database& db, db::Recordset& risultati)
{
    db.execute(QStringLiteral("QAGGLISTA"));
    rileggi(risultati);
}

int numeroPagine(int righe)
{
    return righe % RisultatiPerPagina == 0 ? righe / RisultatiPerPagina : righe / RisultatiPerPagina + 1;
}

QString contatore(int pagina, int righe)
{
    return QString::number(pagina + 1) + QStringLiteral(" / ") + QString::number(numeroPagine(righe));
}

QVector<int> inizioColonne(int n, int inizioBanda)
{
    QVector<int> x;
    if (n <= 0)
        return x;
    const int g = int(std::nearbyint((7500.0 - n * 1300.0) / (n + 1)));
    for (int i = 0; i < n; ++i)
        x.push_back(inizioBanda + g + i * (1300 + g));
    return x;
}

Pagina leggiPagina(db::Recordset& rs, int pagina, int righe)
{
    Pagina p;
    const int salto = pagina * RisultatiPerPagina;
    rs.moveFirst();
    rs.move(salto > righe ? righe : salto);
    p.contatore = contatore(pagina, righe);
    QStringList marche;
    while (!rs.eof() && p.risultati.size() < RisultatiPerPagina) {
        Risultato r;
        const QVariant id = rs.value(QStringLiteral("IDRISRICERCA"));
        r.id = id.isNull() ? 0 : id.toLongLong();
        r.profilo = testo(rs, "PROFILO");
        r.marca = testo(rs, "MARCA");
        r.frontale = rs.value(QStringLiteral("FRONTALE"));
        r.idCategoria = rs.value(QStringLiteral("IDCATEGORIACAT")).toLongLong();
        r.inLista = !rs.value(QStringLiteral("LISTA")).isNull();
        r.selezionato = rs.value(QStringLiteral("SELEZIONATO")).toBool();
        marche << r.marca;
        p.risultati.push_back(r);
        rs.moveNext();
    }
    p.sqlMarche = sqlMarchePagina(marche);
    p.avanti = (pagina + 1) * RisultatiPerPagina < righe;
    p.indietro = pagina >= 1;
    return p;
}

QString fileMiniatura(const QVariant& frontale)
{
    if (!frontale.isValid() || frontale.isNull())
        return QString();
    return files::fileIn(PercorsoThumb, frontale.toString() + QStringLiteral(".JPG"));
}

QString fileVuoto() { return files::fileIn(PercorsoThumb, QStringLiteral("blank.JPG")); }

} // namespace ricerca

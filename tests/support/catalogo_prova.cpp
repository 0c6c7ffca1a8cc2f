#include "support/catalogo_prova.h"

#include "core/schema.h"
#include "core/shippedqueries.h"

#include <algorithm>

namespace prova {

namespace {

// The result is false in every case, so a caller can report and leave in a single return. Call it
// right after the failing step, while lastError() still speaks of that step.
bool fallito(db::Database& db, QString* err, const QString& cosa)
{
    if (err)
        *err = cosa + QStringLiteral(": ") + db.lastError();
    return false;
}

} // namespace

bool creaStruttura(db::Database& db, const QStringList& senzaQuery, QString* err)
{
    // A misspelt name would leave the real query in place under the stand-in's name.
    for (const QString& nome : senzaQuery) {
        const auto& q = QuerySpedite();
        // Case is ignored here as in the skip further down, so a name accepted here does leave its
        // query out.
        if (std::none_of(q.begin(), q.end(),
                         [&](const QuerySpedita& s) { return s.nome.compare(nome, Qt::CaseInsensitive) == 0; })) {
            if (err)
                *err = QStringLiteral("no shipped query is called %1").arg(nome);
            return false;
        }
    }
    // One transaction: each definition stored in autocommit costs a disk flush.
    if (!db.beginTrans())
        return fallito(db, err, QStringLiteral("begin"));
    QString motivo;
    const auto tabelle = schema::CreaTabelle(db);
    bool ok = tabelle.ok();
    if (!ok)
        motivo = tabelle.fault().text;
    for (const QuerySpedita& q : QuerySpedite()) {
        if (!ok)
            break;
        if (senzaQuery.contains(q.nome, Qt::CaseInsensitive))
            continue;
        if (!db.createQueryDef(q.nome, q.sql)) {
            motivo = QStringLiteral("query %1: %2").arg(q.nome, db.lastError());
            ok = false;
        }
    }
    if (!ok) {
        // motivo was filled at the failing step, so the rollback cannot disturb the reason
        // reported.
        db.rollback();
        if (err)
            *err = motivo;
        return false;
    }
    if (!db.commitTrans())
        return fallito(db, err, QStringLiteral("commit"));
    return true;
}

std::unique_ptr<db::Database> nuovoCatalogo(const QString& percorso, const QStringList& senzaQuery, QString* err)
{
    auto creato = db::Database::create(percorso);
    if (!creato.ok()) {
        if (err)
            *err = creato.fault().text;
        return nullptr;
    }
    auto db = std::move(creato).value();
    if (!creaStruttura(*db, senzaQuery, err))
        return nullptr;
    return db;
}

QVector<db::FieldDef> campi(const QString& elenco)
{
    struct Tipo {
        QChar lettera;
        int tipo;
        int attributi;
    };
    // C and L are both dbLong; only the auto-increment attribute sets them apart.
    static const Tipo tipi[] = {{u'C', db::dbLong, db::dbAutoIncrField},
                                {u'L', db::dbLong, 0},
                                {u'I', db::dbInteger, 0},
                                {u'R', db::dbDouble, 0},
                                {u'B', db::dbBoolean, 0},
                                {u'D', db::dbDate, 0}};
    QVector<db::FieldDef> r;
    for (const QString& voce : elenco.split(u' ', Qt::SkipEmptyParts)) {
        db::FieldDef f;
        f.name = voce.section(u':', 0, 0);
        const QString tipo = voce.section(u':', 1);
        // The first letter picks the type, case-sensitively, and one not in the table means text.
        // "NOTE:T50" gives text of size 50; "NOTE:T" or a bare "NOTE" gives size 255.
        const auto t = std::find_if(std::begin(tipi), std::end(tipi),
                                    [&](const Tipo& x) { return tipo.startsWith(x.lettera); });
        if (t != std::end(tipi)) {
            f.type = t->tipo;
            f.attributes = t->attributi;
        } else {
            f.type = db::dbText;
            f.size = tipo.size() > 1 ? tipo.mid(1).toInt() : 255;
            f.allowZeroLength = true;
        }
        r.push_back(f);
    }
    return r;
}

bool creaTabella(db::Database& db, const QString& nome, const QString& colonne, QString* err)
{
    db::TableDef t;
    t.name = nome;
    t.fields = campi(colonne);
    return db.createTable(t) || fallito(db, err, QStringLiteral("table %1").arg(nome));
}

} // namespace prova

#include "support/catalogo_prova.h"

#include "core/schema.h"
#include "core/shippedqueries.h"

#include <algorithm>

namespace prova {

namespace {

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
    bool ok = schema::CreaTabelle(db, &motivo);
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
    auto db = db::Database::create(percorso, err);
    if (!db || !creaStruttura(*db, senzaQuery, err))
        return nullptr;
    return db;
}

QVector<db::FieldDef> campi(const QString& elenco)
{
    QVector<db::FieldDef> r;
    for (const QString& voce : elenco.split(u' ', Qt::SkipEmptyParts)) {
        db::FieldDef f;
        f.name = voce.section(u':', 0, 0);
        const QString tipo = voce.section(u':', 1);
        switch (tipo.isEmpty() ? u'T' : tipo.at(0).unicode()) {
        case u'C':
            f.type = db::dbLong;
            f.attributes = db::dbAutoIncrField;
            break;
        case u'L':
            f.type = db::dbLong;
            break;
        case u'I':
            f.type = db::dbInteger;
            break;
        case u'R':
            f.type = db::dbDouble;
            break;
        case u'B':
            f.type = db::dbBoolean;
            break;
        case u'D':
            f.type = db::dbDate;
            break;
        default:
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

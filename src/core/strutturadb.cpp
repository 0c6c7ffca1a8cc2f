#include "core/strutturadb.h"
#include "core/traccia.h"

#include <QDir>
#include <QVector>

#include <optional>

namespace {

bool haFlagZeroLength(int tipo) { return tipo == db::dbText || tipo == db::dbMemo; }

// What a new field receives from the template: name, type and size. Nothing else
// (no required flag, no counter attribute: a counter arrives as a plain long).
db::FieldDef nuovoCampo(const db::FieldDef& campoModello)
{
    db::FieldDef f;
    f.name = campoModello.name;
    f.type = campoModello.type;
    f.size = campoModello.size;
    return f;
}

// A definition of the database at `percorso` that could not be read: the engine's
// fault, its kind kept, in words that name the file.
db::Fault illeggibile(const db::Database& d, const QString& percorso)
{
    const db::Fault f = d.lastFault();
    return f.wrapped(
        QStringLiteral("Cannot read the structure of '%1': %2").arg(QDir::toNativeSeparators(percorso), f.text));
}

// Everything the merge needs of the template, read whole before the target is touched:
// compared against part of the template, the target would lose every field of the part
// that is missing.
struct Modello {
    QVector<db::TableDef> tabelle; // ordinary tables, in collection order
    QVector<db::QueryDef> query;   // in collection order
};

db::Esito<Modello> leggiModello(const db::Database& dbModello, const QString& percorso, bool conQuery)
{
    Modello m;
    const std::optional<QStringList> tabelle = dbModello.tableNames();
    if (!tabelle)
        return illeggibile(dbModello, percorso);
    for (const QString& nome : *tabelle) {
        const std::optional<db::TableDef> def = dbModello.tableDef(nome);
        if (!def)
            return illeggibile(dbModello, percorso);
        if (def->attributes != 0)
            continue;
        // The engine keeps no table without a field: its definition is not whole.
        if (def->fields.isEmpty())
            return db::Fault::said(QStringLiteral("Cannot read the structure of '%1': the table '%2' has no fields")
                                       .arg(QDir::toNativeSeparators(percorso), def->name),
                                   db::ErrorKind::Damaged);
        m.tabelle.append(*def);
    }
    if (!conQuery)
        return m;
    const std::optional<QStringList> query = dbModello.queryNames();
    if (!query)
        return illeggibile(dbModello, percorso);
    for (const QString& nome : *query) {
        const std::optional<db::QueryDef> q = dbModello.queryDef(nome);
        if (!q)
            return illeggibile(dbModello, percorso);
        m.query.append(*q);
    }
    return m;
}

// The target's definitions the merge is about to compare, read before any change: a
// table of the template is either there or truly missing, and the query list can be
// read when it is to be replaced.
db::Esito<void> leggiDest(const db::Database& dest, const QString& percorso, const Modello& modello, bool conQuery)
{
    for (const db::TableDef& tabModello : modello.tabelle)
        if (!dest.tableDef(tabModello.name) && dest.lastFault().kind != db::ErrorKind::Missing)
            return illeggibile(dest, percorso);
    if (conQuery && !dest.queryNames())
        return illeggibile(dest, percorso);
    return {};
}

void creaTabella(db::Database& dest, const db::TableDef& tabModello, bool& riuscito)
{
    db::TableDef nuova;
    nuova.name = tabModello.name;
    nuova.attributes = tabModello.attributes;
    for (const db::FieldDef& campoModello : tabModello.fields) {
        nuova.fields.append(nuovoCampo(campoModello));
        CopiaProprietaCampo(campoModello, nuova.fields.last());
    }
    // Empty, without indexes; a failure leaves it missing.
    if (!dest.createTable(nuova)) {
        qCInfo(lcCore) << "a table not created:" << nuova.name << ":" << dest.lastError();
        riuscito = false;
    }
}

void allineaCampi(db::Database& dest, const db::TableDef& tabModello, const QString& nomeDest, bool& riuscito)
{
    // The template's fields, in the template's order.
    for (const db::FieldDef& campoModello : tabModello.fields) {
        const std::optional<db::TableDef> tabDest = dest.tableDef(nomeDest);
        if (!tabDest) {
            qCInfo(lcCore) << "the fields of a table not aligned: its definition cannot be read" << nomeDest << ":"
                           << dest.lastError();
            riuscito = false;
            return;
        }
        if (const db::FieldDef* campoDest = tabDest->field(campoModello.name)) {
            // Same name: type and size stay the target's own.
            CopiaProprietaCampo(campoModello, dest, nomeDest, *campoDest);
            continue;
        }
        if (!dest.appendField(nomeDest, nuovoCampo(campoModello))) {
            qCInfo(lcCore) << "a field not added:" << nomeDest << campoModello.name << ":" << dest.lastError();
            riuscito = false;
            continue;
        }
        // The field just appended, read back as stored. A failed append must not
        // hand the flag on to whatever field happens to be last.
        const std::optional<db::TableDef> dopo = dest.tableDef(nomeDest);
        if (!dopo)
            continue;
        if (const db::FieldDef* aggiunto = dopo->field(campoModello.name))
            CopiaProprietaCampo(campoModello, dest, nomeDest, *aggiunto);
    }

    // The target's surplus fields. After each deletion the definition is read afresh
    // and the position stays: the next field has moved into it. A field the engine
    // refuses to delete stays, and the walk moves past it.
    std::optional<db::TableDef> tabDest = dest.tableDef(nomeDest);
    int pos = 0;
    while (pos < (tabDest ? tabDest->fields.size() : 0)) {
        const db::FieldDef campoDest = tabDest->fields.at(pos);
        if (tabModello.fieldIndex(campoDest.name) >= 0) {
            ++pos;
            continue;
        }
        if (tabDest->index(campoDest.name))
            dest.deleteIndex(nomeDest, tabDest->index(campoDest.name)->name);
        const int prima = tabDest->fields.size();
        const bool tolto = dest.deleteField(nomeDest, campoDest.name);
        tabDest = dest.tableDef(nomeDest);
        if (!tolto || (tabDest && tabDest->fields.size() >= prima)) {
            qCInfo(lcCore) << "a field the template lacks kept:" << nomeDest << campoDest.name << ":"
                           << dest.lastError();
            ++pos; // a field the engine keeps is tolerated: nothing the template needs is missing
        }
    }
    if (!tabDest) {
        qCInfo(lcCore) << "the surplus fields of a table not walked: its definition cannot be read" << nomeDest << ":"
                       << dest.lastError();
        riuscito = false;
    }
}

void sostituisciQuery(db::Database& dest, const QVector<db::QueryDef>& queryModello, bool& riuscito)
{
    // Delete the first query of the collection until none is left; one that cannot be
    // deleted stays, and the loop goes on with the one after it. A list that cannot be
    // read again ends the deletions (the template's queries are still created where
    // their names are free).
    int resistenti = 0;
    std::optional<QStringList> nomi = dest.queryNames();
    while (nomi && resistenti < nomi->size()) {
        const int prima = int(nomi->size());
        const QString nome = nomi->at(resistenti);
        const bool tolta = dest.deleteQueryDef(nome);
        const db::Fault perche = dest.lastFault();
        nomi = dest.queryNames();
        if (nomi && (!tolta || nomi->size() >= prima)) {
            qCInfo(lcCore) << "a query not deleted:" << nome << ":" << perche;
            ++resistenti; // tolerated, as a field the engine keeps
        }
    }
    if (!nomi) {
        qCInfo(lcCore) << "the target's queries not all deleted: their list cannot be read:" << dest.lastError();
        riuscito = false;
    }
    for (const db::QueryDef& q : queryModello)
        if (!dest.createQueryDef(q.name, q.sql)) { // a failure leaves it missing
            qCInfo(lcCore) << "a query not created:" << q.name << ":" << dest.lastError();
            riuscito = false;
        }
}

} // namespace

void CopiaProprietaCampo(const db::FieldDef& campoModello, db::FieldDef& campoDest)
{
    if (campoModello.type != campoDest.type || !haFlagZeroLength(campoDest.type))
        return;
    campoDest.allowZeroLength = campoModello.allowZeroLength;
}

void CopiaProprietaCampo(const db::FieldDef& campoModello, db::Database& dbDest, const QString& tabellaDest,
                         const db::FieldDef& campoDest)
{
    if (campoModello.type != campoDest.type)
        return;
    // Setting the value the field already has would change nothing.
    if (campoModello.allowZeroLength == campoDest.allowZeroLength)
        return;
    // Fails for types without the flag; that step is simply skipped.
    if (!dbDest.setAllowZeroLength(tabellaDest, campoDest.name, campoModello.allowZeroLength))
        qCInfo(lcCore) << "the zero-length flag of a field left as it was:" << tabellaDest << campoDest.name << ":"
                       << dbDest.lastError();
}

db::Esito<void> AggiornaStrutturaDB(const QString& templatePath, const QString& targetPath, bool ImportQuery,
                                    bool ImportTable, bool* ogniPasso)
{
    Q_UNUSED(ImportTable); // accepted for the updater's manifest; has no effect
    if (ogniPasso)
        *ogniPasso = false;

    db::Esito<std::unique_ptr<db::Database>> apertoModello = db::Database::open(templatePath);
    if (!apertoModello.ok())
        return apertoModello.fault();
    std::unique_ptr<db::Database> dbModello = std::move(apertoModello).value();
    db::Esito<std::unique_ptr<db::Database>> apertoDest = db::Database::open(targetPath);
    if (!apertoDest.ok()) {
        dbModello->close();
        return apertoDest.fault();
    }
    std::unique_ptr<db::Database> dbDest = std::move(apertoDest).value();

    const db::Esito<Modello> letto = leggiModello(*dbModello, templatePath, ImportQuery);
    dbModello->close();
    db::Fault guasto = letto.fault();
    if (guasto.none())
        guasto = leggiDest(*dbDest, targetPath, letto.value(), ImportQuery).fault();
    if (!guasto.none()) {
        qCInfo(lcCore) << "a structure merge not made:" << guasto;
        dbDest->close();
        return guasto;
    }
    const Modello& modello = letto.value();

    bool riuscito = true;
    for (const db::TableDef& tabModello : modello.tabelle) {
        const std::optional<db::TableDef> tabDest = dbDest->tableDef(tabModello.name);
        if (tabDest) {
            allineaCampi(*dbDest, tabModello, tabDest->name, riuscito);
        } else if (dbDest->lastFault().kind == db::ErrorKind::Missing) {
            creaTabella(*dbDest, tabModello, riuscito);
        } else {
            qCInfo(lcCore) << "a table not compared: its definition in the target cannot be read" << tabModello.name
                           << ":" << dbDest->lastError();
            riuscito = false;
        }
    }

    if (ImportQuery)
        sostituisciQuery(*dbDest, modello.query, riuscito);

    dbDest->close();
    if (ogniPasso)
        *ogniPasso = riuscito;
    return {};
}

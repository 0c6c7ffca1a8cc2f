#include "core/strutturadb.h"
#include "core/traccia.h"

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

// Everything the merge needs of the template, read before the target is touched, so
// that a template that turns out unreadable half-way cannot cost the target anything.
struct Modello {
    QVector<db::TableDef> tabelle; // ordinary tables, in collection order
    QVector<db::QueryDef> query;   // in collection order
    bool queryLette = true;        // false when a listed query could not be read
};

Modello leggiModello(const db::Database& dbModello)
{
    Modello m;
    const QStringList tabelle = dbModello.tableNames().value_or(QStringList());
    for (const QString& nome : tabelle) {
        const std::optional<db::TableDef> def = dbModello.tableDef(nome);
        // An unreadable definition is passed over like a system table: comparing the
        // target against nothing would drop every one of its fields.
        if (!def)
            qCInfo(lcCore) << "a table of the template passed over: its definition cannot be read" << nome << ":"
                           << dbModello.lastError();
        if (!def || def->attributes != 0)
            continue;
        m.tabelle.append(*def);
    }
    const std::optional<QStringList> query = dbModello.queryNames();
    if (!query)
        m.queryLette = false;
    for (const QString& nome : query.value_or(QStringList())) {
        const std::optional<db::QueryDef> q = dbModello.queryDef(nome);
        if (!q) {
            qCInfo(lcCore) << "the template's queries passed over: one cannot be read" << nome << ":"
                           << dbModello.lastError();
            m.queryLette = false;
            break;
        }
        m.query.append(*q);
    }
    return m;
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
    while (tabDest && pos < tabDest->fields.size()) {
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
}

void sostituisciQuery(db::Database& dest, const QVector<db::QueryDef>& queryModello, bool& riuscito)
{
    // Delete the first query of the collection until none is left; one that cannot be
    // deleted stays, and the loop goes on with the one after it.
    int resistenti = 0;
    QStringList nomi = dest.queryNames().value_or(QStringList());
    while (resistenti < nomi.size()) {
        const int prima = nomi.size();
        const QString nome = nomi.at(resistenti);
        const bool tolta = dest.deleteQueryDef(nome);
        nomi = dest.queryNames().value_or(QStringList());
        if (!tolta || nomi.size() >= prima) {
            qCInfo(lcCore) << "a query not deleted:" << nome << ":" << dest.lastError();
            ++resistenti; // tolerated, as a field the engine keeps
        }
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

bool AggiornaStrutturaDB(const QString& templatePath, const QString& targetPath, bool ImportQuery, bool ImportTable,
                         bool* ogniPasso)
{
    bool riuscito = true;
    Q_UNUSED(ImportTable); // accepted for the updater's manifest; has no effect

    std::unique_ptr<db::Database> dbModello = db::Database::open(templatePath).value();
    if (!dbModello)
        return false;
    std::unique_ptr<db::Database> dbDest = db::Database::open(targetPath).value();
    if (!dbDest) {
        dbModello->close();
        return false;
    }

    const Modello modello = leggiModello(*dbModello);

    for (const db::TableDef& tabModello : modello.tabelle) {
        const std::optional<db::TableDef> tabDest = dbDest->tableDef(tabModello.name);
        if (!tabDest)
            creaTabella(*dbDest, tabModello, riuscito);
        else
            allineaCampi(*dbDest, tabModello, tabDest->name, riuscito);
    }

    if (ImportQuery && modello.queryLette)
        sostituisciQuery(*dbDest, modello.query, riuscito);
    else if (ImportQuery)
        riuscito = false;

    dbModello->close();
    dbDest->close();
    if (ogniPasso)
        *ogniPasso = riuscito;
    return true;
}

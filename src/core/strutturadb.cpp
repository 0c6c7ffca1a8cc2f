#include "core/strutturadb.h"
#include "core/traccia.h"
#include "platform/engine_misura.h"
#include "platform/sostituzione.h"

#include <QDir>
#include <QVector>

#include <functional>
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

// The merge's writes: one transaction on the target, with a savepoint for each step.
// Nothing is committed before the last step, so a kill at any moment leaves the target
// as it was before the merge (the engine undoes the open transaction when the file is
// next opened). A step that fails is undone (its savepoint rolled back) and skipped; the
// others are kept. A fault of the file itself (a lock held by another program, a full
// disk, a read or write error, a damaged page, a file that may not be written), or a
// transaction that ended under the merge, ends the merge and undoes it whole: the steps
// after it would meet the same fault, and a merge half made is what the transaction is
// there to prevent.
class Scrittura {
public:
    explicit Scrittura(db::Database& dest) : m_dest(dest) {}

    db::Fault inizia()
    {
        if (!m_dest.beginTrans())
            m_guasto = m_dest.lastFault();
        return m_guasto;
    }

    // Runs one step in a savepoint of its own: true when it was made and kept. `cosa`
    // says in the trace what a step that failed did not do. `corpo` returns false at
    // the engine call that failed, whose fault is then the step's.
    bool passo(const QString& cosa, const std::function<bool()>& corpo)
    {
        if (!m_guasto.none())
            return false;
        if (!m_dest.beginTrans()) {
            interrompi(m_dest.lastFault());
            return false;
        }
        const bool fatto = corpo();
        const db::Fault perche = fatto ? db::Fault() : m_dest.lastFault();
        // A test's kill point: after the step's writes, before its savepoint ends.
        files::puntoDiProva(QStringLiteral("struttura:%1").arg(++m_passi));
        if (fatto && m_dest.commitTrans())
            return true;
        const db::Fault nonTenuto = fatto ? m_dest.lastFault() : perche;
        if (!m_dest.rollback() || nonTenuto.isFileFault() || fatto) {
            // The savepoint could not be released or rolled back: the transaction is
            // no longer what the merge began.
            interrompi(nonTenuto.none() ? m_dest.lastFault() : nonTenuto);
            return false;
        }
        qCInfo(lcCore).noquote() << cosa << ":" << perche << "(the step undone)";
        return false;
    }

    // A read of the target on the way that failed: a fault of the file ends the merge.
    void letturaFallita()
    {
        if (m_guasto.none() && m_dest.lastFault().isFileFault())
            interrompi(m_dest.lastFault());
    }

    bool interrotta() const { return !m_guasto.none(); }

    // A fault found on the way that ends the merge and undoes it whole.
    void rifiuta(const db::Fault& guasto)
    {
        if (m_guasto.none())
            interrompi(guasto);
    }

    // Commits the steps kept, or undoes the whole merge after a fault that ended it.
    // The fault when nothing of the merge was kept.
    db::Fault concludi()
    {
        if (m_guasto.none()) {
            files::puntoDiProva(QStringLiteral("struttura:conferma"));
            if (m_dest.commitTrans())
                return {};
            m_guasto = m_dest.lastFault();
        }
        // Fails when the engine has already undone the transaction on its own.
        m_dest.rollback();
        qCInfo(lcCore) << "a structure merge undone whole:" << m_guasto;
        return m_guasto;
    }

private:
    void interrompi(const db::Fault& guasto)
    {
        m_guasto = guasto.none() ? db::Fault::said(QStringLiteral("the merge's transaction ended")) : guasto;
    }

    db::Database& m_dest;
    db::Fault m_guasto;
    int m_passi = 0;
};

QString nomeCampo(const QString& tabella, const QString& campo) { return tabella + QLatin1Char('.') + campo; }

void creaTabella(Scrittura& w, db::Database& dest, const db::TableDef& tabModello, bool& riuscito)
{
    db::TableDef nuova;
    nuova.name = tabModello.name;
    nuova.attributes = tabModello.attributes;
    for (const db::FieldDef& campoModello : tabModello.fields) {
        nuova.fields.append(nuovoCampo(campoModello));
        CopiaProprietaCampo(campoModello, nuova.fields.last());
    }
    // Empty, without indexes; a failure leaves it missing.
    if (!w.passo(QStringLiteral("a table not created: ") + nuova.name, [&] { return dest.createTable(nuova); }))
        riuscito = false;
}

// Whether CopiaProprietaCampo has something to write on a stored field: the same type,
// and a flag other than the template's (setting the value it has would change nothing).
bool flagDaCopiare(const db::FieldDef& campoModello, const db::FieldDef& campoDest)
{
    return campoModello.type == campoDest.type && campoModello.allowZeroLength != campoDest.allowZeroLength;
}

// CopiaProprietaCampo on a stored field, as a step of the merge.
void copiaFlag(Scrittura& w, const db::FieldDef& campoModello, db::Database& dest, const QString& tabella,
               const db::FieldDef& campoDest)
{
    if (!flagDaCopiare(campoModello, campoDest))
        return;
    // Fails for types without the flag; that step is simply skipped.
    w.passo(QStringLiteral("the zero-length flag of a field left as it was: ") + nomeCampo(tabella, campoDest.name),
            [&] { return dest.setAllowZeroLength(tabella, campoDest.name, campoModello.allowZeroLength); });
}

void allineaCampi(Scrittura& w, db::Database& dest, const db::TableDef& tabModello, const QString& nomeDest,
                  bool& riuscito)
{
    // The template's fields, in the template's order.
    for (const db::FieldDef& campoModello : tabModello.fields) {
        const std::optional<db::TableDef> tabDest = dest.tableDef(nomeDest);
        if (!tabDest) {
            qCInfo(lcCore) << "the fields of a table not aligned: its definition cannot be read" << nomeDest << ":"
                           << dest.lastError();
            w.letturaFallita();
            riuscito = false;
            return;
        }
        if (const db::FieldDef* campoDest = tabDest->field(campoModello.name)) {
            // Same name: type and size stay the target's own.
            copiaFlag(w, campoModello, dest, nomeDest, *campoDest);
            continue;
        }
        if (!w.passo(QStringLiteral("a field not added: ") + nomeCampo(nomeDest, campoModello.name),
                     [&] { return dest.appendField(nomeDest, nuovoCampo(campoModello)); })) {
            riuscito = false;
            continue;
        }
        // The field just appended, read back as stored. A failed append must not
        // hand the flag on to whatever field happens to be last.
        const std::optional<db::TableDef> dopo = dest.tableDef(nomeDest);
        if (!dopo) {
            w.letturaFallita();
            continue;
        }
        if (const db::FieldDef* aggiunto = dopo->field(campoModello.name))
            copiaFlag(w, campoModello, dest, nomeDest, *aggiunto);
    }

    // The target's surplus fields. After each deletion the definition is read afresh
    // and the position stays: the next field has moved into it. A field the engine
    // refuses to delete stays with its index (the step is undone whole), and the walk
    // moves past it.
    std::optional<db::TableDef> tabDest = dest.tableDef(nomeDest);
    int pos = 0;
    while (!w.interrotta() && pos < (tabDest ? tabDest->fields.size() : 0)) {
        const db::FieldDef campoDest = tabDest->fields.at(pos);
        if (tabModello.fieldIndex(campoDest.name) >= 0) {
            ++pos;
            continue;
        }
        const int prima = tabDest->fields.size();
        const bool tolto = w.passo(QStringLiteral("a field the template lacks kept: ")
                                       + nomeCampo(nomeDest, campoDest.name),
                                   [&] {
                                       const db::IndexDef* indice = tabDest->index(campoDest.name);
                                       return (!indice || dest.deleteIndex(nomeDest, indice->name))
                                              && dest.deleteField(nomeDest, campoDest.name);
                                   });
        tabDest = dest.tableDef(nomeDest);
        if (!tolto || (tabDest && tabDest->fields.size() >= prima))
            ++pos; // a field the engine keeps is tolerated: nothing the template needs is missing
    }
    if (!tabDest) {
        qCInfo(lcCore) << "the surplus fields of a table not walked: its definition cannot be read" << nomeDest << ":"
                       << dest.lastError();
        w.letturaFallita();
        riuscito = false;
    }
}

void sostituisciQuery(Scrittura& w, db::Database& dest, const QVector<db::QueryDef>& queryModello, bool& riuscito)
{
    // Delete the first query of the collection until none is left; one that cannot be
    // deleted stays, and the loop goes on with the one after it. A list that cannot be
    // read again ends the deletions (the template's queries are still created where
    // their names are free).
    int resistenti = 0;
    std::optional<QStringList> nomi = dest.queryNames();
    while (!w.interrotta() && nomi && resistenti < nomi->size()) {
        const int prima = int(nomi->size());
        const QString nome = nomi->at(resistenti);
        const bool tolta = w.passo(QStringLiteral("a query not deleted: ") + nome,
                                   [&] { return dest.deleteQueryDef(nome); });
        nomi = dest.queryNames();
        if (nomi && (!tolta || nomi->size() >= prima))
            ++resistenti; // tolerated, as a field the engine keeps
    }
    if (!nomi) {
        qCInfo(lcCore) << "the target's queries not all deleted: their list cannot be read:" << dest.lastError();
        w.letturaFallita();
        riuscito = false;
    }
    for (const db::QueryDef& q : queryModello) // a failure leaves it missing
        if (!w.passo(QStringLiteral("a query not created: ") + q.name,
                     [&] { return dest.createQueryDef(q.name, q.sql); }))
            riuscito = false;
}

// The template's saved queries, as now stored in the target, read the way the program
// reads them into a record set, keeping nothing: one whose result passes what a record
// set may hold (a join without a condition) would fail every time the program runs it,
// and it would replace a query that worked, so the template is not merged at all. A
// query that cannot be run for another reason (an action query, one the engine refuses,
// one naming what the target lacks) is merged as before; a fault of the file ends the
// merge.
void provaQuery(Scrittura& w, db::Database& dest, const QVector<db::QueryDef>& queryModello,
                const QString& percorsoModello)
{
    for (const db::QueryDef& q : queryModello) {
        if (w.interrotta())
            return;
        // By its text: a name the engine kept for something else reads that instead.
        // Nobody waits for the check (start-up, the updater): its steps are bounded too,
        // so a query that would run for ever fails as too large.
        const db::UnattendedStatements nonAttesa;
        const db::Esito<void> letta = db::fitsRecordset(dest, q.sql);
        if (letta.ok())
            continue;
        if (letta.fault().kind == db::ErrorKind::TooLarge)
            w.rifiuta(
                letta.fault().wrapped(QStringLiteral("the saved query '%1' of '%2' cannot be run: %3")
                                          .arg(q.name, QDir::toNativeSeparators(percorsoModello), letta.fault().text)));
        else if (letta.fault().isFileFault())
            w.rifiuta(letta.fault());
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
    if (!flagDaCopiare(campoModello, campoDest))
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
    // The target is read and written in one transaction of the merge's own.
    Scrittura w(*dbDest);
    db::Fault guasto = letto.fault();
    if (guasto.none())
        guasto = w.inizia();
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
        if (w.interrotta())
            break;
        const std::optional<db::TableDef> tabDest = dbDest->tableDef(tabModello.name);
        if (tabDest) {
            allineaCampi(w, *dbDest, tabModello, tabDest->name, riuscito);
        } else if (dbDest->lastFault().kind == db::ErrorKind::Missing) {
            creaTabella(w, *dbDest, tabModello, riuscito);
        } else {
            qCInfo(lcCore) << "a table not compared: its definition in the target cannot be read" << tabModello.name
                           << ":" << dbDest->lastError();
            w.letturaFallita();
            riuscito = false;
        }
    }

    if (ImportQuery) {
        sostituisciQuery(w, *dbDest, modello.query, riuscito);
        provaQuery(w, *dbDest, modello.query, templatePath);
    }

    guasto = w.concludi();
    dbDest->close();
    if (!guasto.none())
        return guasto.wrapped(QStringLiteral("Cannot change the structure of '%1': %2")
                                  .arg(QDir::toNativeSeparators(targetPath), guasto.text));
    if (ogniPasso)
        *ogniPasso = riuscito;
    return {};
}

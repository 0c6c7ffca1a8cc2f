#include "core/verificaquery.h"

#include <optional>

QString normalizzaQuery(QString sql)
{
    sql.replace(QLatin1String("\r\n"), QLatin1String(" "));
    qsizetype inizio = 0;
    qsizetype fine = sql.size();
    while (inizio < fine && sql.at(inizio) == QLatin1Char(' '))
        ++inizio;
    while (fine > inizio && sql.at(fine - 1) == QLatin1Char(' '))
        --fine;
    return sql.mid(inizio, fine - inizio);
}

namespace {

// Truly missing: a query that could not be read (a damaged page) may well be there.
bool manca(const db::Database& d, const QString& nome)
{
    return !d.queryDef(nome).has_value() && d.lastFault().kind == db::ErrorKind::Missing;
}

// Creates the query when it is missing; otherwise keeps it when its text matches the
// program's and replaces it when not. A stored copy that cannot be deleted keeps its
// old text (the name is still taken), and one that cannot be read is left alone.
void aggiornaQuery(db::Database& d, const QString& nome, const QString& testo)
{
    const std::optional<db::QueryDef> q = d.queryDef(nome);
    if (!q) {
        if (d.lastFault().kind == db::ErrorKind::Missing)
            d.createQueryDef(nome, testo);
        return;
    }
    if (normalizzaQuery(q->sql) == testo)
        return;
    if (!d.deleteQueryDef(nome))
        return;
    d.createQueryDef(nome, testo);
}

void creaSeManca(db::Database& d, const QString& nome, const QString& testo)
{
    if (manca(d, nome))
        d.createQueryDef(nome, testo);
}

// A text field of PROF_AUTO that the car guide prints: created when missing (text 50)
// and made to accept zero-length values, also when it existed before.
void assicuraCampoTesto(db::Database& d, const QString& tabella, const QString& nome)
{
    std::optional<db::TableDef> def = d.tableDef(tabella);
    if (!def)
        return;
    if (!def->field(nome)) {
        db::FieldDef f;
        f.name = nome;
        f.type = db::dbText;
        f.size = 50;
        d.appendField(tabella, f);
        def = d.tableDef(tabella);
        if (!def)
            return;
    }
    const db::FieldDef* campo = def->field(nome);
    if (campo && !campo->allowZeroLength)
        d.setAllowZeroLength(tabella, campo->name, true);
}

} // namespace

void VerificaQuery(db::Database& dbCatalogo)
{
    db::Database& d = dbCatalogo;

    aggiornaQuery(d, QStringLiteral("QRICERCA"), QLatin1String(SqlQRICERCA));
    creaSeManca(d, QStringLiteral("QGuidaAuto_OLD"), QLatin1String(SqlQGuidaAuto_OLD));
    aggiornaQuery(d, QStringLiteral("QGuidaAuto"), QLatin1String(SqlQGuidaAuto));
    aggiornaQuery(d, QStringLiteral("QStampaLista"), QLatin1String(SqlQStampaLista));
    // Selects from QStampaLista, which is up to date by now.
    aggiornaQuery(d, QStringLiteral("QStampaListaAuto"), QLatin1String(SqlQStampaListaAuto));
    creaSeManca(d, QStringLiteral("QGuidaAuto_Comp"), QLatin1String(SqlQGuidaAuto_Comp));
    // When the full text could not be stored, the reduced one takes its place.
    creaSeManca(d, QStringLiteral("QStampaListaAuto"), QLatin1String(SqlQStampaListaAutoRidotta));

    for (const char* nome : {"HEAD", "V21", "V21_DECRYPT", "V32_SOLVENA", "BORDO_AUTO"})
        assicuraCampoTesto(d, QStringLiteral("PROF_AUTO"), QLatin1String(nome));

    if (const std::optional<db::TableDef> comp = d.tableDef(QStringLiteral("COMPARATIVI"));
        comp && !comp->field(QStringLiteral("IDTRANSPONDER"))) {
        db::FieldDef f;
        f.name = QStringLiteral("IDTRANSPONDER");
        f.type = db::dbLong;
        f.size = 4;
        d.appendField(QStringLiteral("COMPARATIVI"), f);
    }
}

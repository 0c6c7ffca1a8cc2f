#include "search/indicericerca.h"
#include "search/traccia.h"

#include "core/testi.h"
#include "platform/engine.h"
#include "platform/engine_text.h"
#include "search/querystampa.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace ricerca::indice {

namespace {

bool g_abilitato = true;

// Raise with every change to the tables' layout or to how they are filled.
constexpr int Versione = 6;

// The rows of the normal search without any criterion, in the search's own order: the
// statement the search runs, with no condition but the brand pattern that admits every
// brand. Its order (category, brand, code; the front picture between equal ones) is the
// order of every narrower search, which only leaves rows out.
constexpr char JetGruppi[] = "INSERT INTO _ric_gruppi ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT ) "
                             "SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT FROM QRICERCA "
                             "GROUP BY PROFILO, MARCA, FRONTALE, IDCATEGORIACAT HAVING (MARCA LIKE '*') "
                             "ORDER BY IDCATEGORIACAT, MARCA, PROFILO ASC";
// What the criteria test, per published row.
constexpr char JetFiltri[]
    = "SELECT DISTINCT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, MARCAAUTO, IDMODAUTO, NOVITA, DATAPUB FROM QRICERCA";
// The competitor search's two statements with a condition that every code meets, in the
// order the database reads them for any code (the condition is opaque to its planner).
constexpr char JetComparativi[]
    = "INSERT INTO _ric_comp ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, TESTO ) "
      "SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, COMPARATIVO FROM QCOMPARATIVI WHERE COMPARATIVO LIKE '*'";
constexpr char JetPropri[]
    = "INSERT INTO _ric_comp ( PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, TESTO ) "
      "SELECT PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, PROFILO FROM QCOMPARATIVI WHERE PROFILO LIKE '*'";

// The print selection's result without any criterion, in its own order, and what its
// criteria test per published row.
QString colonneStampa()
{
    return QStringLiteral("IDPROFILO, PROFILO, MARCA, FRONTALE, BARRA, DIVISIONI, IDCATEGORIACAT, POSIZIONE, ORDINE, "
                          "CATEGORIACAT")
           + QLatin1String(CodiceLingua) + QStringLiteral(", ORDINEF, JPGPROFILO");
}

QString jetStampa()
{
    CriteriStampaSql c;
    c.categoriaAbilitata = false;
    c.testoMarca = QLatin1String(Tutte);
    c.testoMarcaAuto = QLatin1String(Tutte);
    c.testoPaese = QLatin1String(Tutti);
    return QStringLiteral("INSERT INTO _ric_stampa ( ") + colonneStampa() + QStringLiteral(" ) ")
           + CostruisciQueryStampa(c).QuerySQL;
}

QString jetFiltriStampa()
{
    return QStringLiteral("SELECT DISTINCT ") + colonneStampa()
           + QStringLiteral(", MARCAAUTO, IDTRANSPONDER, NOVITA, IDPAESE, DATAPUB FROM QRICERCA");
}

const char* const Tabelle[] = {
    "CREATE TABLE IF NOT EXISTS _ric_stato (id INTEGER PRIMARY KEY CHECK (id = 1), sporco INTEGER NOT NULL, "
    "impronta TEXT)",
    "DROP TABLE IF EXISTS _ric_gruppi",
    "DROP TABLE IF EXISTS _ric_filtri",
    "DROP TABLE IF EXISTS _ric_comp",
    "CREATE TABLE _ric_gruppi (ORD INTEGER PRIMARY KEY, PROFILO TEXT COLLATE JET, MARCA TEXT COLLATE JET, "
    "FRONTALE, IDCATEGORIACAT, PFOLD TEXT)",
    "CREATE TABLE _ric_filtri (ORD INTEGER NOT NULL, MARCAAUTO TEXT COLLATE JET, IDMODAUTO, NOVITA, DATAPUB)",
    "DROP TABLE IF EXISTS _ric_codici",
    "DROP TABLE IF EXISTS _ric_stampa",
    "DROP TABLE IF EXISTS _ric_stampa_filtri",
    "DROP TABLE IF EXISTS _ric_misure",
    "CREATE TABLE _ric_comp (SEQ INTEGER PRIMARY KEY, PROFILO TEXT COLLATE JET, MARCA TEXT COLLATE JET, "
    "FRONTALE, IDCATEGORIACAT, TESTO TEXT, GRUPPO INTEGER)",
};

// The base tables a translated statement reads: its quoted names that are tables.
QStringList tabelleLette(db::Database& db, const QStringList& sql)
{
    static const QRegularExpression nome(QStringLiteral("\"([^\"]+)\""));
    QSet<QString> visti;
    QStringList out;
    for (const QString& s : sql) {
        for (auto it = nome.globalMatch(s); it.hasNext();) {
            const QString n = it.next().captured(1).toUpper();
            if (visti.contains(n) || n.startsWith(QLatin1String("_RIC_")))
                continue;
            visti.insert(n);
            if (db.tableExists(n))
                out << n;
        }
    }
    out.sort();
    return out;
}

struct Piano {
    QString gruppi, filtri, comparativi, propri, stampa, filtriStampa;
    QStringList tabelle;
    QString impronta;
};

std::optional<Piano> pianifica(db::Database& db)
{
    Piano p;
    const auto g = db.translate(QLatin1String(JetGruppi));
    const auto f = db.translate(QLatin1String(JetFiltri));
    const auto c = db.translate(QLatin1String(JetComparativi));
    const auto o = db.translate(QLatin1String(JetPropri));
    const auto st = db.translate(jetStampa());
    const auto sf = db.translate(jetFiltriStampa());
    if (!g || !f || !c || !o || !st || !sf)
        return std::nullopt;
    p.stampa = *st;
    p.filtriStampa = *sf;
    p.gruppi = *g;
    p.filtri = *f;
    p.comparativi = *c;
    p.propri = *o;
    // The same statements read the same tables: looked up once per text.
    static QHash<QString, QStringList> lette;
    const QString chiave = db.path() + u'\n' + p.gruppi + p.filtri + p.comparativi + p.propri + p.stampa
                           + p.filtriStampa;
    if (const auto it = lette.constFind(chiave); it != lette.constEnd()) {
        p.tabelle = *it;
    } else {
        p.tabelle = tabelleLette(db, {p.gruppi, p.filtri, p.comparativi, p.propri, p.stampa, p.filtriStampa});
        if (lette.size() > 8)
            lette.clear();
        lette.insert(chiave, p.tabelle);
    }
    if (p.tabelle.isEmpty())
        return std::nullopt;
    QCryptographicHash h(QCryptographicHash::Sha1);
    h.addData(QByteArray::number(Versione));
    for (const QString& s :
         {p.gruppi, p.filtri, p.comparativi, p.propri, p.stampa, p.filtriStampa, p.tabelle.join(u',')})
        h.addData(s.toUtf8() + '\n');
    p.impronta = QString::fromLatin1(h.result().toHex());
    return p;
}

bool attuale(db::Database& db, const Piano& p)
{
    const auto sporco = db.nativeValue(QStringLiteral("SELECT sporco FROM _ric_stato WHERE id = 1 AND impronta = ?1"),
                                       {p.impronta});
    if (!sporco || !sporco->isValid() || sporco->toLongLong() != 0)
        return false;
    const auto tabelle = db.nativeValue(QStringLiteral(
        "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('_ric_gruppi', '_ric_filtri', "
        "'_ric_comp', '_ric_codici', '_ric_stampa', '_ric_stampa_filtri', '_ric_misure')"));
    return tabelle && tabelle->toLongLong() == 7;
}

bool costruisci(db::Database& db, const Piano& p)
{
    const auto n = [&](const QString& sql, const QVariantList& args = {}) { return db.executeNative(sql, args); };
    for (const char* s : Tabelle)
        if (!n(QLatin1String(s)))
            return false;
    if (!n(QStringLiteral("INSERT OR REPLACE INTO _ric_stato (id, sporco, impronta) VALUES (1, 1, NULL)")))
        return false;
    // Every row written into a table the tables are made from marks them out of date.
    if (!db.setChangeMarks(p.tabelle, QStringLiteral("UPDATE _ric_stato SET sporco = 1 WHERE id = 1 AND sporco = 0")))
        return false;
    if (!n(p.gruppi) || !n(QStringLiteral("UPDATE _ric_gruppi SET PFOLD = jet_fold(PROFILO)"))
        || !n(QStringLiteral("CREATE INDEX _ric_gruppi_categoria ON _ric_gruppi (IDCATEGORIACAT)"))
        || !n(QStringLiteral("CREATE INDEX _ric_gruppi_chiave ON _ric_gruppi (PROFILO, MARCA, FRONTALE, "
                             "IDCATEGORIACAT)")))
        return false;
    // Each published row belongs to the one row of its group: equal in the search's own
    // text rules, so the group's letter case need not be the row's.
    if (!n(QStringLiteral("INSERT INTO _ric_filtri (ORD, MARCAAUTO, IDMODAUTO, NOVITA, DATAPUB) "
                          "SELECT g.ORD, q.MARCAAUTO, q.IDMODAUTO, q.NOVITA, q.DATAPUB FROM (%1) AS q "
                          "JOIN _ric_gruppi g ON g.PROFILO = q.PROFILO AND g.MARCA = q.MARCA "
                          "AND g.FRONTALE IS q.FRONTALE AND g.IDCATEGORIACAT IS q.IDCATEGORIACAT")
               .arg(p.filtri))
        || !n(QStringLiteral("CREATE INDEX _ric_filtri_ord ON _ric_filtri (ORD, MARCAAUTO, IDMODAUTO)")))
        return false;
    if (!n(p.comparativi) || !n(p.propri) || !n(QStringLiteral("UPDATE _ric_comp SET TESTO = jet_fold(TESTO)")))
        return false;
    // The removal of duplicates compares product, brand and category by the search's
    // text rules: rows equal in all three share a number. A row without one of them is
    // never removed: it is a group of its own.
    if (!n(QStringLiteral("UPDATE _ric_comp SET GRUPPO = r.g FROM (SELECT SEQ AS s, "
                          "dense_rank() OVER (ORDER BY PROFILO, MARCA, IDCATEGORIACAT) AS g FROM _ric_comp) AS r "
                          "WHERE _ric_comp.SEQ = r.s"))
        || !n(QStringLiteral("UPDATE _ric_comp SET GRUPPO = -SEQ "
                             "WHERE PROFILO IS NULL OR MARCA IS NULL OR IDCATEGORIACAT IS NULL")))
        return false;
    // Of the rows of one group with the same code only the first can be the one kept.
    if (!n(QStringLiteral("CREATE TABLE _ric_codici AS SELECT GRUPPO, TESTO, min(SEQ) AS SEQ FROM _ric_comp "
                          "GROUP BY GRUPPO, TESTO")))
        return false;
    // What the rows copied into RISRICERCA hold at most: its checks refuse a text longer
    // than its field and a text in a number field (see CopiaFidata).
    if (!n(QStringLiteral("CREATE TABLE _ric_misure AS SELECT max(lp) AS LPROFILO, max(lm) AS LMARCA, "
                          "max(t) AS TESTI FROM (SELECT max(length(PROFILO)) AS lp, max(length(MARCA)) AS lm, "
                          "max(typeof(FRONTALE) = 'text' OR typeof(IDCATEGORIACAT) = 'text') AS t FROM _ric_gruppi "
                          "UNION ALL SELECT max(length(PROFILO)), max(length(MARCA)), "
                          "max(typeof(FRONTALE) = 'text' OR typeof(IDCATEGORIACAT) = 'text') FROM _ric_comp)")))
        return false;
    // The print selection's: every column compares by the search's text rules (the
    // text ones need them; the others hold no text).
    QStringList colonne;
    for (const QString& c : colonneStampa().split(QStringLiteral(", ")))
        colonne << c + QStringLiteral(" COLLATE JET");
    QStringList uguali;
    for (const QString& c : colonneStampa().split(QStringLiteral(", ")))
        uguali << QStringLiteral("s.%1 IS q.%1").arg(c);
    if (!n(QStringLiteral("CREATE TABLE _ric_stampa (ORD INTEGER PRIMARY KEY, %1)")
               .arg(colonne.join(QStringLiteral(", "))))
        || !n(QStringLiteral("CREATE TABLE _ric_stampa_filtri (ORD INTEGER NOT NULL, MARCAAUTO TEXT COLLATE JET, "
                             "IDTRANSPONDER, NOVITA, IDPAESE, DATAPUB)"))
        || !n(p.stampa)
        || !n(QStringLiteral("CREATE INDEX _ric_stampa_chiave ON _ric_stampa (IDPROFILO, PROFILO, MARCA, FRONTALE)"))
        || !n(QStringLiteral("CREATE INDEX _ric_stampa_categoria ON _ric_stampa (IDCATEGORIACAT)"))
        || !n(QStringLiteral("INSERT INTO _ric_stampa_filtri (ORD, MARCAAUTO, IDTRANSPONDER, NOVITA, IDPAESE, DATAPUB) "
                             "SELECT DISTINCT s.ORD, q.MARCAAUTO, q.IDTRANSPONDER, q.NOVITA, q.IDPAESE, q.DATAPUB "
                             "FROM (%1) AS q JOIN _ric_stampa s ON %2")
                  .arg(p.filtriStampa, uguali.join(QStringLiteral(" AND "))))
        || !n(QStringLiteral("CREATE INDEX _ric_stampa_filtri_ord ON _ric_stampa_filtri (ORD)")))
        return false;
    return n(QStringLiteral("UPDATE _ric_stato SET sporco = 0, impronta = ?1 WHERE id = 1"), {p.impronta});
}

bool haValore(const QVariant& v) { return v.isValid() && !v.isNull(); }

// The columns a search writes into RISRICERCA; every other one keeps its default.
const char* const ColonneScritte[] = {"PROFILO", "MARCA", "FRONTALE", "IDCATEGORIACAT"};

// Whether every row of the search tables passes RISRICERCA's checks as they stand: the
// engine gives a text field a check of its size and a number field one that refuses a
// text; the columns a search leaves empty pass theirs with Null.
bool righeEntrano(db::Database& db)
{
    const std::optional<db::TableDef> def = db.tableDef(QStringLiteral("RISRICERCA"));
    if (!def)
        return false;
    const auto misure = db.openRecordset(QStringLiteral("SELECT LPROFILO, LMARCA, TESTI FROM _ric_misure"),
                                         db::dbOpenSnapshot);
    if (!misure || misure->eof() || misure->value(2).isNull() || misure->value(2).toLongLong() != 0)
        return false;
    const auto testoEntra = [&](const char* nome, const QVariant& piuLungo) {
        const db::FieldDef* f = def->field(QLatin1String(nome));
        if (!f)
            return false;
        if (f->type == db::dbMemo)
            return true;
        return f->type == db::dbText && piuLungo.toLongLong() <= (f->size > 0 ? f->size : 255);
    };
    const auto numero = [&](const char* nome) {
        const db::FieldDef* f = def->field(QLatin1String(nome));
        return f && f->type != db::dbText && f->type != db::dbMemo && f->type != db::dbBoolean;
    };
    return testoEntra("PROFILO", misure->value(0)) && testoEntra("MARCA", misure->value(1)) && numero("FRONTALE")
           && numero("IDCATEGORIACAT");
}

// Whether no trigger of RISRICERCA can change a row a search inserts: its only insert
// triggers are the engine's yes/no ones, of columns the search does not write, which
// default to 0 (the trigger then has nothing to do).
bool triggerInerti(db::Database& db)
{
    auto trigger = db.openRecordset(
        QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'RISRICERCA' "
                       "COLLATE NOCASE"),
        db::dbOpenSnapshot);
    auto colonne = db.openRecordset(QStringLiteral("SELECT name, dflt_value FROM pragma_table_info('RISRICERCA')"),
                                    db::dbOpenSnapshot);
    if (!trigger || !colonne)
        return false;
    QHash<QString, QString> predefiniti;
    for (; !colonne->eof(); colonne->moveNext())
        predefiniti.insert(colonne->value(0).toString().toUpper(), colonne->value(1).toString());
    static const QRegularExpression siNo(QStringLiteral("^_jet_yn_RISRICERCA_(\\w+)_([iu])$"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (; !trigger->eof(); trigger->moveNext()) {
        const QRegularExpressionMatch m = siNo.match(trigger->value(0).toString());
        if (!m.hasMatch())
            return false;
        if (m.captured(2).compare(QLatin1String("u"), Qt::CaseInsensitive) == 0)
            continue; // fires on an update only
        const QString campo = m.captured(1).toUpper();
        for (const char* c : ColonneScritte)
            if (campo == QLatin1String(c))
                return false;
        if (predefiniti.value(campo, QStringLiteral("?")) != QLatin1String("0"))
            return false;
    }
    return true;
}

// The copy of the search tables' rows into RISRICERCA without the per-row work that
// cannot change its outcome: the checks, when every row is known to pass them, and the
// yes/no trigger, when it has nothing to do. They make up about half of a large copy.
// Whatever is not known to hold stays on; both settings come back when the copy ends.
class CopiaFidata {
public:
    explicit CopiaFidata(db::Database& db) : m_db(db)
    {
        if (righeEntrano(db))
            m_controlli = db.executeNative(QStringLiteral("PRAGMA ignore_check_constraints = 1"));
        if (triggerInerti(db))
            m_trigger = db.setTriggersEnabled(false);
    }
    ~CopiaFidata()
    {
        if (m_controlli)
            m_db.executeNative(QStringLiteral("PRAGMA ignore_check_constraints = 0"));
        if (m_trigger)
            m_db.setTriggersEnabled(true);
    }
    CopiaFidata(const CopiaFidata&) = delete;
    CopiaFidata& operator=(const CopiaFidata&) = delete;

private:
    db::Database& m_db;
    bool m_controlli = false;
    bool m_trigger = false;
};

} // namespace

void abilita(bool si) { g_abilitato = si; }
bool abilitato() { return g_abilitato; }

bool prepara(db::Database& db)
{
    if (!g_abilitato)
        return false;
    const std::optional<Piano> p = pianifica(db);
    if (!p)
        return false;
    if (attuale(db, *p))
        return true;
    if (!db.beginTrans())
        return false;
    if (costruisci(db, *p) && db.commitTrans())
        return true;
    // The search then runs on the catalogue's own tables, with the same result.
    qCInfo(lcSearch) << "the search's own tables not rebuilt:" << db.lastError();
    db.rollback();
    return false;
}

bool riempiNormale(db::Database& db, const CriteriSql& c)
{
    QString sql = QStringLiteral("INSERT INTO RISRICERCA (PROFILO, MARCA, FRONTALE, IDCATEGORIACAT) "
                                 "SELECT g.PROFILO, g.MARCA, g.FRONTALE, g.IDCATEGORIACAT FROM _ric_gruppi g WHERE ");
    QVariantList args;
    const auto arg = [&](const QVariant& v) {
        args << v;
        return u'?' + QString::number(args.size());
    };
    if (c.categoriaAbilitata && haValore(c.idCategoria))
        sql += QStringLiteral("g.IDCATEGORIACAT = ") + arg(c.idCategoria.toLongLong()) + QStringLiteral(" AND ");
    // The conditions on a published row hold together on one row of it.
    QStringList riga;
    if (c.vociMarcheAuto > 0 && c.testoMarcaAuto.toUpper() != QLatin1String(Tutte)) {
        riga << QStringLiteral("f.MARCAAUTO = ") + arg(c.testoMarcaAuto);
        if (c.testoModello.toUpper() != QLatin1String(Tutti) && haValore(c.idModello))
            riga << QStringLiteral("f.IDMODAUTO = ") + arg(c.idModello.toLongLong());
    }
    if (c.novita)
        riga << QStringLiteral("f.NOVITA = 1");
    if (const auto d = leggiData(c.testoData))
        riga << QStringLiteral("f.DATAPUB >= ") + arg(db::toDaySerial(d->year(), d->month(), d->day()));
    if (!riga.isEmpty())
        sql += QStringLiteral("EXISTS (SELECT 1 FROM _ric_filtri f WHERE f.ORD = g.ORD AND ")
               + riga.join(QStringLiteral(" AND ")) + QStringLiteral(") AND ");
    // Every brand: "*" admits any text, so only a missing brand is left out (without a
    // call of the pattern match per row).
    if (c.testoMarca.toUpper() == QLatin1String(Tutte))
        sql += QStringLiteral("g.MARCA IS NOT NULL");
    else
        sql += QStringLiteral("like(") + arg(perLike(c.testoMarca)) + QStringLiteral(", g.MARCA)");
    if (!c.codice.isEmpty()) {
        if (c.campoCompleto)
            sql += QStringLiteral(" AND g.PROFILO = ") + arg(c.codice);
        else
            sql += QStringLiteral(" AND instr(g.PFOLD, ") + arg(db::text::fold(c.codice)) + QStringLiteral(") > 0");
    }
    sql += QStringLiteral(" ORDER BY g.ORD");
    const CopiaFidata copia(db);
    return db.executeNative(sql, args);
}

bool riempiComparativoParziale(db::Database& db, const QString& codice)
{
    // The first row of each product, brand and category, in reading order (by
    // competitor code first, then by own code): the one the removal of duplicates keeps.
    const CopiaFidata copia(db);
    return db.executeNative(
        QStringLiteral("INSERT INTO RISRICERCA (PROFILO, MARCA, FRONTALE, IDCATEGORIACAT) "
                       "SELECT c.PROFILO, c.MARCA, c.FRONTALE, c.IDCATEGORIACAT FROM _ric_comp c WHERE c.SEQ IN ("
                       "SELECT min(SEQ) FROM _ric_codici WHERE instr(TESTO, ?1) > 0 GROUP BY GRUPPO) ORDER BY c.SEQ"),
        {db::text::fold(codice)});
}

QString sqlRisultatoStampa(const CriteriStampaSql& c)
{
    // The conditions of the print query, on the rows they test: the brand on the result
    // row, the others on one published row of it.
    QString riga;
    if (c.testoMarcaAuto != QLatin1String(Tutte) && !c.testoMarcaAuto.isEmpty())
        riga += QStringLiteral(" AND (MARCAAUTO LIKE ") + letteraleLike(c.testoMarcaAuto) + u')';
    if (c.transponder) {
        if (c.testoTransponder == QLatin1String(Tutti))
            riga += QStringLiteral(" AND (IDTRANSPONDER <> 1)");
        else if (haValore(c.idTransponder))
            riga += QStringLiteral(" AND (IDTRANSPONDER = ") + QString::number(c.idTransponder.toLongLong()) + u')';
    }
    if (c.novita)
        riga += QStringLiteral(" AND (NOVITA = TRUE)");
    if (c.testoPaese.toUpper() != QLatin1String(Tutti) && haValore(c.idPaese))
        riga += QStringLiteral(" AND (IDPAESE = ") + QString::number(c.idPaese.toLongLong()) + u')';
    if (const auto d = leggiData(c.testoData))
        riga += QStringLiteral(" AND (DATAPUB >= ")
                + db::daySerialLiteral(db::toDaySerial(d->year(), d->month(), d->day())) + u')';
    QString s = QStringLiteral("SELECT ") + colonneStampa() + QStringLiteral(" FROM _ric_stampa WHERE ");
    if (c.categoriaAbilitata && haValore(c.idCategoria))
        s += QStringLiteral("(IDCATEGORIACAT = ") + QString::number(c.idCategoria.toLongLong())
             + QStringLiteral(") AND ");
    const QString marca = c.testoMarca == QLatin1String(Tutte) ? QStringLiteral("'*'") : letteraleLike(c.testoMarca);
    s += QStringLiteral("(MARCA LIKE ") + marca + QStringLiteral(") AND (PROFILO LIKE '**')");
    if (!riga.isEmpty())
        s += QStringLiteral(" AND ORD IN (SELECT ORD FROM _ric_stampa_filtri WHERE") + riga.mid(4) + u')';
    return s + QStringLiteral(" ORDER BY ORD");
}

} // namespace ricerca::indice

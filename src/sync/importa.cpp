#include "sync/importa.h"
#include "sync/importa_parti.h"

#include "platform/files.h"
#include "platform/sostituzione.h"
#include "sync/protocollo.h"
#include "sync/traccia.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <utility>

namespace sinc {

namespace {

// The key value of a table other than FOTOCOPY: a number, written back as a literal.
bool chiaveNumerica(QStringView testo, double* valore)
{
    const QStringView t = testo.trimmed();
    if (t.isEmpty() || t.size() > 40)
        return false;
    for (QChar c : t)
        if (!(c.isDigit() || c == u'.' || c == u'-' || c == u'+' || c == u'e' || c == u'E') || c.unicode() > 127)
            return false;
    // Plain ASCII by now: read without the locale machinery of QString::toDouble (one key
    // per row); anything from_chars does not take whole goes the general way.
    char buffer[48];
    int k = 0;
    for (QChar c : t)
        buffer[k++] = char(c.unicode());
    double d = 0;
    const auto [fine, errore] = std::from_chars(buffer, buffer + k, d);
    if (errore != std::errc() || fine != buffer + k) {
        bool ok = false;
        d = t.toDouble(&ok);
        if (!ok)
            return false;
    }
    if (!std::isfinite(d))
        return false;
    *valore = d;
    return true;
}

QString letteraleNumero(double d) { return QString::number(d, 'g', 17); }

// True when an engine fault is one of the file or of its access (held by another
// program, full, read-only, damaged) rather than of the one row or statement.
bool guastoFile(const db::Fault& guasto) { return guasto.isFileFault(); }

// The registered table's definition, when it is registered in TABELLE and exists.
// `guasto`, when given, says whether the database failed to answer.
std::optional<db::TableDef> tabellaRegistrata(db::Database& db, const QString& tabella, bool* guasto = nullptr)
{
    if (guasto)
        *guasto = false;
    if (tabella.isEmpty())
        return std::nullopt;
    auto rs = db.openRecordset(QStringLiteral("SELECT TABELLA FROM TABELLE WHERE TABELLA = ") + db::sqlText(tabella),
                               db::dbOpenSnapshot);
    if (!rs) {
        if (guasto)
            *guasto = true;
        return std::nullopt;
    }
    if (rs->eof())
        return std::nullopt;
    auto def = db.tableDef(tabella);
    if (!def && guasto)
        *guasto = guastoFile(db.lastFault());
    return def;
}

// One pair of a row: the text before its first "=" and the rest, as views of the page.
struct Coppia {
    QStringView nome;
    QStringView valore;
    bool valida = false;
};

Coppia coppia(QStringView testo)
{
    Coppia c;
    const qsizetype uguale = testo.indexOf(u'=');
    if (uguale < 0)
        return c;
    c.nome = testo.left(uguale);
    c.valore = testo.mid(uguale + 1);
    c.valida = true;
    return c;
}

// A number written plainly ("12", "-3.5", "1e3"): read exactly as the engine reads such
// a text written into a number field, without making a text of it first. False for
// anything else, which then goes to the field as text and the engine's general rule.
bool numeroSemplice(QStringView testo, double* valore)
{
    char buffer[64];
    if (testo.isEmpty() || testo.size() >= qsizetype(sizeof buffer))
        return false;
    qsizetype k = 0;
    for (QChar c : testo) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || u == u'.' || u == u'-' || u == u'e' || u == u'E'))
            return false;
        buffer[k++] = char(u);
    }
    const auto [fine, errore] = std::from_chars(buffer, buffer + k, *valore);
    return errore == std::errc() && fine == buffer + k;
}

// The value a pair stores in a field of type `tipo`; an invalid QVariant means "leave
// the field as it is". A number field is given a plain number as a number (whole ones
// within 32 bits as such); the engine still refuses what the field cannot hold and
// rounds a fraction into a whole-number field half to even.
QVariant valorePerCampo(int tipo, QStringView valore)
{
    switch (tipo) {
    case db::dbBoolean:
        return QVariant(leggiSiNo(valore.toString()));
    case db::dbDate:
        return QVariant(leggiDataRiga(valore));
    case db::dbByte:
    case db::dbInteger:
    case db::dbLong:
    case db::dbCurrency:
    case db::dbSingle:
    case db::dbDouble: {
        if (valore.isEmpty())
            return QVariant(); // no number: the field keeps its value
        double d = 0;
        if (!numeroSemplice(valore, &d))
            return QVariant(valore.toString());
        const bool intero = tipo == db::dbByte || tipo == db::dbInteger || tipo == db::dbLong;
        if (intero && d == std::nearbyint(d) && d >= -2147483648.0 && d <= 2147483647.0)
            return QVariant(int(d));
        return QVariant(d);
    }
    default:
        return QVariant(valore.toString());
    }
}

// The pairs of a page name their fields by name, row after row in the same order: each
// name is looked up in the record set once per page, and a pair is first compared with
// the name that followed the previous pair's.
class NomiCampi {
public:
    explicit NomiCampi(const db::Recordset& rs) : m_rs(rs) {}

    int indice(QStringView nome)
    {
        const qsizetype n = m_noti.size();
        for (qsizetype k = 0, i = m_prossimo; k < n; ++k, i = i + 1 == n ? 0 : i + 1) {
            if (m_noti[i].nome == nome) {
                m_prossimo = i + 1 == n ? 0 : i + 1;
                return m_noti[i].indice;
            }
        }
        const QString testo = nome.toString();
        const int indice = m_rs.fieldIndex(testo);
        if (n < kMassimo) { // a page of ever new names is looked up name by name
            m_noti.push_back({testo, indice});
            m_prossimo = 0;
        }
        return indice;
    }

private:
    static constexpr qsizetype kMassimo = 128;
    struct Nome {
        QString nome;
        int indice;
    };
    const db::Recordset& m_rs;
    QVector<Nome> m_noti;
    qsizetype m_prossimo = 0;
};

} // namespace

namespace importa {

Pagina leggiPagina(QStringView testo, qsizetype inizio, bool fotocopy)
{
    Pagina p;
    qsizetype pos = inizio;
    while (pos < testo.size()) {
        // The next CR LF: found by its LF, the quicker search.
        qsizetype fine = -1;
        for (qsizetype lf = testo.indexOf(u'\n', pos); lf >= 0; lf = testo.indexOf(u'\n', lf + 1)) {
            if (lf > pos && testo[lf - 1] == u'\r') {
                fine = lf - 1;
                break;
            }
        }
        if (fine < 0)
            break;
        const QStringView riga = testo.mid(pos, fine - pos);
        pos = fine + 2;
        const qsizetype barra = riga.indexOf(u'|');
        if (barra < 0) {
            qCInfo(lcSync) << "a row of the page skipped: no complete pair" << riga.left(40);
            continue; // no complete pair, no key
        }
        const Coppia k = coppia(riga.left(barra));
        if (!k.valida) {
            qCInfo(lcSync) << "a row of the page skipped: its key pair has no '='" << riga.left(barra).left(40);
            continue;
        }
        Riga r;
        r.chiaveNome = k.nome;
        r.chiaveValore = k.valore;
        r.coppie = riga;
        if (!fotocopy) {
            if (!chiaveNumerica(k.valore, &r.chiave)) {
                qCInfo(lcSync) << "a row of the page skipped: its key is no number" << k.nome << k.valore.left(40);
                continue;
            }
            p.chiavi.push_back(r.chiave);
        }
        if (p.nomeChiave.isEmpty())
            p.nomeChiave = k.nome;
        p.righe.push_back(r);
    }

    // The page's keys in order, each once, and those that more than one row carries.
    QVector<double>& chiavi = p.chiavi;
    std::sort(chiavi.begin(), chiavi.end());
    for (qsizetype i = 1; i < chiavi.size(); ++i)
        if (chiavi[i] == chiavi[i - 1] && (p.doppie.isEmpty() || p.doppie.last() != chiavi[i]))
            p.doppie.push_back(chiavi[i]);
    chiavi.erase(std::unique(chiavi.begin(), chiavi.end()), chiavi.end());
    return p;
}

Piano pianoRicerche(const db::TableDef& def, const Pagina& pagina, bool fotocopy)
{
    // A row whose key column differs from the others' is looked up on its own, when it
    // is written.
    Piano piano;
    piano.campoChiave = pagina.nomeChiave.isEmpty() ? nullptr : def.field(pagina.nomeChiave.toString());
    const QVector<double>& chiavi = pagina.chiavi;
    QString& fonte = piano.fonte;
    fonte = QStringLiteral("SELECT * FROM [%1]").arg(def.name);
    if (fotocopy || !piano.campoChiave || chiavi.isEmpty()) {
        fonte += QStringLiteral(" WHERE 1 = 0");
    } else if (chiavi.size() <= 200) {
        QStringList lista;
        lista.reserve(chiavi.size());
        for (double k : chiavi)
            lista << letteraleNumero(k);
        fonte += QStringLiteral(" WHERE [%1] IN (%2)").arg(piano.campoChiave->name, lista.join(u','));
    } else {
        // A long page: the ranges of its keys (a statement of thousands of keys costs
        // more to read than the rows it would spare), split where its keys leave the
        // widest gaps, so that the rows stored by earlier pages between two runs of
        // this page's keys are not read again; rows of the ranges that the page does
        // not name are left aside when the rows are written.
        const QVector<double>& ordinate = chiavi;
        QVector<qsizetype> tagli; // a range ends at each of these positions
        for (qsizetype i = 0; i + 1 < ordinate.size(); ++i)
            if (ordinate[i + 1] - ordinate[i] > 1)
                tagli.push_back(i);
        constexpr qsizetype kIntervalli = 32;
        if (tagli.size() >= kIntervalli) {
            const auto largo = [&](qsizetype a, qsizetype b) {
                return ordinate[a + 1] - ordinate[a] > ordinate[b + 1] - ordinate[b];
            };
            std::nth_element(tagli.begin(), tagli.begin() + (kIntervalli - 1), tagli.end(), largo);
            tagli.resize(kIntervalli - 1);
        }
        std::sort(tagli.begin(), tagli.end());
        tagli.push_back(ordinate.size() - 1);
        QStringList intervalli;
        qsizetype inizio = 0;
        for (qsizetype fine : std::as_const(tagli)) {
            intervalli << QStringLiteral("[%1] BETWEEN %2 AND %3")
                              .arg(piano.campoChiave->name, letteraleNumero(ordinate[inizio]),
                                   letteraleNumero(ordinate[fine]));
            inizio = fine + 1;
        }
        fonte += QStringLiteral(" WHERE ") + intervalli.join(QStringLiteral(" OR "));
    }
    return piano;
}

namespace {

// What became of one row written through a record set.
enum class Scrittura { Salvata, Persa, Guasto };

// Writes the rows of a page through the record sets of one table: the page's set and,
// for a row keyed by another column, a set of its own.
class Scrittore {
public:
    Scrittore(const db::TableDef& def, db::Recordset& rs)
        : m_tabella(def.name), m_campi(rs), m_tipi(rs.fieldCount()), m_misure(rs.fieldCount())
    {
        for (int i = 0; i < m_tipi.size(); ++i) {
            m_tipi[i] = rs.fieldType(i);
            if (const db::FieldDef* f = def.field(rs.fieldName(i)); f && f->type == db::dbText)
                m_misure[i] = f->size > 0 ? f->size : 255;
        }
    }

    int indice(QStringView nome) { return m_campi.indice(nome); }

    // Edits the current row of `dest` (a set of the same columns as the page's) or adds
    // one, puts the row's pairs into it and saves it: one statement per row, so that a
    // row that cannot be saved fails alone, unless the database itself failed.
    Scrittura scrivi(db::Recordset& dest, bool modifica, QStringView coppie)
    {
        if (modifica ? !dest.edit() : !dest.addNew()) {
            if (guastoFile(dest.lastFault())) {
                guasto = dest.lastFault();
                return Scrittura::Guasto;
            }
            qCInfo(lcSync) << "a row of" << m_tabella << "not stored:" << chiave(coppie) << dest.lastError();
            return Scrittura::Persa;
        }
        if (!memorizzaCoppie(dest, coppie)) {
            qCInfo(lcSync) << "a row of" << m_tabella << "not stored: its key cannot be stored" << chiave(coppie);
            dest.cancelUpdate();
            return Scrittura::Persa;
        }
        if (!dest.update()) {
            const db::Fault errore = dest.lastFault();
            const bool file = guastoFile(errore);
            dest.cancelUpdate();
            if (!file)
                qCInfo(lcSync) << "a row of" << m_tabella << "not stored:" << chiave(coppie) << errore.text;
            else
                guasto = errore;
            return file ? Scrittura::Guasto : Scrittura::Persa;
        }
        return Scrittura::Salvata;
    }

    db::Fault guasto; // the database's own fault that stopped the page

private:
    // The row's first pair, its key, to name the row in the trace.
    static QStringView chiave(QStringView coppie) { return coppie.left(coppie.indexOf(u'|')); }

    // Puts the pairs of a row into the edit buffer of `dest`. False when the key, the
    // first pair, cannot be stored: the row is lost rather than stored without its key.
    bool memorizzaCoppie(db::Recordset& dest, QStringView coppie)
    {
        bool primo = true;
        QStringView resto = coppie;
        for (qsizetype b = resto.indexOf(u'|'); b >= 0; b = resto.indexOf(u'|')) {
            const Coppia c = coppia(resto.left(b));
            resto = resto.mid(b + 1);
            const bool chiave = std::exchange(primo, false);
            if (!c.valida)
                continue;
            const int f = m_campi.indice(c.nome);
            if (f < 0) {
                qCInfo(lcSync) << "a value of" << m_tabella << Scrittore::chiave(coppie) << "skipped: no field"
                               << c.nome;
                continue;
            }
            bool scritto = false;
            if (m_misure[f] <= 0 || c.valore.size() <= m_misure[f]) { // too long: the field keeps its value
                const QVariant v = valorePerCampo(m_tipi[f], c.valore);
                // A value the field cannot hold leaves it as it was.
                scritto = v.isValid() && dest.setValue(f, v);
                if (!scritto && v.isValid())
                    qCInfo(lcSync) << "a value of" << m_tabella << Scrittore::chiave(coppie) << "skipped: the field"
                                   << c.nome << "refused it:" << dest.lastError();
            } else {
                qCInfo(lcSync) << "a value of" << m_tabella << Scrittore::chiave(coppie)
                               << "skipped: longer than the field" << c.nome << "holds";
            }
            if (chiave && !scritto)
                return false;
        }
        return true;
    }

    QString m_tabella;
    NomiCampi m_campi;
    QVector<int> m_tipi;
    QVector<int> m_misure; // text fields: their size
};

} // namespace

bool scriviRighe(db::Database& db, const db::TableDef& def, bool fotocopy, const Pagina& pagina, const Piano& piano,
                 db::Recordset& rs, db::Fault* guasto)
{
    const auto fallita = [guasto](const db::Fault& f) {
        if (guasto)
            *guasto = f;
        return false;
    };
    const auto tra = [](const QVector<double>& v, double k) { return std::binary_search(v.cbegin(), v.cend(), k); };
    // The stored rows the page names, by key; the plan's statement may read others too.
    QHash<double, QByteArray> trovate;
    const int indiceChiave = piano.campoChiave ? rs.fieldIndex(piano.campoChiave->name) : -1;
    if (indiceChiave >= 0) {
        for (bool ok = rs.moveFirst(); ok && !rs.eof(); ok = rs.moveNext()) {
            const double k = rs.value(indiceChiave).toDouble();
            if (tra(pagina.chiavi, k) && !trovate.contains(k))
                trovate.insert(k, rs.bookmark());
        }
    }

    Scrittore scrittore(def, rs);
    for (const Riga& r : pagina.righe) {
        const int campoRiga = scrittore.indice(r.chiaveNome);
        if (campoRiga < 0) {
            qCInfo(lcSync) << "a row of" << def.name << "skipped: its key names no field" << r.chiaveNome;
            continue; // the key names no local field
        }
        bool modifica = false;
        if (!fotocopy) {
            if (campoRiga == indiceChiave) {
                const auto it = trovate.constFind(r.chiave);
                if (it != trovate.constEnd() && rs.setBookmark(it.value()))
                    modifica = true;
            } else {
                // A key column other than the page's: looked up alone.
                auto una = db.openRecordset(QStringLiteral("SELECT * FROM [%1] WHERE [%2] = %3")
                                                .arg(def.name, rs.fieldName(campoRiga), letteraleNumero(r.chiave)),
                                            db::dbOpenDynaset);
                if (!una) {
                    if (guastoFile(db.lastFault()))
                        return fallita(db.lastFault());
                    qCInfo(lcSync) << "a row of" << def.name << "not stored: its look-up failed:" << db.lastError();
                    continue;
                }
                if (!una->eof()) {
                    // Stored through its own set; the page's set does not show it.
                    if (scrittore.scrivi(*una, true, r.coppie) == Scrittura::Guasto)
                        return fallita(scrittore.guasto);
                    continue;
                }
            }
        }
        const Scrittura esito = scrittore.scrivi(rs, modifica, r.coppie);
        if (esito == Scrittura::Guasto)
            return fallita(scrittore.guasto);
        if (esito == Scrittura::Salvata && !modifica && !fotocopy && campoRiga == indiceChiave
            && tra(pagina.doppie, r.chiave) && !trovate.contains(r.chiave)) {
            // A later row of the page with the same key edits this one.
            const QByteArray bm = rs.lastModified();
            if (!bm.isEmpty())
                trovate.insert(r.chiave, bm);
        }
    }
    return true;
}

} // namespace importa

db::Esito<int> ImportaRighe(db::Database& db, const QString& tabellaRichiesta, QString& pagina)
{
    const int flag = leggiFlag(pagina);
    const qsizetype primaRiga = pagina.indexOf(QLatin1String("\r\n"));
    if (primaRiga < 0) {
        pagina.clear();
        return 0;
    }
    bool guasto = false;
    const auto def = tabellaRegistrata(db, tabellaRichiesta, &guasto);
    if (!def) {
        // A table this catalogue does not hold has nothing to store; a database that
        // could not say has stored nothing.
        qCInfo(lcSync) << "a page of" << tabellaRichiesta << "skipped:"
                       << (guasto ? "the database could not say whether it holds the table" : "no such table here");
        pagina.clear();
        if (guasto)
            return db.lastFault();
        return flag;
    }
    const bool fotocopy = def->name.compare(QLatin1String("FOTOCOPY"), Qt::CaseInsensitive) == 0;
    const importa::Pagina righe = importa::leggiPagina(pagina, primaRiga + 2, fotocopy);
    const importa::Piano piano = importa::pianoRicerche(*def, righe, fotocopy);

    // Nothing of the page stays when the database fails under it; the fault is taken
    // before the rollback can say anything of its own.
    const auto fallita = [&](const db::Fault& f) {
        db.rollback();
        pagina.clear();
        return f;
    };
    if (!db.beginTrans()) {
        pagina.clear();
        return db.lastFault();
    }
    auto rs = db.openRecordset(piano.fonte, db::dbOpenDynaset);
    if (!rs)
        return fallita(db.lastFault());
    db::Fault scrittura;
    if (!importa::scriviRighe(db, *def, fotocopy, righe, piano, *rs, &scrittura))
        return fallita(scrittura);
    rs->close();
    if (!db.commitTrans())
        return fallita(db.lastFault());
    pagina.clear();
    return flag;
}

bool AggiornaDataTabella(db::Database& db, const QString& tabellaRichiesta)
{
    auto riga = db.openRecordset(QStringLiteral("SELECT * FROM TABELLE WHERE TABELLA = ")
                                     + db::sqlText(tabellaRichiesta),
                                 db::dbOpenDynaset);
    if (!riga)
        return false;
    if (riga->eof())
        return true;
    const auto def = db.tableDef(riga->value(QStringLiteral("TABELLA")).toString());
    if (!def)
        return !guastoFile(db.lastFault());
    if (!def->field(QStringLiteral("DATAMOD")))
        return true;
    auto massimo = db.openRecordset(QStringLiteral("SELECT Max(DATAMOD) AS MAXDATAMOD FROM [%1]").arg(def->name),
                                    db::dbOpenSnapshot);
    if (!massimo)
        return false;
    if (massimo->eof())
        return true;
    const QVariant m = massimo->value(0);
    if (m.isNull() || !m.isValid())
        return true;
    if (riga->edit() && riga->setValue(QStringLiteral("DATAMOD"), m) && riga->update())
        return true;
    riga->cancelUpdate();
    return false;
}

void EliminaFile(const QString& percorso)
{
    const QString p = files::below(percorso);
    // Never one reached through a link (a link in its place goes as a link).
    if (const esito::Esito<void> tolto = files::removeFile(p, files::ownFolderOf(p)); !tolto.ok())
        qCInfo(lcSync) << "a file not removed:" << tolto.fault().text;
}

namespace {

// The picture of a name from the data, below `cartella` ("\IMG\FRONT\12.JPG"); nothing for
// a name that would leave the folder.
QString immagineDi(const char* cartella, const QString& nome)
{
    if (!files::isSafeName(nome + QStringLiteral(".JPG")) || nome.contains(QLatin1String("..")) || nome.contains(u':'))
        return QString();
    return QString::fromLatin1(cartella) + nome + QStringLiteral(".JPG");
}

// The first value of a statement's first row (invalid when there is none), or the
// database's fault.
db::Esito<QVariant> primoValore(db::Database& db, const QString& sql)
{
    auto rs = db.openRecordset(sql, db::dbOpenSnapshot);
    if (!rs)
        return db.lastFault();
    if (rs->eof())
        return QVariant();
    return rs->value(0);
}

} // namespace

db::Esito<void> ApplicaEliminazioni(db::Database& db)
{
    // One transaction for the whole log: every deletion is applied and the log emptied, or
    // nothing is, and the log stays for the next run. The pictures of the deleted rows go
    // only once the rows are gone for good.
    const auto guastoDi = [&db] {
        const db::Fault f = db.lastFault();
        return f.none() ? db::Fault::said(QStringLiteral("the step failed without a reason")) : f;
    };
    if (!db.beginTrans())
        return guastoDi();
    const auto fallita = [&db](const db::Fault& f) {
        db.rollback();
        qCInfo(lcSync) << "the deletions not applied:" << f.text;
        return f;
    };
    struct Voce {
        QString tabella;
        QString campo;
        QVariant id;
    };
    QVector<Voce> voci;
    {
        auto rs = db.openRecordset(QStringLiteral("ELIMINATI"), db::dbOpenTable);
        if (!rs)
            return fallita(guastoDi());
        bool ok = rs->moveFirst();
        for (; ok && !rs->eof(); ok = rs->moveNext())
            voci.push_back({rs->value(QStringLiteral("TABELLA")).toString(),
                            rs->value(QStringLiteral("NOMECAMPO")).toString(), rs->value(QStringLiteral("ID"))});
        if (!rs->eof())
            return fallita(rs->lastFault().none() ? guastoDi() : rs->lastFault());
    }
    QStringList immagini;
    for (const Voce& v : std::as_const(voci)) {
        bool guasto = false;
        const auto def = tabellaRegistrata(db, v.tabella, &guasto);
        if (guasto)
            return fallita(guastoDi());
        const db::FieldDef* campo = def ? def->field(v.campo) : nullptr;
        double id = 0;
        if (!campo || v.id.isNull() || !chiaveNumerica(v.id.toString(), &id)) {
            qCInfo(lcSync) << "a deletion skipped: it names no field or key of" << v.tabella << v.campo << v.id;
            continue;
        }
        const QString dove = QStringLiteral(" WHERE [%1] = %2").arg(campo->name, letteraleNumero(id));
        if (v.tabella == QLatin1String("CORRISPONDENZE")) {
            // The front picture and its thumbnail go only when no other row uses them.
            const db::Esito<QVariant> fr = primoValore(db,
                                                       QStringLiteral("SELECT FRONTALE FROM CORRISPONDENZE") + dove);
            if (!fr.ok())
                return fallita(fr.fault());
            double frontale = 0;
            if (!fr.value().isNull() && chiaveNumerica(fr.value().toString(), &frontale)) {
                const db::Esito<QVariant> n
                    = primoValore(db, QStringLiteral("SELECT Count(*) FROM CORRISPONDENZE WHERE FRONTALE = ")
                                          + letteraleNumero(frontale));
                if (!n.ok())
                    return fallita(n.fault());
                if (n.value().toLongLong() == 1) {
                    const QString nome = fr.value().toString();
                    immagini << immagineDi("\\IMG\\FRONT\\", nome) << immagineDi("\\IMG\\THUMB\\", nome);
                }
            }
        } else if (v.tabella == QLatin1String("PROFILI")) {
            const db::Esito<QVariant> pr = primoValore(db, QStringLiteral("SELECT PROFILO FROM PROFILI") + dove);
            if (!pr.ok())
                return fallita(pr.fault());
            if (!pr.value().isNull()) {
                const QString profilo = pr.value().toString();
                // The profile picture stays while another profile carries the same code.
                const db::Esito<QVariant> n = primoValore(
                    db, QStringLiteral("SELECT Count(*) FROM PROFILI WHERE PROFILO = ") + db::sqlText(profilo));
                if (!n.ok())
                    return fallita(n.fault());
                if (n.value().toLongLong() == 1)
                    immagini << immagineDi("\\IMG\\PROFILI\\", profilo);
            }
        }
        if (!db.execute(QStringLiteral("DELETE FROM [%1]").arg(def->name) + dove))
            return fallita(guastoDi());
    }
    if (!db.execute(QStringLiteral("DELETE FROM ELIMINATI")) || !db.commitTrans())
        return fallita(guastoDi());
    for (const QString& immagine : std::as_const(immagini))
        if (!immagine.isEmpty())
            EliminaFile(immagine);
    return {};
}

bool CompattaDatabase(db::Database& db)
{
    EliminaFile(QStringLiteral("\\DB\\DBAux.XDB"));
    return db.compactInPlace();
}

} // namespace sinc

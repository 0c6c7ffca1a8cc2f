/*
 * Builds the SQL of the accessory searches and turns results into a kit picture or one page of
 * thumbnails. cercaCodice runs its two queries itself, while leggiPagina reads a recordset that is
 * already open and whose columns must suit its `macchine` flag: those of sqlMacchine when set,
 * those of colonneChiave otherwise. The system-name column depends on CodiceLingua, so the
 * language must not change between building a key query and reading its rows.
 */
#include "accessories/risultatiaccessori.h"

#include "core/modulomain.h"
#include "core/testi.h"
#include "platform/files.h"

#include <QFileInfo>

#include <cmath>

namespace accessori {

namespace {

QString sistemaLingua() { return QStringLiteral("MOD_SERR") + QLatin1String(CodiceLingua); }

// Serves as both select list and grouping, so each combination of these columns comes out once,
// however many kits or articles share it. A column added here enters both.
QString colonneChiave() { return QStringLiteral("PROFILO, FRONTALE, IDMARCA, MARCA, IDMOD_SERR, ") + sistemaLingua(); }

bool esiste(const QString& f) { return !f.isEmpty() && QFileInfo(f).isFile(); }

} // namespace

QString sqlConsegna(const QString& profilo, const QString& duplicatrice, const QString& marca)
{
    // One arg call with all four strings fills the markers in a single pass; with chained calls, a
    // "%2" inside a profile name would be taken for a marker.
    return QStringLiteral("SELECT %1 FROM QRicercaAccessori WHERE (PROFILO = %2) AND (DUPLICATRICE = %3) "
                          "GROUP BY %1 HAVING MARCA = %4")
        .arg(colonneChiave(), db::sqlText(profilo), db::sqlText(duplicatrice), db::sqlText(marca));
}

std::optional<QString> sqlMacchine(const SceltaCriteri& s)
{
    if (!s.categoria)
        return std::nullopt;
    QString filtro;
    // Both the flag and a chosen machine are needed to narrow the list; otherwise the machines of
    // the whole category are returned.
    if (s.duplicatriceDopoPrima && s.duplicatrice)
        filtro = QStringLiteral(" AND (IDDUPLICATRICE = %1)").arg(*s.duplicatrice);
    return QStringLiteral("SELECT IDDUPLICATRICE, DUPLICATRICE, THUMB_DUPLICATRICE FROM QRICERCAGENERICI "
                          "WHERE (IDCAT_ST_OPZ = %1)%2 GROUP BY IDDUPLICATRICE, DUPLICATRICE, THUMB_DUPLICATRICE "
                          "ORDER BY DUPLICATRICE")
        .arg(*s.categoria)
        .arg(filtro);
}

std::optional<QString> sqlCriteri(const SceltaCriteri& s)
{
    // Zero counts as a choice made; only an unset criterion gives no query.
    if (!s.categoria || !s.marcaAuto || !s.marca || !s.sistema || !s.duplicatrice)
        return std::nullopt;
    QString where = QStringLiteral("(IDCAT_ST_OPZ = %1)").arg(*s.categoria);
    // Zero or less means no condition on IDMARCAAUTO, as 0 does below for IDMOD_SERR. Category 3,
    // brand 7 and machine 9 with both at 0 give "(IDCAT_ST_OPZ = 3) AND (IDMARCA = 7) AND
    // (IDDUPLICATRICE = 9)".
    if (*s.marcaAuto > 0)
        where += QStringLiteral(" AND (IDMARCAAUTO = %1)").arg(*s.marcaAuto);
    where += QStringLiteral(" AND (IDMARCA = %1)").arg(*s.marca);
    if (*s.sistema != 0)
        where += QStringLiteral(" AND (IDMOD_SERR = %1)").arg(*s.sistema);
    where += QStringLiteral(" AND (IDDUPLICATRICE = %1)").arg(*s.duplicatrice);
    return QStringLiteral("SELECT %1 FROM QRicercaAccessori WHERE %2 GROUP BY %1 ORDER BY PROFILO, MARCA, %3")
        .arg(colonneChiave(), where, sistemaLingua());
}

QString sqlArticoloComparativo(const QString& comparativo)
{
    return QStringLiteral("SELECT ART_PARTE FROM QCOMPARATIVI_ACC WHERE COMPARATIVO_PARTE = %1")
        .arg(db::sqlText(comparativo));
}

QString sqlKitArticolo(const QString& articolo)
{
    return QStringLiteral("SELECT DISTINCT THUMB_KIT_OPZ, H_THUMB_KIT_OPZ, W_THUMB_KIT_OPZ FROM QRicercaAccessori "
                          "WHERE ART_PARTE = %1")
        .arg(db::sqlText(articolo));
}

// A non-empty `comparativo` takes precedence and `codice` is then ignored: the first matching row
// supplies the article. A query that cannot be run returns the database's fault, whereas a search
// without rows is a normal result with `trovato` left as it was.
db::Esito<KitCodice> cercaCodice(db::Database& db, const QString& codice, const QString& comparativo,
                                 QString* sqlRicerca)
{
    KitCodice k;
    QString articolo = codice;
    if (!comparativo.isEmpty()) {
        articolo.clear();
        auto rs = db.openRecordset(sqlArticoloComparativo(comparativo), db::dbOpenForwardOnly);
        if (!rs)
            return db.lastFault();
        if (!rs->eof() && !rs->value(0).isNull())
            articolo = rs->value(0).toString();
        rs->close();
    }
    const QString sql = sqlKitArticolo(articolo);
    // Handed over before the query runs, so the caller has the text even if it fails; a failure of
    // the competitor lookup above leaves it untouched.
    if (sqlRicerca)
        *sqlRicerca = sql;
    auto rs = db.openRecordset(sql, db::dbOpenForwardOnly);
    if (!rs)
        return db.lastFault();
    if (rs->eof())
        return k;
    // Found means that a row exists: `file` stays unset when the picture has no name or is not on
    // disk, and the sizes are still filled in.
    k.trovato = true;
    const QVariant nome = rs->value(QStringLiteral("THUMB_KIT_OPZ"));
    if (!nome.isNull()) {
        const QString f = files::fileIn(PercorsoKitOpz_T, nome.toString() + QStringLiteral(".jpg"));
        if (esiste(f))
            k.file = f;
    }
    k.altezza = rs->value(QStringLiteral("H_THUMB_KIT_OPZ")).toInt();
    k.larghezza = rs->value(QStringLiteral("W_THUMB_KIT_OPZ")).toInt();
    rs->close();
    return k;
}

// --- Pages ----------------------------------------------------------------------------------

int numeroPagine(int righe) { return righe / PerPagina + (righe % PerPagina ? 1 : 0); }

// `pagina` counts from 0 and is shown from 1.
QString contatore(int pagina, int righe) { return QStringLiteral("%1 / %2").arg(pagina + 1).arg(numeroPagine(righe)); }

QVector<int> leftImmagini(int k)
{
    QVector<int> left;
    if (k <= 0)
        return left;
    // k pictures 1300 wide share a 7500 strip with k + 1 equal gaps, the outer ones included. For
    // k = 2 the gap is 4900 / 3, rounded to 1633, and the pictures start at 2488 and 5421.
    const int gap = int(std::nearbyint((7500.0 - 1300.0 * k) / (k + 1)));
    for (int i = 0; i < k; ++i)
        left.push_back(855 + gap + i * (1300 + gap));
    return left;
}

QString fileVuoto() { return files::fileIn(PercorsoThumb, QStringLiteral("blank.JPG")); }

// The folder is resolved and tested once, here, so that a page of thumbnails does not repeat it
// for each picture; a folder created later is not noticed by this object.
CartellaImmagini::CartellaImmagini(const QString& cartella)
    : m_cartella(files::resolveCase(cartella)), m_esiste(!m_cartella.isEmpty() && QFileInfo(m_cartella).isDir())
{
}

QString CartellaImmagini::percorso(const QString& nome) const
{
    return m_esiste ? files::fileIn(m_cartella, nome) : QString();
}

QString CartellaImmagini::file(const QString& nome) const
{
    const QString f = percorso(nome);
    return esiste(f) ? f : QString();
}

namespace {

QString miniatura(const QVariant& nome, const CartellaImmagini& cartella, const QString& vuoto)
{
    if (nome.isValid() && !nome.isNull()) {
        QString f = cartella.file(nome.toString() + QStringLiteral(".JPG"));
        if (!f.isEmpty())
            return f;
    }
    // Reached for a null name as well as for a missing file; the blank picture's own presence is
    // not checked.
    return vuoto;
}

} // namespace

QString fileMiniatura(const QVariant& nome, bool macchina)
{
    return miniatura(nome, CartellaImmagini(macchina ? PercorsoDup_T : PercorsoThumb), fileVuoto());
}

// `pagina` counts from 0 and `righe` must be the row count of `rs`, since the counter and the two
// paging flags are worked out from it and not from the recordset. The recordset is left after the
// last row read.
Pagina leggiPagina(db::Recordset& rs, int pagina, int righe, bool macchine)
{
    Pagina p;
    p.contatore = contatore(pagina, righe);
    const int primo = pagina * PerPagina;
    bool posizionato = false;
    // A start outside the rows or a failed move leaves the page without slots, but its counter and
    // flags are still set.
    if (primo <= righe && primo >= 0 && rs.moveFirst())
        posizionato = primo == 0 || rs.move(primo);
    if (posizionato) {
        const QString sistema = sistemaLingua();
        const QString vuoto = fileVuoto();
        const CartellaImmagini cartella(macchine ? PercorsoDup_T : PercorsoThumb);
        for (; !rs.eof() && p.slot.size() < PerPagina; rs.moveNext()) {
            Slot s;
            if (macchine) {
                s.immagine = miniatura(rs.value(QStringLiteral("THUMB_DUPLICATRICE")), cartella, vuoto);
                s.marca = rs.value(QStringLiteral("DUPLICATRICE")).toString();
                s.tagMarca = rs.value(QStringLiteral("IDDUPLICATRICE")).toString();
            } else {
                s.immagine = miniatura(rs.value(QStringLiteral("FRONTALE")), cartella, vuoto);
                s.marca = rs.value(QStringLiteral("PROFILO")).toString();
                const QVariant id = rs.value(QStringLiteral("IDMOD_SERR"));
                s.tagProf = id.toString();
                // System 1 keeps its id in the tag but gets no visible name.
                if (id.toLongLong() != 1)
                    s.prof = rs.value(sistema).toString();
            }
            p.slot.push_back(s);
        }
    }
    // Spaced by the slots really read, so a short last page is spread over the whole strip.
    p.left = leftImmagini(int(p.slot.size()));
    // Strictly less: when the rows exactly fill this page, there is no next one.
    p.avanti = (pagina + 1) * PerPagina < righe;
    p.indietro = pagina >= 1;
    return p;
}

} // namespace accessori

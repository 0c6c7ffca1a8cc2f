/*
 * Turns a selected search result into positioned pictures and titles. sqlDettaglio chooses the
 * query, leggiRighe runs it and sorts the rows in memory, and disponi walks them once, handing the
 * final height to regolaTela. disponi compares a row only with the group and kit placed last, so
 * it depends on the order leggiRighe leaves. Nothing is kept between calls; the language of the
 * group names comes from CodiceLingua.
 */
#include "accessories/dettaglioaccessori.h"
#include "accessories/traccia.h"

#include "core/testi.h"

#include <algorithm>

namespace accessori {

namespace {

const char* const kColonneKit = "IDCAT_ST_OPZ, IDKIT_OPZ, THUMB_KIT_OPZ, W_THUMB_KIT_OPZ, H_THUMB_KIT_OPZ, IDGR_CHIAVE";
const char* const kColonneGruppo = "THUMB_GR_CHIAVE, W_THUMB_GR_CHIAVE, H_THUMB_GR_CHIAVE";

// The group name is selected in all its language columns, and leggiRighe later picks the one for
// CodiceLingua. The QRICERCAGENERICI query selects none of them, so its rows end up with an empty
// nomeGruppo.
QString colonneChiave()
{
    return QStringLiteral(
               "%1, GR_CHIAVE, GR_CHIAVEENG, GR_CHIAVESPA, GR_CHIAVEFRA, GR_CHIAVETED, %2, IDMOD_SERR, IDMARCA")
        .arg(QLatin1String(kColonneKit), QLatin1String(kColonneGruppo));
}

std::optional<qint64> numero(const QString& testo)
{
    bool ok = false;
    const qint64 v = testo.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

// Text that is no number counts as 0, which differs from NessunGruppo, so such a row sorts and is
// laid out as belonging to a key group.
qint64 chiaveOrdine(const QString& id)
{
    bool ok = false;
    const qint64 v = id.toLongLong(&ok);
    return ok ? v : 0;
}

} // namespace

// Every value is filled in by one arg() call: a value from the catalogue holding "%1"
// stays as it is, where a second call would fill it in.
std::optional<QString> sqlDettaglio(const RichiestaDettaglio& r)
{
    // The identifier is parsed and written back as a number, never pasted in as text. It is
    // compared with IDDUPLICATRICE in the generic query and with IDMOD_SERR in the other two.
    const auto id = numero(r.identificativo);
    if (!id)
        return std::nullopt;
    // A pending hand-over wins over the generic search and over the list selections, so it needs
    // neither category nor make.
    if (!r.srcProfilo.isEmpty())
        return QStringLiteral("SELECT DISTINCT %1 FROM QRicercaAccessori WHERE (DUPLICATRICE = %2) AND (PROFILO = %3) "
                              "AND (IDMOD_SERR = %4)")
            .arg(colonneChiave(), db::sqlText(r.srcDuplicatrice), db::sqlText(r.srcProfilo), QString::number(*id));
    if (r.generico) {
        if (!r.categoria)
            return std::nullopt;
        return QStringLiteral("SELECT DISTINCT %1, %2 FROM QRICERCAGENERICI WHERE (IDDUPLICATRICE = %3) AND "
                              "(IDCAT_ST_OPZ = %4)")
            .arg(QLatin1String(kColonneKit), QLatin1String(kColonneGruppo), QString::number(*id),
                 QString::number(*r.categoria));
    }
    if (!r.categoria || !r.marca)
        return std::nullopt;
    return QStringLiteral("SELECT DISTINCT %1 FROM QRicercaAccessori WHERE (DUPLICATRICE = %2) AND (PROFILO = %3) "
                          "AND (IDCAT_ST_OPZ = %4) AND (IDMARCA = %5) AND (IDMOD_SERR = %6)")
        .arg(colonneChiave(), db::sqlText(r.duplicatrice), db::sqlText(r.profilo), QString::number(*r.categoria),
             QString::number(*r.marca), QString::number(*id));
}

QVector<RigaDettaglio> leggiRighe(db::Database& db, const QString& sql)
{
    QVector<RigaDettaglio> righe;
    auto rs = db.openRecordset(sql, db::dbOpenForwardOnly);
    if (!rs) {
        qCInfo(lcAccessories) << "the accessories of a product not listed:" << db.lastError();
        return righe;
    }
    // Looked up once for the whole read; a negative index means that the query carries no name
    // column for this language.
    const int nome = rs->fieldIndex(QStringLiteral("GR_CHIAVE") + QLatin1String(CodiceLingua));
    const auto testo = [&](const char* c) {
        const QVariant v = rs->value(QLatin1String(c));
        return v.isNull() ? QString() : v.toString();
    };
    const auto intero = [&](const char* c) { return int(rs->value(QLatin1String(c)).toLongLong()); };
    for (; !rs->eof(); rs->moveNext()) {
        RigaDettaglio r;
        r.idKit = testo("IDKIT_OPZ");
        r.thumbKit = testo("THUMB_KIT_OPZ");
        r.wKit = intero("W_THUMB_KIT_OPZ");
        r.hKit = intero("H_THUMB_KIT_OPZ");
        r.idGruppo = testo("IDGR_CHIAVE");
        r.thumbGruppo = testo("THUMB_GR_CHIAVE");
        r.wGruppo = intero("W_THUMB_GR_CHIAVE");
        r.hGruppo = intero("H_THUMB_GR_CHIAVE");
        if (nome >= 0 && !rs->value(nome).isNull())
            r.nomeGruppo = rs->value(nome).toString();
        righe.push_back(r);
    }
    rs->close();
    // The queries have no ORDER BY, so the order is made here. Ids are compared as numbers, since
    // as text 10 would come before 9: groups 5, 2, 10 and 3 come out as 2, 3, 5, 10, with 2
    // (NessunGruppo) leading.
    std::stable_sort(righe.begin(), righe.end(), [](const RigaDettaglio& a, const RigaDettaglio& b) {
        const bool na = chiaveOrdine(a.idGruppo) == NessunGruppo, nb = chiaveOrdine(b.idGruppo) == NessunGruppo;
        if (na != nb)
            return na;
        if (chiaveOrdine(a.idGruppo) != chiaveOrdine(b.idGruppo))
            return chiaveOrdine(a.idGruppo) < chiaveOrdine(b.idGruppo);
        return chiaveOrdine(a.idKit) < chiaveOrdine(b.idKit);
    });
    return righe;
}

void regolaTela(LayoutDettaglio& l, int altezzaContenuto)
{
    l.altezzaContenuto = altezzaContenuto;
    // Content of 300 leaves the canvas at 381 with no scrolling; content of 500 gives a canvas of
    // 500 and a scroll range of 119.
    if (altezzaContenuto < AltezzaVista) {
        l.altezzaTela = AltezzaVista;
        l.barra = false;
        l.massimo = 0;
    } else {
        l.altezzaTela = altezzaContenuto;
        l.barra = true;
        l.massimo = altezzaContenuto - AltezzaVista;
    }
}

LayoutDettaglio disponi(const QVector<RigaDettaglio>& righe, bool chiave)
{
    constexpr int dopoKit = 10;
    constexpr int dopoGruppo = 25;
    LayoutDettaglio l;
    int prossimoGruppo = 24;
    int prossimoKit = 0;
    int contenuto = 0;
    // Both start at 0, so an id of 0 in the first rows opens neither a group nor a kit.
    QString gruppoPrec = QStringLiteral("0");
    QString kitPrec = QStringLiteral("0");
    for (const RigaDettaglio& r : righe) {
        // With the first group's picture 100 high, the group goes to 24, its title to -1, and the
        // next group to 24 + 100 + 25 = 149. Its kits restart at 24, level with the picture.
        if (r.idGruppo != gruppoPrec && chiaveOrdine(r.idGruppo) != NessunGruppo) {
            GruppoPosto g;
            g.topTitolo = prossimoGruppo - dopoGruppo;
            g.titolo = r.nomeGruppo;
            g.thumb = r.thumbGruppo;
            g.top = prossimoGruppo;
            g.altezza = r.hGruppo;
            g.larghezza = r.wGruppo;
            l.gruppi.push_back(g);
            prossimoKit = prossimoGruppo;
            // Forgetting the last kit lets the same kit be shown again under the new group.
            kitPrec = QStringLiteral("0");
            prossimoGruppo += r.hGruppo + dopoGruppo;
            gruppoPrec = r.idGruppo;
        }
        // Two kits 40 high in a group at 24 go to 24 and 74, with the separating line at 74 - 5 =
        // 69. Repeated rows of one kit add nothing.
        if (r.idKit != kitPrec) {
            KitPosto k;
            if (!l.kit.isEmpty())
                k.yRegola = prossimoKit - dopoKit / 2;
            k.thumb = r.thumbKit;
            k.top = prossimoKit;
            k.altezza = r.hKit;
            k.larghezza = r.wKit;
            l.kit.push_back(k);
            prossimoKit += r.hKit + dopoKit;
            kitPrec = r.idKit;
        }
        // Three such kits end at 174, beyond the 149 the picture asked for, so the next group
        // moves down to 174.
        if (prossimoGruppo < prossimoKit)
            prossimoGruppo = prossimoKit;
        contenuto = prossimoGruppo;
    }
    regolaTela(l, contenuto);
    l.regolaVerticale = chiave;
    return l;
}

} // namespace accessori

#include "accessories/catalogo.h"

#include "core/testi.h"
#include "platform/engine.h"
#include "platform/files.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace accessori {

qint32 vicino(double v)
{
    if (!(v == v))
        return 0;
    const double r = std::nearbyint(v);
    if (r > double(std::numeric_limits<qint32>::max()))
        return std::numeric_limits<qint32>::max();
    if (r < double(std::numeric_limits<qint32>::min()))
        return std::numeric_limits<qint32>::min();
    return qint32(r);
}

qint32 MmInPixel(qint32 Millimetri, qint32 Dpi) { return vicino(Millimetri / 25.4 * Dpi * Fattore); }

void Geometria::ImpostaColonne(qint32 tipoPagina)
{
    if (tipoPagina == PaginaConGruppi) {
        ColonnaGruppi = qint16(MmInPixel(50, 150));
        ColonnaDup = qint16(MmInPixel(80, 150));
    } else {
        ColonnaGruppi = 0;
        ColonnaDup = qint16(MmInPixel(30, 150));
    }
}

qint32 Geometria::TopGruppo(qint32 riga) const { return vicino((riga + AltezzaFascia) / Fattore + ScostamentoGruppo); }

qint32 Geometria::RigaFissa(int j) const
{
    return (j - 1) * vicino(double(AltezzaPagina - AltezzaFascia) / RighePagina);
}

Geometria GeometriaPredefinita()
{
    Geometria g;
    g.LarghezzaPagina = qint16(vicino(195 / 25.4 * 150 * Fattore));
    g.AltezzaPagina = qint16(vicino(280 / 25.4 * 150 * Fattore));
    g.Risoluzione = 150;
    g.PAGE_PDFWidth = vicino(g.LarghezzaPagina / Fattore);
    g.PAGE_PDFHeight = vicino(g.AltezzaPagina / Fattore);
    g.RighePagina = 2;
    g.AltezzaFascia = qint16(MmInPixel(7, 150));
    g.AltezzaRigaAcc = qint16(vicino(double(g.AltezzaPagina - (g.RighePagina + 1) * g.AltezzaFascia) / g.RighePagina));
    g.MetaPagina = qint16(vicino(g.LarghezzaPagina / 2.0));
    g.ScostamentoGruppo = 0;
    g.RientroGruppo = 2;
    g.ColonnaDup = qint16(MmInPixel(80, 150));
    g.RientroKit = 4;
    g.SpazioKit = 20;
    g.ColonnaGruppi = qint16(MmInPixel(50, 150));
    g.ScostamentoDup = 0;
    g.RientroDup = 2;
    g.SpazioDup = 10;
    return g;
}

// --- Rows ------------------------------------------------------------------------------------

namespace {

struct Colonne {
    int cat, gruppo, nome, imgGr, hGr, wGr, col, kit, imgKit, hKit, wKit, dup, imgDup, hDup, wDup, art;
};

qint32 intero(const db::Recordset& rs, int i)
{
    if (i < 0)
        return 0;
    const QVariant v = rs.value(i);
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? vicino(d) : 0;
}

QString testo(const db::Recordset& rs, int i) { return i < 0 ? QString() : rs.value(i).toString(); }

} // namespace

db::Esito<std::vector<RigaAccessorio>> LeggiRighe(db::Database& database, const QString& sql)
{
    std::vector<RigaAccessorio> righe;
    auto rs = database.openRecordset(sql, db::dbOpenForwardOnly);
    if (!rs)
        return database.lastFault();
    const auto c = [&rs](const char* nome) { return rs->fieldIndex(QString::fromLatin1(nome)); };
    const Colonne k{c("IDCAT_ST_OPZ"),
                    c("IDGR_CHIAVE"),
                    rs->fieldIndex(QStringLiteral("GR_CHIAVE") + QString::fromLatin1(CodiceLingua)),
                    c("IMG_GR_CHIAVE"),
                    c("H_IMG_GR_CHIAVE"),
                    c("W_IMG_GR_CHIAVE"),
                    c("COL_GRCHIAVE"),
                    c("IDKIT_OPZ"),
                    c("IMG_KIT_OPZ"),
                    c("H_IMG_KIT_OPZ"),
                    c("W_IMG_KIT_OPZ"),
                    c("IDDUPLICATRICE"),
                    c("IMG_DUPLICATRICE"),
                    c("H_IMG_DUPLICATRICE"),
                    c("W_IMG_DUPLICATRICE"),
                    c("ART_PARTE")};
    for (; !rs->eof(); rs->moveNext()) {
        RigaAccessorio r;
        r.IDCAT_ST_OPZ = intero(*rs, k.cat);
        r.IDGR_CHIAVE = intero(*rs, k.gruppo);
        r.GR_CHIAVE = testo(*rs, k.nome);
        r.IMG_GR_CHIAVE = testo(*rs, k.imgGr);
        r.H_IMG_GR_CHIAVE = intero(*rs, k.hGr);
        r.W_IMG_GR_CHIAVE = intero(*rs, k.wGr);
        // Null counts as true.
        r.COL_GRCHIAVE = k.col < 0 || rs->value(k.col).isNull() || rs->value(k.col).toBool();
        r.IDKIT_OPZ = intero(*rs, k.kit);
        r.IMG_KIT_OPZ = testo(*rs, k.imgKit);
        r.H_IMG_KIT_OPZ = intero(*rs, k.hKit);
        r.W_IMG_KIT_OPZ = intero(*rs, k.wKit);
        r.IDDUPLICATRICE = intero(*rs, k.dup);
        r.IMG_DUPLICATRICE = testo(*rs, k.imgDup);
        r.H_IMG_DUPLICATRICE = intero(*rs, k.hDup);
        r.W_IMG_DUPLICATRICE = intero(*rs, k.wDup);
        r.ART_PARTE = testo(*rs, k.art);
        righe.push_back(std::move(r));
    }
    return righe;
}

QString CartelleImmagini::percorso(const QString& cartella, const QString& nome)
{
    return files::fileIn(cartella, nome + QStringLiteral(".jpg"));
}

// --- Pagination ------------------------------------------------------------------------------

namespace {

// A kit closes with the taller of its picture + the kit gap and its machine column
// (machine pictures, the gaps between them and the kit gap).
void chiudiKit(clsKitOpz& kit, const Geometria& g)
{
    kit.MaxHeight = kit.Img.Height + qint32(g.SpazioKit);
    kit.MaxWidth = kit.Img.Width;
    qint32 h = 0;
    for (const clsDuplicatrice& d : kit.Dup)
        h += d.Img.Height;
    kit.HTotImg = h + qint32(kit.Dup.size() - 1) * g.SpazioDup + qint32(g.SpazioKit);
    if (kit.HTotImg > kit.MaxHeight)
        kit.MaxHeight = kit.HTotImg;
}

// Whether the group at `j`, the last of the page being filled and without kits, would
// be drawn there as a band alone: a group without the column (no picture of its own on a
// page without the column, which its page then is) that opens with a band, below other
// groups.
bool soloBanda(const clsPag& pagina, std::size_t j)
{
    const clsGrChiave& G = pagina.GrChiave[j];
    return j > 0 && !G.ColGrChiave && G.KitOpz.empty() && pagina.PageType == PaginaSenzaGruppi && conFascia(pagina, j);
}

} // namespace

// The page breaks are counted in heights only: a page with the key-group column offers
// its groups the page less the foot band and the first group's band (1594), one
// without it the page less the foot band (1636); every further group with the column
// costs its band (42). A group carried onto further pages counts, where it ends, the
// room it took on its first page: that mostly closes the page for the groups after it.
// The places themselves, and what little the count lets reach below the foot band, are
// settled by the placing.
void CostruisciPagine(const std::vector<RigaAccessorio>& righe, const Geometria& g, const CartelleImmagini& cartelle,
                      clsDoc& doc, clsIndex& IndiceCodici, clsIndex& IndiceGruppi,
                      const std::function<void(const QString& prefisso)>& separatori)
{
    IndiceGruppi = clsIndex();
    const qint32 liberaConColonna = g.AltezzaPagina - 2 * g.AltezzaFascia; // 1594
    const qint32 liberaSenza = g.AltezzaPagina - g.AltezzaFascia;          // 1636
    const std::size_t n = righe.size();

    bool inCorso = false; // a page is being filled
    clsPag pagina;        // the page being filled: number doc.Pag.size() + 1
    qint32 libera = 0;    // free height of the page being filled
    qint32 categoria = 0;
    const auto numero = [&doc] { return QString::number(doc.Pag.size() + 1); };
    const auto indicizzaGruppo = [&](const QString& nome) {
        if (!nome.isEmpty())
            IndiceGruppi.Add(nome, numero());
    };

    std::size_t i = 0;
    while (i < n) {
        const RigaAccessorio& r0 = righe[i];
        // The key group as made at its first row; continuations copy it.
        clsGrChiave gruppo;
        gruppo.ID = r0.IDGR_CHIAVE;
        gruppo.Description = r0.GR_CHIAVE;
        gruppo.Img.Name = CartelleImmagini::percorso(cartelle.GrChiave, r0.IMG_GR_CHIAVE);
        gruppo.Img.Height = r0.H_IMG_GR_CHIAVE;
        gruppo.Img.Width = r0.W_IMG_GR_CHIAVE;
        gruppo.ColGrChiave = r0.COL_GRCHIAVE;
        const qint32 tipo = r0.COL_GRCHIAVE ? PaginaConGruppi : PaginaSenzaGruppi;
        if (r0.COL_GRCHIAVE) {
            gruppo.MaxHeight = r0.H_IMG_GR_CHIAVE;
            gruppo.MaxWidth = r0.W_IMG_GR_CHIAVE;
        }

        // A group opens a page when its own picture does not fit, or with a new category.
        if (!inCorso || gruppo.MaxHeight > libera || r0.IDCAT_ST_OPZ != categoria) {
            if (inCorso)
                doc.Pag.push_back(std::move(pagina));
            libera = tipo == PaginaSenzaGruppi ? liberaSenza : liberaConColonna;
            pagina = clsPag();
            inCorso = true;
            if (r0.IDCAT_ST_OPZ != categoria) {
                separatori(QStringLiteral("SG_Cat_SG_") + QString::number(r0.IDCAT_ST_OPZ));
                categoria = r0.IDCAT_ST_OPZ;
            }
        }
        pagina.PageType = tipo; // a page takes the type of its last group
        pagina.GrChiave.push_back(gruppo);
        // The group's name goes into the index once its first kit has its page: the page
        // where the group started, or the next one when it moved there with that kit.
        bool indicizzato = false;
        const auto indicizzaInizio = [&] {
            if (!indicizzato)
                indicizzaGruppo(gruppo.Description);
            indicizzato = true;
        };

        // Its kits. A continuation copies the group as it stands on its first page, where
        // the kits placed there have grown its room; the group stays there and no kit
        // reaches it any more, so every continuation copies the same room. When the
        // group ends on a continuation page, that room is what it leaves taken there.
        clsGrChiave modello;
        bool continuato = false;
        const qint32 idGruppo = r0.IDGR_CHIAVE;
        while (i < n && righe[i].IDGR_CHIAVE == idGruppo) {
            const RigaAccessorio& rk = righe[i];
            const qint32 idKit = rk.IDKIT_OPZ;
            clsIndex IndiceKit;
            clsKitOpz kit;
            kit.ID = idKit;
            kit.Img.Name = CartelleImmagini::percorso(cartelle.KitOpz, rk.IMG_KIT_OPZ);
            kit.Img.Height = rk.H_IMG_KIT_OPZ;
            kit.Img.Width = rk.W_IMG_KIT_OPZ;
            while (i < n && righe[i].IDGR_CHIAVE == idGruppo && righe[i].IDKIT_OPZ == idKit) {
                const RigaAccessorio& rd = righe[i];
                clsDuplicatrice dup;
                dup.ID = rd.IDDUPLICATRICE;
                dup.Img.Name = CartelleImmagini::percorso(cartelle.Dup, rd.IMG_DUPLICATRICE);
                dup.Img.Width = rd.W_IMG_DUPLICATRICE;
                dup.Img.Height = rd.H_IMG_DUPLICATRICE;
                kit.Dup.push_back(std::move(dup));
                const qint32 idDup = rd.IDDUPLICATRICE;
                while (i < n && righe[i].IDGR_CHIAVE == idGruppo && righe[i].IDKIT_OPZ == idKit
                       && righe[i].IDDUPLICATRICE == idDup) {
                    if (!righe[i].ART_PARTE.isEmpty())
                        IndiceKit.Add(righe[i].ART_PARTE, QStringLiteral("0"));
                    ++i;
                }
            }
            chiudiKit(kit, g);

            // Fit test: a kit that does not fit carries its group onto a new page, where
            // it is placed whatever its height. A group that would stay behind with
            // nothing but its band (no kit, no picture of its own: a group without the
            // column, below a band on a page without the column) is not left there: that
            // page ends with the group above it, and the group's name is indexed on the
            // new page only. The breaks stay where they were.
            if (pagina.GrChiave.back().HTotImg + kit.MaxHeight > libera) {
                const bool sposta = !indicizzato && soloBanda(pagina, pagina.GrChiave.size() - 1);
                if (!sposta)
                    indicizzaInizio();
                if (!continuato) {
                    const clsGrChiave& originale = pagina.GrChiave.back();
                    modello = gruppo;
                    modello.MaxHeight = originale.MaxHeight;
                    modello.MaxWidth = originale.MaxWidth;
                    continuato = true;
                }
                if (sposta) {
                    pagina.GrChiave.pop_back();
                    pagina.PageType = pagina.GrChiave.back().ColGrChiave ? PaginaConGruppi : PaginaSenzaGruppi;
                }
                doc.Pag.push_back(std::move(pagina));
                pagina = clsPag();
                pagina.PageType = tipo;
                pagina.GrChiave.push_back(modello); // no kits yet, HTotImg 0
                pagina.GrChiave.back().Seguito = true;
                if (!sposta)
                    indicizzaGruppo(gruppo.Description);
                libera = liberaConColonna; // on either page type
            }
            indicizzaInizio();

            for (qint32 p = 1; p <= IndiceKit.Count(); ++p)
                IndiceCodici.Add(IndiceKit.Item(p).PartCode, numero());

            clsGrChiave& G = pagina.GrChiave.back();
            G.HTotImg += kit.MaxHeight;
            G.KitOpz.push_back(std::move(kit));
            if (G.HTotImg > G.MaxHeight)
                G.MaxHeight = G.HTotImg;
        }
        // The group ends: its room, and the band of a next group with the column.
        if (i < n) {
            libera -= pagina.GrChiave.back().MaxHeight;
            if (righe[i].COL_GRCHIAVE)
                libera -= g.AltezzaFascia;
        }
    }
    if (inCorso)
        doc.Pag.push_back(std::move(pagina));
}

// --- Positioning -----------------------------------------------------------------------------

namespace {

// Scales a picture by f (whole pixels, rounded down).
void scala(clsImg& img, double f)
{
    f = std::clamp(f, 0.0, 1.0);
    img.Height = qint32(std::floor(img.Height * f));
    img.Width = qint32(std::floor(img.Width * f));
}

// Machines one below the other from the kit's top, each by its own height; returns the
// lowest pixel of the kit's pictures.
qint32 impilaMacchine(clsKitOpz& kit, qint32 xDup, const Geometria& g)
{
    qint32 fondo = kit.Img.Top + kit.Img.Height;
    qint32 y = kit.Img.Top + g.ScostamentoDup;
    for (clsDuplicatrice& d : kit.Dup) {
        d.Img.Top = y;
        d.Img.Left = xDup;
        fondo = std::max(fondo, y + d.Img.Height);
        y += d.Img.Height + g.SpazioDup;
    }
    return fondo;
}

// The lowest pixel of a kit's pictures.
qint32 fondoKit(const clsKitOpz& kit)
{
    qint32 fondo = kit.Img.Top + kit.Img.Height;
    for (const clsDuplicatrice& d : kit.Dup)
        fondo = std::max(fondo, d.Img.Top + d.Img.Height);
    return fondo;
}

// A kit whose pictures would reach below `limite`: its picture and its machines'
// pictures drawn smaller, in proportion, so that both end above it. Its place and its
// room in the stack stay as they were.
void riduciKit(clsKitOpz& kit, qint32 limite, qint32 xDup, const Geometria& g)
{
    const double spazio = limite - kit.Img.Top;
    qint32 macchine = 0;
    for (const clsDuplicatrice& d : kit.Dup)
        macchine += d.Img.Height;
    double f = 1;
    if (kit.Img.Height > 0)
        f = std::min(f, spazio / kit.Img.Height);
    if (macchine > 0)
        f = std::min(f, (spazio - g.ScostamentoDup - double(kit.Dup.size() - 1) * g.SpazioDup) / macchine);
    scala(kit.Img, f);
    for (clsDuplicatrice& d : kit.Dup)
        scala(d.Img, f);
    impilaMacchine(kit, xDup, g);
}

} // namespace

// Each page takes the columns of its type (that of its last group). Down the page the
// groups stand one below the other. A group that opens with its band (conFascia) has it
// just below the lowest picture or kit of the group above (on a page with the key-group
// column the second of two at the middle of the page when it fits there, as a page of
// two rows has it), its picture (a group with the column only) and its kits from the
// band's foot. On a page without the column the groups above the first band run on from
// the top. What the page's heights let reach into the footer bar is drawn smaller to
// end above it.
void PosizionaElementi(clsDoc& doc, Geometria& g)
{
    const qint32 limite = g.LimiteImmagini();
    // The lowest row a band may start at: it ends a unit above the foot rule.
    const qint32 rigaMassima = g.AltezzaPagina - 2 * g.AltezzaFascia - 2;
    for (std::size_t p = 0; p < doc.Pag.size(); ++p) {
        clsPag& pagina = doc.Pag[p];
        g.ImpostaColonne(pagina.PageType);
        const bool pari = (p + 1) % 2 == 0;
        const bool conColonna = pagina.PageType == PaginaConGruppi;
        const qint32 xKit = pari ? vicino(g.ColonnaDup / Fattore + g.RientroKit) : g.RientroKit;
        const qint32 xDup = pari ? vicino(g.ColonnaGruppi / Fattore + g.RientroDup)
                                 : vicino((g.LarghezzaPagina - g.ColonnaDup) / Fattore + g.RientroDup);
        const std::size_t n = pagina.GrChiave.size();

        // Places the group's kits from `cima`; the lowest pixel of its pictures.
        const auto collocaKit = [&](clsGrChiave& G, qint32 cima, qint32* fineStack) {
            qint32 fondo = G.ColGrChiave ? G.Img.Top + G.Img.Height : cima;
            qint32 scostamento = cima;
            for (clsKitOpz& kit : G.KitOpz) {
                kit.Img.Top = scostamento;
                kit.Img.Left = xKit;
                scostamento += kit.MaxHeight;
                fondo = std::max(fondo, impilaMacchine(kit, xDup, g));
            }
            *fineStack = scostamento;
            return fondo;
        };

        qint32 sotto = 0; // pixels: below the lowest picture or kit of the groups placed
        for (std::size_t j = 0; j < n; ++j) {
            clsGrChiave& G = pagina.GrChiave[j];
            qint32 fineStack = 0;
            if (conFascia(pagina, j)) {
                const auto colloca = [&](qint32 riga) {
                    G.Riga = riga;
                    G.Img.Top = g.TopGruppo(riga);
                    return collocaKit(G, G.Img.Top, &fineStack);
                };
                const qint32 impilata = j == 0 ? 0 : std::min(rigaMassima, qint32(std::ceil(sotto * Fattore - 1e-9)));
                if (!conColonna || j != 1 || n != 2 || impilata >= g.RigaFissa(2) || colloca(g.RigaFissa(2)) > limite)
                    colloca(impilata);
                // The bands of groups without the column take room the page's heights do
                // not count: a band that would reach the foot stands just above it, and
                // what the groups above reach into it is drawn smaller to end above it.
                const qint32 cimaBanda = qint32(std::floor((G.Riga + 1) / Fattore));
                if (j > 0 && cimaBanda < sotto) {
                    for (std::size_t k = 0; k < j; ++k) {
                        clsGrChiave& sopra = pagina.GrChiave[k];
                        if (sopra.ColGrChiave && sopra.Img.Top + sopra.Img.Height > cimaBanda)
                            scala(sopra.Img,
                                  sopra.Img.Height > 0 ? double(cimaBanda - sopra.Img.Top) / sopra.Img.Height : 0.0);
                        for (clsKitOpz& kit : sopra.KitOpz)
                            if (fondoKit(kit) > cimaBanda)
                                riduciKit(kit, cimaBanda, xDup, g);
                    }
                }
            } else {
                G.Riga = vicino(sotto * Fattore);
                G.Img.Top = sotto;
                collocaKit(G, sotto, &fineStack);
            }

            // The key-group picture: in its column; on a page without the column (a
            // group with it among groups without), beside its kits at the far side of
            // the kits' room, no wider than the room their widest picture leaves.
            if (conColonna || !G.ColGrChiave) {
                G.Img.Left = pari ? g.RientroGruppo
                                  : vicino((g.LarghezzaPagina - g.ColonnaGruppi) / Fattore + g.RientroGruppo);
            } else {
                const qint32 destra = pari ? g.PAGE_PDFWidth - g.RientroGruppo
                                           : vicino((g.LarghezzaPagina - g.ColonnaDup) / Fattore) - g.RientroGruppo;
                qint32 larghezzaKit = 0;
                for (const clsKitOpz& kit : G.KitOpz)
                    larghezzaKit = std::max(larghezzaKit, kit.Img.Width);
                const qint32 spazio = destra - (xKit + larghezzaKit + g.RientroKit);
                if (G.Img.Width > spazio)
                    scala(G.Img, G.Img.Width > 0 ? double(spazio) / G.Img.Width : 0.0);
                G.Img.Left = destra - G.Img.Width;
            }

            // Nothing reaches into the footer bar.
            if (G.ColGrChiave && G.Img.Top + G.Img.Height > limite)
                scala(G.Img, G.Img.Height > 0 ? double(limite - G.Img.Top) / G.Img.Height : 0.0);
            for (clsKitOpz& kit : G.KitOpz)
                if (fondoKit(kit) > limite)
                    riduciKit(kit, limite, xDup, g);
            sotto = std::max(sotto, fineStack);
            if (G.ColGrChiave)
                sotto = std::max(sotto, G.Img.Top + G.Img.Height);
        }
    }
}

} // namespace accessori

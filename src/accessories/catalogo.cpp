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

qint32 Geometria::TopGruppo(qint32 riga) const
{
    return vicino((riga + AltezzaFascia) / Fattore + ScostamentoGruppo);
}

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

std::vector<RigaAccessorio> LeggiRighe(db::Database& database, const QString& sql, QString* errore)
{
    std::vector<RigaAccessorio> righe;
    auto rs = database.openRecordset(sql, db::dbOpenForwardOnly);
    if (!rs) {
        if (errore)
            *errore = database.lastError();
        return righe;
    }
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

// Scales a picture by f (whole pixels, rounded down).
void scala(clsImg& img, double f)
{
    img.Height = qint32(std::floor(img.Height * f));
    img.Width = qint32(std::floor(img.Width * f));
}

qint32 altezzaColonnaDup(const clsKitOpz& kit, const Geometria& g)
{
    qint32 h = 0;
    for (const clsDuplicatrice& d : kit.Dup)
        h += d.Img.Height;
    return h + qint32(kit.Dup.size() - 1) * g.SpazioDup + qint32(g.SpazioKit);
}

void chiudiKit(clsKitOpz& kit, const Geometria& g)
{
    kit.MaxHeight = kit.Img.Height + qint32(g.SpazioKit);
    kit.MaxWidth = kit.Img.Width;
    kit.HTotImg = altezzaColonnaDup(kit, g);
    if (kit.HTotImg > kit.MaxHeight)
        kit.MaxHeight = kit.HTotImg;
}

// A kit taller than `spazio` pixels even on an empty page: its picture and its
// machines' pictures drawn smaller, in proportion, until it fits.
void riduciKit(clsKitOpz& kit, qint32 spazio, const Geometria& g)
{
    const double utile = spazio - g.SpazioKit;
    qint32 macchine = 0;
    for (const clsDuplicatrice& d : kit.Dup)
        macchine += d.Img.Height;
    double f = 1;
    if (kit.Img.Height > 0)
        f = std::min(f, utile / kit.Img.Height);
    if (macchine > 0)
        f = std::min(f, (utile - double(kit.Dup.size() - 1) * g.SpazioDup) / macchine);
    f = std::max(f, 0.0);
    scala(kit.Img, f);
    for (clsDuplicatrice& d : kit.Dup)
        scala(d.Img, f);
    chiudiKit(kit, g);
}

} // namespace

void CostruisciPagine(const std::vector<RigaAccessorio>& righe, const Geometria& g, const CartelleImmagini& cartelle,
                      clsDoc& doc, clsIndex& IndiceCodici, clsIndex& IndiceGruppi,
                      const std::function<void(const QString& prefisso)>& separatori)
{
    IndiceGruppi = clsIndex();
    const qint32 limite = g.LimiteImmagini();
    const qint32 fondoRighe = g.AltezzaPagina - g.AltezzaFascia; // the foot rule, drawing units
    const std::size_t n = righe.size();

    bool inCorso = false;    // a page is being filled
    clsPag pagina;           // the page being filled: number doc.Pag.size() + 1
    std::vector<qint32> inizi; // per group of the page: pixel where its pictures start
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
        const qint32 tipo = r0.COL_GRCHIAVE ? PaginaConGruppi : PaginaSenzaGruppi;
        if (tipo == PaginaConGruppi) {
            const qint32 spazio = limite - g.TopGruppo(0);
            if (gruppo.Img.Height > spazio)
                scala(gruppo.Img, double(spazio) / gruppo.Img.Height);
            gruppo.MaxHeight = gruppo.Img.Height;
            gruppo.MaxWidth = gruppo.Img.Width;
        }

        // Where the group would go on the page being filled.
        bool nuova = !inCorso || r0.IDCAT_ST_OPZ != categoria || tipo != pagina.PageType;
        qint32 riga = 0, inizio = tipo == PaginaConGruppi ? g.TopGruppo(0) : 0;
        if (!nuova) {
            const qint32 fondo = inizi.back() + pagina.GrChiave.back().MaxHeight; // pixels
            if (tipo == PaginaConGruppi) {
                const int j = int(pagina.GrChiave.size()) + 1;
                riga = std::max(g.RigaFissa(j), qint32(std::ceil(fondo * Fattore - 1e-9)));
                inizio = g.TopGruppo(riga);
                nuova = riga + 1 + g.AltezzaFascia > fondoRighe || inizio + gruppo.MaxHeight > limite;
            } else {
                riga = vicino(fondo * Fattore);
                inizio = fondo;
                nuova = inizio + gruppo.MaxHeight > limite;
            }
            if (nuova) {
                riga = 0;
                inizio = tipo == PaginaConGruppi ? g.TopGruppo(0) : 0;
            }
        }
        if (nuova) {
            if (inCorso)
                doc.Pag.push_back(std::move(pagina));
            pagina = clsPag();
            inizi.clear();
            inCorso = true;
            if (r0.IDCAT_ST_OPZ != categoria) {
                separatori(QStringLiteral("SG_Cat_SG_") + QString::number(r0.IDCAT_ST_OPZ));
                categoria = r0.IDCAT_ST_OPZ;
            }
        }
        pagina.PageType = tipo;
        gruppo.Riga = riga;
        pagina.GrChiave.push_back(gruppo);
        inizi.push_back(inizio);
        indicizzaGruppo(gruppo.Description);

        // Its kits.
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

            // Fit test: a kit that does not fit carries its group onto a new page, unless
            // the group stands alone and empty at the top of its page already.
            clsGrChiave* G = &pagina.GrChiave.back();
            qint32 inizioG = inizi.back();
            if (inizioG + G->HTotImg + kit.MaxHeight > limite) {
                const bool soloInCima = pagina.GrChiave.size() == 1 && G->KitOpz.empty();
                if (!soloInCima) {
                    doc.Pag.push_back(std::move(pagina));
                    pagina = clsPag();
                    pagina.PageType = tipo;
                    inizi.clear();
                    clsGrChiave copia;
                    copia.ID = gruppo.ID;
                    copia.Description = gruppo.Description;
                    copia.Img.Name = gruppo.Img.Name;
                    copia.Img.Height = gruppo.Img.Height;
                    copia.Img.Width = gruppo.Img.Width;
                    copia.MaxHeight = gruppo.MaxHeight;
                    copia.MaxWidth = gruppo.MaxWidth;
                    pagina.GrChiave.push_back(std::move(copia));
                    inizioG = tipo == PaginaConGruppi ? g.TopGruppo(0) : 0;
                    inizi.push_back(inizioG);
                    indicizzaGruppo(gruppo.Description);
                    G = &pagina.GrChiave.back();
                }
                if (inizioG + G->HTotImg + kit.MaxHeight > limite)
                    riduciKit(kit, limite - inizioG - G->HTotImg, g);
            }

            for (qint32 p = 1; p <= IndiceKit.Count(); ++p)
                IndiceCodici.Add(IndiceKit.Item(p).PartCode, numero());

            G->HTotImg += kit.MaxHeight;
            G->KitOpz.push_back(std::move(kit));
            if (G->HTotImg > G->MaxHeight)
                G->MaxHeight = G->HTotImg;
        }
    }
    if (inCorso)
        doc.Pag.push_back(std::move(pagina));
}

// --- Positioning -----------------------------------------------------------------------------

void PosizionaElementi(clsDoc& doc, Geometria& g)
{
    for (std::size_t p = 0; p < doc.Pag.size(); ++p) {
        clsPag& pagina = doc.Pag[p];
        g.ImpostaColonne(pagina.PageType);
        const bool pari = (p + 1) % 2 == 0;
        const bool conGruppi = pagina.PageType == PaginaConGruppi;
        const qint32 xGruppo = pari ? g.RientroGruppo : vicino((g.LarghezzaPagina - g.ColonnaGruppi) / Fattore + g.RientroGruppo);
        const qint32 xKit = pari ? vicino(g.ColonnaDup / Fattore + g.RientroKit) : g.RientroKit;
        const qint32 xDup = pari ? vicino(g.ColonnaGruppi / Fattore + g.RientroDup)
                                 : vicino((g.LarghezzaPagina - g.ColonnaDup) / Fattore + g.RientroDup);
        qint32 scostamento = 0; // kit offset, pixels
        for (clsGrChiave& G : pagina.GrChiave) {
            G.Img.Top = g.TopGruppo(G.Riga);
            G.Img.Left = xGruppo;
            if (conGruppi)
                scostamento = 0;
            for (clsKitOpz& kit : G.KitOpz) {
                kit.Img.Top = conGruppi ? G.Img.Top + scostamento : scostamento;
                kit.Img.Left = xKit;
                scostamento += kit.MaxHeight;
                // Machines one below the other, each by its own height.
                qint32 y = kit.Img.Top + g.ScostamentoDup;
                for (clsDuplicatrice& d : kit.Dup) {
                    d.Img.Top = y;
                    d.Img.Left = xDup;
                    y += d.Img.Height + g.SpazioDup;
                }
            }
        }
    }
}

} // namespace accessori

// Category cover pages and the picture registry of the decorations.
//
// Covers: CATEGORIA_<c>.JPG, then CATEGORIA_<c>_1.JPG to _10.JPG in \IMMAGINI\, one
// page each, the ones that exist. The pagination reserves their pages beforehand with
// ContaCopertineCategoria, which tests the same names.
//
// Registry: every decoration is put into the document once per run; each later use
// draws a clone of it. The kit can put a picture into the document without drawing
// it (a size of 0 x 0), so no 1 x 1 copy is left in the page's corner.

#include "generator/dimensioni.h"
#include "generator/generazione.h"
#include "generator/primitives.h"
#include "generator/traccia.h"

#include "core/modulomain.h"
#include "platform/files.h"

#include <QFileInfo>

namespace generator {

namespace {

constexpr int kCopertinePerCategoria = 11; // CATEGORIA_<c> and _1 to _10

// The existing file of a name in \IMMAGINI\, or an empty text. The category text comes
// from the caller: a name that is not a plain file name counts as missing.
QString inImmagini(const QString& nome)
{
    const QString percorso = files::fileIn(PercorsoImmagini, nome);
    return !percorso.isEmpty() && QFileInfo(percorso).isFile() ? percorso : QString();
}

QString nomeCopertina(const QString& categoria, int n)
{
    return n == 0 ? QStringLiteral("CATEGORIA_%1.JPG").arg(categoria)
                  : QStringLiteral("CATEGORIA_%1_%2.JPG").arg(categoria, QString::number(n));
}

void registra(Generazione& g, ImmagineFissa& voce, const QString& nome)
{
    const QString percorso = inImmagini(nome);
    if (percorso.isEmpty())
        return;
    const QSize d = DimensioniSullaPagina(percorso);
    voce.IDBitmap = g.PDF().DrawBitmapFile(0, 0, 0, 0, percorso);
    if (voce.IDBitmap == 0)
        qCInfo(lcGenerator) << "a decoration passed over: it cannot be read" << percorso;
    voce.Altezza = d.height();
    voce.Larghezza = d.width();
}

} // namespace

void StampaCopertineCategoria(Generazione& g, const QString& categoria)
{
    for (int n = 0; n < kCopertinePerCategoria; ++n) {
        const QString percorso = inImmagini(nomeCopertina(categoria, n));
        if (percorso.isEmpty()) {
            qCInfo(lcGenerator) << "a cover skipped: no picture" << nomeCopertina(categoria, n);
            continue;
        }
        // A cover that exists but cannot be read still takes the page the pagination
        // reserved for it.
        g.PDF().StartPageEx(kLarghezzaPaginaKit, kAltezzaPaginaKit, 0);
        RegistraImmagini(g);
        const QSize d = DimensioniSullaPagina(percorso);
        // At its own size: a cover of 1150 x 1652 pixels fills the page exactly.
        if (g.PDF().DrawBitmapFile(0, 0, d.width(), d.height(), percorso) == 0)
            qCInfo(lcGenerator) << "a cover left blank: it cannot be read" << percorso;
        g.PDF().EndPage();
        ++g.NumPagina;
    }
}

qint16 ContaCopertineCategoria(qint16 categoria)
{
    const QString c = QString::number(categoria);
    qint16 n = 0;
    for (int k = 0; k < kCopertinePerCategoria; ++k)
        if (!inImmagini(nomeCopertina(c, k)).isEmpty())
            ++n;
    return n;
}

void RegistraImmagini(Generazione& g)
{
    if (g.ImmaginiRegistrate)
        return;
    // Ids of an earlier document are never reused.
    g.ImmFreccia = g.ImmGAutoFreccia = g.ImmBarraMarche = g.ImmBarraPagSx = g.ImmBarraPagDx = g.ImmMarchioVar
        = g.ImmMarchioZT = ImmagineFissa{};
    g.ImmSerrCat.fill(ImmagineFissa{});
    g.ImmGAuto.fill(ImmagineFissa{});

    registra(g, g.ImmFreccia, QStringLiteral("FRECCIA.JPG"));
    registra(g, g.ImmGAutoFreccia, QStringLiteral("GAuto_FRECCIA.JPG"));
    registra(g, g.ImmBarraMarche, QStringLiteral("BARRAMARCHE.JPG"));
    registra(g, g.ImmBarraPagSx, QStringLiteral("BARRAPAGSX.JPG"));
    registra(g, g.ImmBarraPagDx, QStringLiteral("BARRAPAGDX.JPG"));
    registra(g, g.ImmMarchioVar, QStringLiteral("MARCHIOVAR.JPG"));
    registra(g, g.ImmMarchioZT, QStringLiteral("MARCHIOZT.JPG"));
    for (int n = 1; n <= 30; ++n)
        registra(g, g.ImmSerrCat[size_t(n)], QStringLiteral("SERRCAT%1.JPG").arg(n));
    for (int n = 0; n <= 25; ++n)
        registra(g, g.ImmGAuto[size_t(n)], QStringLiteral("GAuto_%1.JPG").arg(n));
    g.ImmaginiRegistrate = true;
}

} // namespace generator

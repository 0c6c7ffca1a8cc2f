#include "generator/impaginazione.h"

#include <algorithm>
#include <cmath>

namespace generator {

namespace {

// The side column, 30 mm at 5.9 pixels per mm, times 1.015.
constexpr double kColonnaLaterale = 179.655;
// Blocks lie below their row's brand bar: 7 mm x 5.9 x 1.015 = 41.9195.
constexpr int kSottoBarra = 42;

int vicinoPari(double v) { return int(std::nearbyint(v)); }

RigaDelPiano& riga(PianoPagine& piano, int pagina, int r)
{
    if (pagina < 0)
        pagina = 0;
    if (size_t(pagina) >= piano.righe.size())
        piano.righe.resize(size_t(pagina) + 1);
    return piano.righe[size_t(pagina)][size_t(r)];
}

} // namespace

bool categoriaVeicoli(int categoria) { return categoria == 2 || categoria == 7 || categoria == 8; }

int larghezzaRiga(int categoria)
{
    // 1150.5 rounded, or 1150.5 - 179.655 rounded.
    return categoriaVeicoli(categoria) ? 1150 : 971;
}

PianoPagine Impagina(const std::vector<BloccoPagina>& blocchi, int numPagina, bool paginaPerCategoria,
                     const std::function<int(int)>& copertine, const std::function<void()>& passo)
{
    PianoPagine piano;
    piano.posti.resize(blocchi.size());
    int P = paginaPerCategoria ? numPagina - 1 : numPagina;
    int R = 1, K = 0, O = 0, B = 0, S = 0, C = 0, Q = 0;
    QString M;
    int D = blocchi.empty() ? 1 : blocchi.front().divisione;

    auto chiudiRiga = [&](int primo) {
        if (B <= 0)
            return;
        RigaDelPiano& rp = riga(piano, P, R);
        rp.Blocchi = B;
        rp.LarghezzaTotale = S;
        rp.CambiMarca = C;
        rp.PrimoBlocco = primo;
    };

    for (size_t i = 0; i < blocchi.size(); ++i) {
        const BloccoPagina& b = blocchi[i];
        const int W = larghezzaRiga(b.categoria);
        const bool nuovaCategoria = paginaPerCategoria && b.categoria != Q;
        // A transponder-only run keeps its categories on shared pages, but a page is
        // drawn with the rows per page of its first row: a block whose category has
        // other rows per page than the page's begins a new page, so that no row is
        // placed below the foot of a page drawn with fewer rows.
        const bool nuovaDivisione = !paginaPerCategoria && B > 0 && b.divisione != D;
        // The first two blocks of a brand run share a row unless they cannot.
        int necessaria = b.larghezza;
        if (b.marca != M && i + 1 < blocchi.size() && blocchi[i + 1].marca == b.marca
            && (!paginaPerCategoria || blocchi[i + 1].categoria == b.categoria))
            necessaria += blocchi[i + 1].larghezza;

        // An empty row takes its first block whatever its width (only the first block
        // of a transponder-only run meets an empty row here).
        if ((B > 0 && O + necessaria >= W) || nuovaCategoria || nuovaDivisione) {
            M = b.marca;
            chiudiRiga(int(i) - B);
            O = S = b.larghezza;
            C = B = K = 1;
            if (nuovaCategoria) {
                D = b.divisione;
                R = 1;
                if (categoriaVeicoli(Q))
                    ++P; // the guide page facing the last page of that category
                P += copertine ? copertine(b.categoria) : 0;
                if (P % 2 == 0)
                    ++P;
                ++P; // the smallest even page after the covers
            } else if (nuovaDivisione) {
                D = b.divisione;
                R = 1;
                P += categoriaVeicoli(Q) ? 2 : 1;
            } else if (++R > D) {
                R = 1;
                P += categoriaVeicoli(Q) ? 2 : 1;
            }
        } else {
            if (b.marca != M) {
                ++C;
                M = b.marca;
            }
            ++K;
            S += b.larghezza;
            O += b.larghezza;
            ++B;
        }
        piano.posti[i].PAG = P;
        piano.posti[i].RIGA = R;
        piano.posti[i].NBR = K;
        Q = b.categoria;
        if (passo)
            passo();
    }
    chiudiRiga(int(blocchi.size()) - B);
    piano.UltimaPagina = P;
    if (size_t(std::max(P, 0)) >= piano.righe.size())
        piano.righe.resize(size_t(std::max(P, 0)) + 1);
    return piano;
}

void CalcolaPosizioniBlocchi(PianoPagine& piano, const std::vector<BloccoPagina>& blocchi,
                             const std::function<void()>& passo)
{
    for (size_t p = 1; p < piano.righe.size(); ++p) {
        // Every row the pagination filled is placed, whatever the rows per page of
        // the page's first block (a transponder-only run mixes categories on a page).
        for (int r = 1; r <= 3; ++r) {
            const RigaDelPiano& rp = piano.righe[p][size_t(r)];
            if (rp.Blocchi == 0)
                continue;
            const size_t primo = size_t(rp.PrimoBlocco);
            if (primo >= blocchi.size())
                continue;
            // The width of the page's category: taken from the row's first block.
            const int W = larghezzaRiga(blocchi[primo].categoria);
            const int G = vicinoPari(double(W - rp.LarghezzaTotale) / double(rp.Blocchi + rp.CambiMarca));
            int x = 0;
            QString M;
            for (size_t b = primo; b < primo + size_t(rp.Blocchi) && b < blocchi.size(); ++b) {
                if (blocchi[b].marca != M) {
                    x += G;
                    M = blocchi[b].marca;
                }
                PostoBlocco& posto = piano.posti[b];
                if (p % 2 == 1 || categoriaVeicoli(blocchi[b].categoria))
                    posto.POSBX = x;
                else
                    posto.POSBX = vicinoPari(x + kColonnaLaterale);
                posto.POSBY = kSottoBarra;
                x += blocchi[b].larghezza + G;
                if (passo)
                    passo();
            }
        }
    }
}

} // namespace generator

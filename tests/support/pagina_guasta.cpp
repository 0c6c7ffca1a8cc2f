#include "support/pagina_guasta.h"

#include <sqlite3.h>

#include <QFile>

namespace prova {

namespace {

// The root page of the b-tree, read through SQLite itself (read-only, nothing of the
// engine's own upkeep).
int radice(const QString& percorso, const QString& albero)
{
    sqlite3* h = nullptr;
    int pagina = 0;
    if (sqlite3_open_v2(QFile::encodeName(percorso).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        const QByteArray nome = albero.toUtf8();
        if (sqlite3_prepare_v2(h, "SELECT rootpage FROM sqlite_schema WHERE name = ?1", -1, &st, nullptr)
            == SQLITE_OK) {
            sqlite3_bind_text(st, 1, nome.constData(), int(nome.size()), SQLITE_TRANSIENT);
            if (sqlite3_step(st) == SQLITE_ROW)
                pagina = sqlite3_column_int(st, 0);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(h);
    return pagina;
}

quint32 be32(const QByteArray& b, int at)
{
    return (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16) | (quint32(uchar(b[at + 2])) << 8)
           | quint32(uchar(b[at + 3]));
}

int dimensionePagina(QFile& f)
{
    if (!f.seek(16))
        return 0;
    const QByteArray d = f.read(2);
    if (d.size() != 2)
        return 0;
    const int p = (uchar(d[0]) << 8) | uchar(d[1]);
    return p == 1 ? 65536 : p;
}

// Where a page's b-tree header starts in the file (page 1 begins with the file header).
qint64 testata(int pagina, int dimensione) { return qint64(pagina - 1) * dimensione + (pagina == 1 ? 100 : 0); }

} // namespace

int fogliaDi(const QString& percorso, const QString& albero)
{
    int pagina = radice(percorso, albero);
    QFile f(percorso);
    if (pagina <= 0 || !f.open(QIODevice::ReadOnly))
        return 0;
    const int dimensione = dimensionePagina(f);
    if (dimensione < 512)
        return 0;
    // Interior pages (2: index, 5: table) lead on through their right-most child; leaf
    // pages are 10 (index) and 13 (table). A tree deeper than this is no tree.
    for (int livello = 0; livello < 32; ++livello) {
        if (!f.seek(testata(pagina, dimensione)))
            return 0;
        const QByteArray h = f.read(12);
        if (h.size() != 12)
            return 0;
        const int tipo = uchar(h[0]);
        if (tipo == 10 || tipo == 13)
            return pagina;
        if (tipo != 2 && tipo != 5)
            return 0;
        pagina = int(be32(h, 8));
    }
    return 0;
}

bool danneggiaFoglia(const QString& percorso, const QString& albero, int byte)
{
    const int pagina = fogliaDi(percorso, albero);
    QFile f(percorso);
    if (pagina <= 0 || !f.open(QIODevice::ReadWrite))
        return false;
    const int dimensione = dimensionePagina(f);
    return dimensione >= 512 && f.seek(testata(pagina, dimensione)) && f.write(QByteArray(byte, '\xA5')) == byte
           && f.flush();
}

} // namespace prova

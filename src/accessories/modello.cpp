/*
 * Keeps index entries in order of first addition, with a hash from the case-folded key to the
 * place in the vector, so that printing order and lookup by text are both served.
 */
#include "accessories/modello.h"

namespace accessori {

QString clsIndex::chiaveDi(const QString& testo)
{
    // Letters compare without regard to case, accented ones included (é = É, é <> e).
    return testo.toCaseFolded();
}

clsCodePag* clsIndex::Add(const QString& parCode, const QString& parPag, const QString& sKey)
{
    const QString chiave = chiaveDi(sKey.isEmpty() ? parCode : sKey);
    const auto it = posizioni_.constFind(chiave);
    if (it == posizioni_.constEnd()) {
        voci_.push_back({parCode, u' ' + parPag + u' '});
        posizioni_.insert(chiave, int(voci_.size()) - 1);
        // Points into voci_: the next new entry may move the vector's storage, so use it before
        // adding again.
        return &voci_.back();
    }
    clsCodePag& voce = voci_[std::size_t(*it)];
    // The spaces make whole numbers match: 2 is not found in " 12 ", which becomes " 12 2 ".
    if (!voce.Pag.contains(u' ' + parPag + u' '))
        voce.Pag += parPag + u' ';
    return nullptr;
}

clsCodePag clsIndex::Item(int posizione) const
{
    if (posizione < 1 || posizione > Count())
        return {};
    return voci_[std::size_t(posizione - 1)];
}

clsCodePag clsIndex::Item(const QString& chiave) const
{
    const auto it = posizioni_.constFind(chiaveDi(chiave));
    return it == posizioni_.constEnd() ? clsCodePag() : voci_[std::size_t(*it)];
}

} // namespace accessori

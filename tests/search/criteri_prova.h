#pragma once
// The criteria of a search as the windows start them: every category, every brand,
// make, model, country and transponder, or one category with all the rest.

#include "search/querystampa.h"
#include "search/sqlricerca.h"

// `c` restricted to the category `id`.
template <typename Criteri> Criteri inCategoria(Criteri c, int id)
{
    c.categoriaAbilitata = true;
    c.idCategoria = id;
    return c;
}

inline ricerca::CriteriSql tutto()
{
    ricerca::CriteriSql c;
    c.categoriaAbilitata = false;
    c.testoMarca = QStringLiteral(" TOUTES");
    c.testoMarcaAuto = QStringLiteral(" TOUTES");
    c.testoModello = QStringLiteral(" TOUS");
    return c;
}

inline ricerca::CriteriSql categoria(int id) { return inCategoria(tutto(), id); }

inline ricerca::CriteriStampaSql stampaTutto()
{
    ricerca::CriteriStampaSql c;
    c.categoriaAbilitata = false;
    c.testoMarca = QStringLiteral(" TOUTES");
    c.testoMarcaAuto = QStringLiteral(" TOUTES");
    c.testoPaese = QStringLiteral(" TOUS");
    c.testoTransponder = QStringLiteral(" TOUS");
    return c;
}

inline ricerca::CriteriStampaSql stampaCategoria(int id) { return inCategoria(stampaTutto(), id); }

#pragma once
// The criteria of a search as the windows start them: every category, every brand,
// make, model, country and transponder, or one category with all the rest.

#include "search/querystampa.h"
#include "search/sqlricerca.h"

inline ricerca::CriteriSql tutto()
{
    ricerca::CriteriSql c;
    c.categoriaAbilitata = false;
    c.testoMarca = QStringLiteral(" TOUTES");
    c.testoMarcaAuto = QStringLiteral(" TOUTES");
    c.testoModello = QStringLiteral(" TOUS");
    return c;
}

inline ricerca::CriteriSql categoria(int id)
{
    ricerca::CriteriSql c = tutto();
    c.categoriaAbilitata = true;
    c.idCategoria = id;
    return c;
}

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

inline ricerca::CriteriStampaSql stampaCategoria(int id)
{
    ricerca::CriteriStampaSql c = stampaTutto();
    c.categoriaAbilitata = true;
    c.idCategoria = id;
    return c;
}

#pragma once
// The print source of the generator tests: a plain table STAMPA with the columns every
// print query of the window carries, filled by hand, so that a run reads exactly the
// rows a test means.

#include "support/catalogo_prova.h"

inline bool creaStampa(db::Database& db)
{
    return prova::creaTabella(db, QStringLiteral("STAMPA"),
                              QStringLiteral("IDPROFILO:L IDCATEGORIACAT:L CATEGORIACATFRA:T50 PROFILO:T50 FRONTALE:L "
                                             "BARRA:T50 DIVISIONI:L POSIZIONE:L ORDINE:L ORDINEF:L JPGPROFILO:T50 "
                                             "MARCA:T50 MARCAAUTO:T50"));
}

#pragma once
// The three print queries of the print selection, built from its criteria, and the
// texts handed to the print-layout dialog.
//
//   QuerySQL        the products listed under their lock brand (the on-screen result)
//   QuerySQL2       the products listed under their vehicle make
//   QuerySQL_Trans  the rows of QuerySQL2 that have a transponder
//
// All three select over QRICERCA the columns the generator reads. User texts (brand,
// vehicle make) go in as escaped literals, identifiers as decimal integers, the date as
// its day serial with a point as the decimal sign.

#include <QString>
#include <QVariant>

namespace ricerca {

// The criteria of the print selection as its controls hold them when the search runs.
struct CriteriStampaSql {
    bool categoriaAbilitata = true;
    QVariant idCategoria;     // item data of the chosen category; invalid when none is chosen
    QString testoMarca;       // the lock-brand list's text
    QString testoMarcaAuto;   // the vehicle-make list's text
    bool transponder = false; // the transponder box is ticked
    QString testoTransponder; // the transponder list's text
    QVariant idTransponder;   // item data of the chosen transponder; invalid when none is chosen
    bool novita = false;
    QString testoPaese; // the country list's text
    QVariant idPaese;   // item data of the chosen country; invalid when none is chosen
    QString testoData;
};

struct QueryStampa {
    QString QuerySQL;
    QString QuerySQL2;
    QString QuerySQL_Trans;
    // The search named one of the vehicle-key categories 2, 7 and 8: such a selection
    // is printed by vehicle make alone.
    bool categoriaVeicolo = false;
};

// The three texts for these criteria.
QueryStampa CostruisciQueryStampa(const CriteriStampaSql& c);

// What the print hands to the print-layout dialog: QuerySQL is the empty text when the
// search named a vehicle-key category, the other two pass unchanged.
QueryStampa perConsegna(const QueryStampa& q);

// The output name of every print of this subsystem.
inline constexpr const char NomePdfRicerca[] = "RicercaZT.PDF";

} // namespace ricerca

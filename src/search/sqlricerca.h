#pragma once
// The SQL texts of the key search, built from the criteria as the window holds them.
//
// Every value that comes from the user or from the database goes in as an escaped
// literal: text between single quotes with each quote doubled, nothing else changed.
// Inside a LIKE pattern the catalogue's wildcards a clerk types (* ? # and [...]) stay
// wildcards: "#" finds every code with a digit, "A*" with a make every code with an A
// for that make. The engine reads a "[" without its "]" as the character itself.

#include "core/listacriterio.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace ricerca {

// The fixed first entries of the filter lists; the leading blank is part of the text.
inline constexpr const char* Tutte = VoceTutte;
inline constexpr const char* Tutti = VoceTutti;

// A text value as a quoted literal ('O''HARA').
QString letterale(const QString& valore);
// A LIKE pattern as a quoted literal: `prima` + the typed value + `dopo` ("*" for a
// partial code), the wildcards typed kept.
QString letteraleLike(const QString& valore, const QString& prima = {}, const QString& dopo = {});

// The date criterion: day, month and year (as the label asks, "dd/mm/aa"), separated
// by "/", "-", "." or blanks. A year of one or two digits lies in 1930..2029, as the
// desktop's own date conversion reads it. Anything else is no date.
std::optional<QDate> leggiData(const QString& testo);

// The criteria as the controls hold them when the search runs.
struct CriteriSql {
    bool categoriaAbilitata = true;
    QVariant idCategoria;   // item data of the chosen category; invalid when none is chosen
    int vociMarcheAuto = 0; // entries of the vehicle-make list
    QString testoMarcaAuto;
    QString testoModello;
    QVariant idModello; // item data of the chosen model; invalid when none is chosen
    bool novita = false;
    QString testoData;
    QString testoMarca; // the lock-brand list's text
    QString codice;
    QString comparativo;
    bool campoCompleto = false;
};

// The normal search: INSERT INTO RISRICERCA ... SELECT ... FROM QRICERCA ... ORDER BY.
QString sqlRicercaNormale(const CriteriSql& c);
// The two statements of the competitor-code search (by competitor code, then by own code).
QString sqlComparativoPerComparativo(const QString& codice, bool completo);
QString sqlComparativoPerProfilo(const QString& codice, bool completo);
// Removal of one duplicate group named by QDuplicati. A number that is missing or Null
// cannot be written: the step fails (empty text) and the group keeps its duplicates.
QString sqlEliminaDuplicati(const QVariant& id, const QString& profilo, const QString& marca,
                            const QVariant& idCategoria);

// The on-screen result. The key IDRISRICERCA is read too, so that a tick finds its own
// row even when two results differ only by their front picture.
inline constexpr const char SqlRisultati[]
    = "SELECT IDRISRICERCA, PROFILO, MARCA, FRONTALE, IDCATEGORIACAT, LISTA, SELEZIONATO FROM QRISRICERCA "
      "ORDER BY IDCATEGORIACAT, MARCA, PROFILO";

// Criteria lists.
QString sqlCategorie(); // with the build's language column
QString sqlMarche(qint64 idCategoria);
QString sqlNomiAlternativi(qint64 idCategoria);
QString sqlMarcheAuto(qint64 idCategoria);
QString sqlModelli(const QString& marcaAuto, qint64 idCategoria);

// Two digits of a year: the last two characters of its decimal text.
QString dueCifre(qint64 anno);
// The text of a model entry in the model list (MODAUTO with its model years).
QString testoModello(const QString& modello, const QVariant& annoDa, const QVariant& annoA);
// A line of the detail panel's vehicle list ("M - X (98 -> 05)").
QString rigaVeicolo(const QString& marca, const QString& modello, const QVariant& annoDa, const QVariant& annoA);

// The detail panel's four queries and the accessory hand-over's check.
QString sqlDettaglio(const QString& profilo, qint64 idCategoria);
QString sqlGancio(const QString& profilo);
QString sqlVeicoli(const QString& profilo, qint64 idCategoria);
QString sqlDuplicatrici(const QString& profilo);
QString sqlControlloAccessori(const QString& profilo, const QString& duplicatrice, const QString& marca);

// The substitute-brand panel: the brands of a page, the brand of a search that found
// nothing, and the names listed under one brand (or, reversed, the brands listing a name).
QString sqlMarchePagina(const QStringList& marche);
QString sqlMarcaNonTrovata(const QString& marca);
QString sqlNomiMarca(const QString& marca, bool inverso, qint64 idCategoria);
// The cross-reference panel.
QString sqlComparativi(const QString& profilo);

} // namespace ricerca

/*
 * Lays out two scrolling lists row by row from database queries, without creating any window
 * element. Each builder keeps a running position, turns it into tops in twips and, once the
 * content outgrows the visible height, fills in the scroll data. A main query that cannot be
 * opened gives an empty list and no error.
 */
#include "search/pannelli.h"

#include "search/sqlricerca.h"

#include <cmath>

namespace ricerca {

ElencoSostitutive costruisciSostitutive(db::Database& db, const QString& sqlMarche, bool inverso,
                                        const QVariant& idCategoria, int altezzaVisibile)
{
    ElencoSostitutive e;
    int frecce = 1;
    auto marche = db.openRecordset(sqlMarche, db::dbOpenDynaset);
    const bool conCategoria = idCategoria.isValid() && !idCategoria.isNull();
    for (; marche && !marche->eof(); marche->moveNext()) {
        if (e.r > 0)
            ++e.r; // the empty row between groups
        const QString marca = marche->value(QStringLiteral("MARCA")).toString();
        e.righe.push_back({RigaSostitutiva::Marca, marca, e.r * AltezzaRiga, 0});
        ++e.r;
        if (!conCategoria)
            continue;
        auto nomi = db.openRecordset(sqlNomiMarca(marca, inverso, idCategoria.toLongLong()), db::dbOpenDynaset);
        for (; nomi && !nomi->eof(); nomi->moveNext()) {
            const QString nome = nomi->value(QStringLiteral("SOSTITUTIVO")).toString();
            const QVariant principale = nomi->value(QStringLiteral("PRINCIPALE"));
            // The arrow goes in before its name and does not advance r, so both share one row, the
            // arrow 60 twips lower. Target slots end at index 100, hence the test before writing;
            // later arrows are still numbered.
            if (inverso || (!principale.isNull() && principale.toBool())) {
                const QString bersaglio = frecce <= MaxFrecce ? nome : QString();
                if (frecce <= MaxFrecce)
                    e.bersagli[frecce] = nome;
                e.righe.push_back({RigaSostitutiva::Freccia, bersaglio, e.r * AltezzaRiga + 60, frecce});
                ++frecce;
            }
            e.righe.push_back({RigaSostitutiva::Nome, nome, e.r * AltezzaRiga, 0});
            ++e.r;
        }
    }
    const int h = (e.r + 1) * AltezzaRiga + 90;
    if (h > altezzaVisibile) {
        e.barra = true;
        e.altezzaContenuto = h;
        // With r = 20 and 3420 visible, h is 21 * 225 + 90 = 4815, so the bar shows, and (4725 -
        // 3420) / 225 = 5.8 rounds to 6 rows.
        e.massimo = int(std::nearbyint(((e.r + 1) * AltezzaRiga - altezzaVisibile) / double(AltezzaRiga)));
    }
    return e;
}

ElencoComparativi costruisciComparativi(db::Database& db, const QString& codice)
{
    ElencoComparativi e;
    auto rs = db.openRecordset(sqlComparativi(codice), db::dbOpenDynaset);
    if (!rs || rs->eof())
        return e;
    QString ultima;
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant comp = rs->value(QStringLiteral("COMPARATIVO"));
        // Skipped before the firm is looked at, so a firm with only Null codes gets no heading.
        if (comp.isNull())
            continue;
        const QVariant ditta = rs->value(QStringLiteral("DITTA"));
        // A Null firm leaves ultima alone, and its codes continue under the previous heading.
        if (!ditta.isNull() && ditta.toString() != ultima) {
            e.righe.push_back({true, ditta.toString().toUpper(), e.y});
            e.y += AltezzaRiga;
            ultima = ditta.toString();
        }
        e.righe.push_back({false, comp.toString().toUpper(), e.y});
        e.y += AltezzaRiga;
    }
    e.visibile = true;
    if (e.y + AltezzaRiga > AltezzaComparativi) {
        e.barra = true;
        e.altezzaContenuto = e.y + 240;
        // Twelve rows give y = 2700: the height becomes 2940 and the maximum (2700 - 1800) / 225 =
        // 4.
        e.massimo = int(std::nearbyint((e.y - AltezzaComparativi) / double(AltezzaRiga)));
    }
    return e;
}

} // namespace ricerca

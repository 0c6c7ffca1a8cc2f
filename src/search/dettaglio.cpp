/*
 * Gathers what the detail panel shows of one product and works out how its pictures fit the frame.
 * leggiDettaglio runs four independent queries on the same connection, closing each recordset
 * before the next, so one failing leaves the other parts filled. scalaImmagini is pure arithmetic
 * on sizes in twips, and pixel converts its results for the screen. immagineZoom and
 * accessoriPresenti stand apart: one loads a single picture, the other only asks whether any
 * accessory row exists.
 */
#include "search/dettaglio.h"
#include "search/traccia.h"

#include "core/modulomain.h"
#include "core/testi.h"
#include "platform/engine_misura.h"
#include "platform/files.h"
#include "search/sqlricerca.h"

#include <QFileInfo>
#include <QImageReader>

#include <cmath>

namespace ricerca {

namespace {

bool presente(const QVariant& v) { return !v.isNull() && !v.toString().isEmpty(); }

QString fileDaValore(const QString& cartella, const QVariant& nome)
{
    if (!presente(nome))
        return QString();
    const QString f = files::fileIn(cartella, nome.toString() + QStringLiteral(".JPG"));
    // The path is returned only when it leads to an existing file, so an empty string covers a
    // missing name and a missing picture alike.
    return !f.isEmpty() && QFileInfo(f).isFile() ? f : QString();
}

} // namespace

Dettaglio leggiDettaglio(db::Database& db, const QString& profilo, qint64 idCategoria)
{
    Dettaglio d;
    d.codice = profilo.toUpper();
    if (auto rs = db.openRecordset(sqlDettaglio(profilo, idCategoria), db::dbOpenDynaset)) {
        // Only the first row is read, and trovato depends on this query alone: the lists below may
        // be filled while it is false.
        if (!rs->eof()) {
            d.trovato = true;
            d.categoria = rs->value(QStringLiteral("CATEGORIACAT") + QLatin1String(CodiceLingua)).toString().toUpper();
            d.marca = rs->value(QStringLiteral("MARCA")).toString().toUpper();
            const QVariant n = rs->value(QStringLiteral("NOVITA"));
            // A Null NOVITA counts as not new.
            d.novita = !n.isNull() && n.toBool();
            d.fileFront = fileDaValore(PercorsoFront, rs->value(QStringLiteral("FRONTALE")));
            d.fileProfilo = fileDaValore(PercorsoProfili, rs->value(QStringLiteral("JPGPROFILO")));
        }
        rs->close();
    }
    if (auto rs = db.openRecordset(sqlGancio(profilo), db::dbOpenDynaset)) {
        if (!rs->eof() && !rs->value(QStringLiteral("CODICE")).isNull())
            d.gancio = rs->value(QStringLiteral("CODICE")).toString();
        rs->close();
    }
    if (auto rs = db.openRecordset(sqlVeicoli(profilo, idCategoria), db::dbOpenDynaset)) {
        for (; !rs->eof(); rs->moveNext()) {
            const QVariant marca = rs->value(QStringLiteral("MARCAAUTO"));
            const QVariant modello = rs->value(QStringLiteral("MODAUTO"));
            // A vehicle lacking its make or its model gets no line; the years are passed on as
            // stored, Null included.
            if (presente(marca) && presente(modello))
                d.veicoli << rigaVeicolo(marca.toString(), modello.toString(), rs->value(QStringLiteral("ANNODA")),
                                         rs->value(QStringLiteral("ANNOA")));
        }
        rs->close();
    }
    if (auto rs = db.openRecordset(sqlDuplicatrici(profilo), db::dbOpenDynaset)) {
        for (; !rs->eof(); rs->moveNext())
            d.duplicatrici << rs->value(QStringLiteral("DUPLICATRICE")).toString();
        rs->close();
    }
    return d;
}

// 22.5 twips make 1.5 and give 2 pixels; 37.5 twips make 2.5 and also give 2.
int pixel(double twips) { return int(std::nearbyint(twips / 15.0)); }

Scala scalaImmagini(std::optional<QSize> front, std::optional<QSize> profilo, QSize cornice)
{
    // Sums in 64 bits: a tall picture is more twips than 16 bits hold.
    qint64 h = 60;
    qint64 w = 0;
    // With a front picture the height includes 60 spare twips, which end up below the profile
    // picture.
    if (front) {
        h += front->height();
        w = front->width();
    } else {
        h = 1;
        w = 1;
    }
    if (profilo) {
        h += profilo->height();
        w = std::max<qint64>(w, profilo->width());
    }
    // Keeps the divisions below from meeting zero, for instance with a picture of no width.
    if (h <= 0)
        h = 1;
    if (w <= 0)
        w = 1;
    Scala s;
    // The smaller ratio wins so that both directions fit. Front 3000 x 1500 and profile 2000 x
    // 1440 give w = 3000 and h = 60 + 1500 + 1440 = 3000; in a 6000 x 4500 frame the ratios are
    // 2.0 and 1.5, so fattore is 1.5. The front becomes 4500 x 2250 at left 750, the profile 3000
    // x 2160 at left 1500, top 2250.
    s.fattore = double(cornice.width()) / double(w);
    const double altezza = double(cornice.height()) / double(h);
    if (altezza < s.fattore)
        s.fattore = altezza;

    const auto scalato = [&](std::optional<QSize> dim, int top) {
        const int larghezza = dim ? int(std::nearbyint(dim->width() * s.fattore)) : 0;
        const int alto = dim ? int(std::nearbyint(dim->height() * s.fattore)) : 0;
        const int left = int(std::nearbyint((cornice.width() - larghezza) / 2.0));
        return QRect(left, top, larghezza, alto);
    };
    s.front = scalato(front, 0);
    // top() + height() is the first free row; QRect::bottom() would be one less. Without a front
    // picture this gives 0.
    s.profilo = scalato(profilo, s.front.top() + s.front.height());
    return s;
}

std::optional<QImage> immagineZoom(const QString& codice)
{
    const QString f = files::fileIn(PercorsoProfili, codice + QStringLiteral(".jpg"));
    // Only a regular file is a picture, opened without waiting.
    const std::optional<QByteArray> dati = files::readRegular(f);
    if (!dati) {
        qCInfo(lcSearch) << "a profile picture not shown: no file to read" << codice;
        return std::nullopt;
    }
    QImage img = QImage::fromData(*dati);
    // fromData reports undecodable bytes as a null image, turned here into nullopt so that a
    // returned image can be drawn.
    if (img.isNull()) {
        qCInfo(lcSearch) << "a profile picture not shown: not a picture" << f;
        return std::nullopt;
    }
    return img;
}

bool accessoriPresenti(db::Database& db, const QString& profilo, const QString& duplicatrice, const QString& marca)
{
    // A row is all the check needs: the accessory query's whole result may be huge.
    const db::Esito<bool> trovato = db::hasRows(db, sqlControlloAccessori(profilo, duplicatrice, marca));
    // ok() is tested before value() is read; a failed query therefore answers false, just like one
    // without rows.
    return trovato.ok() && trovato.value();
}

} // namespace ricerca

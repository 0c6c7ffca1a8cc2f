/*
 * Builds a program folder under a temporary directory and reads or writes files in it by relative
 * path. The catalogue is made in dependent steps: the database file, its structure, the accessory
 * table, the query over that table, the settings row, then the accessory rows. It is closed at the
 * end, so a test reaches it by opening it again.
 */
#include "scripted_catalogo.h"
#include "support/esito_prova.h"

#include "support/catalogo_prova.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

CartellaDiProva::CartellaDiProva() { dir.setAutoRemove(true); }

bool CartellaDiProva::scrivi(const QString& relativo, const QByteArray& contenuto) const
{
    const QString p = file(relativo);
    QDir().mkpath(QFileInfo(p).absolutePath());
    QFile f(p);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as a failure too: write() returns the bytes taken, or -1 on error.
    return f.write(contenuto) == contenuto.size();
}

QByteArray CartellaDiProva::leggi(const QString& relativo) const
{
    QFile f(file(relativo));
    // A file that cannot be opened reads the same as an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool CartellaDiProva::creaCatalogo(int righeAccessori, QString* err) const
{
    QDir().mkpath(file(QStringLiteral("DB")));
    auto creato = db::Database::create(file(QStringLiteral("DB/CatalogoZT.xdb")));
    if (!creato.ok()) {
        if (err)
            *err = creato.fault().text;
        return false;
    }
    auto d = std::move(creato).value();
    // The accessory search reads a plain table in place of its saved query, so that a
    // test sets how many rows it finds.
    const QString accessori = QStringLiteral("QRicercaAccessori");
    if (!prova::creaStruttura(*d, {accessori}, err)
        || !prova::creaTabella(*d, QStringLiteral("ACCESSORI_PROVA"), QStringLiteral("ID:L PROFILO:T50"), err))
        return false;
    if (!d->createQueryDef(accessori, QStringLiteral("SELECT * FROM ACCESSORI_PROVA"))
        || !d->execute(QStringLiteral("INSERT INTO OPZIONI (NOMEPROXY) VALUES ('')"))) {
        if (err)
            *err = d->lastError();
        return false;
    }
    // arg() fills both places of %1, so the first row is (1, 'P1') and the third (3, 'P3'); 0
    // leaves the table empty.
    for (int i = 0; i < righeAccessori; ++i)
        d->execute(QStringLiteral("INSERT INTO ACCESSORI_PROVA (ID, PROFILO) VALUES (%1, 'P%1')").arg(i + 1));
    d->close();
    return true;
}

std::unique_ptr<db::Database> CartellaDiProva::apri() const
{
    VO_VALORE_O(auto aperto1, db::Database::open(file(QStringLiteral("DB/CatalogoZT.xdb"))), nullptr);
    return aperto1;
}

#include "scripted_catalogo.h"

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
    return f.write(contenuto) == contenuto.size();
}

QByteArray CartellaDiProva::leggi(const QString& relativo) const
{
    QFile f(file(relativo));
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
    auto testo = [](const char* n) { return db::FieldDef{QString::fromLatin1(n), db::dbText, 50, true}; };
    db::TableDef tabelle{QStringLiteral("TABELLE"), 0, {testo("TABELLA"), testo("ID"), {QStringLiteral("DATAMOD"), db::dbDate, 8}}, {}};
    db::TableDef opzioni{QStringLiteral("OPZIONI"), 0,
                         {testo("UID"), testo("PWD"), testo("NOMEPROXY"), testo("PORTAPROXY"),
                          {QStringLiteral("MARGINE_SX"), db::dbDouble, 8}, {QStringLiteral("MARGINE_Sup"), db::dbDouble, 8}},
                         {}};
    db::TableDef acc{QStringLiteral("ACCESSORI_PROVA"), 0, {{QStringLiteral("ID"), db::dbLong, 4}, testo("PROFILO")}, {}};
    if (!d->createTable(tabelle) || !d->createTable(opzioni) || !d->createTable(acc)
        || !d->createQueryDef(QStringLiteral("QRicercaAccessori"), QStringLiteral("SELECT * FROM ACCESSORI_PROVA"))
        || !d->execute(QStringLiteral("INSERT INTO OPZIONI (NOMEPROXY) VALUES ('')"))) {
        if (err)
            *err = d->lastError();
        return false;
    }
    for (int i = 0; i < righeAccessori; ++i)
        d->execute(QStringLiteral("INSERT INTO ACCESSORI_PROVA (ID, PROFILO) VALUES (%1, 'P%1')").arg(i + 1));
    d->close();
    return true;
}

std::unique_ptr<db::Database> CartellaDiProva::apri() const
{
    return db::Database::open(file(QStringLiteral("DB/CatalogoZT.xdb"))).value();
}

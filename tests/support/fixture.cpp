#include "fixture.h"

#include "dati/catalogo.h"

#include <QtTest>

QString buildFixture(QTemporaryDir& dir, int profiles, bool pictures)
{
    if (!dir.isValid()) {
        QWARN("buildFixture: no temporary folder");
        return QString();
    }
    dati::Opzioni o;
    o.cartella = dir.path();
    o.profili = profiles;
    o.sovrascrivi = true;
    o.immagini = pictures;
    o.guida = pictures;
    QString err;
    if (!dati::installa(o, &err)) {
        QWARN(qPrintable(QStringLiteral("buildFixture: ") + err));
        return QString();
    }
    return dir.path();
}

QString fixtureDatabase(const QString& folder)
{
    return dati::percorsoDatabase(folder);
}

/*
 * Fills the caller's temporary folder with a demonstration catalogue; the returned path is good
 * only while that QTemporaryDir lives, since its destructor removes the folder by default.
 */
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
    // The guide follows the pictures flag too.
    o.guida = pictures;
    if (const db::Esito<void> installato = dati::installa(o); !installato.ok()) {
        QWARN(qPrintable(QStringLiteral("buildFixture: ") + installato.fault().text));
        return QString();
    }
    return dir.path();
}

QString fixtureDatabase(const QString& folder) { return dati::percorsoDatabase(folder); }

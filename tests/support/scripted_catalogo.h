#pragma once
// A small program folder for start-up and main-window tests: the catalogue database
// with the catalogue's structure, its settings row, and the accessory query over a
// table of its own, built through the engine in a temporary folder.

#include "platform/engine.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

struct CartellaDiProva {
    CartellaDiProva();
    QTemporaryDir dir;
    QString percorso() const { return dir.path(); }
    QString file(const QString& relativo) const { return dir.path() + QLatin1Char('/') + relativo; }
    // Writes a file (creating its folder).
    bool scrivi(const QString& relativo, const QByteArray& contenuto) const;
    QByteArray leggi(const QString& relativo) const;
    // Creates DB/CatalogoZT.xdb: the catalogue's tables and saved queries, OPZIONI with
    // one row (NOMEPROXY empty, the rest Null), TABELLE with no row, the table
    // ACCESSORI_PROVA with `righeAccessori` rows and the saved query QRicercaAccessori over it.
    bool creaCatalogo(int righeAccessori = 1, QString* err = nullptr) const;
    std::unique_ptr<db::Database> apri() const;
};

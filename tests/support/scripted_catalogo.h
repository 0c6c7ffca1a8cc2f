#pragma once
// A small program folder for start-up and main-window tests: the catalogue database
// with only what those tests read (TABELLE, OPZIONI, the accessory query and its
// table), built through the engine in a temporary folder.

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
    // Creates DB/CatalogoZT.xdb: TABELLE (TABELLA, ID, DATAMOD), OPZIONI with one row
    // (UID, PWD, NOMEPROXY, PORTAPROXY, MARGINE_SX, MARGINE_Sup), the table ACCESSORI_PROVA
    // with `righeAccessori` rows and the saved query QRicercaAccessori over it.
    bool creaCatalogo(int righeAccessori = 1, QString* err = nullptr) const;
    std::unique_ptr<db::Database> apri() const;
};

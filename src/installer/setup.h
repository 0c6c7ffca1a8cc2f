#pragma once
// The setup program of one language on the installation media ("<code>/CZT/Setup"):
// installs the programs it travels with into a program folder.
//
// Its folder on the media holds the programs and "Setup.lst", lines "key=value":
//   Lingua=FRA                 the build's language (names the software for the updater)
//   Relise=1.0.0               the release installed
//   Server.IP=...  Server.Port=...  Server.HostName=...   the update server
//   Programma=Tessaro02        a file copied into the program folder (one line each)
//   Dato=Help.PDF              a file the programs make there later, removed on uninstall
//
// The installation writes the updater's key file "Vostrel.cfg", the program icon, a
// desktop entry that starts the catalogue, the "Tessaro02.exe" entry of the app-paths
// file and the install log "ST6UNST.LOG" that the uninstaller reads.

#include "platform/esito.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>

namespace installer {

struct Pacchetto {
    QString lingua;
    QString relise;
    QString serverIp;
    QString serverPorta;
    QString serverHost;
    QStringList programmi;
    QStringList dati;
};

// The setup's list of the package in `cartellaSetup`, or why it cannot be used.
esito::Esito<Pacchetto> leggiPacchetto(const QString& cartellaSetup);

// The program folder offered: /opt/Vostrel for the administrator, ~/Vostrel otherwise.
QString cartellaPredefinita();

// The desktop entry the setup writes.
QString percorsoVoceMenu();

// The updater's key file entries of an installation, in file order.
QVector<QPair<QString, QString>> vociChiavi(const Pacchetto& p);
// Writes a key file: "@" name " : " value, CR LF after each, in Latin-1; a fault says
// why in the language `codice` (installer/lingue.h).
esito::Esito<void> scriviFileChiavi(const QString& percorso, const QVector<QPair<QString, QString>>& voci,
                                    const QString& codice = {});

// Installs from `cartellaSetup` into `destinazione`, which must be absolute, neither a
// root nor a home folder, and new or empty; and no installation may be registered
// already. On failure nothing of what was made stays and the fault says why, in the
// setup's language (linguaSetup), of kind Io for a file or folder that could not be
// read or written, Other for a refusal.
esito::Esito<void> installa(const QString& cartellaSetup, const QString& destinazione);

} // namespace installer

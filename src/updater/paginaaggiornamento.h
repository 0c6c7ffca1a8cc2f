#pragma once
// The update page's question and the manifest it answers with.
//
// The question carries the software id ("Vostrel_" and the language code) and the
// installed release (major.minor.revision). The updater posts it to "Update.asp"; when
// a newer release exists the reply is the manifest, saved as "Update.txt" in the Temp
// folder and read by LeggiFileUpdate. Each download repeats the form data as its query.
//
// Manifest lines are found by position (see LeggiFileUpdate); values are taken with
// LeggiValore. Value forms, as the updater reads them:
// - numbers: decimal, with "." or "," as the decimal sign, rounded half to even;
// - dates: day/month/year with "/" (or year-month-day), optionally followed by a time
//   hh:mm[:ss];
// - Booleans: True or False in any case, or a number (0 is False).

#include "updater/manifesto.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

namespace updater {

inline constexpr const char NessunAggiornamento[] = "UpD@UPD_NX KO\r\n";

// "software=" & id & "&relise=" & release, both percent-encoded from their Windows
// Western bytes (letters, digits and - . _ ~ stay).
QString DatiModulo(const QString& software, const QString& relise);

// The values of the manifest's header and release notes. Values that the reader does
// not reach keep what they held.
struct IntestazioneManifesto {
    QString NomeAggiornamento;
    QString ReliseAggiornamento;
    QString DescrizioneAggiornamento;
    QString SocietaAggiornamento;
    QString DimensioneAggiornamento;
    QString MessaggioITA, MessaggioENG, MessaggioTED, MessaggioSPA, MessaggioFRA;
};

// Reads the manifest file `percorso` into `ElencoFile` (emptied first) and `testa`.
// When the first line lacks "@UPD_NX OK" the list stays empty: no update. A record
// whose size, date or Boolean cannot be read, or whose names could leave their folder
// (a file name with a separator, a source or sub-file name that is absolute or holds
// "..", a destination that RisolviPercorso refuses), is left out; the records after it
// are still read. A record cut short by the end of the file is left out. A missing
// file leaves the list empty and `testa` unchanged.
void LeggiFileUpdate(const QString& percorso, FileCollection& ElencoFile, IntestazioneManifesto& testa);
// The same from the manifest's text.
void LeggiTestoUpdate(const QString& testo, FileCollection& ElencoFile, IntestazioneManifesto& testa);

// Value forms (nullopt when the text is not one).
std::optional<qint32> numeroIntero(const QString& testo);
std::optional<QDateTime> data(const QString& testo);
std::optional<bool> booleano(const QString& testo);

} // namespace updater

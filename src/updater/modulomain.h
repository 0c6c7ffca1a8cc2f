#pragma once
// Helpers shared by every part of the updater (the program `Update`), and the plain
// text forms its files use.
//
// The updater's files (the key file, the manifest) are text in the Windows Western
// character set, one line per record; they are read and written here as such.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace updater {

// Expands the folder token at the start of a destination path written the Windows way
// ("<AppPath>\Dati\Catalogo.xdb") and returns the Linux path below the program folder,
// each part matched to what exists whatever its case. Only "<AppPath>" is known here:
// the system folders of the other tokens do not exist on Linux. The empty text means
// the destination is refused: another token, no token, or a rest that could leave the
// program folder (a ".." part, a drive letter, a control character). "<AppPath>" alone
// gives the program folder; a trailing "\" is kept as "/"; a doubled separator counts
// as one.
QString RisolviPercorso(const QString& percorso);

// What a sub-file's destination means for the install.
struct DestinazioneRisolta {
    enum class Tipo {
        Programma, // below the program folder: `percorso`
        Sistema,   // a Windows system folder (<WinDir>, <WinSysDir>, <ProgramFile>): skipped
        Rifiutata, // anything else: outside the program folder, another token, no token
    };
    Tipo tipo = Tipo::Rifiutata;
    QString percorso; // Programma: the Linux path; ends with "/" for a folder destination
    bool cartella() const { return percorso.endsWith(QLatin1Char('/')); }
};
// RisolviPercorso with the reason of a refusal. A doubled separator counts as one.
DestinazioneRisolta RisolviDestinazione(const QString& percorso);

// The value that follows the first occurrence of `etichetta` in `testo` (matched with
// case), up to the first CR LF after it or the end of the text; untrimmed, and empty
// when the label is missing.
QString LeggiValore(const QString& testo, const QString& etichetta);

// A relative path from a server or an archive ("bin\a.dll", "files/x.zip"), with "/"
// separators, or the empty text when it is refused: absolute, a drive letter, a "." or
// ".." part, a control character, or nothing left. Empty parts ("a//b") are dropped.
QString percorsoRelativoSicuro(const QString& percorso);

// The Windows Western character set (cp1252) both ways. A character the set lacks is
// written as "?"; the five codes the set leaves undefined read as the C1 controls.
QString daAnsi(const QByteArray& testo);
QByteArray inAnsi(const QString& testo);

// True for the error numbers of a write that found no room (a full disk, a quota).
bool senzaSpazio(int errore);

// The lines of a text file as the updater reads them: each ends at CR LF, a lone CR
// or a lone LF; a last line without an ending is still a line; no line after a final
// line end.
QStringList righe(const QString& testo);

} // namespace updater

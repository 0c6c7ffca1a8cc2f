#include "core/seams.h"

#include "core/modulomain.h"
#include "platform/shell.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>


namespace seams {

namespace {

// Until the program installs its message boxes, asking anything is a programming
// error: fail loudly rather than answer on the user's behalf.
class MessaggiNonInstallati : public Messaggi {
public:
    void messaggio(int numero, Icona) override { qFatal("message %d shown with no message seam installed", numero); }
    Risposta domanda(int numero, Pulsanti, Icona) override
    {
        qFatal("question %d asked with no message seam installed", numero);
        return Risposta::Annulla;
    }
};

class SceltaNonInstallata : public SceltaFile {
public:
    QString apriFile(const QString&) override
    {
        qFatal("file chooser used with no file-chooser seam installed");
        return {};
    }
};

MessaggiNonInstallati messaggiDefault;
SceltaNonInstallata sceltaDefault;
AvviatoreDesktop avviatoreDefault;
OrologioDiSistema orologioDefault;
UscitaProcesso uscitaDefault;

Messaggi* messaggiAttivi = &messaggiDefault;
SceltaFile* sceltaAttiva = &sceltaDefault;
Avviatore* avviatoreAttivo = &avviatoreDefault;
Orologio* orologioAttivo = &orologioDefault;
Uscita* uscitaAttiva = &uscitaDefault;

} // namespace

Messaggi& messaggi() { return *messaggiAttivi; }
SceltaFile& sceltaFile() { return *sceltaAttiva; }
Avviatore& avviatore() { return *avviatoreAttivo; }
Orologio& orologio() { return *orologioAttivo; }
Uscita& uscita() { return *uscitaAttiva; }

void installa(Messaggi* m) { messaggiAttivi = m ? m : &messaggiDefault; }
void installa(SceltaFile* s) { sceltaAttiva = s ? s : &sceltaDefault; }
void installa(Avviatore* a) { avviatoreAttivo = a ? a : &avviatoreDefault; }
void installa(Orologio* o) { orologioAttivo = o ? o : &orologioDefault; }
void installa(Uscita* u) { uscitaAttiva = u ? u : &uscitaDefault; }

bool AvviatoreDesktop::avviaProgramma(const QString& programma, const QStringList& argomenti,
                                      const QString& cartellaLavoro)
{
    return shell::startProgram(programma, argomenti, cartellaLavoro);
}

bool AvviatoreDesktop::apriDocumento(const QString& percorso, const QString& cartellaLavoro)
{
    // A PDF opens in the reader that start-up found (VOSTREL_PDF_READER or the desktop's
    // default), the one the checks before every PDF rely on; other documents, or no
    // reader, with the desktop's default program.
    if (!PercorsoAcrobat.isEmpty() && percorso.endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)) {
        const QString arg = percorso.startsWith(QLatin1Char('-')) ? QStringLiteral("./") + percorso : percorso;
        return shell::startProgram(PercorsoAcrobat, {arg}, cartellaLavoro);
    }
    return shell::openDocument(percorso, cartellaLavoro);
}

void UscitaProcesso::termina(int codice)
{
    // The process ends at once, as the old program did: no window is closed first.
    // Every database change is already committed statement by statement.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(codice);
}

} // namespace seams

#include "personal_list/stampalista.h"

#include "core/seams.h"
#include "personal_list/listapersonale.h"
#include "platform/files.h"

#include <QFile>
#include <QFileInfo>

namespace listapers {

namespace {
// Message texts of these checks.
constexpr int TestoNessunaSelezione = 20;
constexpr int TestoEliminaPdf = 22;
constexpr int TestoLettorePdf = 23;
constexpr int TestoConferma = 24;
} // namespace

QString percorsoDocumentoLista() { return files::below(QStringLiteral("\\STAMPE\\RicercaZT.PDF")); }

bool eliminaDocumento(const QString& percorso)
{
    const QFileInfo fi(percorso);
    if (!fi.exists() && !fi.isSymLink())
        return true;
    if (!fi.isFile() || !(QFile::permissions(percorso) & QFileDevice::WriteOwner))
        return false;
    return QFile::remove(percorso) && !QFileInfo::exists(percorso);
}

bool controlliStampa(ListaPersonale& lista, const QString& percorsoPdf, const QString& percorsoAcrobat)
{
    if (!lista.ciSonoSelezionati()) {
        seams::messaggi().messaggio(TestoNessunaSelezione);
        return false;
    }
    if (!eliminaDocumento(percorsoPdf)) {
        seams::messaggi().messaggio(TestoEliminaPdf);
        return false;
    }
    if (percorsoAcrobat.isEmpty()) {
        seams::messaggi().messaggio(TestoLettorePdf);
        return false;
    }
    return seams::prosegue(seams::messaggi().domanda(TestoConferma, seams::Pulsanti::OkAnnulla));
}

bool controlliEtichette(ListaPersonale& lista)
{
    if (lista.ciSonoSelezionati())
        return true;
    seams::messaggi().messaggio(TestoNessunaSelezione);
    return false;
}

} // namespace listapers

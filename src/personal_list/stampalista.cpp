/*
 * Runs the checks that come before the list or the labels are printed, stopping with a message
 * when no entry is ticked.
 */
#include "personal_list/stampalista.h"

#include "core/controllipdf.h"
#include "core/seams.h"
#include "personal_list/listapersonale.h"
#include "platform/files.h"

namespace listapers {

namespace {
// Message texts of these checks.
constexpr int TestoNessunaSelezione = 20;
} // namespace

// The file name is also written in stampaNomePDF; the two must stay the same.
QString percorsoDocumentoLista() { return files::below(QStringLiteral("\\STAMPE\\RicercaZT.PDF")); }

bool controlliStampa(ListaPersonale& lista, const QString& percorsoPdf, const QString& percorsoAcrobat)
{
    // Tested first, so that with nothing ticked the earlier document is not deleted.
    if (!lista.ciSonoSelezionati()) {
        seams::messaggi().messaggio(TestoNessunaSelezione);
        return false;
    }
    return controllipdf::documentoEliminatoLettoreEConferma(percorsoPdf, percorsoAcrobat);
}

bool controlliEtichette(ListaPersonale& lista)
{
    // Only the ticks are tested here; controlliBindellini deals with the sheet's file and the
    // reader.
    if (lista.ciSonoSelezionati())
        return true;
    seams::messaggi().messaggio(TestoNessunaSelezione);
    return false;
}

} // namespace listapers

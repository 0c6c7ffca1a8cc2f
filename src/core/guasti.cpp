#include "core/guasti.h"

#include "core/seams.h"
#include "platform/engine.h"

#include <QDir>

namespace guasti {

namespace {
constexpr int TestoOccupato = 1001;
constexpr int TestoDanneggiato = 1002;
constexpr int TestoScrittura = 1003;
constexpr int TestoErrore = 1006;
constexpr int TestoModelloNonUnito = 1016;

// What the engine said, without the engine's own opening ("Cannot open database
// '...': "), which names the file a second time.
QString causa(const QString& errore)
{
    static const QLatin1String apertura("Cannot open database '");
    if (errore.startsWith(apertura)) {
        const int fine = int(errore.indexOf(QLatin1String("': "), apertura.size()));
        if (fine >= 0)
            return errore.mid(fine + 3);
    }
    return errore;
}
} // namespace

bool eGuastoDelFile(const db::Fault& guasto) { return guasto.isFileFault(); }

void segnala(const QString& percorso, const db::Fault& guasto)
{
    const QString nome = QDir::toNativeSeparators(percorso);
    const QString& errore = guasto.text;
    switch (guasto.kind) {
    case db::ErrorKind::Busy:
        seams::messaggi().avviso(TestoOccupato, {QStringLiteral("|1"), nome}, seams::Icona::Attenzione);
        return;
    case db::ErrorKind::Damaged:
        seams::messaggi().avviso(TestoDanneggiato, {QStringLiteral("|1"), nome, QStringLiteral("|2"), causa(errore)},
                                 seams::Icona::Errore);
        return;
    case db::ErrorKind::ReadOnly:
    case db::ErrorKind::DiskFull:
        seams::messaggi().avviso(TestoScrittura, {QStringLiteral("|1"), nome, QStringLiteral("|2"), causa(errore)},
                                 seams::Icona::Errore);
        return;
    default:
        seams::messaggi().avviso(TestoErrore, {QStringLiteral("|1"), nome, QStringLiteral("|2"), causa(errore)},
                                 seams::Icona::Errore);
        return;
    }
}

void segnalaModello(const QString& percorso, const db::Fault& guasto)
{
    seams::messaggi().avviso(TestoModelloNonUnito,
                             {QStringLiteral("|1"), QDir::toNativeSeparators(percorso), QStringLiteral("|2"),
                              guasto.text},
                             seams::Icona::Attenzione);
}

bool PrimoGuasto::segnala(const QString& percorso)
{
    if (m_guasto.none() || m_segnalato)
        return false;
    m_segnalato = true;
    guasti::segnala(percorso, m_guasto);
    return true;
}

} // namespace guasti

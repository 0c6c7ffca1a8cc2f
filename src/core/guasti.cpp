#include "core/guasti.h"

#include "core/seams.h"
#include "platform/engine_parole.h"

#include <QDir>

namespace guasti {

namespace {
constexpr int TestoOccupato = 1001;
constexpr int TestoDanneggiato = 1002;
constexpr int TestoScrittura = 1003;
constexpr int TestoErrore = 1006;
constexpr int TestoModelloNonUnito = 1016;
constexpr int TestoTroppoGrande = 1032;

// The cause told beside the file's name. A fault of the file is said by its code, in
// the engine's words for it (its text may name the file a second time, and is never
// read apart); a fault of a step, or one the program found itself, by its words.
QString causa(const db::Fault& guasto)
{
    if (guasto.isFileFault()) {
        QString parole = db::engineWords(guasto);
        if (!parole.isEmpty())
            return parole;
    }
    return guasto.text;
}
} // namespace

// A statement the engine's guard refused (SQLite's authorisation code) is the file's
// too: a saved query or a trigger of the catalogue that would end the engine's
// transaction or touch its tables. Skipped like a bad value, it would let a run go on
// without the step and write its document as if nothing had happened.
bool eGuastoDelFile(const db::Fault& guasto)
{
    constexpr int kAutorizzazioneNegata = 23; // SQLITE_AUTH, whatever its extended code
    return guasto.isFileFault() || guasto.kind == db::ErrorKind::TooLarge
           || (guasto.kind == db::ErrorKind::Refused && (guasto.code & 0xff) == kAutorizzazioneNegata);
}

void segnala(const QString& percorso, const db::Fault& guasto)
{
    const QString nome = QDir::toNativeSeparators(percorso);
    switch (guasto.kind) {
    case db::ErrorKind::Busy:
        seams::messaggi().avviso(TestoOccupato, {QStringLiteral("|1"), nome}, seams::Icona::Attenzione);
        return;
    case db::ErrorKind::Damaged:
        seams::messaggi().avviso(TestoDanneggiato, {QStringLiteral("|1"), nome, QStringLiteral("|2"), causa(guasto)},
                                 seams::Icona::Errore);
        return;
    case db::ErrorKind::ReadOnly:
    case db::ErrorKind::DiskFull:
        seams::messaggi().avviso(TestoScrittura, {QStringLiteral("|1"), nome, QStringLiteral("|2"), causa(guasto)},
                                 seams::Icona::Errore);
        return;
    case db::ErrorKind::TooLarge:
        seams::messaggi().avviso(TestoTroppoGrande, {QStringLiteral("|1"), nome, QStringLiteral("|2"), causa(guasto)},
                                 seams::Icona::Errore);
        return;
    default:
        seams::messaggi().avviso(TestoErrore, {QStringLiteral("|1"), nome, QStringLiteral("|2"), causa(guasto)},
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

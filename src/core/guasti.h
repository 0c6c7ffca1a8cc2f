#pragma once
// Faults of the catalogue file told to the user. Where the program goes on after a
// step that failed, a failure of the file itself (another program holding a lock, a
// damaged file, a write refused, a full disk) must not look like "no product" or an
// empty document: the user is told what failed, naming the database.

#include "platform/esito.h"

#include <QString>

namespace guasti {

// True when the fault is one of the file or of its access, not of the statement (see
// db::ErrorKind), and for a result too large to be read (TooLarge): a run that met one
// is not whole, and the user is told as of a fault of the file. Its kind, never its words.
bool eGuastoDelFile(const db::Fault& guasto);

// Shows the message for a fault of the database at `percorso`, by its kind: busy (text 1001),
// damaged (1002), a write refused or the disk full (1003), a result too large to be read
// (1032), anything else (1006: a file system without locks among them, said in the
// engine's words).
void segnala(const QString& percorso, const db::Fault& guasto);

// Shows that the structure of the template database at `percorso` was not merged into
// the catalogue because of `guasto` (text 1016, the fault's words as they are: they name
// the file that failed): the catalogue opens as it was, and the template is kept.
void segnalaModello(const QString& percorso, const db::Fault& guasto);

// The first fault of the file seen by a run of several steps; each step's error is
// offered and only faults of the file are kept.
class PrimoGuasto {
public:
    // Keeps `guasto` when it is the first fault of the file. Returns `riuscito`.
    bool nota(bool riuscito, const db::Fault& guasto)
    {
        if (!riuscito && m_guasto.none() && eGuastoDelFile(guasto))
            m_guasto = guasto;
        return riuscito;
    }
    bool presente() const { return !m_guasto.none(); }
    const db::Fault& guasto() const { return m_guasto; }
    // Shows it (once) when there is one; true when it was shown.
    bool segnala(const QString& percorso);

private:
    db::Fault m_guasto;
    bool m_segnalato = false;
};

} // namespace guasti

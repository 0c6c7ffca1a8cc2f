#pragma once
// A commit that waits for one flush of the rollback journal and one of the database
// instead of the two of the journal and one of the database that the connection's usual
// setting waits for, for as long as the object lives.
//
// The journal is still flushed before the database is written, so a program killed at
// any point, or stopped by the network or a full disk, loses no committed transaction
// and leaves the file whole; what it gives up is the second journal flush, which guards
// against a power cut on some old file systems. Worth it where a commit writes much and
// is waited for: a page of the synchronisation, the refill of a search's work table.
// The connection's own setting comes back when the object goes.

#include "platform/engine.h"

namespace db {

class ScritturaVeloce {
public:
    explicit ScritturaVeloce(Database* db) : m_db(db)
    {
        if (!m_db)
            return;
        // The engine's own statements: a caller's may read the setting, never set it.
        if (const std::optional<QVariant> v = m_db->nativeValue(QStringLiteral("PRAGMA synchronous"));
            v && v->isValid())
            m_prima = v->toInt();
        if (m_prima > 1 && !m_db->executeNative(QStringLiteral("PRAGMA synchronous = NORMAL")))
            m_prima = -1;
    }
    ~ScritturaVeloce()
    {
        if (m_db && m_prima > 1)
            m_db->executeNative(QStringLiteral("PRAGMA synchronous = %1").arg(m_prima));
    }
    ScritturaVeloce(const ScritturaVeloce&) = delete;
    ScritturaVeloce& operator=(const ScritturaVeloce&) = delete;

private:
    Database* m_db;
    int m_prima = -1;
};

} // namespace db

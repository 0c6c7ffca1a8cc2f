/*
 * Holds locks on a database file for tests, through a helper process spoken to line by line or a
 * separate SQLite connection in this process. A helper reports readiness with one line and is
 * ended by closing its input, with a kill as last resort. The connection can also be opened from
 * the engine's statement log, on the thread of the first matching statement.
 */
#include "blocco.h"

#include "platform/engine.h"
#include "platform/engine_attesa.h"

#include <QDeadlineTimer>
#include <QFile>

#include <sqlite3.h>

#include <algorithm>

namespace {
// The next line of the program's output, or an empty one when none comes.
QByteArray rigaDa(QProcess& processo)
{
    const QDeadlineTimer scadenza(15000);
    // One deadline covers all the waits, so output that trickles in without a line end cannot
    // stretch the 15 seconds.
    while (processo.state() == QProcess::Running && !processo.canReadLine() && !scadenza.hasExpired())
        processo.waitForReadyRead(int(std::max<qint64>(1, scadenza.remainingTime())));
    return processo.readLine().trimmed();
}
} // namespace

BloccoEsterno::BloccoEsterno(const QString& percorsoDb)
{
    db::setOtherProgramLockWait(kAttesaBloccoProva);
    m_processo.start(QStringLiteral(VO_TIENI_BLOCCO), {percorsoDb});
    if (!m_processo.waitForStarted(10000))
        return;
    m_attivo = rigaDa(m_processo) == "bloccato";
}

void BloccoEsterno::rilascia()
{
    if (m_processo.state() == QProcess::NotRunning)
        return;
    m_processo.closeWriteChannel();
    if (!m_processo.waitForFinished(10000))
        m_processo.kill(), m_processo.waitForFinished(5000);
    m_attivo = false;
}


ScrittoreEsterno::ScrittoreEsterno(const QString& percorsoDb)
{
    m_processo.start(QStringLiteral(VO_TIENI_BLOCCO), {QStringLiteral("--esegui"), percorsoDb});
    m_attivo = m_processo.waitForStarted(10000) && rigaDa(m_processo) == "pronto";
}

ScrittoreEsterno::~ScrittoreEsterno()
{
    if (m_processo.state() == QProcess::NotRunning)
        return;
    m_processo.closeWriteChannel();
    if (!m_processo.waitForFinished(10000))
        m_processo.kill(), m_processo.waitForFinished(5000);
}

int ScrittoreEsterno::esegui(const QByteArray& istruzione)
{
    // A statement is one line of input; an embedded line break would split it and put the replies
    // out of step.
    if (!m_attivo || istruzione.contains('\n'))
        return -1;
    m_processo.write(istruzione + '\n');
    const QByteArray risposta = rigaDa(m_processo);
    if (risposta == "ok")
        return 0;
    bool ok = false;
    // "rifiutata 5" gives 5, the prefix being 10 characters long. An unknown or empty reply leaves
    // ok false and ends as -1.
    const int codice = risposta.startsWith("rifiutata ") ? risposta.mid(10).toInt(&ok) : 0;
    return ok ? codice : -1;
}

BloccoConnessione::BloccoConnessione(const QString& percorsoDb)
{
    db::setOtherProgramLockWait(kAttesaBloccoProva);
    if (sqlite3_open_v2(QFile::encodeName(percorsoDb).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return;
    sqlite3_busy_timeout(m_db, 10000);
    m_attivo = sqlite3_exec(m_db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
}

void BloccoConnessione::rilascia()
{
    if (!m_db)
        return;
    // A failed open can still leave a handle to close, but only a successful BEGIN has a
    // transaction to roll back.
    if (m_attivo)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_attivo = false;
}

BloccoPrimaDi::BloccoPrimaDi(const QString& percorsoDb, const QString& istruzione)
{
    if (istruzione.isEmpty())
        return;
    m_guarda = true;
    db::Database::setLogHook([this, percorsoDb, istruzione](const QString& jet, const QString&) {
        const std::lock_guard<std::mutex> lock(m_mutex);
        // A failed attempt also fills m_blocco, so later matches do not try again, and preso()
        // reports false.
        if (!m_blocco && jet.contains(istruzione))
            m_blocco = std::make_unique<BloccoConnessione>(percorsoDb);
    });
}

bool BloccoPrimaDi::preso() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_blocco && m_blocco->attivo();
}

void BloccoPrimaDi::rilascia()
{
    // Unhooked first: once m_blocco is empty again, another matching statement would take the lock
    // anew.
    if (m_guarda)
        db::Database::setLogHook({});
    m_guarda = false;
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_blocco.reset();
}

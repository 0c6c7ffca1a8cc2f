#pragma once
// Another process holding a write lock on a database: for as long as the object lives,
// no connection can read or write the file (the engine's calls wait, then fail as busy).
// The engine's wait for another program is set short (kAttesaBloccoProva) from the
// first holder on, so that a test meets the lock in a fraction of a second instead of
// the programs' ten.

#include <QProcess>
#include <QString>

#include <memory>
#include <mutex>

inline constexpr int kAttesaBloccoProva = 200; // milliseconds

struct sqlite3;

class BloccoEsterno {
public:
    // Starts the holder and waits until it has the lock; attivo() says whether it has.
    explicit BloccoEsterno(const QString& percorsoDb);
    ~BloccoEsterno() { rilascia(); }
    bool attivo() const { return m_attivo; }
    // Lets the lock go and waits for the holder to end.
    void rilascia();

private:
    QProcess m_processo;
    bool m_attivo = false;
};

// Another program that writes to a database when asked (each statement without waiting
// for a lock): what a second program on the catalogue (the SQL tool, a copy of the
// program the instance lock does not see) would do at any moment.
class ScrittoreEsterno {
public:
    // Starts the program and waits until it has the file open; attivo() says whether it has.
    explicit ScrittoreEsterno(const QString& percorsoDb);
    ~ScrittoreEsterno();
    ScrittoreEsterno(const ScrittoreEsterno&) = delete;
    ScrittoreEsterno& operator=(const ScrittoreEsterno&) = delete;
    bool attivo() const { return m_attivo; }
    // Runs one statement (one line) in the other program: SQLITE_OK when it was
    // written, else SQLite's extended result code there (SQLITE_BUSY: a lock of ours
    // kept it out); -1 when the program did not answer.
    int esegui(const QByteArray& istruzione);

private:
    QProcess m_processo;
    bool m_attivo = false;
};

// The same lock held by a connection of this process that the engine does not know (as
// another program's would be): taken from any thread, at the moment a test needs it
// (from the engine's statement log, say, just before a given statement), and let go from
// any other.
class BloccoConnessione {
public:
    // Takes the lock (waiting a few seconds for readers of this process to end);
    // attivo() says whether it has.
    explicit BloccoConnessione(const QString& percorsoDb);
    ~BloccoConnessione() { rilascia(); }
    BloccoConnessione(const BloccoConnessione&) = delete;
    BloccoConnessione& operator=(const BloccoConnessione&) = delete;
    bool attivo() const { return m_attivo; }
    void rilascia();

private:
    sqlite3* m_db = nullptr;
    bool m_attivo = false;
};

// A BloccoConnessione taken, on whichever thread runs it, just before the first statement
// whose text holds `istruzione` (seen in the engine's statement log); nothing when
// `istruzione` is empty. The statement log is this object's until rilascia().
class BloccoPrimaDi {
public:
    BloccoPrimaDi(const QString& percorsoDb, const QString& istruzione);
    ~BloccoPrimaDi() { rilascia(); }
    BloccoPrimaDi(const BloccoPrimaDi&) = delete;
    BloccoPrimaDi& operator=(const BloccoPrimaDi&) = delete;
    // Whether the statement came and the lock was taken before it.
    bool preso() const;
    // Stops watching the statements, then lets the lock go.
    void rilascia();

private:
    mutable std::mutex m_mutex;
    std::unique_ptr<BloccoConnessione> m_blocco;
    bool m_guarda = false; // the statement log is hooked
};

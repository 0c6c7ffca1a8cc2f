#pragma once
// Another process holding a write lock on a database: for as long as the object lives,
// no connection can read or write the file (the engine's calls wait, then fail as busy).
// The engine's wait for another program is set short (kAttesaBloccoProva) from the
// first holder on, so that a test meets the lock in a fraction of a second instead of
// the programs' ten.

#include <QProcess>
#include <QString>

inline constexpr int kAttesaBloccoProva = 200; // milliseconds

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

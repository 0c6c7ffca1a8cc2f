#pragma once
// Another process holding a write lock on a database: for as long as the object lives,
// no connection can read or write the file (the engine's calls wait, then fail as busy).

#include <QProcess>
#include <QString>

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

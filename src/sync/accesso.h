#pragma once
// The data-service login as the dialog `PSW` drives it: one request to the login page,
// whose first character "1" accepts the user. An accepted login is stored (UID as
// typed, PWD a marker: the password itself is never stored, logged or shown) and the
// dialog opens the synchronisation. Nothing here is a widget.
//
// The request goes out only over https (plain http only to this computer), as the
// transfer control allows, and no request outlives the dialog: Annulla() drops it, so
// a late reply stores nothing and opens nothing.

#include <QObject>
#include <QString>

namespace transfer {
class Trasferimento;
}

namespace sinc {

// What the login shows and opens through its dialog.
class VistaAccesso {
public:
    virtual ~VistaAccesso() = default;
    // The login was accepted and stored: hide the dialog and show the synchronisation
    // (modally: returns when it is hidden again).
    virtual void accettato() = 0;
};

class Accesso : public QObject {
    Q_OBJECT
public:
    explicit Accesso(VistaAccesso* vista, QObject* parent = nullptr);

    transfer::Trasferimento* InetHTTP = nullptr;
    // True while a login request is outstanding.
    bool InVerifica = false;
    // Seconds the login page may stay silent before the request fails (text 57).
    int TempoMassimo = 180;

    // The stored proxy on InetHTTP (the dialog's load).
    void ApplicaProxy();

    // The confirm button: text 58 when a box is empty; otherwise the request, unless one
    // is outstanding already.
    void Conferma(const QString& utente, const QString& password);
    // The dialog was closed: the outstanding request is dropped.
    void Annulla();

private:
    void stato(int stato);

    VistaAccesso* m_vista;
    QString m_utente; // the user name of the outstanding request
};

} // namespace sinc

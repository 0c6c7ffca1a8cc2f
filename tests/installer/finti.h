/*
 * Stands in for the system services the installer code calls, so that tests can run it without
 * starting programs, showing boxes or changing permissions. A test fills in the answers and values
 * first, passes the objects on through Tutti::ambiente(), and afterwards reads what was asked for
 * from the public lists, kept in call order.
 */
#pragma once
// Recording and scripted forms of the installer's system pieces.

#include "installer/ambiente.h"

#include <QHash>
#include <QQueue>
#include <QStringList>
#include <QVector>

namespace finti {

struct Avviato {
    QString programma;
    QStringList argomenti;
    installer::Finestra finestra;
};

class AvvioRegistrato : public installer::Avvio {
public:
    bool avvia(const QString& programma, const QStringList& argomenti, installer::Finestra finestra) override
    {
        avviati.push_back({programma, argomenti, finestra});
        // Reports success though nothing was started, so the caller goes on as after a real
        // launch.
        return true;
    }
    QVector<Avviato> avviati;
};

class DomandeScriptate : public installer::Domande {
public:
    bool chiedi(const QString& testo, installer::Pulsanti quali, installer::Icona icona) override
    {
        domande << testo;
        pulsanti.push_back(quali);
        icone.push_back(icona);
        // A question with no answer queued is answered no and counted in inattese, so a test can
        // tell it from a scripted refusal.
        if (risposte.isEmpty()) {
            ++inattese;
            return false;
        }
        return risposte.dequeue();
    }
    void avvisa(const QString& testo, installer::Icona) override { avvisi << testo; }
    void parla(const QString& codice) override { lingue << codice; }

    QQueue<bool> risposte;
    QStringList lingue; // the languages the boxes were asked to speak, in order
    QStringList domande;
    QVector<installer::Pulsanti> pulsanti;
    QVector<installer::Icona> icone;
    QStringList avvisi;
    int inattese = 0;
};

class PercorsiFissi : public installer::PercorsiApp {
public:
    QString leggi(const QString& nome) override
    {
        letti << nome;
        // An unknown name reads as an empty string; the request is in letti either way.
        return voci.value(nome);
    }
    QHash<QString, QString> voci;
    QStringList letti;
};

class SistemaFisso : public installer::Sistema {
public:
    int piattaforma() const override { return famiglia; }
    QString cartellaSistema() const override { return cartella; }
    // Both values are read at call time, so a test may change them after handing the object over.
    int famiglia = 2;
    QString cartella = QStringLiteral("/sistema");
};

class PermessiRegistrati : public installer::Permessi {
public:
    bool concedi(const QString& cartella) override
    {
        cartelle << cartella;
        return true;
    }
    QStringList cartelle;
};

// All of them, ready to hand over.
struct Tutti {
    AvvioRegistrato avvio;
    DomandeScriptate domande;
    PercorsiFissi percorsi;
    SistemaFisso sistema;
    PermessiRegistrati permessi;
    // Hands out pointers to this object's own members, so the Tutti must outlive the Ambiente. A
    // test may replace single pointers in the result to mix in real services.
    installer::Ambiente ambiente() { return {&avvio, &domande, &percorsi, &sistema, &permessi}; }
};

} // namespace finti

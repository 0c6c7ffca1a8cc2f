#pragma once
// Scripted seams for tests: they record what the program asked, shown or started, and
// answer from a script. An unexpected question fails the running test at once (and is
// answered with Cancel / No, so the code under test stops).
//
//   SeamsDiProva s;                               // installs all of them, restores on destruction
//   s.messaggi.risposta(24, seams::Risposta::Ok); // the next question must be text 24
//   ... act ...
//   QCOMPARE(s.messaggi.numeri, (QVector<int>{24, 22}));

#include "core/seams.h"

#include <QDialog>
#include <QHash>
#include <QPair>
#include <QQueue>
#include <QStringList>
#include <QVector>

#include <functional>

class MessaggiScriptati : public seams::Messaggi {
public:
    void messaggio(int numero, seams::Icona icona = seams::Icona::Nessuna) override;
    // Recorded in `numeri` like a message, and its filled text in `testi`.
    void avviso(int numero, const QVariantList& coppie, seams::Icona icona = seams::Icona::Nessuna) override;
    // Recorded in `numeri` like a message, and its explanation in `spiegazioni`.
    void messaggioSpiegato(int numero, const QString& spiegazione, seams::Icona icona = seams::Icona::Nessuna) override;
    seams::Risposta domanda(int numero, seams::Pulsanti pulsanti, seams::Icona icona = seams::Icona::Nessuna) override;

    // Queues the answer to the next question, which must be text `numero`.
    void risposta(int numero, seams::Risposta r) { copione.enqueue({numero, r}); }

    QVector<int> numeri;               // every text shown or asked, in order
    QStringList testi;                 // the filled texts of avviso(), in order
    QStringList spiegazioni;           // the explanations of messaggioSpiegato(), in order
    QVector<int> domande;              // the questions only
    QVector<seams::Pulsanti> pulsanti; // buttons of each question
    QQueue<QPair<int, seams::Risposta>> copione;
    int inattese = 0; // questions the script did not expect
};

class SceltaFileScriptata : public seams::SceltaFile {
public:
    QString apriFile(const QString& filtro) override;
    void scegli(const QString& percorso) { copione.enqueue(percorso); } // "" = cancel
    QStringList filtri;
    QQueue<QString> copione;
    int inattese = 0;
};

class AvviatoreRegistrato : public seams::Avviatore {
public:
    struct Avvio {
        QString programma;
        QStringList argomenti;
        QString cartella;
    };
    bool avviaProgramma(const QString& programma, const QStringList& argomenti,
                        const QString& cartellaLavoro = {}) override;
    bool apriDocumento(const QString& percorso, const QString& cartellaLavoro) override;
    QVector<Avvio> programmi;
    QVector<Avvio> documenti; // programma = the document's path
    bool esito = true;
};

class OrologioFisso : public seams::Orologio {
public:
    QDateTime adesso() const override { return ora; }
    QDateTime ora = QDateTime(QDate(2012, 4, 6), QTime(10, 0));
};

class UscitaRegistrata : public seams::Uscita {
public:
    void termina(int codice = 0) override { codici.push_back(codice); }
    QVector<int> codici;
};

// Records every modal show (by the dialog's objectName) instead of running its event
// loop; a scripted action per name may act on the dialog (click its buttons...).
class EsecutoreModaleRegistrato {
public:
    EsecutoreModaleRegistrato();
    ~EsecutoreModaleRegistrato();
    QStringList mostrate;
    QHash<QString, std::function<void(QDialog*)>> azioni;
};

// Installs every scripted seam and the modal executor; restores the defaults when it
// goes. Fails the test when a question or a file choice was not expected.
struct SeamsDiProva {
    SeamsDiProva();
    ~SeamsDiProva();
    MessaggiScriptati messaggi;
    SceltaFileScriptata sceltaFile;
    AvviatoreRegistrato avviatore;
    OrologioFisso orologio;
    UscitaRegistrata uscita;
    EsecutoreModaleRegistrato modali;
};

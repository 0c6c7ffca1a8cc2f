/*
 * Records what the program shows, asks or starts, and answers from queues the test fills
 * beforehand. Questions and file choices take their answers in order; one that the script does not
 * cover is counted, fails the test and gets a refusal. The set of seams installs pointers to its
 * own members, so it must outlive the code that calls them, and its end takes them out again.
 */
#include "scripted_seams.h"

#include "core/testi.h"
#include "core/ui/finestre.h"
#include "support/sostituti.h"

#include <QTest>

void MessaggiScriptati::messaggio(int numero, seams::Icona) { numeri.push_back(numero); }

void MessaggiScriptati::avviso(int numero, const QVariantList& coppie, seams::Icona)
{
    numeri.push_back(numero);
    testi << TestoRisorsa(numero, coppie);
}

void MessaggiScriptati::messaggioSpiegato(int numero, const QString& spiegazione, seams::Icona)
{
    numeri.push_back(numero);
    spiegazioni << spiegazione;
}

seams::Risposta MessaggiScriptati::domanda(int numero, seams::Pulsanti p, seams::Icona)
{
    numeri.push_back(numero);
    domande.push_back(numero);
    pulsanti.push_back(p);
    // Only the head of the script is compared, and it is taken only on a match: with 24 queued and
    // 22 asked, the answer for 24 stays for a later question.
    if (!copione.isEmpty() && copione.head().first == numero)
        return copione.dequeue().second;
    ++inattese;
    const QByteArray msg = "unexpected question: text " + QByteArray::number(numero)
                           + (copione.isEmpty()
                                  ? QByteArray(" (no answer scripted)")
                                  : " (script expected text " + QByteArray::number(copione.head().first) + ")");
    // qFail records the failure but does not leave this function, so an answer must still be
    // returned.
    QTest::qFail(msg.constData(), __FILE__, __LINE__);
    return p == seams::Pulsanti::SiNo ? seams::Risposta::No : seams::Risposta::Annulla;
}

QString SceltaFileScriptata::apriFile(const QString& filtro)
{
    filtri << filtro;
    if (!copione.isEmpty())
        return copione.dequeue();
    ++inattese;
    QTest::qFail("unexpected file chooser", __FILE__, __LINE__);
    return {};
}

bool AvviatoreRegistrato::avviaProgramma(const QString& programma, const QStringList& argomenti,
                                         const QString& cartellaLavoro)
{
    // Nothing is started: the call is recorded and the result is whatever the test put in `esito`.
    programmi.push_back({programma, argomenti, cartellaLavoro});
    return esito;
}

bool AvviatoreRegistrato::apriDocumento(const QString& percorso, const QString& cartellaLavoro)
{
    documenti.push_back({percorso, {}, cartellaLavoro});
    return esito;
}

EsecutoreModaleRegistrato::EsecutoreModaleRegistrato()
{
    // The executor captures `this`, so the destructor has to take it out before the object goes.
    finestre::impostaEsecutoreModale([this](QDialog* d) {
        mostrate << d->objectName();
        // A name without an action gives an empty function, so that dialog is recorded and control
        // returns at once.
        if (const auto a = azioni.value(d->objectName()))
            a(d);
    });
}

EsecutoreModaleRegistrato::~EsecutoreModaleRegistrato() { finestre::impostaEsecutoreModale(nullptr); }

SeamsDiProva::SeamsDiProva()
{
    seams::installa(&messaggi);
    seams::installa(&sceltaFile);
    seams::installa(&avviatore);
    seams::installa(&orologio);
    seams::installa(&uscita);
    // A window the test did not register is a stand-in that records what it was handed.
    // It stays installed: windows are created on first use, which may come after this
    // set of seams is gone.
    finestre::impostaFabbricaMancante(&sostituti::crea);
}

SeamsDiProva::~SeamsDiProva()
{
    // The casts choose the overload of installa(); a bare nullptr would not say which seam to
    // clear.
    seams::installa(static_cast<seams::Messaggi*>(nullptr));
    seams::installa(static_cast<seams::SceltaFile*>(nullptr));
    seams::installa(static_cast<seams::Avviatore*>(nullptr));
    seams::installa(static_cast<seams::Orologio*>(nullptr));
    seams::installa(static_cast<seams::Uscita*>(nullptr));
    if (!messaggi.copione.isEmpty())
        QTest::qFail("scripted answers left unused", __FILE__, __LINE__);
}

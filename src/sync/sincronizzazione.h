#pragma once
// One synchronisation run, as the window `Sincronia` drives it: the version check on
// the update page, one count request per TABELLE row, the pages of every table, the
// picture queue, and the end of the run. Every step sends one request and returns; the
// next step runs when the transfer control reports the reply (state 12) or the failure
// (state 11). Nothing here is a widget: the window shows what the run tells its Vista.

#include "core/guasti.h"
#include "platform/transfer.h"
#include "sync/importa.h"

#include <QObject>
#include <QPair>
#include <QSet>
#include <QVector>

namespace sinc {

// Why a request of the synchronisation or of the login failed, in our texts: nothing
// arrived for its time limit, the named proxy refused the tunnel or asked for a password
// (naming the proxy and where it is set), the service answered with an error, or the
// connection failed. Empty when the request did not fail.
QString spiegazioneRichiesta(const transfer::Trasferimento& t);

// What a run shows and starts through its window.
class Vista {
public:
    virtual ~Vista() = default;
    virtual void messaggioStato(const QString& testo) = 0; // BoxMessaggi
    virtual void progresso(int valore) = 0;                // PBAgg's value
    virtual void progressoMassimo(int massimo) = 0;        // PBAgg's maximum
    virtual void abilitaAvvio(bool abilitato) = 0;         // PAggiornamento
    virtual void ricaricaPrincipale() = 0;                 // the main window's load procedure
    virtual void rigeneraCatalogo() = 0;                   // hides the window and regenerates
    virtual void nascondi() = 0;                           // hides the window
};

class Sincronizzazione : public QObject {
    Q_OBJECT
public:
    explicit Sincronizzazione(Vista* vista, QObject* parent = nullptr);

    // The two transfer controls: version check, counts and pages on InetHTTP; pictures
    // on InetFtp.
    transfer::Trasferimento* InetHTTP = nullptr;
    transfer::Trasferimento* InetFtp = nullptr;

    // State of the run (kept from one showing of the window to the next).
    qint16 Fase = 0;           // 0 idle, 1 version check, 2 counts, 3 pages and pictures
    bool InCorso = false;      // a run is starting (cleared when the count phase ends)
    qint64 TotRecord = 0;      // rows announced by the count replies
    int NTabella = 0;          // tables completed in the page phase
    int NSezione = 0;          // page of the current table being asked for
    int NImmagine = 0;         // pictures fetched
    int TotImmagini = 0;       // queue entries when the picture phase began
    int ImmaginiMancate = 0;   // pictures of this run that could not be fetched or written
                               // (they stay queued for the next run, for as many runs as
                               // it takes)
    QStringList ImmaginiTolte; // pictures of this run that can never come (the service has
                               // no such file, a name the disk cannot hold): they left the
                               // queue, and the run names them
    QString Risposta;          // the last reply read from InetHTTP
    QString PercorsoLocale;    // picture being fetched: below the program folder
    QString PercorsoRemoto;    //                        below the data service's address

    // An empty page is asked for again at most this many times; then the run fails.
    int MassimoPagineVuote = 5;

    // Applies the stored proxy (OPZIONI.NOMEPROXY, PORTAPROXY) to both controls.
    void ApplicaProxy();
    // The window was shown / hidden / closed by its button.
    void Activate();
    void Deactivate();
    void Chiudi();
    // The start button.
    void Avvia();

    // The TABELLE rows as a run walks them.
    QVector<VoceTabella> tabelle() const { return m_tabelle; }

    // The folder of a picture kind (P, F, T, A-I): local folder below the program
    // folder and remote folder below the data service's address; false for any other
    // letter (compared exactly).
    static bool cartellaTipo(const QString& tipo, QString* locale, QString* remota);

private:
    void statoHttp(int stato);
    void statoFtp(int stato);
    void rispostaVersione();
    void rispostaConteggio();
    void rispostaPagina();
    void chiediConteggio();
    void chiediPagina();
    void fineTabelle();
    void fineSenzaImmagini();
    void fineConImmagini();
    void fineConMancanze();
    enum class Voce { Trovata, Nessuna, Guasto }; // the queue's next entry: found, none, unreadable
    Voce prossimaImmagine();
    void immagineArrivata(bool completa);
    db::Fault caricaTabelle();
    // Ends the run where it is: text 35 for a failed request, with why when it is known
    // (`spiegazione`), or the catalogue's fault said by its kind.
    void fallimento(const db::Fault& guasto = db::Fault(), const QString& spiegazione = QString());
    // Applies the deletion log. False when that failed: the fault of the catalogue file
    // is then in `guasto`, or else why the catalogue refused a deletion, for text 35, in
    // `spiegazione`.
    bool applicaEliminazioni(db::Fault* guasto, QString* spiegazione);
    // Applies the deletion log; when that fails, ends the run as a failed page does.
    // False then.
    bool eliminazioni();
    void mostraTolte();
    void annullaTutto();

    Vista* m_vista;
    QVector<VoceTabella> m_tabelle;
    int m_corrente = 0;
    bool m_lasciatoAllInizio = false; // pictures queued or deletions left when the run started
    int m_vuote = 0;
    QString m_fotoCorrente;
    QString m_tipoCorrente;
    QSet<QPair<QString, QString>> m_mancate; // FOTO and TIPO of the entries that failed in this run
    QStringList m_spiegazioni;               // of them, why each request or file failed, in our texts
    guasti::PrimoGuasto m_guasto;            // the first fault of the catalogue in the picture phase
    db::Fault m_guastoCoda;                  // why the queue could not be read
};

} // namespace sinc

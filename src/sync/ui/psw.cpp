#include "sync/ui/psw.h"

#include "core/guasti.h"
#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "platform/ui/twips.h"
#include "sync/impostazioni.h"
#include "sync/protocollo.h"
#include "sync/ui/sincronia.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
// Ours: a value longer than its settings field.
constexpr int TestoValoreTroppoLungo = 1010;
} // namespace

PSW::PSW(QWidget* parent) : FinestraModale(parent)
{
    setObjectName(QStringLiteral("PSW"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto etichetta = [this](const char* nome) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    Label1 = etichetta("Label1");
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = etichetta("Label2");
    Label3 = etichetta("Label3");
    UID = new QLineEdit(this);
    UID->setObjectName(QStringLiteral("UID"));
    PWD = new QLineEdit(this);
    PWD->setObjectName(QStringLiteral("PWD"));
    PWD->setEchoMode(QLineEdit::Password);
    PWD->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // every character shown as "*"
    PWD->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    PConferma = new QPushButton(this);
    PConferma->setObjectName(QStringLiteral("PConferma"));
    PConferma->setDefault(true);
    PChiudi = new QPushButton(this);
    PChiudi->setObjectName(QStringLiteral("PChiudi"));
    InetHTTP = new transfer::Trasferimento(this);
    InetHTTP->setObjectName(QStringLiteral("InetHTTP"));

    twips::colloca(this, {
                             {"Label1", 120, 120, 4455, 300},
                             {"Label2", 120, 600, 1695, 285},
                             {"UID", 1920, 570, 2655, 315},
                             {"Label3", 120, 1050, 1695, 285},
                             {"PWD", 1920, 1020, 2655, 315},
                             {"PConferma", 120, 1560, 2175, 405},
                             {"PChiudi", 2400, 1560, 2175, 405},
                         });
    setFixedSize(twips::px(4695), twips::px(2100));
    setTabOrder(UID, PWD);
    setTabOrder(PWD, PConferma);
    setTabOrder(PConferma, PChiudi);

    connect(PConferma, &QPushButton::clicked, this, &PSW::PConferma_Click);
    connect(PChiudi, &QPushButton::clicked, this, &PSW::PChiudi_Click);
    connect(InetHTTP, &transfer::Trasferimento::StateChanged, this, &PSW::statoHttp);

    // Load: captions, then the stored proxy.
    setWindowTitle(TestoRisorsa(52));
    Label1->setText(TestoRisorsa(53));
    Label2->setText(TestoRisorsa(54));
    Label3->setText(TestoRisorsa(55));
    PConferma->setText(TestoRisorsa(56));
    PChiudi->setText(TestoRisorsa(14));
    const QString proxy = sinc::proxyMemorizzato();
    InetHTTP->Proxy = proxy;
    InetHTTP->AccessType = proxy.isEmpty() ? transfer::icDirect : transfer::icNamedProxy;
}

void PSW::PConferma_Click()
{
    if (InVerifica)
        return;
    if (UID->text().isEmpty() || PWD->text().isEmpty()) {
        seams::messaggi().messaggio(58);
        return;
    }
    InVerifica = true;
    InetHTTP->RequestTimeout = TempoLimite;
    InetHTTP->Execute(sinc::urlLogin(IndirizzoServer, UID->text(), PWD->text()));
}

void PSW::statoHttp(int stato)
{
    if (stato != transfer::icError && stato != transfer::icResponseCompleted)
        return;
    // The service's own error page is a reply that does not begin with "1": a refused
    // login (text 58). No reply, one broken off, a proxy refusing or asking for a password
    // of its own, a redirect not followed: a failed connection (text 57, with why), never
    // a login to type again. (The error's words hold no part of the address.)
    const QString perche = stato == transfer::icError ? sinc::spiegazioneRichiesta(*InetHTTP) : QString();
    // The request's address held the password: nothing of it is kept.
    InetHTTP->UrlUltimo.clear();
    InetHTTP->ErroreUltimo.clear();
    if (stato == transfer::icError) {
        if (InetHTTP->CausaErrore == transfer::Causa::Servizio)
            seams::messaggi().messaggio(58);
        else
            seams::messaggi().messaggioSpiegato(57, perche);
        InVerifica = false;
        return;
    }
    if (stato != transfer::icResponseCompleted)
        return;
    const QString risposta = InetHTTP->GetChunkText(1);
    if (risposta == QLatin1String("1")) {
        InVerifica = false;
        conservaLogin();
        hide();
        if (FinestraModale* s = finestre::modale(QString::fromLatin1(finestre::Sincronia)))
            s->mostraModale();
        return;
    }
    seams::messaggi().messaggio(58);
    InVerifica = false;
}

void PSW::conservaLogin()
{
    // A value the settings row cannot hold is said, and nothing of the login is kept
    // (a user name alone, or a password alone, would be a login that never was).
    const struct {
        qsizetype lunghezza;
        const char* campo;
        int etichetta;
    } valori[] = {{UID->text().toUcs4().size(), "UID", 54}, {sinc::misuraPasswordProtetta(), "PWD", 55}};
    for (const auto& v : valori) {
        const int massimo = sinc::misuraCampo(v.campo);
        if (massimo > 0 && v.lunghezza > massimo) {
            seams::messaggi().avviso(TestoValoreTroppoLungo,
                                     {QStringLiteral("|1"), TestoRisorsa(v.etichetta), QStringLiteral("|2"), massimo},
                                     seams::Icona::Attenzione);
            return;
        }
    }
    if (const db::Esito<void> memorizzato = sinc::memorizzaLogin(UID->text(), PWD->text()); !memorizzato.ok())
        guasti::segnala(PercorsoDB, memorizzato.fault());
}

void PSW::PChiudi_Click()
{
    // A login still outstanding is dropped: a late acceptance stores and opens nothing.
    InetHTTP->Cancel();
    InVerifica = false;
    hide();
}

void PSW::closeEvent(QCloseEvent* e)
{
    e->ignore();
    PChiudi_Click();
}

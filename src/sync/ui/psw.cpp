#include "sync/ui/psw.h"

#include "core/testi.h"
#include "core/ui/twips.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

PSW::PSW(QWidget* parent) : FinestraModale(parent)
{
    setObjectName(QString::fromLatin1(finestre::PSW));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    m_accesso = new sinc::Accesso(this, this);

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
    PWD->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // "*"
    PWD->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    PConferma = new QPushButton(this);
    PConferma->setObjectName(QStringLiteral("PConferma"));
    PConferma->setDefault(true);
    PChiudi = new QPushButton(this);
    PChiudi->setObjectName(QStringLiteral("PChiudi"));
    PChiudi->setAutoDefault(false);
    Label2->setBuddy(UID);
    Label3->setBuddy(PWD);

    twips::colloca(this, {
                             {"Label1", 120, 120, 4455, 285},
                             {"Label2", 120, 600, 1695, 285},
                             {"UID", 1935, 570, 2640, 315},
                             {"Label3", 120, 1080, 1695, 285},
                             {"PWD", 1935, 1050, 2640, 315},
                             {"PConferma", 120, 1620, 2160, 420},
                             {"PChiudi", 2415, 1620, 2160, 420},
                         });
    setFixedSize(twips::px(4695), twips::px(2175));
    setTabOrder(UID, PWD);
    setTabOrder(PWD, PConferma);
    setTabOrder(PConferma, PChiudi);

    connect(PConferma, &QPushButton::clicked, this, &PSW::PConferma_Click);
    connect(PChiudi, &QPushButton::clicked, this, &PSW::PChiudi_Click);

    // Load: captions, then the stored proxy on the transfer control.
    setWindowTitle(TestoRisorsa(52));
    Label1->setText(TestoRisorsa(53));
    Label2->setText(TestoRisorsa(54));
    Label3->setText(TestoRisorsa(55));
    PConferma->setText(TestoRisorsa(56));
    PChiudi->setText(TestoRisorsa(14));
    m_accesso->ApplicaProxy();
}

void PSW::PConferma_Click() { m_accesso->Conferma(UID->text(), PWD->text()); }

void PSW::PChiudi_Click()
{
    m_accesso->Annulla();
    hide();
}

void PSW::reject() { PChiudi_Click(); }

void PSW::closeEvent(QCloseEvent* e)
{
    // Never destroyed: the boxes keep their text for the next showing.
    e->ignore();
    PChiudi_Click();
}

void PSW::accettato()
{
    hide();
    if (FinestraModale* s = finestre::modale(QString::fromLatin1(finestre::Sincronia)))
        s->mostraModale();
}

#include "generator/ui/genera.h"

#include "core/aparte.h"
#include "core/testi.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QTimer>

#include <algorithm>

Genera::Genera(QWidget* parent) : GeneraBase(parent)
{
    setObjectName(QStringLiteral("Genera"));
    // A title bar without a close button: the run hides the window when it is done.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(TestoRisorsa(5));

    LMsg = new QLabel(this);
    LMsg->setObjectName(QStringLiteral("LMsg"));
    LMsg->setAlignment(Qt::AlignCenter);
    LAttendere = new QLabel(this);
    LAttendere->setObjectName(QStringLiteral("LAttendere"));
    LAttendere->setAlignment(Qt::AlignCenter);
    QFont grassetto = LAttendere->font();
    grassetto.setBold(true);
    LAttendere->setFont(grassetto);
    PB1 = new QProgressBar(this);
    PB1->setObjectName(QStringLiteral("PB1"));
    PB1->setRange(0, 100);
    PB1->setValue(0);
    PB1->setTextVisible(false);
    ProvaTesto = new QLabel(this);
    ProvaTesto->setObjectName(QStringLiteral("ProvaTesto"));
    ProvaTesto->hide();
    ImgP = new QLabel(this);
    ImgP->setObjectName(QStringLiteral("ImgP"));
    ImgP->hide();
    tmrMain = new QTimer(this);
    tmrMain->setObjectName(QStringLiteral("tmrMain"));
    connect(tmrMain, &QTimer::timeout, this, &Genera::tmrMain_Timer);

    twips::colloca(this, {
                             {"LMsg", 0, 225, 6525, 255},
                             {"LAttendere", 0, 510, 6525, 255},
                             {"PB1", 187, 855, 6150, 330},
                         });
    setFixedSize(twips::px(6525), twips::px(1350));

    run_.impostaAvanzamento(this);
}

void Genera::OpenForm(qint16 parTipo)
{
    // The run rewrites RISRICERCA: no search window may stay on screen with a result
    // that no longer matches the table.
    finestre::nascondiRicerche();
    run_.TipoStampa = parTipo;
    LAttendere->setText(TestoRisorsa(11));
    PB1->setValue(0);
    LMsg->setText(TestoRisorsa(6));
    update();

    if (parTipo == 1) {
        // The columns chosen in the print-layout dialog, read from its controls.
        QWidget* dialogo = finestre::comparativi2();
        const auto* chkCod = dialogo->findChild<QCheckBox*>(QStringLiteral("chkCod"));
        const auto* lstSelected = dialogo->findChild<QListWidget*>(QStringLiteral("lstSelected"));
        QStringList ditte;
        if (lstSelected)
            for (int i = 0; i < lstSelected->count(); ++i)
                ditte << lstSelected->item(i)->text();
        run_.ImpostaColonne(chkCod && chkCod->isChecked(), ditte);
    }

    tmrMain->setInterval(500);
    tmrMain->start();
    finestre::eseguiModale(this);
}

void Genera::tmrMain_Timer()
{
    // One OpenForm, one run: it starts once the window is on screen, so that the window
    // shows (and answers) from the run's first moment.
    tmrMain->stop();
    finestre::avviaQuandoEsposta(this, [this] { esegui(); });
}

void Genera::esegui()
{
    run_.Carb = Carb;
    run_.NomePDF = NomePDF;
    run_.QuerySQL = QuerySQL;
    run_.SoloTransponder = SoloTransponder;
    run_.QuerySQL2 = QuerySQL2;
    run_.QuerySQL_Trans = QuerySQL_Trans;

    run_.GeneraDocumento();
    aparte::riprendiInput();

    Carb = run_.Carb;
    NomePDF = run_.NomePDF;
    QuerySQL = run_.QuerySQL;
    SoloTransponder = run_.SoloTransponder;
    QuerySQL2 = run_.QuerySQL2;
    QuerySQL_Trans = run_.QuerySQL_Trans;

    hide();
}

void Genera::closeEvent(QCloseEvent* e) { e->ignore(); }

void Genera::impostaMessaggio(const QString& testo) { LMsg->setText(testo); }

void Genera::impostaMassimo(int m)
{
    const int prima = PB1->value();
    PB1->setMaximum(m < 0 ? 0 : m);
    // Qt empties the bar when its value falls outside the new range; keep it full.
    if (PB1->value() < PB1->minimum())
        PB1->setValue(std::clamp(prima, PB1->minimum(), PB1->maximum()));
}

int Genera::massimo() const { return PB1->maximum(); }

void Genera::impostaValore(int v)
{
    if (v >= PB1->minimum() && v <= PB1->maximum())
        PB1->setValue(v);
}

int Genera::valore() const { return PB1->value(); }

// The run's events: what the user does meanwhile waits for its end.
void Genera::eventi() { aparte::eventiSenzaInput(); }

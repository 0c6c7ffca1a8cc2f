#pragma once
// `Sincronia`: the synchronisation window. Its start button runs one synchronisation
// (sinc::Sincronizzazione); its close button stops it.
//
// Controls (objectName = member name): PAggiornamento (start), PChiudi (close),
// BoxMessaggi (status line), PBAgg (progress). The transfer controls InetHTTP and
// InetFtp belong to the run (`sincronizzazione()`).
//
// Activation and deactivation follow the window being shown and hidden (never Qt's
// window activation, which also fires when a message box of the run closes): showing
// it makes the run idle and enables the start button; hiding it cancels both transfers.
// Closing it by its title bar is the close button.

#include "core/ui/finestre.h"
#include "sync/sincronizzazione.h"

class QLabel;
class QProgressBar;
class QPushButton;

class Sincronia : public FinestraModale, private sinc::Vista {
    Q_OBJECT
public:
    explicit Sincronia(QWidget* parent = nullptr);

    QPushButton* PAggiornamento = nullptr;
    QPushButton* PChiudi = nullptr;
    QLabel* BoxMessaggi = nullptr;
    QProgressBar* PBAgg = nullptr;

    sinc::Sincronizzazione* sincronizzazione() const { return m_run; }

    void PAggiornamento_Click();
    void PChiudi_Click();

    // Hands the complete catalogue to the print-layout dialog: the same three queries
    // as the main window's complete-catalogue command, so nothing of an earlier print
    // leaks in and the vehicle categories print once. Hides this window first; returns
    // when the dialog has closed.
    void RigeneraCatalogo();

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Escape is the close button too.
    void reject() override { PChiudi_Click(); }

private:
    void messaggioStato(const QString& testo) override;
    void progresso(int valore) override;
    void progressoMassimo(int massimo) override;
    void abilitaAvvio(bool abilitato) override;
    void ricaricaPrincipale() override;
    void rigeneraCatalogo() override { RigeneraCatalogo(); }
    void nascondi() override { hide(); }

    sinc::Sincronizzazione* m_run = nullptr;
};

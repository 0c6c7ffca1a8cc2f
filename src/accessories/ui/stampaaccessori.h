#pragma once
// `frmStampaAccessori`: the accessories catalogue and the catalogue of one key-cutting
// machine. The caller sets SQL and CatalogueType and shows the window modally; its
// showing runs the whole generation (status line LMsg, progress bar PB1), opens
// STAMPE/VedozedadaG.pdf in the PDF reader and hides the window. The window's events run
// between pages and while the rows are read and the document saved on a thread of
// their own, so that it repaints and answers the window manager; the user's input waits
// for the run's end, and the window cannot be closed (nor Escape take it away) before.
//
// When the run cannot write its document (the PDF kit does not start, the file cannot
// be written...), it leaves no file behind, says why in a message box
// ("ErroreStampaAccessori") and hides the window all the same.
//
// Controls (objectName): LAttendere, LMsg, PB1, ProvaTesto (hidden; texts are measured
// from the font files).

#include "accessories/stampa.h"
#include "core/ui/finestre.h"

class QLabel;
class QProgressBar;

class FrmStampaAccessori : public FrmStampaAccessoriBase, private accessori::Avanzamento {
    Q_OBJECT
public:
    explicit FrmStampaAccessori(QWidget* parent = nullptr);

    void mostraModale() override;

    // The run and its state (tests put a recording kit in it).
    accessori::StampaAccessori& stampa() { return run_; }

    QLabel* LAttendere = nullptr;
    QLabel* LMsg = nullptr;
    QProgressBar* PB1 = nullptr;
    QLabel* ProvaTesto = nullptr;

    // Activation: repaint, then the run.
    void Form_Activate();

    // Escape does not hide the window while its run goes on.
    void reject() override {}

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    void messaggio(const QString& testo) override;
    void massimo(int valore) override;
    void passo() override;
    void eventi() override;

    accessori::StampaAccessori run_;
    bool daEseguire_ = false;
};

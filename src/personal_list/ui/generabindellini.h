#pragma once
// `GeneraBindellini`: the last step of the key labels. Shown modally by the margins
// dialog; as soon as it shows, it writes the label sheet (please-wait text and progress
// bar), hides itself and opens the sheet with the desktop's PDF program. Its events run
// throughout the run, the user's input excepted, so that it repaints and answers the
// window manager; it cannot be closed (nor Escape take it away) before the run ends.
// When the PDF kit cannot start, the window stays open without a sheet until the user
// closes it.

#include "core/ui/finestre.h"
#include "personal_list/bindellini.h"

class QLabel;
class QProgressBar;
class QPushButton;

class GeneraBindellini : public FinestraModale, private listapers::AvanzamentoBindellini {
    Q_OBJECT
public:
    explicit GeneraBindellini(QWidget* parent = nullptr);

    // Number of firms ticked in the competitor choice; set before the window is shown.
    qint16 NCmp = 0;

    // Shows the window; its showing runs one sheet.
    void mostraModale() override;

    // The sheet and its state (tests put a recording kit in it).
    listapers::Bindellini& bindellini() { return run_; }

    QLabel* LAttendere = nullptr;
    QProgressBar* PB1 = nullptr;
    QLabel* ProvaTesto = nullptr; // hidden; texts are measured from the font files
    QLabel* ImgF = nullptr;       // hidden; pictures are measured from their files
    QLabel* ImgP = nullptr;
    QPushButton* PCrea = nullptr; // hidden; its click is the run

    // Activation: margins from the dialog, the run.
    void Form_Activate();
    void PCrea_Click();

    // Escape does not hide the window while its run goes on.
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void Form_Load();
    // listapers::AvanzamentoBindellini: PB1.
    void impostaMassimo(int massimo) override;
    void passo() override;
    void eventi() override;

    listapers::Bindellini run_;
    bool daEseguire_ = false;
    bool inCorsa_ = false; // from the run's start to its end
};

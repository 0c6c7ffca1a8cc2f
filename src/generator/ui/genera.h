#pragma once
// `Genera`: the generator's progress window. OpenForm shows it modally; half a second
// later its timer runs the whole generation once (generator/generazione.h), as soon as
// the window is on screen, and the window hides itself, which ends the modal show. The
// stages let the window's events run throughout, so that it answers meanwhile; the user's
// input waits for the run's end. Every request to close it is refused: it is hidden only
// by the end of a run.

#include "core/ui/finestre.h"
#include "generator/generazione.h"

class QLabel;
class QProgressBar;
class QTimer;

class Genera : public GeneraBase, private generator::Avanzamento {
    Q_OBJECT
public:
    explicit Genera(QWidget* parent = nullptr);

    // parTipo: 0 fitting brands, 1 the columns chosen in frmComparativi2, 2 the two
    // fixed columns. Returns when the run has ended and the window is hidden.
    void OpenForm(qint16 parTipo) override;

    // The run and its state (tests put a recording kit or scripted stages in it).
    generator::Generazione& generazione() { return run_; }

    QLabel* LMsg = nullptr;
    QLabel* LAttendere = nullptr;
    QProgressBar* PB1 = nullptr;
    QTimer* tmrMain = nullptr;
    QLabel* ProvaTesto = nullptr; // hidden; texts are measured from the font files
    QLabel* ImgP = nullptr;       // hidden; pictures are measured from their files

    void reject() override {}

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void tmrMain_Timer();
    // The whole run, its hand-off copied in and back, then the window hidden.
    void esegui();

    // generator::Avanzamento: LMsg and PB1.
    void impostaMessaggio(const QString& testo) override;
    void impostaMassimo(int massimo) override;
    int massimo() const override;
    void impostaValore(int valore) override;
    int valore() const override;
    void eventi() override;

    generator::Generazione run_;
};

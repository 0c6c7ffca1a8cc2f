#pragma once
// `Margini`: the second step of the key labels. It shows the left and top margins of
// the label sheet in millimetres (decimal comma), as stored in the settings row, and
// its "IMPRIMER" stores them, clears the way for a new sheet and shows the label sheet.
// The window is created once and only hidden: the label sheet reads the two boxes
// after the dialog has hidden itself.

#include "core/ui/finestre.h"

class QLabel;
class QLineEdit;
class QPushButton;

class Margini : public FinestraModale {
    Q_OBJECT
public:
    explicit Margini(QWidget* parent = nullptr);

    // Every opening fills the boxes from the settings row first.
    void mostraModale() override;

    QLabel* Image1 = nullptr;
    QLineEdit* MargineSup = nullptr;
    QLineEdit* MargineSx = nullptr;
    QPushButton* PStampa = nullptr;
    QPushButton* PAnnulla = nullptr;

    double ValoreSx = 0;  // the left margin read at the last opening
    double ValoreSup = 0; // the top margin read at the last opening

    // --- Event handlers ---
    void Form_Activate();
    void MargineSx_LostFocus();
    void MargineSup_LostFocus();
    void PStampa_Click();
    void PAnnulla_Click();

protected:
    bool eventFilter(QObject* oggetto, QEvent* evento) override;

private:
    void Form_Load();
};

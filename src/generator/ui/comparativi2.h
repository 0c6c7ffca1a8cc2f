#pragma once
// `frmComparativi2`: the print-layout dialog in front of the complete catalogue and the
// search and country prints. The user chooses what the side column of the catalogue
// pages shows: the substitute brands (layout kind 0) or up to three cross-reference
// columns, the hook number "CODE" and companies of the competitor list (kind 1).
// `cmdAvanti` then confirms, clears the way for the new file, hands the print over to
// `Genera` and waits for the run.
//
// The three query texts are handed over once: after each hand-off the dialog forgets
// them, so that a caller who sets only some of them (the regeneration after a
// synchronisation sets QuerySQL alone) never prints rows of an earlier print.

#include "core/ui/finestre.h"
#include "generator/sceltaditte.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QToolButton;

class FrmComparativi2 : public FrmComparativi2Base {
    Q_OBJECT
public:
    explicit FrmComparativi2(QWidget* parent = nullptr);

    // Reloads the companies, resets the choice (substitute brands, nothing chosen,
    // "CODE" unticked) and shows the dialog modally; returns when it is hidden again,
    // after a run or after cmdChiudi.
    void Activate() override;

    QRadioButton* optMarcheSost = nullptr;
    QRadioButton* optComp = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QListWidget* LComp = nullptr;
    QListWidget* lstSelected = nullptr;
    QToolButton* cmdAdd = nullptr;
    QToolButton* cmdRem = nullptr;
    QToolButton* cmdUp = nullptr;
    QToolButton* cmdDown = nullptr;
    QCheckBox* chkCod = nullptr;
    QPushButton* cmdAvanti = nullptr;
    QPushButton* cmdChiudi = nullptr;

    const generator::SceltaDitte& scelta() const { return scelta_; }

    void optMarcheSost_Click();
    void optComp_Click();
    void chkCod_Click();
    void cmdAdd_Click();
    void cmdRem_Click();
    void cmdUp_Click();
    void cmdDown_Click();
    void cmdAvanti_Click();
    void cmdChiudi_Click();

private:
    void Didascalie();
    void Modo1();
    void Modo2();
    void AggiornaListe();
    void RiempiScelte();
    void Sposta(int verso);
    void ColoraListe(bool attive);

    generator::SceltaDitte scelta_;
};

#pragma once
// `frmScDuplicatrice`: the catalogue of one key-cutting machine. The user picks a machine
// among those that have accessory rows and prints; the dialog clears the way for the
// new document, checks the PDF reader, asks for confirmation and hands the machine's
// query to frmStampaAccessori (CatalogueType 1).
//
// Controls (objectName): LScDup, CDuplicatrici (entry 0 empty with data 0, then the
// machines in capitals with their IDDUPLICATRICE), PStampa, PChiudi.

#include "core/ui/finestre.h"

class QComboBox;
class QLabel;
class QPushButton;

class FrmScDuplicatrice : public FinestraModale {
    Q_OBJECT
public:
    explicit FrmScDuplicatrice(QWidget* parent = nullptr);

    // The activation (the machine list, the empty entry selected), then the modal showing.
    void mostraModale() override;

    QLabel* LScDup = nullptr;
    QComboBox* CDuplicatrici = nullptr;
    QPushButton* PStampa = nullptr;
    QPushButton* PChiudi = nullptr;

    void Form_Activate();
    void PStampa_Click();
    void PChiudi_Click();
};

// The query of one machine's catalogue (the id is the number held in the list).
QString sqlCatalogoDuplicatrice(qint64 idDuplicatrice);

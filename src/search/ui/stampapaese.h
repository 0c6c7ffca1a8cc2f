#pragma once
// `StampaPaese`: the country catalogue. The user picks a country and prints; the
// dialog checks the country, clears the way for the new document, checks the PDF
// reader, asks for confirmation and hands the three queries of that country to the
// print-layout dialog.

#include "core/ui/finestre.h"

class QComboBox;
class QLabel;
class QPushButton;

class StampaPaese : public FinestraModale {
    Q_OBJECT
public:
    explicit StampaPaese(QWidget* parent = nullptr);

    // Rebuilds the country list (the activation), then shows the dialog modally.
    void mostraModale() override;

    QLabel* Label1 = nullptr;
    QComboBox* CPaesi = nullptr;
    QPushButton* PStampa = nullptr;
    QPushButton* PChiudi = nullptr;

    // The activation: an empty entry (no country) and the countries, the empty one selected.
    void CaricaPaesi();
    void PStampa_Click();
    void PChiudi_Click();

private:
    void impostaTesti();
};

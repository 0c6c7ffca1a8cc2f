#pragma once
// `Comparativi`: the first step of the key labels. The user ticks up to four competitor
// firms whose codes the labels show; "PROCHAIN" hands their number to the label sheet
// and opens the margins, "EFFACER" closes. The window is created once and only hidden,
// so the ticks stay from one label print to the next; the label sheet reads them from
// LComp while it runs.

#include "core/ui/finestre.h"

#include <QVector>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class Comparativi : public FinestraModale {
    Q_OBJECT
public:
    explicit Comparativi(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* LN = nullptr;
    QListWidget* LComp = nullptr;
    QPushButton* PAvanti = nullptr;
    QPushButton* PAnnulla = nullptr;

    qint16 NDitteScelte = 0;

    // The ticked firms, in list order.
    QStringList ditteScelte() const;

    // --- Event handlers ---
    void LComp_ItemCheck(int item);
    void PAvanti_Click();
    void PAnnulla_Click();

private:
    void Form_Load();
    void mostraRimaste();
    void itemCambiato(QListWidgetItem* item);

    bool inCorrezione_ = false;
    QVector<bool> noti_; // the tick of each item as last counted
};

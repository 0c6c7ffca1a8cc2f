/*
 * Shows the competitor firms as a tick list and keeps the number ticked within the limit. A change
 * to an item goes to itemCambiato, which lets only real tick changes through to LComp_ItemCheck;
 * that counts the tick or takes it back and refreshes the number still free. NDitteScelte and
 * noti_ must stay in step with the ticks on screen, because a change is recognised by comparing
 * the two. The forward button hands the count to the label sheet before the margins open.
 */
#include "personal_list/ui/comparativi.h"

#include "core/modulomain.h"
#include "core/testi.h"
#include "personal_list/comparativi.h"
#include "personal_list/ui/etichette.h"
#include "personal_list/ui/generabindellini.h"
#include "personal_list/ui/listapers.h"
#include "platform/ui/twips.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {
QFont arial(double punti, bool grassetto)
{
    QFont f(QStringLiteral("Arial"));
    // Liberation Sans has the same letter widths as Arial and stands in where Arial is not
    // installed.
    f.setFamilies({QStringLiteral("Arial"), QStringLiteral("Liberation Sans")});
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}
} // namespace

Comparativi::Comparativi(QWidget* parent) : FinestraModale(parent)
{
    setObjectName(QString::fromLatin1(listapers::Comparativi));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(arial(9, false));
    LN = new QLabel(this);
    LN->setObjectName(QStringLiteral("LN"));
    LN->setFont(arial(9.75, true));
    LN->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LComp = new QListWidget(this);
    LComp->setObjectName(QStringLiteral("LComp"));
    PAvanti = new QPushButton(this);
    PAvanti->setObjectName(QStringLiteral("PAvanti"));
    PAvanti->setAutoDefault(false);
    PAnnulla = new QPushButton(this);
    PAnnulla->setObjectName(QStringLiteral("PAnnulla"));
    PAnnulla->setAutoDefault(false);

    twips::colloca(this, {
                             {"Label1", 120, 120, 2400, 255},
                             {"LN", 2520, 105, 375, 270},
                             {"LComp", 120, 420, 2775, 2670},
                             {"PAvanti", 120, 3210, 1320, 375},
                             {"PAnnulla", 1575, 3210, 1320, 375},
                         });
    setFixedSize(twips::px(3015), twips::px(3720));

    connect(LComp, &QListWidget::itemChanged, this, &Comparativi::itemCambiato);
    connect(PAvanti, &QPushButton::clicked, this, &Comparativi::PAvanti_Click);
    connect(PAnnulla, &QPushButton::clicked, this, &Comparativi::PAnnulla_Click);

    Form_Load();
}

void Comparativi::Form_Load()
{
    setWindowTitle(TestoRisorsa(1));
    Label1->setText(TestoRisorsa(2));
    PAvanti->setText(TestoRisorsa(3));
    PAnnulla->setText(TestoRisorsa(4));

    // The firms are read once per program run. A list that cannot be read stays empty:
    // the labels are then made without competitor codes.
    const QStringList ditte = listapers::leggiDitteComparativi(PercorsoDB);
    // Setting flags and tick states would emit itemChanged for rows still being built. With the
    // signals held back, the handler first runs when noti_ has one entry for each row.
    const QSignalBlocker blocco(LComp);
    for (const QString& d : ditte) {
        auto* item = new QListWidgetItem(d, LComp);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        noti_ << false;
    }
    NDitteScelte = 0;
    mostraRimaste();
}

QStringList Comparativi::ditteScelte() const
{
    QStringList out;
    // Reads the ticks from the items themselves, so it also works while the window is hidden. The
    // result is empty when no firm is ticked.
    for (int i = 0; i < LComp->count(); ++i)
        if (LComp->item(i)->checkState() == Qt::Checked)
            out << LComp->item(i)->text();
    return out;
}

void Comparativi::itemCambiato(QListWidgetItem* item)
{
    // The list's own item changes (a text, a selection) pass here as well; only a tick
    // that the count does not know yet is a tick.
    if (inCorrezione_ || !item)
        return;
    const int riga = LComp->row(item);
    if (riga < 0 || riga >= noti_.size() || noti_[riga] == (item->checkState() == Qt::Checked))
        return;
    LComp_ItemCheck(riga);
}

void Comparativi::LComp_ItemCheck(int item)
{
    QListWidgetItem* voce = LComp->item(item);
    if (!voce)
        return;
    const bool spuntata = voce->checkState() == Qt::Checked;
    if (!listapers::ContaSpunta(NDitteScelte, spuntata)) {
        // A fifth firm: the tick is taken away at once, without counting it as an untick.
        inCorrezione_ = true;
        voce->setCheckState(Qt::Unchecked);
        inCorrezione_ = false;
    }
    // The state is read back from the item, not taken from spuntata: a refused tick has just been
    // removed, and the row must be noted as unticked so that a later try on it is seen as a
    // change.
    if (item < noti_.size())
        noti_[item] = voce->checkState() == Qt::Checked;
    mostraRimaste();
}

// With a limit of four and three firms ticked, LN shows 1; at 0 the next tick is refused.
void Comparativi::mostraRimaste() { LN->setText(QString::number(listapers::MaxDitteEtichette - NDitteScelte)); }

void Comparativi::PAvanti_Click()
{
    // The count must reach the label sheet before the margins open, because the sheet is started
    // from there and copies NCmp when its run begins.
    hide();
    if (auto* genera = etichette::generaBindellini())
        genera->NCmp = NDitteScelte;
    if (FinestraModale* margini = finestre::modale(QString::fromLatin1(etichette::Margini)))
        margini->mostraModale();
}

void Comparativi::PAnnulla_Click() { hide(); }

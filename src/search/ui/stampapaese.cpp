/*
 * Prints the catalogue of one country: the choice becomes three queries, which go to the
 * print-layout dialog. mostraModale() refills the list at each opening, with the country's id as
 * item data and 0 for the empty entry. PStampa_Click() then checks the country, deals with the
 * existing document and only after that hands the queries over; a refusal at either of the first
 * two steps leaves this dialog open.
 */
#include "search/ui/stampapaese.h"
#include "core/ui/tendina.h"

#include "core/controllipdf.h"
#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "platform/files.h"
#include "platform/ui/twips.h"
#include "search/paese.h"
#include "search/querystampa.h"
#include "search/ui/componenti.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace ricerca;

StampaPaese::StampaPaese(QWidget* parent) : FinestraModale(parent)
{
    setObjectName(QStringLiteral("StampaPaese"));
    setFont(ui::carattere(8.25));
    setFixedSize(twips::px(4545), twips::px(1335));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    CPaesi = new QComboBox(this);
    CPaesi->setObjectName(QStringLiteral("CPaesi"));
    CPaesi->setEditable(true);
    // Otherwise Enter would add the typed text to the list as an entry without a country id.
    CPaesi->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box gets a completer of its own, so this has to follow setEditable(true).
    CPaesi->setCompleter(nullptr);
    tendina::adatta(CPaesi);
    PStampa = new QPushButton(this);
    PStampa->setObjectName(QStringLiteral("PStampa"));
    PChiudi = new QPushButton(this);
    PChiudi->setObjectName(QStringLiteral("PChiudi"));
    twips::colloca(this, {
                             {"Label1", 210, 135, 630, 240},
                             {"CPaesi", 195, 420, 4185, 315},
                             {"PStampa", 1500, 870, 1410, 315},
                             {"PChiudi", 2970, 870, 1410, 315},
                         });
    for (QWidget* w : {static_cast<QWidget*>(Label1), static_cast<QWidget*>(PStampa), static_cast<QWidget*>(PChiudi)})
        w->setFont(ui::carattere(9.75));
    for (QPushButton* p : {PStampa, PChiudi}) {
        // In a dialog, Enter presses an auto-default button; switched off, so that Enter in the
        // country box does not start a print.
        p->setAutoDefault(false);
        p->setCursor(Qt::PointingHandCursor);
    }
    setTabOrder(CPaesi, PStampa);
    setTabOrder(PStampa, PChiudi);

    connect(PStampa, &QPushButton::clicked, this, &StampaPaese::PStampa_Click);
    connect(PChiudi, &QPushButton::clicked, this, &StampaPaese::PChiudi_Click);
    impostaTesti();
}

void StampaPaese::impostaTesti()
{
    setWindowTitle(TestoRisorsa(91));
    Label1->setText(TestoRisorsa(92));
    PStampa->setText(TestoRisorsa(26));
    PChiudi->setText(TestoRisorsa(14));
}

void StampaPaese::mostraModale()
{
    // Filled first, because the modal call returns only when the dialog is closed.
    CaricaPaesi();
    FinestraModale::mostraModale();
}

void StampaPaese::CaricaPaesi()
{
    CPaesi->clear();
    CPaesi->addItem(QString(), 0);
    for (const VocePaese& p : leggiPaesi(dbCatalogo.get()))
        CPaesi->addItem(p.nome, p.id);
    CPaesi->setCurrentIndex(0);
}

void StampaPaese::PStampa_Click()
{
    // Entry texts and ids at matching positions. The current index and the text go along
    // separately, as in an editable box the typed text can differ from the selected entry.
    QStringList voci;
    QVector<QVariant> dati;
    for (int i = 0; i < CPaesi->count(); ++i) {
        voci << CPaesi->itemText(i);
        dati << CPaesi->itemData(i);
    }
    // A typed name that matches no entry is no country either: nothing is printed
    // without a country to put into the queries.
    const std::optional<qint64> paese = paeseScelto(voci, dati, CPaesi->currentIndex(), CPaesi->currentText());
    if (!paese) {
        seams::messaggi().messaggio(85);
        return;
    }
    // The search window's print uses the same file name, so either print takes the place of the
    // other's document.
    const QString documento = files::below(QStringLiteral("\\STAMPE\\") + QLatin1String(NomePdfRicerca));
    if (!controllipdf::documentoEliminatoLettoreEConferma(documento, PercorsoAcrobat))
        return;

    FrmComparativi2Base* f = finestre::comparativi2();
    // Without a print-layout dialog the steps below still run and this dialog closes.
    if (f) {
        const QueryStampa q = queryPaese(*paese);
        f->QuerySQL = q.QuerySQL;
        f->QuerySQL2 = q.QuerySQL2;
        f->QuerySQL_Trans = q.QuerySQL_Trans;
        f->NomePDF = QLatin1String(NomePdfRicerca);
        f->Activate();
    }
    // The print-layout dialog closed without a run (its close button, Escape, or Cancel
    // at its own question): the document deleted above stays deleted. After a run this
    // finds nothing: the run dropped the copy or put the document back.
    controllipdf::scartaPrecedente(documento);
    hide();
}

void StampaPaese::PChiudi_Click() { hide(); }

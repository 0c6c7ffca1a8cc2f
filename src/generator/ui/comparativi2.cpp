/*
 * Keeps the choice of cross-reference columns in scelta_ and treats the two list widgets as views
 * of it. Activate reloads and resets that state before the modal show. The add and remove handlers
 * change scelta_ first, then refill lstSelected and refresh the rest; moving a row refills
 * lstSelected alone. The two radio buttons switch between Modo1, which needs no columns, and
 * Modo2, which needs at least one before cmdAvanti is enabled. cmdAvanti_Click finally copies the
 * print's data into the progress window and opens it.
 */
#include "generator/ui/comparativi2.h"
#include "platform/carattere.h"

#include "core/controllipdf.h"
#include "core/guasti.h"
#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "platform/files.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

FrmComparativi2::FrmComparativi2(QWidget* parent) : FrmComparativi2Base(parent)
{
    setObjectName(QStringLiteral("frmComparativi2"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(caratteri::finestra(8.25));

    // The object names are part of a contract: Genera::OpenForm finds chkCod and lstSelected by
    // name. Renaming either one would still compile, but the chosen columns would no longer reach
    // the run.
    auto nome = [](QWidget* w, const char* n) { w->setObjectName(QString::fromLatin1(n)); };
    optMarcheSost = new QRadioButton(this);
    nome(optMarcheSost, "optMarcheSost");
    optComp = new QRadioButton(this);
    nome(optComp, "optComp");
    Label1 = new QLabel(this);
    nome(Label1, "Label1");
    Label2 = new QLabel(this);
    nome(Label2, "Label2");
    Label3 = new QLabel(this);
    nome(Label3, "Label3");
    LComp = new QListWidget(this);
    nome(LComp, "LComp");
    lstSelected = new QListWidget(this);
    nome(lstSelected, "lstSelected");
    auto freccia = [this, &nome](const char* n, Qt::ArrowType verso) {
        auto* b = new QToolButton(this);
        nome(b, n);
        b->setArrowType(verso);
        return b;
    };
    cmdAdd = freccia("cmdAdd", Qt::RightArrow);
    cmdRem = freccia("cmdRem", Qt::LeftArrow);
    cmdUp = freccia("cmdUp", Qt::UpArrow);
    cmdDown = freccia("cmdDown", Qt::DownArrow);
    chkCod = new QCheckBox(this);
    nome(chkCod, "chkCod");
    cmdAvanti = new QPushButton(this);
    nome(cmdAvanti, "cmdAvanti");
    cmdAvanti->setAutoDefault(false);
    cmdChiudi = new QPushButton(this);
    nome(cmdChiudi, "cmdChiudi");
    cmdChiudi->setAutoDefault(false);

    twips::colloca(this, {
                             {"optMarcheSost", 225, 180, 6030, 195},
                             {"optComp", 225, 600, 6015, 225},
                             {"Label1", 240, 870, 1950, 195},
                             {"Label2", 3525, 885, 2010, 195},
                             {"LComp", 225, 1155, 2700, 2790},
                             {"lstSelected", 3525, 1155, 2700, 2790},
                             {"cmdAdd", 3030, 1965, 390, 390},
                             {"cmdRem", 3030, 2730, 390, 390},
                             {"Label3", 6345, 2430, 570, 195},
                             {"cmdUp", 6420, 1965, 390, 390},
                             {"cmdDown", 6420, 2730, 390, 390},
                             {"chkCod", 195, 4350, 4020, 225},
                             {"cmdAvanti", 4215, 4680, 1260, 330},
                             {"cmdChiudi", 5595, 4680, 1260, 330},
                         });
    setFixedSize(twips::px(7065), twips::px(5235));

    connect(optMarcheSost, &QRadioButton::clicked, this, &FrmComparativi2::optMarcheSost_Click);
    connect(optComp, &QRadioButton::clicked, this, &FrmComparativi2::optComp_Click);
    connect(chkCod, &QCheckBox::clicked, this, &FrmComparativi2::chkCod_Click);
    connect(cmdAdd, &QToolButton::clicked, this, &FrmComparativi2::cmdAdd_Click);
    connect(cmdRem, &QToolButton::clicked, this, &FrmComparativi2::cmdRem_Click);
    connect(cmdUp, &QToolButton::clicked, this, &FrmComparativi2::cmdUp_Click);
    connect(cmdDown, &QToolButton::clicked, this, &FrmComparativi2::cmdDown_Click);
    connect(cmdAvanti, &QPushButton::clicked, this, &FrmComparativi2::cmdAvanti_Click);
    connect(cmdChiudi, &QPushButton::clicked, this, &FrmComparativi2::cmdChiudi_Click);

    Didascalie();
}

// Runs at construction and again at each Activate, so the captions follow whatever TestoRisorsa
// returns at that showing.
void FrmComparativi2::Didascalie()
{
    setWindowTitle(TestoRisorsa(119));
    optMarcheSost->setText(TestoRisorsa(120));
    optComp->setText(TestoRisorsa(121));
    Label1->setText(TestoRisorsa(122));
    Label2->setText(TestoRisorsa(123));
    Label3->setText(TestoRisorsa(124));
    chkCod->setText(TestoRisorsa(126));
    cmdAvanti->setText(TestoRisorsa(3));
    cmdChiudi->setText(TestoRisorsa(14));
}

void FrmComparativi2::Activate()
{
    Didascalie();
    {
        // A connection of its own, released once the list is read.
        auto aperto = db::Database::open(PercorsoDB);
        // A failed open is reported but does not stop the dialog: carica then receives a null
        // pointer.
        if (!aperto.ok())
            guasti::segnala(PercorsoDB, aperto.fault());
        const std::unique_ptr<db::Database> db = aperto.ok() ? std::move(aperto).value() : nullptr;
        scelta_.carica(db.get());
    }
    scelta_.azzera();
    // AggiornaListe never refills lstSelected, so rows left from an earlier showing have to be
    // removed here.
    lstSelected->clear();
    Modo1();
    AggiornaListe();
    // setChecked raises no click: the handlers run here as the old selection did.
    optMarcheSost->setChecked(true);
    // During the AggiornaListe above, optComp could still be checked from the last showing and so
    // enable buttons again. Now that the radio has switched, Modo1 turns them off for good.
    optMarcheSost_Click();
    chkCod->setChecked(false);
    chkCod_Click();
    finestre::eseguiModale(this);
}

void FrmComparativi2::ColoraListe(bool attive)
{
    for (QListWidget* l : {LComp, lstSelected}) {
        QPalette p = l->palette();
        // While off, the lists take the dialog's own background colour, so that they look
        // inactive.
        p.setColor(QPalette::Base, attive ? QColor(Qt::white) : palette().color(QPalette::Window));
        l->setPalette(p);
        l->setEnabled(attive);
    }
}

void FrmComparativi2::Modo1()
{
    ColoraListe(false);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdAdd, cmdRem, cmdUp, cmdDown, chkCod, Label1, Label2, Label3})
        w->setEnabled(false);
    // Substitute brands need no chosen column, so the print can go ahead even after Modo2 had
    // blocked it.
    cmdAvanti->setEnabled(true);
}

void FrmComparativi2::Modo2()
{
    ColoraListe(true);
    for (QWidget* w : std::initializer_list<QWidget*>{cmdAdd, cmdRem, cmdUp, cmdDown, chkCod, Label1, Label2, Label3})
        w->setEnabled(true);
    cmdAvanti->setEnabled(scelta_.NumScelte != 0);
    // Has to follow the blanket enabling above, which it narrows while optComp is checked: with
    // nothing chosen, cmdRem and cmdAvanti go off again.
    AggiornaListe();
}

void FrmComparativi2::AggiornaListe()
{
    LComp->clear();
    for (int voce : scelta_.disponibili()) {
        auto* item = new QListWidgetItem(scelta_.ElencoDitte[voce].nome.toUpper(), LComp);
        // A row number need not match the position in ElencoDitte, so the item carries that index
        // for cmdAdd_Click.
        item->setData(Qt::UserRole, voce);
    }
    Label2->setText(scelta_.didascaliaScelte());
    if (optComp->isChecked()) {
        const int n = scelta_.NumScelte;
        cmdAdd->setEnabled(n < scelta_.MaxScelte);
        cmdRem->setEnabled(n > 0);
        cmdAvanti->setEnabled(n > 0);
        // With three chosen, the columns are used up and the CODE box is locked; with two it stays
        // available.
        chkCod->setEnabled(n != 3);
    }
    // Refilling loses the current row. Selecting the first one gives cmdAdd a target at once, and
    // also means that repeated presses of cmdRem take choices from the top.
    if (LComp->count() > 0)
        LComp->setCurrentRow(0);
    if (lstSelected->count() > 0)
        lstSelected->setCurrentRow(0);
}

// Rows must stay in the order of scelte(), because cmdRem_Click and Sposta pass row numbers as
// positions in the choice. Genera::OpenForm also reads these texts from top to bottom as the
// column names, so they keep the stored spelling instead of the capitals used in LComp.
void FrmComparativi2::RiempiScelte()
{
    lstSelected->clear();
    for (int voce : scelta_.scelte()) {
        auto* item = new QListWidgetItem(scelta_.ElencoDitte[voce].nome, lstSelected);
        item->setData(Qt::UserRole, voce);
    }
}

void FrmComparativi2::optMarcheSost_Click()
{
    if (optMarcheSost->isChecked())
        Modo1();
    else
        Modo2();
}

void FrmComparativi2::optComp_Click()
{
    if (optComp->isChecked())
        Modo2();
    else
        Modo1();
}

void FrmComparativi2::chkCod_Click()
{
    // Goes before the refresh, which reads the limit and the caption from scelta_.
    scelta_.impostaCodice(chkCod->isChecked());
    AggiornaListe();
}

void FrmComparativi2::cmdAdd_Click()
{
    const QListWidgetItem* item = LComp->currentItem();
    // There is no current item when LComp is empty; then, or when aggiungi refuses, both lists
    // stay as they are.
    if (!item || !scelta_.aggiungi(item->data(Qt::UserRole).toInt()))
        return;
    // Comes before AggiornaListe, which can select the first row only once the list is filled.
    RiempiScelte();
    AggiornaListe();
}

void FrmComparativi2::cmdRem_Click()
{
    if (!scelta_.rimuovi(lstSelected->currentRow()))
        return;
    RiempiScelte();
    AggiornaListe();
}

void FrmComparativi2::Sposta(int verso)
{
    const int riga = lstSelected->currentRow();
    if (!scelta_.sposta(riga, verso))
        return;
    RiempiScelte();
    // Keeps the moved entry current, so repeated presses carry it further: row 2 moved by -1 is
    // selected again as row 1. AggiornaListe is left out because it would jump back to the first
    // row.
    lstSelected->setCurrentRow(riga + verso);
}

void FrmComparativi2::cmdUp_Click() { Sposta(-1); }

void FrmComparativi2::cmdDown_Click() { Sposta(+1); }

void FrmComparativi2::cmdChiudi_Click() { hide(); }

void FrmComparativi2::cmdAvanti_Click()
{
    if (!seams::prosegue(seams::messaggi().domanda(24, seams::Pulsanti::OkAnnulla)))
        return;

    // The old file goes first; when it cannot (usually still open in the reader) the
    // user must close it. A name that is not a plain file name finds no old file.
    const QString documento = files::fileIn(files::below(QStringLiteral("\\STAMPE\\")), NomePDF);
    // Returning here, or at the question above, leaves the dialog open with its choice and query
    // texts intact, so the user can try again.
    if (!controllipdf::documentoEliminatoELettore(documento, PercorsoAcrobat))
        return;

    // These fields must be filled before OpenForm, whose timer starts a run that copies them.
    GeneraBase* genera = finestre::genera();
    genera->Carb = Carb;
    genera->QuerySQL = QuerySQL;
    genera->QuerySQL2 = QuerySQL2;
    genera->QuerySQL_Trans = QuerySQL_Trans;
    genera->NomePDF = NomePDF;
    QuerySQL.clear();
    QuerySQL2.clear();
    QuerySQL_Trans.clear();

    hide();
    // Blocks until the run ends. For kind 1 it reads the columns from this dialog's controls,
    // which keep their contents while hidden.
    genera->OpenForm(optComp->isChecked() ? 1 : 0);
}

/*
 * Asks for a program folder and installs into it from the setup folder on the media. The
 * constructor settles the language first, because the labels, the buttons and the later success
 * notice are looked up with it. Browsing only fills the edit field, so whatever text stands there
 * when Install is pressed is what counts, typed or picked. The Domande object is held by reference
 * and must outlive the window.
 */
#include "installer/ui/finestrasetup.h"

#include "installer/lingue.h"
#include "installer/setup.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace installer {

FinestraSetup::FinestraSetup(QString cartellaSetup, Domande& domande, QWidget* parent)
    : QDialog(parent), cartellaSetup_(std::move(cartellaSetup)), domande_(domande)
{
    setObjectName(QStringLiteral("FinestraSetup"));
    setWindowTitle(QStringLiteral("Vostrel - Setup"));
    // The language of the media's folder it runs from, as the launcher chose it.
    codice_ = linguaSetup(cartellaSetup_);

    auto* testo = new QLabel(testoSetup(codice_, TestoSetup::Cartella), this);
    Cartella = new QLineEdit(cartellaPredefinita(), this);
    Cartella->setObjectName(QStringLiteral("Cartella"));
    Cartella->setMinimumWidth(360);
    PSfoglia = new QPushButton(testoSetup(codice_, TestoSetup::Sfoglia), this);
    PSfoglia->setObjectName(QStringLiteral("PSfoglia"));
    PInstalla = new QPushButton(testoSetup(codice_, TestoSetup::Installa), this);
    PInstalla->setObjectName(QStringLiteral("PInstalla"));
    // Enter in the folder field then triggers Install.
    PInstalla->setDefault(true);
    PAnnulla = new QPushButton(testoSetup(codice_, TestoSetup::Annulla), this);
    PAnnulla->setObjectName(QStringLiteral("PAnnulla"));

    auto* g = new QGridLayout(this);
    g->addWidget(testo, 0, 0, 1, 3);
    g->addWidget(Cartella, 1, 0, 1, 2);
    g->addWidget(PSfoglia, 1, 2);
    // Row 2 holds no widget; it is only a gap of 12 pixels above the buttons.
    g->setRowMinimumHeight(2, 12);
    g->addWidget(PInstalla, 3, 1, Qt::AlignRight);
    g->addWidget(PAnnulla, 3, 2);

    connect(PSfoglia, &QPushButton::clicked, this, &FinestraSetup::PSfoglia_Click);
    connect(PInstalla, &QPushButton::clicked, this, &FinestraSetup::PInstalla_Click);
    connect(PAnnulla, &QPushButton::clicked, this, &QDialog::reject);
}

void FinestraSetup::PSfoglia_Click()
{
    const QString scelta = QFileDialog::getExistingDirectory(this, windowTitle(), Cartella->text());
    // Cancelling the chooser returns an empty string, which must not wipe the folder already
    // shown.
    if (!scelta.isEmpty())
        Cartella->setText(scelta);
}

void FinestraSetup::PInstalla_Click()
{
    if (const esito::Esito<void> installato = installa(cartellaSetup_, Cartella->text()); !installato.ok()) {
        domande_.avvisa(installato.fault().text);
        return;
    }
    // The notice names the folder without surrounding blanks, whereas installa receives the text
    // as it stands in the field.
    domande_.avvisa(testoSetup(codice_, TestoSetup::Installato).arg(Cartella->text().trimmed()), Icona::Informazione);
    accept();
}

} // namespace installer

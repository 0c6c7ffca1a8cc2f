#include "accessories/ui/scduplicatrice.h"
#include "core/ui/tendina.h"

#include "core/controllipdf.h"
#include "core/guasti.h"
#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/ui/twips.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

QString sqlCatalogoDuplicatrice(qint64 idDuplicatrice)
{
    return QStringLiteral("SELECT * FROM QGuidaVedozedadaa WHERE (IDDUPLICATRICE = %1) ORDER BY ORDINE_CAT_ST_OPZ, "
                          "ORDINE_GR_CHIAVE, GR_CHIAVE, ORDINE_KIT_OPZ, IDKIT_OPZ, ORDINE_DUPLICATRICE, DUPLICATRICE")
        .arg(idDuplicatrice);
}

FrmScDuplicatrice::FrmScDuplicatrice(QWidget* parent) : FinestraModale(parent)
{
    setObjectName(QStringLiteral("frmScDuplicatrice"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    LScDup = new QLabel(this);
    LScDup->setObjectName(QStringLiteral("LScDup"));
    CDuplicatrici = new QComboBox(this);
    CDuplicatrici->setObjectName(QStringLiteral("CDuplicatrici"));
    tendina::adatta(CDuplicatrici);
    PStampa = new QPushButton(this);
    PStampa->setObjectName(QStringLiteral("PStampa"));
    PChiudi = new QPushButton(this);
    PChiudi->setObjectName(QStringLiteral("PChiudi"));
    twips::colloca(this, {
                             {"LScDup", 210, 135, 4200, 240},
                             {"CDuplicatrici", 195, 420, 4185, 315},
                             {"PStampa", 1500, 870, 1410, 315},
                             {"PChiudi", 2970, 870, 1410, 315},
                         });
    setFixedSize(twips::px(4545), twips::px(1335));
    for (QPushButton* p : {PStampa, PChiudi}) {
        p->setAutoDefault(false);
        p->setCursor(Qt::PointingHandCursor);
    }
    connect(PStampa, &QPushButton::clicked, this, &FrmScDuplicatrice::PStampa_Click);
    connect(PChiudi, &QPushButton::clicked, this, &FrmScDuplicatrice::PChiudi_Click);
    // Load: the captions.
    setWindowTitle(TestoRisorsa(113));
    LScDup->setText(TestoRisorsa(114));
    PStampa->setText(TestoRisorsa(26));
    PChiudi->setText(TestoRisorsa(14));
}

void FrmScDuplicatrice::mostraModale()
{
    Form_Activate();
    FinestraModale::mostraModale();
}

void FrmScDuplicatrice::Form_Activate()
{
    CDuplicatrici->clear();
    CDuplicatrici->addItem(QString(), 0);
    // A list that cannot be read leaves the empty entry alone: printing then asks for a
    // machine. When the catalogue file itself kept it from being read, the user is told.
    if (dbCatalogo) {
        if (auto rs = dbCatalogo->openRecordset(
                QStringLiteral("SELECT IDDUPLICATRICE, DUPLICATRICE FROM QGUIDAVEDOZEDADAA WHERE ((FILTRO = 'T') OR "
                               "(FILTRO = 'D')) GROUP BY IDDUPLICATRICE, DUPLICATRICE ORDER BY DUPLICATRICE"),
                db::dbOpenForwardOnly)) {
            for (; !rs->eof(); rs->moveNext())
                CDuplicatrici->addItem(rs->value(1).toString().toUpper(), rs->value(0).toLongLong());
        } else if (guasti::eGuastoDelFile(dbCatalogo->lastFault())) {
            guasti::segnala(PercorsoDB, dbCatalogo->lastFault());
        }
    }
    CDuplicatrici->setCurrentIndex(0);
}

void FrmScDuplicatrice::PStampa_Click()
{
    if (CDuplicatrici->currentIndex() < 1) {
        seams::messaggi().messaggio(105);
        return;
    }
    // The earlier document is deleted before the question; a stop after that (no
    // reader, or Cancel) leaves it deleted, with no copy set aside for a run.
    const QString documento = files::below(QStringLiteral("\\STAMPE\\VedozedadaG.pdf"));
    if (!controllipdf::documentoEliminatoLettoreEConferma(documento, PercorsoAcrobat))
        return;
    FrmStampaAccessoriBase* f = finestre::stampaAccessori();
    const qint64 id = CDuplicatrici->currentData().toLongLong();
    hide();
    if (f) {
        f->SQL = sqlCatalogoDuplicatrice(id);
        f->CatalogueType = 1;
        f->mostraModale();
    }
}

void FrmScDuplicatrice::PChiudi_Click() { hide(); }

#include "core/ui/opzioni01.h"
#include "platform/carattere.h"

#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "core/traccia.h"
#include "platform/files.h"
#include "platform/sostituzione.h"
#include "platform/ui/twips.h"

#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>

namespace {

// A picture of at most 170 x 140 pixels, whatever its format, is far below this.
constexpr qint64 kMassimoFileMarchio = 64 * 1024 * 1024;
// Ours: the chosen file cannot be read as a picture.
constexpr int TestoImmagineIlleggibile = 1009;

// A picture read whatever its extension says, from a regular file only (a FIFO under
// its name would hold the dialog for good); null when it cannot be read.
QImage decodifica(const QByteArray& dati) { return QImage::fromData(dati); }

// Replaces `destinazione` with `dati` whole (platform/sostituzione.h). Whatever fails,
// the old file stays as it was. The rename replaces the old image also when it is
// read-only, as the old program's forced deletion did.
bool sostituisciFile(const QByteArray& dati, const QString& destinazione)
{
    const esito::Esito<void> sostituito = files::replaceWhole(destinazione, dati);
    if (!sostituito.ok())
        qCInfo(lcCore) << "the brand image not replaced:" << sostituito.fault();
    return sostituito.ok();
}

} // namespace

Opzioni01::Opzioni01(QWidget* parent) : FinestraModale(parent)
{
    setObjectName(QStringLiteral("Opzioni01"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    const QFont f = caratteri::finestra(9.75);
    setFont(f);
    setWindowTitle(QStringLiteral("Opzioni Marchio"));

    auto etichetta = [](const char* nome, QWidget* genitore) {
        auto* l = new QLabel(genitore);
        l->setObjectName(QString::fromLatin1(nome));
        return l;
    };
    auto pulsante = [this](const char* nome) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };

    Label1 = etichetta("Label1", this);
    Label1->setAlignment(Qt::AlignCenter);
    QFont grassetto(f);
    grassetto.setPointSizeF(12);
    grassetto.setBold(true);
    Label1->setFont(grassetto);
    Label2 = etichetta("Label2", this);
    Label2->setAlignment(Qt::AlignCenter);
    FImg = new QFrame(this);
    FImg->setObjectName(QStringLiteral("FImg"));
    FImg->setAutoFillBackground(true);
    QPalette bianco = FImg->palette();
    bianco.setColor(QPalette::Window, Qt::white);
    FImg->setPalette(bianco);
    Img = etichetta("Img", FImg);
    Label3 = etichetta("Label3", this);
    PCambia = pulsante("PCambia");
    PRipristina = pulsante("PRipristina");
    PChiudi = pulsante("PChiudi");
    Percorso = new QLineEdit(this);
    Percorso->setObjectName(QStringLiteral("Percorso"));
    Percorso->hide();
    ImgPro = etichetta("ImgPro", this);
    ImgPro->hide();

    twips::colloca(this, {
                             {"Label1", 90, 90, 5055, 375},
                             {"Label2", 120, 510, 2685, 255},
                             {"FImg", 150, 780, 2625, 2175},
                             {"Label3", 165, 3000, 2655, 285},
                             {"PCambia", 3030, 810, 2085, 345},
                             {"PRipristina", 3030, 1320, 2085, 345},
                             {"PChiudi", 3060, 2940, 2085, 345},
                             {"Percorso", 3060, 2310, 2055, 315},
                             {"ImgPro", 90, 60, 615, 525},
                         });
    twips::colloca(FImg, {{"Img", 30, 30, 2550, 2100}});
    setFixedSize(twips::px(5220), twips::px(3405));
    setTabOrder(PCambia, PRipristina);
    setTabOrder(PRipristina, PChiudi);

    connect(PCambia, &QPushButton::clicked, this, &Opzioni01::PCambia_Click);
    connect(PRipristina, &QPushButton::clicked, this, &Opzioni01::PRipristina_Click);
    connect(PChiudi, &QPushButton::clicked, this, &Opzioni01::PChiudi_Click);

    // Load: captions, the current image, centred.
    Didascalie();
    if (caricaInImg(percorsoMarchio()))
        CentraImg();
}

void Opzioni01::Didascalie()
{
    setWindowTitle(TestoRisorsa(27));
    Label1->setText(TestoRisorsa(28));
    Label2->setText(TestoRisorsa(29));
    Label3->setText(TestoRisorsa(30));
    PCambia->setText(TestoRisorsa(31));
    PRipristina->setText(TestoRisorsa(32));
    PChiudi->setText(TestoRisorsa(14));
}

QString Opzioni01::percorsoMarchio() const { return files::fileIn(PercorsoImmagini, QStringLiteral("MarchioVar.jpg")); }

QString Opzioni01::percorsoMarchioDefault() const
{
    return files::fileIn(PercorsoImmagini, QStringLiteral("MarchioVar_Default.jpg"));
}

bool Opzioni01::caricaInImg(const QString& percorso)
{
    const std::optional<QByteArray> dati = files::readRegular(percorso);
    const QImage immagine = dati ? decodifica(*dati) : QImage();
    if (immagine.isNull())
        return false; // Img keeps the picture it showed
    const QPixmap pm = QPixmap::fromImage(immagine);
    Img->setPixmap(pm);
    Img->resize(pm.size());
    return true;
}

void Opzioni01::CentraImg()
{
    const double top = (twips::tw(FImg->height()) - double(twips::tw(Img->height()))) / 2.0;
    const double left = (twips::tw(FImg->width()) - double(twips::tw(Img->width()))) / 2.0;
    Img->move(twips::px(left), twips::px(top));
}

QString Opzioni01::GetFileOpenName(bool) { return seams::sceltaFile().apriFile(Filter); }

void Opzioni01::PCambia_Click()
{
    Percorso->clear();
    Filter = QStringLiteral("Immagine (*.jpg)|*.jpg|Tutti i File (*.*)|*.*");
    Percorso->setText(GetFileOpenName(false));
    const QString scelto = Percorso->text();
    if (scelto.isEmpty() || !QFileInfo(scelto).isFile())
        return;

    // The picture must decode (whatever its format under its name) before anything
    // is touched; a file that cannot be read or is no picture is refused, and the user
    // is told so (not a download error).
    const std::optional<QByteArray> dati = files::readRegular(scelto, kMassimoFileMarchio);
    const QImage prova = dati ? decodifica(*dati) : QImage();
    if (prova.isNull()) {
        seams::messaggi().avviso(TestoImmagineIlleggibile, {QStringLiteral("|1"), QDir::toNativeSeparators(scelto)},
                                 seams::Icona::Attenzione);
        return;
    }
    ImgPro->setPixmap(QPixmap::fromImage(prova));
    ImgPro->resize(prova.size());
    if (prova.width() > LarghezzaMassima || prova.height() > AltezzaMassima) {
        seams::messaggi().messaggio(33);
        return;
    }

    // Copied byte for byte, in whatever format it has, under the name MarchioVar.jpg.
    const QString marchio = percorsoMarchio();
    if (marchio.isEmpty() || !sostituisciFile(*dati, marchio)) {
        seams::messaggi().messaggio(35);
        return;
    }
    Img->setPixmap(QPixmap::fromImage(prova));
    Img->resize(prova.size());
    CentraImg();
    seams::messaggi().messaggio(34);
}

void Opzioni01::PRipristina_Click()
{
    // Nothing is touched unless the default is there to take the current image's place.
    const QString predefinito = percorsoMarchioDefault();
    const QString marchio = percorsoMarchio();
    const std::optional<QByteArray> dati = predefinito.isEmpty() ? std::nullopt
                                                                 : files::readRegular(predefinito, kMassimoFileMarchio);
    if (!dati) {
        seams::messaggi().messaggio(35);
        return;
    }
    if (marchio.isEmpty() || !sostituisciFile(*dati, marchio)) {
        seams::messaggi().messaggio(22);
        return;
    }
    caricaInImg(marchio); // keeps its place: not centred again
    seams::messaggi().messaggio(34);
}

void Opzioni01::PChiudi_Click() { hide(); }

/*
 * Builds the panels of the key search and the print selection and fills them with data read
 * through db or handed over as a page. Constructors place the fixed controls from rectangles in
 * twips (15 to a pixel) and leave the changing parts hidden or empty; the mostra and Mostra...
 * methods then set texts, pictures and positions and show what is needed. The strip and the
 * substitute list send clicks out as signals carrying a column or arrow number, while the detail
 * panel handles its own double clicks from the code and brand it displays. The two scrolled lists
 * share one base: each filling discards the old rows, copies new ones from hidden templates with
 * index 0, returns to the top and only then sets up the scroll bar.
 */
#include "search/ui/componenti.h"
#include "platform/carattere.h"

#include "core/ui/grafica.h"

#include "core/guasti.h"
#include "core/modulomain.h"
#include "core/testi.h"
#include "core/ui/finestre.h"
#include "core/ui/zoomprofilo.h"
#include "platform/files.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLinearGradient>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

namespace ricerca::ui {

using namespace geometria;

// --- Helpers ---------------------------------------------------------------------------------

void colloca(QWidget* w, const QRect& t) { w->setGeometry(twips::rect(t.x(), t.y(), t.width(), t.height())); }

QFont carattere(double punti, bool grassetto, bool corsivo) { return caratteri::finestra(punti, grassetto, corsivo); }


// The pixmap is 23 by 8 pixels, which at 15 twips to a pixel is exactly the 345 by 120 twips given
// to the arrow controls, so the drawing is not stretched there.
QPixmap frecciaSostituto()
{
    QPixmap p(23, 8);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setPen(QPen(QColor(160, 0, 0), 2));
    // The shaft runs to x = 18 while the head starts at 16; the overlap keeps a gap from showing
    // where the two meet.
    g.drawLine(QPointF(1, 4), QPointF(18, 4));
    QPainterPath t;
    t.moveTo(16, 0.5);
    t.lineTo(22.5, 4);
    t.lineTo(16, 7.5);
    t.closeSubpath();
    g.setPen(Qt::NoPen);
    g.setBrush(QColor(160, 0, 0));
    g.drawPath(t);
    return p;
}

QLabel* etichetta(QWidget* padre, const char* nome, const QRect& t, Qt::Alignment a)
{
    auto* l = new QLabel(padre);
    l->setObjectName(QLatin1String(nome));
    l->setAlignment(a);
    colloca(l, t);
    return l;
}

namespace {

// The pixmap is stretched to the label, so its own size only sets how fine the shading is. The
// label goes to the bottom of its siblings, and controls created later are stacked above it.
QLabel* sfondoDi(QWidget* padre, const char* nome, const QRect& t, const QPixmap& p)
{
    auto* l = new QLabel(padre);
    l->setObjectName(QLatin1String(nome));
    colloca(l, t);
    l->setPixmap(p);
    l->setScaledContents(true);
    l->lower();
    return l;
}

// A picture file read whatever its extension says; a null pixmap when it cannot be read.
QPixmap leggi(const QString& file)
{
    // Only a regular file is a picture: reading a FIFO would wait for ever.
    const std::optional<QByteArray> dati = files::readRegular(file);
    return dati ? QPixmap::fromImage(QImage::fromData(*dati)) : QPixmap();
}

void indice(QObject* o, int i) { o->setProperty("Index", i); }

} // namespace

// --- Immagine ----------------------------------------------------------------------------------

Immagine::Immagine(QWidget* parent) : QLabel(parent) { setScaledContents(true); }

// The picture is kept besides being shown, so that immagine() can pass it on, as the substitute
// list does when it copies its template arrow. The label scales it, so its pixel size does not
// affect the layout.
void Immagine::impostaImmagine(const QPixmap& p)
{
    m_pixmap = p;
    aggiorna();
}

void Immagine::aggiorna()
{
    if (m_pixmap.isNull())
        clear();
    else
        setPixmap(m_pixmap);
}

// The handlers may rebuild the list this picture belongs to: the signal goes last.
void Immagine::mousePressEvent(QMouseEvent* e)
{
    QLabel::mousePressEvent(e);
    if (e->button() == Qt::LeftButton && isEnabled())
        emit cliccata();
}

// Qt's default double-click handler calls mousePressEvent, which is overridden here, so the second
// press also emits cliccata before doppioClic. Two quick clicks on a page arrow therefore count as
// two, and a control with both signals connected receives both.
void Immagine::mouseDoubleClickEvent(QMouseEvent* e)
{
    QLabel::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton && isEnabled())
        emit doppioClic();
}

void Immagine::resizeEvent(QResizeEvent* e) { QLabel::resizeEvent(e); }

// --- StrisciaRisultati --------------------------------------------------------------------------

StrisciaRisultati::StrisciaRisultati(const geometria::Striscia& g, bool conSpunte, QWidget* parent)
    : QFrame(parent), m_g(g)
{
    setObjectName(QStringLiteral("FThumb"));
    colloca(this, g.fthumb);
    sfondoDi(this, "FThumbSfondo", QRect(0, 0, g.fthumb.width(), g.fthumb.height()),
             grafica::sfondoSfumato(QSize(614, 122), QColor(236, 236, 236), QColor(196, 196, 196)));
    PSx = new Immagine(this);
    PSx->setObjectName(QStringLiteral("PSx"));
    PSx->impostaImmagine(grafica::frecciaPagina(false));
    PSx->setCursor(Qt::PointingHandCursor);
    colloca(PSx, g.psx);
    PDx = new Immagine(this);
    PDx->setObjectName(QStringLiteral("PDx"));
    PDx->impostaImmagine(grafica::frecciaPagina(true));
    PDx->setCursor(Qt::PointingHandCursor);
    colloca(PDx, g.pdx);
    connect(PSx, &Immagine::cliccata, this, &StrisciaRisultati::indietro);
    connect(PDx, &Immagine::cliccata, this, &StrisciaRisultati::avanti);
    // Both labels carry the same page counter, at two places on the strip.
    for (int i = 0; i < 2; ++i) {
        LPos[i] = etichetta(this, "LPos", i == 0 ? g.lpos0 : g.lpos1, Qt::AlignCenter);
        indice(LPos[i], i);
    }
    // The columns are created once at x = 0 with their final heights; mostra() moves them sideways
    // for each page. Each connection captures its own i, so the strip's signal tells which column
    // was used.
    for (int i = 0; i < 5; ++i) {
        ImgP[i] = new Immagine(this);
        ImgP[i]->setObjectName(QStringLiteral("ImgP"));
        indice(ImgP[i], i);
        ImgP[i]->setCursor(Qt::PointingHandCursor);
        ImgP[i]->setFrameShape(QFrame::Box);
        colloca(ImgP[i], QRect(0, g.topImg, LatoMiniatura, LatoMiniatura));
        connect(ImgP[i], &Immagine::cliccata, this, [this, i] { emit miniatura(i); });
        LMarca[i] = etichetta(this, "LMarca", QRect(0, g.topMarca, LarghezzaEtichetta, AltezzaEtichetta),
                              Qt::AlignCenter);
        LMarca[i]->setFont(carattere(7.5, true));
        indice(LMarca[i], i);
        LProf[i] = etichetta(this, "LProf", QRect(0, g.topProf, LarghezzaEtichetta, AltezzaEtichetta), Qt::AlignCenter);
        indice(LProf[i], i);
        // Without ticks the CheckL pointers stay null, which is why the other methods test them
        // before use.
        if (conSpunte) {
            CheckL[i] = new QCheckBox(this);
            CheckL[i]->setObjectName(QStringLiteral("CheckL"));
            indice(CheckL[i], i);
            colloca(CheckL[i], QRect(0, g.topCheck, LatoSpunta, LatoSpunta));
            // The clicked signal comes only from the user's action, not from setChecked(), so
            // drawing a page with ticked results does not emit spunta.
            connect(CheckL[i], &QCheckBox::clicked, this, [this, i](bool v) { emit spunta(i, v); });
        }
    }
    nascondiColonne();
}

// The counter labels are left as they are: only the columns and the arrows disappear.
void StrisciaRisultati::nascondiColonne()
{
    PSx->hide();
    PDx->hide();
    for (int i = 0; i < 5; ++i) {
        ImgP[i]->hide();
        LMarca[i]->hide();
        LProf[i]->hide();
        if (CheckL[i])
            CheckL[i]->hide();
    }
}

// The page must hold no more than five results, because each one is written to the column of the
// same number and the arrays have five places.
void StrisciaRisultati::mostra(const Pagina& p)
{
    // Every column is hidden first and only the filled ones are shown again: after a page of five,
    // a page of three leaves columns 3 and 4 hidden instead of showing old results.
    for (int i = 0; i < 5; ++i) {
        ImgP[i]->hide();
        LMarca[i]->hide();
        LProf[i]->hide();
        if (CheckL[i])
            CheckL[i]->hide();
    }
    LPos[0]->setText(p.contatore);
    LPos[1]->setText(p.contatore);
    const int n = int(p.risultati.size());
    const QVector<int> x = inizioColonne(n, m_g.inizioBanda);
    for (int i = 0; i < n; ++i) {
        const Risultato& r = p.risultati[i];
        // The thumbnail falls back in two steps, first to the blank picture and then to a drawn
        // square, so the column always has something to click.
        QPixmap pix = leggi(fileMiniatura(r.frontale));
        if (pix.isNull())
            pix = leggi(fileVuoto());
        if (pix.isNull()) { // not even the blank picture: an empty white square
            pix = QPixmap(75, 75);
            pix.fill(Qt::white);
        }
        ImgP[i]->impostaImmagine(pix);
        // The signals carry only a column number; the category in Tag and the key in chiavi lead
        // from it back to the result. Both change with the page, and columns beyond the last
        // result keep their old values.
        ImgP[i]->setProperty("Tag", QString::number(r.idCategoria));
        chiavi[i] = r.id;
        LMarca[i]->setText(r.marca);
        LProf[i]->setText(r.profilo);
        // The picture starts 75 twips, or 5 pixels, to the right of the labels' left edge.
        colloca(ImgP[i], QRect(x[i] + 75, m_g.topImg, LatoMiniatura, LatoMiniatura));
        colloca(LMarca[i], QRect(x[i], m_g.topMarca, LarghezzaEtichetta, AltezzaEtichetta));
        colloca(LProf[i], QRect(x[i], m_g.topProf, LarghezzaEtichetta, AltezzaEtichetta));
        ImgP[i]->show();
        LMarca[i]->show();
        LProf[i]->show();
        if (CheckL[i]) {
            // A result already in the list appears unticked and cannot be ticked, even if
            // selezionato is set; otherwise the box shows selezionato and can be changed.
            CheckL[i]->setChecked(!r.inLista && r.selezionato);
            CheckL[i]->setEnabled(!r.inLista);
            // The right edge of the box falls on the right edge of the picture: both end at x + 75
            // + LatoMiniatura.
            colloca(CheckL[i], QRect(x[i] + 75 + LatoMiniatura - LatoSpunta, m_g.topCheck, LatoSpunta, LatoSpunta));
            CheckL[i]->show();
            // Keeps the box in front of the picture, so that a click on it reaches the box and not
            // the thumbnail.
            CheckL[i]->raise();
        }
    }
    PDx->setVisible(p.avanti);
    PSx->setVisible(p.indietro);
}

// --- PannelloDettaglio -------------------------------------------------------------------------

PannelloDettaglio::PannelloDettaglio(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("FDettaglio"));
    colloca(this, geometria::trova(geometria::finestraRicerca(), QStringLiteral("FDettaglio")));
    // Looks up a control's rectangle by the same name it gets as objectName, so a renamed control
    // must be renamed in the geometry table too.
    const auto t = [](const char* n) { return geometria::trova(geometria::pannelloDettaglio(), QLatin1String(n)); };
    // 464 by 386 pixels are 6960 by 5790 twips, so the shading is shown at its own size.
    sfondoDi(this, "FDettaglioSfondo", QRect(0, 0, 6960, 5790),
             grafica::sfondoSfumato(QSize(464, 386), QColor(245, 245, 245), QColor(150, 150, 150)));

    // The pictures and the NEW mark are children of this frame, so their rectangles count from its
    // corner and not from the panel's. The pictures get theirs only in MostraDettaglio, since they
    // depend on the files read.
    FImgChiave = new QFrame(this);
    FImgChiave->setObjectName(QStringLiteral("FImgChiave"));
    FImgChiave->setAutoFillBackground(true);
    FImgChiave->setBackgroundRole(QPalette::Base);
    colloca(FImgChiave, t("FImgChiave"));
    ImgFront = new Immagine(FImgChiave);
    ImgFront->setObjectName(QStringLiteral("ImgFront"));
    ImgProf = new Immagine(FImgChiave);
    ImgProf->setObjectName(QStringLiteral("ImgProf"));
    ImgProf->setCursor(Qt::PointingHandCursor);
    connect(ImgProf, &Immagine::doppioClic, this, &PannelloDettaglio::zoom);
    LNew = etichetta(FImgChiave, "LNew", t("LNew"));
    LNew->setText(QStringLiteral("NEW"));
    LNew->setFont(carattere(14.25, true, true));
    LNew->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0); background: transparent;"));
    LNew->hide();

    // Captions have fixed colours, black on grey, whatever the desktop palette is.
    const auto titolo = [&](const char* n) {
        QLabel* l = etichetta(this, n, t(n));
        l->setFont(carattere(9.75, true));
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, QColor(192, 192, 192));
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
        return l;
    };
    // Values take the palette's colours for input fields, so they follow the desktop, unlike the
    // captions.
    const auto valore = [&](const char* n) {
        QLabel* l = etichetta(this, n, t(n));
        l->setAutoFillBackground(true);
        l->setBackgroundRole(QPalette::Base);
        l->setForegroundRole(QPalette::Text);
        return l;
    };
    LDettCodice = titolo("LDettCodice");
    ValDettCodice = valore("ValDettCodice");
    LDettGancio = titolo("LDettGancio");
    ValDettGancio = valore("ValDettGancio");
    LDettMarca = titolo("LDettMarca");
    ValDettMarca = valore("ValDettMarca");
    LDettCategoria = titolo("LDettCategoria");
    ValDettCategoria = valore("ValDettCategoria");
    LDettMarcheAuto = titolo("LDettMarcheAuto");
    LDettDuplicatrici = titolo("LDettDuplicatrici");
    ListMarcheAuto = new QListWidget(this);
    ListMarcheAuto->setObjectName(QStringLiteral("ListMarcheAuto"));
    ListMarcheAuto->setFont(carattere(8.25));
    colloca(ListMarcheAuto, t("ListMarcheAuto"));
    ListDuplicatrici = new QListWidget(this);
    ListDuplicatrici->setObjectName(QStringLiteral("ListDuplicatrici"));
    ListDuplicatrici->setFont(carattere(8.25));
    colloca(ListDuplicatrici, t("ListDuplicatrici"));
    // The text of the row is itself the machine name passed on, so the list must hold plain names
    // without decoration.
    connect(ListDuplicatrici, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { consegnaAccessori(it->text()); });
    impostaTesti();
}

void PannelloDettaglio::impostaTesti()
{
    LDettCodice->setText(TestoRisorsa(93));
    LDettCategoria->setText(TestoRisorsa(94));
    LDettMarca->setText(TestoRisorsa(95));
    LDettMarcheAuto->setText(TestoRisorsa(96));
    LDettDuplicatrici->setText(TestoRisorsa(97));
    LDettGancio->setText(TestoRisorsa(98));
}

// The data is read in one go before any control changes. The code and brand labels filled here
// also serve as the panel's memory: zoom() and consegnaAccessori() read the product back from
// them.
void PannelloDettaglio::MostraDettaglio(db::Database& db, const QString& profilo, qint64 idCategoria)
{
    const Dettaglio d = leggiDettaglio(db, profilo, idCategoria);
    impostaTesti();
    ListMarcheAuto->clear();
    ListMarcheAuto->addItems(d.veicoli);
    // An empty list is disabled; the state is set at each filling, so the next product with rows
    // enables it again.
    ListMarcheAuto->setEnabled(ListMarcheAuto->count() > 0);
    ListDuplicatrici->clear();
    ListDuplicatrici->addItems(d.duplicatrici);
    ListDuplicatrici->setEnabled(ListDuplicatrici->count() > 0);
    LNew->setVisible(d.novita);
    ValDettCodice->setText(d.codice);
    ValDettCategoria->setText(d.categoria);
    ValDettMarca->setText(d.marca);
    ValDettGancio->setText(d.gancio);

    // A picture that is missing or cannot be read leaves its place empty, never the
    // previous product's picture.
    const QPixmap front = leggi(d.fileFront);
    const QPixmap prof = leggi(d.fileProfilo);
    // Pixels become twips, the unit of the frame's size; a null picture gives no size at all
    // rather than 0 by 0, so the scaling can tell that it is absent.
    const auto dimensione = [](const QPixmap& p) {
        return p.isNull() ? std::nullopt : std::optional<QSize>(QSize(twips::tw(p.width()), twips::tw(p.height())));
    };
    const QRect cornice = geometria::trova(geometria::pannelloDettaglio(), QStringLiteral("FImgChiave"));
    const Scala s = scalaImmagini(dimensione(front), dimensione(prof), cornice.size());
    ImgFront->impostaImmagine(front);
    ImgProf->impostaImmagine(prof);
    colloca(ImgFront, s.front);
    colloca(ImgProf, s.profilo);
    ImgFront->show();
    ImgProf->show();
    // The mark lies in the same frame as the pictures and must stay in front of them.
    LNew->raise();
    show();
    raise();
}

// The picture is chosen by the code on display. When there is none, the method returns without
// opening the zoom window.
void PannelloDettaglio::zoom()
{
    const auto img = immagineZoom(ValDettCodice->text());
    if (!img)
        return;
    ZoomProfilo* z = ZoomProfilo::finestra();
    z->ImpostaImmagine(QPixmap::fromImage(*img));
    z->Stretch = false;
    z->mostraModale();
}

// Uses a connection of its own, opened for this check alone. It returns false when the database
// does not open, which is also reported, when the accessory check finds nothing, or when there is
// no accessory window; in these cases the current window stays.
bool PannelloDettaglio::consegnaAccessori(const QString& duplicatrice)
{
    auto aperto = db::Database::open(PercorsoDB);
    if (!aperto.ok()) {
        guasti::segnala(PercorsoDB, aperto.fault());
        return false;
    }
    auto conn = std::move(aperto).value();
    const QString codice = ValDettCodice->text();
    const QString marca = ValDettMarca->text();
    if (!accessoriPresenti(*conn, codice, duplicatrice, marca))
        return false;
    // The check is over, so the connection is closed before the other window takes control rather
    // than staying open behind it.
    conn->close();
    FrmRicercaAccessoriBase* acc = finestre::ricercaAccessori();
    if (!acc)
        return false;
    // The three fields must be set before the switch below, because the accessory search starts as
    // soon as its window is activated and reads what it finds there.
    acc->SrcProfilo = codice;
    acc->SrcDuplicatrice = duplicatrice;
    acc->SrcMarca = marca;
    // The switcher hides (and deactivates) this window, then shows and activates the
    // accessory search, which searches at once.
    finestre::mostraFiglia(QString::fromLatin1(finestre::RicercaAccessori));
    return true;
}

// --- ElencoScorrevole ----------------------------------------------------------------------------

ElencoScorrevole::ElencoScorrevole(const char* esterno, const char* nomeVista, const char* nomeBarra,
                                   const char* nomeContenuto, const char* nomeSfondo, int larghezza, int altezza,
                                   QColor colore, QWidget* parent)
    : QFrame(parent), altezzaVisibile(altezza)
{
    setObjectName(QLatin1String(esterno));
    // Without a viewport name the outer box takes its place, so the content and the bar can always
    // be created as children of vista.
    vista = this;
    if (nomeVista && *nomeVista) {
        vista = new QFrame(this);
        vista->setObjectName(QLatin1String(nomeVista));
        colloca(vista, QRect(0, 0, 2610, altezza));
    }
    contenuto = new QFrame(vista);
    contenuto->setObjectName(QLatin1String(nomeContenuto));
    contenuto->setAutoFillBackground(true);
    QPalette p = contenuto->palette();
    p.setColor(QPalette::Window, colore);
    contenuto->setPalette(p);
    colloca(contenuto, QRect(0, 0, 2235, altezza));
    // The background is a child of the content box and moves along with it; scorri() compensates
    // for that. It is 30 twips, or 2 pixels, taller than the visible height.
    immagineSfondo = sfondoDi(contenuto, nomeSfondo, QRect(0, 0, 2235, altezza + 30),
                              grafica::sfondoSfumato(QSize(149, 232), colore.lighter(112), colore.darker(108)));
    barra = new QScrollBar(Qt::Vertical, vista);
    barra->setObjectName(QLatin1String(nomeBarra));
    // The bar covers the last 255 twips of the content's width: 1980 + 255 = 2235.
    colloca(barra, QRect(1980, 0, 255, altezza));
    barra->hide();
    barra->raise();
    connect(barra, &QScrollBar::valueChanged, this, &ElencoScorrevole::scorri);
    Q_UNUSED(larghezza);
}

// Called after the list is back at the top. Without a bar the content keeps the height the caller
// gave it.
void ElencoScorrevole::impostaBarra(bool mostra, int massimo, int altezzaContenuto)
{
    if (mostra) {
        // The position is read in pixels and colloca wants twips, hence the factor 15: at y = -16
        // the rectangle gets -240, and the box changes height without moving.
        colloca(contenuto, QRect(0, contenuto->y() * 15, 2235, altezzaContenuto));
        barra->setRange(0, massimo);
        // The value of the bar is a row position, not a distance, so arrows and page clicks both
        // advance by one step; scorri() turns the value into twips.
        barra->setSingleStep(1);
        barra->setPageStep(1);
        barra->show();
        barra->raise();
    } else {
        barra->hide();
    }
}

// Moves the content and then its background by matching amounts. Both positions are computed from
// v alone, so repeated or skipped values cannot build up an error.
void ElencoScorrevole::scorri(int v)
{
    contenuto->move(0, twips::px(topContenuto(v)));
    immagineSfondo->move(0, twips::px(topSfondo(v)));
}

// --- PannelloSostitutive -------------------------------------------------------------------------

PannelloSostitutive::PannelloSostitutive(bool stampa, QWidget* parent)
    : ElencoScorrevole(stampa ? "F2" : "FSost", stampa ? "" : "FSost1", "VSF3", stampa ? "F1" : "FSost2", "ImGMS", 2235,
                       stampa ? AltezzaSostitutiveStampa : AltezzaSostitutive, QColor(192, 192, 192), parent)
{
    colloca(this, stampa ? QRect(9450, 1350, 2250, AltezzaSostitutiveStampa)
                         : geometria::trova(geometria::finestraRicerca(), QStringLiteral("FSost")));
    // The templates have no size and are never shown; they only hold the name, font, picture and
    // state that new rows copy. Rows are numbered from 1 because the templates take index 0.
    MGrassetto0 = etichetta(contenuto, "MGrassetto", QRect(60, 0, 0, 0));
    MGrassetto0->setFont(carattere(9.75, true));
    MNormale0 = etichetta(contenuto, "MNormale", QRect(480, 240, 0, 0));
    ImgFreccia0 = new Immagine(contenuto);
    ImgFreccia0->setObjectName(QStringLiteral("ImgFreccia"));
    ImgFreccia0->setCursor(Qt::PointingHandCursor);
    ImgFreccia0->impostaImmagine(frecciaSostituto());
    colloca(ImgFreccia0, QRect(60, 0, 345, 120));
    for (QWidget* w :
         {static_cast<QWidget*>(MGrassetto0), static_cast<QWidget*>(MNormale0), static_cast<QWidget*>(ImgFreccia0)}) {
        indice(w, 0);
        // Lets the shaded background show through the template; text rows set the attribute again
        // for themselves, as it is not copied.
        w->setAttribute(Qt::WA_TranslucentBackground);
        w->hide();
    }
}

// Only the template changes. Arrows already on screen keep their picture until the list is built
// again, so this belongs before the first filling.
void PannelloSostitutive::caricaFreccia()
{
    const QPixmap p = leggi(files::fileIn(PercorsoImmagini, QStringLiteral("FRECCIA.GIF")));
    if (!p.isNull())
        ImgFreccia0->impostaImmagine(p);
}

// Disabling the template matters as well: a list rebuilt in the meantime copies its state and gets
// arrows that do not answer.
void PannelloSostitutive::disabilitaFrecce()
{
    ImgFreccia0->setEnabled(false);
    for (Immagine* f : ImgFreccia)
        f->setEnabled(false);
}

// Arrows already on screen stay disabled; only the next build produces working ones.
void PannelloSostitutive::abilitaModello() { ImgFreccia0->setEnabled(true); }

// Rows go once control returns to the event loop: the click of an arrow may be what
// rebuilds the list.
static void rimuovi(QWidget* w)
{
    // Deletion waits for the event loop, so the row is hidden now or it would remain visible under
    // the new rows.
    w->hide();
    w->deleteLater();
}

void PannelloSostitutive::svuota()
{
    for (QWidget* w : MGrassetto)
        rimuovi(w);
    for (QWidget* w : MNormale)
        rimuovi(w);
    for (QWidget* w : ImgFreccia)
        rimuovi(w);
    // The widgets still exist at this point, but the lists must forget them at once so that
    // nothing reaches them after their deletion.
    MGrassetto.clear();
    MNormale.clear();
    ImgFreccia.clear();
    NumGrassetto = NumNormale = NumFrecce = 1;
}

// Can be run from a click on one of its own arrows, since svuota() defers the deletion of the old
// rows. Brand rows, name rows and arrows arrive in one sequence, each with its own top in twips.
void PannelloSostitutive::MostraSostitutive(db::Database& db, const QString& sqlMarche, bool inverso,
                                            const QVariant& idCategoria)
{
    svuota();
    const ElencoSostitutive e = costruisciSostitutive(db, sqlMarche, inverso, idCategoria, altezzaVisibile);
    // The targets are replaced together with the rows, so an arrow number always refers to the
    // list on screen.
    Sostitutive = e.bersagli;
    for (const RigaSostitutiva& r : e.righe) {
        if (r.tipo == RigaSostitutiva::Freccia) {
            auto* f = new Immagine(contenuto);
            f->setObjectName(QStringLiteral("ImgFreccia"));
            indice(f, r.freccia);
            f->impostaImmagine(ImgFreccia0->immagine());
            f->setCursor(ImgFreccia0->cursor());
            f->setEnabled(ImgFreccia0->isEnabled());
            colloca(f, QRect(60, r.top, 345, 120));
            // The number is copied because the connection outlives the loop's reference. The
            // target is looked up at the click, and an arrow numbered above MaxFrecce sends an
            // empty text.
            const int k = r.freccia;
            connect(f, &Immagine::cliccata, this,
                    [this, k] { emit freccia(k, k <= MaxFrecce ? Sostitutive.value(k) : QString()); });
            f->show();
            f->raise();
            ImgFreccia.push_back(f);
            ++NumFrecce;
            continue;
        }
        const bool marca = r.tipo == RigaSostitutiva::Marca;
        QLabel* modello = marca ? MGrassetto0 : MNormale0;
        auto* l = new QLabel(r.testo, contenuto);
        l->setObjectName(modello->objectName());
        l->setFont(modello->font());
        l->setAttribute(Qt::WA_TranslucentBackground);
        // The size is computed after the font is set; the other way round, bold brand names could
        // be cut off.
        l->adjustSize();
        // Brands start 4 pixels from the left (60 twips) and the names below them 32 pixels (480
        // twips), which sets them apart as an indented list.
        l->move(twips::px(marca ? 60 : 480), twips::px(r.top));
        l->show();
        l->raise();
        if (marca) {
            // The counter holds the next free index: after three brands, numbered 1 to 3,
            // NumGrassetto is 4.
            indice(l, NumGrassetto++);
            MGrassetto.push_back(l);
        } else {
            indice(l, NumNormale++);
            MNormale.push_back(l);
        }
    }
    colloca(contenuto, QRect(0, 0, 2235, altezzaVisibile));
    barra->setValue(0);
    // Called explicitly because setValue(0) emits nothing when the bar is already at 0, and the
    // content would then keep its position. It comes before impostaBarra, which preserves the
    // position it finds.
    scorri(0);
    impostaBarra(e.barra, e.massimo, e.altezzaContenuto);
    show();
}

// --- PannelloComparativi -------------------------------------------------------------------------

PannelloComparativi::PannelloComparativi(QWidget* parent)
    : ElencoScorrevole("FComp", "FComp1", "VSComp", "FComp2", "ImgSComp", 2235, AltezzaComparativi,
                       QColor(128, 128, 128), parent)
{
    colloca(this, geometria::trova(geometria::finestraRicerca(), QStringLiteral("FComp")));
    LDitta0 = etichetta(contenuto, "LDitta", QRect(90, 45, 0, 0));
    LDitta0->setFont(carattere(9.75, true));
    LDitta0->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0); background: transparent;"));
    LCod0 = etichetta(contenuto, "LCod", QRect(480, 240, 0, 240));
    LCod0->setStyleSheet(QStringLiteral("background: transparent;"));
    // As in the substitute list, the hidden templates take index 0 and the rows follow from 1.
    for (QLabel* l : {LDitta0, LCod0}) {
        indice(l, 0);
        l->hide();
    }
}

void PannelloComparativi::MostraComparativi(db::Database& db, const QString& codice)
{
    // The panel is hidden while it is rebuilt and stays hidden when the product has nothing to
    // list, so an earlier product's codes are never left on screen.
    hide();
    for (QWidget* w : LDitta)
        rimuovi(w);
    for (QWidget* w : LCod)
        rimuovi(w);
    LDitta.clear();
    LCod.clear();
    // These counters start at 0 and are raised before use, so they end as the number of rows;
    // those of the substitute list end one higher.
    NumDitte = NumCodComp = 0;
    const ElencoComparativi e = costruisciComparativi(db, codice);
    if (!e.visibile)
        return;
    for (const RigaComparativo& r : e.righe) {
        QLabel* modello = r.ditta ? LDitta0 : LCod0;
        auto* l = new QLabel(r.testo, contenuto);
        l->setObjectName(modello->objectName());
        l->setFont(modello->font());
        // Colour and transparency come from the style sheet here, so it is copied along with the
        // font, before the size is computed.
        l->setStyleSheet(modello->styleSheet());
        l->adjustSize();
        l->move(twips::px(r.ditta ? 90 : 480), twips::px(r.top));
        l->show();
        l->raise();
        if (r.ditta) {
            indice(l, ++NumDitte);
            LDitta.push_back(l);
        } else {
            indice(l, ++NumCodComp);
            LCod.push_back(l);
        }
    }
    colloca(contenuto, QRect(0, 0, 2235, altezzaVisibile));
    // Same order as in the substitute list: back to the top first, then the bar, whose setup keeps
    // the content where it is.
    barra->setValue(0);
    scorri(0);
    impostaBarra(e.barra, e.massimo, e.altezzaContenuto);
    show();
}

} // namespace ricerca::ui

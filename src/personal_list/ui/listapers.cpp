/*
 * Shows the personal list page by page as headers and cells, and writes ticks, codes and deletions
 * back through m_lista. Activation opens the list, counts the pages and has MostraPaginaLista
 * build the controls of the current page; paging discards them and builds new ones. Cells and
 * headers are numbered from 1 in order of creation, and those numbers link a control to its list
 * entry and to the headers above it. Commands store their change first and then bring the visible
 * ticks into line. Failures go to segnalaGuasto, which may queue a rebuild of the page.
 */
#include "personal_list/ui/listapers.h"
#include "platform/carattere.h"

#include "core/guasti.h"
#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "core/ui/finestre.h"
#include "core/ui/zoomprofilo.h"
#include "personal_list/stampalista.h"
#include "personal_list/ui/controlli.h"
#include "platform/files.h"
#include "platform/ui/twips.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include <cmath>

using namespace listapers;

namespace {

// A picture file, read only when it is a regular file (a FIFO under its name would
// hold the window for good); a null pixmap otherwise.
QPixmap leggiImmagine(const QString& file)
{
    // Data that does not decode gives a null image and so a null pixmap; callers need only
    // isNull() for both a missing and an unreadable picture.
    const std::optional<QByteArray> dati = files::readRegular(file);
    return dati ? QPixmap::fromImage(QImage::fromData(*dati)) : QPixmap();
}

// These two words are a header's state as well as its tooltip: TUTTI means that the next click
// ticks, NESSUNO that it unticks. The click handlers compare the tooltip with them.
const QString Tutti = QStringLiteral("TUTTI");
const QString Nessuno = QStringLiteral("NESSUNO");

// A header's Tag and a tick's Tag: the numbers commands select cells by.
constexpr qint64 PassoCategoria = 100000;

const char* const Tag = "Tag";
// The caption of a header as it was given (a button shows "&" doubled).
const char* const Didascalia = "Didascalia";

// The window's face: classic grey, a dark band behind the bottom row of buttons.
const QColor SfondoFinestra(192, 192, 192);
const QColor SfondoBanda(64, 64, 64);

QFont carattere(double punti, bool grassetto = false) { return caratteri::finestra(punti, grassetto); }

template <typename W> W* crea(QWidget* parent, const char* nome, int indice)
{
    // The controls of a group share one object name and are told apart by the Index property,
    // which runs from 1 for cells and headers and from 0 for LPos.
    auto* w = new W(parent);
    w->setObjectName(QString::fromLatin1(nome));
    w->setProperty("Index", indice);
    return w;
}

} // namespace

ListaPers::ListaPers(QWidget* parent) : ChildWindow(parent)
{
    setObjectName(QString::fromLatin1(finestre::ListaPers));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, SfondoFinestra);
    setPalette(pal);

    lblTitolo = new QLabel(this);
    lblTitolo->setObjectName(QStringLiteral("lblTitolo"));
    lblTitolo->setFont(carattere(16, true));
    lblTitolo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    FCentro = new AreaPagina(this);

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setAutoFillBackground(true);
    QPalette banda = Shape1->palette();
    banda.setColor(QPalette::Window, SfondoBanda);
    Shape1->setPalette(banda);

    PSx = new Immagine(this);
    PSx->setObjectName(QStringLiteral("PSx"));
    PSx->setPixmap(freccia(false));
    PSx->setCursor(Qt::PointingHandCursor);
    PDx = new Immagine(this);
    PDx->setObjectName(QStringLiteral("PDx"));
    PDx->setPixmap(freccia(true));
    PDx->setCursor(Qt::PointingHandCursor);
    connect(PSx, &Immagine::click, this, &ListaPers::PSx_Click);
    connect(PDx, &Immagine::click, this, &ListaPers::PDx_Click);

    for (int i = 0; i < 2; ++i) {
        LPos[i] = crea<QLabel>(this, "LPos", i);
        LPos[i]->setFont(carattere(9, true));
        QPalette bianco = LPos[i]->palette();
        bianco.setColor(QPalette::WindowText, Qt::white);
        LPos[i]->setPalette(bianco);
    }
    LPos[0]->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    LPos[1]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    const auto pulsante = [this](const char* nome, void (ListaPers::*gestore)()) {
        auto* b = new QPushButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->setFont(carattere(8.25, true));
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, gestore);
        return b;
    };
    PElimina = pulsante("PElimina", &ListaPers::PElimina_Click);
    PTutti = pulsante("PTutti", &ListaPers::PTutti_Click);
    PNessuno = pulsante("PNessuno", &ListaPers::PNessuno_Click);
    PBindellini = pulsante("PBindellini", &ListaPers::PBindellini_Click);
    PStampa = pulsante("PStampa", &ListaPers::PStampa_Click);

    // Places in twips.
    twips::colloca(this, {
                             {"lblTitolo", 120, 300, 11475, 600},
                             {"FCentro", 15, 1050, 11670, 7065},
                             {"Shape1", 0, 8115, 11715, 585},
                             {"PSx", 60, 8190, 465, 465},
                             {"PDx", 11190, 8190, 465, 465},
                             {"PElimina", 1680, 8265, 1560, 330},
                             {"PTutti", 3450, 8265, 1560, 330},
                             {"PNessuno", 5220, 8265, 1560, 330},
                             {"PBindellini", 6990, 8265, 1560, 330},
                             {"PStampa", 8760, 8265, 1560, 330},
                         });
    // The two LPos labels share one object name, so they are placed through their pointers and not
    // through the table of names above.
    LPos[0]->setGeometry(twips::rect(630, 8295, 900, 255));
    LPos[1]->setGeometry(twips::rect(10455, 8302, 690, 255));
    // At 15 twips to the pixel the window is 781 x 580, and the 11670 x 7065 twips of FCentro are
    // the 778 x 471 pixels of its background.
    setFixedSize(twips::px(11715), twips::px(8700));

    // Comes last, because it sets captions on the controls created above.
    Form_Load();
}

ListaPers::~ListaPers() = default;

void ListaPers::Didascalie()
{
    lblTitolo->setText(TestoRisorsa(133));
    PElimina->setText(TestoRisorsa(15));
    PTutti->setText(TestoRisorsa(16));
    PNessuno->setText(TestoRisorsa(17));
    PBindellini->setText(TestoRisorsa(18));
    PStampa->setText(TestoRisorsa(19));
}

void ListaPers::Form_Load()
{
    Didascalie();
    ScaricaCelle();
}

QString ListaPers::fileImmagine(int k) const
{
    // Takes the cell number, counted from 1. An empty result means either no such cell or a cell
    // whose picture could not be read.
    return k >= 1 && k <= m_fileImmagini.size() ? m_fileImmagini[k - 1] : QString();
}

// --- Activation and paging ---------------------------------------------------------------

void ListaPers::activate()
{
    // A failed opening is reported, but the method goes on: what m_lista then holds decides
    // between the blank window and page 1.
    if (!m_lista.apri(PercorsoDB))
        segnalaGuasto();
    PaginaLista = 1;
    if (m_lista.vuota()) {
        // Nothing to show: no page of an earlier list may stay behind.
        ScaricaCelle();
        NPagine = 0;
        mostraPosizione();
        return;
    }
    ContaPagine();
    MostraPaginaLista();
}

void ListaPers::ContaPagine() { NPagine = m_lista.NPagine(); }

void ListaPers::mostraPosizione()
{
    // Both labels carry the same text, such as "2 / 5", and are blank when there are no pages.
    const QString testo = NPagine > 0 ? QStringLiteral("%1 / %2").arg(PaginaLista).arg(NPagine) : QString();
    LPos[0]->setText(testo);
    LPos[1]->setText(testo);
}

// Turns a cell number of the current page into an index in the whole list. Segnalibri holds the
// index of each page's first entry: if page 2 starts at entry 12, its cell 3 is entry 12 + 3 - 1 =
// 14. This relies on a page's cells being built in list order without gaps. A page or cell out of
// range gives -1.
int ListaPers::voceCella(int k) const
{
    const QVector<int>& inizi = m_lista.Segnalibri();
    if (PaginaLista < 1 || PaginaLista > inizi.size() || k < 1 || k > NCelle())
        return -1;
    return inizi[PaginaLista - 1] + k - 1;
}

void ListaPers::MostraPaginaLista()
{
    ScaricaCelle();
    // The list may have been read again since the pages were counted.
    NPagine = m_lista.NPagine();
    // The upper limit is applied before the lower one. Page 5 of a list that has shrunk to 4
    // becomes page 4; with no pages the number drops to 0 and is then raised to 1, so PaginaLista
    // never stays below 1.
    if (PaginaLista > NPagine)
        PaginaLista = NPagine;
    if (PaginaLista < 1)
        PaginaLista = 1;
    mostraPosizione();
    if (NPagine == 0)
        return;

    // The area is hidden while it is filled, so that the controls do not appear one by one.
    FCentro->hide();
    const Pagina pagina = m_lista.pagina(PaginaLista);
    const QVector<Voce>& voci = m_lista.voci();
    // The order of the elements matters: a brand header takes the number of the latest category
    // header, and a cell takes the numbers of the latest category and brand. Each header must
    // therefore come before the cells it governs.
    for (const Elemento& e : pagina.elementi) {
        const Voce& v = voci[e.voce];
        switch (e.genere) {
        case Genere::Categoria:
            AggiungiCategoria(e.colonna, e.riga, v.categoriaLingua, v.idCategoria);
            break;
        case Genere::Marca:
            AggiungiMarca(e.colonna, e.riga, v.marca);
            break;
        case Genere::Cella:
            AggiungiProfilo(e.colonna, e.riga, v);
            break;
        }
    }
    FCentro->show();
}

void ListaPers::ScaricaCelle()
{
    // The cells that no longer matched the list are about to go, so the mark goes with them. A
    // rebuild still queued by segnalaGuasto then finds nothing left to do.
    m_celleVecchie = false;
    // Cells from the highest number down, then category and brand headers.
    for (int k = NCelle(); k >= 1; --k) {
        // value() gives null for an index past the end, and deleting null does nothing, so the
        // loop tolerates vectors of different lengths.
        delete Rettangolo.value(k - 1);
        delete CMag.value(k - 1);
        delete Check.value(k - 1);
        delete ImgP.value(k - 1);
        delete LCMag.value(k - 1);
    }
    for (int n = NCategorie(); n >= 1; --n)
        delete PCat[n - 1];
    for (int m = NMarche(); m >= 1; --m)
        delete PMar[m - 1];
    Rettangolo.clear();
    CMag.clear();
    Check.clear();
    ImgP.clear();
    LCMag.clear();
    PCat.clear();
    PMar.clear();
    m_fileImmagini.clear();
}

void ListaPers::PSx_Click()
{
    if (PaginaLista >= 2) {
        --PaginaLista;
        MostraPaginaLista();
    }
}

void ListaPers::PDx_Click()
{
    if (PaginaLista < NPagine) {
        ++PaginaLista;
        MostraPaginaLista();
    }
}

// --- Building a page ---------------------------------------------------------------------

// A header's name as its button shows it: whole when it fits, else its beginning with
// an ellipsis (a button centres its text and would cut a long name at both ends).
QString ListaPers::testoIntestazione(const QPushButton* b, const QString& testo)
{
    // One pixel of border and a pixel of air on each side.
    const int spazio = b->width() - 4;
    // The text is measured before "&" is doubled, because the button draws "&&" as one character.
    // "A&B" is fitted as three characters and then set as "A&&B".
    const QString mostrato = b->fontMetrics().elidedText(testo, Qt::ElideRight, spazio);
    return QString(mostrato).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QPushButton* ListaPers::nuovaIntestazione(const char* gruppo, int numero, const QColor& sfondo)
{
    auto* b = crea<QPushButton>(FCentro, gruppo, numero);
    b->setFont(carattere(9.75, true));
    b->setCursor(Qt::PointingHandCursor);
    b->setStyleSheet(
        QStringLiteral("QPushButton { background-color: rgb(%1, %2, %3); border: 1px solid rgb(64, 64, 64); "
                       "padding: 0px; }")
            .arg(sfondo.red())
            .arg(sfondo.green())
            .arg(sfondo.blue()));
    // A new header starts at TUTTI whatever the state of the ticks below it, so the first click
    // after a page is built ticks.
    b->setToolTip(Tutti);
    return b;
}

void ListaPers::AggiungiCategoria(int colonna, int riga, const QString& didascalia, const QVariant& idCategoria)
{
    // The number is taken before the button is added, so header n sits at index n - 1. The click
    // handler keeps n by value; this holds because headers are only removed all together.
    const int n = NCategorie() + 1;
    QPushButton* b = nuovaIntestazione("PCat", n, QColor(255, 0, 0));
    PCat.push_back(b);
    // Half a cell high.
    b->setGeometry(QRect(angolo(colonna, riga), QSize(164, int(std::nearbyint(AltezzaCornice / 2.0)))));
    const QString testo = didascalia.toUpper();
    b->setProperty(Didascalia, testo);
    // The geometry has to be set by now, since the text is shortened to the button's width.
    b->setText(testoIntestazione(b, testo));
    b->setProperty(Tag, idCategoria.isNull() ? QString() : idCategoria.toString());
    connect(b, &QPushButton::clicked, this, [this, n] { PCat_Click(n); });
    b->show();
}

void ListaPers::AggiungiMarca(int colonna, int riga, const QString& didascalia)
{
    const int m = NMarche() + 1;
    QPushButton* b = nuovaIntestazione("PMar", m, QColor(139, 139, 139));
    PMar.push_back(b);
    // The height is half the frame's, rounded by nearbyint, which by default takes a half to the
    // even number: a frame height of 49 gives 24.5 and so 24.
    b->setGeometry(QRect(angolo(colonna, riga), QSize(164, int(std::nearbyint(AltezzaCornice / 2.0)))));
    const QString testo = didascalia.toUpper();
    b->setProperty(Didascalia, testo);
    b->setText(testoIntestazione(b, testo));
    // The number of the category header it stands under.
    b->setProperty(Tag, QString::number(NCategorie()));
    connect(b, &QPushButton::clicked, this, [this, m] { PMar_Click(m); });
    b->show();
}

void ListaPers::AggiungiProfilo(int colonna, int riga, const Voce& voce)
{
    // The frame is drawn for the first cell and shared by the later ones.
    static const QPixmap telaio = cornice();
    const int k = NCelle() + 1;
    const QPoint p = angolo(colonna, riga);

    const QString file = listapers::fileImmagine(PercorsoProfili, PercorsoThumb, voce.profilo);
    const QPixmap immagine = leggiImmagine(file);
    // Every cell adds an entry, even an empty one, so that index k - 1 stays right for the cells
    // after it. The name is kept only when the picture was read, which is why a double click on a
    // cell without one opens nothing.
    m_fileImmagini.push_back(immagine.isNull() ? QString() : file);

    auto* riquadro = crea<QLabel>(FCentro, "Rettangolo", k);
    riquadro->setPixmap(telaio);
    riquadro->setGeometry(QRect(p, telaio.size()));

    auto* img = crea<Immagine>(FCentro, "ImgP", k);
    img->setCursor(Qt::PointingHandCursor);
    img->setScaledContents(true);
    // The rectangle is relative to the cell's corner, hence the shift by p. When there is no
    // picture or no rectangle for its size, the control gets zero size and cannot be clicked.
    if (const auto r = rettangoloImmaginePixel(immagine.width(), immagine.height()); r && !immagine.isNull()) {
        img->setPixmap(immagine);
        img->setGeometry(r->translated(p));
    } else {
        img->setGeometry(QRect(p, QSize(0, 0)));
    }
    connect(img, &Immagine::dblClick, this, [this, k] { ImgP_DblClick(k); });

    auto* etichetta = crea<QLabel>(FCentro, "LCMag", k);
    etichetta->setText(QStringLiteral("COD."));
    etichetta->setFont(carattere(6.75, true));
    etichetta->setAlignment(Qt::AlignCenter);
    etichetta->setAutoFillBackground(true);
    QPalette argento = etichetta->palette();
    argento.setColor(QPalette::Window, QColor(192, 192, 192));
    etichetta->setPalette(argento);
    etichetta->setGeometry(p.x() + 104, p.y() + 7, 30, 13);

    auto* box = crea<QLineEdit>(FCentro, "CMag", k);
    box->setMaxLength(LunghezzaCodice);
    box->setFont(carattere(7.5));
    box->setTextMargins(0, 0, 0, 0);
    box->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px; border: 1px solid rgb(128, 128, 128); "
                                      "background: white; }"));
    box->setGeometry(p.x() + 104, p.y() + 25, 36, 17);
    // The stored value is shown before the box listens: building a page writes nothing.
    box->setText(voce.codice);
    connect(box, &QLineEdit::textChanged, this, [this, k] { CMag_Change(k); });

    auto* spunta = crea<QCheckBox>(FCentro, "Check", k);
    spunta->setStyleSheet(
        QStringLiteral("QCheckBox { spacing: 0px; } QCheckBox::indicator { width: 11px; height: 11px; }"));
    spunta->setGeometry(p.x() + 146, p.y() + 20, 13, 13);
    spunta->setChecked(voce.selezionato);
    // Category number times 100000 plus brand number: a cell under category header 3 and brand
    // header 7 gets 300007. Brand numbers run through the whole page and do not restart at each
    // category.
    spunta->setProperty(Tag, QString::number(qint64(NCategorie()) * PassoCategoria + NMarche()));
    // Only the user's click stores the tick; a command that sets ticks has already
    // stored them with its statement.
    connect(spunta, &QCheckBox::clicked, this, [this, k] { Check_Click(k); });

    // The vectors grow together, so index k - 1 means the same cell in each of them.
    Rettangolo.push_back(riquadro);
    ImgP.push_back(img);
    LCMag.push_back(etichetta);
    CMag.push_back(box);
    Check.push_back(spunta);

    img->raise();
    etichetta->raise();
    for (QWidget* w : std::initializer_list<QWidget*>{riquadro, img, etichetta, box, spunta})
        w->show();
}

// --- Commands ----------------------------------------------------------------------------

void ListaPers::Check_Click(int k)
{
    // Once an entry is found changed elsewhere, the cells on screen may no longer stand for the
    // entries at their indexes. Nothing is stored from them until the page has been built again.
    if (k < 1 || k > NCelle() || m_celleVecchie)
        return;
    if (!m_lista.salvaSelezione(voceCella(k), Check[k - 1]->isChecked()))
        segnalaGuasto();
}

// Runs at each change of the text, so the code is stored while the user types and not when the box
// is left.
void ListaPers::CMag_Change(int k)
{
    if (k < 1 || k > NCelle() || m_celleVecchie)
        return;
    // A text longer than a hook number is not stored; the box keeps it.
    if (!m_lista.salvaCodice(voceCella(k), CMag[k - 1]->text()))
        segnalaGuasto();
}

// Ticks or unticks a whole category, alternating through the tooltip. The list is changed by
// category id and so is not limited to the cells on this page; the loop then only updates the
// boxes the user can see.
void ListaPers::PCat_Click(int n)
{
    if (n < 1 || n > NCategorie())
        return;
    QPushButton* b = PCat[n - 1];
    const bool valore = b->toolTip() == Tutti;
    b->setToolTip(valore ? Nessuno : Tutti);
    if (!m_lista.selezionaCategoria(b->property(Tag).toString(), valore))
        segnalaGuasto();
    for (QCheckBox* c : std::as_const(Check)) {
        const qint64 tag = c->property(Tag).toString().toLongLong();
        // Category n covers the tags strictly between n and n + 1 times 100000: for n = 3, 300001
        // to 399999. Brand numbers start at 1, so a cell under a brand header lies above the lower
        // bound.
        if (tag > n * PassoCategoria && tag < (n + 1) * PassoCategoria)
            c->setChecked(valore);
    }
}

void ListaPers::PMar_Click(int m)
{
    if (m < 1 || m > NMarche())
        return;
    QPushButton* b = PMar[m - 1];
    const bool valore = b->toolTip() == Tutti;
    b->setToolTip(valore ? Nessuno : Tutti);
    const qint64 categoria = b->property(Tag).toString().toLongLong();
    // The brand's Tag is the number of its category header, and that header's own Tag holds the id
    // the list needs. A brand with no category header above it has number 0 and gives an empty id.
    const QString idCategoria = categoria >= 1 && categoria <= NCategorie()
                                    ? PCat[categoria - 1]->property(Tag).toString()
                                    : QString();
    // The full caption is passed, not the button's text, which may be cut with an ellipsis and has
    // "&" doubled.
    if (!m_lista.selezionaMarca(idCategoria, b->property(Didascalia).toString(), valore))
        segnalaGuasto();
    for (QCheckBox* c : std::as_const(Check)) {
        // Here the tag must match exactly: brand header 5 under category 2 selects the cells
        // tagged 200005.
        if (c->property(Tag).toString().toLongLong() == categoria * PassoCategoria + m)
            c->setChecked(valore);
    }
}

void ListaPers::PTutti_Click()
{
    // The list is changed as a whole, other pages included; the loop only brings the boxes of the
    // current page into line.
    if (!m_lista.selezionaTutti(true))
        segnalaGuasto();
    for (QCheckBox* c : std::as_const(Check))
        c->setChecked(true);
}

void ListaPers::PNessuno_Click()
{
    if (!m_lista.selezionaTutti(false))
        segnalaGuasto();
    for (QCheckBox* c : std::as_const(Check))
        c->setChecked(false);
}

void ListaPers::PElimina_Click()
{
    if (!m_lista.ciSonoSelezionati()) {
        seams::messaggi().messaggio(20);
        return;
    }
    if (!seams::prosegue(seams::messaggi().domanda(21, seams::Pulsanti::SiNo)))
        return;
    if (!m_lista.eliminaSelezionati())
        segnalaGuasto();
    // After a deletion the old cell numbers no longer lead to the right entries, so the cells are
    // removed, the pages counted afresh and the display returns to page 1. An emptied list leaves
    // no cells and blank position labels.
    PaginaLista = 1;
    ScaricaCelle();
    if (m_lista.vuota()) {
        NPagine = 0;
        mostraPosizione();
        return;
    }
    ContaPagine();
    MostraPaginaLista();
}

void ListaPers::PStampa_Click()
{
    // The checks have effects of their own: once they pass, the earlier document is already
    // deleted, so they must run only when a print is really wanted.
    if (!controlliStampa(m_lista, percorsoDocumentoLista(), PercorsoAcrobat))
        return;
    GeneraBase* genera = finestre::genera();
    if (!genera)
        return;
    // The print's data are put in the window's fields before OpenForm starts it.
    genera->Carb = 0;
    genera->QuerySQL = stampaQuerySQL();
    genera->QuerySQL2 = stampaQuerySQL2();
    genera->NomePDF = stampaNomePDF();
    genera->OpenForm(0);
}

void ListaPers::PBindellini_Click()
{
    if (!controlliEtichette(m_lista))
        return;
    if (FinestraModale* f = finestre::modale(QString::fromLatin1(Comparativi)))
        f->mostraModale();
}

void ListaPers::ImgP_DblClick(int k)
{
    const QString file = fileImmagine(k);
    if (file.isEmpty())
        return;
    ZoomProfilo* zoom = ZoomProfilo::finestra();
    // The picture file itself, at its own size: not the cell's reduced copy.
    zoom->Stretch = false;
    // The file is read again here, since the cell keeps only its name and a scaled display. If it
    // has gone in the meantime, the zoom window receives a null pixmap.
    zoom->ImpostaImmagine(leggiImmagine(file));
    zoom->mostraModale();
}

// Tells the user about the list's last fault when it concerns the file or an entry changed
// elsewhere; other faults pass without a message. A changed entry also marks the cells as old and
// leads to a rebuild of the page.
void ListaPers::segnalaGuasto()
{
    // The fault is held by value, because the events run below may start further steps on the list
    // and replace its last fault.
    const db::Fault guasto = m_lista.ultimoGuasto();
    const bool cambiata = guasto.kind == db::ErrorKind::Changed;
    // The mark is set before the early return. A changed entry met in a nested call, while
    // m_segnalando is set, gets no message of its own, but the outer call sees the mark and queues
    // the rebuild.
    if (cambiata)
        m_celleVecchie = true;
    if ((!guasti::eGuastoDelFile(guasto) && !cambiata) || m_segnalando)
        return;
    // What the user typed while the step waited for the catalogue is still queued: it
    // reaches its boxes now, as it would have after a step that succeeded, where the
    // message's window would take it away. A step it starts that fails too is told by
    // this one message.
    m_segnalando = true;
    QCoreApplication::processEvents();
    m_segnalando = false;
    // An entry changed elsewhere is told in the engine's words.
    guasti::segnala(PercorsoDB, guasto);
    // The page is built again once the handler that stored the cell is over: its box or
    // tick cannot go while it is still being handled.
    if (m_celleVecchie && !m_riletturaAttesa) {
        // Further faults before the rebuild runs do not queue a second one.
        m_riletturaAttesa = true;
        QMetaObject::invokeMethod(this, &ListaPers::mostraListaRiletta, Qt::QueuedConnection);
    }
}

void ListaPers::mostraListaRiletta()
{
    // Cleared first, so that a fault during or after the rebuild can queue another.
    m_riletturaAttesa = false;
    if (!m_celleVecchie)
        return; // a command has built the page since
    // Stays on the current page where it still exists; the mark is cleared on the way, when the
    // old cells are removed.
    MostraPaginaLista();
}

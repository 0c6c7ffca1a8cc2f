/*
 * Builds and runs a fixed-size window that searches a catalogue of accessories: a criteria panel
 * on the left, a five-slot thumbnail strip below and a scrollable detail area above it. The state
 * of the criteria lives in `criteri`; user input is handed to it, then aggiornaCriteri copies the
 * whole state back to the controls. A search by criteria or by a profile set beforehand fills
 * rsRisultati, which is shown page by page, and the chosen slot's tag leads to the detail; a
 * search by code goes straight to one kit picture. activate must open the database before a search
 * can find anything, and deactivate releases it together with what depends on it. Detail controls
 * are pooled between uses rather than destroyed.
 */
#include "accessories/ui/frmricercaaccessori.h"
#include "core/ui/tendina.h"
#include "platform/carattere.h"

#include "core/ui/grafica.h"

#include "core/guasti.h"
#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "core/ui/combocriterio.h"
#include "platform/files.h"
#include "platform/ui/twips.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImageReader>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOption>

#include <sys/stat.h>
#include <unistd.h>

using namespace accessori;
using accessori::ui::Immagine;

namespace accessori::ui {

// Scaled contents stretch the picture to the label's geometry, so callers decide the displayed
// size with setGeometry alone.
Immagine::Immagine(QWidget* parent) : QLabel(parent) { setScaledContents(true); }

// A null picture empties the label, so a slot or kit that is reused never keeps the picture it had
// before.
void Immagine::impostaImmagine(const QPixmap& p)
{
    m_pixmap = p;
    if (p.isNull())
        clear();
    else
        setPixmap(p);
}

// The handlers may rebuild what this picture belongs to: the signal goes last.
void Immagine::mousePressEvent(QMouseEvent* e)
{
    QLabel::mousePressEvent(e);
    // Other buttons emit nothing, so paging and selection answer to the left button only.
    if (e->button() == Qt::LeftButton && isEnabled())
        emit cliccata();
}

// Pictures read lately, with the file's size and time when read: a page shows the blank
// picture up to five times, and paging back shows the same thumbnails again. A file
// replaced since (a synchronisation downloads new pictures) is read again.
QPixmap leggiImmagine(const QString& file)
{
    // Every failure here yields a null pixmap, which impostaImmagine shows as an empty picture;
    // callers need no separate check.
    if (file.isEmpty())
        return QPixmap();
    struct Letta {
        // Size and time together identify the version of the file that was read; a difference in
        // either one makes the entry stale.
        qint64 dimensione;
        qint64 modifica; // nanoseconds
        QPixmap immagine;
    };
    // Shared by all callers for the life of the process and not locked: like QPixmap itself, it
    // belongs to the GUI thread.
    static QHash<QString, Letta> lette;
    // Only a regular file is a picture, opened without waiting: a FIFO under a
    // picture's name would hold the window for good.
    struct stat st;
    // From here on the descriptor has to be closed on every path: by hand until the QFile has
    // taken it over, by the QFile afterwards.
    const int fd = files::openRegular(file, &st);
    if (fd < 0)
        return QPixmap();
    // The cast comes before the product so that it is computed in 64 bits: 5 seconds and 7
    // nanoseconds give 5000000007. Keeping the nanoseconds tells apart two versions written within
    // the same second.
    const qint64 modifica = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    // On a hit the file's content is not read at all; the QPixmap returned shares its data with
    // the cached one.
    if (auto it = lette.constFind(file);
        it != lette.constEnd() && it->dimensione == st.st_size && it->modifica == modifica) {
        ::close(fd);
        return it->immagine;
    }
    QFile f;
    // AutoCloseHandle makes the QFile close the descriptor when it goes out of scope; if open
    // fails it has not taken it, hence the close below.
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return QPixmap();
    }
    QImageReader r(&f);
    // The format is taken from the content and not from the suffix, so a PNG stored under a .jpg
    // name still loads.
    r.setDecideFormatFromContent(true);
    QPixmap p = QPixmap::fromImage(r.read());
    // A plain bound on memory: with 64 entries held, the next read from disk empties the whole
    // cache first, and a picture still in use simply gets read again.
    if (lette.size() >= 64)
        lette.clear();
    // Failed reads are not remembered, so a file that could not be decoded is tried again at the
    // next request.
    if (!p.isNull())
        lette.insert(file, {qint64(st.st_size), modifica, p});
    return p;
}

} // namespace accessori::ui

namespace {

// Twips table of the window's controls and of the criteria panel FSx (tops of the four
// cascade rows are placed when shown).
struct Posto {
    // Matched against the control's object name by cerca, so the two spellings must stay
    // identical.
    const char* nome;
    int left, top, width, height;
};
constexpr Posto kFinestra[] = {
    {"lblTitolo", 2475, 720, 6855, 195},
    {"lblCriteri", 45, 1095, 2385, 195},
    {"FSx", 15, 1320, 2445, 7365},
};
// Rows with top 0 belong to the cascade: only their left, width and height are used for good,
// since mostraLista takes the tops from the ListaScelta.
constexpr Posto kFSx[] = {
    {"LCCategorie", 90, 75, 2295, 240},   {"CCategorie", 45, 315, 2355, 315},   {"LCTipoRicerca", 60, 720, 2370, 195},
    {"CTipoRicerca", 45, 960, 2355, 315}, {"LCMarcheAuto", 75, 0, 2295, 195},   {"CMarcheAuto", 45, 0, 2355, 315},
    {"LCMarche", 60, 0, 2370, 195},       {"CMarche", 45, 0, 2355, 315},        {"LCSistemi", 60, 0, 2370, 195},
    {"CSistemi", 45, 0, 2355, 315},       {"LCDuplicatrici", 15, 0, 2370, 195}, {"CDuplicatrici", 45, 0, 2355, 315},
    {"LCodice", 45, 5040, 2355, 195},     {"Codice", 45, 5280, 2355, 285},      {"LComparativo", 45, 5640, 2355, 195},
    {"Comparativo", 45, 5865, 2355, 285}, {"PRicerca", 30, 6570, 2385, 315},    {"PReset", 30, 6930, 2385, 315},
};
// At 15 twips to the pixel this is 780 by 580 pixels, the size of the background drawn in
// paintEvent. In the same way the panel's 2445 by 7365 gives 163 by 491, and the strip's 9210 by
// 1830 gives 614 by 122.
constexpr int kLarghezzaFinestra = 11700;
constexpr int kAltezzaFinestra = 8700;
// FThumb and its controls.
constexpr Posto kFThumb = {"FThumb", 2475, 6855, 9210, 1830};
// creaStriscia reads this table by position, not by name: entries 0 and 1 are the two counters, 2
// is PSx and 3 is PDx. Reordering the rows would swap the controls' places.
constexpr Posto kStriscia[] = {
    {"LPos0", 30, 1380, 945, 255},
    {"LPos1", 8220, 1380, 945, 225},
    {"PSx", 240, 300, 465, 465},
    {"PDx", 8460, 300, 465, 465},
};
// The rows of a slot stack with 15 twips between them: the picture ends at 15 + 1125 = 1140 and
// the brand label starts at 1155; that ends at 1350 and the next label starts at 1365, ending at
// 1770, within the strip's 1830.
constexpr int kTopImg = 15, kLatoImg = 1125;
constexpr int kTopMarca = 1155, kTopProf = 1365, kLargEtichetta = 1305, kAltMarca = 195, kAltProf = 405;
// FDettaglio(2) in the window, in twips.
constexpr Posto kFDettaglio2 = {"FDettaglio", 2475, 1050, 9210, 5790};

// Linear search by name. A name that is not in the table gets the first row's place, so a misspelt
// control turns up on top of that one instead of failing; the table must have at least one row.
const Posto& cerca(const Posto* tab, int n, const char* nome)
{
    for (int i = 0; i < n; ++i)
        if (qstrcmp(tab[i].nome, nome) == 0)
            return tab[i];
    return tab[0];
}

void colloca(QWidget* w, const Posto& p) { w->setGeometry(twips::rect(p.left, p.top, p.width, p.height)); }
void colloca(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(twips::rect(left, top, width, height));
}

QFont carattere(double punti, bool grassetto = false) { return caratteri::finestra(punti, grassetto); }

// A pick-only list draws its box as a button, which the desktop's style shades (a
// disabled grey 204 came out as 221, white as 252): these lists' boxes are filled flat
// with the field's colour instead, framed as the style frames its buttons.
class CampoPiatto : public QProxyStyle {
public:
    void drawPrimitive(PrimitiveElement e, const QStyleOption* o, QPainter* p, const QWidget* w) const override
    {
        // Only the button panel of a combo box is replaced; all other primitives, and real push
        // buttons, go on to the underlying style.
        if (e == PE_PanelButtonCommand && qobject_cast<const QComboBox*>(w)) {
            p->save();
            // Without antialiasing the one-pixel frame falls on whole pixels and keeps its exact
            // colour.
            p->setRenderHint(QPainter::Antialiasing, false);
            p->fillRect(o->rect, o->palette.button());
            p->setPen(o->palette.window().color().darker(140));
            // A one-pixel outline covers one pixel more than the rectangle's width and height,
            // hence the -1: for a box of 157 by 21 pixels it is drawn as 156 by 20 and stays
            // inside.
            p->drawRect(o->rect.adjusted(0, 0, -1, -1));
            p->restore();
            return;
        }
        QProxyStyle::drawPrimitive(e, o, p, w);
    }
};

// A pick-only list draws its box with the button colour: both take the field's colour.
void colora(QWidget* w, qint32 colore)
{
    coloraBase(w, colore);
    QPalette p = w->palette();
    // The colour is copied group by group, so a disabled list also paints its box with its own
    // disabled base colour, which CampoPiatto then reads from the option's palette.
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Button, p.color(g, QPalette::Base));
    w->setPalette(p);
    // One style instance serves all the lists. setStyle does not take ownership, so the
    // application object owns it, and the QPointer turns null once it is destroyed.
    static QPointer<QProxyStyle> stile;
    // Colours are refreshed at each change of the criteria; the style is set only when it is not
    // already in place, which spares the widget a needless repolish.
    if (qobject_cast<QComboBox*>(w) && (!stile || w->style() != stile)) {
        if (!stile) {
            stile = new CampoPiatto;
            stile->setParent(qApp);
        }
        w->setStyle(stile);
    }
}

// Controls that share one object name are told apart by this property, which holds their position
// in the group.
void indice(QObject* o, int i) { o->setProperty("Index", i); }

// The name serves both as object name and as key into kFSx, so a new list needs its row in that
// table.
QComboBox* lista(QWidget* padre, const char* nome)
{
    auto* c = new QComboBox(padre);
    c->setObjectName(QLatin1String(nome));
    c->setEditable(false);
    c->setMaxVisibleItems(20);
    // A size smaller than the labels': the search types and the category names of a
    // build read whole in the closed list ("MACHINES DUPLICATRICES").
    c->setFont(carattere(7.5));
    tendina::adatta(c);
    colloca(c, cerca(kFSx, std::size(kFSx), nome));
    return c;
}

// Mirrors one pick-only list: entries, selection, row place, state and colour.
void mostraLista(QComboBox* c, QLabel* etichetta, const ListaScelta& l)
{
    // Filling the combo and selecting in it would otherwise raise its change signals, though
    // nobody chose anything.
    const QSignalBlocker b(c);
    // The entries are rebuilt only if a text or its data differs. voci and dati are read in
    // parallel and must have the same length.
    bool uguali = c->count() == l.voci.size();
    for (int i = 0; uguali && i < c->count(); ++i)
        uguali = c->itemText(i) == l.voci[i] && c->itemData(i) == l.dati[i];
    if (!uguali) {
        c->clear();
        for (int i = 0; i < l.voci.size(); ++i)
            c->addItem(l.voci[i], l.dati[i]);
    }
    // Runs after the rebuild because adding the first item to an empty combo box selects it: an
    // index of -1 has to be put back here to show no choice.
    if (c->currentIndex() != l.indice)
        c->setCurrentIndex(l.indice);
    c->setEnabled(l.abilitata);
    colora(c, l.colore);
    // Left, width and height come from the table, the tops from the list's state. Both rows are
    // found through the object names, so renaming a control moves it to the fallback place.
    const Posto& pl = cerca(kFSx, std::size(kFSx), c->objectName().toLatin1().constData());
    const Posto& pe = cerca(kFSx, std::size(kFSx), etichetta->objectName().toLatin1().constData());
    colloca(c, pl.left, l.topLista, pl.width, pl.height);
    colloca(etichetta, pe.left, l.topEtichetta, pe.width, pe.height);
}

void mostraCampo(QLineEdit* e, const CampoCodice& c)
{
    const QSignalBlocker b(e);
    // setText sends the cursor to the end. This runs after every keystroke through
    // aggiornaCriteri, so without the comparison, typing in the middle of a code would throw the
    // cursor to its end each time.
    if (e->text() != c.testo)
        e->setText(c.testo);
    e->setEnabled(c.abilitato);
    colora(e, c.colore);
}

} // namespace

// --- Construction ----------------------------------------------------------------------------

FrmRicercaAccessori::FrmRicercaAccessori(QWidget* parent) : FrmRicercaAccessoriBase(parent)
{
    setObjectName(QStringLiteral("frmRicercaAccessori"));
    setFont(carattere(8.25));
    setFixedSize(twips::px(kLarghezzaFinestra), twips::px(kAltezzaFinestra));
    // The three creation steps come before impostaTesti and aggiornaCriteri, which write to the
    // controls without checking that they exist.
    creaControlli();
    creaStriscia();
    creaDettaglio();
    impostaTesti();
    // Lets `criteri` hide the results without knowing the window. The lambda captures this window,
    // so it must not be called after the window is gone.
    criteri.nascondiRisultati = [this] { nascondiRisultati(); };
    aggiornaCriteri();
}

FrmRicercaAccessori::~FrmRicercaAccessori() = default;

void FrmRicercaAccessori::creaControlli()
{
    const auto etichetta = [](QWidget* padre, const char* nome, const Posto& p) {
        auto* l = new QLabel(padre);
        l->setObjectName(QLatin1String(nome));
        colloca(l, p);
        return l;
    };
    lblTitolo = etichetta(this, "lblTitolo", cerca(kFinestra, std::size(kFinestra), "lblTitolo"));
    lblTitolo->setFont(carattere(9.75, true));
    lblCriteri = etichetta(this, "lblCriteri", cerca(kFinestra, std::size(kFinestra), "lblCriteri"));
    lblCriteri->setFont(carattere(8.25, true));

    FSx = new QFrame(this);
    FSx->setObjectName(QStringLiteral("FSx"));
    colloca(FSx, cerca(kFinestra, std::size(kFinestra), "FSx"));
    // Created before the other children of the panel, so it lies behind them: siblings stack in
    // the order of creation.
    auto* sfondoFSx = new QLabel(FSx);
    sfondoFSx->setObjectName(QStringLiteral("FSxSfondo"));
    sfondoFSx->setPixmap(grafica::sfondoSfumato(QSize(163, 491), QColor(232, 232, 232), QColor(200, 200, 200)));
    sfondoFSx->setScaledContents(true);
    colloca(sfondoFSx, 0, 0, 2445, 7365);

    const auto inFSx = [&](const char* nome) {
        QLabel* l = etichetta(FSx, nome, cerca(kFSx, std::size(kFSx), nome));
        l->setFont(carattere(8.25, true));
        return l;
    };
    LCCategorie = inFSx("LCCategorie");
    CCategorie = lista(FSx, "CCategorie");
    LCTipoRicerca = inFSx("LCTipoRicerca");
    CTipoRicerca = lista(FSx, "CTipoRicerca");
    LCMarcheAuto = inFSx("LCMarcheAuto");
    CMarcheAuto = lista(FSx, "CMarcheAuto");
    LCMarche = inFSx("LCMarche");
    CMarche = lista(FSx, "CMarche");
    LCSistemi = inFSx("LCSistemi");
    CSistemi = lista(FSx, "CSistemi");
    LCDuplicatrici = inFSx("LCDuplicatrici");
    CDuplicatrici = lista(FSx, "CDuplicatrici");
    LCodice = inFSx("LCodice");
    LComparativo = inFSx("LComparativo");
    const auto campo = [&](const char* nome) {
        auto* e = new QLineEdit(FSx);
        e->setObjectName(QLatin1String(nome));
        colloca(e, cerca(kFSx, std::size(kFSx), nome));
        return e;
    };
    Codice = campo("Codice");
    Comparativo = campo("Comparativo");
    const auto pulsante = [&](const char* nome) {
        auto* p = new QPushButton(FSx);
        p->setObjectName(QLatin1String(nome));
        p->setCursor(Qt::PointingHandCursor);
        colloca(p, cerca(kFSx, std::size(kFSx), nome));
        return p;
    };
    PRicerca = pulsante("PRicerca");
    PReset = pulsante("PReset");

    // The user's choices; changes made by code go through `criteri` and never raise these.
    auto* invio = new TastoInvio(this);
    const std::pair<QComboBox*, ListaScelta*> liste[]
        = {{CCategorie, &criteri.categorie}, {CTipoRicerca, &criteri.tipi}, {CMarcheAuto, &criteri.marcheAuto},
           {CMarche, &criteri.marche},       {CSistemi, &criteri.sistemi},  {CDuplicatrici, &criteri.duplicatrici}};
    for (const auto& [c, l] : liste) {
        // A plain pointer is copied for the lambda, because structured bindings cannot be captured
        // portably before C++20. It points into `criteri`, so it stays valid as long as the window
        // does.
        ListaScelta* lp = l;
        // activated is raised only by the user, even when the same entry is picked again. The
        // choice goes to `criteri` first, then every control is refreshed, because one choice can
        // change the other lists.
        connect(c, &QComboBox::activated, this, [this, lp](int i) {
            criteri.scegli(*lp, i);
            aggiornaCriteri();
        });
        invio->sorveglia(c);
    }
    // textEdited, unlike textChanged, is not raised by setText, so the refresh that follows cannot
    // come back here.
    connect(Codice, &QLineEdit::textEdited, this, [this](const QString& t) {
        criteri.impostaCodice(t);
        aggiornaCriteri();
    });
    connect(Comparativo, &QLineEdit::textEdited, this, [this](const QString& t) {
        criteri.impostaComparativo(t);
        aggiornaCriteri();
    });
    invio->sorveglia(Codice);
    invio->sorveglia(Comparativo);
    // Enter in a criteria field searches while the search button is enabled.
    connect(invio, &TastoInvio::invio, this, [this] {
        // The key press does not go through the button, so its enabled state has to be checked
        // here.
        if (PRicerca->isEnabled())
            PRicerca_Click();
    });
    connect(PRicerca, &QPushButton::clicked, this, &FrmRicercaAccessori::PRicerca_Click);
    connect(PReset, &QPushButton::clicked, this, &FrmRicercaAccessori::ResetCriteri);
}

void FrmRicercaAccessori::creaStriscia()
{
    FThumb = new QFrame(this);
    FThumb->setObjectName(QStringLiteral("FThumb"));
    colloca(FThumb, kFThumb);
    auto* bg = new QLabel(FThumb);
    bg->setObjectName(QStringLiteral("FThumbSfondo"));
    bg->setPixmap(grafica::sfondoSfumato(QSize(614, 122), QColor(70, 70, 80), QColor(30, 30, 40)));
    bg->setScaledContents(true);
    colloca(bg, 0, 0, kFThumb.width, kFThumb.height);

    const auto bianco = [](QLabel* l, double punti, bool grassetto) {
        l->setFont(carattere(punti, grassetto));
        l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        l->setWordWrap(true);
        l->setAttribute(Qt::WA_TranslucentBackground);
        l->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    };
    for (int i = 0; i < 2; ++i) {
        LPos[i] = new QLabel(FThumb);
        LPos[i]->setObjectName(QStringLiteral("LPos"));
        indice(LPos[i], i);
        colloca(LPos[i], kStriscia[i]);
        bianco(LPos[i], 9.75, true);
    }
    PSx = new Immagine(FThumb);
    PSx->setObjectName(QStringLiteral("PSx"));
    PSx->impostaImmagine(grafica::frecciaPagina(false));
    PSx->setCursor(Qt::PointingHandCursor);
    colloca(PSx, kStriscia[2]);
    PDx = new Immagine(FThumb);
    PDx->setObjectName(QStringLiteral("PDx"));
    PDx->impostaImmagine(grafica::frecciaPagina(true));
    PDx->setCursor(Qt::PointingHandCursor);
    colloca(PDx, kStriscia[3]);
    connect(PSx, &Immagine::cliccata, this, &FrmRicercaAccessori::PSx_Click);
    connect(PDx, &Immagine::cliccata, this, &FrmRicercaAccessori::PDx_Click);
    // The left edge 0 is provisional: MostraPaginaAccessori places each slot when it knows the
    // page. The three controls of slot i share the index that ImgP_Click receives.
    for (int i = 0; i < 5; ++i) {
        ImgP[i] = new Immagine(FThumb);
        ImgP[i]->setObjectName(QStringLiteral("ImgP"));
        indice(ImgP[i], i);
        ImgP[i]->setCursor(Qt::PointingHandCursor);
        colloca(ImgP[i], 0, kTopImg, kLatoImg, kLatoImg);
        connect(ImgP[i], &Immagine::cliccata, this, [this, i] { ImgP_Click(i); });
        LMarca[i] = new QLabel(FThumb);
        LMarca[i]->setObjectName(QStringLiteral("LMarca"));
        indice(LMarca[i], i);
        colloca(LMarca[i], 0, kTopMarca, kLargEtichetta, kAltMarca);
        bianco(LMarca[i], 8.25, false);
        LProf[i] = new QLabel(FThumb);
        LProf[i]->setObjectName(QStringLiteral("LProf"));
        indice(LProf[i], i);
        colloca(LProf[i], 0, kTopProf, kLargEtichetta, kAltProf);
        bianco(LProf[i], 8.25, false);
    }
    // Touches all five slots, so it can run only after the loop has created them.
    nascondiSlot();
    FThumb->hide();
}

void FrmRicercaAccessori::creaDettaglio()
{
    // The frame, in the window's twips; inside it everything measures in pixels.
    FDettaglio[2] = new QFrame(this);
    // Three nested frames, numbered from the inside out: 2 is the fixed background, 1 the viewport
    // that is shown and hidden, 0 the tall canvas that slides inside 1 and is clipped by it.
    colloca(FDettaglio[2], kFDettaglio2);
    FDettaglio[2]->setAutoFillBackground(true);
    FDettaglio[1] = new QFrame(FDettaglio[2]);
    FDettaglio[1]->setGeometry(0, 3, 614, AltezzaVista);
    FDettaglio[0] = new QFrame(FDettaglio[1]);
    FDettaglio[0]->setGeometry(2, 0, LarghezzaTela, 360);
    FDettaglio[0]->setAutoFillBackground(true);
    QPalette bianca = FDettaglio[0]->palette();
    bianca.setColor(QPalette::Window, Qt::white);
    FDettaglio[0]->setPalette(bianca);
    for (int i = 0; i < 3; ++i) {
        FDettaglio[i]->setObjectName(QStringLiteral("FDettaglio"));
        indice(FDettaglio[i], i);
    }
    VSDett = new QScrollBar(Qt::Vertical, FDettaglio[1]);
    VSDett->setObjectName(QStringLiteral("VSDett"));
    // The bar is a child of the viewport and not of the canvas, so it stays still while the canvas
    // moves. 598 + 16 = 614 puts it flush with the viewport's right edge.
    VSDett->setGeometry(598, 0, 16, 380);
    VSDett->setSingleStep(PassoPiccolo);
    VSDett->setPageStep(PassoGrande);
    // An empty range until mostraTela learns the canvas height.
    VSDett->setRange(0, 0);
    VSDett->hide();
    connect(VSDett, &QScrollBar::valueChanged, this, &FrmRicercaAccessori::VSDett_Change);

    LineVert = new QFrame(FDettaglio[0]);
    LineVert->setObjectName(QStringLiteral("LineVert"));
    LineVert->setFrameShape(QFrame::NoFrame);
    LineVert->setAutoFillBackground(true);
    QPalette nera = LineVert->palette();
    nera.setColor(QPalette::Window, Qt::black);
    LineVert->setPalette(nera);
    LineVert->setGeometry(XRegola, TopRegola, 1, 345 - TopRegola);
    LineVert->hide();
    // Element 0 of each vector is created once and never goes to the reserve; it is the model
    // whose geometry newly created elements copy, so it gets its own geometry here.
    ImgKitOpz.push_back(nuovoKit(0));
    ImgKitOpz[0]->setGeometry(LeftKit, 25, 448, 264);
    LineSep.push_back(nuovaSeparazione(0));
    LineSep[0]->setGeometry(SepDa, 291, SepA - SepDa + 1, 1);
    ImgGrChiave.push_back(nuovoGruppo(0));
    ImgGrChiave[0]->setGeometry(LeftGruppo, 26, 139, 320);
    LGrChiave.push_back(nuovaTestata(0));
    LGrChiave[0]->setGeometry(-1, -1, LarghezzaTela, 25);
    FDettaglio[1]->hide();
}

// A kept element takes the place it had: elements are unloaded and added back in the
// order of their index.
template <class T> T* FrmRicercaAccessori::riprendi(QVector<T*>& riserva, int i)
{
    // Returns null when nothing is kept, and the caller then creates a new control.
    if (riserva.isEmpty())
        return nullptr;
    // The reserve is in ascending order of index, so the first one normally already carries index
    // i; the property is written only when it differs, which avoids a needless change event.
    T* e = riserva.takeFirst();
    if (e->property("Index").toInt() != i)
        indice(e, i);
    return e;
}

Immagine* FrmRicercaAccessori::nuovoKit(int i)
{
    if (Immagine* e = riprendi(riservaKit, i))
        return e;
    auto* img = new Immagine(FDettaglio[0]);
    img->setObjectName(QStringLiteral("ImgKitOpz"));
    indice(img, i);
    if (!ImgKitOpz.isEmpty())
        img->setGeometry(ImgKitOpz[0]->geometry());
    // An explicit hide keeps the element from appearing by itself when its parent is shown;
    // whoever lays out the detail shows it.
    img->hide();
    return img;
}

QFrame* FrmRicercaAccessori::nuovaSeparazione(int i)
{
    if (QFrame* e = riprendi(riservaSep, i))
        return e;
    auto* l = new QFrame(FDettaglio[0]);
    l->setObjectName(QStringLiteral("LineSep"));
    indice(l, i);
    l->setFrameShape(QFrame::NoFrame);
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0xE0, 0xE0, 0xE0));
    l->setPalette(p);
    if (!LineSep.isEmpty())
        l->setGeometry(LineSep[0]->geometry());
    l->hide();
    return l;
}

Immagine* FrmRicercaAccessori::nuovoGruppo(int i)
{
    if (Immagine* e = riprendi(riservaGruppi, i))
        return e;
    auto* img = new Immagine(FDettaglio[0]);
    img->setObjectName(QStringLiteral("ImgGrChiave"));
    indice(img, i);
    if (!ImgGrChiave.isEmpty())
        img->setGeometry(ImgGrChiave[0]->geometry());
    img->hide();
    return img;
}

QLabel* FrmRicercaAccessori::nuovaTestata(int i)
{
    if (QLabel* e = riprendi(riservaTestate, i)) {
        // The detail moves header bands only vertically, so a reused one takes x, width and height
        // from band 0 here; kits, groups and rules get a full geometry from the caller.
        e->setGeometry(LGrChiave[0]->geometry());
        return e;
    }
    auto* l = new QLabel(FDettaglio[0]);
    l->setObjectName(QStringLiteral("LGrChiave"));
    indice(l, i);
    l->setAlignment(Qt::AlignCenter);
    l->setFont(carattere(14.25, true));
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    p.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(p);
    if (!LGrChiave.isEmpty())
        l->setGeometry(LGrChiave[0]->geometry());
    l->hide();
    return l;
}

// Texts come from the resources by number, so calling this again is enough to refresh all
// captions.
void FrmRicercaAccessori::impostaTesti()
{
    lblTitolo->setText(TestoRisorsa(135));
    lblCriteri->setText(TestoRisorsa(134));
    LCCategorie->setText(TestoRisorsa(59));
    LCTipoRicerca->setText(TestoRisorsa(106));
    LCMarcheAuto->setText(TestoRisorsa(61));
    LCMarche->setText(TestoRisorsa(60));
    LCSistemi->setText(TestoRisorsa(107));
    LCDuplicatrici->setText(TestoRisorsa(108));
    LCodice->setText(TestoRisorsa(65));
    LComparativo->setText(TestoRisorsa(66));
    PRicerca->setText(TestoRisorsa(70));
    PReset->setText(TestoRisorsa(71));
}

void FrmRicercaAccessori::aggiornaCriteri()
{
    // Copies all of `criteri` to the controls and never the other way round, so it can be called
    // after any change. Signals are blocked in the helpers, so it does not trigger further
    // choices.
    mostraLista(CCategorie, LCCategorie, criteri.categorie);
    mostraLista(CTipoRicerca, LCTipoRicerca, criteri.tipi);
    const std::tuple<QComboBox*, QLabel*, const ListaScelta*> cascata[]
        = {{CMarcheAuto, LCMarcheAuto, &criteri.marcheAuto},
           {CMarche, LCMarche, &criteri.marche},
           {CSistemi, LCSistemi, &criteri.sistemi},
           {CDuplicatrici, LCDuplicatrici, &criteri.duplicatrici}};
    for (const auto& [c, e, l] : cascata) {
        mostraLista(c, e, *l);
        // Only the four cascade rows come and go; a list and its label always change visibility
        // together.
        c->setVisible(l->visibile);
        e->setVisible(l->visibile);
    }
    mostraCampo(Codice, criteri.codice);
    mostraCampo(Comparativo, criteri.comparativo);
    PRicerca->setEnabled(criteri.ricercaAbilitata);
}

// --- Lifecycle ----------------------------------------------------------------------------------

void FrmRicercaAccessori::activate()
{
    // The recordset and the criteria let go of the database first, since the assignment below
    // destroys the one held until then.
    rsRisultati.reset();
    criteri.impostaDatabase(nullptr);
    auto aperto = db::Database::open(PercorsoDB);
    if (aperto.ok())
        dbAccessori = std::move(aperto).value();
    else // a catalogue that cannot be opened is said now, not shown as empty lists
        guasti::segnala(PercorsoDB, aperto.fault());
    // May pass null when opening failed; EseguiRicerca and RicercaCodice both return early without
    // a database.
    criteri.impostaDatabase(dbAccessori.get());
    PSx->hide();
    PDx->hide();
    criteri.attiva();
    aggiornaCriteri();
    // A profile set before activation starts its search at once, without the user pressing the
    // button.
    if (!SrcProfilo.isEmpty())
        EseguiRicerca();
}

void FrmRicercaAccessori::deactivate()
{
    // Released from the dependents inwards: recordset, then the criteria's pointer, then the
    // database itself.
    rsRisultati.reset();
    criteri.impostaDatabase(nullptr);
    if (dbAccessori)
        dbAccessori->close();
    dbAccessori.reset();
    righeRisultati = 0;
    FDettaglio[1]->hide();
    FThumb->hide();
    // With these cleared, the next activation does not repeat the search for the old profile.
    SrcProfilo.clear();
    SrcDuplicatrice.clear();
    SrcMarca.clear();
}

void FrmRicercaAccessori::nascondiRisultati()
{
    // Only hides: the recordset and the current page stay as they are.
    FThumb->hide();
    FDettaglio[1]->hide();
}

void FrmRicercaAccessori::nascondiSlot(int da)
{
    // Empties slots da to 4 and leaves the earlier ones alone: with da = 3, slots 0 to 2 stay on
    // screen.
    for (int i = da; i < 5; ++i) {
        ImgP[i]->hide();
        LMarca[i]->clear();
        LMarca[i]->hide();
        LProf[i]->clear();
        LProf[i]->hide();
    }
}

// --- Searches -----------------------------------------------------------------------------------

void FrmRicercaAccessori::PRicerca_Click()
{
    FDettaglio[1]->hide();
    VSDett->setValue(0);
    // setValue raises valueChanged only if the value changes; the direct call puts the canvas at
    // the top in either case.
    VSDett_Change(0);
    // A search started by hand uses the criteria, so the profile handed over earlier must be
    // dropped before EseguiRicerca looks at it.
    SrcProfilo.clear();
    SrcDuplicatrice.clear();
    SrcMarca.clear();
    if (criteri.modoCodice())
        RicercaCodice();
    else
        EseguiRicerca();
}

void FrmRicercaAccessori::EseguiRicerca()
{
    db::Database* conn = dbAccessori.get();
    if (!conn)
        return;
    std::optional<QString> sql;
    bool macchine = false;
    // A profile set from outside takes precedence over whatever the criteria say, and its results
    // are never treated as machines.
    if (!SrcProfilo.isEmpty()) {
        sql = sqlConsegna(SrcProfilo, SrcDuplicatrice, SrcMarca);
    } else {
        SceltaCriteri s;
        s.categoria = criteri.categorie.idScelto();
        s.marcaAuto = criteri.marcheAuto.idScelto();
        s.marca = criteri.marche.idScelto();
        s.sistema = criteri.sistemi.idScelto();
        s.duplicatrice = criteri.duplicatrici.idScelto();
        // True from the second entry on: index 0 and -1 (no selection) both give false.
        s.duplicatriceDopoPrima = criteri.duplicatrici.indice > 0;
        if (criteri.Generico) {
            sql = sqlMacchine(s);
            macchine = true;
        } else {
            sql = sqlCriteri(s);
        }
    }
    if (!sql)
        return; // a list without selection: the search stops before it touches the strip
    SQLRicerca = *sql;
    PSx->hide();
    PDx->hide();
    // The slots of the last page stay up while the search runs: the page that follows
    // fills them again, and only a search that shows no page empties them.
    auto rs = conn->openRecordset(SQLRicerca, db::dbOpenSnapshot);
    if (!rs) {
        nascondiSlot();
        // A catalogue that cannot be read is said as such, never as "no product".
        if (guasti::eGuastoDelFile(conn->lastFault()))
            guasti::segnala(PercorsoDB, conn->lastFault());
        return;
    }
    rs->moveLast();
    // The count is read after moving to the last record; a recordset that is at both ends at once
    // is empty and counts as 0.
    const int righe = rs->eof() && rs->bof() ? 0 : rs->recordCount();
    rsRisultati = std::move(rs);
    righeRisultati = righe;
    // Stored with the results because ImgP_Click needs to know which label's tag holds the
    // identifier for these rows.
    risultatiMacchine = macchine;
    if (righe == 0) {
        nascondiSlot();
        seams::messaggi().messaggio(73);
        return;
    }
    PaginaCorrente = 0;
    // The page is filled while the strip may still be hidden, and the strip is shown afterwards,
    // so half-filled slots are not seen.
    MostraPaginaAccessori();
    FThumb->show();
    FThumb->raise();
}

// Tags are dynamic properties: setting one raises an event even when it keeps its value.
static void etichetta(QObject* o, const QString& tag)
{
    const QVariant ora = o->property("Tag");
    // An unset property also converts to an empty string; without the isValid test an empty tag
    // would never be stored.
    if (!ora.isValid() || ora.toString() != tag)
        o->setProperty("Tag", tag);
}

void FrmRicercaAccessori::MostraPaginaAccessori()
{
    if (!rsRisultati) {
        nascondiSlot();
        return;
    }
    // Reads just the current page. The slots index arrays of five below, so a page may hold five
    // at most.
    const Pagina p = leggiPagina(*rsRisultati, PaginaCorrente, righeRisultati, risultatiMacchine);
    // Slots this page fills keep their place on screen; the others are emptied.
    nascondiSlot(int(p.slot.size()));
    LPos[0]->setText(p.contatore);
    LPos[1]->setText(p.contatore);
    for (int i = 0; i < p.slot.size(); ++i) {
        const Slot& s = p.slot[i];
        ImgP[i]->impostaImmagine(ui::leggiImmagine(s.immagine));
        LMarca[i]->setText(s.marca);
        // The tags carry the identifiers that ImgP_Click passes to the detail; they have to be set
        // before the call at the end of this method.
        etichetta(LMarca[i], s.tagMarca);
        LProf[i]->setText(s.prof);
        etichetta(LProf[i], s.tagProf);
        colloca(ImgP[i], p.left[i], kTopImg, kLatoImg, kLatoImg);
        colloca(LMarca[i], p.left[i] - ScartoEtichette, kTopMarca, kLargEtichetta, kAltMarca);
        colloca(LProf[i], p.left[i] - ScartoEtichette, kTopProf, kLargEtichetta, kAltProf);
        ImgP[i]->show();
        LMarca[i]->show();
        LProf[i]->show();
    }
    // The arrows are the only guard on PaginaCorrente: their handlers step it without checking
    // bounds, so an arrow must be hidden where there is no page.
    PDx->setVisible(p.avanti);
    PSx->setVisible(p.indietro);
    // Each new page opens the detail of its first slot.
    ImgP_Click(0);
}

void FrmRicercaAccessori::PSx_Click()
{
    --PaginaCorrente;
    MostraPaginaAccessori();
}

void FrmRicercaAccessori::PDx_Click()
{
    ++PaginaCorrente;
    MostraPaginaAccessori();
}

void FrmRicercaAccessori::ImgP_Click(int i)
{
    if (i < 0 || i >= 5)
        return;
    // isHidden and isVisibleTo look at the widgets' own flags up to this window, so the test also
    // works while the strip is not yet on screen, as during the first page of a search.
    if (ImgP[0]->isHidden() && FDettaglio[1]->isVisibleTo(this))
        return;
    VSDett->setValue(0);
    VSDett_Change(0);
    // For machines the identifier is in the brand label's tag and there is no profile; otherwise
    // it is in the other label's tag, and the brand label's text goes along as the second
    // argument.
    if (risultatiMacchine)
        MostraDettaglioAccessori(LMarca[i]->property("Tag").toString(), QString());
    else
        MostraDettaglioAccessori(LProf[i]->property("Tag").toString(), LMarca[i]->text());
}

void FrmRicercaAccessori::RicercaCodice()
{
    db::Database* conn = dbAccessori.get();
    FThumb->hide();
    if (!conn)
        return;
    const db::Esito<KitCodice> cercato = cercaCodice(*conn, criteri.codice.testo, criteri.comparativo.testo,
                                                     &SQLRicerca);
    // Done before the outcome is examined, so no branch leaves elements of the previous detail
    // behind.
    svuotaDettaglio();
    if (!cercato.ok()) {
        // A fault of the file is said as such; a statement that failed finds no code.
        if (guasti::eGuastoDelFile(cercato.fault()))
            guasti::segnala(PercorsoDB, cercato.fault());
        else
            seams::messaggi().messaggio(73);
        return;
    }
    const KitCodice& k = cercato.value();
    if (!k.trovato) {
        seams::messaggi().messaggio(73);
        return;
    }
    // A kit picture that is missing leaves the picture empty, never the previous one.
    ImgKitOpz[0]->impostaImmagine(ui::leggiImmagine(k.file));
    // The kit stands alone here, so it starts at the top of the canvas, with no header band above
    // it.
    ImgKitOpz[0]->setGeometry(LeftKit, 0, k.larghezza, k.altezza);
    ImgKitOpz[0]->show();
    LayoutDettaglio l;
    // Works out the canvas height from the picture's height, which mostraTela then applies
    // together with the scroll bar.
    regolaTela(l, k.altezza);
    mostraTela(l);
    FDettaglio[1]->show();
}

// --- Detail -------------------------------------------------------------------------------------

template <class T> void FrmRicercaAccessori::ScaricaControlli(QVector<T*>& elementi, QVector<T*>& riserva)
{
    // Goes from the last element down to 1 and prepends each: with elements 0 to 3, the reserve
    // receives 3, 2, 1 and reads 1, 2, 3, ahead of any higher ones left there. riprendi relies on
    // this order.
    for (int i = int(elementi.size()) - 1; i >= 1; --i) {
        elementi[i]->hide();
        riserva.prepend(elementi[i]);
    }
    // Drops only the pointers; the widgets remain children of the canvas, which owns them. Element
    // 0 must exist, as it stays in the vector and is only hidden.
    elementi.resize(1);
    elementi[0]->hide();
}

void FrmRicercaAccessori::svuotaDettaglio()
{
    ScaricaControlli(ImgKitOpz, riservaKit);
    ScaricaControlli(LineSep, riservaSep);
    ScaricaControlli(ImgGrChiave, riservaGruppi);
    ScaricaControlli(LGrChiave, riservaTestate);
    LineVert->hide();
}

void FrmRicercaAccessori::mostraTela(const LayoutDettaglio& l)
{
    FDettaglio[0]->resize(LarghezzaTela, l.altezzaTela);
    if (l.barra) {
        // Without a bar the range is left alone: the callers have already set the value to 0, so
        // the canvas stands at the top.
        VSDett->setRange(0, l.massimo);
        VSDett->show();
        VSDett->raise();
    } else {
        VSDett->hide();
    }
}

void FrmRicercaAccessori::MostraDettaglioAccessori(const QString& identificativo, const QString& profilo)
{
    // Rebuilds the whole detail: clears it, queries the rows, has disponi compute the layout and
    // then places pooled controls accordingly. No control's position depends on the previous
    // detail.
    svuotaDettaglio();
    RichiestaDettaglio r;
    r.identificativo = identificativo;
    r.profilo = profilo;
    r.srcProfilo = SrcProfilo;
    r.srcDuplicatrice = SrcDuplicatrice;
    r.generico = criteri.Generico;
    r.categoria = criteri.categorie.idScelto();
    r.marca = criteri.marche.idScelto();
    r.duplicatrice = criteri.duplicatrici.testoScelto();
    QVector<RigaDettaglio> righe;
    // Without a statement or a database the rows stay empty, and the layout of an empty list is
    // shown.
    if (const auto sql = sqlDettaglio(r)) {
        if (dbAccessori)
            righe = leggiRighe(*dbAccessori, *sql);
    }
    const LayoutDettaglio l = disponi(righe, !criteri.Generico);
    const CartellaImmagini cartellaGruppi(PercorsoGrChiave_T), cartellaKit(PercorsoKitOpz_T);
    for (int g = 0; g < l.gruppi.size(); ++g) {
        const GruppoPosto& p = l.gruppi[g];
        // Group 0 uses the permanent elements; later groups push a picture and a band together, so
        // both vectors share the index g.
        if (g > 0) {
            ImgGrChiave.push_back(nuovoGruppo(g));
            LGrChiave.push_back(nuovaTestata(g));
        }
        QLabel* t = LGrChiave[g];
        // Only the top changes; x and size are those of the band.
        t->move(t->x(), p.topTitolo);
        t->setText(p.titolo); // a group without a name shows an empty band
        t->raise();
        t->show();
        Immagine* img = ImgGrChiave[g];
        img->impostaImmagine(ui::leggiImmagine(cartellaGruppi.percorso(p.thumb + QStringLiteral(".jpg"))));
        img->setGeometry(LeftGruppo, p.top, p.larghezza, p.altezza);
        img->show();
    }
    for (int i = 0; i < l.kit.size(); ++i) {
        const KitPosto& k = l.kit[i];
        // A separator precedes every kit except the first, so LineSep[0] stays hidden but keeps
        // the indices aligned with the kits. disponi must have set yRegola for every kit from 1
        // on, since it is read unchecked.
        if (i > 0) {
            ImgKitOpz.push_back(nuovoKit(i));
            LineSep.push_back(nuovaSeparazione(i));
            LineSep[i]->setGeometry(SepDa, *k.yRegola, SepA - SepDa + 1, 1);
            LineSep[i]->show();
        }
        Immagine* img = ImgKitOpz[i];
        img->impostaImmagine(ui::leggiImmagine(cartellaKit.percorso(k.thumb + QStringLiteral(".jpg"))));
        img->setGeometry(LeftKit, k.top, k.larghezza, k.altezza);
        img->show();
    }
    // The header bands lie in front of the pictures.
    for (QLabel* t : LGrChiave)
        if (t->isVisibleTo(FDettaglio[0]))
            t->raise();
    mostraTela(l);
    if (l.regolaVerticale) {
        // The rule runs from TopRegola to the bottom of the canvas, so it is sized again for each
        // layout, and is raised last to lie above pictures and bands.
        LineVert->setGeometry(XRegola, TopRegola, 1, l.altezzaTela - TopRegola);
        LineVert->show();
        LineVert->raise();
    }
    FDettaglio[1]->show();
}

// Scrolling moves the canvas up under the fixed viewport: a value of 120 puts its top at -120,
// while x stays unchanged.
void FrmRicercaAccessori::VSDett_Change(int valore) { FDettaglio[0]->move(FDettaglio[0]->x(), -valore); }

void FrmRicercaAccessori::ResetCriteri()
{
    // The state is reset first and then shown; hiding the results afterwards leaves nothing on
    // screen that belongs to the old criteria.
    criteri.ResetCriteri();
    aggiornaCriteri();
    FDettaglio[1]->hide();
    FThumb->hide();
}

// --- Events -------------------------------------------------------------------------------------

void FrmRicercaAccessori::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    // Drawn into rect(), so the gradient is scaled if the window's pixel size differs from 780 by
    // 580.
    g.drawPixmap(rect(), grafica::sfondoSfumato(QSize(780, 580), QColor(240, 240, 240), QColor(214, 214, 214)));
}

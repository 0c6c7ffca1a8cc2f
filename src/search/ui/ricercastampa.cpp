#include "search/ui/ricercastampa.h"

#include "core/guasti.h"
#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "core/ui/finestre.h"
#include "core/ui/twips.h"
#include "search/geometria.h"
#include "search/querystampa.h"
#include "search/risultati.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>

using namespace ricerca;
using ricerca::ui::colloca;

namespace {

// Where the window's own controls stand, in twips: left, top, width, height. The
// strip FThumb, the detail panel FDettaglio and the substitute list F2 place
// themselves (search/geometria.h).
constexpr int LarghezzaFinestra = 11715;
constexpr int AltezzaFinestra = 8700;

constexpr geometria::Posto kFinestra[] = {
    {"FSx", 15, 1320, 2445, 7365},
    {"lblTitolo", 2475, 720, 6855, 225},
    {"lblCriteri", 60, 1095, 2385, 195},
    {"lblSostitutive", 9465, 1080, 2205, 195},
    {"LRicerca", 2490, 3240, 6975, 405},
    {"LAttendere", 2595, 3840, 6975, 435},
};

// Inside the criteria box FSx, top to bottom.
constexpr geometria::Posto kCriteri[] = {
    {"Label1", 75, 90, 2295, 195},      {"CCategorie", 45, 315, 2355, 315},
    {"Label2", 75, 750, 2295, 195},     {"CMarche", 45, 975, 2355, 315},
    {"Label3", 75, 1395, 2295, 195},    {"CMarcheAuto", 45, 1620, 2355, 315},
    {"Label4", 75, 2055, 2295, 195},    {"CPaesi", 45, 2280, 2355, 315},
    {"Transponder", 60, 2745, 195, 195}, {"Label5", 330, 2730, 2025, 225},
    {"CTransponder", 45, 3000, 2355, 315},
    {"Label6", 75, 3435, 2295, 195},    {"DAData", 45, 3660, 2355, 285},
    {"Label7", 60, 3960, 2265, 225},    {"Novita", 60, 4320, 195, 195},
    {"Label8", 330, 4305, 2025, 225},   {"PRicerca", 30, 4785, 2385, 315},
    {"PReset", 30, 5130, 2385, 315},    {"PStampa", 30, 5595, 2385, 315},
};

QRect posto(std::span<const geometria::Posto> t, const char* nome) { return geometria::trova(t, QLatin1String(nome)); }

QColor daWindows(qint32 c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

void colora(QWidget* w, qint32 colore)
{
    QPalette p = w->palette();
    for (auto g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::Base, daWindows(colore));
    w->setPalette(p);
}

QComboBox* lista(QWidget* padre, const char* nome)
{
    auto* c = new QComboBox(padre);
    c->setObjectName(QLatin1String(nome));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setCompleter(nullptr);
    colloca(c, posto(kCriteri, nome));
    return c;
}

void mostraLista(QComboBox* c, const ListaCriterio& l)
{
    const QSignalBlocker b(c);
    const QSignalBlocker be(c->lineEdit());
    bool uguali = c->count() == l.voci.size();
    for (int i = 0; uguali && i < c->count(); ++i)
        uguali = c->itemText(i) == l.voci[i] && c->itemData(i) == l.dati[i];
    if (!uguali) {
        c->clear();
        for (int i = 0; i < l.voci.size(); ++i)
            c->addItem(l.voci[i], l.dati[i]);
    }
    if (c->currentIndex() != l.indice)
        c->setCurrentIndex(l.indice);
    if (c->currentText() != l.testo) {
        c->setEditText(l.testo);
        c->lineEdit()->setCursorPosition(0); // a long name shows its beginning
    }
    c->setEnabled(l.abilitata);
    colora(c, l.colore);
    colora(c->lineEdit(), l.colore);
}

} // namespace

RicercaStampa::RicercaStampa(QWidget* parent) : ChildWindow(parent)
{
    setObjectName(QStringLiteral("RicercaStampa"));
    setFont(ui::carattere(8.25));
    setFixedSize(twips::px(LarghezzaFinestra), twips::px(AltezzaFinestra));
    creaControlli();
    impostaTesti();
    criteri.disabilitaFrecce = [this] { F2->disabilitaFrecce(); };
    criteri.apriConnessione = [this] { return riapri(); };
    aggiornaCriteri();
}

RicercaStampa::~RicercaStampa() = default;

db::Database* RicercaStampa::riapri()
{
    if (dbRicerca)
        dbRicerca->close();
    dbRicerca = db::Database::open(PercorsoDB);
    return dbRicerca.get();
}

void RicercaStampa::creaControlli()
{
    FSx = new QFrame(this);
    FSx->setObjectName(QStringLiteral("FSx"));
    colloca(FSx, posto(kFinestra, "FSx"));
    FSx->setAutoFillBackground(true);
    QPalette pf = FSx->palette();
    pf.setColor(QPalette::Window, QColor(224, 224, 224));
    FSx->setPalette(pf);
    auto* sfondoFSx = new QLabel(FSx);
    sfondoFSx->setObjectName(QStringLiteral("FSxSfondo"));
    sfondoFSx->setPixmap(ui::sfondo(QSize(163, 491), QColor(232, 232, 232), QColor(200, 200, 200)));
    sfondoFSx->setScaledContents(true);
    colloca(sfondoFSx, QRect(0, 0, 2445, 7365));

    const auto etichetta = [](QWidget* padre, const char* nome, const QRect& t) {
        auto* l = new QLabel(padre);
        l->setObjectName(QLatin1String(nome));
        colloca(l, t);
        return l;
    };
    Label1 = etichetta(FSx, "Label1", posto(kCriteri, "Label1"));
    Label2 = etichetta(FSx, "Label2", posto(kCriteri, "Label2"));
    Label3 = etichetta(FSx, "Label3", posto(kCriteri, "Label3"));
    Label4 = etichetta(FSx, "Label4", posto(kCriteri, "Label4"));
    Label5 = etichetta(FSx, "Label5", posto(kCriteri, "Label5"));
    Label6 = etichetta(FSx, "Label6", posto(kCriteri, "Label6"));
    Label7 = etichetta(FSx, "Label7", posto(kCriteri, "Label7"));
    Label8 = etichetta(FSx, "Label8", posto(kCriteri, "Label8"));
    for (QLabel* l : {Label1, Label2, Label3, Label4, Label6})
        l->setFont(ui::carattere(8.25, true));

    CCategorie = lista(FSx, "CCategorie");
    CMarche = lista(FSx, "CMarche");
    CMarcheAuto = lista(FSx, "CMarcheAuto");
    CPaesi = lista(FSx, "CPaesi");
    CTransponder = lista(FSx, "CTransponder");
    Transponder = new QCheckBox(FSx);
    Transponder->setObjectName(QStringLiteral("Transponder"));
    colloca(Transponder, posto(kCriteri, "Transponder"));
    DAData = new QLineEdit(FSx);
    DAData->setObjectName(QStringLiteral("DAData"));
    colloca(DAData, posto(kCriteri, "DAData"));
    Novita = new QCheckBox(FSx);
    Novita->setObjectName(QStringLiteral("Novita"));
    colloca(Novita, posto(kCriteri, "Novita"));

    const auto pulsante = [this](const char* nome) {
        auto* p = new QPushButton(FSx);
        p->setObjectName(QLatin1String(nome));
        p->setCursor(Qt::PointingHandCursor);
        colloca(p, posto(kCriteri, nome));
        return p;
    };
    PRicerca = pulsante("PRicerca");
    PReset = pulsante("PReset");
    PStampa = pulsante("PStampa");
    PStampa->setEnabled(false);

    lblTitolo = etichetta(this, "lblTitolo", posto(kFinestra, "lblTitolo"));
    lblTitolo->setFont(ui::carattere(9.75, true));
    lblCriteri = etichetta(this, "lblCriteri", posto(kFinestra, "lblCriteri"));
    lblCriteri->setFont(ui::carattere(8.25, true));
    lblSostitutive = etichetta(this, "lblSostitutive", posto(kFinestra, "lblSostitutive"));
    lblSostitutive->setFont(ui::carattere(9, true));
    lblSostitutive->setAlignment(Qt::AlignCenter);
    LRicerca = etichetta(this, "LRicerca", posto(kFinestra, "LRicerca"));
    LRicerca->setFont(ui::carattere(18));
    LAttendere = etichetta(this, "LAttendere", posto(kFinestra, "LAttendere"));
    LAttendere->setFont(ui::carattere(18, true));
    LAttendere->setStyleSheet(QStringLiteral("color: rgb(192, 0, 0);"));
    LRicerca->hide();
    LAttendere->hide();

    FThumb = new ui::StrisciaRisultati(geometria::strisciaStampa(), false, this);
    FDettaglio = new ui::PannelloDettaglio(this);
    F2 = new ui::PannelloSostitutive(true, this);
    for (QWidget* w : {static_cast<QWidget*>(FThumb), static_cast<QWidget*>(FDettaglio), static_cast<QWidget*>(F2)})
        w->hide();

    // The user's actions; changes made by code go through `criteri` and never raise these.
    connect(CCategorie, &QComboBox::activated, this, [this](int i) {
        criteri.selezionaCategoria(i, true);
        aggiornaCriteri();
    });
    connect(CMarcheAuto, &QComboBox::activated, this, [this](int i) {
        criteri.selezionaMarcaAuto(i, true);
        aggiornaCriteri();
    });
    connect(CMarche, &QComboBox::activated, this, [this](int i) {
        criteri.selezionaMarca(i);
        aggiornaCriteri();
    });
    connect(CPaesi, &QComboBox::activated, this, [this](int i) {
        criteri.selezionaPaese(i);
        aggiornaCriteri();
    });
    connect(CTransponder, &QComboBox::activated, this, [this](int i) {
        criteri.selezionaTipoTransponder(i);
        aggiornaCriteri();
    });
    const std::pair<QComboBox*, ListaCriterio*> liste[] = {{CCategorie, &criteri.categorie},
                                                           {CMarche, &criteri.marche},
                                                           {CMarcheAuto, &criteri.marcheAuto},
                                                           {CPaesi, &criteri.paesi},
                                                           {CTransponder, &criteri.tipiTransponder}};
    for (const auto& [c, l] : liste) {
        ListaCriterio* lp = l;
        connect(c->lineEdit(), &QLineEdit::textEdited, this, [this, lp](const QString& t) {
            criteri.digitaInLista(*lp, t);
            aggiornaCriteri();
        });
    }
    connect(Transponder, &QCheckBox::clicked, this, [this](bool v) {
        criteri.impostaTransponder(v);
        aggiornaCriteri();
    });
    connect(DAData, &QLineEdit::textEdited, this, [this](const QString& t) {
        criteri.impostaData(t);
        aggiornaCriteri();
    });
    connect(Novita, &QCheckBox::clicked, this, [this](bool v) {
        criteri.impostaNovita(v);
        aggiornaCriteri();
    });
    connect(PRicerca, &QPushButton::clicked, this, &RicercaStampa::PRicerca_Click);
    connect(PReset, &QPushButton::clicked, this, &RicercaStampa::PReset_Click);
    connect(PStampa, &QPushButton::clicked, this, &RicercaStampa::PStampa_Click);

    connect(FThumb, &ui::StrisciaRisultati::indietro, this, [this] {
        --PaginaCorrente;
        MostraPagina();
    });
    connect(FThumb, &ui::StrisciaRisultati::avanti, this, [this] {
        ++PaginaCorrente;
        MostraPagina();
    });
    connect(FThumb, &ui::StrisciaRisultati::miniatura, this, &RicercaStampa::miniatura);
    connect(F2, &ui::PannelloSostitutive::freccia, this, [this](int k, const QString&) { ImgFreccia_Click(k); });

    // Enter on the eight criteria; leaving three lists and the date box.
    QList<QWidget*> filtrati{CCategorie, CMarche, CMarcheAuto, CPaesi, DAData, Novita, Transponder, CTransponder};
    for (QComboBox* c : {CCategorie, CMarche, CMarcheAuto, CPaesi, CTransponder})
        filtrati << c->lineEdit();
    for (QWidget* w : filtrati)
        w->installEventFilter(this);
}

void RicercaStampa::impostaTesti()
{
    lblTitolo->setText(TestoRisorsa(132));
    lblCriteri->setText(TestoRisorsa(134));
    Label1->setText(TestoRisorsa(59));
    Label2->setText(TestoRisorsa(60));
    Label3->setText(TestoRisorsa(61));
    Label4->setText(TestoRisorsa(74));
    Label5->setText(TestoRisorsa(75));
    Label6->setText(TestoRisorsa(63));
    Label7->setText(TestoRisorsa(89));
    Label8->setText(TestoRisorsa(64));
    PRicerca->setText(TestoRisorsa(70));
    PStampa->setText(TestoRisorsa(76));
    PReset->setText(TestoRisorsa(71));
    lblSostitutive->setText(TestoRisorsa(129));
    LRicerca->setText(TestoRisorsa(72));
    LAttendere->setText(TestoRisorsa(11));
}

void RicercaStampa::aggiornaCriteri()
{
    mostraLista(CCategorie, criteri.categorie);
    mostraLista(CMarche, criteri.marche);
    mostraLista(CMarcheAuto, criteri.marcheAuto);
    mostraLista(CPaesi, criteri.paesi);
    mostraLista(CTransponder, criteri.tipiTransponder);
    {
        const QSignalBlocker b(DAData);
        if (DAData->text() != criteri.data.testo)
            DAData->setText(criteri.data.testo);
        DAData->setEnabled(criteri.data.abilitato);
        colora(DAData, criteri.data.colore);
    }
    const QSignalBlocker b1(Novita);
    Novita->setChecked(criteri.novita);
    Novita->setEnabled(criteri.novitaAbilitata);
    const QSignalBlocker b2(Transponder);
    Transponder->setChecked(criteri.transponder);
    Transponder->setEnabled(criteri.transponderAbilitato);
}

void RicercaStampa::activate()
{
    FThumb->nascondiColonne();
    FDettaglio->hide();
    FThumb->hide();
    F2->hide();
    PStampa->setEnabled(false);
    F2->caricaFreccia();
    rsRisultati.reset();
    m_dbRisultati.reset();
    criteri.attiva();
    PReset_Click();
}

void RicercaStampa::AbilitaCriteri()
{
    criteri.abilitaCriteri();
    aggiornaCriteri();
}

void RicercaStampa::PReset_Click()
{
    AbilitaCriteri();
    FDettaglio->hide();
    FThumb->hide();
    PStampa->setEnabled(false);
    F2->hide();
}

void RicercaStampa::PRicerca_Click()
{
    F2->abilitaModello();
    FDettaglio->hide();
    FThumb->hide();
    F2->hide();
    LRicerca->show();
    LAttendere->show();
    LRicerca->raise();
    LAttendere->raise();
    LRicerca->repaint();
    LAttendere->repaint();
    CostruisciQueryStampa();
}

void RicercaStampa::CostruisciQueryStampa()
{
    FDettaglio->hide();
    const QueryStampa q = ricerca::CostruisciQueryStampa(criteri.perStampa());
    QuerySQL = q.QuerySQL;
    QuerySQL2 = q.QuerySQL2;
    QuerySQL_Trans = q.QuerySQL_Trans;
    categoriaVeicolo = q.categoriaVeicolo;
    FThumb->nascondiColonne();

    rsRisultati.reset();
    QString errore;
    m_dbRisultati = db::Database::open(PercorsoDB, &errore);
    if (m_dbRisultati) {
        rsRisultati = m_dbRisultati->openRecordset(QuerySQL, db::dbOpenDynaset);
        if (!rsRisultati)
            errore = m_dbRisultati->lastError();
    }
    LRicerca->hide();
    LAttendere->hide();

    // A result that cannot be opened (database or query refused) reads as no result.
    if (rsRisultati && !(rsRisultati->bof() && rsRisultati->eof())) {
        rsRisultati->moveLast();
        rsRisultati->moveFirst();
        righeRisultato = rsRisultati->recordCount();
        PaginaCorrente = 0;
        MostraPagina();
        FThumb->show();
        F2->show();
        PStampa->setEnabled(true);
    } else {
        rsRisultati.reset();
        righeRisultato = 0;
        PStampa->setEnabled(false);
        // A result the file refused is no "no product": say what failed.
        if (guasti::eGuastoDelFile(errore))
            guasti::segnala(PercorsoDB, errore);
        else
            seams::messaggi().messaggio(73);
    }
}

void RicercaStampa::MostraPagina()
{
    if (!rsRisultati)
        return;
    const Pagina p = leggiPagina(*rsRisultati, PaginaCorrente, righeRisultato);
    FThumb->mostra(p);
    if (db::Database* d = riapri())
        F2->MostraSostitutive(*d, p.sqlMarche, false, criteri.categorie.datoScelto());
}

void RicercaStampa::PStampa_Click()
{
    FrmComparativi2Base* f = finestre::comparativi2();
    if (!f)
        return;
    const QVariant id = criteri.categorie.datoScelto();
    if (id.isValid() && !id.isNull())
        f->Carb = qint16(id.toLongLong());
    const QueryStampa q = perConsegna({QuerySQL, QuerySQL2, QuerySQL_Trans, categoriaVeicolo});
    f->QuerySQL = q.QuerySQL;
    f->QuerySQL2 = q.QuerySQL2;
    f->QuerySQL_Trans = q.QuerySQL_Trans;
    f->NomePDF = QLatin1String(NomePdfRicerca);
    hide();
    f->Activate();
}

void RicercaStampa::miniatura(int i)
{
    if (!dbRicerca)
        riapri();
    if (!dbRicerca)
        return;
    FDettaglio->MostraDettaglio(*dbRicerca, FThumb->LProf[i]->text(), FThumb->ImgP[i]->property("Tag").toLongLong());
}

void RicercaStampa::ImgFreccia_Click(int k)
{
    if (k < 1 || k > MaxFrecce)
        return;
    const QString bersaglio = F2->Sostitutive.value(k);
    const int i = int(criteri.marche.voci.indexOf(bersaglio));
    if (i < 0)
        return;
    criteri.selezionaMarca(i);
    aggiornaCriteri();
    PRicerca_Click();
}

bool RicercaStampa::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::KeyRelease) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && PRicerca->isEnabled())
            PRicerca_Click();
    } else if (e->type() == QEvent::FocusOut && static_cast<QFocusEvent*>(e)->reason() != Qt::PopupFocusReason) {
        bool cambiato = true;
        if (o == CMarche->lineEdit())
            criteri.esceMarche();
        else if (o == CPaesi->lineEdit())
            criteri.escePaesi();
        else if (o == CTransponder->lineEdit())
            criteri.esceTipiTransponder();
        else if (o == DAData)
            criteri.esceData();
        else
            cambiato = false;
        if (cambiato)
            aggiornaCriteri();
    }
    return ChildWindow::eventFilter(o, e);
}

void RicercaStampa::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), QColor(224, 224, 224));
    g.drawPixmap(rect(), ui::sfondo(QSize(781, 580), QColor(240, 240, 240), QColor(214, 214, 214)));
}

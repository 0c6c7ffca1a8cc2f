/*
 * Turns the user's criteria into a paged on-screen result and, on request, into a print. User
 * actions change `criteri` first and aggiornaCriteri() then copies the criteria back into the
 * controls. A search builds three query texts, opens the rows of the first and steps through them
 * with PaginaCorrente, refreshing the substitute list with the page. Printing hands over the texts
 * kept from the last search, so the queries do not follow later edits of the criteria. Two
 * database handles are in play: m_dbRisultati stays open under rsRisultati, while riapri()
 * replaces dbRicerca, which serves substitutes and details.
 */
#include "search/ui/ricercastampa.h"

#include "search/sqldiretta.h"

#include "core/guasti.h"
#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "core/ui/finestre.h"
#include "platform/ui/twips.h"
#include "search/geometria.h"
#include "search/querystampa.h"
#include "search/risultati.h"
#include "search/traccia.h"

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
// At 15 twips to the pixel, 11715 by 8700 comes to 781 by 580, the size paintEvent() passes on;
// change the three numbers together.
constexpr int AltezzaFinestra = 8700;

constexpr geometria::Posto kFinestra[] = {
    {"FSx", 15, 1320, 2445, 7365},       {"lblTitolo", 2475, 720, 6855, 225},
    {"lblCriteri", 60, 1095, 2385, 195}, {"lblSostitutive", 9465, 1080, 2205, 195},
    {"LRicerca", 2490, 3240, 6975, 405}, {"LAttendere", 2595, 3840, 6975, 435},
};

// Inside the criteria box FSx, top to bottom.
constexpr geometria::Posto kCriteri[] = {
    {"Label1", 75, 90, 2295, 195},    {"CCategorie", 45, 315, 2355, 315},    {"Label2", 75, 750, 2295, 195},
    {"CMarche", 45, 975, 2355, 315},  {"Label3", 75, 1395, 2295, 195},       {"CMarcheAuto", 45, 1620, 2355, 315},
    {"Label4", 75, 2055, 2295, 195},  {"CPaesi", 45, 2280, 2355, 315},       {"Transponder", 60, 2745, 195, 195},
    {"Label5", 330, 2730, 2025, 225}, {"CTransponder", 45, 3000, 2355, 315}, {"Label6", 75, 3435, 2295, 195},
    {"DAData", 45, 3660, 2355, 285},  {"Label7", 60, 3960, 2265, 225},       {"Novita", 60, 4320, 195, 195},
    {"Label8", 330, 4305, 2025, 225}, {"PRicerca", 30, 4785, 2385, 315},     {"PReset", 30, 5130, 2385, 315},
    {"PStampa", 30, 5595, 2385, 315},
};

// Looks a rectangle up by the control's name as text, at run time: a control renamed in
// creaControlli() needs the same new name in its table, and the compiler will not notice a
// mismatch.
QRect posto(std::span<const geometria::Posto> t, const char* nome) { return geometria::trova(t, QLatin1String(nome)); }

} // namespace

RicercaStampa::RicercaStampa(QWidget* parent) : ChildWindow(parent)
{
    setObjectName(QStringLiteral("RicercaStampa"));
    setFont(ui::carattere(8.25));
    setFixedSize(twips::px(LarghezzaFinestra), twips::px(AltezzaFinestra));
    // The controls come first: impostaTesti() writes into them, the two hooks below use F2, and
    // aggiornaCriteri() goes through m_liste, which creaControlli() makes last.
    creaControlli();
    impostaTesti();
    criteri.disabilitaFrecce = [this] { F2->disabilitaFrecce(); };
    criteri.apriConnessione = [this] { return riapri(); };
    aggiornaCriteri();
}

RicercaStampa::~RicercaStampa()
{
    // The criteria wiring goes first: hiding the window while it is destroyed moves the
    // focus out of the date box, and its handler must not reach the criteria, which are
    // gone by then.
    delete m_liste;
}

// Gives back a freshly opened catalogue, or null when it cannot be opened. Each call closes the
// previous handle, so a pointer from an earlier call must not be kept. The result on screen is not
// touched, as it reads through m_dbRisultati.
db::Database* RicercaStampa::riapri()
{
    if (dbRicerca)
        dbRicerca->close();
    // Dropped before the new attempt, so that a failed opening leaves null here and not a closed
    // handle; miniatura() tests for that null.
    dbRicerca.reset();
    auto aperto = db::Database::open(PercorsoDB);
    if (aperto.ok()) {
        dbRicerca = std::move(aperto).value();
    } else {
        // The lists and pages that need it stay empty; a fault of the file is said.
        qCInfo(lcSearch) << "the catalogue not opened again:" << aperto.fault();
        if (guasti::eGuastoDelFile(aperto.fault()))
            guasti::segnala(PercorsoDB, aperto.fault());
    }
    return dbRicerca.get();
}

void RicercaStampa::creaControlli()
{
    FSx = ui::pannelloCriteri(this, posto(kFinestra, "FSx"));
    const auto etichetta = [](QWidget* padre, const char* nome, const QRect& t) {
        return ui::etichetta(padre, nome, t);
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

    const auto lista = [this](const char* nome) {
        auto* c = new ComboCriterio(FSx, QLatin1String(nome));
        colloca(c, posto(kCriteri, nome));
        return c;
    };
    CCategorie = lista("CCategorie");
    CMarche = lista("CMarche");
    CMarcheAuto = lista("CMarcheAuto");
    CPaesi = lista("CPaesi");
    CTransponder = lista("CTransponder");
    Transponder = new QCheckBox(FSx);
    Transponder->setObjectName(QStringLiteral("Transponder"));
    colloca(Transponder, posto(kCriteri, "Transponder"));
    DAData = new QLineEdit(FSx);
    DAData->setObjectName(QStringLiteral("DAData"));
    colloca(DAData, posto(kCriteri, "DAData"));
    Novita = new QCheckBox(FSx);
    Novita->setObjectName(QStringLiteral("Novita"));
    colloca(Novita, posto(kCriteri, "Novita"));

    const auto pulsante = [this](const char* nome) { return ui::pulsante(FSx, nome, posto(kCriteri, nome)); };
    PRicerca = pulsante("PRicerca");
    PReset = pulsante("PReset");
    PStampa = pulsante("PStampa");
    // Off until a search finds rows: before the first one the query texts are still empty.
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
    // The casts give the braced list one element type; three different pointer types would not
    // compile here.
    for (QWidget* w : {static_cast<QWidget*>(FThumb), static_cast<QWidget*>(FDettaglio), static_cast<QWidget*>(F2)})
        w->hide();

    // The user's actions; changes made by code go through `criteri` and never raise these.
    m_liste = new ui::ListeCriteri(
        criteri, [this] { aggiornaCriteri(); }, this);
    // Leaving puts back a typed brand, country or transponder that names no entry; a
    // typed category or make stays.
    m_liste->lista(CCategorie, criteri.categorie, ui::ListeCriteri::Resta);
    m_liste->lista(CMarche, criteri.marche, ui::ListeCriteri::Guardia);
    m_liste->lista(CMarcheAuto, criteri.marcheAuto, ui::ListeCriteri::Resta);
    m_liste->lista(CPaesi, criteri.paesi, ui::ListeCriteri::Guardia);
    m_liste->lista(CTransponder, criteri.tipiTransponder, ui::ListeCriteri::Guardia);
    m_liste->data(DAData);
    // `clicked` comes from the user's click and not from setChecked(), so the refresh in
    // aggiornaCriteri() cannot set this handler off again.
    connect(Transponder, &QCheckBox::clicked, this, [this](bool v) {
        criteri.impostaTransponder(v);
        aggiornaCriteri();
    });
    // `textEdited`, unlike `textChanged`, stays silent on setText(): writing the date back into
    // the box does not count as an edit.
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

    // PaginaCorrente counts from 0, so one step forward from the first page makes it 1. The
    // handler only moves the number; MostraPagina() reads the rows from the result already open,
    // without a new search.
    connect(FThumb, &ui::StrisciaRisultati::indietro, this, [this] {
        --PaginaCorrente;
        MostraPagina();
    });
    connect(FThumb, &ui::StrisciaRisultati::avanti, this, [this] {
        ++PaginaCorrente;
        MostraPagina();
    });
    connect(FThumb, &ui::StrisciaRisultati::miniatura, this, &RicercaStampa::miniatura);
    // Only the arrow's number is passed on; ImgFreccia_Click() takes the brand from F2 itself.
    connect(F2, &ui::PannelloSostitutive::freccia, this, [this](int k, const QString&) { ImgFreccia_Click(k); });

    // Enter on the eight criteria.
    m_liste->invioSu({CCategorie, CMarche, CMarcheAuto, CPaesi, DAData, Novita, Transponder, CTransponder});
    m_liste->cercaCon(PRicerca, [this] { PRicerca_Click(); });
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

// Copies from the criteria to the controls, never back. A handler therefore has to change
// `criteri` before it calls this, or the old value is written over what the user has just entered.
void RicercaStampa::aggiornaCriteri()
{
    m_liste->mostra();
    ui::mostraCampo(DAData, criteri.data);
    ui::mostraSpunta(Novita, criteri.novita, criteri.novitaAbilitata);
    ui::mostraSpunta(Transponder, criteri.transponder, criteri.transponderAbilitato);
    // A list the catalogue refused is said, not shown as a catalogue without entries:
    // over the window as it now stands.
    if (const db::Fault guasto = criteri.prendiGuasto(); !guasto.none())
        guasti::segnala(PercorsoDB, guasto);
}

// Starts the window afresh: the panels are hidden, the old result is let go and the criteria are
// set up again. The query texts of an earlier search stay in their members, but PStampa is
// disabled until a new search finds rows.
void RicercaStampa::activate()
{
    FThumb->nascondiColonne();
    FDettaglio->hide();
    FThumb->hide();
    F2->hide();
    PStampa->setEnabled(false);
    F2->caricaFreccia();
    // The record set goes before the database it reads from.
    rsRisultati.reset();
    m_dbRisultati.reset();
    // Must precede PReset_Click(), whose refresh shows the criteria as this call leaves them.
    criteri.attiva();
    PReset_Click();
}

void RicercaStampa::AbilitaCriteri()
{
    criteri.abilitaCriteri();
    aggiornaCriteri();
}

// Only hides the result: rsRisultati stays open until the next search or activation. PStampa is
// disabled so that a result no longer on show cannot be printed.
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
    // The search below is a plain call that holds up this thread, so the waiting labels go up
    // before it. CostruisciQueryStampa() takes them down on success and on failure alike.
    ui::mostraAttesa(LRicerca, LAttendere);
    CostruisciQueryStampa();
}

void RicercaStampa::CostruisciQueryStampa()
{
    FDettaglio->hide();
    const QueryStampa q = ricerca::CostruisciQueryStampa(criteri.perStampa());
    // Kept in members because PStampa_Click() prints from these and does not build the queries
    // again.
    QuerySQL = q.QuerySQL;
    QuerySQL2 = q.QuerySQL2;
    QuerySQL_Trans = q.QuerySQL_Trans;
    categoriaVeicolo = q.categoriaVeicolo;
    FThumb->nascondiColonne();

    // Released before m_dbRisultati is replaced below, since the old result still reads from the
    // old database.
    rsRisultati.reset();
    auto aperto = db::Database::open(PercorsoDB);
    // Holds the opening fault, if there is one; a query refused by an opened database replaces it,
    // and the choice of message at the end depends on it.
    db::Fault errore = aperto.fault();
    m_dbRisultati = aperto.ok() ? std::move(aperto).value() : nullptr;
    if (m_dbRisultati) {
        // QuerySQL's rows, in its order, read without QRICERCA's outer joins.
        rsRisultati = ricerca::diretta::apriRisultatoStampa(*m_dbRisultati, criteri.perStampa(), QuerySQL);
        if (!rsRisultati)
            errore = m_dbRisultati->lastFault();
    }
    LRicerca->hide();
    LAttendere->hide();

    // A result that cannot be opened (database or query refused) reads as no result.
    if (rsRisultati && !(rsRisultati->bof() && rsRisultati->eof())) {
        // A DAO-style record set counts only the rows reached so far, so the trip to the last row
        // makes recordCount() cover the whole result. moveFirst() then returns to the start for
        // the first page.
        rsRisultati->moveLast();
        rsRisultati->moveFirst();
        righeRisultato = rsRisultati->recordCount();
        // Row count and page number must both be set before MostraPagina(), which reads them; a
        // new search begins again at page 0.
        PaginaCorrente = 0;
        MostraPagina();
        FThumb->show();
        F2->show();
        PStampa->setEnabled(true);
    } else {
        // With no record set left, a later MostraPagina() returns at once.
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
    // The strip already shows the page at this point; if the catalogue does not open, only the
    // substitute list goes without its refill. The chosen category is passed along with the page's
    // brand query.
    if (db::Database* d = riapri())
        F2->MostraSostitutive(*d, p.sqlMarche, false, criteri.categorie.datoScelto());
}

void RicercaStampa::PStampa_Click()
{
    FrmComparativi2Base* f = finestre::comparativi2();
    if (!f)
        return;
    // Without a chosen category the dialog's Carb keeps the value it had.
    const QVariant id = criteri.categorie.datoScelto();
    if (id.isValid() && !id.isNull())
        f->Carb = qint16(id.toLongLong());
    // The saved texts pass through perConsegna() together with the vehicle flag of the same
    // search, so the flag always matches the queries it goes with.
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
    // Uses the handle MostraPagina() left open and tries again only when there is none. `i`
    // indexes the strip's LProf and ImgP directly, so it must be a valid position in both.
    if (!dbRicerca)
        riapri();
    if (!dbRicerca)
        return;
    FDettaglio->MostraDettaglio(*dbRicerca, FThumb->LProf[i]->text(), FThumb->ImgP[i]->property("Tag").toLongLong());
}

void RicercaStampa::ImgFreccia_Click(int k)
{
    // The range test stands first so that F2 is never asked for an arrow outside 1 to MaxFrecce.
    // When the brand cannot be selected, nothing is searched and the present result stays.
    if (k < 1 || k > MaxFrecce || !criteri.selezionaMarca(F2->Sostitutive.value(k)))
        return;
    aggiornaCriteri();
    // A full search, which also replaces the saved query texts: a print after the jump holds the
    // brand jumped to.
    PRicerca_Click();
}

void RicercaStampa::paintEvent(QPaintEvent*) { ui::dipingiFinestra(this, QSize(781, 580)); }

/*
 * Runs the key search from criteria to results. User edits go into `criteri`, and aggiornaCriteri
 * copies the outcome back into the controls. A search fills rsRisultati from dbRicerca;
 * MostraPagina then shows the page numbered PaginaCorrente and the substitutes for its brands.
 * activate opens the catalogue and deactivate gives it up, so the actions on results test both
 * pointers before using them.
 */
#include "search/ui/ricerca.h"
#include "search/ui/registrazione.h"

#include "core/guasti.h"
#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "platform/ui/twips.h"
#include "search/geometria.h"
#include "search/sqlricerca.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

using namespace ricerca;
using ricerca::ui::colloca;


Ricerca::Ricerca(QWidget* parent) : ChildWindow(parent)
{
    setObjectName(QStringLiteral("Ricerca"));
    setFont(ui::carattere(8.25));
    setFixedSize(twips::px(geometria::LarghezzaFinestra), twips::px(geometria::AltezzaFinestra));
    // The controls must exist before impostaTesti, which writes into them through their pointers.
    creaControlli();
    impostaTesti();
    // Set after creaControlli because the callback uses FSost, which is created there.
    criteri.disabilitaFrecce = [this] { FSost->disabilitaFrecce(); };
}

// Left to Qt, m_liste would be deleted as a child by the base class destructor, after the members.
// Deleting it here also takes it off the parent's list of children, so it is not deleted twice.
Ricerca::~Ricerca()
{
    // The criteria wiring goes first: hiding the window while it is destroyed moves the
    // focus out of the date box, and its handler must not reach the criteria, which are
    // gone by then.
    delete m_liste;
}

// Builds the controls first and connects them last, so the handlers find every pointer set.
void Ricerca::creaControlli()
{
    // Positions are looked up by control name: `posto` for the window's own children, `inFSx` for
    // those inside the criteria panel. Renaming a control here means renaming its entry in the
    // geometry table too.
    const auto posto = [](const char* n) { return geometria::trova(geometria::finestraRicerca(), QLatin1String(n)); };
    const auto inFSx = [](const char* n) { return geometria::trova(geometria::pannelloCriteri(), QLatin1String(n)); };

    FSx = ui::pannelloCriteri(this, posto("FSx"));
    const auto etichetta = [](QWidget* padre, const char* nome, const QRect& t) {
        return ui::etichetta(padre, nome, t);
    };
    Label1 = etichetta(FSx, "Label1", inFSx("Label1"));
    Label2 = etichetta(FSx, "Label2", inFSx("Label2"));
    Label3 = etichetta(FSx, "Label3", inFSx("Label3"));
    Label4 = etichetta(FSx, "Label4", inFSx("Label4"));
    Label5 = etichetta(FSx, "Label5", inFSx("Label5"));
    Label6 = etichetta(FSx, "Label6", inFSx("Label6"));
    Label7 = etichetta(FSx, "Label7", inFSx("Label7"));
    Label8 = etichetta(FSx, "Label8", inFSx("Label8"));
    Label9 = etichetta(FSx, "Label9", inFSx("Label9"));
    Label10 = etichetta(FSx, "Label10", inFSx("Label10"));
    Label11 = etichetta(FSx, "Label11", inFSx("Label11"));
    for (QLabel* l : {Label1, Label2, Label3, Label4, Label5, Label8, Label9})
        l->setFont(ui::carattere(8.25, true));

    CCategorie = new ComboCriterio(FSx, QStringLiteral("CCategorie"));
    CMarche = new ComboCriterio(FSx, QStringLiteral("CMarche"));
    CMarcheAuto = new ComboCriterio(FSx, QStringLiteral("CMarcheAuto"));
    CModAuto = new ComboCriterio(FSx, QStringLiteral("CModAuto"));
    // The object name given just above serves as the lookup key.
    for (QComboBox* c : {CCategorie, CMarche, CMarcheAuto, CModAuto})
        colloca(c, inFSx(c->objectName().toLatin1().constData()));

    const auto campo = [&](const char* nome) {
        auto* e = new QLineEdit(FSx);
        e->setObjectName(QLatin1String(nome));
        colloca(e, inFSx(nome));
        return e;
    };
    DAData = campo("DAData");
    Codice = campo("Codice");
    Comparativo = campo("Comparativo");
    Novita = new QCheckBox(FSx);
    Novita->setObjectName(QStringLiteral("Novita"));
    colloca(Novita, inFSx("Novita"));
    OPZCompleto = new QRadioButton(FSx);
    OPZCompleto->setObjectName(QStringLiteral("OPZCompleto"));
    colloca(OPZCompleto, inFSx("OPZCompleto"));
    OPZParziale = new QRadioButton(FSx);
    OPZParziale->setObjectName(QStringLiteral("OPZParziale"));
    colloca(OPZParziale, inFSx("OPZParziale"));
    // Both radio buttons have FSx as parent, so Qt makes them exclusive: checking one clears the
    // other.
    OPZParziale->setChecked(true);

    const auto pulsante = [&](const char* nome) { return ui::pulsante(FSx, nome, inFSx(nome)); };
    PRicerca = pulsante("PRicerca");
    PReset = pulsante("PReset");
    PTutti = pulsante("PTutti");
    PNessuno = pulsante("PNessuno");
    PLista = pulsante("PLista");

    lblTitolo = etichetta(this, "lblTitolo", posto("lblTitolo"));
    lblTitolo->setFont(ui::carattere(9.75, true));
    lblCriteri = etichetta(this, "lblCriteri", posto("lblCriteri"));
    lblCriteri->setFont(ui::carattere(8.25, true));
    lblSostitutive = etichetta(this, "lblSostitutive", posto("lblSostitutive"));
    lblComparativi = etichetta(this, "lblComparativi", posto("lblComparativi"));
    for (QLabel* l : {lblSostitutive, lblComparativi}) {
        l->setFont(ui::carattere(9, true));
        l->setAlignment(Qt::AlignCenter);
    }
    LRicerca = etichetta(this, "LRicerca", posto("LRicerca"));
    LRicerca->setFont(ui::carattere(18));
    LAttendere = etichetta(this, "LAttendere", posto("LAttendere"));
    LAttendere->setFont(ui::carattere(18, true));
    LAttendere->setStyleSheet(QStringLiteral("color: rgb(128, 0, 0);"));
    // The notices stay hidden until PRicerca_Click shows them, and CercaProdotti hides them again.
    LRicerca->hide();
    LAttendere->hide();

    FThumb = new ui::StrisciaRisultati(geometria::strisciaRicerca(), true, this);
    FDettaglio = new ui::PannelloDettaglio(this);
    FSost = new ui::PannelloSostitutive(false, this);
    FComp = new ui::PannelloComparativi(this);
    // The casts give the list a single element type; the four panel classes differ, so the loop
    // could not deduce one.
    for (QWidget* w : {static_cast<QWidget*>(FThumb), static_cast<QWidget*>(FDettaglio), static_cast<QWidget*>(FSost),
                       static_cast<QWidget*>(FComp)})
        w->hide();

    // The user's actions; changes made by code go through `criteri` and never raise these.
    m_liste = new ui::ListeCriteri(
        criteri, [this] { aggiornaCriteri(); }, this);
    // Leaving puts back a typed brand or model that names no entry; a typed category or
    // make stays (with no entry chosen, a category sets no condition).
    m_liste->lista(CCategorie, criteri.categorie, ui::ListeCriteri::Resta);
    m_liste->lista(CMarche, criteri.marche, ui::ListeCriteri::Guardia);
    m_liste->lista(CMarcheAuto, criteri.marcheAuto, ui::ListeCriteri::Resta);
    m_liste->lista(CModAuto, criteri.modelli, ui::ListeCriteri::Guardia);
    m_liste->data(DAData);
    // Each keystroke is passed on as typed. The text is judged as a date only on leaving the box,
    // through the filter installed by data().
    connect(DAData, &QLineEdit::textEdited, this, [this](const QString& t) {
        criteri.impostaData(t);
        aggiornaCriteri();
    });
    connect(Codice, &QLineEdit::textEdited, this, [this](const QString& t) {
        criteri.impostaCodice(t);
        aggiornaCriteri();
    });
    connect(Comparativo, &QLineEdit::textEdited, this, [this](const QString& t) {
        criteri.impostaComparativo(t);
        aggiornaCriteri();
    });
    connect(Novita, &QCheckBox::clicked, this, [this](bool v) {
        criteri.impostaNovita(v);
        aggiornaCriteri();
    });
    connect(OPZCompleto, &QRadioButton::clicked, this, [this] {
        criteri.selezionaOpzione(true);
        aggiornaCriteri();
    });
    connect(OPZParziale, &QRadioButton::clicked, this, [this] {
        criteri.selezionaOpzione(false);
        aggiornaCriteri();
    });
    connect(PRicerca, &QPushButton::clicked, this, &Ricerca::PRicerca_Click);
    connect(PReset, &QPushButton::clicked, this, &Ricerca::PReset_Click);
    connect(PLista, &QPushButton::clicked, this, &Ricerca::PLista_Click);
    connect(PTutti, &QPushButton::clicked, this, &Ricerca::PTutti_Click);
    connect(PNessuno, &QPushButton::clicked, this, &Ricerca::PNessuno_Click);

    // MostraPagina reads PaginaCorrente, so the number changes before the call. Pages count from
    // 0.
    connect(FThumb, &ui::StrisciaRisultati::indietro, this, [this] {
        --PaginaCorrente;
        MostraPagina();
    });
    connect(FThumb, &ui::StrisciaRisultati::avanti, this, [this] {
        ++PaginaCorrente;
        MostraPagina();
    });
    // `i` is the box's place on the page, not the row in the result; `chiavi` gives the key of the
    // row shown there.
    connect(FThumb, &ui::StrisciaRisultati::spunta, this, [this](int i, bool v) {
        if (rsRisultati)
            impostaSpunta(*rsRisultati, FThumb->chiavi[i], v);
    });
    connect(FThumb, &ui::StrisciaRisultati::miniatura, this, &Ricerca::miniatura);
    // The second argument of the signal is dropped: ImgFreccia_Click finds the brand itself from
    // the arrow number.
    connect(FSost, &ui::PannelloSostitutive::freccia, this, [this](int k, const QString&) { ImgFreccia_Click(k); });

    // Enter on the eleven criteria controls and the result tick boxes.
    m_liste->invioSu(
        {CCategorie, CMarche, CMarcheAuto, CModAuto, DAData, Novita, Codice, Comparativo, OPZCompleto, OPZParziale});
    // Only the boxes already in CheckL at this point get the Enter key.
    for (QCheckBox* c : FThumb->CheckL)
        m_liste->invioSu(c);
    m_liste->cercaCon(PRicerca, [this] { PRicerca_Click(); });
}

void Ricerca::impostaTesti()
{
    Label1->setText(TestoRisorsa(59));
    Label2->setText(TestoRisorsa(60));
    Label3->setText(TestoRisorsa(61));
    Label4->setText(TestoRisorsa(62));
    Label5->setText(TestoRisorsa(63));
    // The text numbers do not run in step with the labels: Label6 takes 89, between 63 for Label5
    // and 64 for Label7. They cannot be worked out from the label's number.
    Label6->setText(TestoRisorsa(89));
    Label7->setText(TestoRisorsa(64));
    Label8->setText(TestoRisorsa(65));
    Label9->setText(TestoRisorsa(66));
    Label10->setText(TestoRisorsa(67));
    Label11->setText(TestoRisorsa(68));
    PRicerca->setText(TestoRisorsa(70));
    PReset->setText(TestoRisorsa(71));
    PTutti->setText(TestoRisorsa(16));
    PNessuno->setText(TestoRisorsa(17));
    PLista->setText(TestoRisorsa(69));
    lblTitolo->setText(TestoRisorsa(128));
    lblCriteri->setText(TestoRisorsa(134));
    lblSostitutive->setText(TestoRisorsa(129));
    lblComparativi->setText(TestoRisorsa(130));
    LRicerca->setText(TestoRisorsa(72));
    LAttendere->setText(TestoRisorsa(11));
}

// Copies one way only, from `criteri` to the controls. Whatever changes the criteria must call
// this afterwards, or the window goes on showing the old state.
void Ricerca::aggiornaCriteri()
{
    m_liste->mostra();
    ui::mostraCampo(DAData, criteri.data);
    ui::mostraCampo(Codice, criteri.codice);
    ui::mostraCampo(Comparativo, criteri.comparativo);
    ui::mostraSpunta(Novita, criteri.novita, criteri.novitaAbilitata);
    // Both buttons need a blocker, since checking one also unchecks the other and each would raise
    // its own signal.
    const QSignalBlocker b1(OPZCompleto);
    const QSignalBlocker b2(OPZParziale);
    (criteri.opzCompleto ? OPZCompleto : OPZParziale)->setChecked(true);
    OPZCompleto->setEnabled(criteri.opzioniAbilitate);
    OPZParziale->setEnabled(criteri.opzioniAbilitate);
    // A list the catalogue refused is said, not shown as a catalogue without entries:
    // over the window as it now stands.
    if (const db::Fault guasto = criteri.prendiGuasto(); !guasto.none())
        guasti::segnala(PercorsoDB, guasto);
}

void Ricerca::activate()
{
    FSost->caricaFreccia();
    // The old result and the criteria's pointer are dropped before dbRicerca is replaced, so
    // neither is left referring to a database that is gone.
    rsRisultati.reset();
    criteri.impostaDatabase(nullptr);
    auto aperto = db::Database::open(PercorsoDB);
    // Read before value() is moved out of `aperto`. The fault is kept because CercaProdotti
    // reports it again when the user searches without an open catalogue.
    erroreApertura = aperto.fault();
    dbRicerca = aperto.ok() ? std::move(aperto).value() : nullptr;
    // A catalogue that cannot be opened is said now, not shown as empty lists.
    if (!dbRicerca)
        guasti::segnala(PercorsoDB, erroreApertura);
    // The criteria receive a plain pointer, null if opening failed; dbRicerca keeps the ownership.
    // It must be set before attiva() runs.
    criteri.impostaDatabase(dbRicerca.get());
    criteri.attiva();
    FComp->hide();
    FSost->hide();
    FDettaglio->hide();
    FThumb->hide();
    // These three buttons act on a result, and there is none until a search finds rows.
    PTutti->setEnabled(false);
    PNessuno->setEnabled(false);
    PLista->setEnabled(false);
    // Comes last, so a fault taken from the criteria is reported once the old panels are hidden.
    aggiornaCriteri();
}

// Lets go in order of dependence: first the result, then the criteria's pointer, and the database
// last.
void Ricerca::deactivate()
{
    rsRisultati.reset();
    criteri.impostaDatabase(nullptr);
    // Null when activate could not open the catalogue.
    if (dbRicerca)
        dbRicerca->close();
    dbRicerca.reset();
}

void Ricerca::AbilitaCriteri()
{
    criteri.abilitaCriteri();
    aggiornaCriteri();
}

// Frees the criteria and hides the results. The recordset itself stays in rsRisultati until the
// next search, activate or deactivate drops it.
void Ricerca::PReset_Click()
{
    AbilitaCriteri();
    FComp->hide();
    FSost->hide();
    FDettaglio->hide();
    FThumb->hide();
    PTutti->setEnabled(false);
    PNessuno->setEnabled(false);
    PLista->setEnabled(false);
}

// Clears the previous outcome from view before searching, so a search that fails or finds nothing
// leaves no old rows on screen. CercaProdotti shows again only the panels that apply.
void Ricerca::PRicerca_Click()
{
    FComp->hide();
    FSost->abilitaModello();
    FDettaglio->hide();
    FThumb->hide();
    PTutti->setEnabled(false);
    PNessuno->setEnabled(false);
    PLista->setEnabled(false);
    FSost->hide();
    // Must come just before the search, which keeps the window from repainting until it returns.
    ui::mostraAttesa(LRicerca, LAttendere);
    CercaProdotti();
}

// Has three outcomes: a fault is reported and nothing is shown; no rows lead to a message or to
// the substitutes of the brand; otherwise the first page appears and the result buttons are
// enabled.
void Ricerca::CercaProdotti()
{
    rsRisultati.reset();
    guasti::PrimoGuasto guasto;
    int saltate = 0;
    // The namespace is needed: inside the class the bare name means this method. Without a
    // database the opening fault is noted instead, so both kinds of failure pass through the one
    // report below.
    if (dbRicerca)
        rsRisultati = ricerca::CercaProdotti(*dbRicerca, criteri.perRicerca(), &guasto, &saltate);
    else
        guasto.nota(false, erroreApertura);
    FThumb->nascondiColonne();
    // The notices go before any message can open, so none is shown over a window that still asks
    // the user to wait.
    LRicerca->hide();
    LAttendere->hide();
    // A search the file refused is no "no product": say what failed.
    if (guasto.segnala(PercorsoDB)) {
        // Whatever was returned along with the fault is dropped, which makes the later actions on
        // results return at their first test.
        rsRisultati.reset();
        righeRisultato = 0;
        return;
    }
    // Rows the work table refused even cut to its sizes: the others are shown, and
    // the user is told that some are missing.
    if (saltate > 0)
        seams::messaggi().avviso(1007, {QStringLiteral("|1"), saltate}, seams::Icona::Attenzione);
    righeRisultato = rsRisultati ? rsRisultati->recordCount() : 0;
    if (righeRisultato == 0) {
        // When no rows are found and the brand list stands at "all", there is no brand to offer
        // substitutes for, so only message 73 appears. Otherwise the brand text, say "ABC", goes
        // into the query and the substitute panel shows alone, with the strip still hidden.
        if (criteri.marche.tutte()) {
            seams::messaggi().messaggio(73);
        } else if (dbRicerca) {
            FSost->MostraSostitutive(*dbRicerca, sqlMarcaNonTrovata(criteri.marche.testo), true,
                                     criteri.categorie.datoScelto());
            FSost->show();
        }
        return;
    }
    // A new result starts from page 0, whatever page the last one was left on. The strip is filled
    // before it is shown.
    PaginaCorrente = 0;
    MostraPagina();
    FThumb->show();
    PTutti->setEnabled(true);
    PNessuno->setEnabled(true);
    PLista->setEnabled(true);
    FSost->show();
}

// Fills the strip and the substitute panel without making them visible; the caller does that. It
// does nothing unless both a result and a database are present.
void Ricerca::MostraPagina()
{
    if (!rsRisultati || !dbRicerca)
        return;
    const Pagina p = leggiPagina(*rsRisultati, PaginaCorrente, righeRisultato);
    FThumb->mostra(p);
    // The query comes from the page just read, so the substitutes change as the user turns the
    // pages.
    FSost->MostraSostitutive(*dbRicerca, p.sqlMarche, false, criteri.categorie.datoScelto());
}

void Ricerca::PTutti_Click() { spuntaTutte(true); }

void Ricerca::PNessuno_Click() { spuntaTutte(false); }

// Writes the work table first and the boxes after. The table holds rows of every page, while the
// boxes belong only to the page in view.
void Ricerca::spuntaTutte(bool spuntate)
{
    if (!rsRisultati || !dbRicerca)
        return;
    guasti::PrimoGuasto guasto;
    spuntaTutti(*dbRicerca, *rsRisultati, spuntate, &guasto);
    // The ticks show only what the work table holds: a refused write leaves them as they
    // were and says why.
    if (guasto.segnala(PercorsoDB))
        return;
    // Disabled boxes are skipped and keep their state.
    for (QCheckBox* c : FThumb->CheckL)
        if (c->isEnabled())
            c->setChecked(spuntate);
}

// The count and the page are read again even after a reported fault, so the strip shows the result
// as it now stands.
void Ricerca::PLista_Click()
{
    if (!rsRisultati || !dbRicerca)
        return;
    guasti::PrimoGuasto guasto;
    aggiungiALista(*dbRicerca, *rsRisultati, &guasto);
    guasto.segnala(PercorsoDB);
    righeRisultato = rsRisultati->recordCount();
    MostraPagina();
}

void Ricerca::miniatura(int i)
{
    // Hidden before the database test, so the comparisons of the product chosen earlier do not
    // stay beside the new choice.
    FComp->hide();
    if (!dbRicerca)
        return;
    // The product code is read back from the label, so that label must hold the bare code and
    // nothing else. The number comes from the picture's "Tag" property; if it is unset, the
    // conversion gives 0.
    const QString codice = FThumb->LProf[i]->text();
    FDettaglio->MostraDettaglio(*dbRicerca, codice, FThumb->ImgP[i]->property("Tag").toLongLong());
    FComp->MostraComparativi(*dbRicerca, codice);
}

// Arrows count from 1 to MaxFrecce. The tests run left to right, so with k = 0 the first one ends
// the call and selezionaMarca never touches the criteria. If it returns false, no search starts.
void Ricerca::ImgFreccia_Click(int k)
{
    if (k < 1 || k > MaxFrecce || !criteri.selezionaMarca(FSost->Sostitutive.value(k)))
        return;
    // The controls are refreshed first, so they already show the chosen brand while the search
    // holds the window.
    aggiornaCriteri();
    PRicerca_Click();
}

void Ricerca::paintEvent(QPaintEvent*) { ui::dipingiFinestra(this, QSize(780, 580)); }

// One call registers three windows: Ricerca here, and the two print windows through
// registraFinestreStampa.
void registraFinestreRicerca()
{
    finestre::registerFactory(QString::fromLatin1(finestre::Ricerca), [](QWidget* p) { return new Ricerca(p); });
    registraFinestreStampa();
}

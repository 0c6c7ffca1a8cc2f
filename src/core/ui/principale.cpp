/*
 * Runs the application's main window: a menu bar above a client area in which four child windows
 * take turns. The constructor hands the client area and the window switcher to `finestre`, builds
 * the menus, and finally loads the captions and decides which commands are enabled. From then on
 * the menu handlers switch child windows, open modal dialogs by name, start the PDF reader, or
 * fill the public fields of a generation form and start it. The SQL those forms receive is
 * composed in `consegne`, partly from the current language code. The window's outer size is fixed
 * and is enforced again on show, move and state changes.
 */
#include "core/ui/principale.h"

#include "core/controllipdf.h"
#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "core/ui/finestre.h"
#include "core/ui/grafica.h"
#include "platform/engine_misura.h"
#include "platform/files.h"
#include "platform/ui/twips.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>

namespace {

// Not an owner: the constructor sets it and the destructor clears it, so it is null whenever no
// main window exists.
Principale* g_istanza = nullptr;

// The client area: light grey, with the program's background picture at its top left.
class AreaClient : public QWidget {
public:
    // The picture is drawn once here and kept, since a paint event can come many times and should
    // only have to copy it.
    explicit AreaClient(QWidget* parent) : QWidget(parent), m_sfondo(grafica::sfondoPrincipale())
    {
        setObjectName(QStringLiteral("AreaClient"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The grey has to go down first and over the whole widget, because the picture is drawn
        // unscaled and fills only its own 783 x 582 pixels.
        p.fillRect(rect(), QColor(0xc0, 0xc0, 0xc0));
        p.drawPixmap(0, 0, m_sfondo);
    }

private:
    QPixmap m_sfondo;
};

// MostraFinestra hides every window in this list and shows only a name it finds here, so a new
// child window must be added or it can be neither shown nor hidden by the switcher.
const char* const kFiglie[] = {finestre::ListaPers, finestre::Ricerca, finestre::RicercaStampa,
                               finestre::RicercaAccessori};

// Read anew at each call and glued straight onto CATEGORIACAT to name the column of the current
// language: a code of ENG gives CATEGORIACATENG. The texts around it must therefore leave no space
// before it.
QString lingua() { return QString::fromLatin1(CodiceLingua); }


} // namespace

// --- Hand-off texts --------------------------------------------------------------------

namespace consegne {

// Takes the rows of QSTAMPA outside categories 2, 7 and 8, with MARCA as the brand column.
// catalogoQuerySQL2 takes exactly those three with MARCAAUTO, so no row comes up in both; a row
// whose category is Null satisfies neither condition.
QString catalogoQuerySQL()
{
    return QStringLiteral("SELECT DISTINCT IDPROFILO, IDCATEGORIACAT, CATEGORIACAT") + lingua()
           + QStringLiteral(", PROFILO, FRONTALE, BARRA, DIVISIONI, POSIZIONE, ORDINE, ORDINEF, JPGPROFILO, MARCA "
                            "FROM QSTAMPA WHERE (IDCATEGORIACAT <> 2) AND (IDCATEGORIACAT <> 7) AND "
                            "(IDCATEGORIACAT <> 8)");
}

// The other half of catalogoQuerySQL: a category added to or removed from this list must change
// there too, or its rows would be printed twice or not at all.
QString catalogoQuerySQL2()
{
    return QStringLiteral("SELECT DISTINCT IDPROFILO, IDCATEGORIACAT, CATEGORIACAT") + lingua()
           + QStringLiteral(", PROFILO, FRONTALE, BARRA, DIVISIONI, POSIZIONE, ORDINE, ORDINEF, JPGPROFILO, MARCAAUTO "
                            "FROM QSTAMPA WHERE (IDCATEGORIACAT = 2) OR (IDCATEGORIACAT = 7) OR "
                            "(IDCATEGORIACAT = 8)");
}

// Needs no language code because it selects the category name in all its language columns at once.
// The GROUP BY repeats every selected column and there is no aggregate, so it works as a DISTINCT;
// a column added to the SELECT must be added there as well. QMARCHE and MODAUTO give no columns,
// but as inner joins they still drop profiles without a match.
QString catalogoQuerySQL_Trans()
{
    return QStringLiteral(
        "SELECT PROFILI.PROFILO, QCATEGORIECAT.IDCATEGORIACAT, QCATEGORIECAT.BARRA, QCATEGORIECAT.CATEGORIACAT, "
        "QCATEGORIECAT.DIVISIONI, QCATEGORIECAT.ORDINE, CORRISPONDENZE.FRONTALE, PUBBLICAZIONI.POSIZIONE, "
        "QCATEGORIECAT.CATEGORIACATENG, QCATEGORIECAT.CATEGORIACATFRA, QCATEGORIECAT.CATEGORIACATTED, "
        "QCATEGORIECAT.CATEGORIACATSPA, QCATEGORIECAT.IDPROFILO, MARCHEAUTO.MARCAAUTO, CORRISPONDENZE.ORDINE "
        "AS ORDINEF, CORRISPONDENZE.PROFILO AS JPGPROFILO "
        "FROM ((PROF_AUTO INNER JOIN (((((PROFILI INNER JOIN QMARCHE ON PROFILI.IDPROFILO = QMARCHE.IDPROFILO) "
        "INNER JOIN QCATEGORIECAT ON PROFILI.IDPROFILO = QCATEGORIECAT.IDPROFILO) INNER JOIN CORRISPONDENZE ON "
        "PROFILI.IDPROFILO = CORRISPONDENZE.IDPROFILO) INNER JOIN PUBBLICAZIONI ON PROFILI.IDPROFILO = "
        "PUBBLICAZIONI.IDPROFILO) INNER JOIN PROF_AUTO_UTIL ON PROFILI.IDPROFILO = PROF_AUTO_UTIL.IDPROFILO) ON "
        "PROF_AUTO.IDPROF_AUTO = PROF_AUTO_UTIL.IDPROF_AUTO) INNER JOIN MARCHEAUTO ON PROF_AUTO.IDMARCAAUTO = "
        "MARCHEAUTO.IDMARCAAUTO) INNER JOIN MODAUTO ON PROF_AUTO.IDMODAUTO = MODAUTO.IDMODAUTO "
        "Where (((PROF_AUTO.IDTRANSPONDER) <> 1)) "
        "GROUP BY PROFILI.PROFILO, QCATEGORIECAT.IDCATEGORIACAT, QCATEGORIECAT.BARRA, QCATEGORIECAT.CATEGORIACAT, "
        "QCATEGORIECAT.DIVISIONI, QCATEGORIECAT.ORDINE, CORRISPONDENZE.FRONTALE, PUBBLICAZIONI.POSIZIONE, "
        "QCATEGORIECAT.CATEGORIACATENG, QCATEGORIECAT.CATEGORIACATFRA, QCATEGORIECAT.CATEGORIACATTED, "
        "QCATEGORIECAT.CATEGORIACATSPA, QCATEGORIECAT.IDPROFILO, MARCHEAUTO.MARCAAUTO, CORRISPONDENZE.ORDINE, "
        "CORRISPONDENZE.PROFILO");
}

namespace {
// Ends in an open WHERE, so the caller must append a complete condition.
QString testaMarca()
{
    return QStringLiteral("SELECT DISTINCT IDPROFILO, PROFILO, MARCA, FRONTALE, BARRA, DIVISIONI, IDCATEGORIACAT, "
                          "POSIZIONE, ORDINE, CATEGORIACAT")
           + lingua() + QStringLiteral(", ORDINEF, JPGPROFILO FROM QRICERCA WHERE ");
}
// Stops right after CATEGORIACAT, with no comma or space, so that the language code can complete
// the column name.
QString primaParteAuto()
{
    return QStringLiteral("SELECT DISTINCT IDPROFILO, PROFILO, MARCAAUTO, FRONTALE, BARRA, DIVISIONI, "
                          "IDCATEGORIACAT, POSIZIONE, ORDINE, CATEGORIACAT");
}
QString testaAuto()
{
    return primaParteAuto() + lingua() + QStringLiteral(", ORDINEF, JPGPROFILO FROM QRICERCA WHERE ");
}
// Unlike the other two heads it already carries a condition, so whatever is appended must begin
// with AND.
QString testaTransponder()
{
    return primaParteAuto() + lingua()
           + QStringLiteral(", ORDINEF, JPGPROFILO FROM QRICERCA WHERE (IDTRANSPONDER <> 1) ");
}
} // namespace

// Category 9 goes with MARCA, while the car categories of guidaAutoQuerySQL2 need MARCAAUTO; that
// is why this guide takes two queries.
QString guidaAutoQuerySQL() { return testaMarca() + QStringLiteral("(IDCATEGORIACAT = 9)"); }

QString guidaAutoQuerySQL2()
{
    return testaAuto() + QStringLiteral("((IDCATEGORIACAT = 2) OR (IDCATEGORIACAT = 7) OR (IDCATEGORIACAT = 8))");
}

// Excludes 9 as well as 2, 7 and 8, the categories that the two car guide queries take. Between
// the three queries each non-Null category is covered once.
QString guidaCilindroQuerySQL()
{
    return testaMarca()
           + QStringLiteral("((IDCATEGORIACAT <> 2) AND (IDCATEGORIACAT <> 7) AND (IDCATEGORIACAT <> 8) AND "
                            "(IDCATEGORIACAT <> 9))");
}

// The parentheses around the OR group matter: AND binds tighter, so without them rows of
// categories 7 and 8 would pass whatever their IDTRANSPONDER.
QString guidaTransponderQuerySQL_Trans()
{
    return testaTransponder()
           + QStringLiteral("AND ((IDCATEGORIACAT = 2) OR (IDCATEGORIACAT = 7) OR (IDCATEGORIACAT = 8))");
}

// GR_CHIAVE and DUPLICATRICE follow their order numbers in the sort to break ties, so that rows of
// one group stay together even when two groups share a number.
QString accessoriSQL()
{
    return QStringLiteral("SELECT * FROM QGuidaVedozedadaa WHERE ((FILTRO = 'T') OR (FILTRO = 'G')) ORDER BY "
                          "ORDINE_CAT_ST_OPZ, ORDINE_GR_CHIAVE, GR_CHIAVE, ORDINE_KIT_OPZ, IDKIT_OPZ, "
                          "ORDINE_DUPLICATRICE, DUPLICATRICE");
}

} // namespace consegne

// --- The window ------------------------------------------------------------------------

Principale::Principale(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Principale"));
    g_istanza = this;
    setWindowIcon(grafica::iconaProgramma());

    m_area = new AreaClient(this);
    setCentralWidget(m_area);
    finestre::impostaAreaClient(m_area);
    // The stored function captures this window, which is why the destructor has to take it back.
    finestre::impostaSelettore([this](const QString& nome) { MostraFinestra(nome); });

    // With a null `sotto` the action goes directly on the menu bar and acts as a command without a
    // menu. The handlers take no argument; Qt drops the checked flag that `triggered` sends.
    auto voce = [this](QMenu* sotto, const char* nome, void (Principale::*gestore)()) {
        auto* a = new QAction(this);
        a->setObjectName(QString::fromLatin1(nome));
        if (sotto)
            sotto->addAction(a);
        else
            menuBar()->addAction(a);
        connect(a, &QAction::triggered, this, gestore);
        return a;
    };
    auto menu = [this](const char* nome) {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(nome));
        menuBar()->addMenu(m);
        return m;
    };

    // Entries appear in the order they are created, so moving one of these lines moves the command
    // on screen.
    MRicerca = menu("MRicerca");
    MRicercaArticoli = voce(MRicerca, "MRicercaArticoli", &Principale::MRicercaArticoli_Click);
    MRicercaAccessori = voce(MRicerca, "MRicercaAccessori", &Principale::MRicercaAccessori_Click);
    MStampe = menu("MStampe");
    MCatCompleto = voce(MStampe, "MCatCompleto", &Principale::MCatCompleto_Click);
    MSelStampa = voce(MStampe, "MSelStampa", &Principale::MSelStampa_Click);
    MGenera = voce(MStampe, "MGenera", &Principale::MGenera_Click);
    MPaese = voce(MStampe, "MPaese", &Principale::MPaese_Click);
    MGuidaTransponder = voce(MStampe, "MGuidaTransponder", &Principale::MGuidaTransponder_Click);
    MGuidaAuto = voce(MStampe, "MGuidaAuto", &Principale::MGuidaAuto_Click);
    MGuidaCilindro = voce(MStampe, "MGuidaCilindro", &Principale::MGuidaCilindro_Click);
    MStampaAccessori = voce(MStampe, "MStampaAccessori", &Principale::MStampaAccessori_Click);
    MStampaDuplicatrice = voce(MStampe, "MStampaDuplicatrice", &Principale::MStampaDuplicatrice_Click);
    MListaPers = voce(nullptr, "MListaPers", &Principale::MListaPers_Click);
    MAggiornamento = voce(nullptr, "MAggiornamento", &Principale::MAggiornamento_Click);
    MOpzioni = menu("MOpzioni");
    MConnessione = voce(MOpzioni, "MConnessione", &Principale::MConnessione_Click);
    MMarchio = voce(MOpzioni, "MMarchio", &Principale::MMarchio_Click);
    MInfo = voce(nullptr, "MInfo", &Principale::MInfo_Click);
    MUscita = voce(nullptr, "MUscita", &Principale::MUscita_Click);
    MHelp = voce(nullptr, "MHelp", &Principale::MHelp_Click);
    MHelp->setText(QStringLiteral("?"));

    // The size rule fixes the outer size; the frame is only known once shown.
    setFixedSize(twips::px(LarghezzaTwips), twips::px(AltezzaTwips));
    // Lines up the window's midpoint with that of the usable desktop, which leaves out areas such
    // as a taskbar.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());

    // Must come last: it sets texts and enabled states on the menus and actions created above,
    // which are null until then.
    MDIForm_Load();
}

Principale::~Principale()
{
    // Clears the pointer only if it still refers to this object, so that destroying an older
    // window does not lose a newer one.
    if (g_istanza == this)
        g_istanza = nullptr;
    finestre::impostaSelettore(nullptr);
}

Principale* Principale::istanza() { return g_istanza; }

void Principale::Didascalie()
{
    // The version is read when the captions are set, so the application must have been given it
    // before this window is built; otherwise the title shows 0.0.0.
    const QString versione = QCoreApplication::applicationVersion();
    setWindowTitle(QStringLiteral(" VOSTREL - Ver. ") + (versione.isEmpty() ? QStringLiteral("0.0.0") : versione));
    MRicerca->setTitle(TestoRisorsa(41));
    MRicercaArticoli->setText(TestoRisorsa(109));
    MRicercaAccessori->setText(TestoRisorsa(110));
    MStampe->setTitle(TestoRisorsa(88));
    MCatCompleto->setText(TestoRisorsa(42));
    MSelStampa->setText(TestoRisorsa(87));
    MGenera->setText(TestoRisorsa(43));
    MPaese->setText(TestoRisorsa(44));
    MGuidaTransponder->setText(TestoRisorsa(102));
    MGuidaAuto->setText(TestoRisorsa(127));
    MStampaAccessori->setText(TestoRisorsa(111));
    MStampaDuplicatrice->setText(TestoRisorsa(112));
    MListaPers->setText(TestoRisorsa(45));
    MAggiornamento->setText(TestoRisorsa(46));
    MOpzioni->setTitle(TestoRisorsa(47));
    MConnessione->setText(TestoRisorsa(48));
    MMarchio->setText(TestoRisorsa(49));
    MInfo->setText(TestoRisorsa(50));
    MUscita->setText(TestoRisorsa(51));
    MGuidaCilindro->setText(TestoRisorsa(131));
}

void Principale::MDIForm_Load()
{
    Didascalie();

    // The accessory commands follow the content of the accessory query; when the query
    // cannot be run they stay enabled. One row says it: the query's whole result may be
    // more than memory holds.
    bool accessori = true;
    // A missing catalogue or a failed query leaves `accessori` true; only a query that runs and
    // finds no row turns it false.
    if (dbCatalogo) {
        // Nobody waits for it: bounded in steps too (a count over a join without a
        // condition would keep the window from ever showing).
        const db::UnattendedStatements nonAttesa;
        // `nonAttesa` is declared before this statement so that it is alive while the query runs;
        // it ends with the enclosing block.
        if (const db::Esito<bool> righe = db::hasRows(*dbCatalogo, QStringLiteral("SELECT * FROM QRicercaAccessori"));
            righe.ok())
            accessori = righe.value();
    }
    MRicercaAccessori->setEnabled(accessori);
    MStampaDuplicatrice->setEnabled(accessori);
    MStampaAccessori->setEnabled(accessori);

    // Nothing enables "Voir le catalogue" again during the run.
    if (!QFileInfo(files::below(QStringLiteral("\\STAMPE\\CatalogoZT.PDF"))).isFile())
        MCatCompleto->setEnabled(false);
}

// --- Size rule ---------------------------------------------------------------------------

void Principale::RegolaDimensioni()
{
    // Clears just these two flags and keeps the others, such as minimized. Changing the state can
    // bring control back here through changeEvent, but the flags are then gone and the branch is
    // not taken again.
    if (isMaximized() || isFullScreen()) {
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
    }
    // A minimized window has no useful size to correct; restoring it is a state change, which runs
    // the rule again.
    if (isMinimized())
        return;
    // The outer size includes the frame the desktop draws around the window.
    const QSize cornice = frameGeometry().size() - geometry().size();
    const QSize esterno(twips::px(LarghezzaTwips), twips::px(AltezzaTwips));
    // setFixedSize works on the client size, so the frame is taken off: an outer size of 800 x 600
    // with a 16 x 39 frame would leave 784 x 561. Before the window is shown the frame counts as
    // zero.
    const QSize voluto = esterno - (isVisible() ? cornice : QSize(0, 0));
    // Resizing can raise events that lead back here, and this test ends that loop once the size is
    // right. The limits are compared too, because a correct size with loose limits would still let
    // the user resize the window.
    if (size() != voluto || minimumSize() != voluto || maximumSize() != voluto)
        setFixedSize(voluto);
}

void Principale::changeEvent(QEvent* e)
{
    // The base class handles the event first, so the rule sees the window in its new state.
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange)
        RegolaDimensioni();
}

void Principale::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    RegolaDimensioni();
}

void Principale::moveEvent(QMoveEvent* e)
{
    QMainWindow::moveEvent(e);
    // Checking on moves picks up a frame size that has become known or has changed since the last
    // check; when nothing differs the call has no effect.
    RegolaDimensioni();
}

void Principale::closeEvent(QCloseEvent* e)
{
    // Closing the main window ends the process at once.
    e->accept();
    // MUscita_Click ends through the same call, so both ways out behave alike.
    seams::uscita().termina(0);
}

// --- Window switcher ---------------------------------------------------------------------

void Principale::MostraFinestra(const QString& nome)
{
    // Everything is hidden before the name is looked up, so an unknown name, or a window that
    // cannot be obtained, leaves the client area empty.
    for (const char* f : kFiglie)
        finestre::nascondiFiglia(f);
    for (const char* f : kFiglie) {
        if (nome == QLatin1String(f)) {
            ChildWindow* w = finestre::figlia(nome);
            if (!w)
                return;
            // Each showing puts the window back in the top left corner, wherever it was before.
            w->move(0, 0);
            w->show();
            w->raise();
            w->activate();
            return;
        }
    }
}

void Principale::NascondiRicerche() { finestre::nascondiRicerche(); }

void Principale::MRicercaArticoli_Click() { MostraFinestra(QString::fromLatin1(finestre::Ricerca)); }
void Principale::MRicercaAccessori_Click() { MostraFinestra(QString::fromLatin1(finestre::RicercaAccessori)); }
void Principale::MSelStampa_Click() { MostraFinestra(QString::fromLatin1(finestre::RicercaStampa)); }
void Principale::MListaPers_Click() { MostraFinestra(QString::fromLatin1(finestre::ListaPers)); }

// --- PDF commands --------------------------------------------------------------------------

void Principale::MCatCompleto_Click()
{
    // The stored path only decides whether to show the message; the program started below is the
    // one found by the fresh lookup. If that finds nothing, the command ends without a message
    // from here.
    if (PercorsoAcrobat.isEmpty()) {
        seams::messaggi().messaggio(23);
        return;
    }
    // The reader is looked up again at this moment.
    const QString lettore = LeggiPercorsoAcrobat();
    if (lettore.isEmpty())
        return;
    seams::avviatore().avviaProgramma(lettore, {files::below(QStringLiteral("\\STAMPE\\CatalogoZT.PDF"))});
}

void Principale::MHelp_Click()
{
    if (PercorsoAcrobat.isEmpty()) {
        seams::messaggi().messaggio(23);
        return;
    }
    // Uses the stored path as it is, without the new lookup made by MCatCompleto_Click.
    seams::avviatore().avviaProgramma(PercorsoAcrobat, {files::below(QStringLiteral("Help.PDF"))});
}

bool Principale::ControlliPrimaDelPdf(const QString& documento)
{
    // The question comes before anything changes, so a user who cancels keeps the search windows
    // as they were.
    if (seams::messaggi().domanda(24, seams::Pulsanti::OkAnnulla) != seams::Risposta::Ok)
        return false;
    // Happens before the document check, so the search windows are gone even when that check then
    // stops the command.
    NascondiRicerche();
    return controllipdf::documentoEliminatoELettore(files::below(documento), PercorsoAcrobat);
}

void Principale::GuidaAGenera(bool soloTransponder, const QString& q1, const QString& q2, const QString& qTrans,
                              qint16 tipo)
{
    GeneraBase* g = finestre::genera();
    if (!g)
        return;
    // Every field is written on each call, empty texts included, so a form that has been used
    // before keeps nothing from an earlier guide. OpenForm comes last because the form needs these
    // values to start.
    g->SoloTransponder = soloTransponder;
    g->QuerySQL = q1;
    g->QuerySQL2 = q2;
    g->QuerySQL_Trans = qTrans;
    // Must stay the same file that the three guide commands pass to ControlliPrimaDelPdf, or the
    // check would be made on a different document from the one generated.
    g->NomePDF = QStringLiteral("RicercaZT.PDF");
    g->OpenForm(tipo);
}

void Principale::MGenera_Click()
{
    // The search windows stay until the generation really starts (it hides them then):
    // a user who cancels the print-layout dialog keeps the search.
    FrmComparativi2Base* c = finestre::comparativi2();
    if (!c)
        return;
    c->Carb = 0;
    c->QuerySQL = consegne::catalogoQuerySQL();
    c->QuerySQL2 = consegne::catalogoQuerySQL2();
    c->QuerySQL_Trans = consegne::catalogoQuerySQL_Trans();
    // The same file name that MCatCompleto_Click opens; change both together.
    c->NomePDF = QStringLiteral("CatalogoZT.PDF");
    c->Activate();
}

void Principale::MGuidaAuto_Click()
{
    if (!ControlliPrimaDelPdf(QStringLiteral("\\STAMPE\\RicercaZT.PDF")))
        return;
    // Both brand queries are filled and the transponder query is left empty.
    GuidaAGenera(false, consegne::guidaAutoQuerySQL(), consegne::guidaAutoQuerySQL2(), QString(), 0);
}

void Principale::MGuidaCilindro_Click()
{
    if (!ControlliPrimaDelPdf(QStringLiteral("\\STAMPE\\RicercaZT.PDF")))
        return;
    // One query is enough here, since the cylinder guide leaves out the car categories; it is also
    // the only guide opened with type 2.
    GuidaAGenera(false, consegne::guidaCilindroQuerySQL(), QString(), QString(), 2);
}

void Principale::MGuidaTransponder_Click()
{
    if (!ControlliPrimaDelPdf(QStringLiteral("\\STAMPE\\RicercaZT.PDF")))
        return;
    // The reverse of the other two guides: only the transponder query is filled, and the flag says
    // so.
    GuidaAGenera(true, QString(), QString(), consegne::guidaTransponderQuerySQL_Trans(), 0);
}

void Principale::MStampaAccessori_Click()
{
    if (!ControlliPrimaDelPdf(QStringLiteral("\\STAMPE\\VedozedadaG.pdf")))
        return;
    FrmStampaAccessoriBase* s = finestre::stampaAccessori();
    if (!s)
        return;
    // The fields are set before the dialog opens.
    s->SQL = consegne::accessoriSQL();
    s->CatalogueType = 0;
    s->mostraModale();
}

// --- Dialogs --------------------------------------------------------------------------------

namespace {
// Does nothing when no dialog can be obtained for the name, so the commands below need no check of
// their own.
void mostraModale(const char* nome)
{
    if (FinestraModale* f = finestre::modale(QString::fromLatin1(nome)))
        f->mostraModale();
}
} // namespace

void Principale::MStampaDuplicatrice_Click() { mostraModale(finestre::ScDuplicatrice); }

void Principale::MPaese_Click()
{
    // The searches are hidden before the dialog opens, and nothing here brings them back if the
    // user cancels it.
    NascondiRicerche();
    mostraModale(finestre::StampaPaese);
}

void Principale::MAggiornamento_Click()
{
    // The synchronisation opens directly only when both login fields can be read and
    // hold a value; anything else (no settings row, a field missing, Null or empty)
    // asks for the login first.
    bool credenziali = false;
    // The order of the tests matters: the recordset must exist, be open and stand on a row, and
    // both fields must be present, before any value is read.
    if (rsOpzioni && rsOpzioni->isOpen() && !rsOpzioni->bof() && !rsOpzioni->eof()
        && rsOpzioni->fieldIndex(QStringLiteral("UID")) >= 0 && rsOpzioni->fieldIndex(QStringLiteral("PWD")) >= 0) {
        const QVariant uid = rsOpzioni->value(QStringLiteral("UID"));
        const QVariant pwd = rsOpzioni->value(QStringLiteral("PWD"));
        credenziali = !uid.isNull() && !pwd.isNull() && !uid.toString().isEmpty() && !pwd.toString().isEmpty();
    }
    // With a UID present but an empty PWD, for example, `credenziali` stays false and the login
    // dialog opens.
    mostraModale(credenziali ? finestre::Sincronia : finestre::PSW);
}

void Principale::MConnessione_Click() { mostraModale(finestre::OpzioniConn); }
void Principale::MMarchio_Click() { mostraModale(finestre::Opzioni01); }
void Principale::MInfo_Click() { mostraModale(finestre::Info); }
void Principale::MUscita_Click() { seams::uscita().termina(0); }

#include "generator/generazione.h"
#include "generator/traccia.h"

#include "core/aparte.h"
#include "core/controllipdf.h"
#include "core/modulomain.h"
#include "core/seams.h"
#include "core/testi.h"
#include "platform/files.h"

#include <QDir>

#include <algorithm>
#include <limits>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace generator {

namespace {

// The page of every key-blank PDF: 195 x 280 mm at 5.9 units per mm is 1150.5 x 1652
// units; the kit takes whole pixels (1150.5 rounded half to even) at 150 per inch.
constexpr int kPaginaLarga = 1150;
constexpr int kPaginaAlta = 1652;
constexpr int kPuntiPerPollice = 150;

} // namespace

Generazione::Generazione(std::unique_ptr<pdfkit::PdfKit> kit) : kit_(kit ? std::move(kit) : pdfkit::makeHaruPdfKit())
{
    Gruppi.resize(kMaxGruppi + 2);
    RighePagina.resize(kMaxPagine + 1);
}

Generazione::~Generazione() = default;

void Generazione::impostaKit(std::unique_ptr<pdfkit::PdfKit> kit)
{
    if (kit)
        kit_ = std::move(kit);
}

void Generazione::impostaAvanzamento(Avanzamento* a) { avanzamento_ = a ? a : &muto_; }

void Generazione::ImpostaColonne(bool codice, const QStringList& ditte)
{
    for (int k = 1; k <= 3; ++k)
        Colonne[k].Nome.clear();
    int k = 1;
    if (codice)
        Colonne[k++].Nome = QStringLiteral("CODE");
    for (const QString& ditta : ditte) {
        if (k > 3)
            break; // the side column has room for three columns
        Colonne[k++].Nome = ditta;
    }
}

QString Generazione::PercorsoDocumento() const
{
    return files::fileIn(files::below(QStringLiteral("\\STAMPE\\")), NomePDF);
}

void Generazione::AzzeraConsegna()
{
    // A caller sets the hand-off before every run; what it leaves unset must not
    // carry the previous print's rows into the next one.
    SoloTransponder = false;
    QuerySQL.clear();
    QuerySQL2.clear();
    QuerySQL_Trans.clear();
}

void Generazione::GeneraDocumento()
{
    TrattieniPocaMemoria();
    Guasto = guasti::PrimoGuasto();
    CategorieEscluse.clear();
    RigheNonCopiate = 0;
    // From here to the run's end the earlier document, deleted by the caller, is kept
    // for this run: put back if the run fails or the program is ended half-way.
    controllipdf::iniziaScrittura(PercorsoDocumento());

    // The run's own connection empties the index table now (it is filled after the
    // pages are drawn): opened, used and closed on a thread of its own while the window's
    // events run, as opening and closing a connection hold a thread still for a while on a
    // large catalogue. A catalogue that cannot be opened or written is a fault of the run:
    // it writes no document and says why.
    bool catalogoAperto = false; // the run could open the catalogue
    {
        guasti::PrimoGuasto guasto;
        AParte(*this, [&guasto, &catalogoAperto, percorso = PercorsoDB] {
            auto aperto = db::Database::open(percorso);
            if (!aperto.ok()) {
                guasto.nota(false, aperto.fault());
                return;
            }
            catalogoAperto = true;
            const std::unique_ptr<db::Database> connessione = std::move(aperto).value();
            // The statement runs before its fault is read (the order of a call's arguments is not).
            const bool svuotato = connessione->execute(QStringLiteral("DELETE FROM INDICE"));
            guasto.nota(svuotato, connessione->lastFault());
        });
        if (guasto.presente())
            Guasto.nota(false, guasto.guasto());
    }
    if (Guasto.presente()) {
        // The catalogue is busy or unreadable: no document is begun, the earlier one
        // stays, and the rest of the run would only wait for the file again.
        controllipdf::ripristinaDocumento(PercorsoDocumento());
        Guasto.segnala(PercorsoDB);
        AzzeraConsegna();
        return;
    }

    pdfkit::PdfKit& kit = PDF();
    kit.setPAGE_PDFWidth(kPaginaLarga);
    kit.setPAGE_PDFHeight(kPaginaAlta);
    kit.setPAGE_PDFXRes(kPuntiPerPollice);
    kit.setPAGE_PDFYRes(kPuntiPerPollice);

    // Our kit loads no code: the old engine library's path below the program folder is
    // never named.
    const QString percorso = PercorsoDocumento();
    if (!kit.StartEngine(QString()) || percorso.isEmpty() || !kit.BeginDoc(percorso, 0)) {
        controllipdf::ripristinaDocumento(percorso);
        AzzeraConsegna();
        return;
    }

    NumPagina = 1;
    PaginaPerCategoria = true;
    ImmaginiRegistrate = false;
    Comparativi.reset();
    // The earlier run's car guide holds a row for every model of the catalogue: freeing
    // it held the window's thread still for about a tenth of a second (12,000 profiles),
    // so it is freed on a thread of its own while the window's events run.
    if (GuidaAuto) {
        std::shared_ptr<DatiGuidaAuto> vecchia = std::move(GuidaAuto);
        AParte(*this, [&vecchia] { vecchia.reset(); });
    }
    Barre.reset();

    const bool soloTransponder = SoloTransponder;
    bool conRighe = false;
    if (!soloTransponder) {
        conRighe = stadi.PreparaDatiCatalogo(*this);
    } else {
        PaginaPerCategoria = false;
        // The data stage reads the transponder rows alone.
        QuerySQL.clear();
        QuerySQL2 = QuerySQL_Trans;
        stadi.StampaCopertineCategoria(*this, QStringLiteral("0"));
        // The guide's catalogue pages begin on an even (left-hand) page.
        if (NumPagina % 2 != 0) {
            kit.StartPageEx(kPaginaLarga, kPaginaAlta, 0);
            kit.EndPage();
            ++NumPagina;
        }
        conRighe = stadi.PreparaDatiCatalogo(*this);
    }

    if (Guasto.presente()) {
        // The rows could not be read or written: no document rather than an empty or
        // partial one, and an earlier document of the name stays.
        abbandona();
        return;
    }

    if (conRighe) {
        int righe = 0;
        if (rsRisRicerca && !rsRisRicerca->eof()) {
            rsRisRicerca->moveLast();
            righe = rsRisRicerca->recordCount();
            rsRisRicerca->moveFirst();
        }
        PB1().impostaMassimo(righe);
        PB1().impostaValore(0);
        PB1().impostaMessaggio(TestoRisorsa(9));

        stadi.GeneraPagineCatalogo(*this, NumPagina, !soloTransponder);
        // What the pages looked up (the car guide, the side and comparison columns) is of
        // no use to the index and the save, while the document is at its largest.
        Comparativi.reset();
        GuidaAuto.reset();
        Barre.reset();
        if (catalogoAperto) {
            // Thousands of pages' profiles: on a connection and a thread of their own
            // while the window's events run (no transaction of the run is open now).
            const bool aperta = LeggiAParte(*this, [](db::Database& db, guasti::PrimoGuasto& guasto) {
                const bool aggiornato = db.execute(QStringLiteral("QAggProf_Indice"));
                guasto.nota(aggiornato, db.lastFault());
            });
            if (!aperta)
                qCInfo(lcGenerator) << "the index table not filled: the catalogue could not be opened";
        }
        stadi.GeneraIndice(*this);
        if (Guasto.presente()) {
            abbandona();
            return;
        }
        // Only a document that was written is opened: an older file of the same name
        // must never be shown in its place.
        if (salva(kit)) {
            // Removing the earlier document (tens of megabytes) and starting the reader (a
            // fork of this process) take a tenth of a second: on a thread, the events running.
            AParte(*this, [&percorso] { controllipdf::scartaPrecedenteEApri(percorso); });
        } else {
            documentoNonScritto(percorso);
        }
    } else {
        // Nothing to print: the file is finished but neither opened nor reported.
        if (salva(kit))
            controllipdf::scartaPrecedente(percorso);
        else
            documentoNonScritto(percorso);
    }

    // What the run passed over, said once at its end.
    if (!CategorieEscluse.isEmpty())
        seams::messaggi().avviso(1005, {QStringLiteral("|1"), CategorieEscluse.join(QStringLiteral(", "))},
                                 seams::Icona::Attenzione);
    if (RigheNonCopiate > 0)
        seams::messaggi().avviso(1007, {QStringLiteral("|1"), RigheNonCopiate}, seams::Icona::Attenzione);

    AzzeraConsegna();
}

bool Generazione::salva(pdfkit::PdfKit& kit)
{
    // Writing and syncing a document of hundreds of pages and pictures takes a second:
    // the window's events run meanwhile, and the kit is touched by nothing else.
    bool scritto = false;
    AParte(*this, [&kit, &scritto] { scritto = kit.EndDoc(); });
    return scritto;
}

void Generazione::documentoNonScritto(const QString& percorso)
{
    // A full disk or a folder that refuses the file: the earlier document stays.
    controllipdf::ripristinaDocumento(percorso);
    seams::messaggi().avviso(1008, {QStringLiteral("|1"), QDir::toNativeSeparators(percorso)}, seams::Icona::Errore);
}

void Generazione::abbandona()
{
    PDF().AbandonDoc();
    controllipdf::ripristinaDocumento(PercorsoDocumento());
    Guasto.segnala(PercorsoDB);
    AzzeraConsegna();
}

std::unique_ptr<db::Recordset> ApriLettura(Generazione& g, const QString& sql)
{
    return ApriLettura(*g.dbGenera, g.Guasto, sql);
}

std::unique_ptr<db::Recordset> ApriLettura(db::Database& db, guasti::PrimoGuasto& guasto, const QString& sql)
{
    auto rs = db.openRecordset(sql, db::dbOpenSnapshot);
    if (!rs)
        guasto.nota(false, db.lastFault());
    return rs;
}

void AParte(Generazione& g, const std::function<void()>& lavoro)
{
    aparte::esegui(lavoro, [&g] { g.PB1().eventi(); });
}

void TrattieniPocaMemoria()
{
#if defined(__GLIBC__)
    // Every thread allocates from the process's one arena. The C library would give each
    // thread an arena of its own, and what a reading thread allocates (its connection's
    // pages, the rows it hands over) is freed there, often by the window's thread, which
    // never allocates there: the arena kept it for the rest of the run, megabytes per
    // reading thread. Threads that allocate at the same moment take turns here.
    // Set once, before a thread starts: it bounds the arenas the library makes from then
    // on, and threads share the ones made before it.
    // NOLINTNEXTLINE(concurrency-mt-unsafe)
    static const bool fissato = ::mallopt(M_ARENA_MAX, 1) == 1;
    (void)fissato;
#endif
}


bool LeggiAParte(Generazione& g, const std::function<void(db::Database&, guasti::PrimoGuasto&)>& lettura)
{
    guasti::PrimoGuasto guasto;
    bool aperta = false;
    // The file the stages read: the run's catalogue.
    const QString percorso = g.dbGenera ? g.dbGenera->path() : PercorsoDB;
    AParte(g, [&guasto, &aperta, &lettura, &percorso] {
        auto aperto = db::Database::open(percorso);
        if (!aperto.ok()) {
            guasto.nota(false, aperto.fault());
            return;
        }
        aperta = true;
        std::unique_ptr<db::Database> connessione = std::move(aperto).value();
        lettura(*connessione, guasto);
    });
    if (guasto.presente())
        g.Guasto.nota(false, guasto.guasto());
    return aperta;
}

void ContaRecord(Generazione& g)
{
    if (!g.dbGenera)
        return;
    auto rs = ApriLettura(g, QStringLiteral("SELECT DISTINCT FRONTALE, MARCA, IDCATEGORIACAT FROM RISRICERCA "
                                            "WHERE (IDDITTA <> 14) ORDER BY FRONTALE"));
    if (!rs)
        return;
    if (!rs->eof())
        rs->moveLast();
    g.TotGruppi = qint16(std::min(rs->recordCount(), int(std::numeric_limits<qint16>::max())));
}

} // namespace generator

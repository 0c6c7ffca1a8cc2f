// The work table and the layout of a generation run: the print rows copied into
// RISRICERCA, the pictures measured, the ordered rows cut into blocks, each block
// arranged, and the blocks paginated and placed.
//
// The print rows are read first, on a thread of their own with a connection of its own,
// while the window's events run. The layout itself is plain arithmetic (blocchi.h,
// impaginazione.h): the ordered rows are read once into memory, laid out there, and
// every row is written back once with all its layout columns. The writing runs in one
// transaction on the stage's connection; it is committed before the stage returns,
// because the run fills the index through a connection of its own.

#include "generator/blocchi.h"
#include "generator/dimensioni.h"
#include "generator/generazione.h"
#include "generator/impaginazione.h"
#include "generator/traccia.h"

#include "core/guasti.h"
#include "core/modulomain.h"
#include "core/righelette.h"
#include "core/testi.h"
#include "platform/files.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <mutex>
#include <thread>

namespace generator {

namespace {

// The printed rows in print order. A category needs 1 to 3 rows of blocks per page
// (DIVISIONE): with any other value its rows would have no row height to be drawn
// in, so they stay in the work table without sizes, block or page, like the rows of
// categories 0 and 6 and of firm 14, and the run goes on with the others.
#define VO_FILTRO_ORDINATE                                                                                             \
    "WHERE (IDCATEGORIACAT > 0) AND (IDCATEGORIACAT <> 6) AND (IDDITTA <> 14) AND (DIVISIONE >= 1) "                   \
    "AND (DIVISIONE <= 3)"
// The row key last: rows alike in every other key keep one order from read to read.
const char* const kOrdinate = "SELECT * FROM RISRICERCA " VO_FILTRO_ORDINATE
                              " ORDER BY ORDINE, IDCATEGORIACAT, MARCA, ORDINEF, FRONTALE, PROFILO, IDRISRICERCA";

// One ordered row as the layout sees it.
struct RigaLavoro {
    int categoria = 0;
    int divisione = 0;
    int posizione = 0;
    qint64 frontale = 0;
    QString marca;
    QString jpgProfilo;
    int DIMFH = 0, DIMFW = 0, DIMPH = 0, DIMPW = 0;
    PosizioneRiga pos;
    size_t blocco = 0;
};

// The rows of the print queries, read on a thread of its own with a connection of its
// own (opened, used and closed there; only the values read come back), while the
// window's events run: the print queries join much of the catalogue, and thousands of
// their rows read in one call on the window's thread would hold it still for a second.
// Read before the work table's transaction begins, so that the reading never waits for
// this run's own writes. A query that cannot be run gives no rows; a fault of the file
// is the run's.
std::array<std::unique_ptr<RigheLette>, 2> leggiSorgenti(Generazione& g, const std::array<QString, 2>& sql)
{
    std::array<std::unique_ptr<RigheLette>, 2> righe;
    std::array<db::Fault, 2> guasti;
    AParte(g, [&righe, &guasti, &sql, percorso = PercorsoDB] {
        auto aperto = db::Database::open(percorso);
        const db::Fault guastoApertura = aperto.fault();
        std::unique_ptr<db::Database> connessione = aperto.ok() ? std::move(aperto).value() : nullptr;
        for (size_t k = 0; k < sql.size(); ++k) {
            if (sql[k].isEmpty())
                continue;
            if (!connessione) {
                guasti[k] = guastoApertura;
                continue;
            }
            auto lette = RigheLette::leggi(*connessione, sql[k]);
            if (lette.ok())
                righe[k] = std::move(lette).value();
            else
                guasti[k] = lette.fault();
        }
    });
    for (size_t k = 0; k < sql.size(); ++k)
        if (!righe[k] && !sql[k].isEmpty()) {
            qCInfo(lcGenerator) << "a print query not read:" << guasti[k];
            g.Guasto.nota(false, guasti[k]);
        }
    return righe;
}

// The categories of the printed rows that the ordered rows leave out because they
// cannot be laid out (no number of block rows from 1 to 3, or no valid id), as
// "name (id)". Categories 0 and 6 and firm 14 are left out on purpose and not named.
QStringList categorieEscluse(Generazione& g)
{
    QStringList escluse;
    auto rs = ApriLettura(g,
                          QStringLiteral(
                              "SELECT DISTINCT IDCATEGORIACAT, CATEGORIACAT FROM RISRICERCA WHERE (IDDITTA <> 14) AND "
                              "((IDCATEGORIACAT IS NULL) OR (IDCATEGORIACAT < 0) OR ((IDCATEGORIACAT > 0) AND "
                              "(IDCATEGORIACAT <> 6) AND ((DIVISIONE IS NULL) OR (DIVISIONE < 1) OR (DIVISIONE > 3)))) "
                              "ORDER BY IDCATEGORIACAT"));
    for (; rs && !rs->eof(); rs->moveNext()) {
        const QVariant id = rs->value(0);
        escluse << QStringLiteral("%1 (%2)").arg(rs->value(1).toString().trimmed(),
                                                 id.isNull() ? QStringLiteral("-") : id.toString());
    }
    return escluse;
}

// Appends every row of one print query to the work table. `colonnaMarca` is MARCA for
// the rows by lock brand, MARCAAUTO for the rows by car make, whose rows without a
// make are passed over.
void copia(Generazione& g, db::Recordset* lavoro, RigheLette* sorgente, const QString& colonnaMarca,
           bool saltaSenzaMarca)
{
    if (!sorgente)
        return;
    const QString categoria = QStringLiteral("CATEGORIACAT") + QLatin1String(CodiceLingua);
    // The columns by position, looked up once: (work-table column, print-query column).
    const std::pair<const char*, QString> nomi[] = {
        {"IDPROFILO", QStringLiteral("IDPROFILO")},
        {"IDCATEGORIACAT", QStringLiteral("IDCATEGORIACAT")},
        {"CATEGORIACAT", categoria},
        {"PROFILO", QStringLiteral("PROFILO")},
        {"FRONTALE", QStringLiteral("FRONTALE")},
        {"BARRA", QStringLiteral("BARRA")},
        {"DIVISIONE", QStringLiteral("DIVISIONI")},
        {"POSIZIONE", QStringLiteral("POSIZIONE")},
        {"ORDINE", QStringLiteral("ORDINE")},
        {"ORDINEF", QStringLiteral("ORDINEF")},
        {"JPGPROFILO", QStringLiteral("JPGPROFILO")},
        {"MARCA", colonnaMarca},
    };
    constexpr size_t n = std::size(nomi);
    int da[n], a[n], misura[n];
    const std::optional<db::TableDef> tabella = g.dbGenera ? g.dbGenera->tableDef(QStringLiteral("RISRICERCA"))
                                                           : std::nullopt;
    for (size_t k = 0; k < n; ++k) {
        da[k] = sorgente->fieldIndex(nomi[k].second);
        a[k] = lavoro ? lavoro->fieldIndex(QString::fromLatin1(nomi[k].first)) : -1;
        // A text longer than its work-table field is cut to the field's size: the
        // row is printed with it rather than lost.
        const db::FieldDef* campo = tabella ? tabella->field(QString::fromLatin1(nomi[k].first)) : nullptr;
        misura[k] = campo && campo->type == db::dbText ? (campo->size > 0 ? campo->size : 255) : 0;
    }
    const int iMarca = da[n - 1];
    for (; !sorgente->eof(); sorgente->moveNext()) {
        const QVariant marca = iMarca >= 0 ? sorgente->value(iMarca) : QVariant();
        const bool salta = saltaSenzaMarca && (marca.isNull() || marca.toString().isEmpty());
        if (salta)
            qCInfo(lcGenerator) << "a row skipped: no brand";
        if (!salta && lavoro && lavoro->addNew()) {
            for (size_t k = 0; k < n; ++k) {
                if (a[k] < 0)
                    continue;
                QVariant v = da[k] >= 0 ? sorgente->value(da[k]) : QVariant();
                if (misura[k] > 0 && v.typeId() == QMetaType::QString && v.toString().size() > misura[k])
                    v = v.toString().left(misura[k]);
                lavoro->setValue(a[k], v);
            }
            // A row still refused is passed over alone and counted; a fault of the
            // file ends the run.
            if (!lavoro->update()) {
                qCInfo(lcGenerator) << "a row not copied to the work table:" << lavoro->lastError();
                if (!g.Guasto.nota(false, lavoro->lastFault()) && !guasti::eGuastoDelFile(lavoro->lastFault()))
                    ++g.RigheNonCopiate;
                lavoro->cancelUpdate();
            }
        }
        g.PB1().passo();
        g.PB1().eventi();
    }
}

std::vector<RigaLavoro> leggiOrdinate(Generazione& g, db::Recordset& rs)
{
    int lette = 0;
    std::vector<RigaLavoro> righe;
    const int cCat = rs.fieldIndex(QStringLiteral("IDCATEGORIACAT"));
    const int cDiv = rs.fieldIndex(QStringLiteral("DIVISIONE"));
    const int cPos = rs.fieldIndex(QStringLiteral("POSIZIONE"));
    const int cFront = rs.fieldIndex(QStringLiteral("FRONTALE"));
    const int cMarca = rs.fieldIndex(QStringLiteral("MARCA"));
    const int cJpg = rs.fieldIndex(QStringLiteral("JPGPROFILO"));
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        RigaLavoro r;
        r.categoria = rs.value(cCat).toInt();
        r.divisione = rs.value(cDiv).toInt();
        r.posizione = rs.value(cPos).toInt();
        r.frontale = rs.value(cFront).toLongLong();
        r.marca = rs.value(cMarca).toString();
        r.jpgProfilo = rs.value(cJpg).toString();
        righe.push_back(std::move(r));
        if (++lette % 256 == 0)
            g.PB1().eventi();
    }
    return righe;
}

// The picture headers the run needs, read on several threads: after a start of the
// computer the thousands of small picture files come from the disk, and with several
// reads outstanding they arrive several times faster than one after the other. The
// reads start as soon as the print rows are known, so that they go on while the rows
// are copied into the work table; each front and profile name is read once. Names
// become paths only through the path helper: a name that is not a plain file name
// counts as a missing picture.
class Misuratore {
public:
    ~Misuratore() { ferma(); }

    // Queues every front and profile the print rows name and starts the readers. The
    // window's events run every few hundred rows.
    void avvia(Generazione& g, const std::vector<RigheLette*>& sorgenti)
    {
        int righe = 0;
        for (RigheLette* rs : sorgenti) {
            if (!rs)
                continue;
            const int cFront = rs->fieldIndex(QStringLiteral("FRONTALE"));
            const int cJpg = rs->fieldIndex(QStringLiteral("JPGPROFILO"));
            for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
                if (cFront >= 0)
                    accoda(true, QString::number(rs->value(cFront).toLongLong()));
                if (cJpg >= 0)
                    accoda(false, rs->value(cJpg).toString());
                if (++righe % 256 == 0)
                    g.PB1().eventi();
            }
            rs->moveFirst();
        }
        esiti.resize(letture.size());
        // Read before the readers start, on a thread of its own while the window's
        // events run (a folder of tens of thousands of pictures takes a while to list),
        // not on a reader thread, whose memory arena it would keep alive.
        AParte(g, [this] {
            files::readListing(cartellaFront);
            files::readListing(cartellaProfili);
        });
        const unsigned quanti = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
        for (unsigned t = 0; t < quanti && t < letture.size(); ++t)
            fili.emplace_back([this] {
                for (size_t k; (k = prossima.fetch_add(1)) < letture.size();) {
                    esiti[k] = misura(letture[k].fronte, letture[k].nome);
                    {
                        const std::lock_guard<std::mutex> lock(mutex);
                        ++fatte;
                    }
                    letta.notify_one();
                }
            });
    }

    // Waits for the readers, moving the bar by `passi` steps as they report each read
    // and letting the window's events run. A reader wakes this thread when it finishes
    // a read; the bound on one wait only keeps the window answering while a slow read
    // (a disk spinning up) is outstanding.
    void attendi(Generazione& g, size_t passi)
    {
        size_t mostrati = 0;
        const auto avanza = [&](size_t finoA) {
            for (; mostrati < finoA; ++mostrati)
                g.PB1().passo();
            g.PB1().eventi();
        };
        size_t viste = 0;
        while (viste < letture.size()) {
            {
                std::unique_lock<std::mutex> lock(mutex);
                letta.wait_for(lock, std::chrono::milliseconds(100), [&] { return fatte > viste; });
                viste = fatte;
            }
            avanza(viste * passi / letture.size());
        }
        ferma();
        avanza(passi);
    }

    // The size of a front (by number) or profile picture: as read, or read now.
    QSize dimensioni(bool fronte, const QString& nome) const
    {
        const auto& indice = fronte ? indiceFront : indiceProfili;
        const auto it = indice.constFind(nome);
        return it != indice.constEnd() ? esiti[size_t(*it)] : misura(fronte, nome);
    }

private:
    struct Lettura {
        bool fronte;
        QString nome;
    };

    void accoda(bool fronte, const QString& nome)
    {
        auto& indice = fronte ? indiceFront : indiceProfili;
        if (!indice.contains(nome)) {
            indice.insert(nome, int(letture.size()));
            letture.push_back({fronte, nome});
        }
    }
    QSize misura(bool fronte, const QString& nome) const
    {
        return DimensioniSullaPagina(
            files::fileIn(fronte ? cartellaFront : cartellaProfili, nome + QStringLiteral(".jpg")));
    }
    // Stops handing out reads and waits for the readers.
    void ferma()
    {
        prossima.store(letture.size());
        for (std::thread& f : fili)
            f.join();
        fili.clear();
    }

    const QString cartellaFront = PercorsoFront, cartellaProfili = PercorsoProfili;
    std::vector<Lettura> letture;
    QHash<QString, int> indiceFront, indiceProfili;
    std::vector<QSize> esiti;
    std::atomic<size_t> prossima{0};
    // Reads finished, told by the readers under `mutex` through `letta`.
    std::mutex mutex;
    std::condition_variable letta;
    size_t fatte = 0;
    std::vector<std::thread> fili;
};

// Picture sizes: the front picture is looked up only when the front number changes
// from one row to the next (the row before the first counts as front 0, size 0), the
// profile picture on every row. The bar moves one step per row.
void misura(Generazione& g, std::vector<RigaLavoro>& righe, Misuratore& misuratore)
{
    misuratore.attendi(g, righe.size());
    qint64 frontePrecedente = 0;
    QSize fronte(0, 0);
    for (RigaLavoro& r : righe) {
        if (r.frontale != frontePrecedente) {
            fronte = misuratore.dimensioni(true, QString::number(r.frontale));
            frontePrecedente = r.frontale;
        }
        r.DIMFH = fronte.height();
        r.DIMFW = fronte.width();
        const QSize profilo = misuratore.dimensioni(false, r.jpgProfilo);
        r.DIMPH = profilo.height();
        r.DIMPW = profilo.width();
    }
}

qint16 a16(int v)
{
    return qint16(std::clamp(v, int(std::numeric_limits<qint16>::min()), int(std::numeric_limits<qint16>::max())));
}

// Cuts the ordered rows into blocks (consecutive rows of one front number, one brand
// and one category) and arranges each block. Fills g.Gruppi (1-based, one empty
// record after the last block) and returns the blocks for the pagination.
std::vector<BloccoPagina> formaBlocchi(Generazione& g, std::vector<RigaLavoro>& righe)
{
    std::vector<BloccoPagina> blocchi;
    g.Gruppi.assign(1, Gruppo{});
    size_t i = 0;
    while (i < righe.size()) {
        const RigaLavoro& primo = righe[i];
        Gruppo gr;
        gr.PrimaRiga = qint32(i);
        gr.Marca = primo.marca;
        gr.IDCategoria = a16(primo.categoria);
        DatiBlocco dati;
        dati.AltezzaFronte = primo.DIMFH;
        dati.LarghezzaFronte = primo.DIMFW;
        dati.Divisione = primo.divisione;
        size_t fine = i;
        // A block never spans two categories: each category starts on a page of its own.
        while (fine < righe.size() && righe[fine].frontale == primo.frontale && righe[fine].marca == primo.marca
               && righe[fine].categoria == primo.categoria) {
            dati.AltezzaProfilo = std::max(dati.AltezzaProfilo, righe[fine].DIMPH);
            dati.LarghezzaProfilo = std::max(dati.LarghezzaProfilo, righe[fine].DIMPW);
            dati.larghezze.push_back(righe[fine].DIMPW);
            ++fine;
        }
        gr.NumRighe = qint32(fine - i);
        const Disposizione d = Disponi(primo.posizione, dati);
        gr.LarghezzaBlocco = a16(d.LarghezzaBlocco);
        for (size_t k = i; k < fine; ++k) {
            righe[k].pos = d.righe[k - i];
            righe[k].blocco = blocchi.size();
        }
        blocchi.push_back({gr.LarghezzaBlocco, gr.Marca, primo.categoria, primo.divisione});
        g.Gruppi.push_back(std::move(gr));
        i = fine;
        g.PB1().passo();
        g.PB1().eventi();
    }
    g.Gruppi.push_back(Gruppo{}); // the record after the last block: empty brand, width 0
    g.FineBlocchi = qint32(blocchi.size() + 1);
    return blocchi;
}

// Writes every ordered row once, in place, with its sizes and layout: `ordinate` is the
// updatable set the rows were read from, in the same order as `righe`.
void scrivi(Generazione& g, db::Recordset& ordinate, const std::vector<RigaLavoro>& righe, const PianoPagine& piano)
{
    static const char* const nomi[] = {"DIMFH", "DIMFW", "DIMPH", "DIMPW", "POSFX", "POSFY", "POSPX",
                                       "POSPY", "PAG",   "RIGA",  "NBR",   "DIMBW", "POSBX", "POSBY"};
    int colonne[std::size(nomi)];
    for (size_t k = 0; k < std::size(nomi); ++k)
        colonne[k] = ordinate.fieldIndex(QString::fromLatin1(nomi[k]));
    ordinate.moveFirst();
    for (const RigaLavoro& r : righe) {
        if (ordinate.eof())
            break;
        const PostoBlocco& posto = piano.posti[r.blocco];
        const QVariant valori[] = {r.DIMFH,     r.DIMFW,     r.DIMPH,     r.DIMPW,
                                   r.pos.POSFX, r.pos.POSFY, r.pos.POSPX, r.pos.POSPY,
                                   posto.PAG,   posto.RIGA,  posto.NBR,   int(g.Gruppi[r.blocco + 1].LarghezzaBlocco),
                                   posto.POSBX, posto.POSBY};
        if (ordinate.edit()) {
            for (size_t k = 0; k < std::size(nomi); ++k)
                if (colonne[k] >= 0)
                    ordinate.setValue(colonne[k], valori[k]);
            if (!ordinate.update()) {
                g.Guasto.nota(false, ordinate.lastFault());
                ordinate.cancelUpdate();
            }
        } else {
            g.Guasto.nota(false, ordinate.lastFault());
        }
        ordinate.moveNext();
        g.PB1().eventi();
    }
    ordinate.moveFirst();
}

} // namespace

bool PreparaDatiCatalogo(Generazione& g)
{
    // The tables of the previous run.
    g.Gruppi.assign(2, Gruppo{});
    g.RighePagina.assign(size_t(kMaxPagine) + 1, {});
    g.FineBlocchi = 1;

    g.rsRisRicerca.reset();
    auto aperto = db::Database::open(PercorsoDB);
    if (!aperto.ok()) {
        g.dbGenera.reset();
        g.Guasto.nota(false, aperto.fault());
        return false;
    }
    g.dbGenera = std::move(aperto).value();
    db::Database& db = *g.dbGenera;

    g.PB1().impostaMessaggio(TestoRisorsa(6));
    g.PB1().impostaMassimo(1);
    g.PB1().impostaValore(0);
    std::array<std::unique_ptr<RigheLette>, 2> sorgenti = leggiSorgenti(g, {g.QuerySQL, g.QuerySQL2});
    RigheLette* sorgente1 = sorgenti[0].get();
    RigheLette* sorgente2 = sorgenti[1].get();
    if (g.Guasto.presente())
        return false;
    const int righe1 = sorgente1 ? sorgente1->recordCount() : 0;
    const int righe2 = sorgente2 ? sorgente2->recordCount() : 0;
    if (righe1 + righe2 > 0)
        g.PB1().impostaMassimo(righe1 + righe2);
    g.PB1().impostaValore(0);
    Misuratore misuratore;
    misuratore.avvia(g, {sorgente1, sorgente2});

    // Every step is still skipped when it fails, but a fault of the file (busy,
    // damaged, a write refused) is kept: the run then writes no document.
    const auto nota = [&g, &db](bool riuscito) { return g.Guasto.nota(riuscito, db.lastFault()); };
    nota(db.beginTrans());
    if (!nota(db.execute(QStringLiteral("DELETE FROM RISRICERCA"))) && g.Guasto.presente()) {
        db.rollback();
        return false;
    }
    auto lavoro = db.openRecordset(QStringLiteral("RISRICERCA"), db::dbOpenTable);
    if (!lavoro)
        nota(false);

    copia(g, lavoro.get(), sorgente1, QStringLiteral("MARCA"), false);
    copia(g, lavoro.get(), sorgente2, QStringLiteral("MARCAAUTO"), true);
    lavoro.reset();
    for (std::unique_ptr<RigheLette>& letta : sorgenti)
        letta.reset(); // copied: the work table holds them now

    nota(db.execute(QStringLiteral("QAggIDDITTA")));
    ContaRecord(g);
    g.CategorieEscluse = categorieEscluse(g);

    // Updatable: the layout is written back into these rows, which then serve the
    // later stages.
    auto ordinate = db.openRecordset(QString::fromLatin1(kOrdinate), db::dbOpenDynaset);
    if (!ordinate)
        nota(false);
    if (!ordinate || ordinate->eof() || g.Guasto.presente()) {
        // The same (empty) set for the later stages; opened again only if it failed.
        g.rsRisRicerca = ordinate ? std::move(ordinate)
                                  : db.openRecordset(QString::fromLatin1(kOrdinate), db::dbOpenDynaset);
        // A run that met a fault leaves the work table as it was and holds no lock.
        if (g.Guasto.presente() || !nota(db.commitTrans()))
            db.rollback();
        return false;
    }
    std::vector<RigaLavoro> righe = leggiOrdinate(g, *ordinate);

    g.PB1().impostaMessaggio(TestoRisorsa(7));
    g.PB1().impostaValore(0);
    misura(g, righe, misuratore);

    g.PB1().impostaMassimo(3 * g.TotGruppi);
    g.PB1().impostaValore(0);
    g.PB1().impostaMessaggio(TestoRisorsa(8));
    const std::vector<BloccoPagina> blocchi = formaBlocchi(g, righe);

    auto passo = [&g] {
        g.PB1().passo();
        g.PB1().eventi();
    };
    PianoPagine piano = Impagina(
        blocchi, g.NumPagina, g.PaginaPerCategoria,
        [](int categoria) { return int(ContaCopertineCategoria(a16(categoria))); }, passo);
    CalcolaPosizioniBlocchi(piano, blocchi, passo);

    // The page rows and the blocks' places in the run state.
    g.UltimaPagina = a16(piano.UltimaPagina);
    g.RighePagina.assign(std::max(piano.righe.size(), size_t(kMaxPagine) + 1), {});
    for (size_t p = 0; p < piano.righe.size(); ++p)
        for (size_t r = 1; r <= size_t(kRighePerPagina); ++r) {
            const RigaDelPiano& rp = piano.righe[p][r];
            RigaPagina& dest = g.RighePagina[p][r];
            dest.Blocchi = a16(rp.Blocchi);
            dest.LarghezzaTotale = a16(rp.LarghezzaTotale);
            dest.CambiMarca = a16(rp.CambiMarca);
            dest.PrimoBlocco = rp.Blocchi > 0 ? qint32(rp.PrimoBlocco + 1) : 0;
        }
    for (size_t b = 0; b < blocchi.size(); ++b) {
        g.Gruppi[b + 1].PosX = a16(piano.posti[b].POSBX);
        g.Gruppi[b + 1].PosY = a16(piano.posti[b].POSBY);
    }

    scrivi(g, *ordinate, righe, piano);
    if (g.Guasto.presente() || !nota(db.commitTrans())) {
        db.rollback();
        return false;
    }
    // The ordered rows, now with their layout, for the later stages.
    g.rsRisRicerca = std::move(ordinate);
    return g.rsRisRicerca && !g.rsRisRicerca->eof();
}

} // namespace generator

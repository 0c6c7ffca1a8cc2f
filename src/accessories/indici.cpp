/*
 * Draws the index pages of the printed catalogue: the cutter index, the alphabetical indexes and
 * the competitor lists. LetturaIndici queues the queries of the pages to come and reads them on
 * its own thread, while the drawing functions collect the rows with prendi or, when that fails,
 * read them on the spot. A queued query is found again by its text, so both sides build it with
 * the same sql functions. The caller's page number is raised at each page break, and the last page
 * is left open for the caller to end.
 */
#include "accessories/indici.h"
#include "accessories/traccia.h"

#include "accessories/catalogo.h"
#include "accessories/stampa.h"
#include "core/modulomain.h"
#include "core/testi.h"
#include "platform/engine.h"
#include "platform/engine_text.h"
#include "platform/files.h"

#include <QSet>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

namespace accessori {

namespace {

inline constexpr int kNero = 0x000000;
inline constexpr int kGrigio = 0xCCCCCC;
inline constexpr int kBianco = 0xFFFFFF;
// Row 0 of the grid holds the column headers, so the entries take rows 1 to 78.
inline constexpr int kRigheIndice = 78;
inline constexpr int kAltezzaRigaIndice = 20;
const QString kArial = QStringLiteral("Arial");

// A section's query run forward on `database`; null when it cannot be run, and `guasto`
// says why (logged after `nota`).
std::unique_ptr<db::Recordset> apriSezione(db::Database& database, const QString& sql, db::Fault& guasto,
                                           const char* nota = "a section of the indexes not read:")
{
    // The fault is written only on failure; after a successful opening guasto keeps what the
    // caller put in it.
    auto rs = database.openRecordset(sql, db::dbOpenForwardOnly);
    if (!rs) {
        guasto = database.lastFault();
        qCInfo(lcAccessories) << nota << guasto;
    }
    return rs;
}

// A section's query on a connection of its own, opened on this thread; null when it
// cannot be run, and `guasto` says why.
std::unique_ptr<db::Recordset> apriQui(const QString& sql, std::unique_ptr<db::Database>& database, db::Fault& guasto)
{
    // The connection is handed back through database because the recordset reads from it: the
    // caller must keep it for as long as the recordset is in use.
    auto aperto = db::Database::open(PercorsoDB);
    if (!aperto.ok()) {
        qCInfo(lcAccessories) << "a section of the indexes not read:" << aperto.fault();
        guasto = aperto.fault();
        database.reset();
        return nullptr;
    }
    database = std::move(aperto).value();
    return apriSezione(*database, sql, guasto);
}

// The rows of a section: as read ahead when they were, else read here. A fault of the
// catalogue file met either way is the run's.
std::unique_ptr<RigheLette> apri(StampaAccessori& s, const QString& sql)
{
    std::unique_ptr<RigheLette> righe;
    db::Fault guasto;
    // prendi may wait for the reading thread. It returns false when the query was not queued, was
    // already taken or was left unread. A read ahead that failed still counts as taken, with its
    // fault, and is not tried again here.
    if (LetturaIndici* lettura = s.letturaIndici(); !lettura || !lettura->prendi(sql, righe, guasto)) {
        // Declared before the recordset so that it is destroyed after it. The rows outlive both.
        std::unique_ptr<db::Database> database;
        const std::unique_ptr<db::Recordset> rs = apriQui(sql, database, guasto);
        righe = RigheLette::da(rs.get());
    }
    // Passed on in every case; after a read without trouble it is still the default value.
    s.notaGuasto(guasto);
    return righe;
}

QString sqlIndiceFrese()
{
    // StampaIndiceFrese starts a block when the part type changes and an entry when the article
    // changes, looking only at the previous row, so this ordering is what keeps each of them in
    // one piece. TIPO_INDICE selects the column table, and only tables 2 and 3 are filled in.
    return QStringLiteral("SELECT * FROM QINDICEFRESE WHERE (TIPO_INDICE > 1) AND (IDTIPO_PARTE <> 1) ORDER BY "
                          "TIPO_INDICE ,TIPO_PARTE, IMG_TIPO_PARTE, MODELLO, ART_PARTE,MARCA, DUPLICATRICE ");
}

// The query names a column of the database: only the two names the run passes.
QString sqlIndice(const QString& campoIndice)
{
    // Any other name gives an empty query, for which StampaIndice draws the page without entries.
    if (campoIndice != QLatin1String("ART_PARTE")
        && campoIndice != QStringLiteral("GR_CHIAVE") + QString::fromLatin1(CodiceLingua))
        return {};
    return QStringLiteral("SELECT %1 FROM QGUIDAVEDOZEDADAA WHERE (IDGR_CHIAVE <> 2) AND ((FILTRO = 'T') OR "
                          "(FILTRO = 'D')) GROUP BY %1 ORDER BY %1")
        .arg(campoIndice);
}

// Only the columns the list writes: the saved query's other language columns cost a
// text conversion per row and are never read. A missing column fails the query, as a
// missing language column skipped the list before.
QString sqlComparativi(int codiceDitta)
{
    // arg() fills the lowest-numbered marker first, so the firm's number goes into %1 although %2
    // stands earlier in the text.
    return QStringLiteral("SELECT %2, COMPARATIVO_PARTE, MODELLO, ART_PARTE, DITTACOMP FROM QCOMPARATIVI_ACC "
                          "WHERE IDDITTACOMP = %1")
        .arg(codiceDitta)
        .arg(QStringLiteral("TIPO_PARTE") + QString::fromLatin1(CodiceLingua));
}

// The firm's rows in the order of the part-type name, then of the competitor's code,
// by the catalogue's text rules (as ORDER BY would give them; Null first). Sorted
// here on keys converted once: the engine's ordering converts both texts at every
// comparison. No rows, or no part-type column: not read.
std::unique_ptr<RigheComparativi> leggiComparativi(db::Recordset* rs)
{
    auto lette = std::make_unique<RigheComparativi>();
    std::vector<RigheComparativi::Riga>& righe = lette->righe;
    const QString colonnaTipo = QStringLiteral("TIPO_PARTE") + QString::fromLatin1(CodiceLingua);
    if (rs && rs->fieldIndex(colonnaTipo) >= 0) {
        // Set before the rows are fetched, so a query that runs but finds nothing counts as read.
        // It stays false for a null recordset or a missing type column.
        lette->letta = true;
        const int cTipo = rs->fieldIndex(colonnaTipo), cCodice = rs->fieldIndex(QStringLiteral("COMPARATIVO_PARTE")),
                  cModello = rs->fieldIndex(QStringLiteral("MODELLO")),
                  cArticolo = rs->fieldIndex(QStringLiteral("ART_PARTE")),
                  cDitta = rs->fieldIndex(QStringLiteral("DITTACOMP"));
        // A missing column yields null values, so the list is still printed with that column
        // blank.
        const auto valore = [&rs](int c) { return c < 0 ? QVariant() : rs->value(c); };
        for (; !rs->eof(); rs->moveNext()) {
            RigheComparativi::Riga r{valore(cTipo),
                                     valore(cCodice),
                                     valore(cModello),
                                     valore(cArticolo),
                                     valore(cDitta).toString(),
                                     {},
                                     {},
                                     {}};
            // The conversions are done here, once per row and usually on the reading thread: the
            // upper-case name serves the headings, the UTF-8 keys serve the sort.
            r.tipoMaiuscolo = r.tipo.toString().toUpper();
            r.chiaveTipo = r.tipo.toString().toUtf8();
            r.chiaveCodice = r.codice.toString().toUtf8();
            righe.push_back(std::move(r));
        }
    }
    // A null and an empty text have the same empty key, so nulls are settled first: null against a
    // value gives 0 - 1 = -1 and sorts ahead, two nulls give 0.
    const auto confronta = [](const QVariant& a, const QByteArray& ka, const QVariant& b, const QByteArray& kb) {
        if (a.isNull() || b.isNull())
            return int(!a.isNull()) - int(!b.isNull());
        return db::text::compareUtf8(ka.constData(), int(ka.size()), kb.constData(), int(kb.size()));
    };
    // The rows' places are sorted, not the rows: a row is too heavy to move about.
    std::vector<std::size_t>& ordine = lette->ordine;
    // Rows must be reached as righe[ordine[n]]. For rows read with types B, A, A the places become
    // 1, 2, 0, the stable sort keeping the two A rows as read when their codes are equal too.
    ordine.resize(righe.size());
    for (std::size_t i = 0; i < ordine.size(); ++i)
        ordine[i] = i;
    std::stable_sort(ordine.begin(), ordine.end(), [&](std::size_t x, std::size_t y) {
        const RigheComparativi::Riga& a = righe[x];
        const RigheComparativi::Riga& b = righe[y];
        const int t = confronta(a.tipo, a.chiaveTipo, b.tipo, b.chiaveTipo);
        return t != 0 ? t < 0 : confronta(a.codice, a.chiaveCodice, b.codice, b.chiaveCodice) < 0;
    });
    return lette;
}

// Page number on the footer bar at the outer side: the bar first, so that it does not
// hide the number.
void PiedePagina(StampaAccessori& s, qint16 pag)
{
    const Geometria& g = s.geometria;
    // Page 8 takes the left bar and has its number in the strip from 0 to largo; page 9 takes the
    // right bar and the strip that ends at the page width.
    const bool pari = pag % 2 == 0;
    const QString barra = files::fileIn(s.cartellaImmagini.isEmpty() ? PercorsoImmagini : s.cartellaImmagini,
                                        pari ? QStringLiteral("BarraPagSx.jpg") : QStringLiteral("BarraPagDx.jpg"));
    s.PDF().DrawBitmapFile(0, s.PDF().PAGE_PDFHeight() - g.AltezzaFascia, g.LarghezzaPagina, g.AltezzaFascia, barra);
    const int largo = MmInPixel(22, 150);
    const int y = g.AltezzaPagina - MmInPixel(6, 150);
    if (pari)
        s.ScriviTestoAcc(0, largo, y, pag, 1, kArial, 16, kNero);
    else
        s.ScriviTestoAcc(g.LarghezzaPagina - largo, g.LarghezzaPagina, y, pag, 1, kArial, 16, kNero);
}

// --- Alphabetical indexes and competitor lists: one grid ---------------------------------

// The fixed part of an index or list page: stripes, title band and title, column
// headers, frame, column rules, footer line, number and bar.
void IntestazioneGriglia(StampaAccessori& s, qint16 pag, int numColonne, const QString& titolo,
                         const std::function<void(int colonna, int passo)>& intestazioni)
{
    const Geometria& g = s.geometria;
    const int W = g.LarghezzaPagina, H = g.AltezzaPagina, F = g.AltezzaFascia;
    // StampaIndice and StampaComparativi work out their column width by this same formula. The
    // three must stay alike, or the entries drift away from the headers and the column rules.
    const int passo = vicino(double(W) / numColonne);
    // The stripes lie on even rows and are painted first, since later drawing covers them: row 2
    // runs from F + 40 to F + 60.
    for (int i = 2; i <= kRigheIndice; i += 2)
        s.DisegnaRettangoloAcc(0, F + i * kAltezzaRigaIndice, W, F + (i + 1) * kAltezzaRigaIndice, kGrigio, 1, true,
                               kGrigio);
    // The band reaches one row below AltezzaFascia, so it also backs the column headers in row 0.
    // The title and the headers have to be written after it.
    s.DisegnaRettangoloAcc(0, 0, W, F + kAltezzaRigaIndice, kNero, 1, true, kGrigio);
    s.ScriviTestoAcc(0, W, 4, titolo, 1, kArial, 18, kNero);
    s.DisegnaLineaAcc(0, F, W, F, kNero, 1);
    for (int k = 0; k < numColonne; ++k)
        intestazioni(k, passo);
    s.DisegnaRettangoloAcc(0, 0, W, H, kNero, 1, false, kBianco);
    for (int j = 1; j <= 3; ++j)
        s.DisegnaLineaAcc(j * passo, F, j * passo, H - F, kNero, 1);
    s.DisegnaLineaAcc(0, H - F, W, H - F, kNero, 1);
    PiedePagina(s, pag);
}

// Rows and columns of the grid, with the page breaks.
struct Griglia {
    // Held by reference together with pag, so a page break inside the grid raises the number the
    // drawing function's caller sees, and the header callback prints the raised one.
    StampaAccessori& s;
    qint16& pag;
    int numColonne;
    int passo;
    std::function<void()> intestazione; // the fixed part of a new page
    int riga = 1;
    int colonna = 0;

    int y(int r) const { return s.geometria.AltezzaFascia + r * kAltezzaRigaIndice; }
    // Moves to the top of the next column, or of a new page after the last one. The window's
    // events run between EndPage and StartPage, when no page is open, and the number goes up
    // before intestazione, which prints it in the footer.
    void prossimaColonna()
    {
        ++colonna;
        riga = 1;
        if (colonna >= numColonne) {
            colonna = 0;
            s.PDF().EndPage();
            s.eventi();
            s.PDF().StartPage();
            ++pag;
            intestazione();
        }
    }
    // A box of three rows with its text, on an odd row, where it and one entry fit.
    void riquadro(const QString& testo)
    {
        // From row 74 the box moves to 75, fills 75 to 77 and leaves 78 for an entry. From row 76
        // it moves to 77, where 77 + 3 exceeds 78, so it goes to row 1 of the next column.
        if (riga % 2 == 0)
            ++riga;
        if (riga + 3 > kRigheIndice)
            prossimaColonna();
        s.DisegnaRettangoloAcc(colonna * passo, y(riga), (colonna + 1) * passo, y(riga + 3), kNero, 1, true, kBianco);
        s.ScriviTestoAcc(colonna * passo, (colonna + 1) * passo, y(riga) + MmInPixel(2, 150), testo, 1, kArial, 18,
                         kNero);
        riga += 3;
    }
    void avanza()
    {
        // The column is changed as soon as row 78 is used, so riga is a row that can be written
        // whenever a caller reads it.
        ++riga;
        if (riga > kRigheIndice)
            prossimaColonna();
    }
};

// --- Cutter index ------------------------------------------------------------------------

void IntestazioneIndiceFrese(StampaAccessori& s, qint16 pag)
{
    // Draws the frame, the footer line and the page number. StampaIndiceFrese calls it when a page
    // is finished, before the number is raised, so the page gets its own number.
    const Geometria& g = s.geometria;
    const int W = g.LarghezzaPagina, H = g.AltezzaPagina;
    pdfkit::PdfKit& pdf = s.PDF();
    pdf.MoveTo(0, 1);
    pdf.LineTo(W, 1);
    pdf.LineTo(W, H);
    pdf.LineTo(0, H);
    pdf.LineTo(0, 1);
    pdf.MoveTo(0, H - g.AltezzaFascia);
    pdf.LineTo(W, H - g.AltezzaFascia);
    PiedePagina(s, pag);
}

void StampaTipoParte(StampaAccessori& s, const TabellaFrese& t, int cima, int basso, int altezzaIntestazione,
                     const clsImg& immagine)
{
    // Finishes the block of one part type: heading rule, picture, column rules and headings. It
    // can run only once the block's lower edge is known, because the column rules go from cima to
    // basso and the picture is centred between them.
    pdfkit::PdfKit& pdf = s.PDF();
    pdf.MoveTo(t[2].Sinistra, cima + altezzaIntestazione);
    pdf.LineTo(s.geometria.LarghezzaPagina, cima + altezzaIntestazione);
    // A missing picture leaves only the picture out.
    const int x = vicino(((t[2].Sinistra - t[1].Sinistra - immagine.Width) / 2.0) / Fattore);
    // With cima 100, basso 500 and a picture 200 high, the top is (500 - 100 - 200) / 2 + 100 =
    // 200, which is then divided by Fattore.
    const int y = vicino((((basso - cima - immagine.Height) / 2.0) + cima) / Fattore);
    if (pdf.DrawBitmapFile(x, y, immagine.Width, immagine.Height,
                           files::fileIn(PercorsoTipoParte_G, immagine.Name + QStringLiteral(".jpg")))
        == 0)
        qCInfo(lcAccessories) << "a part-type picture passed over: it cannot be read" << immagine.Name;
    // A left edge of 0 marks a slot without a column rule. An entry with an edge but no field,
    // like the closing one at 195 mm, gets its rule but no heading; it also supplies the right
    // edge of the column before it.
    for (int w = 1; w <= 20; ++w) {
        if (t[w].Sinistra == 0)
            continue;
        pdf.MoveTo(t[w].Sinistra, cima);
        pdf.LineTo(t[w].Sinistra, basso);
        if (!t[w].Campo.isEmpty())
            s.ScriviTestoAcc(t[w].Sinistra, t[w + 1].Sinistra, cima + 4, t[w].Intestazione, 1, kArial, 10, kNero, 1);
    }
}

// Only numeric types can be zero. A text 0 is not, so a code stored as text is printed as it
// stands, while a numeric measure of 0 becomes a dash.
bool zero(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toDouble() == 0;
    default:
        return false;
    }
}

} // namespace

// Builds the column tables, indexed by TIPO_INDICE; only 2 and 3 are filled. Inside a table the
// entries count from 1, and a column ends where the next entry begins: ART_PARTE runs from 25 to
// 45 mm. The first entry, from 0 to 25 mm, is the room for the picture.
std::array<TabellaFrese, 6> DefinisciColonneFrese()
{
    std::array<TabellaFrese, 6> t{};
    const auto riempi = [](TabellaFrese& tab, std::initializer_list<std::tuple<const char*, int, const char*>> righe) {
        int i = 1;
        for (const auto& [campo, mm, intestazione] : righe) {
            tab[std::size_t(i)].Campo = QString::fromLatin1(campo);
            tab[std::size_t(i)].Sinistra = MmInPixel(mm, 150);
            // Decoded as UTF-8 because a heading such as V° goes beyond ASCII.
            tab[std::size_t(i)].Intestazione = QString::fromUtf8(intestazione);
            ++i;
        }
    };
    // The field names are read from the rows of QINDICEFRESE as they are, so each has to be a
    // column of that query. An empty name marks an entry that only sets an edge.
    riempi(t[2], {{"", 0, ""},
                  {"ART_PARTE", 25, "REF."},
                  {"MODELLO", 45, "MOD."},
                  {"D_ESTERNO", 65, "D"},
                  {"D_FORO", 75, "F"},
                  {"SPESSORE", 85, "S"},
                  {"ANGOLO", 95, "V°"},
                  {"INTERASSE", 105, "I"},
                  {"PIANO_PUNTA", 115, "P"},
                  {"W_TAGLIENTE", 125, "T"},
                  {"N_TAGLIENTI", 135, "No"},
                  {"MAT_UTENSILE", 145, "MAT."},
                  {"SIMB_TAGLIENTE", 155, "TYPE"},
                  {"DUPLICATRICE", 175, "KCM"},
                  {"", 195, ""}});
    riempi(t[3], {{"", 0, ""},
                  {"ART_PARTE", 25, "REF."},
                  {"MODELLO", 45, "MOD."},
                  {"ANGOLO", 65, "V°"},
                  {"PIANO_PUNTA", 75, "P"},
                  {"W_GAMBO", 85, "L"},
                  {"D_GAMBO", 95, "D"},
                  {"W_TAGLIENTE", 105, "T"},
                  {"D_TAGLIENTE", 115, "C"},
                  {"N_TAGLIENTI", 125, "No"},
                  {"MAT_UTENSILE", 135, "MAT."},
                  {"MARCA", 145, "TO FIT:"},
                  {"DUPLICATRICE", 175, "KCM"},
                  {"", 195, ""}});
    return t;
}

// Prints the cutters in blocks, one per part type. cima is the top of the current block's table,
// rigaY the top of the next article and fondo the lowest point the block occupies. A block's rules
// and picture are drawn when the next block, a page break or the end of the rows closes it.
void StampaIndiceFrese(StampaAccessori& s, qint16& pag)
{
    const Geometria& g = s.geometria;
    const std::array<TabellaFrese, 6> colonne = DefinisciColonneFrese();
    clsImg immagine;
    const std::unique_ptr<RigheLette> rs = apri(s, sqlIndiceFrese());
    const int altezzaIntestazione = MmInPixel(5, 150);
    const int altezzaRiga = MmInPixel(4, 150);
    const int limite = g.AltezzaPagina - g.AltezzaFascia;
    const int W = g.LarghezzaPagina;
    int fondo = 0, rigaY = 0, cima = 0, marcaY = 0, macchinaY = 0;
    qint32 ultimoTipoParte = 0;
    QString ultimoArticolo;
    int colonnaMarca = 0, colonnaMacchina = 0;
    // Zero means that no block has been opened yet, so there is nothing to close.
    qint32 TipoIndiceCorrente = 0;
    QSet<QString> marche, macchine; // the article's names written so far, told apart by equality
    const QString colonnaTipo = QStringLiteral("TIPO_PARTE") + QString::fromLatin1(CodiceLingua);
    // An index type outside 0 to 5 falls back to entry 0, a table without columns.
    const auto tabella = [&]() -> const TabellaFrese& {
        return colonne[std::size_t(TipoIndiceCorrente >= 0 && TipoIndiceCorrente <= 5 ? TipoIndiceCorrente : 0)];
    };
    const auto intero = [](const QVariant& v) { return v.isNull() ? 0 : vicino(v.toDouble()); };

    for (; rs && !rs->eof(); rs->moveNext()) {
        for (;;) { // a row may be taken again on a new page
            const qint32 tipoParte = intero(rs->value(QStringLiteral("IDTIPO_PARTE")));
            const qint32 hImmagine = intero(rs->value(QStringLiteral("H_IMG_TIPO_PARTE")));
            if (tipoParte != ultimoTipoParte) {
                // A block starts here only if its band, heading and picture all fit. On the first
                // row fondo is 0, so the block normally opens at the top with cima equal to
                // AltezzaFascia.
                if (fondo + g.AltezzaFascia + altezzaIntestazione + hImmagine > limite) {
                    // The finished block must be drawn before TipoIndiceCorrente and immagine
                    // change below, since it still needs its own columns and picture. Cut by a
                    // page break, its rules run down to the footer line.
                    if (TipoIndiceCorrente != 0)
                        StampaTipoParte(s, tabella(), cima, limite, altezzaIntestazione, immagine);
                    IntestazioneIndiceFrese(s, pag);
                    s.PDF().EndPage();
                    s.eventi();
                    s.PDF().StartPage();
                    ++pag;
                    cima = g.AltezzaFascia;
                    rigaY = g.AltezzaFascia + altezzaIntestazione;
                } else {
                    // Here the block ends on the same page, so its rules stop at fondo and the new
                    // band follows directly.
                    if (TipoIndiceCorrente != 0)
                        StampaTipoParte(s, tabella(), cima, fondo, altezzaIntestazione, immagine);
                    cima = fondo + g.AltezzaFascia;
                    rigaY = cima + altezzaIntestazione;
                }
                const qint32 tipoIndice = intero(rs->value(QStringLiteral("TIPO_INDICE")));
                if (tipoIndice != TipoIndiceCorrente)
                    TipoIndiceCorrente = tipoIndice;
                s.DisegnaRettangoloAcc(0, cima - g.AltezzaFascia, W, cima, kNero, 1, true, kGrigio);
                s.ScriviTestoAcc(MmInPixel(1, 150), W, cima - g.AltezzaFascia + 4,
                                 rs->value(colonnaTipo).toString().toUpper(), 0, kArial, 18, kNero, 1);
                // The picture's height is reserved from the start: with a picture 200 high and
                // articles taking only 72, the next block still begins below the picture.
                fondo = rigaY + hImmagine;
                const QVariant img = rs->value(QStringLiteral("IMG_TIPO_PARTE"));
                if (!img.isNull())
                    immagine.Name = img.toString();
                immagine.Height = hImmagine;
                immagine.Width = intero(rs->value(QStringLiteral("W_IMG_TIPO_PARTE")));
                ultimoTipoParte = tipoParte;
                // Makes the first article of the block print in full, even when it is the one that
                // ended the previous page.
                ultimoArticolo.clear();
            }
            if (rigaY + altezzaRiga > limite) {
                // Forgetting the part type sends the row through the opening of a block again.
                // Where a 4 mm row no longer fits, the band and the 5 mm heading do not fit
                // either, so the second pass starts a new page and repeats the part type's heading
                // there.
                ultimoTipoParte = 0;
                continue; // the same row on a new page
            }
            break;
        }
        const TabellaFrese& t = tabella();
        const QVariant articolo = rs->value(QStringLiteral("ART_PARTE"));
        // An article spans several rows, which differ in make and machine. Its first row writes
        // the measures; the following ones only add names to the two lists.
        if (!articolo.isNull() && articolo.toString() != ultimoArticolo) {
            // The line separates an article from the one above it, so the first in a block has
            // none.
            if (!ultimoArticolo.isEmpty()) {
                s.PDF().MoveTo(t[2].Sinistra, rigaY);
                s.PDF().LineTo(W, rigaY);
            }
            marcaY = macchinaY = rigaY;
            marche.clear();
            macchine.clear();
            ultimoArticolo = articolo.toString();
            colonnaMacchina = 0;
            for (int i = 1; i <= 19; ++i) {
                const QString& f = t[std::size_t(i)].Campo;
                if (f == QLatin1String("DUPLICATRICE"))
                    colonnaMacchina = i;
                if (f == QLatin1String("MARCA"))
                    colonnaMarca = i;
                // Makes and machines are left to the code below, which lists them one under
                // another as the rows come in.
                if (f.isEmpty() || f == QLatin1String("DUPLICATRICE") || f == QLatin1String("MARCA"))
                    continue;
                const QVariant v = rs->value(f);
                const bool trattino = v.isNull() || zero(v);
                s.ScriviTestoAcc(t[std::size_t(i)].Sinistra, t[std::size_t(i) + 1].Sinistra, rigaY + 4,
                                 trattino ? QStringLiteral("-") : v.toString(),
                                 trattino ? 1 : t[std::size_t(i)].Allineamento, kArial, 8, kNero);
            }
        }
        const QString marca = rs->value(QStringLiteral("MARCA")).toString().trimmed();
        // The two lists grow independently: rows A/X, A/Y and B/X give the makes A and B and the
        // machines X and Y, two lines each.
        if (colonnaMarca != 0 && !marca.isEmpty() && !marche.contains(marca)) {
            marche.insert(marca);
            s.ScriviTestoAcc(t[std::size_t(colonnaMarca)].Sinistra, t[std::size_t(colonnaMarca) + 1].Sinistra,
                             marcaY + 4, marca, 1, kArial, 8, kNero);
            marcaY += altezzaRiga;
        }
        const QString macchina = rs->value(QStringLiteral("DUPLICATRICE")).toString();
        if (colonnaMacchina != 0 && !macchina.isEmpty() && !macchine.contains(macchina)) {
            macchine.insert(macchina);
            s.ScriviTestoAcc(t[std::size_t(colonnaMacchina)].Sinistra, t[std::size_t(colonnaMacchina) + 1].Sinistra,
                             macchinaY + 4, macchina, 1, kArial, 8, kNero);
            macchinaY += altezzaRiga;
        }
        // The next article starts below the longer list: three makes and two machines take three
        // lines.
        rigaY = std::max(marcaY, macchinaY);
        fondo = std::max(fondo, rigaY);
    }
    // The last block is closed down to the footer line. With no rows the page gets only its frame,
    // footer line and number.
    if (TipoIndiceCorrente != 0)
        StampaTipoParte(s, tabella(), cima, limite, altezzaIntestazione, immagine);
    IntestazioneIndiceFrese(s, pag);
}

// Turns page numbers parted by spaces into a list that fits the given width. 3 7 12 becomes
// 3-7-12; if that is too wide, numbers are dropped from the end and the rest is marked, as in
// 3-7-…. The first number is kept even when it does not fit. The text is measured in Arial 8, the
// font StampaIndice writes it in.
QString elencoPagine(const QString& pag, double larghezza, const StampaAccessori& s)
{
    QStringList numeri = pag.trimmed().split(u' ', Qt::SkipEmptyParts);
    const auto entra = [&](const QString& t) { return (larghezza - s.LarghezzaTesto(t, kArial, 8)) / 2 > 0; };
    QString testo = numeri.join(u'-');
    if (entra(testo))
        return testo;
    const QString segue = QStringLiteral("-\u2026");
    while (numeri.size() > 1 && !entra(numeri.join(u'-') + segue))
        numeri.removeLast();
    return numeri.join(u'-') + segue;
}

// Prints one alphabetical index on a page the caller has already started. Each new initial gets a
// box, and each value a line with its pages, looked up in elenco by the value's text.
void StampaIndice(StampaAccessori& s, qint16& pag, const QString& campoIndice, const clsIndex& elenco, int numColonne)
{
    const Geometria& g = s.geometria;
    const int passo = vicino(double(g.LarghezzaPagina) / numColonne);
    const QString titolo = TitoloIndiceAcc.isEmpty() ? TestoRisorsa(118) : TitoloIndiceAcc;
    const auto intestazione = [&] {
        IntestazioneGriglia(s, pag, numColonne, titolo, [&](int k, int p) {
            s.ScriviTestoAcc(k * p + 6, vicino((k + 0.5) * p), g.AltezzaFascia + 2, QStringLiteral("REF."), 0, kArial,
                             8, kNero);
            s.ScriviTestoAcc((k + 1) * p - MmInPixel(30, 150), (k + 1) * p, g.AltezzaFascia + 2, QStringLiteral("PAG."),
                             0, kArial, 8, kNero);
        });
    };
    std::unique_ptr<RigheLette> rs;
    if (const QString sql = sqlIndice(campoIndice); !sql.isEmpty())
        rs = apri(s, sql);
    intestazione();
    Griglia griglia{s, pag, numColonne, passo, intestazione};
    QString letteraCorrente;
    for (; rs && !rs->eof(); rs->moveNext()) {
        const QVariant v = rs->value(0);
        const QString valore = v.toString();
        // The empty values have to go before the initial is taken: front() needs at least one
        // character.
        if (v.isNull() || valore.isEmpty())
            continue;
        // A character outside the basic plane takes two UTF-16 units, and taking one would cut it
        // in half. Upper case puts values beginning with a and A under the same box.
        const QString iniziale = valore.left(valore.front().isHighSurrogate() ? 2 : 1).toUpper();
        if (iniziale != letteraCorrente) {
            letteraCorrente = iniziale;
            griglia.riquadro(iniziale);
        }
        // Read after riquadro, which may have changed column or page, and before avanza, which
        // moves on.
        const int k = griglia.colonna, y = griglia.y(griglia.riga) + 2;
        s.ScriviTestoAcc(k * passo + 6, vicino((k + 0.5) * passo), y, valore, 0, kArial, 8, kNero);
        // The page numbers have the last 30 mm of the column, the same place as the PAG. header.
        const int x1 = (k + 1) * passo - MmInPixel(30, 150), x2 = (k + 1) * passo;
        s.ScriviTestoAcc(x1, x2, y, elencoPagine(elenco.Item(valore).Pag, x2 - x1, s), 0, kArial, 8, kNero);
        griglia.avanza();
    }
}

// Prints one firm's list in three parts per line: the competitor's code, the model and the
// article, under a box for each part type. The rows arrive already sorted, from the reader or from
// leggiComparativi called here.
void StampaComparativi(StampaAccessori& s, qint16& pag, int codiceDitta, int numColonne)
{
    const Geometria& g = s.geometria;
    const int passo = vicino(double(g.LarghezzaPagina) / numColonne);
    const QString titolo = TitoloComparativi.isEmpty() ? TestoRisorsa(117) : TitoloComparativi;

    std::unique_ptr<RigheComparativi> lette;
    const QString sql = sqlComparativi(codiceDitta);
    if (LetturaIndici* lettura = s.letturaIndici(); !lettura || !lettura->prendi(sql, lette)) {
        std::unique_ptr<db::Database> database;
        db::Fault guasto;
        const std::unique_ptr<db::Recordset> rs = apriQui(sql, database, guasto);
        lette = leggiComparativi(rs.get());
        // Set after the reading, since leggiComparativi returns a new list that knows nothing of
        // the opening's fault.
        lette->guasto = guasto;
    }
    s.notaGuasto(lette->guasto);
    // The rows are freed on the reading thread, when it is there.
    struct Restituzione {
        LetturaIndici* lettura;
        std::unique_ptr<RigheComparativi>& righe;
        // Runs on every way out, the early return included. restituzione is declared after lette,
        // so the list is handed over before lette is destroyed, and the references taken below
        // stay valid until then.
        ~Restituzione()
        {
            if (lettura)
                lettura->restituisci(std::move(righe));
        }
    } restituzione{s.letturaIndici(), lette};
    const bool letta = lette->letta;
    const std::vector<RigheComparativi::Riga>& righe = lette->righe;
    const std::vector<std::size_t>& ordine = lette->ordine;

    std::size_t corrente = 0;
    // The header names the firm of the current row, so corrente is declared before the closures
    // and shared with the loop. Without rows only the two asterisks are left.
    const auto nomeDitta = [&] {
        return (corrente < righe.size() ? righe[ordine[corrente]].ditta.toUpper() : QString()) + QStringLiteral(" **");
    };
    const auto intestazione = [&] {
        const QString nome = nomeDitta();
        IntestazioneGriglia(s, pag, numColonne, titolo, [&](int k, int p) {
            const int y = g.AltezzaFascia + 2;
            s.ScriviTestoAcc(k * p + 6, vicino((k + 0.5) * p), y, nome, 0, kArial, 8, kNero);
            s.ScriviTestoAcc(vicino((k + 0.333) * p), (k + 1) * p, y, QStringLiteral("MOD."), 0, kArial, 8, kNero);
            s.ScriviTestoAcc(vicino((k + 0.666) * p), (k + 1) * p, y, QStringLiteral("REF."), 0, kArial, 8, kNero);
        });
    };
    intestazione();
    // A list that could not be read still leaves its page with title and headers.
    if (!letta)
        return;
    Griglia griglia{s, pag, numColonne, passo, intestazione};
    QString tipoCorrente;
    for (; corrente < righe.size(); ++corrente) {
        const RigheComparativi::Riga& r = righe[ordine[corrente]];
        // Types that differ only in case share one box, and a row without a type goes under the
        // box already open.
        if (!r.tipo.isNull() && r.tipoMaiuscolo != tipoCorrente) {
            tipoCorrente = r.tipoMaiuscolo;
            griglia.riquadro(tipoCorrente);
        }
        const int k = griglia.colonna, y = griglia.y(griglia.riga) + 2;
        // The column is cut in thirds: for column 1 with a width of 300 the parts begin at about
        // 300, 400 and 500.
        const int a = vicino((k + 0.3333) * passo), b = vicino((k + 0.6666) * passo);
        s.ScriviTestoAcc(k * passo + 6, a, y, r.codice, 0, kArial, 8, kNero);
        s.ScriviTestoAcc(a, b, y, r.modello, 0, kArial, 8, kNero);
        s.ScriviTestoAcc(b, (k + 1) * passo, y, r.articolo, 0, kArial, 8, kNero);
        griglia.avanza();
    }
}

// Queues one query for each index page of the document whose section has a drawing function, in
// page order, so that the reading runs ahead in the order of the drawing. A page type that occurs
// twice gets two entries.
LetturaIndici::LetturaIndici(const QString& database, const clsDoc& doc, const SezioniIndice& sezioni,
                             std::function<void()> eventi)
    : eventi_(std::move(eventi))
{
    const auto chiedi = [this](const QString& sql, bool comparativi) {
        Voce v;
        v.sql = sql;
        v.comparativi = comparativi;
        voci_.push_back(std::move(v));
    };
    for (const clsPag& p : doc.Pag) {
        switch (p.PageType) {
        case PaginaIndiceFrese:
            if (sezioni.StampaIndiceFrese)
                chiedi(sqlIndiceFrese(), false);
            break;
        case PaginaIndiceCodici:
            if (sezioni.StampaIndice)
                chiedi(sqlIndice(QStringLiteral("ART_PARTE")), false);
            break;
        case PaginaIndiceGruppi:
            if (sezioni.StampaIndice)
                chiedi(sqlIndice(QStringLiteral("GR_CHIAVE") + QString::fromLatin1(CodiceLingua)), false);
            break;
        case PaginaComparativi2:
        case PaginaComparativi3:
            if (sezioni.StampaComparativi)
                chiedi(sqlComparativi(p.PageType == PaginaComparativi2 ? 2 : 3), true);
            break;
        default:
            break;
        }
    }
    // Started last, when voci_ is complete: from here on entries are changed but not added. The
    // path is captured by value because the thread may outlive the argument. With nothing queued
    // there is no thread.
    if (!voci_.empty())
        filo_ = std::thread([this, database] { leggi(database); });
}

// The thread uses the members, so it has to be told to stop and then joined before they are
// destroyed.
LetturaIndici::~LetturaIndici()
{
    concludi();
    if (filo_.joinable())
        filo_.join();
}

// Asks the thread to finish without waiting for it. A section being read is completed first; those
// not begun are given up, and their callers read them on their own. Calling it again changes
// nothing.
void LetturaIndici::concludi()
{
    const std::lock_guard<std::mutex> lock(mutex_);
    basta_ = true;
    pronta_.notify_all();
}

void LetturaIndici::restituisci(std::unique_ptr<RigheComparativi> righe)
{
    if (!righe)
        return;
    const std::lock_guard<std::mutex> lock(mutex_);
    // finita_ is set under the same lock as the thread's last collection, so a list cannot be
    // queued after it and left waiting.
    if (!filo_.joinable() || finita_)
        return; // freed here
    daLiberare_.push_back(std::move(righe));
    pronta_.notify_all();
}

// Needs no lock: the texts do not change after the constructor.
QStringList LetturaIndici::richieste() const
{
    QStringList out;
    for (const Voce& v : voci_)
        out << v.sql;
    return out;
}

// Runs on the reading thread in three stages: it reads the queued sections, marks those left over
// as not available, then stays to free returned lists until concludi is called.
void LetturaIndici::leggi(const QString& database)
{
    // The connection is this thread's from its opening to its closing: only the values
    // read leave it.
    // A database that cannot be opened here reads nothing ahead: each section is then
    // read where it is drawn, and meets the fault there.
    auto aperta = db::Database::open(database);
    if (!aperta.ok())
        qCInfo(lcAccessories) << "the indexes not read ahead:" << aperta.fault();
    std::unique_ptr<db::Database> connessione = aperta.ok() ? std::move(aperta).value() : nullptr;
    for (Voce& v : voci_) {
        if (!connessione)
            break;
        {
            // The stop request is looked at between sections, and the lock is released before the
            // slow reading so that the drawing thread can go on taking sections already read.
            const std::lock_guard<std::mutex> lock(mutex_);
            if (basta_)
                break;
        }
        std::unique_ptr<RigheLette> righe;
        std::unique_ptr<RigheComparativi> lista;
        db::Fault guasto;
        {
            // The inner block closes the recordset before the result is handed over, and so before
            // the connection is closed.
            const std::unique_ptr<db::Recordset> rs = apriSezione(*connessione, v.sql, guasto,
                                                                  "a section of the indexes not read ahead:");
            if (v.comparativi) {
                lista = leggiComparativi(rs.get());
                lista->guasto = guasto;
            } else {
                righe = RigheLette::da(rs.get());
            }
        }
        // The results are stored and pronta is set under one lock, so a waiting section sees
        // either nothing or the complete entry.
        const std::lock_guard<std::mutex> lock(mutex_);
        v.righe = std::move(righe);
        v.lista = std::move(lista);
        v.guasto = guasto;
        v.pronta = true;
        pronta_.notify_all();
    }
    connessione.reset();
    // Whatever was left unread is taken as not read ahead.
    std::unique_lock<std::mutex> lock(mutex_);
    for (Voce& v : voci_)
        if (!v.pronta) {
            // Setting both flags wakes whoever waits for the entry and tells them that it holds no
            // rows: attendi then returns null and the section is read where it is drawn.
            v.pronta = true;
            v.presa = true;
        }
    pronta_.notify_all();
    // Then the lists the sections are done with are freed here, off the drawing thread,
    // until the run ends.
    for (;;) {
        pronta_.wait(lock, [this] { return basta_ || !daLiberare_.empty(); });
        // The lists are swapped out under the lock but destroyed without it, so restituisci does
        // not wait for a long list to be freed.
        std::vector<std::unique_ptr<RigheComparativi>> via;
        via.swap(daLiberare_);
        // Read under the same lock as the swap, so the last round frees everything that was
        // returned before the end.
        const bool fine = basta_;
        if (fine)
            finita_ = true;
        lock.unlock();
        via.clear();
        lock.lock();
        if (fine)
            break;
    }
}

// Finds the first untaken entry for the query, waits until it is ready and marks it as taken. The
// lock must be held on entry and is held again on return. Null means that the query was not
// queued, was already taken or was left unread.
LetturaIndici::Voce* LetturaIndici::attendi(const QString& sql, bool comparativi, std::unique_lock<std::mutex>& lock)
{
    for (Voce& v : voci_) {
        // Skipping taken entries lets two pages with the same query each receive rows of their
        // own.
        if (v.presa || v.comparativi != comparativi || v.sql != sql)
            continue;
        const auto pronta = [&v] { return v.pronta; };
        // Without an events callback there is nothing to run meanwhile, so a plain wait is enough
        // and the loop below is not entered.
        if (!eventi_)
            pronta_.wait(lock, pronta);
        // The window's events run between bounded waits, never under the lock (an event
        // may not touch this reader, and `v` stays where it is: voci_ never grows).
        while (eventi_ && !pronta_.wait_for(lock, std::chrono::milliseconds(20), pronta)) {
            lock.unlock();
            eventi_();
            lock.lock();
        }
        // Not taken when the search chose it, so the mark was set during the wait, by the thread
        // giving the entry up.
        if (v.presa) // left unread
            return nullptr;
        v.presa = true;
        return &v;
    }
    return nullptr;
}

// Hands over the rows and the fault met while reading them. On false neither argument is touched,
// and the caller has to read for itself.
bool LetturaIndici::prendi(const QString& sql, std::unique_ptr<RigheLette>& righe, db::Fault& guasto)
{
    std::unique_lock<std::mutex> lock(mutex_);
    Voce* v = attendi(sql, false, lock);
    if (v) {
        righe = std::move(v->righe);
        guasto = v->guasto;
    }
    return v != nullptr;
}

// The competitor lists carry their fault inside, so only the list is handed over.
bool LetturaIndici::prendi(const QString& sql, std::unique_ptr<RigheComparativi>& righe)
{
    std::unique_lock<std::mutex> lock(mutex_);
    Voce* v = attendi(sql, true, lock);
    if (v)
        righe = std::move(v->lista);
    return v != nullptr;
}

// Gives the drawing functions used for the sections. It is a single object returned by reference,
// so an entry replaced by one caller is replaced for later callers too; an entry left empty keeps
// LetturaIndici from queuing that section.
SezioniIndice& sezioniPredefinite()
{
    static SezioniIndice s{
        [](StampaAccessori& x, qint16& n) { StampaIndiceFrese(x, n); },
        [](StampaAccessori& x, qint16& n, const QString& c, const clsIndex& i, int k) { StampaIndice(x, n, c, i, k); },
        [](StampaAccessori& x, qint16& n, int d, int k) { StampaComparativi(x, n, d, k); },
    };
    return s;
}

} // namespace accessori

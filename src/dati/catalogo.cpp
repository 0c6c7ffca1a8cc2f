/*
 * Builds the demonstration catalogue: a database filled with fixed tables and generated rows, and
 * the pictures that go with it. installa() locks the catalogue in place, has scriviDatabase() fill
 * a new file under a temporary name, writes the pictures and then swaps the file in. The writers
 * share one transaction and a fixed order, since later ones read the rows or continue the ids of
 * earlier ones. Along the way ModelloDati collects what the pictures need. Random choices come
 * from Caso objects with constant seeds, so adding or removing one draw changes those after it.
 */
#include "dati/catalogo.h"

#include "core/giornaleaggiornamento.h"
#include "core/istanza.h"
#include "core/schema.h"
#include "core/testi.h"
#include "dati/immagini.h"
#include "dati/modello.h"
#include "platform/engine.h"
#include "platform/files_gruppo.h"
#include "platform/sostituzione.h"

#if __has_include("core/verificaquery.h")
#include "core/verificaquery.h"
// Set when the header is found. scriviDatabase() calls VerificaQuery only then; without it the
// database is built without that step.
#define VO_HA_VERIFICAQUERY 1
#endif

#include <cerrno>
#include <cstdlib>

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

#include <memory>

namespace dati {

namespace {

// Every row carries the same modification stamp: the day the demonstration data were
// "published" on the data service. TABELLE records it as the newest row imported.
double stampa() { return db::toDaySerial(2012, 3, 15, 10, 0); }

// Writes a value as SQL text for Tavola. An invalid QVariant becomes Null, while a QString(), in
// Qt 6, is not a null variant and goes out as text. The tables of parts rely on this: a measure
// that does not apply is passed as an invalid QVariant.
QString letterale(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("Null");
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return QString::number(v.toLongLong());
    // Serves dates and plain measures alike: a publication day and a diameter of 12.7 are both
    // doubles here.
    case QMetaType::Double:
        return db::daySerialLiteral(v.toDouble());
    default:
        return db::sqlText(v.toString());
    }
}

// Appends rows to one table (inside the caller's transaction). Rows go to the engine a
// hundred at a time, in one INSERT with several rows of values: translating and
// preparing a statement per row would cost more than storing the row. Every
// synchronised table also gets DATAMOD. The last rows are written when the writer is
// flushed or destroyed; a failure there is left in the shared error text.
class Tavola {
public:
    // `colonne` fixes the order of the values in every later call. DATAMOD is named last, and
    // operator() appends the stamp last, so the two stay in step.
    Tavola(db::Database& db, db::Fault* err, const char* tabella, const char* colonne, bool datamod = true)
        : m_db(db), m_err(err), m_datamod(datamod)
    {
        m_testa = QStringLiteral("INSERT INTO %1 ( %2%3 ) VALUES ")
                      .arg(QLatin1String(tabella), QLatin1String(colonne),
                           datamod ? QStringLiteral(", DATAMOD") : QString());
        m_stampa = db::daySerialLiteral(stampa());
    }
    // Runs when the writer's function has already computed its return value, so a failure here
    // shows in the shared fault alone. Writers declared in one function are destroyed in reverse
    // order, so the last rows of the later tables are written first.
    ~Tavola() { svuota(); }
    Tavola(const Tavola&) = delete;
    Tavola& operator=(const Tavola&) = delete;

    // Adds one row to the pending statement. True can mean that the row is merely held back, so a
    // false may concern any row of the current batch and not just the one passed.
    bool operator()(std::initializer_list<QVariant> valori)
    {
        // The first row of a batch opens the statement with the INSERT head; the following ones
        // are joined with a comma.
        m_sql += m_righe ? QStringLiteral(", ( ") : m_testa + QStringLiteral("( ");
        bool primo = true;
        for (const QVariant& v : valori) {
            if (!primo)
                m_sql += QStringLiteral(", ");
            m_sql += letterale(v);
            primo = false;
        }
        if (m_datamod)
            m_sql += QStringLiteral(", ") + m_stampa;
        m_sql += QStringLiteral(" )");
        // The count goes up first: rows 1 to 99 are kept, and the hundredth sends the batch.
        return ++m_righe < 100 || svuota();
    }

    // Writes the rows held back; false (and the fault set) when the engine refuses.
    bool svuota()
    {
        if (!m_righe)
            return true;
        const bool ok = m_db.execute(m_sql);
        // Emptied also after a failure, so that the destructor does not send the refused batch
        // again.
        m_sql.clear();
        m_righe = 0;
        // Keeps the first fault: later writers, whose flush may fail as a consequence, do not
        // cover the cause.
        if (!ok && m_err && m_err->none())
            *m_err = m_db.lastFault();
        return ok;
    }

private:
    // Held by reference: the database, and the fault pointed to, must outlive the writer.
    db::Database& m_db;
    db::Fault* m_err;
    QString m_testa;
    QString m_stampa;
    QString m_sql;
    int m_righe = 0;
    bool m_datamod;
};

// Writes one row and leaves the calling function with false on failure, so it fits functions
// returning bool. The loop makes it a single statement, usable under an `if` with an `else`. The
// braces have the values evaluated from left to right, which fixes the order of random draws made
// inside a row.
#define SCRIVI(t, ...)                                                                                                 \
    do {                                                                                                               \
        if (!(t)({__VA_ARGS__}))                                                                                       \
            return false;                                                                                              \
    } while (0)

// --- Fixed data ------------------------------------------------------------------------

struct Categoria {
    // Runs from 1 to 9 and serves directly as an index into lists and arrays of ten, whose place 0
    // stays unused. A tenth category would need them enlarged.
    int id;
    const char* nome[5]; // Italian, ENG, FRA, TED, SPA
    int ordine;
    const char* barra;
    int divisioni;
    const char* prefisso; // of the brand's codes in this category
    int peso;             // share of the profiles
};

// The weights add up to 100. Each category also needs brands in marcheDi() or makes in
// marcheAutoDi(): scriviProfili() draws from that list and takes the first brand found, which an
// empty list could not give.
const Categoria kCategorie[] = {
    {1,
     {"CILINDRI", "CYLINDER KEYS", "CLÉS POUR CYLINDRES", "ZYLINDERSCHLÜSSEL", "LLAVES DE CILINDRO"},
     4,
     "BLU",
     3,
     "CY",
     30},
    {2, {"AUTO", "CAR KEYS", "CLÉS AUTO", "AUTOSCHLÜSSEL", "LLAVES DE COCHE"}, 1, "ROSSO", 2, "AU", 22},
    {3,
     {"CASSEFORTI", "SAFE KEYS", "CLÉS DE COFFRES-FORTS", "TRESORSCHLÜSSEL", "LLAVES DE CAJA FUERTE"},
     6,
     "GRIGIO",
     2,
     "CF",
     6},
    {4,
     {"MOBILI E CASSETTE POSTALI", "FURNITURE AND MAILBOX KEYS", "CLÉS POUR MEUBLES ET BOÎTES AUX LETTRES",
      "MÖBEL- UND BRIEFKASTENSCHLÜSSEL", "LLAVES PARA MUEBLES Y BUZONES"},
     5,
     "VERDE",
     3,
     "MB",
     14},
    {5,
     {"DOPPIA MAPPA", "DOUBLE BIT KEYS", "CLÉS À DOUBLE PANNETON", "DOPPELBARTSCHLÜSSEL", "LLAVES DE DOBLE PALETÓN"},
     7,
     "MARRONE",
     1,
     "DM",
     6},
    {6, {"USO INTERNO", "INTERNAL USE", "USAGE INTERNE", "INTERNER GEBRAUCH", "USO INTERNO"}, 9, "NERO", 3, "IN", 2},
    {7, {"MOTO", "MOTORCYCLE KEYS", "CLÉS MOTO", "MOTORRADSCHLÜSSEL", "LLAVES DE MOTO"}, 2, "ARANCIO", 2, "MT", 8},
    {8,
     {"VEICOLI INDUSTRIALI", "COMMERCIAL VEHICLE KEYS", "CLÉS VÉHICULES UTILITAIRES", "NUTZFAHRZEUGSCHLÜSSEL",
      "LLAVES DE VEHÍCULOS INDUSTRIALES"},
     3,
     "GIALLO",
     2,
     "VI",
     6},
    {9,
     {"GUSCI TELECOMANDO", "REMOTE KEY SHELLS", "COQUES DE TÉLÉCOMMANDE", "FERNBEDIENUNGSGEHÄUSE", "CARCASAS DE MANDO"},
     8,
     "VIOLA",
     3,
     "GT",
     6},
};

// Must name the same categories for which marcheAutoDi() returns makes; the others take their
// brands from marcheDi().
bool veicolo(int categoria) { return categoria == 2 || categoria == 7 || categoria == 8 || categoria == 9; }

// Lock brands (ids 1..30). The vehicle makes are brands too (ids 31..42): vehicle keys
// are listed under the make they open.
const char* const kMarche[] = {
    "ALBA",  "ARGO",   "BORGHI",   "BRAVA",  "CASALI",        "CORONA",     "D'ANGELO", "DELTA LOCK",
    "DOGE",  "ETNA",   "EUROSAFE", "FENICE", "FERRI & FIGLI", "GARDA",      "HELIOS",   "IRIDE",
    "JOLLY", "KRONOS", "LIGURIA",  "MERANO", "NOVA",          "OMEGA SAFE", "PALLADIO", "QUADRA",
    "ROCCA", "SIRIO",  "TITANO",   "URBIS",  "VEGA",          "ZENIT",
};
// Equals 30, and the ids of the makes rest on that number written out elsewhere (30 + make, brand
// > 30). One more brand here would take the id of the first make.
constexpr int kNumMarche = int(sizeof(kMarche) / sizeof(kMarche[0]));

// Brands offered in each lock category (0-based indexes into kMarche).
QVector<int> marcheDi(int categoria)
{
    // Vehicle categories get an empty list. The ids in MARCHE are one higher than these indexes:
    // index 0 is brand 1.
    switch (categoria) {
    case 1:
        return {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 14, 15, 16, 18, 19, 20, 22, 23, 25, 27, 28, 29};
    case 3:
        return {5, 8, 10, 11, 17, 21, 24, 26};
    case 4:
        return {0, 2, 4, 9, 13, 16, 19, 20, 23, 27};
    case 5:
        return {3, 10, 14, 17, 21, 24, 26, 29};
    case 6:
        return {1, 6, 12, 22};
    default:
        return {};
    }
}

struct Modello {
    const char* nome;
    // First and last year, written as they are to MODAUTO. A 0 stands where no year is given;
    // transponderDi() then assigns no transponder.
    int da;
    int a;
};

// The id is the position in the list plus one, because the makes are looked up as marcheAuto()[id
// - 1].
struct MarcaAuto {
    int id;
    const char* nome;
    QVector<Modello> modelli;
};

// Built at the first call and kept for the run. The order of the models counts as well: their ids
// in MODAUTO and the transponder assigned to them derive from the position.
const QVector<MarcaAuto>& marcheAuto()
{
    static const QVector<MarcaAuto> m = {
        {1,
         "AQUILA",
         {{"300", 1996, 2004},
          {"ALBATROS", 2001, 2009},
          {"Ardea", 2005, 0},
          {"eAquila", 2019, 0},
          {"VENTO", 1989, 1997}}},
        {2,
         "BORA",
         {{"2 PORTE", 1992, 1999},
          {"BREZZA", 1998, 2006},
          {"Cirro", 2004, 2012},
          {"SW 4X4", 2008, 0},
          {"xLine", 2015, 0}}},
        {3,
         "CERVO",
         {{"CAPRIOLO", 1994, 2002},
          {"DAINO", 2000, 2010},
          {"9.0", 2006, 0},
          {"Furgone", 2003, 0},
          {"ALCE VAN", 2010, 0}}},
        {4,
         "DAMA",
         {{"REGINA", 1990, 1998},
          {"Torre", 1997, 2005},
          {"ALFIERE", 2002, 0},
          {"4 CAVALLI", 2009, 0},
          {"pedina", 2016, 0}}},
        {5, "ELAN", {{"E1", 1995, 2003}, {"E2", 2001, 2011}, {"EXTRA", 2004, 0}, {"Motion", 2012, 0}}},
        {6,
         "FALCO",
         {{"PELLEGRINO", 1993, 2001},
          {"Gheppio", 1999, 2008},
          {"NIBBIO", 2005, 0},
          {"FURGONE 35", 2007, 0},
          {"128", 0, 0}}},
        {7, "GRIFO", {{"ALATO", 1998, 2006}, {"Leone", 2003, 0}, {"6 POSTI", 2008, 0}, {"iGrifo", 2018, 0}}},
        {8, "ISARCO", {{"ADIGE", 1991, 1999}, {"BRENTA", 1998, 2007}, {"Piave", 2006, 0}, {"2000 GT", 1999, 2003}}},
        {9,
         "LAMPO MOTO",
         {{"125 SPRINT", 1997, 2005}, {"SCOOTER 50", 2000, 0}, {"Tuono", 2006, 0}, {"ENDURO 600", 2003, 2011}}},
        {10, "MISTRAL", {{"M 250", 1996, 2004}, {"BREZZA 125", 2002, 0}, {"Raffica", 2008, 0}}},
        {11, "NEMBO TRUCKS", {{"N 35", 1995, 2005}, {"N 75", 2002, 0}, {"STRADALE 440", 2006, 0}}},
        {12, "ORIONE", {{"CACCIATORE", 1994, 2004}, {"Cintura 3.5", 2005, 0}, {"RIGEL", 2010, 0}}},
    };
    return m;
}

// Makes (1-based ids) offered in each vehicle category.
QVector<int> marcheAutoDi(int categoria)
{
    // A make may serve several categories: make 1 appears among cars, motorcycles and remote
    // shells. Its id in MARCHE stays the same in all of them.
    switch (categoria) {
    case 2:
        return {1, 2, 3, 4, 5, 6, 7, 8};
    case 7:
        return {9, 10, 1};
    case 8:
        return {11, 12, 3, 6};
    case 9:
        return {1, 2, 3, 4, 5, 6, 7, 8};
    default:
        return {};
    }
}

// Vehicle application categories (CATEGORIE) and the catalogue category of each.
struct CategoriaAuto {
    int id;
    const char* nome;
    int categoriaCat;
};
// The ids are multiplied by ten in PROF_CAT_UTIL to leave room for the use, so the uses must stay
// below ten.
const CategoriaAuto kCategorieAuto[]
    = {{1, "AUTOVETTURE", 2}, {2, "MOTOCICLI", 7}, {3, "VEICOLI COMMERCIALI", 8}, {4, "TELECOMANDI", 9}};

// Goes from the catalogue category to the vehicle one: 7 gives 2. A category without vehicles
// gives 0, which is no id in CATEGORIE.
int categoriaAutoDi(int categoriaCat)
{
    for (const CategoriaAuto& c : kCategorieAuto)
        if (c.categoriaCat == categoriaCat)
            return c.id;
    return 0;
}

struct Utilizzo {
    int id;
    const char* nome;
};
// Use 2 is the vehicle's main key.
const Utilizzo kUtilizzi[] = {{1, "SERVIZIO"}, {2, "PRINCIPALE"}, {3, "PORTE E BAULE"}, {4, "EMERGENZA"}};

struct Transponder {
    int id;
    const char* nome;
    const char* tipo;
    const char* dupv21;
    const char* clonabile;
};
// Transponder 1 means none.
const Transponder kTransponder[] = {
    {1, "-", "", "", ""},
    {2, "T5 FISSO", "FISSO", "SI", "SI"},
    {3, "CRYPTO 33", "FISSO", "SI", "SI"},
    {4, "CRYPTO 40", "CRIPTATO", "SI", "SI"},
    {5, "CRYPTO 44", "CRIPTATO", "SI", "SI"},
    {6, "CRYPTO 46", "CRIPTATO", "SI", "NO"},
    {7, "CRYPTO 48", "CRIPTATO", "NO", "NO"},
    {8, "DST 40", "CRIPTATO", "NO", "NO"},
    {9, "AES 128", "AES", "NO", "NO"},
};

struct Paese {
    int id;
    const char* nome[5];
};
// scriviProfili() draws country ids from 1 to 10 directly; a row added here is not drawn until
// that range grows.
const Paese kPaesi[] = {
    {1, {"ITALIA", "ITALY", "ITALIE", "ITALIEN", "ITALIA"}},
    {2, {"FRANCIA", "FRANCE", "FRANCE", "FRANKREICH", "FRANCIA"}},
    {3, {"GERMANIA", "GERMANY", "ALLEMAGNE", "DEUTSCHLAND", "ALEMANIA"}},
    {4, {"SPAGNA", "SPAIN", "ESPAGNE", "SPANIEN", "ESPAÑA"}},
    {5, {"REGNO UNITO", "UNITED KINGDOM", "ROYAUME-UNI", "VEREINIGTES KÖNIGREICH", "REINO UNIDO"}},
    {6, {"AUSTRIA", "AUSTRIA", "AUTRICHE", "ÖSTERREICH", "AUSTRIA"}},
    {7, {"SVIZZERA", "SWITZERLAND", "SUISSE", "SCHWEIZ", "SUIZA"}},
    {8, {"BELGIO", "BELGIUM", "BELGIQUE", "BELGIEN", "BÉLGICA"}},
    {9, {"PORTOGALLO", "PORTUGAL", "PORTUGAL", "PORTUGAL", "PORTUGAL"}},
    {10, {"POLONIA", "POLAND", "POLOGNE", "POLEN", "POLONIA"}},
};

struct Ditta {
    int id;
    const char* nome;
    int ordine;
    const char* prefisso; // of its codes
};
// Firm 1 is the brand itself (its older codes appear as cross references); 2 and 6 are
// the car guide's fixed columns; 14 holds the brand's reserved blanks, never printed.
const Ditta kDitte[] = {
    {1, "VOSTREL", 0, "V"},      {2, "SILCA", 1, "SL"},
    {3, "ORSOLINI", 3, "OR"},    {4, "KLAVO", 4, "K"},
    {5, "TREMONTI", 5, "TR"},    {6, "J M A", 2, "JM"},
    {7, "BRENTA KEYS", 6, "BK"}, {8, "DUCALE", 7, "DU"},
    {9, "ZAFFIRO", 8, "Z"},      {10, "ALPICHIAVI", 9, "AP"},
    {11, "NORDA", 10, "NR"},     {12, "CLAVIS NOVA", 11, "CN"},
    {13, "FERROLUX", 12, "FX"},  {14, "VOSTREL RISERVATI", 99, "VR"},
};

struct Duplicatrice {
    int id;
    const char* nome;
    int genere; // 0 flat keys, 1 laser, 2 double bit
};
const Duplicatrice kDuplicatrici[] = {
    {1, "ALFA 2000", 0}, {2, "BETA LASER", 1}, {3, "CROMA", 0}, {4, "DUETTO", 0},
    {5, "ERGO 3", 0},    {6, "FUTURA", 1},     {7, "GEMMA", 2}, {8, "IDRA PLUS", 1},
};

// Gives ids of DUPLICATRICI. Every category gets at least one machine, which the callers need,
// since they draw a starting place between 0 and the size minus one.
QVector<int> duplicatriciPer(int categoria)
{
    if (veicolo(categoria))
        return {2, 6, 8, 1};
    if (categoria == 5)
        return {7};
    return {1, 3, 4, 5};
}

// --- Writers ------------------------------------------------------------------------------

bool scriviFisse(db::Database& db, ModelloDati& modello, db::Fault* err)
{
    // Every list here is independent of the number of profiles. The ids set in this step are
    // computed again by scriviProfili() and not read back, so a change to one of the formulas has
    // to be made in both places.
    Tavola categorie(db, err, "CATEGORIECAT",
                     "IDCATEGORIACAT, CATEGORIACAT, CATEGORIACATENG, CATEGORIACATFRA, CATEGORIACATTED, "
                     "CATEGORIACATSPA, ORDINE, BARRA, DIVISIONI");
    // Ten places, so that the category ids 1 to 9 index the names directly.
    modello.categorie = QStringList(10);
    modello.categorieFr = QStringList(10);
    for (const Categoria& c : kCategorie) {
        SCRIVI(categorie, c.id, QString::fromUtf8(c.nome[0]), QString::fromUtf8(c.nome[1]),
               QString::fromUtf8(c.nome[2]), QString::fromUtf8(c.nome[3]), QString::fromUtf8(c.nome[4]), c.ordine,
               QString::fromLatin1(c.barra), c.divisioni);
        modello.categorie[c.id] = QString::fromUtf8(c.nome[0]);
        modello.categorieFr[c.id] = QString::fromUtf8(c.nome[2]);
    }

    Tavola marche(db, err, "MARCHE", "IDMARCA, MARCA");
    for (int i = 0; i < kNumMarche; ++i)
        SCRIVI(marche, i + 1, QString::fromUtf8(kMarche[i]));
    // The makes follow the brands: make 4 becomes brand 34.
    for (const MarcaAuto& m : marcheAuto())
        SCRIVI(marche, 30 + m.id, QString::fromLatin1(m.nome));

    Tavola marcheAutoT(db, err, "MARCHEAUTO", "IDMARCAAUTO, MARCAAUTO");
    Tavola modelli(db, err, "MODAUTO", "IDMODAUTO, IDMARCAAUTO, MODAUTO, ANNODA, ANNOA");
    for (const MarcaAuto& m : marcheAuto()) {
        SCRIVI(marcheAutoT, m.id, QString::fromLatin1(m.nome));
        // Model id = make * 100 + position + 1: the first model of make 3 is 301. This holds up to
        // 99 models for a make.
        for (int k = 0; k < m.modelli.size(); ++k)
            SCRIVI(modelli, m.id * 100 + k + 1, m.id, QString::fromLatin1(m.modelli[k].nome), m.modelli[k].da,
                   m.modelli[k].a);
    }

    Tavola catAuto(db, err, "CATEGORIE", "IDCATEGORIA, CATEGORIA");
    Tavola assCat(db, err, "ASSCATEGORIE", "IDASSCATEGORIA, IDCATEGORIA, IDCATEGORIACAT");
    Tavola utilizzi(db, err, "UTILIZZI", "IDUTILIZZO, UTILIZZO");
    Tavola catUtil(db, err, "PROF_CAT_UTIL", "IDPROF_CAT_UTIL, IDCATEGORIA, IDUTILIZZO");
    for (const CategoriaAuto& c : kCategorieAuto) {
        SCRIVI(catAuto, c.id, QString::fromLatin1(c.nome));
        SCRIVI(assCat, c.id, c.id, c.categoriaCat);
    }
    for (const Utilizzo& u : kUtilizzi)
        SCRIVI(utilizzi, u.id, QString::fromLatin1(u.nome));
    // Every vehicle category is paired with every use under the id category * 10 + use: category 2
    // with use 3 is row 23.
    for (const CategoriaAuto& c : kCategorieAuto)
        for (const Utilizzo& u : kUtilizzi)
            SCRIVI(catUtil, c.id * 10 + u.id, c.id, u.id);

    Tavola transponder(db, err, "TRANSPONDER",
                       "IDTRANSPONDER, TRANSPONDER, TIPO, DUPV21, CLONABILE, PINCODE, TELECOMANDO, NOTE");
    for (const Transponder& t : kTransponder) {
        // The row that means none carries empty texts in the columns PINCODE, TELECOMANDO and
        // NOTE, instead of a yes or no.
        const bool nessuno = t.id == 1;
        SCRIVI(transponder, t.id, QString::fromLatin1(t.nome), QString::fromLatin1(t.tipo),
               QString::fromLatin1(t.dupv21), QString::fromLatin1(t.clonabile),
               nessuno ? QString() : QString::fromLatin1(t.id >= 7 ? "SI" : "NO"),
               nessuno ? QString() : QString::fromLatin1(t.id % 2 ? "SI" : "NO"),
               nessuno ? QString() : QStringLiteral("Transpondeur à copier avant la clé"));
    }

    Tavola paesi(db, err, "PAESI", "IDPAESE, PAESE, PAESEENG, PAESEFRA, PAESETED, PAESESPA");
    for (const Paese& p : kPaesi)
        SCRIVI(paesi, p.id, QString::fromUtf8(p.nome[0]), QString::fromUtf8(p.nome[1]), QString::fromUtf8(p.nome[2]),
               QString::fromUtf8(p.nome[3]), QString::fromUtf8(p.nome[4]));

    Tavola ditte(db, err, "DITTE", "IDDITTA, DITTA, ORDINE");
    for (const Ditta& d : kDitte)
        SCRIVI(ditte, d.id, QString::fromLatin1(d.nome), d.ordine);

    Tavola dup(db, err, "DUPLICATRICI",
               "IDDUPLICATRICE, DUPLICATRICE, ORDINE, IMG_DUPLICATRICE, H_IMG_DUPLICATRICE, W_IMG_DUPLICATRICE, "
               "THUMB_DUPLICATRICE, H_THUMB_DUPLICATRICE, W_THUMB_DUPLICATRICE");
    for (const Duplicatrice& d : kDuplicatrici) {
        const QString img = QStringLiteral("DUP%1").arg(d.id);
        // Print pictures fit the accessories catalogue's machine column (177 pixels).
        SCRIVI(dup, d.id, QString::fromLatin1(d.nome), d.id, img, 120, 170, img, 75, 75);
        // The picture list takes width before height, while the table columns above take height
        // first; the same 170 by 120 picture therefore appears as 120, 170 there.
        modello.accessori.append({QStringLiteral("Dup_G"), img, 170, 120, QString::fromLatin1(d.nome), 2});
        modello.accessori.append({QStringLiteral("Dup_T"), img, 75, 75, QString::fromLatin1(d.nome), 2});
    }
    return true;
}

// Substitute names of each brand in each category: other brands of the same category
// (PRINCIPALE true) and trade names that are no brand of their own (PRINCIPALE false).
// The trade names are lock brands of MARCHE too, after the brands and the makes: a
// search by such a name finds no product and offers the brands that list it.
bool scriviSostitutivi(db::Database& db, db::Fault* err)
{
    Caso caso(0x5057u);
    Tavola sost(db, err, "MARCHESOST", "IDMARCASOST, IDMARCA, IDCATEGORIACAT, SOSTITUTIVO, PRINCIPALE");
    Tavola nomiMarche(db, err, "MARCHE", "IDMARCA, MARCA");
    // Spans all categories: a trade name drawn for a brand in two categories gets two rows in
    // MARCHESOST but a single one in MARCHE.
    QSet<QString> alternativi;
    // Starts at 30 + 12 = 42, the last make. The id is raised before each use, so the first trade
    // name becomes 43.
    int idMarca = kNumMarche + int(marcheAuto().size());
    const char* const suffissi[] = {" SECURITY", " ITALIA", "-LOCK", " SERRATURE", " TECH"};
    int id = 1;
    for (const Categoria& c : kCategorie) {
        QVector<int> marche = marcheDi(c.id);
        QStringList nomi;
        for (int m : marche)
            nomi << QString::fromUtf8(kMarche[m]);
        // Runs parallel to `nomi`: the same position holds the name and its MARCHE id. In each
        // category one of the two sources, brands or makes, is empty.
        QVector<int> ids;
        for (int m : marche)
            ids << m + 1;
        for (int a : marcheAutoDi(c.id)) {
            nomi << QString::fromLatin1(marcheAuto()[a - 1].nome);
            ids << 30 + a;
        }
        for (int i = 0; i < ids.size(); ++i) {
            const int quanti = caso.tra(0, 3);
            QSet<QString> usati;
            // Up to three draws; one that hits the brand itself or a name already used is dropped
            // and not repeated, so a brand can end up with fewer names, or none.
            for (int k = 0; k < quanti; ++k) {
                QString nome;
                // A category with a single name has no other brand to offer, so a trade name is
                // made instead.
                bool principale = caso.su(55) && nomi.size() > 1;
                if (principale) {
                    nome = nomi[caso.tra(0, int(nomi.size()) - 1)];
                    if (nome == nomi[i])
                        continue;
                } else {
                    nome = nomi[i] + QLatin1String(suffissi[caso.tra(0, 4)]);
                }
                // Repeats are refused for the brand in hand; other brands may list the same
                // substitute.
                if (usati.contains(nome))
                    continue;
                usati.insert(nome);
                SCRIVI(sost, id++, ids[i], c.id, nome, principale);
                if (!principale && !alternativi.contains(nome)) {
                    alternativi.insert(nome);
                    SCRIVI(nomiMarche, ++idMarca, nome);
                }
            }
        }
    }
    return true;
}

struct Profilo {
    int id;
    QString codice;
};

// A competitor's (or the brand's older) code for one of the brand's blanks.
class CodiciConcorrenti {
public:
    // `primoId` must lie above the ids of the brand's own profiles, because both kinds of row
    // share PROFILI.
    explicit CodiciConcorrenti(int primoId) : m_id(primoId) {}
    // The PROFILI id of the code, creating the row the first time.
    int id(db::Database& db, Tavola& profili, int ditta, const QString& codice, bool* ok)
    {
        // The firm is part of the key: the same code used by two firms makes two rows.
        const QString chiave = QString::number(ditta) + u'|' + codice;
        auto it = m_ids.constFind(chiave);
        // A code met before returns its id without writing and leaves *ok as it was, so the caller
        // sets it to true beforehand.
        if (it != m_ids.constEnd())
            return *it;
        const int nuovo = m_id++;
        *ok = profili({nuovo, codice, ditta});
        Q_UNUSED(db);
        m_ids.insert(chiave, nuovo);
        return nuovo;
    }

private:
    int m_id;
    QHash<QString, int> m_ids;
};

// `marca` counts from 1 and `modello` from 0. Newer models get higher ids: 2004 with make 2 and
// model 2 gives 2 + 9 / 3 + 0 = 5. The last term varies models of the same years. The result stops
// at 9, the last transponder: 2019 with make 1 and model 3 would give 10. Models from before 1995
// get 1, none.
int transponderDi(int marca, int modello)
{
    const Modello& m = marcheAuto()[marca - 1].modelli[modello];
    if (m.da == 0 || m.da < 1995)
        return 1;
    const int t = 2 + (m.da - 1995) / 3 + (marca + modello) % 2;
    return t > 9 ? 9 : t;
}

// Generates blanks in groups of one to three that share a front, a category, the brands and the
// publication data, until `quanti` of the brand's own profiles exist. Each blank then gets its own
// countries, vehicle applications, cross references and machines. PROFILI ends up with more than
// `quanti` rows, because the codes of other firms go there too.
bool scriviProfili(db::Database& db, int quanti, ModelloDati& modello, db::Fault* err)
{
    Caso caso(0xC0FFEEu);
    // All these writers stay open together, so the tables fill in parallel, a batch at a time.
    // Their last rows reach the engine when the function ends, and scriviSerie() can read them
    // from then on.
    Tavola profili(db, err, "PROFILI", "IDPROFILO, PROFILO, IDDITTA");
    Tavola corr(db, err, "CORRISPONDENZE", "IDCORRISPONDENZA, IDPROFILO, FRONTALE, ORDINE, PROFILO");
    Tavola pubb(db, err, "PUBBLICAZIONI", "IDPUBBLICAZIONE, IDPROFILO, IDCATEGORIACAT, NOVITA, DATAPUB, POSIZIONE");
    Tavola profMarche(db, err, "PROF_MARCHE", "IDPROF_MARCA, IDPROFILO, IDMARCA, IDCATEGORIACAT");
    Tavola profPaesi(db, err, "PROF_PAESI", "IDPROF_PAESE, IDPROFILO, IDPAESE");
    Tavola profAuto(db, err, "PROF_AUTO",
                    "IDPROF_AUTO, IDMARCAAUTO, IDMODAUTO, IDTRANSPONDER, TCODE, HEAD, V21, V21_DECRYPT, V32_SOLVENA, "
                    "BORDO_AUTO");
    Tavola profAutoUtil(db, err, "PROF_AUTO_UTIL", "IDPROF_AUTO_UTIL, IDPROFILO, IDPROF_AUTO, IDPROF_CAT_UTIL");
    Tavola comparativi(db, err, "COMPARATIVI", "IDCOMPARAZIONE, IDPROFILO, IDCOMPARATIVO, IDTRANSPONDER");
    Tavola dupChiavi(db, err, "ASS_DUP_CHIAVI", "IDASS_DUP_CHIAVE, IDDUPLICATRICE, IDPROFILO");

    // The brand's profiles take ids from 1; competitors' codes follow them.
    CodiciConcorrenti concorrenti(quanti + 1);
    // Counts the codes given out by each firm, from which their numbers are made.
    QHash<int, int> numeroPerDitta;
    QHash<QString, int> applicazioni; // "marca|modello|transponder" -> IDPROF_AUTO
    int numeroPerCategoria[10] = {};
    int pesoTotale = 0;
    for (const Categoria& c : kCategorie)
        pesoTotale += c.peso;

    int idProfilo = 1, idCorr = 1, idPubb = 1, idPm = 1, idPp = 1, idPa = 1, idPau = 1, idComp = 1, idDup = 1;
    int frontale = 1000;
    while (idProfilo <= quanti) {
        // The category of a front group.
        int scelta = caso.tra(1, pesoTotale);
        const Categoria* cat = &kCategorie[0];
        for (const Categoria& c : kCategorie) {
            // Walks the weights until the draw fits: 55 less 30 leaves 25, less 22 leaves 3, which
            // is within the 6 of category 3.
            if (scelta <= c.peso) {
                cat = &c;
                break;
            }
            scelta -= c.peso;
        }
        const int categoria = cat->id;
        const bool perVeicolo = veicolo(categoria);
        // Cut to the profiles still to be made, so that the ids end exactly at `quanti` and do not
        // run into those of the other firms' codes.
        const int gruppo = std::min(quanti - idProfilo + 1, caso.su(60) ? 1 : (caso.su(75) ? 2 : 3));
        const int numero = ++numeroPerCategoria[categoria];
        // Each group owns three numbers, so codes of a category do not repeat: group 4 of the
        // cylinders lies between CY012 and CY014. Numbers above 999 simply grow a digit.
        QString base = QStringLiteral("%1%2")
                           .arg(QLatin1String(cat->prefisso))
                           .arg(numero * 3 + caso.tra(0, 2), 3, 10, QLatin1Char('0'));
        // Emergency blades of smart keys carry the word in their code (the car guide
        // names them so).
        if (categoria == 2 && caso.su(6))
            base += QStringLiteral("SMART");
        // A column of three profiles under the front (arrangement 3) is taller than a
        // row of the categories with three rows per page; such a group stands in a grid.
        const int posizioneScelta = caso.tra(1, 5);
        const int posizione = posizioneScelta == 3 && gruppo == 3 ? 2 : posizioneScelta;
        // Blanks of firm 14 go through all the steps below like the others, but scriviSerie()
        // selects firm 1 and so gives them no lock series.
        const int ditta = caso.su(2) ? 14 : 1;
        const bool novita = caso.su(8);
        const int anno = 2004 + caso.tra(0, 8);
        const int mese = caso.tra(1, 12);
        // Days stop at 28, so that every month has the day drawn.
        const double dataPub = db::toDaySerial(anno, mese, caso.tra(1, 28));

        // Brands (lock brands, or the makes a vehicle key opens).
        QVector<int> marche; // MARCHE ids
        QVector<int> makes;  // MARCHEAUTO ids, vehicle keys only
        if (perVeicolo) {
            const QVector<int> pool = marcheAutoDi(categoria);
            const int n = caso.su(70) ? 1 : 2;
            for (int k = 0; k < n; ++k) {
                const int a = pool[caso.tra(0, int(pool.size()) - 1)];
                // Drawing the same make twice leaves a single one; the list still holds at least
                // one, which the picture data below need.
                if (!makes.contains(a)) {
                    makes << a;
                    marche << 30 + a;
                }
            }
        } else {
            const QVector<int> pool = marcheDi(categoria);
            const int n = caso.su(55) ? 1 : (caso.su(70) ? 2 : 3);
            for (int k = 0; k < n; ++k) {
                // From the index in kMarche to the id in MARCHE.
                const int m = pool[caso.tra(0, int(pool.size()) - 1)] + 1;
                if (!marche.contains(m))
                    marche << m;
            }
        }
        // A few cylinder keys are also published among the furniture keys.
        const bool secondaCategoria = categoria == 1 && caso.su(6);
        QVector<int> marche4;
        if (secondaCategoria)
            marche4 << marcheDi(4)[caso.tra(0, int(marcheDi(4).size()) - 1)] + 1;

        FrontaleDati fd;
        // Raised before use: the first front is 1001. The number goes both into CORRISPONDENZE and
        // into the picture data and ties the two together.
        fd.numero = ++frontale;
        fd.categoria = categoria;
        fd.veicolo = perVeicolo;
        fd.seme = caso.prossimo();
        // Brand ids above 30 are makes: 34 reads place 3 of marcheAuto(), the fourth make. Lower
        // ids read kMarche at id - 1.
        fd.marca = marche.first() > 30 ? QString::fromLatin1(marcheAuto()[marche.first() - 31].nome)
                                       : QString::fromUtf8(kMarche[marche.first() - 1]);

        // One suffix for each place in the group; a group of more than three would need more of
        // them.
        const char* const varianti[] = {"", "R", "L"};
        for (int g = 0; g < gruppo; ++g) {
            const int id = idProfilo++;
            const QString codice = base + QLatin1String(varianti[g]);
            fd.codici << codice;
            SCRIVI(profili, id, codice, ditta);
            // A front's variants share its place in the print order (ORDINEF), so that
            // they stand together in one block.
            SCRIVI(corr, idCorr++, id, fd.numero, numero, codice);
            SCRIVI(pubb, idPubb++, id, categoria, novita, dataPub, posizione);
            for (int m : marche)
                SCRIVI(profMarche, idPm++, id, m, categoria);
            if (secondaCategoria) {
                // The second publication repeats date and arrangement but is never marked as a
                // novelty.
                SCRIVI(pubb, idPubb++, id, 4, false, dataPub, posizione);
                for (int m : marche4)
                    SCRIVI(profMarche, idPm++, id, m, 4);
            }

            // Countries: most blanks are sold in a few countries, some in none listed.
            if (!caso.su(15)) {
                const int n = caso.tra(1, 3);
                QSet<int> fatti;
                for (int k = 0; k < n; ++k) {
                    const int p = caso.tra(1, 10);
                    // A country drawn twice is skipped, so a blank may have fewer than `n`.
                    if (fatti.contains(p))
                        continue;
                    fatti.insert(p);
                    SCRIVI(profPaesi, idPp++, id, p);
                }
            }

            // Vehicle applications: models of the makes, main key mostly.
            QVector<int> transponderUsati{1};
            if (perVeicolo) {
                for (int a : makes) {
                    const MarcaAuto& ma = marcheAuto()[a - 1];
                    const int n = caso.tra(1, std::min(3, int(ma.modelli.size())));
                    const int primo = caso.tra(0, int(ma.modelli.size()) - 1);
                    for (int k = 0; k < n; ++k) {
                        // Consecutive models from a random start, wrapping at the end: with four
                        // models, start 3 and three picks give 3, 0, 1. As `n` does not exceed the
                        // number of models, none is taken twice.
                        const int mod = (primo + k) % int(ma.modelli.size());
                        // Remote shells are listed without a transponder whatever the model's
                        // year.
                        const int tr = categoria == 9 ? 1 : transponderDi(a, mod);
                        const QString chiave = QStringLiteral("%1|%2|%3").arg(a).arg(mod).arg(tr);
                        int app = applicazioni.value(chiave);
                        // Application ids start at 1, so the 0 returned for an unknown key means
                        // not yet written. Blanks for the same model and transponder share one row
                        // of PROF_AUTO and differ in PROF_AUTO_UTIL.
                        if (!app) {
                            app = idPa++;
                            applicazioni.insert(chiave, app);
                            const bool conTr = tr != 1;
                            // Transponder 5 on the third model (place 2) gives TCODE T5C and HEAD
                            // HX52; from transponder 7 on HEAD is a dash. Without a transponder
                            // all these columns stay empty texts. The model id repeats the formula
                            // of scriviFisse().
                            SCRIVI(profAuto, app, a, a * 100 + mod + 1, tr,
                                   conTr ? QStringLiteral("T%1%2").arg(tr).arg(QChar('A' + mod)) : QString(),
                                   conTr ? (tr >= 7 ? QStringLiteral("-") : QStringLiteral("HX%1").arg(tr * 10 + mod))
                                         : QString(),
                                   QString::fromLatin1(conTr ? kTransponder[tr - 1].dupv21 : ""),
                                   conTr ? QString::fromLatin1(tr <= 6 ? "SI" : "NO") : QString(),
                                   conTr ? QString::fromLatin1(tr <= 5 ? "SI" : "NO") : QString(),
                                   conTr ? QString::fromLatin1(tr >= 6 ? "OBD" : "-") : QString());
                        }
                        // The list starts with transponder 1, so each firm below gives at least
                        // its plain code, also for a blank that opens no vehicle.
                        if (!transponderUsati.contains(tr))
                            transponderUsati << tr;
                        const int uso = caso.su(85) ? 2 : (caso.su(50) ? 1 : 3);
                        // Points to the row of PROF_CAT_UTIL written by scriviFisse(): a
                        // motorcycle key, category 7, has vehicle category 2, and as main key
                        // takes 22.
                        SCRIVI(profAutoUtil, idPau++, id, app, categoriaAutoDi(categoria) * 10 + uso);
                    }
                }
            }

            // Cross references: SILCA and J M A for most blanks, a few other firms,
            // now and then an older code of the brand itself.
            QVector<int> ditte;
            if (caso.su(75))
                ditte << 2;
            if (caso.su(70))
                ditte << 6;
            for (int k = caso.tra(0, 2); k > 0; --k) {
                const int d = caso.tra(3, 13);
                // Firm 6 has had its own draw above, so it is not given a second chance here.
                if (d != 6 && !ditte.contains(d))
                    ditte << d;
            }
            if (caso.su(4))
                ditte << 1;
            for (int d : ditte) {
                // The first code of firm 2 is SL107. As 7 and 9000 share no factor, the remainders
                // do not repeat within a run of 1300 codes, and each further run is moved up by
                // 9000: code 1300 gets 100 + 100 + 9000 = 9200.
                const int n = ++numeroPerDitta[d];
                const QString cod = QStringLiteral("%1%2")
                                        .arg(QLatin1String(kDitte[d - 1].prefisso))
                                        .arg(100 + n * 7 % 9000 + n / 1300 * 9000);
                // One cross reference for each transponder of the blank: SL107 for none, SL107T5
                // for transponder 5.
                for (int tr : transponderUsati) {
                    const QString codiceTr = tr == 1 ? cod : cod + QStringLiteral("T%1").arg(tr);
                    bool ok = true;
                    const int idc = concorrenti.id(db, profili, d, codiceTr, &ok);
                    if (!ok)
                        return false;
                    SCRIVI(comparativi, idComp++, id, idc, tr);
                }
            }

            // Machines that cut the blank.
            const QVector<int> macchine = duplicatriciPer(categoria);
            // Bounded by the machines available, so that the wrapped picks below are all
            // different.
            const int n = caso.tra(1, std::min(3, int(macchine.size())));
            const int primo = caso.tra(0, int(macchine.size()) - 1);
            for (int k = 0; k < n; ++k)
                SCRIVI(dupChiavi, idDup++, macchine[(primo + k) % macchine.size()], id);
        }
        // One entry for the whole group, with the codes of all its variants.
        modello.frontali.append(fd);
    }
    return true;
}

// Accessories, spare parts, cutters and their cross references: a fixed set, with lock
// series drawn from the first blanks of the cylinder and car categories.
bool scriviAccessori(db::Database& db, ModelloDati& modello, db::Fault* err)
{
    // Names in the order Italian, English, French, German, Spanish, as the columns of the tables
    // expect them.
    struct Voce5 {
        int id;
        const char* nome[5];
    };
    const Voce5 catSt[] = {
        {1, {"AUTO", "CAR", "AUTO", "AUTO", "COCHE"}},
        {2, {"CILINDRI", "CYLINDERS", "CYLINDRES", "ZYLINDER", "CILINDROS"}},
        {3,
         {"CASSEFORTI E MOBILI", "SAFES AND FURNITURE", "COFFRES-FORTS ET MEUBLES", "TRESORE UND MÖBEL",
          "CAJAS FUERTES Y MUEBLES"}},
        {4, {"DOPPIA MAPPA", "DOUBLE BIT", "DOUBLE PANNETON", "DOPPELBART", "DOBLE PALETÓN"}},
        {5,
         {"ACCESSORI GENERICI", "GENERIC ACCESSORIES", "ACCESSOIRES GÉNÉRIQUES", "ALLGEMEINES ZUBEHÖR",
          "ACCESORIOS GENÉRICOS"}},
    };
    Tavola catStT(db, err, "CAT_ST_OPZ",
                  "IDCAT_ST_OPZ, CAT_ST_OPZ, CAT_ST_OPZENG, CAT_ST_OPZFRA, CAT_ST_OPZTED, CAT_ST_OPZSPA, ORDINE");
    // Six places for the ids 1 to 5. The names kept for the pictures are the French ones.
    modello.accCategorie = QStringList(6);
    for (const Voce5& v : catSt) {
        SCRIVI(catStT, v.id, QString::fromUtf8(v.nome[0]), QString::fromUtf8(v.nome[1]), QString::fromUtf8(v.nome[2]),
               QString::fromUtf8(v.nome[3]), QString::fromUtf8(v.nome[4]), v.id);
        modello.accCategorie[v.id] = QString::fromUtf8(v.nome[2]);
    }

    // Lock system 1 means none.
    const Voce5 modSerr[] = {
        {1, {"-", "-", "-", "-", "-"}},
        {2, {"STANDARD", "STANDARD", "STANDARD", "STANDARD", "ESTÁNDAR"}},
        {3, {"ALTA SICUREZZA", "HIGH SECURITY", "HAUTE SÉCURITÉ", "HOCHSICHERHEIT", "ALTA SEGURIDAD"}},
        {4, {"CHIAVE MAESTRA", "MASTER KEY", "PASSE-PARTOUT", "HAUPTSCHLÜSSEL", "LLAVE MAESTRA"}},
    };
    Tavola modSerrT(db, err, "MOD_SERR", "IDMOD_SERR, MOD_SERR, MOD_SERRENG, MOD_SERRFRA, MOD_SERRTED, MOD_SERRSPA");
    for (const Voce5& v : modSerr)
        SCRIVI(modSerrT, v.id, QString::fromUtf8(v.nome[0]), QString::fromUtf8(v.nome[1]), QString::fromUtf8(v.nome[2]),
               QString::fromUtf8(v.nome[3]), QString::fromUtf8(v.nome[4]));

    // Key groups; 2 means none.
    struct Gruppo {
        int id;
        const char* nome[5];
        int ordine;
        // Goes to COL_GRCHIAVE. Both values occur in the set, so that groups with and without the
        // column exist.
        bool colonna;
    };
    const Gruppo gruppi[] = {
        {1, {"CHIAVI PIATTE", "FLAT KEYS", "CLÉS PLATES", "FLACHSCHLÜSSEL", "LLAVES PLANAS"}, 1, true},
        {2, {"-", "-", "-", "-", "-"}, 9, false},
        {3, {"CHIAVI LASER", "LASER KEYS", "CLÉS LASER", "LASERSCHLÜSSEL", "LLAVES LÁSER"}, 2, true},
        {4, {"CHIAVI A PUNTINI", "DIMPLE KEYS", "CLÉS À POINTS", "BOHRMULDENSCHLÜSSEL", "LLAVES DE PUNTOS"}, 3, true},
        {5,
         {"CHIAVI DOPPIA MAPPA", "DOUBLE BIT KEYS", "CLÉS À DOUBLE PANNETON", "DOPPELBARTSCHLÜSSEL",
          "LLAVES DE DOBLE PALETÓN"},
         4,
         false},
    };
    Tavola gruppiT(
        db, err, "GR_CHIAVI",
        "IDGR_CHIAVE, GR_CHIAVE, GR_CHIAVEENG, GR_CHIAVEFRA, GR_CHIAVETED, GR_CHIAVESPA, ORDINE, COL_GRCHIAVE, "
        "IMG_GR_CHIAVE, H_IMG_GR_CHIAVE, W_IMG_GR_CHIAVE, THUMB_GR_CHIAVE, H_THUMB_GR_CHIAVE, W_THUMB_GR_CHIAVE");
    for (const Gruppo& g : gruppi) {
        // The id behind the three letters matters: scriviMiniatureAccessori() reads it back from
        // this name to compute the height.
        const QString img = QStringLiteral("GRC%1").arg(g.id);
        SCRIVI(gruppiT, g.id, QString::fromUtf8(g.nome[0]), QString::fromUtf8(g.nome[1]), QString::fromUtf8(g.nome[2]),
               QString::fromUtf8(g.nome[3]), QString::fromUtf8(g.nome[4]), g.ordine, g.colonna, img, 160, 260, img, 60,
               110);
        modello.accessori.append({QStringLiteral("GrChiave_G"), img, 260, 160, QString::fromUtf8(g.nome[2]), 0});
        modello.accessori.append({QStringLiteral("GrChiave_T"), img, 110, 60, QString::fromUtf8(g.nome[2]), 0});
    }

    // Kits of options: jaws, cutters, tracers, adapters.
    struct Kit {
        int id;
        const char* nome;
        int h;
    };
    const Kit kit[] = {
        {1, "GANASCIA UNIVERSALE G1", 150}, {2, "KIT LASER L2", 190},        {3, "FRESA E TASTATORE P3", 130},
        {4, "ADATTATORE A PUNTINI", 140},   {5, "KIT DOPPIA MAPPA D5", 170}, {6, "MORSETTO AUTO M6", 150},
        {7, "KIT CASSEFORTI C7", 160},      {8, "SPAZZOLA E CALIBRI", 120},  {9, "KIT MANUTENZIONE", 140},
        {10, "GANASCIA TUBOLARE T10", 150},
    };
    Tavola kitT(
        db, err, "KIT_OPZ",
        "IDKIT_OPZ, KIT_OPZ, ORDINE, IMG_KIT_OPZ, H_IMG_KIT_OPZ, W_IMG_KIT_OPZ, THUMB_KIT_OPZ, H_THUMB_KIT_OPZ, "
        "W_THUMB_KIT_OPZ");
    // The thumbnails written here are half the size of the print pictures;
    // scriviMiniatureAccessori() later replaces their sizes in the table and in the picture list
    // together.
    for (const Kit& k : kit) {
        const QString img = QStringLiteral("KIT%1").arg(k.id);
        SCRIVI(kitT, k.id, QString::fromLatin1(k.nome), k.id, img, k.h, 280, img, k.h / 2, 140);
        modello.accessori.append({QStringLiteral("KitOpz_G"), img, 280, k.h, QString::fromLatin1(k.nome), 1});
        modello.accessori.append({QStringLiteral("KitOpz_T"), img, 140, k.h / 2, QString::fromLatin1(k.nome), 1});
    }

    // Part types: 1 never in the cutter index; 2 and 3 the two printed index kinds.
    struct TipoParte {
        int id;
        const char* nome[5];
        int indice;
    };
    const TipoParte tipi[] = {
        {1, {"RICAMBI VARI", "SPARE PARTS", "PIÈCES DÉTACHÉES", "ERSATZTEILE", "RECAMBIOS"}, 1},
        {2, {"FRESE A DISCO", "DISC CUTTERS", "FRAISES À DISQUE", "SCHEIBENFRÄSER", "FRESAS DE DISCO"}, 2},
        {3, {"FRESE A CANDELA", "END MILLS", "FRAISES À QUEUE", "SCHAFTFRÄSER", "FRESAS DE VÁSTAGO"}, 3},
        {4, {"TASTATORI", "TRACERS", "PALPEURS", "TASTER", "PALPADORES"}, 3},
        {5, {"GANASCE", "JAWS", "MÂCHOIRES", "SPANNBACKEN", "MORDAZAS"}, 1},
    };
    Tavola tipiT(db, err, "TIPO_PARTI",
                 "IDTIPO_PARTE, TIPO_PARTE, TIPO_PARTEENG, TIPO_PARTEFRA, TIPO_PARTETED, TIPO_PARTESPA, TIPO_INDICE, "
                 "IMG_TIPO_PARTE, H_IMG_TIPO_PARTE, W_IMG_TIPO_PARTE");
    for (const TipoParte& t : tipi) {
        const QString img = QStringLiteral("TIPO%1").arg(t.id);
        SCRIVI(tipiT, t.id, QString::fromUtf8(t.nome[0]), QString::fromUtf8(t.nome[1]), QString::fromUtf8(t.nome[2]),
               QString::fromUtf8(t.nome[3]), QString::fromUtf8(t.nome[4]), t.indice, img, 90, 140);
        modello.accessori.append({QStringLiteral("TipoParte_G"), img, 140, 90, QString::fromUtf8(t.nome[2]), 3});
        // The small picture exists in the list alone: TIPO_PARTI is given no thumbnail columns.
        modello.accessori.append({QStringLiteral("TipoParte_T"), img, 70, 45, QString::fromUtf8(t.nome[2]), 3});
    }

    Tavola mat(db, err, "MAT_UTENSILI", "IDMAT_UTENSILE, MAT_UTENSILE");
    SCRIVI(mat, 1, QStringLiteral("HSS"));
    SCRIVI(mat, 2, QStringLiteral("HM"));
    SCRIVI(mat, 3, QStringLiteral("HSS-CO"));
    Tavola tagl(db, err, "TAGLIENTI", "IDTAGLIENTE, SIMB_TAGLIENTE, TYPE");
    SCRIVI(tagl, 1, QStringLiteral("A"), QStringLiteral("DRITTO"));
    SCRIVI(tagl, 2, QStringLiteral("B"), QStringLiteral("ELICOIDALE"));
    SCRIVI(tagl, 3, QStringLiteral("C"), QStringLiteral("A 90°"));
    Tavola pist(db, err, "PISTONI", "IDPISTONE, PISTONE, D_PISTONE");
    SCRIVI(pist, 1, QStringLiteral("P1"), 1.5);
    SCRIVI(pist, 2, QStringLiteral("P2"), 2.0);

    // Articles: each kit holds two to four; cutters carry their measures.
    Caso caso(0xACCu);
    Tavola parti(
        db, err, "PARTI",
        "IDPARTE, ART_PARTE, IDTIPO_PARTE, MODELLO, IDMAT_UTENSILE, IDTAGLIENTE, IDPISTONE, ANGOLO, D_ESTERNO, "
        "D_FORO, D_GAMBO, D_TAGLIENTE, INTERASSE, KCM, N_TAGLIENTI, PIANO_PUNTA, SPESSORE, W_GAMBO, W_TAGLIENTE");
    Tavola articoli(db, err, "GR_ARTICOLI", "IDGR_ARTICOLO, IDKIT_OPZ, IDPARTE");
    Tavola compParti(db, err, "COMPARATIVI_PARTI", "IDCOMPARATIVO_PARTE, COMPARATIVO_PARTE, IDDITTACOMP");
    Tavola assComp(db, err, "ASS_COMP_ACC", "IDASS_COMP_ACC, IDCOMPARATIVO_PARTE, IDPARTE");
    int idParte = 1, idArt = 1, idComp = 1;
    for (const Kit& k : kit) {
        const int n = caso.tra(2, 4);
        for (int i = 0; i < n; ++i) {
            const int tipo = caso.tra(1, 5);
            const bool fresa = tipo == 2 || tipo == 3;
            // Kit, type letter and part number: part 7 of kit 3, a disc cutter, becomes 03F007,
            // and its MODELLO is F17. The letter is the type's place in "RFCTG".
            const QString art = QStringLiteral("%1%2%3")
                                    .arg(k.id, 2, 10, QLatin1Char('0'))
                                    .arg(QLatin1Char("RFCTG"[tipo - 1]))
                                    .arg(idParte, 3, 10, QLatin1Char('0'));
            const QString mod = QStringLiteral("%1%2").arg(QLatin1Char("RFCTG"[tipo - 1])).arg(10 + idParte);
            // An invalid value, written as Null: the measure does not apply to this type of part.
            const QVariant niente;
            // Types 2 and 3 carry cutter measures, and those of the shank and the cutting diameter
            // go to type 3 alone. In the other branch type 4 gets its tracer measures, while types
            // 1 and 5 are left with little more than code and type. Both branches must fill all
            // nineteen columns in the order named above.
            if (fresa)
                SCRIVI(parti, idParte, art, tipo, mod, caso.tra(1, 3), caso.tra(1, 3), niente,
                       double(caso.tra(70, 100)), double(std::div(caso.tra(60, 80), 2).quot), 12.7,
                       tipo == 3 ? QVariant(6.0) : niente, tipo == 3 ? QVariant(double(caso.tra(15, 30)) / 10) : niente,
                       double(caso.tra(30, 60)) / 2, QString::fromLatin1(kDuplicatrici[(idParte % 8)].nome),
                       caso.tra(12, 36), 0.5, tipo == 2 ? QVariant(double(caso.tra(20, 40)) / 10) : niente,
                       tipo == 3 ? QVariant(40.0) : niente, double(caso.tra(10, 30)) / 10);
            else
                SCRIVI(parti, idParte, art, tipo, mod, niente, niente, tipo == 4 ? QVariant(caso.tra(1, 2)) : niente,
                       tipo == 4 ? QVariant(double(caso.tra(70, 100))) : niente, niente, niente,
                       tipo == 4 ? QVariant(5.0) : niente, niente, niente, QString(), niente,
                       tipo == 4 ? QVariant(0.3) : niente, niente, tipo == 4 ? QVariant(30.0) : niente, niente);
            SCRIVI(articoli, idArt++, k.id, idParte);
            for (int ditta : {2, 3}) {
                if (!caso.su(80))
                    continue;
                SCRIVI(
                    compParti, idComp,
                    QStringLiteral("%1-%2").arg(QLatin1String(ditta == 2 ? "SL" : "OR")).arg(idParte * 13 % 997 + 100),
                    ditta);
                // The reference and its link to the part use the same number, as they are written
                // in pairs.
                SCRIVI(assComp, idComp, idComp, idParte);
                ++idComp;
            }
            ++idParte;
        }
    }

    // Option groups: (accessory category, key group, kit).
    struct Opz {
        int id, cat, gruppo, kit;
    };
    // scriviSerie() names these ids directly, both by key category and as generic options (10 and
    // 11), so a change here must be carried over there.
    const Opz opz[] = {
        {1, 1, 3, 2}, {2, 1, 3, 6},  {3, 1, 1, 6}, {4, 2, 1, 1},  {5, 2, 4, 4},  {6, 2, 1, 3},
        {7, 3, 1, 7}, {8, 3, 2, 10}, {9, 4, 5, 5}, {10, 5, 2, 8}, {11, 5, 2, 9}, {12, 2, 2, 10},
    };
    Tavola opzT(db, err, "GR_OPZ", "IDGR_OPZ, IDCAT_ST_OPZ, IDGR_CHIAVE, IDKIT_OPZ");
    for (const Opz& o : opz)
        SCRIVI(opzT, o.id, o.cat, o.gruppo, o.kit);
    return true;
}

// Lock series of the accessory data and where the options fit: drawn from the
// catalogue's own blanks, on machines that cut them.
bool scriviSerie(db::Database& db, db::Fault* err)
{
    // Picks up to eight brand links for each key category and gives each a lock series, then
    // publishes the options that fit on the machines cutting that blank. It reads PROF_MARCHE and
    // ASS_DUP_CHIAVI, so the writers of scriviProfili() must have flushed their rows before.
    struct Pubblicato {
        int id;
        int categoria;
        int marca;
    };
    QVector<Pubblicato> scelti;
    {
        // The enclosing block ends the recordset before the writers below start.
        auto rs = db.openRecordset(
            QStringLiteral(
                "SELECT PROF_MARCHE.IDPROFILO, PROF_MARCHE.IDCATEGORIACAT, PROF_MARCHE.IDMARCA FROM PROF_MARCHE "
                "INNER JOIN PROFILI ON PROF_MARCHE.IDPROFILO = PROFILI.IDPROFILO WHERE PROFILI.IDDITTA = 1 "
                "ORDER BY PROF_MARCHE.IDPROF_MARCA"),
            db::dbOpenForwardOnly);
        if (!rs) {
            *err = db.lastFault();
            return false;
        }
        int perCat[10] = {};
        for (; !rs->eof(); rs->moveNext()) {
            const int c = rs->value(1).toInt();
            // Category 6 is for internal use and has no options. What is counted are links of a
            // blank to a brand, so a blank with two brands can take two of the eight places.
            if (c == 6 || perCat[c] >= 8)
                continue;
            ++perCat[c];
            scelti.append({rs->value(0).toInt(), c, rs->value(2).toInt()});
        }
    }
    // Accessory category of a key category and its option groups.
    auto opzioniPer = [](int categoria) -> QVector<int> {
        // Returns ids of the option table in scriviAccessori(). Category 6 has none, and the
        // caller then skips the blank.
        switch (categoria) {
        case 2:
        case 7:
        case 8:
        case 9:
            return {1, 2, 3};
        case 1:
            return {4, 5, 6, 12};
        case 3:
        case 4:
            return {7, 8};
        case 5:
            return {9};
        default:
            return {};
        }
    };
    Caso caso(0x5E41Eu);
    Tavola serie(db, err, "SERIE_SERR", "IDSERIE_SERR, IDPROFILO, IDMARCA, IDMOD_SERR, IDMARCAAUTO");
    Tavola util(db, err, "GR_OPZ_UTIL", "IDGR_OPZ_UTIL, IDGR_OPZ, IDSERIE_SERR, IDDUPLICATRICE");
    QSet<QString> pubblicati; // "opz|machine"
    int idSerie = 1, idUtil = 1;
    for (const Pubblicato& p : scelti) {
        const QVector<int> opz = opzioniPer(p.categoria);
        if (opz.isEmpty())
            continue;
        const bool auto_ = veicolo(p.categoria);
        // Vehicle keys get lock system 1, which means none.
        const int modSerr = auto_ ? 1 : caso.tra(1, 4);
        // For a make the last column is its own id: brand 34 is make 4. Lock brands get 0.
        SCRIVI(serie, idSerie, p.id, p.marca, modSerr, p.marca > 30 ? p.marca - 30 : 0);
        // The machines that cut the blank.
        QVector<int> macchine;
        {
            auto rs = db.openRecordset(QStringLiteral("SELECT IDDUPLICATRICE FROM ASS_DUP_CHIAVI WHERE IDPROFILO = %1 "
                                                      "ORDER BY IDASS_DUP_CHIAVE")
                                           .arg(p.id),
                                       db::dbOpenForwardOnly);
            if (!rs) {
                *err = db.lastFault();
                return false;
            }
            for (; !rs->eof(); rs->moveNext())
                macchine << rs->value(0).toInt();
        }
        const int n = caso.tra(1, std::min(2, int(opz.size())));
        for (int k = 0; k < n; ++k) {
            // The series number moves the starting option on: series 5 with the options 4, 5, 6
            // and 12 begins at place 1 and takes option 5, then 6. So the options are spread over
            // the series.
            const int o = opz[(idSerie + k) % opz.size()];
            for (int m : macchine) {
                SCRIVI(util, idUtil++, o, idSerie, m);
                // Several series may lead to the same option and machine; the set keeps the pair
                // once for publication.
                pubblicati.insert(QStringLiteral("%1|%2").arg(o).arg(m));
            }
        }
        ++idSerie;
    }
    // Generic options fit every machine.
    Tavola gen(db, err, "DUPLICAZIONI", "IDDUPLICAZIONE, IDGR_OPZ, IDDUPLICATRICE");
    int idGen = 1;
    for (int o : {10, 11})
        for (const Duplicatrice& d : kDuplicatrici) {
            SCRIVI(gen, idGen++, o, d.id);
            pubblicati.insert(QStringLiteral("%1|%2").arg(o).arg(d.id));
        }
    // Every fitting is printed: in both lists mostly, some only in one.
    QStringList chiavi(pubblicati.begin(), pubblicati.end());
    // A QSet has no fixed order. Sorting gives each pair the same draw below at every run, and
    // comparing as numbers puts option 2 before option 10, which text order would not.
    std::sort(chiavi.begin(), chiavi.end(), [](const QString& a, const QString& b) {
        const auto pa = a.split(u'|'), pb = b.split(u'|');
        return pa[0].toInt() != pb[0].toInt() ? pa[0].toInt() < pb[0].toInt() : pa[1].toInt() < pb[1].toInt();
    });
    Tavola pubb(db, err, "ASS_PUBB_OPZ", "IDASS_PUBB_OPZ, IDGR_OPZ, IDDUPLICATRICE, FILTRO");
    int idPubb = 1;
    for (const QString& c : chiavi) {
        const auto parti = c.split(u'|');
        const int r = caso.tra(0, 9);
        // Of the ten values drawn, 0 to 6 give T, 7 and 8 give G, and 9 gives D.
        const QString filtro = r < 7 ? QStringLiteral("T") : (r < 9 ? QStringLiteral("G") : QStringLiteral("D"));
        SCRIVI(pubb, idPubb++, parti[0].toInt(), parti[1].toInt(), filtro);
    }
    return true;
}

// The screen thumbnails of the kits and key groups, at the sizes the accessory search's
// detail panel shows them (kits in a column 448 pixels wide, key groups in one of 139
// beside it): the W_/H_THUMB columns, and the pictures drawn to match. Key groups differ
// in height, so that a detail of two groups scrolls.
bool scriviMiniatureAccessori(db::Database& db, ModelloDati& modello, db::Fault* err)
{
    // Touches every row of the two tables, so it has to run after the fixed set is written and
    // before scriviGammaAccessori(), whose rows keep the sizes they are given there.
    if (!db.execute(QStringLiteral("UPDATE KIT_OPZ SET W_THUMB_KIT_OPZ = 440, H_THUMB_KIT_OPZ = H_IMG_KIT_OPZ"))
        || !db.execute(QStringLiteral(
            "UPDATE GR_CHIAVI SET W_THUMB_GR_CHIAVE = 139, H_THUMB_GR_CHIAVE = 180 + 20 * IDGR_CHIAVE"))) {
        *err = db.lastFault();
        return false;
    }
    // Height of each kit's print picture by name; the thumbnail takes it over, as the UPDATE above
    // does in the table.
    QHash<QString, int> altezzaKit;
    for (const ImmagineAccessorio& a : modello.accessori)
        if (a.cartella == QLatin1String("KitOpz_G"))
            altezzaKit.insert(a.nome, a.altezza);
    for (ImmagineAccessorio& a : modello.accessori) {
        if (a.cartella == QLatin1String("KitOpz_T")) {
            a.larghezza = 440;
            a.altezza = altezzaKit.value(a.nome, a.altezza);
        } else if (a.cartella == QLatin1String("GrChiave_T")) {
            a.larghezza = 139;
            // Must give the same value as the UPDATE: GRC3 yields 180 + 20 * 3 = 240.
            a.altezza = 180 + 20 * a.nome.mid(3).toInt(); // "GRC<id>"
        }
    }
    return true;
}

// The accessories catalogue's own range on top of the fixed set: key groups, kits and
// articles in proportion to the catalogue's size (about one catalogue page per 25
// profiles), so that its PDF shows every kind of page at any size: groups with and
// without the key-group column, two groups on a page, groups continued on further
// pages, kits with one to three machines. Identifiers follow those already written.
bool scriviGammaAccessori(db::Database& db, int profili, ModelloDati& modello, db::Fault* err)
{
    // The first free id of a table. On an empty table MAX is null and counts as 0, so numbering
    // starts at 1; it starts there also when the query cannot be opened.
    const auto prossimo = [&db](const char* tabella, const char* chiave) {
        int n = 1;
        if (auto rs = db.openRecordset(
                QStringLiteral("SELECT MAX(%1) FROM %2").arg(QLatin1String(chiave), QLatin1String(tabella)),
                db::dbOpenForwardOnly))
            if (!rs->eof())
                n = rs->value(0).toInt() + 1;
        return n;
    };
    struct Famiglia {
        const char* nome[5];
        bool colonna;
    };
    const Famiglia famiglie[] = {
        {{"CHIAVI PIATTE", "FLAT KEYS", "CLÉS PLATES", "FLACHSCHLÜSSEL", "LLAVES PLANAS"}, true},
        {{"CHIAVI LASER", "LASER KEYS", "CLÉS LASER", "LASERSCHLÜSSEL", "LLAVES LÁSER"}, true},
        {{"CHIAVI TUBOLARI", "TUBULAR KEYS", "CLÉS TUBULAIRES", "RÖHRENSCHLÜSSEL", "LLAVES TUBULARES"}, true},
        {{"RICAMBI MACCHINA", "MACHINE SPARES", "PIÈCES DE MACHINE", "MASCHINENTEILE", "PIEZAS DE MÁQUINA"}, false},
        {{"CHIAVI A PUNTINI", "DIMPLE KEYS", "CLÉS À POINTS", "BOHRMULDENSCHLÜSSEL", "LLAVES DE PUNTOS"}, true},
        {{"CHIAVI AUTO", "CAR KEYS", "CLÉS AUTO", "AUTOSCHLÜSSEL", "LLAVES DE COCHE"}, true},
        {{"ATTREZZI", "TOOLS", "OUTILLAGE", "WERKZEUGE", "HERRAMIENTAS"}, false},
    };
    const char* const pezzi[] = {"MÂCHOIRE", "FRAISE", "PALPEUR", "ADAPTATEUR", "GABARIT", "BUTÉE", "PINCE"};
    Caso caso(0xACCE55u);
    // 1000 profiles give 40 groups and 200 kits, five kits to a group on average. The lower bounds
    // keep a small catalogue at 6 groups and 16 kits: 50 profiles would otherwise give 2 and 10.
    const int gruppi = std::clamp(profili / 25, 6, 400);
    const int kitTotali = std::max(16, profili / 5);

    // All the starting ids are read before the first row is written: rows held back by a writer
    // would not show in MAX.
    const int idGruppo0 = prossimo("GR_CHIAVI", "IDGR_CHIAVE");
    const int idKit0 = prossimo("KIT_OPZ", "IDKIT_OPZ");
    int idOpz = prossimo("GR_OPZ", "IDGR_OPZ");
    int idPubb = prossimo("ASS_PUBB_OPZ", "IDASS_PUBB_OPZ");
    int idParte = prossimo("PARTI", "IDPARTE");
    int idArt = prossimo("GR_ARTICOLI", "IDGR_ARTICOLO");
    int idComp = prossimo("COMPARATIVI_PARTI", "IDCOMPARATIVO_PARTE");
    int idAss = prossimo("ASS_COMP_ACC", "IDASS_COMP_ACC");

    Tavola gruppiT(
        db, err, "GR_CHIAVI",
        "IDGR_CHIAVE, GR_CHIAVE, GR_CHIAVEENG, GR_CHIAVEFRA, GR_CHIAVETED, GR_CHIAVESPA, ORDINE, COL_GRCHIAVE, "
        "IMG_GR_CHIAVE, H_IMG_GR_CHIAVE, W_IMG_GR_CHIAVE, THUMB_GR_CHIAVE, H_THUMB_GR_CHIAVE, W_THUMB_GR_CHIAVE");
    Tavola kitT(
        db, err, "KIT_OPZ",
        "IDKIT_OPZ, KIT_OPZ, ORDINE, IMG_KIT_OPZ, H_IMG_KIT_OPZ, W_IMG_KIT_OPZ, THUMB_KIT_OPZ, H_THUMB_KIT_OPZ, "
        "W_THUMB_KIT_OPZ");
    Tavola opzT(db, err, "GR_OPZ", "IDGR_OPZ, IDCAT_ST_OPZ, IDGR_CHIAVE, IDKIT_OPZ");
    Tavola pubb(db, err, "ASS_PUBB_OPZ", "IDASS_PUBB_OPZ, IDGR_OPZ, IDDUPLICATRICE, FILTRO");
    Tavola parti(db, err, "PARTI", "IDPARTE, ART_PARTE, IDTIPO_PARTE, MODELLO");
    Tavola articoli(db, err, "GR_ARTICOLI", "IDGR_ARTICOLO, IDKIT_OPZ, IDPARTE");
    Tavola compParti(db, err, "COMPARATIVI_PARTI", "IDCOMPARATIVO_PARTE, COMPARATIVO_PARTE, IDDITTACOMP");
    Tavola assComp(db, err, "ASS_COMP_ACC", "IDASS_COMP_ACC, IDCOMPARATIVO_PARTE, IDPARTE");

    int kit = 0;
    for (int k = 0; k < gruppi; ++k) {
        const int idGruppo = idGruppo0 + k;
        // The seven families come round again every seven groups; the series number keeps the
        // names apart, as with S10 and S17 for the first family.
        const Famiglia& f = famiglie[k % std::size(famiglie)];
        const int serie = 10 + k;
        QString nomi[5];
        for (int l = 0; l < 5; ++l)
            nomi[l] = QString::fromUtf8(f.nome[l]) + QStringLiteral(" S%1").arg(serie);
        const QString img = QStringLiteral("GRC%1").arg(idGruppo);
        // The order starts at 10, behind the places 1 to 9 used by the fixed groups.
        SCRIVI(gruppiT, idGruppo, nomi[0], nomi[1], nomi[2], nomi[3], nomi[4], 10 + k, f.colonna, img, 160, 260, img,
               60, 110);
        modello.accessori.append({QStringLiteral("GrChiave_G"), img, 260, 160, nomi[2], 0});
        modello.accessori.append({QStringLiteral("GrChiave_T"), img, 110, 60, nomi[2], 0});
        // With 40 groups, 0 to 7 go to category 1, 8 to 15 to category 2, and the last eight to
        // category 5.
        const int categoria = 1 + (k * 5) / gruppi; // the groups spread over the five categories in order
        // One to nine kits; the last group takes what is left.
        const int quanti = k + 1 == gruppi ? std::max(1, kitTotali - kit) : caso.tra(1, 9);
        // `kit` runs on across the groups, so id and print order stay unique in the whole range.
        for (int q = 0; q < quanti; ++q, ++kit) {
            const int idKit = idKit0 + kit;
            const QString nomeKit = QStringLiteral("%1 K%2")
                                        .arg(QString::fromUtf8(pezzi[caso.tra(0, int(std::size(pezzi)) - 1)]))
                                        .arg(idKit);
            // A few kits are 600 to 900 high; the others lie between 110 and 260 in steps of ten.
            const int h = caso.su(5) ? caso.tra(600, 900) : caso.tra(11, 26) * 10;
            const int w = caso.tra(30, 60) * 10;
            const QString imgKit = QStringLiteral("KIT%1").arg(idKit);
            SCRIVI(kitT, idKit, nomeKit, 100 + kit, imgKit, h, w, imgKit, h / 2, w / 2);
            modello.accessori.append({QStringLiteral("KitOpz_G"), imgKit, w, h, nomeKit, 1});
            modello.accessori.append({QStringLiteral("KitOpz_T"), imgKit, w / 2, h / 2, nomeKit, 1});
            // Each kit has an option group of its own. The publication rows below refer to the
            // same id, which is why it is raised after them.
            SCRIVI(opzT, idOpz, categoria, idGruppo, idKit);
            // One to three machines; mostly in both lists, some only in one.
            const int macchine = caso.tra(1, 3);
            const int primo = caso.tra(0, int(std::size(kDuplicatrici)) - 1);
            for (int m = 0; m < macchine; ++m) {
                const int r = caso.tra(0, 9);
                const QString filtro = r < 7 ? QStringLiteral("T")
                                             : (r < 9 ? QStringLiteral("G") : QStringLiteral("D"));
                // Neighbouring machines, wrapping after the last: at most three out of eight, so
                // none comes twice for an option.
                SCRIVI(pubb, idPubb++, idOpz, kDuplicatrici[(primo + m) % std::size(kDuplicatrici)].id, filtro);
            }
            ++idOpz;
            // One to four articles.
            const int n = caso.tra(1, 4);
            for (int a = 0; a < n; ++a) {
                const int tipo = caso.tra(1, 5);
                const QString art
                    = QStringLiteral("A%1%2").arg(idParte, 5, 10, QLatin1Char('0')).arg(QLatin1Char("RFCTG"[tipo - 1]));
                // These articles carry no measures: the writer names the first four columns alone.
                // The number in MODELLO wraps after 96.
                SCRIVI(parti, idParte, art, tipo,
                       QStringLiteral("%1%2").arg(QLatin1Char("RFCTG"[tipo - 1])).arg(idParte % 97));
                SCRIVI(articoli, idArt++, idKit, idParte);
                for (int ditta : {2, 3}) {
                    if (!caso.su(70))
                        continue;
                    SCRIVI(compParti, idComp,
                           QStringLiteral("%1-%2")
                               .arg(QLatin1String(ditta == 2 ? "SL" : "OR"))
                               .arg(idParte * 7 % 9973 + 1000),
                           ditta);
                    // The link has its own counter here, because each table's starting id was read
                    // separately.
                    SCRIVI(assComp, idAss++, idComp, idParte);
                    ++idComp;
                }
                ++idParte;
            }
        }
    }
    return true;
}

// Fills a newly created database. A step counts as done when it returns true and the shared fault
// is still empty, which is checked before the next one starts. The last UPDATE gives TABELLE the
// same stamp that the rows carry. On failure the transaction is rolled back and *err holds the
// reason.
bool scriviDatabase(db::Database& db, int profili, ModelloDati& modello, db::Fault* err)
{
    *err = db::Fault();
    // Everything in one transaction: structure, queries and rows.
    if (!db.beginTrans()) {
        *err = db.lastFault();
        return false;
    }
    // The tables must exist before any writer or query. A failure returns here with the
    // transaction undone.
    if (const db::Esito<void> struttura = schema::CreaStruttura(db); !struttura.ok()) {
        *err = struttura.fault();
        db.rollback();
        return false;
    }
#ifdef VO_HA_VERIFICAQUERY
    // The program's own queries, so that the installed database carries them already.
    VerificaQuery(db);
#endif
    // Each step's writers flush their last rows when the step ends, so its errors are
    // in *err only then.
    const bool ok = scriviFisse(db, modello, err) && err->none() && scriviSostitutivi(db, err) && err->none()
                    && scriviProfili(db, profili, modello, err) && err->none() && scriviAccessori(db, modello, err)
                    && err->none() && scriviSerie(db, err) && err->none() && scriviMiniatureAccessori(db, modello, err)
                    && scriviGammaAccessori(db, profili, modello, err) && err->none()
                    && db.execute(
                        QStringLiteral("UPDATE TABELLE SET DATAMOD = %1").arg(db::daySerialLiteral(stampa())));
    if (!ok) {
        // A step that failed through a writer has already left its fault. Otherwise, as when the
        // final UPDATE is refused, the engine's last fault is taken, and that before the rollback
        // can replace it.
        if (err->none())
            *err = db.lastFault();
        db.rollback();
        return false;
    }
    // Rows are stored for good from here on; a refused commit is reported like any other failure.
    if (!db.commitTrans()) {
        *err = db.lastFault();
        return false;
    }
    // The engine's planner statistics, so that the queries join through the selective
    // indexes. A catalogue without them still works, only slower.
    db.execute(QStringLiteral("ANALYZE"));
    return true;
}

} // namespace

// Builds the explanation shown to the user. A full disk and a refused write get a French sentence
// with the engine's text in brackets; other causes are given in the engine's own words. The folder
// fills |1 and the cause |2 of text 1033.
QString spiegazioneGuasto(const QString& cartella, const db::Fault& guasto)
{
    QString causa = guasto.text;
    if (guasto.kind == db::ErrorKind::DiskFull)
        causa = QStringLiteral("le disque est plein (%1)").arg(guasto.text);
    else if (guasto.kind == db::ErrorKind::ReadOnly)
        causa = QStringLiteral("l'ecriture y est refusee (%1)").arg(guasto.text);
    return TestoRisorsa(1033, {QStringLiteral("|1"), QDir::toNativeSeparators(cartella), QStringLiteral("|2"), causa});
}

// The one place that fixes where the database lies under the program folder; installa() also
// derives the DB folder to create from it.
QString percorsoDatabase(const QString& cartella)
{
    return QDir(cartella).filePath(QStringLiteral("DB/CatalogoZT.xdb"));
}

// Creates the database directly at `percorso`, without pictures, locks or replacement. What was
// collected for the pictures is discarded.
db::Esito<void> creaDatabase(const QString& percorso, int profili)
{
    auto database = db::Database::create(percorso);
    if (!database.ok())
        return database.fault();
    ModelloDati modello;
    db::Fault errore;
    const bool ok = scriviDatabase(*database.value(), profili, modello, &errore);
    // Closed on success and on failure, before the result is returned.
    database.value()->close();
    if (!ok)
        return errore;
    return {};
}

// The order matters: lock the old catalogue, create the folders, build under a temporary name,
// write the pictures, replace. Every failure returns before the replacement, so the earlier
// database stays in place.
db::Esito<void> installa(const Opzioni& opzioni)
{
    const QString cartella = QDir(opzioni.cartella).absolutePath();
    const QString percorso = percorsoDatabase(cartella);
    // Checked first, so that a run without permission to overwrite stops before it locks or
    // creates anything.
    if (QFileInfo::exists(percorso) && !opzioni.sovrascrivi) {
        return db::Fault::said(
            QStringLiteral("%1 exists already; use --force to replace it").arg(QDir::toNativeSeparators(percorso)));
    }
    // The catalogue replaced is locked as a running catalogue locks it, through any link:
    // one running on it (from this program folder, or from another whose DB leads here)
    // would go on with a file taken from under it. Held until the new one is in place.
    istanza::Blocchi catalogoInUso;
    if (!catalogoInUso.prendi({percorso})) {
        return db::Fault::said(QStringLiteral(
                                   "%1 is open in a running catalogue; close the catalogue and run dati again")
                                   .arg(QDir::toNativeSeparators(percorso)),
                               db::ErrorKind::Busy);
    }
    // Both folders are needed: DB receives the database and STAMPE the printed documents. The
    // reason is read from errno straight after the call, before another call can change it.
    for (const QString& c : {QFileInfo(percorso).absolutePath(), cartella + QStringLiteral("/STAMPE")}) {
        // With the system's reason: a full disk and a refused write are told as such.
        if (!files::makePath(c))
            return files::faultFromErrno(errno, QStringLiteral("cannot create %1").arg(QDir::toNativeSeparators(c)));
    }

    // A catalogue's start sweeps the temporaries a killed run left in DB/, but only while
    // it holds the folder alone: held shared here, this run's own is never taken for one.
    giornale::BloccoCartella inUso(cartella);
    (void)inUso.prendi(giornale::BloccoCartella::Modo::Condiviso);

    // The database replaces the catalogue whole (platform/sostituzione.h), once it and
    // its pictures are complete: an interrupted run never leaves a half catalogue that
    // start-up would take for good, and a run that fails leaves the earlier one. The
    // engine creates its file itself, under the name the replacement keeps free for it.
    files::Replacement sostituzione(percorso);
    // Must succeed before the database is created, since the engine creates its file under the
    // temporary name.
    if (const esito::Esito<void> riservato = sostituzione.reserveName(); !riservato.ok())
        return riservato.fault();
    ModelloDati modello;
    {
        auto database = db::Database::create(sostituzione.temporaryPath());
        if (!database.ok())
            return database.fault();
        db::Fault errore;
        const bool ok = scriviDatabase(*database.value(), opzioni.profili, modello, &errore);
        // Closed before the pictures and the replacement, so that the file moved into place is
        // complete and no longer open here.
        database.value()->close();
        if (!ok)
            return errore;
    }
    if (opzioni.immagini) {
        // The pictures are written straight into the program folder and use what scriviDatabase()
        // collected. A failure leaves without the replacement.
        if (db::Esito<void> immagini = scriviImmagini(cartella, modello, opzioni.guida); !immagini.ok())
            return immagini;
    }
    // The moment the new database takes the catalogue's name. The message names that path, while
    // the original fault is kept inside the wrapped one.
    if (const esito::Esito<void> sostituito = sostituzione.commit(); !sostituito.ok())
        return sostituito.fault().wrapped(
            QStringLiteral("cannot write %1: %2").arg(QDir::toNativeSeparators(percorso), sostituito.fault().text));
    return {};
}

// Short form of the call above; every option not passed keeps the default set in Opzioni.
db::Esito<void> installa(const QString& cartella, int profili, bool sovrascrivi)
{
    Opzioni o;
    o.cartella = cartella;
    o.profili = profili;
    o.sovrascrivi = sovrascrivi;
    return installa(o);
}

} // namespace dati

#include "search/risultati.h"
#include "search/traccia.h"

#include "core/modulomain.h"
#include "platform/engine_scrittura.h"
#include "platform/files.h"
#include "search/comparativodiretto.h"
#include "search/forma.h"
#include "search/sqldiretta.h"

#include <QRegularExpression>

#include <cmath>

namespace ricerca {

namespace {

QString testo(const db::Recordset& rs, const char* colonna) { return rs.value(QLatin1String(colonna)).toString(); }

void completaConteggio(db::Recordset& rs)
{
    if (!rs.eof() || !rs.bof()) {
        rs.moveLast();
        rs.moveFirst();
    }
}

// The competitor search's own two statements.
template <typename Esegui> void cercaComparativo(const CriteriSql& criteri, const Esegui& esegui)
{
    forma::nota(forma::Propria);
    esegui(sqlComparativoPerComparativo(criteri.comparativo, criteri.campoCompleto));
    esegui(sqlComparativoPerProfilo(criteri.comparativo, criteri.campoCompleto));
}

// The fields the search writes into its work table.
const QStringList CampiScritti{QStringLiteral("PROFILO"), QStringLiteral("MARCA"), QStringLiteral("FRONTALE"),
                               QStringLiteral("IDCATEGORIACAT")};

// The direct forms write the work table with its CHECK constraints set aside: testing
// each of its many fields on every row was a fifth of the refill. The rows are tested
// afterwards for what the constraints ask of the fields written (senzaControlli,
// controlliRispettati); a row they would have refused, or constraints of the table's
// own, send the search to its own statements, which meet the constraints as they always
// did. Whether they could be set aside.
bool senzaControlli(db::Database& db) { return diretta::abilitata() && db.setChecksEnabled(false); }

// The constraints back on after senzaControlli, and whether the rows written keep them.
// A connection left without its constraints is a fault the user hears of.
bool controlliRispettati(db::Database& db, guasti::PrimoGuasto& g)
{
    if (!db.setChecksEnabled(true)) {
        g.nota(false, db.lastFault());
        return false;
    }
    const std::optional<bool> rispettati = db.checksHold(QStringLiteral("RISRICERCA"), CampiScritti);
    if (!rispettati)
        qCInfo(lcSearch) << "the work table's rows could not be tested:" << db.lastFault();
    else if (!*rispettati)
        qCInfo(lcSearch) << "the work table's constraints refuse a row of the direct form";
    return rispettati.value_or(false);
}

// The direct form of a competitor code, whole or partial. A statement the database refuses
// leaves nothing of the form behind: the own statements then run, as they would have.
template <typename Esegui>
void cercaComparativoDiretto(db::Database& db, const diretta::FormaComparativo& forma, const QString& codice,
                             bool completo, guasti::PrimoGuasto& g, const Esegui& esegui)
{
    const QVariantList modello{completo ? codice : u'*' + codice + u'*'};
    const bool senza = senzaControlli(db);
    bool scritto = false;
    bool vuota = false;
    if (db.executeNative(forma.perComparativo, modello)) {
        vuota = !completo && diretta::perProfiloVuota(db, codice);
        scritto = vuota || db.executeNative(forma.perProfilo, modello);
    }
    const db::Fault errore = db.lastFault();
    // The own statements over an emptied work table, as they would have run.
    const auto propria = [&] {
        esegui(QStringLiteral("DELETE FROM RISRICERCA"));
        CriteriSql criteri;
        criteri.comparativo = codice;
        criteri.campoCompleto = completo;
        cercaComparativo(criteri, esegui);
    };
    if (senza) {
        const bool rispettati = controlliRispettati(db, g);
        if (g.presente())
            return;
        if (scritto && !rispettati) {
            propria();
            return;
        }
    }
    if (scritto) {
        forma::nota(vuota ? forma::Passo(forma::Comparativo | forma::SenzaSecondo) : forma::Comparativo);
        return;
    }
    if (guasti::eGuastoDelFile(errore)) {
        g.nota(false, errore);
        return;
    }
    qCInfo(lcSearch) << "the direct competitor search skipped:" << errore;
    propria();
}

} // namespace

std::unique_ptr<db::Recordset> apriRisultati(db::Database& db)
{
    return apriRisultati(db, QLatin1String(SqlRisultati));
}

std::unique_ptr<db::Recordset> apriRisultati(db::Database& db, const QString& sql)
{
    auto rs = db.openRecordset(sql, db::dbOpenDynaset, db::dbInconsistent);
    if (rs)
        completaConteggio(*rs);
    return rs;
}

void rileggi(db::Recordset& risultati)
{
    risultati.requery();
    completaConteggio(risultati);
}

int copiaRigaPerRiga(db::Database& db, const QString& insert, guasti::PrimoGuasto& guasto)
{
    static const QRegularExpression forma(QStringLiteral(
                                              "^\\s*INSERT\\s+INTO\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*(SELECT\\b.*)$"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = forma.match(insert);
    if (!m.hasMatch())
        return -1;
    const QString tabella = m.captured(1);
    QStringList colonne = m.captured(2).split(u',');
    for (QString& c : colonne)
        c = c.trimmed();
    const std::optional<db::TableDef> def = db.tableDef(tabella);
    auto sorgente = db.openRecordset(m.captured(3), db::dbOpenSnapshot);
    auto dest = sorgente && def ? db.openRecordset(tabella, db::dbOpenTable) : nullptr;
    if (!dest) {
        guasto.nota(false, db.lastFault());
        return -1;
    }
    QVector<int> misure;
    for (const QString& c : std::as_const(colonne)) {
        const db::FieldDef* f = def->field(c);
        misure << (f && f->type == db::dbText ? (f->size > 0 ? f->size : 255) : 0);
    }
    int saltate = 0;
    for (; !sorgente->eof(); sorgente->moveNext()) {
        if (!dest->addNew())
            return guasto.nota(false, dest->lastFault()), saltate;
        for (int k = 0; k < colonne.size() && k < sorgente->fieldCount(); ++k) {
            QVariant v = sorgente->value(k);
            if (misure[k] > 0 && v.typeId() == QMetaType::QString && v.toString().size() > misure[k])
                v = v.toString().left(misure[k]);
            dest->setValue(colonne[k], v);
        }
        if (!dest->update()) {
            const db::Fault errore = dest->lastFault();
            dest->cancelUpdate();
            if (guasti::eGuastoDelFile(errore))
                return guasto.nota(false, errore), saltate;
            qCInfo(lcSearch) << "a row of" << tabella << "not copied:" << errore;
            ++saltate;
        }
    }
    return saltate;
}

std::unique_ptr<db::Recordset> CercaProdotti(db::Database& db, const CriteriSql& criteri, guasti::PrimoGuasto* guasto,
                                             int* righeSaltate)
{
    forma::inizia();
    guasti::PrimoGuasto nessuno;
    guasti::PrimoGuasto& g = guasto ? *guasto : nessuno;
    int saltate = 0;
    bool intera = false; // the last statement run went through whole, in one piece
    const auto esegui = [&](const QString& sql) {
        intera = false;
        // After a fault of the file the rest would only wait for it again.
        if (g.presente())
            return false;
        if (db.execute(sql))
            return intera = true;
        const db::Fault errore = db.lastFault();
        // A work-table insert refused as a whole for one row: the others still count.
        if (!guasti::eGuastoDelFile(errore) && sql.startsWith(QLatin1String("INSERT INTO RISRICERCA"))) {
            const int n = copiaRigaPerRiga(db, sql, g);
            if (n >= 0) {
                saltate += n;
                return true;
            }
        }
        if (!guasti::eGuastoDelFile(errore))
            qCInfo(lcSearch) << "a statement of the search skipped:" << errore << sql.left(80);
        return g.nota(false, errore);
    };
    // The work table's old rows are a search's result, nothing to wipe from the disk:
    // the refill zeroes no more than the pages it writes anyway (the library's default
    // zeroes every freed page, which doubled the pages a search wrote and waited for).
    const std::optional<QVariant> cancellazione = db.nativeValue(QStringLiteral("PRAGMA secure_delete"));
    if (cancellazione && cancellazione->isValid())
        db.executeNative(QStringLiteral("PRAGMA secure_delete = FAST"));
    // The refill's commit writes the work table's pages to the journal and then to the
    // file, and waited for the journal twice: once keeps the file whole after a crash or
    // a kill at any point, the same trade the synchronisation makes for its pages.
    std::optional<db::ScritturaVeloce> scrittura;
    scrittura.emplace(&db);
    // One transaction for the whole refill: the removal of duplicates may be one
    // statement per group, and each would otherwise wait for the disk on its own. A
    // statement the database refuses is still skipped alone. Inside it the file's
    // structure cannot change between the check of a direct form and its run.
    // The step runs before its fault is read (the order of a call's arguments is not).
    const auto passo = [&g, &db](bool riuscito) { return g.nota(riuscito, db.lastFault()); };
    const bool transazione = passo(db.beginTrans());
    bool nellOrdineDellaChiave = false;
    esegui(QStringLiteral("DELETE FROM RISRICERCA"));
    if (!criteri.comparativo.isEmpty()) {
        const diretta::FormaComparativo forma = g.presente() ? diretta::FormaComparativo()
                                                             : diretta::comparativoSostituibile(db, criteri.comparativo,
                                                                                                criteri.campoCompleto);
        if (forma.presente())
            cercaComparativoDiretto(db, forma, criteri.comparativo, criteri.campoCompleto, g, esegui);
        else
            cercaComparativo(criteri, esegui);
        // The removal of duplicates in one statement when the database takes it; a
        // statement per group otherwise, each skipped alone when refused.
        const bool inUno = !g.presente() && diretta::abilitata() && esegui(diretta::sqlEliminaDuplicati());
        if (inUno) {
            forma::nota(forma::DuplicatiInUno);
        } else {
            if (auto dup = db.openRecordset(QStringLiteral("QDuplicati"), db::dbOpenDynaset)) {
                for (; !dup->eof(); dup->moveNext()) {
                    // A group whose number is missing or Null keeps its duplicates.
                    const QVariant id = dup->fieldIndex(QStringLiteral("ID")) >= 0 ? dup->value(QStringLiteral("ID"))
                                                                                   : QVariant();
                    const QVariant categoria = dup->fieldIndex(QStringLiteral("IDCATEGORIACAT")) >= 0
                                                   ? dup->value(QStringLiteral("IDCATEGORIACAT"))
                                                   : QVariant();
                    const QString sql = sqlEliminaDuplicati(id, testo(*dup, "PROFILO"), testo(*dup, "MARCA"),
                                                            categoria);
                    if (sql.isEmpty())
                        qCInfo(lcSearch) << "a duplicate group left: QDuplicati gives it no number";
                    else
                        esegui(sql);
                }
                dup->close();
            } else {
                g.nota(false, db.lastFault());
            }
        }
    } else {
        const QString propria = sqlRicercaNormale(criteri);
        if (!g.presente() && diretta::sostituibile(db, propria)) {
            // Written in the order of the pages by one statement: the keys follow that
            // order, and the on-screen result reads them so instead of sorting again.
            const bool corrispondenze = diretta::frontaliDiretti(db);
            const bool senza = senzaControlli(db);
            esegui(diretta::sqlRicercaNormale(criteri, corrispondenze));
            nellOrdineDellaChiave = intera && diretta::risultatiNellOrdineDellaChiave(db);
            if (senza && !controlliRispettati(db, g) && !g.presente()) {
                esegui(QStringLiteral("DELETE FROM RISRICERCA"));
                forma::nota(forma::Propria);
                esegui(propria);
                nellOrdineDellaChiave = false;
            } else {
                forma::nota(corrispondenze ? forma::Passo(forma::Normale | forma::Corrispondenze) : forma::Normale);
            }
        } else {
            forma::nota(forma::Propria);
            esegui(propria);
        }
    }
    // A search the file refused leaves the work table as it was.
    if (transazione && (g.presente() || !passo(db.commitTrans())))
        db.rollback();
    scrittura.reset();
    if (cancellazione && cancellazione->isValid())
        db.nativeValue(QStringLiteral("PRAGMA secure_delete = ") + QString::number(cancellazione->toLongLong()));
    if (g.presente())
        return nullptr;
    if (nellOrdineDellaChiave)
        forma::nota(forma::OrdineChiave);
    auto rs = nellOrdineDellaChiave ? apriRisultati(db, diretta::sqlRisultatiNellOrdineDellaChiave())
                                    : apriRisultati(db);
    if (!rs)
        g.nota(false, db.lastFault());
    if (righeSaltate)
        *righeSaltate = saltate;
    return rs;
}

bool impostaSpunta(db::Recordset& risultati, qint64 idRisultato, bool spuntata)
{
    if (!risultati.findFirst(QStringLiteral("IDRISRICERCA = ") + QString::number(idRisultato)))
        return false;
    if (risultati.noMatch() || !risultati.edit())
        return false;
    if (!risultati.setValue(QStringLiteral("SELEZIONATO"), spuntata) || !risultati.update()) {
        risultati.cancelUpdate();
        return false;
    }
    return true;
}

void spuntaTutti(db::Database& db, db::Recordset& risultati, bool spuntati, guasti::PrimoGuasto* guasto)
{
    const bool fatto = db.execute(spuntati ? QStringLiteral("UPDATE RISRICERCA SET SELEZIONATO = 1")
                                           : QStringLiteral("UPDATE RISRICERCA SET SELEZIONATO = 0"));
    if (guasto)
        guasto->nota(fatto, db.lastFault());
    rileggi(risultati);
}

void aggiungiALista(db::Database& db, db::Recordset& risultati, guasti::PrimoGuasto* guasto)
{
    const bool fatto = db.execute(QStringLiteral("QAGGLISTA"));
    if (guasto)
        guasto->nota(fatto, db.lastFault());
    rileggi(risultati);
}

int numeroPagine(int righe)
{
    return righe % RisultatiPerPagina == 0 ? righe / RisultatiPerPagina : righe / RisultatiPerPagina + 1;
}

QString contatore(int pagina, int righe)
{
    return QString::number(pagina + 1) + QStringLiteral(" / ") + QString::number(numeroPagine(righe));
}

QVector<int> inizioColonne(int n, int inizioBanda)
{
    QVector<int> x;
    if (n <= 0)
        return x;
    const int g = int(std::nearbyint((7500.0 - n * 1300.0) / (n + 1)));
    for (int i = 0; i < n; ++i)
        x.push_back(inizioBanda + g + i * (1300 + g));
    return x;
}

Pagina leggiPagina(db::Recordset& rs, int pagina, int righe)
{
    Pagina p;
    const int salto = pagina * RisultatiPerPagina;
    rs.moveFirst();
    rs.move(salto > righe ? righe : salto);
    p.contatore = contatore(pagina, righe);
    QStringList marche;
    while (!rs.eof() && p.risultati.size() < RisultatiPerPagina) {
        Risultato r;
        const QVariant id = rs.value(QStringLiteral("IDRISRICERCA"));
        r.id = id.isNull() ? 0 : id.toLongLong();
        r.profilo = testo(rs, "PROFILO");
        r.marca = testo(rs, "MARCA");
        r.frontale = rs.value(QStringLiteral("FRONTALE"));
        r.idCategoria = rs.value(QStringLiteral("IDCATEGORIACAT")).toLongLong();
        r.inLista = !rs.value(QStringLiteral("LISTA")).isNull();
        r.selezionato = rs.value(QStringLiteral("SELEZIONATO")).toBool();
        marche << r.marca;
        p.risultati.push_back(r);
        rs.moveNext();
    }
    p.sqlMarche = sqlMarchePagina(marche);
    p.avanti = (pagina + 1) * RisultatiPerPagina < righe;
    p.indietro = pagina >= 1;
    return p;
}

QString fileMiniatura(const QVariant& frontale)
{
    if (!frontale.isValid() || frontale.isNull())
        return QString();
    return files::fileIn(PercorsoThumb, frontale.toString() + QStringLiteral(".JPG"));
}

QString fileVuoto() { return files::fileIn(PercorsoThumb, QStringLiteral("blank.JPG")); }

} // namespace ricerca

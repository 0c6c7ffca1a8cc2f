/*
 * Keeps one open recordset on the list and a copy of its rows in memory, and writes the user's
 * changes back through them. apri must succeed before anything can be read or written. carica then
 * fills the entries, their grouping keys and the page starts together, and one index serves the
 * entries, the keys and the recordset position. A change to one entry goes through the recordset
 * and then into the copy; a change to many runs as a statement followed by a new read. The
 * functions at the end build the SQL texts and the file names.
 */
#include "personal_list/listapersonale.h"

#include "core/testi.h"
#include "platform/engine_misura.h"
#include "platform/files.h"

#include <QFileInfo>

namespace listapers {

// The order matters to the pages: impagina opens a header whenever the category or brand changes,
// so rows of one group that were not adjacent would repeat its header.
QString SQLLista() { return QStringLiteral("SELECT * FROM QLISTA ORDER BY CATEGORIACAT ASC, MARCA ASC, PROFILO ASC"); }

ListaPersonale::~ListaPersonale()
{
    // The recordset goes before the connection it was opened on.
    m_rs.reset();
    m_db.reset();
}

bool ListaPersonale::apri(const QString& percorsoDb)
{
    // The connection of the previous activation is released first.
    m_rs.reset();
    m_db.reset();
    m_voci.clear();
    m_chiavi.clear();
    m_inizi.clear();
    m_guasto = db::Fault();
    auto aperto = db::Database::open(percorsoDb);
    m_guasto = aperto.fault();
    m_db = aperto.ok() ? std::move(aperto).value() : nullptr;
    if (!m_db)
        return false;
    // A dynaset, not a snapshot, because salvaCampo edits rows through this same recordset.
    m_rs = m_db->openRecordset(SQLLista(), db::dbOpenDynaset);
    if (!m_rs) {
        m_guasto = m_db->lastFault();
        return false;
    }
    carica();
    return true;
}

bool ListaPersonale::rileggi()
{
    if (!m_rs)
        return false;
    const bool ok = m_rs->requery();
    // Runs even when the requery failed, so the copy follows whatever the recordset still gives;
    // the result tells only of the requery. m_guasto is left alone, which lets callers keep the
    // fault that led here.
    carica();
    return ok;
}

void ListaPersonale::carica()
{
    m_voci.clear();
    m_chiavi.clear();
    m_inizi.clear();
    if (!m_rs || !m_rs->isOpen())
        return;
    const QString colonnaLingua = QStringLiteral("CATEGORIACAT") + QLatin1String(CodiceLingua);
    const int iCat = m_rs->fieldIndex(QStringLiteral("CATEGORIACAT"));
    const int iCatLingua = m_rs->fieldIndex(colonnaLingua);
    const int iId = m_rs->fieldIndex(QStringLiteral("IDCATEGORIACAT"));
    const int iMarca = m_rs->fieldIndex(QStringLiteral("MARCA"));
    const int iProfilo = m_rs->fieldIndex(QStringLiteral("PROFILO"));
    const int iCodice = m_rs->fieldIndex(QStringLiteral("CODICE"));
    const int iSel = m_rs->fieldIndex(QStringLiteral("SELEZIONATO"));
    // A column that the query does not give has a negative index and reads as empty text instead
    // of stopping the load.
    const auto testo = [this](int i) { return i < 0 ? QString() : m_rs->value(i).toString(); };
    if (m_rs->moveFirst()) {
        while (!m_rs->eof()) {
            Voce v;
            v.categoria = testo(iCat);
            v.categoriaLingua = testo(iCatLingua);
            v.idCategoria = iId < 0 ? QVariant() : m_rs->value(iId);
            v.marca = testo(iMarca);
            v.profilo = testo(iProfilo);
            v.codice = testo(iCodice);
            v.selezionato = iSel >= 0 && m_rs->value(iSel).toBool();
            // The key uses the base-language category, not the caption, so the grouping does not
            // depend on the build's language. It is copied before v is moved from on the next
            // line.
            m_chiavi.push_back({v.categoria, v.marca});
            m_voci.push_back(std::move(v));
            if (!m_rs->moveNext())
                break;
        }
    }
    m_inizi = iniziPagine(m_chiavi);
}

Pagina ListaPersonale::pagina(int p) const
{
    if (p < 1 || p > m_inizi.size())
        return Pagina{};
    // Pages are not stored: each call lays the page out again from its first entry.
    return impagina(m_chiavi, m_inizi[p - 1]);
}

bool ListaPersonale::posiziona(int voce)
{
    if (!m_rs || voce < 0 || voce >= m_voci.size() || !m_rs->moveFirst())
        return false;
    // Positions count from 0: for entry 3 the recordset goes to the first row and moves 3 on. The
    // position is compared afterwards, so that a list that has become shorter does not lead to an
    // edit of another row.
    if (voce > 0 && !m_rs->move(voce))
        return false;
    return !m_rs->eof() && m_rs->absolutePosition() == voce;
}

bool ListaPersonale::salvaCampo(int voce, const QString& campo, const QVariant& valore)
{
    m_guasto = db::Fault();
    if (!posiziona(voce) || !m_rs->edit())
        return false;
    if (!m_rs->setValue(campo, valore) || !m_rs->update()) {
        // The fault is taken before cancelUpdate and before any new read, so what is kept is the
        // fault of the write itself.
        m_guasto = m_rs->lastFault();
        m_rs->cancelUpdate();
        // The entry is no longer what the list shows: what the list shows is read again.
        if (m_guasto.kind == db::ErrorKind::Changed)
            rileggi();
        return false;
    }
    return true;
}

bool ListaPersonale::salvaSelezione(int voce, bool selezionato)
{
    if (!salvaCampo(voce, QStringLiteral("SELEZIONATO"), selezionato))
        return false;
    // Reached only after a successful write; a failed one may have read the list again, and `voce`
    // could then stand for another entry. No new read is needed, since the tick affects neither
    // the order nor the headers.
    m_voci[voce].selezionato = selezionato;
    return true;
}

bool ListaPersonale::salvaCodice(int voce, const QString& testo)
{
    // Refused before the database is touched: 4 characters pass, 5 do not.
    if (testo.size() > LunghezzaCodice)
        return false;
    if (!salvaCampo(voce, QStringLiteral("CODICE"), testo))
        return false;
    m_voci[voce].codice = testo;
    return true;
}

bool ListaPersonale::esegui(const QString& sql)
{
    // An empty statement is how the builders below report an id that is not a whole number; it
    // stops here, without changing a row or reading the list again.
    if (!m_db || sql.isEmpty())
        return false;
    m_guasto = db::Fault();
    const bool ok = m_db->execute(sql);
    if (!ok)
        m_guasto = m_db->lastFault();
    // The list is read again after a failed statement too, and the result returned is still that
    // of the statement.
    rileggi();
    return ok;
}

bool ListaPersonale::selezionaTutti(bool selezionato) { return esegui(sqlSelezionaTutti(selezionato)); }

bool ListaPersonale::selezionaCategoria(const QString& idCategoria, bool selezionato)
{
    return esegui(sqlSelezionaCategoria(idCategoria, selezionato));
}

bool ListaPersonale::selezionaMarca(const QString& idCategoria, const QString& marca, bool selezionato)
{
    return esegui(sqlSelezionaMarca(idCategoria, marca, selezionato));
}

bool ListaPersonale::ciSonoSelezionati()
{
    if (!m_db)
        return false;
    // One row answers the question.
    const db::Esito<bool> trovato = db::hasRows(*m_db, sqlTestSelezione());
    // Asks LISTA itself rather than the copy in memory. A query that fails counts as no ticked
    // entry.
    return trovato.ok() && trovato.value();
}

bool ListaPersonale::eliminaSelezionati() { return esegui(sqlEliminaSelezionati()); }

// --- Statements ----------------------------------------------------------------------------

namespace {

QString valore(bool selezionato) { return selezionato ? QStringLiteral("1") : QStringLiteral("0"); }

// The category id as an SQL number; empty when the text is not a whole number.
QString numero(const QString& id)
{
    bool ok = false;
    // The statement receives the number written anew, not the text: " 007 " gives 7, while "7a"
    // gives an empty text and so no statement.
    const qlonglong n = id.trimmed().toLongLong(&ok);
    return ok ? QString::number(n) : QString();
}

} // namespace

QString sqlSelezionaTutti(bool selezionato)
{
    return QStringLiteral("UPDATE LISTA SET SELEZIONATO = ") + valore(selezionato);
}

QString sqlSelezionaCategoria(const QString& idCategoria, bool selezionato)
{
    const QString id = numero(idCategoria);
    if (id.isEmpty())
        return {};
    // For id "12" and true this gives UPDATE LISTA SET SELEZIONATO = 1 WHERE IDCATEGORIACAT = 12.
    return QStringLiteral("UPDATE LISTA SET SELEZIONATO = ") + valore(selezionato)
           + QStringLiteral(" WHERE IDCATEGORIACAT = ") + id;
}

QString sqlSelezionaMarca(const QString& idCategoria, const QString& marca, bool selezionato)
{
    const QString id = numero(idCategoria);
    if (id.isEmpty())
        return {};
    return QStringLiteral("UPDATE LISTA SET SELEZIONATO = ") + valore(selezionato)
           + QStringLiteral(" WHERE IDCATEGORIACAT = ") + id + QStringLiteral(" AND MARCA = ") + db::sqlText(marca);
}

QString sqlTestSelezione() { return QStringLiteral("SELECT * FROM LISTA WHERE SELEZIONATO = TRUE"); }

QString sqlEliminaSelezionati() { return QStringLiteral("DELETE FROM LISTA WHERE SELEZIONATO = TRUE"); }

QString stampaQuerySQL()
{
    // The ids excluded here are the ones stampaQuerySQL2 asks for, so a change to one set must be
    // made in both. A Null id meets neither condition, because comparing Null with a number is not
    // true in SQL.
    return QStringLiteral("SELECT * FROM QStampaLista WHERE (IDCATEGORIACAT <> 2) AND (IDCATEGORIACAT <> 7) AND "
                          "(IDCATEGORIACAT <> 8)");
}

QString stampaQuerySQL2()
{
    return QStringLiteral("SELECT * FROM QStampaListaAuto WHERE (IDCATEGORIACAT = 2) OR (IDCATEGORIACAT = 7) OR "
                          "(IDCATEGORIACAT = 8)");
}

QString stampaNomePDF() { return QStringLiteral("RicercaZT.PDF"); }

QString fileImmagine(const QString& percorsoProfili, const QString& percorsoThumb, const QString& profilo)
{
    QString profiloJpg = files::fileIn(percorsoProfili, profilo + QStringLiteral(".jpg"));
    // isFile also turns down a folder that bears the picture's name.
    if (!profiloJpg.isEmpty() && QFileInfo(profiloJpg).isFile())
        return profiloJpg;
    QString vuota = files::fileIn(percorsoThumb, QStringLiteral("blank.JPG"));
    if (!vuota.isEmpty() && QFileInfo(vuota).isFile())
        return vuota;
    return {};
}

} // namespace listapers

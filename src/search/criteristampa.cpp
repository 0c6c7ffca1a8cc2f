/*
 * Keeps the print selection's criteria consistent, from activation to the values the print queries
 * take. attiva fills the countries, transponders and categories, and the category click fills the
 * brands and makes and decides whether the transponder box can be used. A date or a ticked novelty
 * box runs esclusivo, and clearing either runs abilitaCriteri, both with m_silenzio raised.
 * Connections are short-lived: the category click and the make click each call connessione, so a
 * pointer obtained earlier must not be used after them.
 */
#include "search/criteristampa.h"

#include "core/testi.h"
#include "search/sqlricerca.h"

namespace ricerca {

namespace {

QString sqlPaesiCriterio()
{
    // The language code picks the column shown, and attiva must build the same name to read it;
    // the rows are ordered by PAESE.
    return QStringLiteral("SELECT IDPAESE, PAESE") + QLatin1String(CodiceLingua)
           + QStringLiteral(" FROM PAESI ORDER BY PAESE ASC");
}

const char SqlTransponder[] = "SELECT IDTRANSPONDER, TRANSPONDER FROM TRANSPONDER ORDER BY TRANSPONDER ASC";

// " TOUS", then one entry per row whose name is neither Null nor (with `saltaVuoti`) empty;
// the engine's fault when the rows could not be read.
db::Fault riempi(db::Database* d, ListaCriterio& lista, const QString& sql, const QString& colonna,
                 const QString& chiave, bool saltaVuoti)
{
    lista.aggiungi(QLatin1String(Tutti));
    return CriteriBase::aggiungiDaQuery(d, lista, sql, colonna, false, saltaVuoti, chiave);
}

} // namespace

CriteriStampa::CriteriStampa()
{
    // Until the first activation the lists stand as the window is drawn: the
    // vehicle-make list in the darker grey (192, 192, 192).
    marcheAuto.abilitata = false;
    // One byte per colour: 192 + 192 * 256 + 192 * 65536 = 12632256.
    marcheAuto.colore = 12632256;
    tipiTransponder.abilita(false);
}

db::Database* CriteriStampa::connessione() { return apriConnessione ? apriConnessione() : nullptr; }

void CriteriStampa::attiva()
{
    // Read before the category change below opens a connection of its own.
    db::Database* d = connessione();
    categorie.svuota();
    marche.svuota();
    marcheAuto.svuota();
    paesi.svuota();
    tipiTransponder.svuota();

    nota(riempi(d, paesi, sqlPaesiCriterio(), QStringLiteral("PAESE") + QLatin1String(CodiceLingua),
                QStringLiteral("IDPAESE"), false));
    selezionaPaese(0);
    nota(riempi(d, tipiTransponder, QLatin1String(SqlTransponder), QStringLiteral("TRANSPONDER"),
                QStringLiteral("IDTRANSPONDER"), true));
    caricaCategorie(d, true);
    // Runs clickCategorie, which opens the connection anew; d has served its last read by now.
    selezionaCategoria(0);
    abilitaCriteri();
}

void CriteriStampa::clickCategorie()
{
    if (disabilitaFrecce)
        disabilitaFrecce();
    if (categorie.indice < 0 && !categorie.voci.isEmpty()) {
        selezionaCategoria(0); // raises this click again, which does the rest
        return;
    }
    db::Database* d = connessione();
    // Emptying first lets this click run repeatedly, as it does during activation, without
    // doubling the entries.
    marche.svuota();
    marcheAuto.svuota();
    const QVariant id = categorie.datoScelto();
    riempiMarche(d, id, true);

    if (eVeicolo(id)) {
        riempiMarcheAuto(d, id.toLongLong());
        marcheAuto.abilita(true);
        // Raises the make click, which opens the connection again, so the reads through d have to
        // be finished here.
        selezionaMarcaAuto(0);
        transponderAbilitato = true;
        // Returns at once when the box is already unticked, so the type list is disabled and set
        // back to its first entry separately below.
        impostaTransponder(false);
        // The list's colour stays as the box's click left it.
        tipiTransponder.abilitata = false;
        selezionaTipoTransponder(0);
    } else {
        marcheAuto.abilita(false);
        transponderAbilitato = false;
        impostaTransponder(false);
        tipiTransponder.abilita(false);
        selezionaTipoTransponder(0);
    }
}

void CriteriStampa::impostaTransponder(bool spuntato)
{
    if (transponder == spuntato)
        return;
    transponder = spuntato;
    // The type list follows the box directly; m_silenzio plays no part, as this box starts neither
    // the switch nor the restore.
    tipiTransponder.abilita(spuntato);
    if (!spuntato)
        selezionaTipoTransponder(0);
}

void CriteriStampa::impostaData(const QString& testo)
{
    segui(cambiaTesto(data, testo), [this] { esclusivo(Innesco::Data); });
}

void CriteriStampa::impostaNovita(bool spuntata)
{
    segui(cambiaSpunta(novita, spuntata), [this] { esclusivo(Innesco::Novita); });
}

void CriteriStampa::esclusivo(Innesco innesco)
{
    ++m_silenzio;
    // Comes before the transponder lines because the category click enables the box when the first
    // category is a vehicle one.
    primaCategoria();
    transponderAbilitato = false;
    impostaTransponder(false);
    tipiTransponder.abilita(false);
    categorie.abilita(false);
    marche.abilita(false);
    paesi.abilita(false);
    selezionaPaese(0);
    // The criterion that set off the switch keeps its value; the other one is cleared and
    // disabled, silently because m_silenzio is raised.
    if (innesco == Innesco::Data) {
        impostaNovita(false);
        novitaAbilitata = false;
    } else {
        impostaData(QString());
        data.abilitato = false;
        data.colore = Grigio;
    }
    --m_silenzio;
}

void CriteriStampa::abilitaCriteri()
{
    ++m_silenzio;
    categorie.abilitata = true;
    primaCategoria();
    categorie.colore = Bianco;
    marche.abilita(true);
    data.abilitato = true;
    // Without the raised m_silenzio, clearing a filled date here would start the restore again
    // from inside itself.
    impostaData(QString());
    data.colore = Bianco;
    novitaAbilitata = true;
    impostaNovita(false);
    paesi.abilita(true);
    selezionaPaese(0);
    transponderAbilitato = false;
    --m_silenzio;
}

CriteriStampaSql CriteriStampa::perStampa() const
{
    CriteriStampaSql c;
    // After the exclusive switch idCategoria still holds the first category's key, so this flag is
    // what tells that state from a real choice.
    c.categoriaAbilitata = categorie.abilitata;
    c.idCategoria = categorie.datoScelto();
    c.testoMarca = marche.testo;
    c.testoMarcaAuto = marcheAuto.testo;
    c.transponder = transponder;
    c.testoTransponder = tipiTransponder.testo;
    c.idTransponder = tipiTransponder.datoScelto();
    c.novita = novita;
    c.testoPaese = paesi.testo;
    c.idPaese = paesi.datoScelto();
    c.testoData = data.testo;
    return c;
}

} // namespace ricerca

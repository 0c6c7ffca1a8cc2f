/*
 * Fills the six pick lists of an accessory search one from another: a choice stores its index,
 * hides the results on show and queries the next list with the ids chosen so far. Control recurses
 * from scegli to a click handler, a Carica method, riempi and colloca, then back to scegli on
 * entry 0. A search by brand ends at the machines; a search by machine starts with them and ends
 * at the systems, or at once for the generic category. The steps share TopProssimo, which a
 * handler sets before its fill places a row, and ricercaAbilitata. Typing a code greys the lists;
 * emptying it resets the criteria.
 */
#include "accessories/criteriaccessori.h"
#include "accessories/traccia.h"

#include "core/testi.h"
#include "platform/engine.h"

namespace accessori {

namespace {

QString lingua() { return QLatin1String(CodiceLingua); }

// The fixed first entries for all.
const QString tutte = QString::fromLatin1(VoceTutte);
const QString tutti = QString::fromLatin1(VoceTutti);

// " AND col = n" for each filter that is present.
QString filtro(const char* colonna, std::optional<qint32> valore)
{
    // The leading " AND" means the result can only follow an existing WHERE condition. An id of 0
    // is still a filter ("= 0"), so callers pass nullopt, not 0, for "all".
    return valore ? QStringLiteral(" AND (%1 = %2)").arg(QLatin1String(colonna)).arg(*valore) : QString();
}

} // namespace

// --- ListaScelta ---------------------------------------------------------------------------

std::optional<qint32> ListaScelta::idScelto() const
{
    // Covers both the unselected index -1 and an index left over from a longer list.
    if (indice < 0 || indice >= dati.size())
        return std::nullopt;
    return qint32(dati[indice].toInt());
}

QVector<qint32> ListaScelta::ids() const
{
    QVector<qint32> r;
    r.reserve(dati.size());
    for (const QVariant& d : dati)
        r.push_back(qint32(d.toInt()));
    return r;
}

// --- Words and SQL ----------------------------------------------------------------------------

QString parolaPerMarca()
{
    const QString l = lingua();
    if (l == QLatin1String("ENG"))
        return QStringLiteral("BRAND");
    if (l == QLatin1String("TED"))
        return QStringLiteral("MARKE");
    if (l == QLatin1String("FRA"))
        return QStringLiteral("MARQUE");
    return QStringLiteral("MARCA"); // Italian and SPA
}

QString parolaPerDuplicatrice()
{
    const QString l = lingua();
    if (l == QLatin1String("ENG"))
        return QStringLiteral("KEY CUTTING MACHINES");
    if (l == QLatin1String("TED"))
        return QStringLiteral("ANWENDBARE MASCHINEN");
    if (l == QLatin1String("SPA"))
        return QStringLiteral("MÁQUINAS DUPLICADORAS");
    if (l == QLatin1String("FRA"))
        return QStringLiteral("MACHINES DUPLICATRICES");
    return QStringLiteral("DUPLICATRICE");
}

QString sqlCategorie() { return QStringLiteral("SELECT * FROM CAT_ST_OPZ ORDER BY IDCAT_ST_OPZ"); }

QString sqlMarcheAuto(std::optional<qint32> duplicatrice)
{
    QString where;
    // This query has no fixed condition to append to, so the whole WHERE is optional here and
    // filtro cannot be used.
    if (duplicatrice)
        where = QStringLiteral(" WHERE (IDDUPLICATRICE = %1)").arg(*duplicatrice);
    return QStringLiteral("SELECT IDMARCAAUTO, MARCAAUTO FROM QRicercaAccessori%1 GROUP BY IDMARCAAUTO, MARCAAUTO "
                          "ORDER BY MARCAAUTO")
        .arg(where);
}

QString sqlMarche(qint32 categoria, std::optional<qint32> marcaAuto, std::optional<qint32> duplicatrice)
{
    // With category 1, make 7 and no machine the condition reads "(IDCAT_ST_OPZ = 1) AND
    // (IDMARCAAUTO = 7)"; an absent filter leaves its placeholder empty.
    return QStringLiteral("SELECT IDMARCA, MARCA FROM QRicercaAccessori WHERE (IDCAT_ST_OPZ = %1)%2%3 "
                          "GROUP BY IDMARCA, MARCA ORDER BY MARCA")
        .arg(categoria)
        .arg(filtro("IDMARCAAUTO", marcaAuto), filtro("IDDUPLICATRICE", duplicatrice));
}

QString sqlSistemi(qint32 categoria, qint32 marca, std::optional<qint32> marcaAuto, std::optional<qint32> duplicatrice)
{
    // The name column depends on the language, for example MOD_SERRENG. CaricaSistemi builds the
    // same name to read the rows, so the two must change together.
    const QString nome = QStringLiteral("MOD_SERR") + lingua();
    return QStringLiteral(
               "SELECT IDMOD_SERR, %1 FROM QRicercaAccessori WHERE (IDCAT_ST_OPZ = %2) AND (IDMARCA = %3)%4%5 "
               "GROUP BY IDMOD_SERR, %1 HAVING IDMOD_SERR > 1 ORDER BY %1")
        .arg(nome)
        .arg(categoria)
        .arg(marca)
        .arg(filtro("IDMARCAAUTO", marcaAuto), filtro("IDDUPLICATRICE", duplicatrice));
}

QString sqlDuplicatrici(qint32 categoria, std::optional<qint32> marca, std::optional<qint32> sistema)
{
    return QStringLiteral("SELECT IDDUPLICATRICE, DUPLICATRICE FROM QRicercaAccessori WHERE (IDCAT_ST_OPZ = %1)%2%3 "
                          "GROUP BY IDDUPLICATRICE, DUPLICATRICE ORDER BY DUPLICATRICE")
        .arg(categoria)
        .arg(filtro("IDMARCA", marca), filtro("IDMOD_SERR", sistema));
}

QString sqlDuplicatriciGeneriche(qint32 categoria)
{
    return QStringLiteral("SELECT IDDUPLICATRICE, DUPLICATRICE FROM QRICERCAGENERICI WHERE (IDCAT_ST_OPZ = %1) "
                          "GROUP BY IDDUPLICATRICE, DUPLICATRICE ORDER BY DUPLICATRICE")
        .arg(categoria);
}

// --- CriteriAccessori ------------------------------------------------------------------------

CriteriAccessori::CriteriAccessori()
{
    categorie.topEtichetta = TopLCCategorie;
    categorie.topLista = 315;
    tipi.topEtichetta = TopLCTipoRicerca;
    tipi.topLista = 960;
    // The four cascade rows are placed when they are shown.
    for (ListaScelta* l : {&marcheAuto, &marche, &sistemi, &duplicatrici})
        l->visibile = false;
}

void CriteriAccessori::nascondi()
{
    if (nascondiRisultati)
        nascondiRisultati();
}

std::optional<qint32> CriteriAccessori::filtroMarcaAuto() const
{
    // Entry 0 is the fixed "all" entry with id 0; passing that id on would restrict the query to
    // make 0 instead of lifting the filter.
    if (marcheAuto.indice > 0)
        return marcheAuto.idScelto();
    return std::nullopt;
}

bool CriteriAccessori::riempi(ListaScelta& lista, const QString& sql, const QString& colonnaId,
                              const QString& colonnaNome, const QString* primaVoce, bool maiuscolo, bool saltaMancanti,
                              bool saltaVuoti)
{
    if (!m_db)
        return false; // no database: the list keeps what it held
    // From here on the old entries are gone even if the query fails; the list may then hold just
    // its fixed entry, or the rows read before a bad id.
    lista.svuota();
    if (primaVoce)
        lista.aggiungi(*primaVoce, qint32(0));
    auto rs = m_db->openRecordset(sql, db::dbOpenForwardOnly);
    if (!rs) {
        qCInfo(lcAccessories) << "a list of criteria left unfilled:" << m_db->lastError() << sql.left(80);
        return false;
    }
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant nome = rs->value(colonnaNome);
        // The two skips differ: saltaMancanti drops only Null names, while saltaVuoti drops empty
        // ones too, Null included, since a Null converts to an empty text.
        if (saltaMancanti && nome.isNull())
            continue;
        if (saltaVuoti && nome.toString().isEmpty())
            continue;
        bool ok = false;
        const qint32 id = rs->value(colonnaId).toInt(&ok);
        if (!ok) {
            qCInfo(lcAccessories) << "a list of criteria cut short: an id is no number" << rs->value(colonnaId);
            return false; // an id that is no number ends the fill like a failing read
        }
        const QString testo = nome.isNull() ? QString() : nome.toString();
        lista.aggiungi(maiuscolo ? testo.toUpper() : testo, id);
    }
    return true;
}

void CriteriAccessori::attiva()
{
    Generico = false;
    ScartoCombo = 240;
    AltezzaCombo = 315;
    // 240 + 315 + 75 = 630 twips from one row's label to the next. Set before the categories load,
    // because the cascade started there places its rows with it.
    PassoRiga = ScartoCombo + AltezzaCombo + 75;
    CaricaCategorie();
}

void CriteriAccessori::CaricaCategorie()
{
    // riempi leaves the list untouched when there is no database, so it is emptied here first;
    // otherwise old categories would remain on show.
    categorie.svuota();
    const bool ok = riempi(categorie, sqlCategorie(), QStringLiteral("IDCAT_ST_OPZ"),
                           QStringLiteral("CAT_ST_OPZ") + lingua(), nullptr, true, false, false);
    if (ok && categorie.conteggio() > 0)
        scegli(categorie, 0);
    else
        categorie.indice = -1;
}

void CriteriAccessori::CaricaTipiRicerca()
{
    tipi.svuota();
    // For the generic category the machine search becomes entry 0, so the selection below goes
    // straight to it. Handlers therefore compare the entry's id, not its index.
    if (!Generico)
        tipi.aggiungi(parolaPerMarca(), PerMarca);
    tipi.aggiungi(parolaPerDuplicatrice(), PerDuplicatrice);
    scegli(tipi, 0);
}

// Steps 4 (placement) and 5 (the first entry's choice) of a fill.
static bool colloca(ListaScelta& lista, int top, int scarto)
{
    // Reached only after a successful fill; after a failed one the row keeps its former place and
    // visibility. With TopProssimo 1350 the label goes to 1350 and the list to 1590.
    lista.topEtichetta = top;
    lista.topLista = top + scarto;
    lista.visibile = true;
    // An empty list is still shown, but false keeps the caller from selecting, which ends the
    // cascade at this row.
    return lista.conteggio() > 0;
}

void CriteriAccessori::CaricaMarcheAuto(const QString& sql, bool primaVoce)
{
    if (!riempi(marcheAuto, sql, QStringLiteral("IDMARCAAUTO"), QStringLiteral("MARCAAUTO"),
                primaVoce ? &tutte : nullptr, false, true, true)) {
        marcheAuto.indice = -1;
        return;
    }
    if (colloca(marcheAuto, TopProssimo, ScartoCombo))
        scegli(marcheAuto, 0);
}

void CriteriAccessori::CaricaMarche(const QString& sql)
{
    if (!riempi(marche, sql, QStringLiteral("IDMARCA"), QStringLiteral("MARCA"), nullptr, true, true, false)) {
        marche.indice = -1;
        return;
    }
    if (colloca(marche, TopProssimo, ScartoCombo))
        scegli(marche, 0);
}

void CriteriAccessori::CaricaSistemi(const QString& sql)
{
    // Systems without a name are kept, unlike brands and machines, and appear as an empty text
    // with a valid id.
    if (!riempi(sistemi, sql, QStringLiteral("IDMOD_SERR"), QStringLiteral("MOD_SERR") + lingua(), &tutti, true, false,
                false)) {
        sistemi.indice = -1;
        return;
    }
    if (colloca(sistemi, TopProssimo, ScartoCombo))
        scegli(sistemi, 0);
}

void CriteriAccessori::CaricaDuplicatrici(const QString& sql, bool primaVoce)
{
    if (!riempi(duplicatrici, sql, QStringLiteral("IDDUPLICATRICE"), QStringLiteral("DUPLICATRICE"),
                primaVoce ? &tutte : nullptr, true, true, false)) {
        duplicatrici.indice = -1;
        return;
    }
    if (colloca(duplicatrici, TopProssimo, ScartoCombo))
        scegli(duplicatrici, 0);
}

void CriteriAccessori::scegli(ListaScelta& lista, int indice)
{
    if (indice < 0 || indice >= lista.conteggio())
        return;              // an index outside the list changes nothing
    lista.seleziona(indice); // a choice of the entry already selected runs its handling too
    // The list is recognised by its address, so callers must pass the member itself; a copy would
    // be selected without any handler running.
    if (&lista == &categorie)
        clickCategorie();
    else if (&lista == &tipi)
        clickTipoRicerca();
    else if (&lista == &marcheAuto)
        clickMarcheAuto();
    else if (&lista == &marche)
        clickMarche();
    else if (&lista == &sistemi)
        clickSistemi();
    else if (&lista == &duplicatrici)
        clickDuplicatrici();
}

void CriteriAccessori::clickCategorie()
{
    nascondi();
    const auto c = categoria();
    if (!c)
        return;
    // Must be set before the types load: CaricaTipiRicerca and the handlers it triggers read
    // Generico to choose their branch.
    Generico = *c == CategoriaGenerica;
    CaricaTipiRicerca();
}

void CriteriAccessori::clickTipoRicerca()
{
    nascondi();
    // Stays off until the cascade reaches a row that completes the criteria; a fill that fails or
    // comes back empty on the way can thus leave the search disabled.
    ricercaAbilitata = false;
    for (ListaScelta* l : {&marcheAuto, &marche, &sistemi, &duplicatrici})
        nascondiRiga(*l);
    // 720 + 630 = 1350 for the first cascade row; each handler below adds another 630 to its own
    // row's top, giving 1980, 2610 and 3240.
    TopProssimo = tipi.topEtichetta + PassoRiga;
    const auto c = categoria();
    const auto t = tipo();
    if (!c || !t)
        return;
    if (*t == PerMarca) {
        if (*c == CategoriaVeicoli) {
            CaricaMarcheAuto(sqlMarcheAuto(), true);
        } else {
            // A vehicle make chosen earlier must not filter the later queries.
            if (marcheAuto.conteggio() > 0)
                marcheAuto.seleziona(0);
            CaricaMarche(sqlMarche(*c, std::nullopt, std::nullopt));
        }
    } else if (Generico) {
        CaricaDuplicatrici(sqlDuplicatriciGeneriche(*c), true);
        // Set after the fill, so a generic search stays possible even when no machine could be
        // listed.
        ricercaAbilitata = true;
    } else {
        CaricaDuplicatrici(sqlDuplicatrici(*c, std::nullopt, std::nullopt), false);
    }
}

void CriteriAccessori::clickMarcheAuto()
{
    nascondi();
    const auto c = categoria();
    if (!c || *c != CategoriaVeicoli)
        return;
    TopProssimo = marcheAuto.topEtichetta + PassoRiga;
    CaricaMarche(sqlMarche(*c, filtroMarcaAuto(), std::nullopt));
}

void CriteriAccessori::clickMarche()
{
    nascondi();
    nascondiRiga(sistemi);
    TopProssimo = marche.topEtichetta + PassoRiga;
    const auto c = categoria();
    const auto t = tipo();
    const auto m = marche.idScelto();
    if (!c || !t || !m)
        return;
    std::optional<qint32> macchina;
    // By brand, the machine row lies below this one and depends on it, so it is hidden until
    // clickSistemi refills it. By machine, it lies above and its choice must be kept as a filter.
    if (*t == PerMarca) {
        nascondiRiga(duplicatrici);
        ricercaAbilitata = false;
    } else {
        macchina = duplicatrici.idScelto();
        if (!macchina)
            return;
        ricercaAbilitata = true;
    }
    CaricaSistemi(sqlSistemi(*c, *m, filtroMarcaAuto(), macchina));
}

void CriteriAccessori::clickSistemi()
{
    nascondi();
    TopProssimo = sistemi.topEtichetta + PassoRiga;
    const auto c = categoria();
    const auto t = tipo();
    // In a search by machine the systems are the last row; going on would refill the machine list
    // and lose the choice the cascade started from.
    if (!c || !t || *t != PerMarca)
        return;
    const auto m = marche.idScelto();
    if (!m)
        return;
    // Entry 0 stands for all systems and gives no filter; a later entry narrows the machines to
    // that system's id.
    const std::optional<qint32> s = sistemi.indice > 0 ? sistemi.idScelto() : std::nullopt;
    CaricaDuplicatrici(sqlDuplicatrici(*c, m, s), false);
}

void CriteriAccessori::clickDuplicatrici()
{
    nascondi();
    TopProssimo = duplicatrici.topEtichetta + PassoRiga;
    const auto c = categoria();
    const auto t = tipo();
    if (!c || !t)
        return;
    // Here the machine is the last criterion, so nothing is left to load. Otherwise it is the
    // first one, and the makes or brands below are loaded next.
    if (*t == PerMarca || Generico) {
        ricercaAbilitata = true;
        return;
    }
    const auto d = duplicatrici.idScelto();
    if (!d)
        return;
    if (*c == CategoriaVeicoli)
        CaricaMarcheAuto(sqlMarcheAuto(d), true);
    else
        CaricaMarche(sqlMarche(*c, std::nullopt, d));
    // A successful fill has already shown the row; this also shows it when its fill failed or the
    // cascade stopped at the makes.
    marche.visibile = true;
}

// --- Code mode and reset ------------------------------------------------------------------------

void CriteriAccessori::impostaCodice(const QString& testo) { cambiaTesto(Campo::Codice, testo); }
void CriteriAccessori::impostaComparativo(const QString& testo) { cambiaTesto(Campo::Comparativo, testo); }

void CriteriAccessori::cambiaTesto(Campo campo, const QString& testo)
{
    CampoCodice& questo = campo == Campo::Codice ? codice : comparativo;
    if (questo.testo == testo)
        return; // no change, no handling
    // Stored before the reset, which empties both fields through this same method: the field then
    // compares equal and returns, and so the recursion ends.
    questo.testo = testo;
    if (testo.isEmpty()) {
        ResetCriteri();
        return;
    }
    if (!categorie.abilitata)
        return; // already in code mode: later characters change nothing
    const Campo altro = campo == Campo::Codice ? Campo::Comparativo : Campo::Codice;
    // Comes before the greying below, because emptying a field that held text runs ResetCriteri,
    // which enables the lists again.
    svuotaCampo(altro);
    for (ListaScelta* l : {&categorie, &tipi, &marcheAuto, &marche, &sistemi, &duplicatrici})
        l->abilita(false);
    CampoCodice& a = altro == Campo::Codice ? codice : comparativo;
    a.abilitato = false;
    a.colore = ColoreGrigio;
    ricercaAbilitata = true;
    nascondi();
}

// Emptying a field that held text raises its change handling, as the user's deleting would.
void CriteriAccessori::svuotaCampo(Campo campo) { cambiaTesto(campo, QString()); }

void CriteriAccessori::ResetCriteri()
{
    if (categorie.indice < 0)
        return; // no category to return to: the reset ends here, like a failing read
    // Both branches rerun the whole cascade, so the lower lists return to their first entries even
    // when the first category was already selected.
    if (categorie.indice == 0) {
        clickCategorie();
    } else {
        scegli(categorie, 0);
    }
    for (ListaScelta* l : {&categorie, &tipi})
        l->abilita(true);
    svuotaCampo(Campo::Comparativo);
    comparativo.abilitato = true;
    comparativo.colore = ColoreBianco;
    // If the field still holds text, this runs a nested reset that finds both fields empty and
    // finishes; the outer one then repeats the same final state.
    svuotaCampo(Campo::Codice);
    codice.abilitato = true;
    codice.colore = ColoreBianco;
    for (ListaScelta* l : {&marcheAuto, &marche, &sistemi, &duplicatrici})
        l->abilita(true);
    // Set after the cascade, which switches the button off and may stop before switching it on
    // again.
    ricercaAbilitata = true;
    nascondi();
}

} // namespace accessori

/*
 * Keeps the key search's criteria consistent while they change. A category click rebuilds the
 * brand, vehicle-make and model lists, and a make click rebuilds the models, all read through
 * m_db. A changed text field or novelty box passes through cambiaTesto or cambiaSpunta, and segui
 * then runs esclusivo, which leaves one criterion in force, or abilitaCriteri, which opens them
 * all again. Both raise m_silenzio while they work, so a field emptied on the way starts no
 * further switch. perRicerca copies the resulting state for the query.
 */
#include "search/criteri.h"

namespace ricerca {

void Criteri::attiva()
{
    opzioniAbilitate = false;
    categorie.svuota();
    marche.svuota();
    marcheAuto.svuota();
    modelli.svuota();
    // The categories must be loaded before abilitaCriteri, which selects entry 0:
    // selezionaCategoria ignores an index outside the list.
    caricaCategorie(m_db, false);
    abilitaCriteri();
}

void Criteri::clickCategorie()
{
    if (disabilitaFrecce)
        disabilitaFrecce();
    if (categorie.indice < 0 && !categorie.voci.isEmpty()) {
        selezionaCategoria(0); // raises this click again, which does the rest
        return;
    }
    marche.svuota();
    marcheAuto.svuota();
    modelli.svuota();
    const QVariant id = categorie.datoScelto();
    riempiMarche(m_db, id, false);

    if (eVeicolo(id)) {
        riempiMarcheAuto(m_db, id.toLongLong());
        marcheAuto.abilita(true);
        // The click this raises finds Tutte selected, so the models stay empty and disabled until
        // a make is chosen.
        selezionaMarcaAuto(0);
    } else {
        marcheAuto.abilita(false);
        modelli.abilita(false);
    }
}

void Criteri::clickMarcheAuto()
{
    if (marcheAuto.voci.isEmpty())
        return;
    if (marcheAuto.indice < 0) {
        selezionaMarcaAuto(0);
        return;
    }
    // A named make gets its models, with Tutti ahead of them. If the query fails, Tutti stands
    // alone and the fault goes to nota.
    if (marcheAuto.testo.toUpper() != QLatin1String(Tutte)) {
        const QVariant id = categorie.datoScelto();
        modelli.svuota();
        modelli.aggiungi(QLatin1String(Tutti));
        if (m_db && id.isValid() && !id.isNull()) {
            if (auto rs = m_db->openRecordset(sqlModelli(marcheAuto.testo, id.toLongLong()), db::dbOpenDynaset)) {
                for (; !rs->eof(); rs->moveNext())
                    modelli.aggiungi(testoModello(rs->value(QStringLiteral("MODAUTO")).toString(),
                                                  rs->value(QStringLiteral("ANNODA")),
                                                  rs->value(QStringLiteral("ANNOA"))),
                                     rs->value(QStringLiteral("IDMODAUTO")));
                rs->close();
            } else {
                nota(m_db->lastFault());
            }
        }
        selezionaModello(0);
        modelli.abilita(true);
    } else {
        modelli.abilita(false);
        modelli.svuota();
    }
}

void Criteri::regolaTesto(CampoCriterio& campo, Innesco innesco, const QString& testo)
{
    // Typing "A" into an empty field leaves one character and runs esclusivo; going on to "AB"
    // runs nothing; clearing the field runs abilitaCriteri.
    segui(cambiaTesto(campo, testo), [this, innesco] { esclusivo(innesco); });
}

void Criteri::impostaNovita(bool spuntata)
{
    segui(cambiaSpunta(novita, spuntata), [this] { esclusivo(Innesco::Novita); });
}

void Criteri::selezionaOpzione(bool completo)
{
    opzCompleto = completo;
    campoCompleto = completo;
}

void Criteri::svuotaCampo(CampoCriterio& campo, Innesco innesco)
{
    // Needs m_silenzio raised by the caller: otherwise the emptied text would ask for a restore
    // and reopen what esclusivo is closing.
    regolaTesto(campo, innesco, QString());
    campo.abilitato = false;
    campo.colore = Grigio;
}

void Criteri::esclusivo(Innesco innesco)
{
    ++m_silenzio;
    primaCategoria();
    categorie.abilita(false);
    marche.abilita(false);
    switch (innesco) {
    case Innesco::Codice:
        svuotaCampo(data, Innesco::Data);
        svuotaCampo(comparativo, Innesco::Comparativo);
        break;
    case Innesco::Comparativo:
        svuotaCampo(data, Innesco::Data);
        svuotaCampo(codice, Innesco::Codice);
        break;
    case Innesco::Data:
        svuotaCampo(comparativo, Innesco::Comparativo);
        svuotaCampo(codice, Innesco::Codice);
        break;
    case Innesco::Novita:
        svuotaCampo(data, Innesco::Data);
        svuotaCampo(comparativo, Innesco::Comparativo);
        svuotaCampo(codice, Innesco::Codice);
        break;
    }
    // When the box itself is the trigger it must stay ticked, so only the other three switches
    // untick and disable it.
    if (innesco != Innesco::Novita) {
        impostaNovita(false);
        novitaAbilitata = false;
    }
    opzioniAbilitate = innesco == Innesco::Codice || innesco == Innesco::Comparativo;
    selezionaOpzione(innesco == Innesco::Data);
    --m_silenzio;
}

void Criteri::abilitaCriteri()
{
    ++m_silenzio;
    categorie.abilitata = true;
    primaCategoria();
    categorie.colore = Bianco;
    marche.abilita(true);
    for (CampoCriterio* c : {&data, &codice, &comparativo}) {
        c->abilitato = true;
        c->testo.clear();
        c->colore = Bianco;
        if (c == &data) {
            novitaAbilitata = true;
            novita = false;
        }
    }
    opzioniAbilitate = false;
    --m_silenzio;
}

CriteriSql Criteri::perRicerca() const
{
    CriteriSql c;
    c.categoriaAbilitata = categorie.abilitata;
    c.idCategoria = categorie.datoScelto();
    // 0 for a category that is not a vehicle one; a vehicle category has at least 1, the Tutte
    // entry.
    c.vociMarcheAuto = int(marcheAuto.voci.size());
    c.testoMarcaAuto = marcheAuto.testo;
    c.testoModello = modelli.testo;
    c.idModello = modelli.datoScelto();
    c.novita = novita;
    c.testoData = data.testo;
    c.testoMarca = marche.testo;
    c.codice = codice.testo;
    c.comparativo = comparativo.testo;
    c.campoCompleto = campoCompleto;
    return c;
}

} // namespace ricerca

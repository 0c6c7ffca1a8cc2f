#include "search/criteri.h"

#include "core/testi.h"

namespace ricerca {

void ListaCriterio::svuota()
{
    voci.clear();
    dati.clear();
    indice = -1;
    testo.clear();
}

int ListaCriterio::aggiungi(const QString& voce, const QVariant& dato)
{
    int pos = int(voci.size());
    if (ordinata) {
        pos = 0;
        while (pos < voci.size() && QString::compare(voci[pos], voce, Qt::CaseInsensitive) <= 0)
            ++pos;
    }
    voci.insert(pos, voce);
    dati.insert(pos, dato);
    if (indice >= pos)
        ++indice;
    return pos;
}

bool eVeicolo(const QVariant& id)
{
    if (!id.isValid() || id.isNull())
        return false;
    const qint64 v = id.toLongLong();
    return v == 2 || v == 7 || v == 8;
}

void seleziona(ListaCriterio& lista, int indice)
{
    if (indice < 0 || indice >= lista.voci.size())
        return;
    lista.indice = indice;
    lista.testo = lista.voci[indice];
}

void Criteri::aggiungiDaQuery(ListaCriterio& lista, const QString& sql, const QString& colonna, bool saltaVuoti)
{
    if (!m_db)
        return;
    auto rs = m_db->openRecordset(sql, db::dbOpenDynaset);
    if (!rs)
        return;
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant v = rs->value(colonna);
        if (v.isNull() || (saltaVuoti && v.toString().isEmpty()))
            continue;
        lista.aggiungi(v.toString());
    }
    rs->close();
}

void Criteri::attiva()
{
    opzioniAbilitate = false;
    categorie.svuota();
    marche.svuota();
    marcheAuto.svuota();
    modelli.svuota();
    if (m_db) {
        if (auto rs = m_db->openRecordset(sqlCategorie(), db::dbOpenDynaset)) {
            const QString colonna = QStringLiteral("CATEGORIACAT") + QLatin1String(CodiceLingua);
            for (; !rs->eof(); rs->moveNext())
                categorie.aggiungi(rs->value(colonna).toString().toUpper(), rs->value(QStringLiteral("IDCATEGORIACAT")));
            rs->close();
        }
    }
    abilitaCriteri();
}

void Criteri::selezionaCategoria(int indice, bool utente)
{
    if (indice < 0 || indice >= categorie.voci.size())
        return;
    const bool muove = indice != categorie.indice;
    seleziona(categorie, indice);
    if (muove || utente)
        clickCategorie();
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
    const bool conId = id.isValid() && !id.isNull();

    marche.aggiungi(QLatin1String(Tutte));
    if (conId) {
        aggiungiDaQuery(marche, sqlMarche(id.toLongLong()), QStringLiteral("MARCA"), false);
        aggiungiDaQuery(marche, sqlNomiAlternativi(id.toLongLong()), QStringLiteral("SOSTITUTIVO"), false);
    }
    selezionaMarca(0);

    if (eVeicolo(id)) {
        marcheAuto.aggiungi(QLatin1String(Tutte));
        aggiungiDaQuery(marcheAuto, sqlMarcheAuto(id.toLongLong()), QStringLiteral("MARCAAUTO"), true);
        marcheAuto.abilitata = true;
        marcheAuto.colore = Bianco;
        selezionaMarcaAuto(0);
    } else {
        marcheAuto.abilitata = false;
        marcheAuto.colore = Grigio;
        modelli.abilitata = false;
        modelli.colore = Grigio;
    }
}

void Criteri::selezionaMarcaAuto(int indice, bool utente)
{
    if (indice < 0 || indice >= marcheAuto.voci.size())
        return;
    const bool muove = indice != marcheAuto.indice;
    seleziona(marcheAuto, indice);
    if (muove || utente)
        clickMarcheAuto();
}

void Criteri::clickMarcheAuto()
{
    if (marcheAuto.voci.isEmpty())
        return;
    if (marcheAuto.indice < 0) {
        selezionaMarcaAuto(0);
        return;
    }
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
            }
        }
        selezionaModello(0);
        modelli.abilitata = true;
        modelli.colore = Bianco;
    } else {
        modelli.abilitata = false;
        modelli.colore = Grigio;
        modelli.svuota();
    }
}

void Criteri::selezionaMarca(int indice) { seleziona(marche, indice); }

void Criteri::selezionaModello(int indice) { seleziona(modelli, indice); }

void Criteri::digitaInLista(ListaCriterio& lista, const QString& testo)
{
    lista.testo = testo;
    lista.indice = -1;
    for (int i = 0; i < lista.voci.size(); ++i) {
        if (QString::compare(lista.voci[i], testo, Qt::CaseInsensitive) == 0) {
            lista.indice = i;
            break;
        }
    }
}

void Criteri::impostaData(const QString& testo) { regolaTesto(data, Innesco::Data, testo); }
void Criteri::impostaCodice(const QString& testo) { regolaTesto(codice, Innesco::Codice, testo); }
void Criteri::impostaComparativo(const QString& testo) { regolaTesto(comparativo, Innesco::Comparativo, testo); }

void Criteri::regolaTesto(CampoCriterio& campo, Innesco innesco, const QString& testo)
{
    if (campo.testo == testo)
        return;
    campo.testo = testo;
    if (m_silenzio > 0)
        return;
    if (testo.size() == 1)
        esclusivo(innesco);
    else if (testo.isEmpty())
        abilitaCriteri();
}

void Criteri::impostaNovita(bool spuntata)
{
    if (novita == spuntata)
        return;
    novita = spuntata;
    if (m_silenzio > 0)
        return;
    if (spuntata)
        esclusivo(Innesco::Novita);
    else
        abilitaCriteri();
}

void Criteri::selezionaOpzione(bool completo)
{
    opzCompleto = completo;
    campoCompleto = completo;
}

void Criteri::primaCategoria()
{
    if (categorie.indice == 0)
        clickCategorie();
    else
        selezionaCategoria(0);
}

void Criteri::svuotaCampo(CampoCriterio& campo, Innesco innesco)
{
    regolaTesto(campo, innesco, QString());
    campo.abilitato = false;
    campo.colore = Grigio;
}

void Criteri::esclusivo(Innesco innesco)
{
    ++m_silenzio;
    primaCategoria();
    categorie.abilitata = false;
    categorie.colore = Grigio;
    marche.abilitata = false;
    marche.colore = Grigio;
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
    marche.abilitata = true;
    marche.colore = Bianco;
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

void Criteri::esceMarche()
{
    if (marche.indice < 0)
        selezionaMarca(0);
}

void Criteri::esceModelli()
{
    if (modelli.voci.isEmpty())
        modelli.testo.clear();
    else if (modelli.indice < 0)
        selezionaModello(0);
}

void Criteri::esceData()
{
    if (!data.testo.isEmpty() && !leggiData(data.testo))
        impostaData(QString());
}

CriteriSql Criteri::perRicerca() const
{
    CriteriSql c;
    c.categoriaAbilitata = categorie.abilitata;
    c.idCategoria = categorie.datoScelto();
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

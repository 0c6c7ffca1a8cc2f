#include "search/criteristampa.h"

#include "core/testi.h"
#include "search/sqlricerca.h"

namespace ricerca {

namespace {

void colora(ListaCriterio& lista, bool abilitata)
{
    lista.abilitata = abilitata;
    lista.colore = abilitata ? Bianco : Grigio;
}

QString sqlPaesiCriterio()
{
    return QStringLiteral("SELECT IDPAESE, PAESE") + QLatin1String(CodiceLingua)
           + QStringLiteral(" FROM PAESI ORDER BY PAESE ASC");
}

const char SqlTransponder[] = "SELECT IDTRANSPONDER, TRANSPONDER FROM TRANSPONDER ORDER BY TRANSPONDER ASC";

} // namespace

CriteriStampa::CriteriStampa()
{
    // Until the first activation the lists stand as the window is drawn: the
    // vehicle-make list in the darker grey (192, 192, 192).
    marcheAuto.abilitata = false;
    marcheAuto.colore = 12632256;
    tipiTransponder.abilitata = false;
    tipiTransponder.colore = Grigio;
}

db::Database* CriteriStampa::connessione() { return apriConnessione ? apriConnessione() : nullptr; }

void CriteriStampa::aggiungiDaQuery(db::Database* d, ListaCriterio& lista, const QString& sql, const QString& colonna,
                                    bool maiuscolo, bool saltaVuoti)
{
    if (!d)
        return;
    auto rs = d->openRecordset(sql, db::dbOpenDynaset);
    if (!rs)
        return;
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant v = rs->value(colonna);
        if (v.isNull() || (saltaVuoti && v.toString().isEmpty()))
            continue;
        lista.aggiungi(maiuscolo ? v.toString().toUpper() : v.toString());
    }
    rs->close();
}

void CriteriStampa::attiva()
{
    // Read before the category change below opens a connection of its own.
    db::Database* d = connessione();
    categorie.svuota();
    marche.svuota();
    marcheAuto.svuota();
    paesi.svuota();
    tipiTransponder.svuota();

    paesi.aggiungi(QLatin1String(Tutti));
    if (d) {
        if (auto rs = d->openRecordset(sqlPaesiCriterio(), db::dbOpenDynaset)) {
            const QString colonna = QStringLiteral("PAESE") + QLatin1String(CodiceLingua);
            for (; !rs->eof(); rs->moveNext()) {
                const QVariant nome = rs->value(colonna);
                if (!nome.isNull())
                    paesi.aggiungi(nome.toString(), rs->value(QStringLiteral("IDPAESE")));
            }
            rs->close();
        }
    }
    selezionaPaese(0);

    tipiTransponder.aggiungi(QLatin1String(Tutti));
    if (d) {
        if (auto rs = d->openRecordset(QLatin1String(SqlTransponder), db::dbOpenDynaset)) {
            for (; !rs->eof(); rs->moveNext()) {
                const QVariant nome = rs->value(QStringLiteral("TRANSPONDER"));
                if (!nome.isNull() && !nome.toString().isEmpty())
                    tipiTransponder.aggiungi(nome.toString(), rs->value(QStringLiteral("IDTRANSPONDER")));
            }
            rs->close();
        }
    }

    if (d) {
        if (auto rs = d->openRecordset(sqlCategorie(), db::dbOpenDynaset)) {
            const QString colonna = QStringLiteral("CATEGORIACAT") + QLatin1String(CodiceLingua);
            for (; !rs->eof(); rs->moveNext()) {
                const QVariant nome = rs->value(colonna);
                if (!nome.isNull())
                    categorie.aggiungi(nome.toString().toUpper(), rs->value(QStringLiteral("IDCATEGORIACAT")));
            }
            rs->close();
        }
    }
    selezionaCategoria(0);
    abilitaCriteri();
}

void CriteriStampa::selezionaCategoria(int indice, bool utente)
{
    if (indice < 0 || indice >= categorie.voci.size())
        return;
    const bool muove = indice != categorie.indice;
    seleziona(categorie, indice);
    if (muove || utente)
        clickCategorie();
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
    marche.svuota();
    marcheAuto.svuota();
    const QVariant id = categorie.datoScelto();
    const bool conId = id.isValid() && !id.isNull();

    marche.aggiungi(QLatin1String(Tutte));
    if (conId) {
        aggiungiDaQuery(d, marche, sqlMarche(id.toLongLong()), QStringLiteral("MARCA"), true, false);
        aggiungiDaQuery(d, marche, sqlNomiAlternativi(id.toLongLong()), QStringLiteral("SOSTITUTIVO"), true, false);
    }
    selezionaMarca(0);

    if (eVeicolo(id)) {
        marcheAuto.aggiungi(QLatin1String(Tutte));
        aggiungiDaQuery(d, marcheAuto, sqlMarcheAuto(id.toLongLong()), QStringLiteral("MARCAAUTO"), false, true);
        colora(marcheAuto, true);
        selezionaMarcaAuto(0);
        transponderAbilitato = true;
        impostaTransponder(false);
        // The list's colour stays as the box's click left it.
        tipiTransponder.abilitata = false;
        selezionaTipoTransponder(0);
    } else {
        colora(marcheAuto, false);
        transponderAbilitato = false;
        impostaTransponder(false);
        colora(tipiTransponder, false);
        selezionaTipoTransponder(0);
    }
}

void CriteriStampa::selezionaMarcaAuto(int indice, bool utente)
{
    if (indice < 0 || indice >= marcheAuto.voci.size())
        return;
    const bool muove = indice != marcheAuto.indice;
    seleziona(marcheAuto, indice);
    if (muove || utente)
        connessione(); // the choice reads nothing itself; the connection starts over
}

void CriteriStampa::selezionaMarca(int indice) { seleziona(marche, indice); }
void CriteriStampa::selezionaPaese(int indice) { seleziona(paesi, indice); }
void CriteriStampa::selezionaTipoTransponder(int indice) { seleziona(tipiTransponder, indice); }

void CriteriStampa::digitaInLista(ListaCriterio& lista, const QString& testo)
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

void CriteriStampa::impostaTransponder(bool spuntato)
{
    if (transponder == spuntato)
        return;
    transponder = spuntato;
    colora(tipiTransponder, spuntato);
    if (!spuntato)
        selezionaTipoTransponder(0);
}

void CriteriStampa::impostaData(const QString& testo)
{
    if (data.testo == testo)
        return;
    data.testo = testo;
    if (m_silenzio > 0)
        return;
    if (testo.size() == 1)
        esclusivo(Innesco::Data);
    else if (testo.isEmpty())
        abilitaCriteri();
}

void CriteriStampa::impostaNovita(bool spuntata)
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

void CriteriStampa::primaCategoria()
{
    if (categorie.indice == 0)
        clickCategorie();
    else
        selezionaCategoria(0);
}

void CriteriStampa::esclusivo(Innesco innesco)
{
    ++m_silenzio;
    primaCategoria();
    transponderAbilitato = false;
    impostaTransponder(false);
    colora(tipiTransponder, false);
    colora(categorie, false);
    colora(marche, false);
    colora(paesi, false);
    selezionaPaese(0);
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
    colora(marche, true);
    data.abilitato = true;
    impostaData(QString());
    data.colore = Bianco;
    novitaAbilitata = true;
    impostaNovita(false);
    colora(paesi, true);
    selezionaPaese(0);
    transponderAbilitato = false;
    --m_silenzio;
}

void CriteriStampa::esceMarche()
{
    if (marche.indice < 0)
        selezionaMarca(0);
}

void CriteriStampa::escePaesi()
{
    if (paesi.indice < 0)
        selezionaPaese(0);
}

void CriteriStampa::esceTipiTransponder()
{
    if (tipiTransponder.indice < 0)
        selezionaTipoTransponder(0);
}

void CriteriStampa::esceData()
{
    if (!data.testo.isEmpty() && !leggiData(data.testo))
        impostaData(QString());
}

CriteriStampaSql CriteriStampa::perStampa() const
{
    CriteriStampaSql c;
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

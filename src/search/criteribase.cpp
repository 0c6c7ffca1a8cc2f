/*
 * Supplies the list filling and the change rules that the concrete criteria classes build on.
 * Selections end in the virtual clickCategorie and clickMarcheAuto, while changes of a text or
 * tick box are first stored, then classified as a Regola, which segui turns into the exclusive
 * switch or the virtual abilitaCriteri. m_silenzio, shared with the derived classes, suppresses
 * that classification but not the change itself. The filling methods append to lists the caller
 * has emptied, and hand a read fault to nota, which keeps it until prendiGuasto.
 */
#include "search/criteribase.h"
#include "search/traccia.h"

#include "core/guasti.h"
#include "core/testi.h"
#include "search/sqlricerca.h"

namespace ricerca {

bool eVeicolo(const QVariant& id)
{
    if (!id.isValid() || id.isNull())
        return false;
    // A value that is not a number converts to 0 and so counts as no vehicle category.
    const qint64 v = id.toLongLong();
    return v == 2 || v == 7 || v == 8;
}

void CriteriBase::scegli(ListaCriterio& lista, int i)
{
    if (&lista == &categorie)
        selezionaCategoria(i, true);
    else if (&lista == &marcheAuto)
        selezionaMarcaAuto(i, true);
    else
        lista.seleziona(i);
}

void CriteriBase::selezionaCategoria(int indice, bool utente)
{
    if (indice < 0 || indice >= categorie.voci.size())
        return;
    // seleziona stands on the left of the || so that it runs for a user's pick too; swapped,
    // utente would skip the selection and run the click on the old entry.
    if (categorie.seleziona(indice) || utente)
        clickCategorie();
}

void CriteriBase::selezionaMarcaAuto(int indice, bool utente)
{
    if (indice < 0 || indice >= marcheAuto.voci.size())
        return;
    if (marcheAuto.seleziona(indice) || utente)
        clickMarcheAuto();
}

void CriteriBase::esceData()
{
    // Outside a silenced stretch the empty text yields Ripristino, so leaving the box with an
    // unreadable date also reopens the other criteria.
    if (!data.testo.isEmpty() && !leggiData(data.testo))
        impostaData(QString());
}

CriteriBase::Regola CriteriBase::cambiaTesto(CampoCriterio& campo, const QString& testo)
{
    if (campo.testo == testo)
        return Regola::Nessuna;
    // Stored before the silence check: a silenced change still takes effect and only its rule is
    // dropped.
    campo.testo = testo;
    if (m_silenzio > 0)
        return Regola::Nessuna;
    // Only the length counts: "1" gives Esclusivo, "12" gives Nessuna, and deleting back to "1"
    // gives Esclusivo again.
    if (testo.size() == 1)
        return Regola::Esclusivo;
    return testo.isEmpty() ? Regola::Ripristino : Regola::Nessuna;
}

CriteriBase::Regola CriteriBase::cambiaSpunta(bool& spunta, bool valore)
{
    if (spunta == valore)
        return Regola::Nessuna;
    spunta = valore;
    if (m_silenzio > 0)
        return Regola::Nessuna;
    return valore ? Regola::Esclusivo : Regola::Ripristino;
}

bool CriteriBase::selezionaMarca(const QString& testo)
{
    const int i = int(marche.voci.indexOf(testo));
    if (i < 0)
        return false;
    selezionaMarca(i);
    return true;
}

void CriteriBase::segui(Regola regola, const std::function<void()>& esclusivo)
{
    if (regola == Regola::Esclusivo)
        esclusivo();
    else if (regola == Regola::Ripristino)
        abilitaCriteri();
}

void CriteriBase::primaCategoria()
{
    // With entry 0 already selected, selezionaCategoria(0) would see no move and skip the click,
    // leaving the dependent lists as they were.
    if (categorie.indice == 0)
        clickCategorie();
    else
        selezionaCategoria(0);
}

void CriteriBase::nota(const db::Fault& guasto)
{
    if (m_guasto.none() && guasti::eGuastoDelFile(guasto))
        m_guasto = guasto;
}

db::Fault CriteriBase::aggiungiDaQuery(db::Database* d, ListaCriterio& lista, const QString& sql,
                                       const QString& colonna, bool maiuscolo, bool saltaVuoti, const QString& chiave)
{
    if (!d)
        return {};
    auto rs = d->openRecordset(sql, db::dbOpenDynaset);
    if (!rs) {
        qCInfo(lcSearch) << "a list of criteria left unfilled:" << d->lastError() << sql.left(80);
        return d->lastFault();
    }
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant v = rs->value(colonna);
        // Tested on the stored value, before any change to upper case; Null is skipped whatever
        // saltaVuoti says.
        if (v.isNull() || (saltaVuoti && v.toString().isEmpty()))
            continue;
        lista.aggiungi(maiuscolo ? v.toString().toUpper() : v.toString(),
                       chiave.isEmpty() ? QVariant() : rs->value(chiave));
    }
    rs->close();
    return {};
}

void CriteriBase::caricaCategorie(db::Database* d, bool saltaNulli)
{
    if (!d)
        return;
    auto rs = d->openRecordset(sqlCategorie(), db::dbOpenDynaset);
    if (!rs) {
        qCInfo(lcSearch) << "the list of categories left unfilled:" << d->lastError();
        nota(d->lastFault());
        return;
    }
    const QString colonna = QStringLiteral("CATEGORIACAT") + QLatin1String(CodiceLingua);
    for (; !rs->eof(); rs->moveNext()) {
        const QVariant nome = rs->value(colonna);
        // Without saltaNulli a Null name becomes an empty entry that still carries its identifier.
        if (!saltaNulli || !nome.isNull())
            categorie.aggiungi(nome.toString().toUpper(), rs->value(QStringLiteral("IDCATEGORIACAT")));
    }
    rs->close();
}

void CriteriBase::riempiMarche(db::Database* d, const QVariant& id, bool maiuscolo)
{
    marche.aggiungi(QLatin1String(Tutte));
    if (id.isValid() && !id.isNull()) {
        nota(aggiungiDaQuery(d, marche, sqlMarche(id.toLongLong()), QStringLiteral("MARCA"), maiuscolo, false));
        nota(aggiungiDaQuery(d, marche, sqlNomiAlternativi(id.toLongLong()), QStringLiteral("SOSTITUTIVO"), maiuscolo,
                             false));
    }
    selezionaMarca(0);
}

void CriteriBase::riempiMarcheAuto(db::Database* d, qint64 id)
{
    marcheAuto.aggiungi(QLatin1String(Tutte));
    // The makes keep their stored case. Nothing is selected here; the caller picks entry 0 once
    // the list is enabled.
    nota(aggiungiDaQuery(d, marcheAuto, sqlMarcheAuto(id), QStringLiteral("MARCAAUTO"), false, true));
}

} // namespace ricerca

// The criteria of the key search after each action of the user, on a small catalogue.

#include "catalogo_prova.h"
#include "search/criteri.h"

#include <QTest>

using namespace ricerca;

namespace {

// Checks the enabled flag and the colour together: "+" is enabled and white, "-" is disabled and
// grey. Any other pairing gives "?", which no expected state contains, so a colour that doesn't
// follow its flag fails the comparison.
QString segno(bool abilitato, qint32 colore)
{
    if (abilitato && colore == Bianco)
        return QStringLiteral("+");
    if (!abilitato && colore == Grigio)
        return QStringLiteral("-");
    return QStringLiteral("?");
}

// Sign, text and number of entries, for example +" TOUTES"(5). The quotes make the leading space
// and an empty text visible.
QString lista(const ListaCriterio& l)
{
    return segno(l.abilitata, l.colore) + u'"' + l.testo + QStringLiteral("\"(") + QString::number(l.voci.size())
           + u')';
}

// Same form as a list but without a count, for example +"12" for an enabled field holding 12.
QString campo(const CampoCriterio& c) { return segno(c.abilitato, c.colore) + u'"' + c.testo + u'"'; }

// The whole state in one line.
QString stato(const Criteri& c)
{
    // The number after "cat:" is the position in the list, not the category id. "C" or "P" is the
    // chosen option, while " exact" comes from the separate flag campoCompleto and is absent when
    // that is false, so a test sees whether the two move together.
    return QStringLiteral("cat:%1%2 marche:%3 auto:%4 mod:%5 data:%6 cod:%7 comp:%8 nov:%9%10 opz:%11%12%13")
        .arg(segno(c.categorie.abilitata, c.categorie.colore))
        .arg(c.categorie.indice)
        .arg(lista(c.marche), lista(c.marcheAuto), lista(c.modelli), campo(c.data), campo(c.codice),
             campo(c.comparativo), c.novitaAbilitata ? QStringLiteral("+") : QStringLiteral("-"))
        .arg(c.novita ? 1 : 0)
        .arg(c.opzioniAbilitate ? QStringLiteral("+") : QStringLiteral("-"))
        .arg(c.opzCompleto ? QStringLiteral("C") : QStringLiteral("P"))
        .arg(c.campoCompleto ? QStringLiteral(" exact") : QString());
}

// Runs "action;action;..." as the window forwards the user's actions.
void esegui(Criteri& c, const QString& copione)
{
    // Actions run from left to right on the same object, so later ones see the state left by
    // earlier ones. "marca=1" picks an entry by position, whereas "marca~abus" types text into the
    // list; an unknown action aborts, so a misspelt script can't pass unnoticed.
    for (const QString& a : copione.split(u';', Qt::SkipEmptyParts)) {
        // Everything after the first "=". For "cod=" it is empty, which is how a script clears a
        // field.
        const QString v = a.section(u'=', 1);
        if (a == QLatin1String("attiva"))
            c.attiva();
        else if (a.startsWith(QLatin1String("cat=")))
            c.selezionaCategoria(v.toInt(), true);
        else if (a.startsWith(QLatin1String("auto=")))
            c.selezionaMarcaAuto(v.toInt(), true);
        else if (a.startsWith(QLatin1String("marca=")))
            c.selezionaMarca(v.toInt());
        else if (a.startsWith(QLatin1String("marca~")))
            c.digita(c.marche, a.mid(6));
        else if (a.startsWith(QLatin1String("mod~")))
            c.digita(c.modelli, a.mid(4));
        else if (a.startsWith(QLatin1String("cod=")))
            c.impostaCodice(v);
        else if (a.startsWith(QLatin1String("comp=")))
            c.impostaComparativo(v);
        else if (a.startsWith(QLatin1String("data=")))
            c.impostaData(v);
        else if (a.startsWith(QLatin1String("nov=")))
            c.impostaNovita(v == QLatin1String("1"));
        else if (a.startsWith(QLatin1String("opz=")))
            c.selezionaOpzione(v == QLatin1String("C"));
        else if (a == QLatin1String("esceMarche"))
            c.lascia(c.marche);
        else if (a == QLatin1String("esceModelli"))
            c.lascia(c.modelli);
        else if (a == QLatin1String("esceData"))
            c.esceData();
        else
            qFatal("unknown action %s", qPrintable(a));
    }
}

// The state right after activation, which the restoring cases must reach again. The five brands
// are " TOUTES", ABUS, bravo, cisa and ZETA from category 3, the first in the list; the vehicle
// lists are off and empty there.
const QString Normale = QStringLiteral("cat:+0 marche:+\" TOUTES\"(5) auto:-\"\"(0) mod:-\"\"(0) data:+\"\" "
                                       "cod:+\"\" comp:+\"\" nov:+0 opz:-P");

} // namespace

// All tests share one catalogue, but each test, and each data row, starts with a Criteri of its
// own, so no state passes from one script to the next.
class TestCriteri : public QObject {
    Q_OBJECT
private:
    CatalogoProva* cat = nullptr;

private slots:
    void initTestCase()
    {
        cat = new CatalogoProva;
        cat->categoria(3, QStringLiteral("cadenas"), 1);
        cat->categoria(1, QStringLiteral("serrures"), 2);
        cat->categoria(2, QStringLiteral("auto"), 3);
        // With ORDINE 0 this category would come first, yet liste() expects it to be left out
        // altogether.
        cat->categoria(6, QStringLiteral("cachee"), 0);
        cat->pubblica(QStringLiteral("K1"), QStringLiteral("ABUS"), 3, 10);
        cat->pubblica(QStringLiteral("K2"), QStringLiteral("cisa"), 3, 11);
        // cisa is both a brand of category 3 and a substitute name for ABUS, and must still appear
        // once. ZETA and bravo exist as substitutes alone and are listed too, while ALTRA belongs
        // to category 1 and must stay out of category 3's list.
        cat->sostituto(QStringLiteral("ABUS"), 3, QStringLiteral("cisa"), true);
        cat->sostituto(QStringLiteral("ABUS"), 3, QStringLiteral("ZETA"), false);
        cat->sostituto(QStringLiteral("cisa"), 3, QStringLiteral("bravo"), false);
        cat->sostituto(QStringLiteral("cisa"), 1, QStringLiteral("ALTRA"), false);
        cat->pubblica(QStringLiteral("V1"), QStringLiteral("VAG"), 2, 20);
        // The models cover a closed range of years, an open end (0) and no years at all.
        cat->veicolo(QStringLiteral("V1"), 2, QStringLiteral("VW"), QStringLiteral("GOLF"), 1997, 2003);
        cat->veicolo(QStringLiteral("V1"), 2, QStringLiteral("VW"), QStringLiteral("POLO"), 1997, 0);
        cat->veicolo(QStringLiteral("V1"), 2, QStringLiteral("AUDI"), QStringLiteral("A3"));
        // A vehicle with an empty make: the make list is expected to hold just " TOUTES", AUDI and
        // VW, without a blank entry.
        cat->veicolo(QStringLiteral("V1"), 2, QString(), QStringLiteral("SENZA MARCA"));
    }
    void cleanupTestCase() { delete cat; }

    void liste()
    {
        Criteri c;
        c.impostaDatabase(cat->db.get());
        int frecce = 0;
        c.disabilitaFrecce = [&] { ++frecce; };
        c.attiva();
        // The second activation must refill the lists rather than append to them; the exact
        // comparisons below would show doubled entries.
        c.attiva();
        // The names come from the French column in capitals, and the order follows ORDINE, not the
        // id: 3, 1, 2.
        QCOMPARE(c.categorie.voci, (QStringList{"CADENAS", "SERRURES", "AUTO"}));
        QCOMPARE(c.categorie.dati, (QVector<QVariant>{3, 1, 2}));
        QCOMPARE(c.marche.voci, (QStringList{" TOUTES", "ABUS", "bravo", "cisa", "ZETA"}));
        QVERIFY(frecce >= 2);
        c.selezionaCategoria(2, true);
        QCOMPARE(c.marcheAuto.voci, (QStringList{" TOUTES", "AUDI", "VW"}));
        // Position 2 is VW, after " TOUTES" and AUDI.
        c.selezionaMarcaAuto(2, true);
        // Years are shown by their last two digits, 1997 to 2003 as "97 -> 03", and an end year of
        // 0 leaves the right side blank.
        QCOMPARE(c.modelli.voci, (QStringList{" TOUS", "GOLF (97 -> 03)", "POLO (97 -> )"}));
        // The entry for all models carries no id, which is what tells it apart from a real model.
        QCOMPARE(c.modelli.datoScelto(), QVariant());
        c.selezionaModello(1);
        QVERIFY(c.perRicerca().idModello.toLongLong() > 0);
    }

    void statoDopoOgniAzione_data()
    {
        QTest::addColumn<QString>("copione");
        QTest::addColumn<QString>("atteso");
        // Expected state once an own code has taken over: the other criteria are disabled and back
        // at their defaults, and the option becomes available. The marker is filled with the code
        // typed.
        const QString codice = QStringLiteral("cat:-0 marche:-\" TOUTES\"(5) auto:-\"\"(0) mod:-\"\"(0) data:-\"\" "
                                              "cod:+\"%1\" comp:-\"\" nov:-0 opz:+P");
        QTest::newRow("activation") << "attiva" << Normale;
        QTest::newRow("vehicle category")
            << "attiva;cat=2"
            << "cat:+2 marche:+\" TOUTES\"(2) auto:+\" TOUTES\"(3) mod:-\"\"(0) data:+\"\" cod:+\"\" comp:+\"\" "
               "nov:+0 opz:-P";
        // Choosing VW gives three entries: " TOUS" plus its two models.
        QTest::newRow("a make fills the models")
            << "attiva;cat=2;auto=2"
            << "cat:+2 marche:+\" TOUTES\"(2) auto:+\"VW\"(3) mod:+\" TOUS\"(3) data:+\"\" cod:+\"\" comp:+\"\" "
               "nov:+0 opz:-P";
        QTest::newRow("all makes again empties the models")
            << "attiva;cat=2;auto=2;auto=0"
            << "cat:+2 marche:+\" TOUTES\"(2) auto:+\" TOUTES\"(3) mod:-\"\"(0) data:+\"\" cod:+\"\" comp:+\"\" "
               "nov:+0 opz:-P";
        // The category and brand chosen earlier are dropped: the list is back at position 0 with
        // its five brands.
        QTest::newRow("first character of the own code") << "attiva;cat=1;marca=1;cod=1" << codice.arg("1");
        QTest::newRow("code emptied restores") << "attiva;cat=1;cod=1;cod=" << Normale;
        QTest::newRow("second character changes nothing") << "attiva;cod=1;cod=12" << codice.arg("12");
        QTest::newRow("back to one character") << "attiva;cod=1;cod=12;cod=1" << codice.arg("1");
        // The switch happens when the text becomes one character long. Three characters arriving
        // at once leave the other criteria enabled.
        QTest::newRow("paste of three characters does not switch")
            << "attiva;cod=ABC"
            << "cat:+0 marche:+\" TOUTES\"(5) auto:-\"\"(0) mod:-\"\"(0) data:+\"\" cod:+\"ABC\" comp:+\"\" "
               "nov:+0 opz:-P";
        // The pasted date doesn't switch either, so the code field is still usable; typing there
        // then clears the date.
        QTest::newRow("paste into the date, then typing a code") << "attiva;data=01/02/99;cod=1" << codice.arg("1");
        QTest::newRow("exact option")
            << "attiva;cod=1;opz=C"
            << "cat:-0 marche:-\" TOUTES\"(5) auto:-\"\"(0) mod:-\"\"(0) data:-\"\" cod:+\"1\" comp:-\"\" nov:-0 "
               "opz:+C exact";
        QTest::newRow("competitor code")
            << "attiva;comp=X"
            << "cat:-0 marche:-\" TOUTES\"(5) auto:-\"\"(0) mod:-\"\"(0) data:-\"\" cod:-\"\" comp:+\"X\" nov:-0 "
               "opz:+P";
        // A date also selects the exact option and disables the choice, unlike a code, which
        // leaves it open.
        QTest::newRow("date")
            << "attiva;data=0"
            << "cat:-0 marche:-\" TOUTES\"(5) auto:-\"\"(0) mod:-\"\"(0) data:+\"0\" cod:-\"\" comp:-\"\" nov:-0 "
               "opz:-C exact";
        // The restore leaves the option where the date put it.
        QTest::newRow("no date on leaving restores")
            << "attiva;data=3;data=32/13/12;esceData" << QString(Normale).replace("opz:-P", "opz:-C exact");
        QTest::newRow("a date stays on leaving")
            << "attiva;data=1;data=15/03/12;esceData"
            << "cat:-0 marche:-\" TOUTES\"(5) auto:-\"\"(0) mod:-\"\"(0) data:+\"15/03/12\" cod:-\"\" comp:-\"\" "
               "nov:-0 opz:-C exact";
        // The vehicle category chosen before is dropped, so the brand count goes back from 2 to 5.
        QTest::newRow("novelty")
            << "attiva;cat=2;nov=1"
            << "cat:-0 marche:-\" TOUTES\"(5) auto:-\"\"(0) mod:-\"\"(0) data:-\"\" cod:-\"\" comp:-\"\" nov:+1 "
               "opz:-P";
        QTest::newRow("novelty unticked restores") << "attiva;nov=1;nov=0" << Normale;
        QTest::newRow("typed brand that is no entry") << "attiva;marca~zzz;esceMarche" << Normale;
        // An entry is recognised regardless of case, and the text stays as typed instead of
        // turning into "ABUS".
        QTest::newRow("typed brand of an entry stays")
            << "attiva;marca~abus;esceMarche"
            << "cat:+0 marche:+\"abus\"(5) auto:-\"\"(0) mod:-\"\"(0) data:+\"\" cod:+\"\" comp:+\"\" nov:+0 opz:-P";
        // With no make chosen the model list is disabled and empty, so leaving it clears the text;
        // with models present, as in the next case, it returns to " TOUS".
        QTest::newRow("typing into an empty model list")
            << "attiva;cat=2;mod~abc;esceModelli"
            << "cat:+2 marche:+\" TOUTES\"(2) auto:+\" TOUTES\"(3) mod:-\"\"(0) data:+\"\" cod:+\"\" comp:+\"\" "
               "nov:+0 opz:-P";
        QTest::newRow("typed model that is no entry")
            << "attiva;cat=2;auto=2;mod~abc;esceModelli"
            << "cat:+2 marche:+\" TOUTES\"(2) auto:+\"VW\"(3) mod:+\" TOUS\"(3) data:+\"\" cod:+\"\" comp:+\"\" "
               "nov:+0 opz:-P";
        // Activation starts afresh even while a code holds the other criteria disabled.
        QTest::newRow("reactivation after a switch") << "attiva;cat=2;cod=1;attiva" << Normale;
    }
    void statoDopoOgniAzione()
    {
        QFETCH(QString, copione);
        QFETCH(QString, atteso);
        Criteri c;
        c.impostaDatabase(cat->db.get());
        esegui(c, copione);
        QCOMPARE(stato(c), atteso);
    }

    // What the search reads: a disabled category list means no category condition.
    void perRicerca()
    {
        Criteri c;
        c.impostaDatabase(cat->db.get());
        // Position 1 is SERRURES, whose id also happens to be 1 in this catalogue.
        esegui(c, QStringLiteral("attiva;cat=1"));
        CriteriSql s = c.perRicerca();
        QVERIFY(s.categoriaAbilitata);
        QCOMPARE(s.idCategoria, QVariant(1));
        QCOMPARE(s.testoMarca, QStringLiteral(" TOUTES"));
        // Continues on the same object: the first character of a date disables the category list,
        // and the criteria read afterwards must reflect that.
        esegui(c, QStringLiteral("data=1"));
        QVERIFY(!c.perRicerca().categoriaAbilitata);
    }
};

// No widgets are needed, because the criteria are driven directly without a window.
QTEST_GUILESS_MAIN(TestCriteri)
#include "test_criteri.moc"

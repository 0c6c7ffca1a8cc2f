/*
 * Checks how TestoRisorsa looks up a text by number and fills its placeholders, and that the
 * language code is the French one. A slot ending in _data fills a table, and QtTest runs the slot
 * of the same name once for each row, which fetches the columns by name. The expected strings are
 * literals of the French texts, so another language would need its own values. The locale test
 * changes the process-wide default locale and puts it back itself.
 */
#include "core/testi.h"

#include <QLocale>
#include <QtTest>

class TestTesti : public QObject {
    Q_OBJECT
private slots:
    void sostituzioni_data();
    void sostituzioni();
    void testiScelti_data();
    void testiScelti();
    void ogniNumeroHaUnTesto();
    void numeriConVirgolaSecondoLaLingua();
    void codiceLingua();
};

void TestTesti::sostituzioni_data()
{
    QTest::addColumn<int>("numero");
    // A flat list that alternates placeholder and value: {"|1", 3, "|2", 17} means two
    // replacements, made from left to right.
    QTest::addColumn<QVariantList>("coppie");
    QTest::addColumn<QString>("atteso");

    QTest::newRow("table download counter") << 82 << QVariantList{"|1", 3, "|2", 17} << "ACTUALISER LA TABLE 3 / 17";
    QTest::newRow("picture download counter")
        << 83 << QVariantList{"|1", 1200, "|2", 45000} << "ACTUALISER LA IMAGE 1200 / 45000";
    QTest::newRow("no pairs keeps the placeholders") << 82 << QVariantList{} << "ACTUALISER LA TABLE |1 / |2";
    QTest::newRow("text without placeholders is unchanged") << 14 << QVariantList{"|1", 3, "|2", 17} << "FERMER";
    // "|1" becomes "x|2", which gives "x|2 / |2". The second pair then finds two matches and
    // yields "x9 / 9", so pairs run one after another over the whole text, not in a single pass.
    QTest::newRow("pairs apply in order, the first value feeding the second")
        << 82 << QVariantList{"|1", "x|2", "|2", 9} << "ACTUALISER LA TABLE x9 / 9";
    // After the first pair the text reads "|1 / |1", so the second pair fills both places with 5.
    QTest::newRow("a later pair sees only what the earlier left")
        << 82 << QVariantList{"|2", "|1", "|1", 5} << "ACTUALISER LA TABLE 5 / 5";
    QTest::newRow("match is exact: spacing") << 82 << QVariantList{"| 1", 3} << "ACTUALISER LA TABLE |1 / |2";
    QTest::newRow("match is exact: letter case") << 82 << QVariantList{"table", "X"} << "ACTUALISER LA TABLE |1 / |2";
    // Both capitals F of EFFACER become "ff", hence four in a row.
    QTest::newRow("every occurrence is replaced") << 4 << QVariantList{"F", "ff"} << "EffffACER";
    // QString::replace matches an empty search string at each position, so such a pair has to be
    // skipped, while the pairs after it still apply.
    QTest::newRow("empty placeholder leaves the text alone")
        << 82 << QVariantList{"", "zz", "|1", 4} << "ACTUALISER LA TABLE 4 / |2";
    QTest::newRow("odd list: the unpaired last element is ignored")
        << 82 << QVariantList{"|1", 3, "|2"} << "ACTUALISER LA TABLE 3 / |2";
    QTest::newRow("a single element does nothing") << 82 << QVariantList{"|1"} << "ACTUALISER LA TABLE |1 / |2";
    // The second value does not fit in 32 bits, so a conversion through int would change it.
    QTest::newRow("negative and long numbers")
        << 82 << QVariantList{"|1", -7, "|2", qint64(1234567890123)} << "ACTUALISER LA TABLE -7 / 1234567890123";
    // Only the placeholder goes: the blanks on its two sides stay, hence two in a row in the
    // expected text.
    QTest::newRow("null value replaces with nothing")
        << 82 << QVariantList{"|1", QVariant(), "|2", 2} << "ACTUALISER LA TABLE  / 2";
    // The known numbers run from 1 to 137, so 0 and 138 are the nearest values outside them.
    QTest::newRow("number 0 is unknown") << 0 << QVariantList{} << "";
    QTest::newRow("number 138 is unknown") << 138 << QVariantList{} << "";
    QTest::newRow("negative number is unknown") << -1 << QVariantList{} << "";
    QTest::newRow("unknown number with pairs stays empty") << 500 << QVariantList{"", "x", "|1", 3} << "";
}

void TestTesti::sostituzioni()
{
    QFETCH(int, numero);
    QFETCH(QVariantList, coppie);
    QFETCH(QString, atteso);
    QCOMPARE(TestoRisorsa(numero, coppie), atteso);
}

void TestTesti::testiScelti_data()
{
    QTest::addColumn<int>("numero");
    QTest::addColumn<QString>("atteso");
    QTest::newRow("1") << 1 << u"LISTE DES REFERENCES"_qs;
    QTest::newRow("81 with its own quotes")
        << 81
        << u"Il est imposible de creer le document imprimable. Pour actualiser le catalogue, "
           "installez avant Acrobat Reader inclus dans le CD et selectionner \"Generer\" dans "
           "le menu \"Imprimer\""_qs;
    QTest::newRow("82") << 82 << u"ACTUALISER LA TABLE |1 / |2"_qs;
    QTest::newRow("83") << 83 << u"ACTUALISER LA IMAGE |1 / |2"_qs;
    // Written with code points so that the check does not depend on how the test
    // source itself was saved.
    QTest::newRow("98 degree sign") << 98 << (u"CROCHET N"_qs + QChar(0x00B0));
    QTest::newRow("103 accents") << 103
                                 << (u"Mise "_qs + QChar(0x00E0) + u" jour disponible; proc"_qs + QChar(0x00E9)
                                     + u"der avec le download? (Attention! On doit etre des administrateurs du syst"_qs
                                     + QChar(0x00E8) + u"me pour faire un correcte mise "_qs + QChar(0x00E0)
                                     + u" jour du catalogue.)"_qs);
    QTest::newRow("107 capital E grave") << 107 << (u"SYST"_qs + QChar(0x00C8) + u"ME"_qs);
    QTest::newRow("116 and 118 both INDEX") << 116 << u"INDEX"_qs;
    QTest::newRow("118") << 118 << u"INDEX"_qs;
    QTest::newRow("136 leading blank") << 136 << u" TOUS"_qs;
    QTest::newRow("137 leading blank") << 137 << u" TOUTES"_qs;
}

void TestTesti::testiScelti()
{
    QFETCH(int, numero);
    QFETCH(QString, atteso);
    const QString testo = TestoRisorsa(numero);
    // Comparing the lengths first makes a lost blank or a wrongly decoded accent show up as a
    // plain difference in count.
    QCOMPARE(testo.size(), atteso.size());
    QCOMPARE(testo, atteso);
}

void TestTesti::ogniNumeroHaUnTesto()
{
    for (int n = 1; n <= 137; ++n) {
        const QString t = TestoRisorsa(n);
        QVERIFY2(!t.isEmpty(), qPrintable(QString::number(n)));
        // Qt's decoders put the replacement character where bytes cannot be decoded, so finding
        // one means the text was read in the wrong encoding.
        QVERIFY2(!t.contains(QChar::ReplacementCharacter), qPrintable(QString::number(n)));
    }
}

void TestTesti::numeriConVirgolaSecondoLaLingua()
{
    // A default-constructed QLocale takes the current default, so this keeps the locale to go back
    // to.
    const QLocale prima;
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    const QString francese = TestoRisorsa(82, {"|1", 2.5, "|2", 12345.0});
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const QString inglese = TestoRisorsa(82, {"|1", 2.5, "|2", 12345.0});
    // Restored before the comparisons, because a failing QCOMPARE returns at once and would leave
    // the later tests with the US locale.
    QLocale::setDefault(prima);
    // Only the decimal sign follows the locale: 2.5 gives "2,5" or "2.5", while 12345.0 shows
    // neither a group separator nor decimals in either language.
    QCOMPARE(francese, u"ACTUALISER LA TABLE 2,5 / 12345"_qs);
    QCOMPARE(inglese, u"ACTUALISER LA TABLE 2.5 / 12345"_qs);
}

void TestTesti::codiceLingua() { QCOMPARE(QString::fromLatin1(CodiceLingua), u"FRA"_qs); }

QTEST_GUILESS_MAIN(TestTesti)
#include "test_testi.moc"

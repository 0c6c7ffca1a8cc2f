// The page layout of the personal list on small tables, and the fitting of a cell's
// picture.

#include "personal_list/impaginazione.h"

#include <QTest>

using namespace listapers;

namespace {

// `n` entries of one category and brand.
QVector<Chiavi> gruppo(int n, const QString& categoria = QStringLiteral("CHIAVI"),
                       const QString& marca = QStringLiteral("ABUS"))
{
    return QVector<Chiavi>(n, Chiavi{categoria, marca});
}

Elemento cat(int c, int r, int voce, int numero) { return {Genere::Categoria, c, r, voce, numero, numero, 0}; }
Elemento mar(int c, int r, int voce, int numero, int categoria)
{
    return {Genere::Marca, c, r, voce, numero, categoria, numero};
}
Elemento cella(int c, int r, int voce, int categoria, int marca)
{
    return {Genere::Cella, c, r, voce, 0, categoria, marca};
}

QString descrivi(const QVector<Elemento>& el)
{
    QStringList out;
    for (const Elemento& e : el) {
        const char* g = e.genere == Genere::Categoria ? "C" : e.genere == Genere::Marca ? "M" : "c";
        out << QStringLiteral("%1(%2,%3)v%4 n%5 %6/%7")
                   .arg(QLatin1String(g))
                   .arg(e.colonna)
                   .arg(e.riga)
                   .arg(e.voce)
                   .arg(e.numero)
                   .arg(e.categoria)
                   .arg(e.marca);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

Q_DECLARE_METATYPE(QVector<Chiavi>)
Q_DECLARE_METATYPE(QVector<Elemento>)

class TestImpaginazione : public QObject {
    Q_OBJECT

private slots:
    // The first page of a list, item by item.
    void primaPagina_data()
    {
        QTest::addColumn<QVector<Chiavi>>("voci");
        QTest::addColumn<QVector<Elemento>>("atteso");
        QTest::addColumn<int>("successiva");

        {
            // Two headers and 8 cells fill column 0; the ninth cell opens column 1
            // without a header above it.
            QVector<Elemento> e{cat(0, 0, 0, 1), mar(0, 1, 0, 1, 1)};
            for (int i = 0; i < 8; ++i)
                e << cella(0, 2 + 2 * i, i, 1, 1);
            e << cella(1, 0, 8, 1, 1);
            QTest::newRow("9 entries of one brand") << gruppo(9) << e << 9;
        }
        {
            // A new brand after 7 cells gets its header on row 16, at the foot of
            // column 0; its first cell starts column 1.
            QVector<Chiavi> v = gruppo(7);
            v << gruppo(2, QStringLiteral("CHIAVI"), QStringLiteral("CISA"));
            QVector<Elemento> e{cat(0, 0, 0, 1), mar(0, 1, 0, 1, 1)};
            for (int i = 0; i < 7; ++i)
                e << cella(0, 2 + 2 * i, i, 1, 1);
            e << mar(0, 16, 7, 2, 1) << cella(1, 0, 7, 1, 2) << cella(1, 2, 8, 1, 2);
            QTest::newRow("header alone at the foot of a column") << v << e << 9;
        }
        {
            // One entry per category: 4 row units each; the fifth entry's headers take
            // rows 16 and 17 and its cell moves to column 1. The 19th entry finds the
            // page full: its category header would need a fifth column.
            QVector<Chiavi> v;
            for (int i = 0; i < 20; ++i)
                v << Chiavi{QStringLiteral("CAT%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("ABUS")};
            QVector<Elemento> e;
            int n = 0;
            auto voce = [&](int c, int r, int cc, int rc) {
                ++n;
                e << cat(c, r, n - 1, n) << mar(c, r + 1, n - 1, n, n) << cella(cc, rc, n - 1, n, n);
            };
            voce(0, 0, 0, 2);
            voce(0, 4, 0, 6);
            voce(0, 8, 0, 10);
            voce(0, 12, 0, 14);
            voce(0, 16, 1, 0);
            voce(1, 2, 1, 4);
            voce(1, 6, 1, 8);
            voce(1, 10, 1, 12);
            voce(1, 14, 1, 16);
            voce(2, 0, 2, 2);
            voce(2, 4, 2, 6);
            voce(2, 8, 2, 10);
            voce(2, 12, 2, 14);
            voce(2, 16, 3, 0);
            voce(3, 2, 3, 4);
            voce(3, 6, 3, 8);
            voce(3, 10, 3, 12);
            voce(3, 14, 3, 16);
            QTest::newRow("one entry per category") << v << e << 18;
        }
        {
            // Grouping compares exact text: the same brand in another spelling of its
            // letters opens a brand header of its own.
            QVector<Chiavi> v{{QStringLiteral("C"), QStringLiteral("Abus")},
                              {QStringLiteral("C"), QStringLiteral("ABUS")}};
            QVector<Elemento> e{cat(0, 0, 0, 1), mar(0, 1, 0, 1, 1), cella(0, 2, 0, 1, 1), mar(0, 4, 1, 2, 1),
                                cella(0, 5, 1, 1, 2)};
            QTest::newRow("exact text") << v << e << 2;
        }
    }
    void primaPagina()
    {
        QFETCH(QVector<Chiavi>, voci);
        QFETCH(QVector<Elemento>, atteso);
        QFETCH(int, successiva);
        const Pagina p = impagina(voci, 0);
        QCOMPARE(descrivi(p.elementi), descrivi(atteso));
        QCOMPARE(p.prima, 0);
        QCOMPARE(p.successiva, successiva);
    }

    // Page starts of lists of various lengths; no fixed number of pages.
    void iniziDellePagine_data()
    {
        QTest::addColumn<QVector<Chiavi>>("voci");
        QTest::addColumn<QVector<int>>("inizi");
        QTest::newRow("empty") << QVector<Chiavi>{} << QVector<int>{};
        QTest::newRow("one") << gruppo(1) << QVector<int>{0};
        QTest::newRow("35 fill one page exactly") << gruppo(35) << QVector<int>{0};
        QTest::newRow("36 make two pages") << gruppo(36) << QVector<int>{0, 35};
        QVector<int> molte;
        for (int i = 0; i < 1200; ++i)
            molte << 35 * i;
        QTest::newRow("1200 pages") << gruppo(35 * 1200) << molte;
    }
    void iniziDellePagine()
    {
        QFETCH(QVector<Chiavi>, voci);
        QFETCH(QVector<int>, inizi);
        QCOMPARE(iniziPagine(voci), inizi);
    }

    // Every page starts again with the headers of its first entry, even inside the
    // same category and brand as the previous page.
    void intestazioniRipetute()
    {
        const QVector<Chiavi> v = gruppo(36);
        const Pagina p1 = impagina(v, 0);
        QCOMPARE(p1.celle(), 35);
        QCOMPARE(p1.elementi.last(), cella(3, 16, 34, 1, 1));
        const Pagina p2 = impagina(v, p1.successiva);
        QCOMPARE(descrivi(p2.elementi), descrivi({cat(0, 0, 35, 1), mar(0, 1, 35, 1, 1), cella(0, 2, 35, 1, 1)}));
        QCOMPARE(p2.successiva, 36);
        QVERIFY(impagina(v, 36).elementi.isEmpty());
        QVERIFY(impagina(v, -1).elementi.isEmpty());
    }

    void angoli()
    {
        QCOMPARE(angolo(0, 0), QPoint(20, 3));
        QCOMPARE(angolo(3, 17), QPoint(20 + 3 * 192, 3 + 17 * 26));
    }

    void adattaImmagine_data()
    {
        QTest::addColumn<int>("w");
        QTest::addColumn<int>("h");
        QTest::addColumn<QRectF>("esatto");
        QTest::addColumn<QRect>("pixel");
        // Within 100 x 47 after the reduction: not fitted further.
        QTest::newRow("150x50") << 150 << 50
                                << QRectF((100 - 150 / 2.083) / 2, (47 - 50 / 2.083) / 2, 150 / 2.083, 50 / 2.083)
                                << QRect(14, 11, 72, 24);
        // Wider than 100 / 47: 96 wide, height truncated; centred (11.5 goes to 12).
        QTest::newRow("400x100") << 400 << 100 << QRectF(2, 11.5, 96, 24) << QRect(2, 12, 96, 24);
        QTest::newRow("200x200") << 200 << 200 << QRectF(28.5, 2, 43, 43) << QRect(28, 2, 43, 43);
        // Height truncated: 96 / (300 / 70) = 22.4 -> 22.
        QTest::newRow("300x70") << 300 << 70 << QRectF(2, 12.5, 96, 22) << QRect(2, 12, 96, 22);
    }
    void adattaImmagine()
    {
        QFETCH(int, w);
        QFETCH(int, h);
        QFETCH(QRectF, esatto);
        QFETCH(QRect, pixel);
        const auto r = rettangoloImmagine(w, h);
        QVERIFY(r.has_value());
        QVERIFY(qAbs(r->x() - esatto.x()) < 1e-9 && qAbs(r->y() - esatto.y()) < 1e-9);
        QVERIFY(qAbs(r->width() - esatto.width()) < 1e-9 && qAbs(r->height() - esatto.height()) < 1e-9);
        QCOMPARE(*rettangoloImmaginePixel(w, h), pixel);
    }

    void immagineSenzaDimensioni()
    {
        QVERIFY(!rettangoloImmagine(0, 0));
        QVERIFY(!rettangoloImmagine(10, 0));
    }
};

QTEST_GUILESS_MAIN(TestImpaginazione)
#include "test_impaginazione.moc"

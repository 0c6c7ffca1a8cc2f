// The label margins: numbers with a decimal comma whatever the locale, the boxes of the
// dialog Margini at each opening and on leaving a box, and what its print button
// stores, deletes and asks, in order.

#include "core/modulomain.h"
#include "core/ui/finestre.h"
#include "personal_list/margini.h"
#include "personal_list/ui/etichette.h"
#include "personal_list/ui/margini.h"
#include "platform/engine.h"
#include "support/catalogo_prova.h"
#include "support/esito_prova.h"
#include "support/scripted_seams.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

using seams::Risposta;

namespace {

// A program folder whose settings row holds the two margins (Null at first), opened as
// the run-wide settings row.
class Opzioni {
public:
    Opzioni()
    {
        QDir(dir.path()).mkpath(QStringLiteral("DB"));
        QDir(dir.path()).mkpath(QStringLiteral("STAMPE"));
        ImpostaPercorsi(dir.path());
        PercorsoAcrobat = QStringLiteral("/usr/bin/lettore-pdf");
        VO_VALORE(dbCatalogo, db::Database::create(PercorsoDB));
        QString err;
        if (!prova::creaStruttura(*dbCatalogo, {}, &err))
            qFatal("fixture: %s", qPrintable(err));
        if (!dbCatalogo->execute(QStringLiteral("INSERT INTO OPZIONI (UID) VALUES ('')")))
            qFatal("fixture: %s", qPrintable(dbCatalogo->lastError()));
        rsOpzioni = dbCatalogo->openRecordset(QStringLiteral("OPZIONI"), db::dbOpenTable);
        etichette::registraFinestreEtichette();
    }
    ~Opzioni()
    {
        finestre::azzera();
        ChiudiDati();
    }

    // The stored margins, read through a connection of their own.
    QStringList salvati() const
    {
        VO_VALORE_O(auto db, db::Database::open(PercorsoDB), {});
        auto rs = db->openRecordset(QStringLiteral("SELECT MARGINE_SX, MARGINE_Sup FROM OPZIONI"));
        return {rs->value(0).isNull() ? QStringLiteral("<null>") : rs->value(0).toString(),
                rs->value(1).isNull() ? QStringLiteral("<null>") : rs->value(1).toString()};
    }
    QString pdf() const { return dir.path() + QStringLiteral("/STAMPE/Bindellini.PDF"); }

    QTemporaryDir dir;
};

Margini* margini() { return qobject_cast<Margini*>(finestre::modale(QString::fromLatin1(etichette::Margini))); }

} // namespace

class TestMargini : public QObject {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void cleanup() { QLocale::setDefault(QLocale::system()); }

    // Read and written with a decimal comma on an English desktop.
    void numeri_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<bool>("numero");
        QTest::addColumn<double>("valore");
        QTest::addColumn<QString>("dopoUscita"); // the box after it loses the focus, 7,5 read at opening
        QTest::newRow("whole") << "10" << true << 10.0 << "10";
        QTest::newRow("comma") << "7,5" << true << 7.5 << "7,5";
        QTest::newRow("blanks") << " 3 " << true << 3.0 << " 3 ";
        QTest::newRow("negative") << "-2" << true << -2.0 << "-2";
        QTest::newRow("point") << "2.5" << false << 0.0 << "2,5";
        QTest::newRow("word") << "abc" << false << 0.0 << "7,5";
        QTest::newRow("empty") << "" << false << 0.0 << "7,5";
        QTest::newRow("grouped") << "1,000,5" << false << 0.0 << "7,5";
        QTest::newRow("infinite") << "inf" << false << 0.0 << "7,5";
        QTest::newRow("too large") << "1e999" << false << 0.0 << "7,5";
    }
    void numeri()
    {
        QFETCH(QString, testo);
        QFETCH(bool, numero);
        QFETCH(double, valore);
        QFETCH(QString, dopoUscita);
        const auto v = listapers::numeroMargine(testo);
        QCOMPARE(bool(v), numero);
        if (numero)
            QCOMPARE(*v, valore);
        QCOMPARE(listapers::testoDopoUscita(testo, 7.5), dopoUscita);
        QCOMPARE(listapers::testoMargine(2.5), QStringLiteral("2,5"));
        QCOMPARE(listapers::testoMargine(12345.25), QStringLiteral("12345,25"));
    }

    // Each opening shows the stored margins; a box left with a word gets back the number
    // it held at the opening (0 when it never held one).
    void aperturaEUscita()
    {
        SeamsDiProva s;
        Opzioni o;
        Margini* m = margini();
        QVERIFY(m);
        QCOMPARE(m->windowTitle(), QStringLiteral("MARGES"));
        m->mostraModale();
        QCOMPARE(s.modali.mostrate, QStringList{QStringLiteral("Margini")});
        QCOMPARE(m->MargineSx->text(), QString());
        m->MargineSx->setText(QStringLiteral("abc"));
        m->MargineSx_LostFocus();
        QCOMPARE(m->MargineSx->text(), QStringLiteral("0"));

        QVERIFY(listapers::salvaMargini(rsOpzioni.get(), QStringLiteral("7,5"), QStringLiteral("10")));
        m->mostraModale();
        QCOMPARE(m->MargineSx->text(), QStringLiteral("7,5"));
        QCOMPARE(m->MargineSup->text(), QStringLiteral("10"));
        m->MargineSup->setText(QStringLiteral("4"));
        m->MargineSup_LostFocus();
        m->MargineSup->setText(QStringLiteral("quatre"));
        m->MargineSup_LostFocus();
        QCOMPARE(m->MargineSup->text(), QStringLiteral("10"));

        // The focus really leaving a box.
        m->show();
        QApplication::setActiveWindow(m);
        m->MargineSx->setFocus(Qt::TabFocusReason);
        m->MargineSx->setText(QStringLiteral("2.5"));
        m->MargineSup->setFocus(Qt::TabFocusReason);
        QCOMPARE(m->MargineSx->text(), QStringLiteral("2,5"));
        // A picture of the dialog for a look: VOSTREL_MARGINI_PNG=/tmp/margini.png.
        if (const QByteArray png = qgetenv("VOSTREL_MARGINI_PNG"); !png.isEmpty())
            m->grab().save(QString::fromLocal8Bit(png));
        m->hide();

        // Cancel stores nothing: the next opening shows the stored values again.
        m->PAnnulla->click();
        QCOMPARE(o.salvati(), (QStringList{"7,5", "10"}));
        m->mostraModale();
        QCOMPARE(m->MargineSx->text(), QStringLiteral("7,5"));
        QCOMPARE(m->MargineSup->text(), QStringLiteral("10"));
    }

    // The print button: the margins stored first, then the earlier sheet deleted, the
    // reader, the go-ahead, and only then the label sheet.
    void stampa_data()
    {
        QTest::addColumn<QString>("caso");
        QTest::addColumn<QVector<int>>("testi");
        QTest::addColumn<bool>("eliminato");
        QTest::addColumn<bool>("foglio");
        QTest::newRow("sheet cannot be deleted") << "bloccato" << QVector<int>{22} << false << false;
        QTest::newRow("no PDF reader") << "lettore" << QVector<int>{23} << true << false;
        QTest::newRow("cancel") << "annulla" << QVector<int>{24} << true << false;
        QTest::newRow("go ahead") << "ok" << QVector<int>{24} << true << true;
    }
    void stampa()
    {
        QFETCH(QString, caso);
        QFETCH(QVector<int>, testi);
        QFETCH(bool, eliminato);
        QFETCH(bool, foglio);
        SeamsDiProva s;
        Opzioni o;
        if (caso == QLatin1String("bloccato")) {
            QVERIFY(QDir().mkpath(o.pdf()));
        } else {
            QFile f(o.pdf());
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        if (caso == QLatin1String("lettore"))
            PercorsoAcrobat.clear();
        if (caso == QLatin1String("annulla"))
            s.messaggi.risposta(24, Risposta::Annulla);
        if (caso == QLatin1String("ok"))
            s.messaggi.risposta(24, Risposta::Ok);
        Margini* m = margini();
        s.modali.azioni.insert(QStringLiteral("Margini"), [m](QDialog*) {
            m->MargineSx->setText(QStringLiteral("3,5"));
            m->MargineSup->setText(QStringLiteral("abc")); // stored as typed
            m->PStampa->click();
        });
        m->mostraModale();
        QCOMPARE(s.messaggi.numeri, testi);
        QCOMPARE(o.salvati(), (QStringList{"3,5", "abc"}));
        QCOMPARE(QFileInfo::exists(o.pdf()), !eliminato);
        QCOMPARE(s.modali.mostrate.contains(QStringLiteral("GeneraBindellini")), foglio);
        QVERIFY(!m->isVisible());
    }
};

QTEST_MAIN(TestMargini)
#include "test_margini.moc"

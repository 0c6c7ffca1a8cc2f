// The trace of skipped steps: off by default and written nowhere, and when asked for
// (QT_LOGGING_RULES or filter rules), one line in the layer's category for each row of a
// page that was not stored and for each value the engine refused.

#include "core/schema.h"
#include "platform/engine.h"
#include "platform/engine_traccia.h"
#include "platform/files.h"
#include "sync/importa.h"
#include "sync/traccia.h"

#include <QDir>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

namespace {
QStringList g_righe;
QtMessageHandler g_prima = nullptr;
void raccogli(QtMsgType tipo, const QMessageLogContext& contesto, const QString& testo)
{
    const QString categoria = QString::fromLatin1(contesto.category ? contesto.category : "");
    if (categoria.startsWith(QLatin1String("vo.")))
        g_righe << categoria + QLatin1String(": ") + testo;
    else if (g_prima)
        g_prima(tipo, contesto, testo);
}
} // namespace

class TestRegistro : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<db::Database> d;

    // A page of profiles with two rows that cannot be stored (a key that is no number,
    // a key naming no field) and one that can.
    void importaPagina()
    {
        QString p = QStringLiteral("0\r\nIDPROFILO=x1|PROFILO=BADKEY|\r\nNOSUCH=4|PROFILO=NOFIELD|\r\n"
                                   "IDPROFILO=20|PROFILO=GOOD|\r\n");
        QCOMPARE(sinc::ImportaRighe(*d, QStringLiteral("PROFILI"), p), 0);
        // A value the field cannot hold, refused by the engine.
        auto rs = d->openRecordset(QStringLiteral("PROFILI"), db::dbOpenDynaset);
        QVERIFY(rs);
        QVERIFY(rs->addNew());
        QVERIFY(!rs->setValue(QStringLiteral("IDPROFILO"), QStringLiteral("venti")));
        rs->cancelUpdate();
    }

private slots:
    void initTestCase() { g_prima = qInstallMessageHandler(raccogli); }
    void cleanupTestCase() { qInstallMessageHandler(g_prima); }
    void init()
    {
        g_righe.clear();
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.filePath(QStringLiteral("DB")));
        files::setProgramFolder(m_dir.path());
        d = db::Database::create(m_dir.filePath(QStringLiteral("DB/CatalogoZT.xdb")));
        QVERIFY(d);
        QString err;
        QVERIFY2(schema::CreaCatalogo(*d, &err), qPrintable(err));
    }
    void cleanup()
    {
        d.reset();
        QLoggingCategory::setFilterRules(QString());
    }

    void spentoSenzaRichiesta()
    {
        if (qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
            QSKIP("the trace was asked for in the environment");
        QVERIFY(!db::lcEngine().isInfoEnabled());
        QVERIFY(!sinc::lcSync().isInfoEnabled());
        importaPagina();
        QVERIFY2(g_righe.isEmpty(), qPrintable(g_righe.join(u'\n')));
    }

    void ogniPassoSaltato()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("vo.*.info=true"));
        importaPagina();
        const QStringList sinc = g_righe.filter(QStringLiteral("vo.sync: "));
        QCOMPARE(sinc.size(), 2);
        QVERIFY2(sinc[0].contains(QLatin1String("x1")), qPrintable(sinc[0]));
        QVERIFY2(sinc[1].contains(QLatin1String("NOSUCH")), qPrintable(sinc[1]));
        const QStringList motore = g_righe.filter(QStringLiteral("vo.engine: "));
        QCOMPARE(motore.size(), 1);
        QVERIFY2(motore[0].contains(QLatin1String("IDPROFILO")), qPrintable(motore[0]));
    }
};

QTEST_GUILESS_MAIN(TestRegistro)
#include "test_traccia.moc"

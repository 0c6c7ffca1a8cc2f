/*
 * Captures log messages in a process-wide list by installing raccogli as Qt's message handler for
 * the lifetime of a RaccoltaTraccia. The list, its mutex and the previous handler are file-level
 * state shared by all instances, so only one may live at a time. Readers build their result under
 * the mutex and return a separate list.
 */
#include "support/traccia.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>

namespace {

QMutex g_mutex;
QList<QPair<QString, QString>> g_righe; // category, text
QtMessageHandler g_prima = nullptr;

void raccogli(QtMsgType tipo, const QMessageLogContext& contesto, const QString& testo)
{
    const QString categoria = QString::fromLatin1(contesto.category ? contesto.category : "");
    // The dot is part of the test: "vo.sync" is kept, while "vostrel" or a message without a
    // category goes to the previous handler, called without the mutex held.
    if (categoria.startsWith(QLatin1String("vo."))) {
        // Steps may be skipped on a worker thread (the accessories' drawing).
        const QMutexLocker lock(&g_mutex);
        g_righe.append({categoria, testo});
    } else if (g_prima) {
        g_prima(tipo, contesto, testo);
    }
}

} // namespace

RaccoltaTraccia::RaccoltaTraccia()
{
    svuota();
    g_prima = qInstallMessageHandler(raccogli);
}

RaccoltaTraccia::~RaccoltaTraccia()
{
    qInstallMessageHandler(g_prima);
    g_prima = nullptr;
    QLoggingCategory::setFilterRules(QString());
}

void RaccoltaTraccia::accendi() { QLoggingCategory::setFilterRules(QStringLiteral("vo.*=true")); }

bool RaccoltaTraccia::chiestaDaFuori()
{
    // Being set is enough, whatever the value, even an empty one.
    return qEnvironmentVariableIsSet("QT_LOGGING_RULES") || qEnvironmentVariableIsSet("QT_LOGGING_CONF");
}

QStringList RaccoltaTraccia::tutte() const
{
    const QMutexLocker lock(&g_mutex);
    QStringList out;
    for (const auto& [categoria, testo] : std::as_const(g_righe))
        out << categoria + QStringLiteral(": ") + testo;
    return out;
}

QStringList RaccoltaTraccia::di(const char* categoria) const
{
    const QMutexLocker lock(&g_mutex);
    QStringList out;
    // Matches the whole category: asking for "vo.a" does not return texts of "vo.a.b".
    for (const auto& [c, testo] : std::as_const(g_righe))
        if (c == QLatin1String(categoria))
            out << testo;
    return out;
}

void RaccoltaTraccia::svuota()
{
    const QMutexLocker lock(&g_mutex);
    g_righe.clear();
}

void verificaTracciaSpenta(const std::function<void()>& passi)
{
    // The skip, like a failed check below, returns from this function only.
    if (RaccoltaTraccia::chiestaDaFuori())
        QSKIP("the trace was asked for in the environment");
    const RaccoltaTraccia traccia;
    passi();
    QVERIFY2(traccia.tutte().isEmpty(), qPrintable(traccia.tutte().join(u'\n')));
}

#pragma once
// Saved queries of a catalogue that a window or a run must refuse rather than obey: a
// cross join of a table with itself five times (3.2 million rows from 20), sorted,
// grouped or kept distinct, which SQLite would build whole before its first row; a
// chain of 32 saved queries each naming the next twice; a statement that ends or marks
// the engine's transaction as the whole text of the query. Each comes with the words the
// user's message must carry.
//
//   for (const QueryOstile& q : queryOstili(tabella, "IDPARTE", {"ORDINE", "MARCA"}))
//       QVERIFY(scriviQueryOstile(*d, "QBINDELLINI", q));
//
// The cross joins need a whole-number column `chiave` with 20 rows or more in `tabella`,
// and a statement budget small enough (db::setStatementBudget) for the test to be short.
// controllaRifiuto then checks what the user was left with.

#include "core/modulomain.h"
#include "platform/engine.h"
#include "platform/engine_misura.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QVector>

#include <sys/resource.h>

#include <algorithm>

struct QueryOstile {
    QString nome;   // the case's name
    QString testo;  // the saved query's text
    QString parole; // what the message says of the engine's words
    int numero = 0; // the message's text: 1032 for a result too large, 1006 for a refusal
    bool catena = false;
};
Q_DECLARE_METATYPE(QueryOstile)

// The hostile texts giving the columns `colonne`: the first holds one number per row of
// the cross join, each other one its value in `costanti` (an SQL literal), 'x' by default.
inline QVector<QueryOstile> queryOstili(const QString& tabella, const QString& chiave, const QStringList& colonne,
                                        const QMap<QString, QString>& costanti = {})
{
    QString da = QStringLiteral(" FROM ");
    for (int i = 1; i <= 5; ++i)
        da += QStringLiteral("%1%2 AS P%3").arg(i > 1 ? QStringLiteral(", ") : QString(), tabella).arg(i);
    QString numero;
    for (int i = 1; i <= 5; ++i)
        numero += QStringLiteral("%1P%2.%3 * %4")
                      .arg(i > 1 ? QStringLiteral(" + ") : QString())
                      .arg(i)
                      .arg(chiave)
                      .arg(qint64(1) << (8 * (5 - i)));
    QStringList valori{numero + QStringLiteral(" AS ") + colonne.value(0)};
    for (int i = 1; i < colonne.size(); ++i)
        valori << costanti.value(colonne[i], QStringLiteral("'x'")) + QStringLiteral(" AS ") + colonne[i];
    const QString elenco = valori.join(QStringLiteral(", "));
    QStringList dallaCatena;
    for (const QString& c : colonne)
        dallaCatena << QStringLiteral("A.") + c;
    const QString memoria = QStringLiteral("MB of memory");
    const QString transazione = QStringLiteral("transaction");
    return {
        {QStringLiteral("sorted"), QStringLiteral("SELECT ") + elenco + da + QStringLiteral(" ORDER BY 1"), memoria,
         1032},
        {QStringLiteral("grouped"), QStringLiteral("SELECT ") + elenco + da + QStringLiteral(" GROUP BY ") + numero,
         memoria, 1032},
        {QStringLiteral("distinct"), QStringLiteral("SELECT DISTINCT ") + elenco + da, memoria, 1032},
        {QStringLiteral("chain"),
         QStringLiteral("SELECT %1 FROM QC1 AS A, QC1 AS B WHERE A.%2 = B.%2")
             .arg(dallaCatena.join(QStringLiteral(", ")), colonne.value(0)),
         QStringLiteral("many times over"), 1032, true},
        {QStringLiteral("COMMIT"), QStringLiteral("COMMIT"), transazione, 1006},
        {QStringLiteral("ROLLBACK"), QStringLiteral("ROLLBACK"), transazione, 1006},
        {QStringLiteral("SAVEPOINT"), QStringLiteral("SAVEPOINT S1"), transazione, 1006},
        {QStringLiteral("RELEASE"), QStringLiteral("RELEASE S1"), transazione, 1006},
    };
}

// Puts `q` in place of the saved query `nome` of `d`. A chain's last link is the query's
// own text, so that only the chain's length is wrong.
inline bool scriviQueryOstile(db::Database& d, const QString& nome, const QueryOstile& q)
{
    const std::optional<db::QueryDef> propria = d.queryDef(nome);
    if (!propria)
        return false;
    if (q.catena) {
        const QString colonne = q.testo.section(QStringLiteral(" FROM "), 0, 0).mid(7);
        const QString chiave = colonne.section(QStringLiteral(", "), 0, 0).mid(2);
        for (int i = 1; i <= 32; ++i)
            if (!d.createQueryDef(QStringLiteral("QC%1").arg(i),
                                  QStringLiteral("SELECT %1 FROM QC%2 AS A, QC%2 AS B WHERE A.%3 = B.%3")
                                      .arg(colonne)
                                      .arg(i + 1)
                                      .arg(chiave)))
                return false;
        if (!d.createQueryDef(QStringLiteral("QC33"), propria->sql))
            return false;
    }
    return d.deleteQueryDef(nome) && d.createQueryDef(nome, q.testo);
}

// The start of the user's step whose refusal controllaRifiuto checks: its clock, and
// the process's peak memory from then on. The peak is the kernel's high-water mark,
// reset here: the peak since the process started holds what every earlier case of the
// test left behind, and under the address sanitizer (which keeps freed memory aside)
// that grew by up to 300 MB a case and passed 1 GB by the tenth with no case near it.
// Where the mark cannot be reset, the peak since the process started stands in.
class InizioPasso {
public:
    InizioPasso()
    {
        QFile azzera(QStringLiteral("/proc/self/clear_refs"));
        m_azzerato = azzera.open(QIODevice::WriteOnly) && azzera.write("5") == 1;
        m_prima = m_azzerato ? kB(QByteArrayLiteral("VmRSS:")) : 0;
        m_tempo.start();
    }
    qint64 millisecondi() const { return m_tempo.elapsed(); }
    // What the process took at its peak since the step began, beyond what it held then;
    // -1 when it cannot be read.
    qint64 crescita() const
    {
        if (!m_azzerato) {
            struct rusage uso {};
            getrusage(RUSAGE_SELF, &uso);
            return qint64(uso.ru_maxrss) * 1024;
        }
        const qint64 picco = kB(QByteArrayLiteral("VmHWM:"));
        if (picco < 0 || m_prima < 0)
            return -1;
        // The kernel counts each thread's pages in batches: the mark can read a few
        // hundred kB below what was read as held at the start.
        return std::max<qint64>(0, picco - m_prima) * 1024;
    }

private:
    // A line of /proc/self/status, in kB (-1 when missing).
    static qint64 kB(const QByteArray& campo)
    {
        QFile stato(QStringLiteral("/proc/self/status"));
        if (!stato.open(QIODevice::ReadOnly))
            return -1;
        for (const QByteArray& riga : stato.readAll().split('\n'))
            if (riga.startsWith(campo))
                return riga.mid(campo.size()).trimmed().split(' ').value(0).toLongLong();
        return -1;
    }
    QElapsedTimer m_tempo;
    bool m_azzerato = false;
    qint64 m_prima = 0;
};

// What a refusal of `q` must leave, `inizio` made before the user's step: an end within
// seconds, one message (`testi`, the filled texts shown) of the fault's text naming the
// catalogue with the engine's words, SQLite's memory and what the process took during
// the step under 1 GB (db::resetStatementWorkPeak before the step), the catalogue whole.
inline void controllaRifiuto(const QVector<int>& numeri, const QStringList& testi, const QueryOstile& q,
                             const InizioPasso& inizio)
{
    constexpr qint64 unGigabyte = qint64(1) << 30;
    QVERIFY2(inizio.millisecondi() < 60000, qPrintable(QString::number(inizio.millisecondi())));
    QCOMPARE(testi.size(), 1);
    QCOMPARE(numeri.last(), q.numero);
    QVERIFY2(testi[0].contains(QStringLiteral("CatalogoZT.xdb")) && testi[0].contains(q.parole), qPrintable(testi[0]));
    const qint64 sqlite = db::statementWorkPeak().memory;
    QVERIFY2(sqlite < unGigabyte, qPrintable(QString::number(sqlite)));
    const qint64 processo = inizio.crescita();
    QVERIFY2(processo >= 0 && processo < unGigabyte, qPrintable(QString::number(processo)));
    QVERIFY(dbCatalogo && dbCatalogo->checkIntegrity());
}

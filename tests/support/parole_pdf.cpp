/*
 * Runs pdftotext on a PDF and turns its markup into words with their boxes, grouped by page. One
 * regular expression walks the whole output in document order, so each page tag opens a new group
 * and the words after it fall into that group. The flat list is those groups joined end to end.
 */
#include "support/parole_pdf.h"

#include <QDebug>
#include <QProcess>
#include <QRegularExpression>

namespace {

QString decodifica(QString s)
{
    s.replace(QLatin1String("&lt;"), QLatin1String("<")).replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\"")).replace(QLatin1String("&#39;"), QLatin1String("'"));
    // Last, so that a printed "&lt;" (written "&amp;lt;") stays as it was printed.
    return s.replace(QLatin1String("&amp;"), QLatin1String("&"));
}

} // namespace

QVector<QVector<ParolaPdf>> pagineDelPdf(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // A whole catalogue of several hundred pages takes a while to read.
    if (!p.waitForStarted(10000) || !p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit
        || p.exitCode() != 0) {
        qWarning().noquote() << "pdftotext could not read" << pdf << QString::fromUtf8(p.readAllStandardError());
        return {};
    }
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    // Two alternatives: a page's opening tag, which captures nothing, or a whole word with its
    // four coordinates and its text. Other markup matches neither and is passed over.
    static const QRegularExpression re(QStringLiteral(
        R"re(<page |<word xMin="([-\d.]+)" yMin="([-\d.]+)" xMax="([-\d.]+)" yMax="([-\d.]+)">([^<]*)</word>)re"));
    QVector<QVector<ParolaPdf>> pagine;
    for (auto it = re.globalMatch(xml); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedView(0).startsWith(QLatin1String("<page"))) {
            pagine.push_back({});
            continue;
        }
        if (pagine.isEmpty())
            continue; // a word before any page: not pdftotext's layout
        // The current page is already in `pagine`, so the size is its number from 1: words after
        // the second page tag get 2.
        pagine.back().push_back({decodifica(m.captured(5)), m.captured(1).toDouble(), m.captured(2).toDouble(),
                                 m.captured(3).toDouble(), m.captured(4).toDouble(), int(pagine.size())});
    }
    return pagine;
}

QVector<ParolaPdf> paroleDelPdf(const QString& pdf)
{
    QVector<ParolaPdf> out;
    for (const QVector<ParolaPdf>& pagina : pagineDelPdf(pdf))
        out += pagina;
    return out;
}

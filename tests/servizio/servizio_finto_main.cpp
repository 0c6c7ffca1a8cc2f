// The fake data service as a program: serves the rows of a catalogue database (every
// table registered in its TABELLE) and the update page's "no update" answer on
// 127.0.0.1, and prints the environment the catalogue program needs to use it.
//
//   servizio_finto CATALOGUE.xdb [--porta N] [--righe-per-pagina N] [--aggiornamento]
//                                [--pagina-vuota] [--errore-versione] [--pagina-html TABLE:N]
//                                [--pagina-tagliata TABLE:N:BYTES] [--immagini FOLDER]
//                                [--gzip-sempre]
//
// The login page accepts every login ("1"); pictures are not served (404) unless
// --immagini names a folder to serve them from (IMG/FRONT/x.jpg is FOLDER/FRONT/x.jpg;
// a file that is not there is 404, for good).
// --aggiornamento answers the version check with an update manifest; --pagina-vuota
// answers every page with an empty reply; --errore-versione answers the version check
// with an HTML error page; --pagina-html answers page N (from 0) of TABLE once with an
// HTML error page sent with status 200; --pagina-tagliata answers page N of TABLE once
// without Content-Length and closes the connection after BYTES bytes of it.
// Text replies are gzip-compressed for a client that accepts gzip, as a web server
// compresses them; --gzip-sempre compresses them whatever the client accepts.

#include "support/servizio_finto.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QUrl>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 2) {
        std::fprintf(stderr, "usage: servizio_finto CATALOGUE.xdb [--porta N] [--righe-per-pagina N] "
                             "[--aggiornamento] [--pagina-vuota] [--errore-versione] [--pagina-html TABLE:N]\n");
        return 2;
    }
    ServizioFinto s;
    QString err;
    if (!s.caricaCatalogo(a[1], &err)) {
        std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(a[1]), qPrintable(err));
        return 1;
    }
    QString immagini;
    s.gestore = [&immagini](const QString& obiettivo) {
        if (obiettivo.startsWith(QLatin1String("VerUser.Asp")))
            return ServizioFinto::testo("1");
        if (!immagini.isEmpty() && obiettivo.startsWith(QLatin1String("IMG/"))) {
            // FOLDER/KIND/NAME, the name decoded and kept inside its folder.
            const QStringList parti = obiettivo.mid(4).split(u'/');
            const QString nome = parti.size() == 2 ? QUrl::fromPercentEncoding(parti[1].toLatin1()) : QString();
            QFile f(QDir(immagini).filePath(parti.value(0) + u'/' + nome));
            if (!nome.isEmpty() && !nome.contains(u'/') && nome != QLatin1String("..") && f.open(QIODevice::ReadOnly)) {
                ServizioFinto::Risposta r = ServizioFinto::testo(f.readAll());
                r.tipoContenuto = "image/jpeg";
                return r;
            }
        }
        return ServizioFinto::testo("not found\r\n", 404);
    };
    quint16 porta = 0;
    for (int i = 2; i < a.size(); ++i) {
        if (a[i] == "--porta" && i + 1 < a.size())
            porta = quint16(a[++i].toUInt());
        else if (a[i] == "--righe-per-pagina" && i + 1 < a.size())
            s.righePerPagina = a[++i].toInt();
        else if (a[i] == "--gzip-sempre")
            s.gzipSempre = true;
        else if (a[i] == "--aggiornamento")
            s.aggiornamentoDisponibile = true;
        else if (a[i] == "--pagina-vuota")
            s.gestore = nullptr, s.copione("AggClient.asp?tabella=", ServizioFinto::testo(QByteArray()));
        else if (a[i] == "--errore-versione")
            s.copione("Update.Asp", ServizioFinto::paginaErrore(500));
        else if (a[i] == "--immagini" && i + 1 < a.size())
            immagini = a[++i];
        else if (a[i] == "--pagina-tagliata" && i + 1 < a.size()) {
            // The page as the catalogue serves it, cut.
            const QStringList p = a[++i].split(u':');
            const QString obiettivo
                = QStringLiteral("AggClient.asp?tabella=%1&sezione=%2&").arg(p.value(0), p.value(1));
            s.ritocca = [obiettivo, byte = p.value(2).toInt(), fatto = false](const QString& o,
                                                                              ServizioFinto::Risposta& r) mutable {
                if (!fatto && o.startsWith(obiettivo)) {
                    fatto = true;
                    r = ServizioFinto::senzaLunghezza(r.corpo, byte);
                }
            };
        } else if (a[i] == "--pagina-html" && i + 1 < a.size())
            s.copione(QStringLiteral("AggClient.asp?tabella=%1&sezione=%2")
                          .arg(a[i + 1].section(u':', 0, 0), a[i + 1].section(u':', 1, 1)),
                      ServizioFinto::paginaErrore(200)),
                ++i;
    }
    if (!s.avvia(porta)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", porta);
        return 1;
    }
    std::printf("VOSTREL_DATA_SERVICE_URL=%s\nVOSTREL_UPDATE_URL=%s\n", qPrintable(s.base()),
                qPrintable(s.radiceAggiornamenti()));
    std::fflush(stdout);
    return app.exec();
}

// The fake data service as a program: serves the rows of a catalogue database (every
// table registered in its TABELLE) and the update page's "no update" answer on
// 127.0.0.1, and prints the environment the catalogue program needs to use it.
//
//   servizio_finto CATALOGUE.xdb [--porta N] [--righe-per-pagina N] [--aggiornamento]
//                                [--pagina-vuota] [--errore-versione] [--pagina-html TABLE:N]
//
// The login page accepts every login ("1"); pictures are not served (404).
// --aggiornamento answers the version check with an update manifest; --pagina-vuota
// answers every page with an empty reply; --errore-versione answers the version check
// with an HTML error page; --pagina-html answers page N (from 0) of TABLE once with an
// HTML error page sent with status 200.

#include "support/servizio_finto.h"

#include <QCoreApplication>
#include <QStringList>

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
    s.gestore = [](const QString& obiettivo) {
        if (obiettivo.startsWith(QLatin1String("VerUser.Asp")))
            return ServizioFinto::testo("1");
        return ServizioFinto::testo("not found\r\n", 404);
    };
    quint16 porta = 0;
    for (int i = 2; i < a.size(); ++i) {
        if (a[i] == "--porta" && i + 1 < a.size())
            porta = quint16(a[++i].toUInt());
        else if (a[i] == "--righe-per-pagina" && i + 1 < a.size())
            s.righePerPagina = a[++i].toInt();
        else if (a[i] == "--aggiornamento")
            s.aggiornamentoDisponibile = true;
        else if (a[i] == "--pagina-vuota")
            s.gestore = nullptr, s.copione("AggClient.asp?tabella=", ServizioFinto::testo(QByteArray()));
        else if (a[i] == "--errore-versione")
            s.copione("Update.Asp", ServizioFinto::paginaErrore(500));
        else if (a[i] == "--pagina-html" && i + 1 < a.size())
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

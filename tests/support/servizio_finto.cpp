/*
 * Plays the remote web service and a proxy on the loopback interface, so that a client can be
 * driven through good, broken and slow replies. Socket signals drive both servers, so the thread
 * they live in needs a running event loop. For the service, leggi cuts each connection's bytes
 * into requests, rispondi picks a reply and writes it in the manner its type asks, and dalCatalogo
 * makes pages out of the rows caricaCatalogo has read from a database. The proxy reads one request
 * header per connection, then either refuses it or turns the connection into a two-way tunnel.
 * Start a server before asking for its address, because the port is part of it.
 */
#include "servizio_finto.h"

#include "platform/engine.h"
#include "platform/transfer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

#include <zlib.h>

#include <algorithm>

namespace {
// Stripped from incoming targets, so recorded requests, script prefixes and handlers see
// "AggClient.asp?..." and not the full path.
const QString kPercorsoBase = QStringLiteral("/zt/prodotti/chiavi/");

QByteArray testoStato(int stato)
{
    switch (stato) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 407:
        return "Proxy Authentication Required";
    case 410:
        return "Gone";
    case 502:
        return "Bad Gateway";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Turns a field into the text a row carries. Numbers and dates keep up to 15 significant digits
// with a point as decimal mark, so a date travels as its day count: 45000.5 becomes "45000.5".
QByteArray valoreRiga(const QVariant& v, int tipo)
{
    QString s;
    if (tipo == db::dbBoolean)
        s = v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    else if (tipo == db::dbDate || tipo == db::dbDouble || tipo == db::dbSingle || tipo == db::dbCurrency)
        s = QString::number(v.toDouble(), 'g', 15);
    else
        s = v.toString();
    // A bar ends a field and a line break ends a row, so either one inside a value would split it;
    // each such character becomes one blank.
    s.replace(u'|', u' ').replace(u'\r', u' ').replace(u'\n', u' ');
    return transfer::aWindows1252(s);
}

// The body gzip-compressed as a web server streams it, flushed at the end of every line:
// `tagli` gets, for each line's end, the plain bytes and the compressed bytes up to it.
QByteArray comprimiGzip(const QByteArray& corpo, QVector<QPair<qsizetype, qsizetype>>* tagli)
{
    z_stream z{};
    // 15 is the largest window and the added 16 asks zlib for a gzip header and trailer instead of
    // its own format.
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return QByteArray();
    QByteArray out;
    char buf[16384];
    // Compresses the plain bytes from `da` up to, not including, `a`. A full output buffer may
    // mean that more is waiting, so deflate runs again until it leaves room.
    const auto spingi = [&](qsizetype da, qsizetype a, int flush) {
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(corpo.constData() + da));
        z.avail_in = uInt(a - da);
        do {
            z.next_out = reinterpret_cast<Bytef*>(buf);
            z.avail_out = sizeof buf;
            deflate(&z, flush);
            out.append(buf, qsizetype(sizeof buf - z.avail_out));
        } while (z.avail_out == 0);
    };
    qsizetype da = 0;
    // The sync flush pushes out all that was compressed so far, so a reader can decode every line
    // up to a recorded cut. For "ab\r\ncd\r\n" the plain sides of the cuts are 4 and 8.
    for (qsizetype fine = corpo.indexOf("\r\n"); fine >= 0; fine = corpo.indexOf("\r\n", da)) {
        spingi(da, fine + 2, Z_SYNC_FLUSH);
        da = fine + 2;
        tagli->push_back({da, out.size()});
    }
    // Needed even when no plain bytes are left, since finishing writes the gzip trailer. That
    // trailer lies past the last recorded cut, so a body cut there is still an unfinished stream.
    spingi(da, corpo.size(), Z_FINISH);
    deflateEnd(&z);
    return out;
}
} // namespace

// Decides from an Accept-Encoding value whether gzip may be used. A weight given to gzip by name
// beats the one given to "*", and -1 marks what was not mentioned: "gzip;q=0, *" gives 0 and 1 and
// so refuses, while "*;q=0.5" alone accepts.
bool ServizioFinto::accettaGzip(const QByteArray& valore)
{
    double gzip = -1, tutte = -1;
    for (const QByteArray& voce : valore.split(',')) {
        const QList<QByteArray> parti = voce.split(';');
        const QByteArray nome = parti.value(0).trimmed().toLower();
        double q = 1;
        for (qsizetype i = 1; i < parti.size(); ++i) {
            const QByteArray p = parti[i].trimmed().toLower();
            if (p.startsWith("q="))
                q = p.mid(2).toDouble();
        }
        if (nome == "gzip" || nome == "x-gzip")
            gzip = q;
        else if (nome == "*")
            tutte = q;
    }
    return gzip >= 0 ? gzip > 0 : tutte > 0;
}

ServizioFinto::Risposta ServizioFinto::testo(const QByteArray& corpo, int stato)
{
    Risposta r;
    r.corpo = corpo;
    r.stato = stato;
    return r;
}

// An HTML page in place of the expected rows, with a status the caller chooses, so it can also be
// sent as a 200.
ServizioFinto::Risposta ServizioFinto::paginaErrore(int stato)
{
    Risposta r;
    r.stato = stato;
    r.tipoContenuto = "text/html";
    r.corpo = "<html><head><title>Error</title></head><body><h1>Server Error</h1>"
              "<p>The page cannot be displayed.</p></body></html>\r\n";
    return r;
}

// Announces the length of the whole body but sends the first `inviati` bytes and closes, so the
// client can tell that something is missing. A negative count sends the headers alone.
ServizioFinto::Risposta ServizioFinto::interrotta(const QByteArray& corpo, int inviati)
{
    Risposta r;
    r.tipo = Risposta::Interrotta;
    r.corpo = corpo;
    r.inviati = inviati;
    return r;
}

// The request is read and the connection stays open, but no byte is sent back; the client has to
// rely on its own time limit.
ServizioFinto::Risposta ServizioFinto::stallo()
{
    Risposta r;
    r.tipo = Risposta::Stallo;
    return r;
}

// Closes the connection without even a status line.
ServizioFinto::Risposta ServizioFinto::chiusura()
{
    Risposta r;
    r.tipo = Risposta::Chiusura;
    return r;
}

// Sends no length, so the close is the only mark of the body's end and a cut body looks like a
// complete one. A negative `inviati` sends it all.
ServizioFinto::Risposta ServizioFinto::senzaLunghezza(const QByteArray& corpo, int inviati)
{
    Risposta r;
    r.tipo = Risposta::SenzaLunghezza;
    r.corpo = corpo;
    r.inviati = inviati;
    return r;
}

ServizioFinto::Risposta ServizioFinto::rinvio(const QByteArray& verso)
{
    Risposta r;
    r.stato = 302;
    r.verso = verso;
    r.corpo = "<html><body>Moved</body></html>\r\n";
    r.tipoContenuto = "text/html";
    return r;
}

// Sends the headers at once and the body `perVolta` bytes every `intervallo` ms. Both are kept at
// 1 or more; with a step of zero the sending would never get to the end.
ServizioFinto::Risposta ServizioFinto::goccia(const QByteArray& corpo, int intervallo, int perVolta)
{
    Risposta r;
    r.tipo = Risposta::Goccia;
    r.corpo = corpo;
    r.intervallo = std::max(1, intervallo);
    r.perVolta = std::max(1, perVolta);
    return r;
}

// Sends the body in chunks. A negative `inviati` ends it properly; any other value closes the
// connection without the final chunk, even if the whole body went out.
ServizioFinto::Risposta ServizioFinto::aPezzi(const QByteArray& corpo, int inviati)
{
    Risposta r;
    r.tipo = Risposta::APezzi;
    r.corpo = corpo;
    r.inviati = inviati;
    return r;
}

ServizioFinto::ServizioFinto(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ServizioFinto::nuovaConnessione);
}

ServizioFinto::~ServizioFinto() = default;

// Port 0 lets the system pick a free port, which porta() then reports.
bool ServizioFinto::avvia(quint16 porta) { return m_server->listen(QHostAddress::LocalHost, porta); }

quint16 ServizioFinto::porta() const { return m_server->serverPort(); }

QString ServizioFinto::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(porta()) + kPercorsoBase; }

QString ServizioFinto::radiceAggiornamenti() const { return QStringLiteral("http://127.0.0.1:%1/").arg(porta()); }

// Call it after avvia(), or the addresses carry port 0. It changes this process's own environment,
// which programs started later inherit unless they are given another.
void ServizioFinto::impostaAmbiente() const
{
    qputenv("VOSTREL_DATA_SERVICE_URL", base().toUtf8());
    qputenv("VOSTREL_UPDATE_URL", radiceAggiornamenti().toUtf8());
}

// Replies are used in the order queued, each once, and only the head of the queue is compared with
// a request. With "AggClient.asp" at the head, a request for "Update.Asp" passes the script by and
// leaves it waiting.
void ServizioFinto::copione(const QString& prefisso, const Risposta& r) { m_copione.enqueue({prefisso, r}); }

void ServizioFinto::nuovaConnessione()
{
    // Several clients may be waiting by the time the signal is handled, so the queue is emptied.
    while (QTcpSocket* s = m_server->nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { leggi(s); });
        connect(s, &QTcpSocket::disconnected, this, [this, s] {
            // The buffer is keyed by the socket's pointer, so it must go before the socket does.
            // The deletion is deferred because the socket is still emitting this signal.
            m_buffer.remove(s);
            s->deleteLater();
        });
    }
}

// Collects what has arrived and answers each complete header in it. A header may come in pieces,
// which stay in the buffer until the blank line, or several may come in one read. Requests are
// taken to have no body: what follows the blank line is read as the next request.
void ServizioFinto::leggi(QTcpSocket* s)
{
    QByteArray& b = m_buffer[s];
    b += s->readAll();
    for (;;) {
        const qsizetype fine = b.indexOf("\r\n\r\n");
        if (fine < 0)
            return;
        const QByteArray intestazione = b.left(fine);
        b.remove(0, fine + 4);
        const QList<QByteArray> parti = intestazione.left(intestazione.indexOf("\r\n")).split(' ');
        QByteArray accetta;
        // Splitting on the line feed leaves a carriage return at each end, which the trimming
        // removes. Header names are compared in lower case because HTTP ignores their case.
        for (const QByteArray& riga : intestazione.split('\n')) {
            const qsizetype due = riga.indexOf(':');
            if (due > 0 && riga.left(due).trimmed().toLower() == "accept-encoding")
                accetta = riga.mid(due + 1).trimmed();
        }
        // Added for each request, even one without the header, so that its entries keep step with
        // those added to `richieste`.
        codificheAccettate << QString::fromLatin1(accetta);
        QString obiettivo = parti.size() > 1 ? QString::fromLatin1(parti[1]) : QString();
        if (obiettivo.startsWith(kPercorsoBase))
            obiettivo = obiettivo.mid(kPercorsoBase.size());
        else if (obiettivo.startsWith(u'/'))
            obiettivo = obiettivo.mid(1);
        richieste << obiettivo;
        // Runs before the reply is chosen, so the hook can still queue a scripted reply for this
        // very request.
        if (allArrivo)
            allArrivo(obiettivo);
        rispondi(s, obiettivo, accettaGzip(accetta));
        // The reply may have closed the connection, and the disconnect handler then removes the
        // buffer `b` refers to; the loop must end here before touching it again.
        if (s->state() != QAbstractSocket::ConnectedState)
            return;
    }
}

// Chooses the reply in a fixed order: the head of the script if its prefix fits, then the
// catalogue, then `gestore`, and last a 404 counted in `inattese`. The way it is written to the
// socket then depends on its type.
void ServizioFinto::rispondi(QTcpSocket* s, const QString& obiettivo, bool gzip)
{
    Risposta r;
    if (!m_copione.isEmpty() && obiettivo.startsWith(m_copione.head().first)) {
        r = m_copione.dequeue().second;
    } else {
        bool trovata = false;
        r = dalCatalogo(obiettivo, &trovata);
        if (!trovata) {
            if (gestore) {
                r = gestore(obiettivo);
            } else {
                ++inattese;
                r = testo("not found\r\n", 404);
            }
        }
    }
    // Comes after the choice and before the type is looked at, so it can change any reply, the 404
    // included, and even how it is delivered.
    if (ritocca)
        ritocca(obiettivo, r);
    switch (r.tipo) {
    case Risposta::Stallo:
        return; // nothing ever comes back on this connection
    case Risposta::Chiusura:
        s->disconnectFromHost();
        return;
    default:
        break;
    }
    // Text compressed as a web server does it; a cut falls after the last whole line.
    QByteArray corpo = r.corpo;
    qsizetype inviati = r.inviati;
    QByteArray codifica;
    if ((gzip || gzipSempre) && !corpo.isEmpty() && r.tipoContenuto.startsWith("text/")) {
        QVector<QPair<qsizetype, qsizetype>> tagli;
        corpo = comprimiGzip(r.corpo, &tagli);
        // `inviati` counts plain bytes, so it is moved to the compressed offset of the last line
        // that fits. With lines ending at 10 and 25 plain bytes, and 22 and 31 compressed, a cut
        // at 20 becomes 22; a cut inside the first line becomes 0. A negative value still means no
        // cut.
        if (inviati >= 0) {
            qsizetype compressi = 0;
            for (const auto& t : tagli)
                if (t.first <= inviati)
                    compressi = t.second;
            inviati = compressi;
        }
        codifica = "Content-Encoding: gzip\r\nVary: Accept-Encoding\r\n";
    }
    // A reply cut or ended by the close: what is sent, then the connection's end.
    const auto inviaEChiudi = [s](const QByteArray& dati) {
        s->write(dati);
        s->flush();
        // Qt closes the socket only after the pending bytes are written, so the part meant to
        // arrive is not lost.
        s->disconnectFromHost();
    };
    QByteArray out = "HTTP/1.1 " + QByteArray::number(r.stato) + ' ' + testoStato(r.stato) + "\r\n";
    out += "Content-Type: " + r.tipoContenuto + "\r\n";
    if (!r.verso.isEmpty())
        out += "Location: " + r.verso + "\r\n";
    out += codifica;
    if (r.tipo == Risposta::SenzaLunghezza) {
        // The body's end is the connection's end.
        out += "Connection: close\r\n\r\n";
        inviaEChiudi(out + (inviati < 0 ? corpo : corpo.left(inviati)));
        return;
    }
    if (r.tipo == Risposta::APezzi) {
        out += "Transfer-Encoding: chunked\r\nConnection: keep-alive\r\n\r\n";
        const QByteArray parte = inviati < 0 ? corpo : corpo.left(inviati);
        // Each chunk starts with its size in hexadecimal: 2500 bytes go out as 3e8, 3e8 and 1f4.
        for (qsizetype i = 0; i < parte.size(); i += 1000) {
            const QByteArray pezzo = parte.mid(i, 1000);
            out += QByteArray::number(pezzo.size(), 16) + "\r\n" + pezzo + "\r\n";
        }
        // The zero-sized chunk is what tells the client the body is complete, so a cut reply must
        // go without it.
        if (inviati < 0) {
            s->write(out + "0\r\n\r\n");
            return;
        }
        inviaEChiudi(out);
        return;
    }
    // The size of the whole body as encoded, also for a reply that will be cut short: the gap
    // between the two is what shows the cut.
    out += "Content-Length: " + QByteArray::number(corpo.size()) + "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    if (r.tipo == Risposta::Goccia) {
        s->write(out);
        // Belongs to the socket, so it cannot fire after the socket is deleted. Ten bytes at four
        // a time leave as 4, 4 and 2, and the next tick stops the timer.
        auto* t = new QTimer(s);
        connect(t, &QTimer::timeout, s, [s, t, corpo, passo = r.perVolta, n = qsizetype(0)]() mutable {
            if (n >= corpo.size() || s->state() != QAbstractSocket::ConnectedState) {
                t->stop();
                return;
            }
            s->write(corpo.mid(n, passo));
            n += passo;
        });
        t->start(r.intervallo);
        return;
    }
    if (r.tipo == Risposta::Interrotta) {
        inviaEChiudi(out + corpo.left(std::max(qsizetype(0), inviati)));
        return;
    }
    out += corpo;
    s->write(out);
}

// Reads the tables listed in TABELLE, each with the name of its key field, into memory as
// ready-made lines. The rows held before are dropped only once the database and that list are
// open, so a failure up to there keeps them.
bool ServizioFinto::caricaCatalogo(const QString& percorsoDb, QString* err)
{
    auto aperto = db::Database::open(percorsoDb);
    if (!aperto.ok()) {
        if (err)
            *err = aperto.fault().text;
        return false;
    }
    auto d = std::move(aperto).value();
    auto reg = d->openRecordset(QStringLiteral("TABELLE"), db::dbOpenTable);
    if (!reg)
        return false;
    tabelle.clear();
    for (bool ok = reg->moveFirst(); ok && !reg->eof(); ok = reg->moveNext()) {
        const QString nome = reg->value(QStringLiteral("TABELLA")).toString();
        const QString chiave = reg->value(QStringLiteral("ID")).toString();
        auto rs = d->openRecordset(QStringLiteral("SELECT * FROM [%1]").arg(nome), db::dbOpenSnapshot);
        // The entry is made before the recordset is checked, so a table that cannot be opened
        // counts as present without rows. Names are kept in upper case, as the lookups expect.
        QVector<Riga>& righe = tabelle[nome.toUpper()];
        if (!rs)
            continue;
        const int k = rs->fieldIndex(chiave);
        const int dm = rs->fieldIndex(QStringLiteral("DATAMOD"));
        const auto def = d->tableDef(nome);
        for (bool ok2 = rs->moveFirst(); ok2 && !rs->eof(); ok2 = rs->moveNext()) {
            Riga r;
            // Rows of a table without DATAMOD get 0, so a request with a later stamp leaves them
            // out.
            r.datamod = dm >= 0 ? rs->value(dm).toDouble() : 0;
            // Appends one "NAME=value|" pair, or nothing for a null. A row with key ID 7 and CITTA
            // "Roma" becomes "ID=7|CITTA=Roma|"; the key is written first, wherever the table
            // holds it.
            auto coppia = [&](int i) {
                const QVariant v = rs->value(i);
                if (v.isNull())
                    return;
                r.testo += transfer::aWindows1252(rs->fieldName(i)) + '=' + valoreRiga(v, rs->fieldType(i)) + '|';
            };
            if (k >= 0)
                coppia(k);
            for (int i = 0; i < rs->fieldCount(); ++i) {
                if (i == k)
                    continue;
                // A counter is the client's own business, except as the key.
                const db::FieldDef* f = def ? def->field(rs->fieldName(i)) : nullptr;
                if (f && (f->attributes & db::dbAutoIncrField))
                    continue;
                coppia(i);
            }
            righe.push_back(r);
        }
    }
    return true;
}

QVector<ServizioFinto::Riga> ServizioFinto::righeDopo(const QString& tabella, const QString& datamod) const
{
    QVector<Riga> out;
    bool ok = false;
    // The 2.0 added below is in days: it moves a count that starts at 1900-01-01 to the one
    // DATAMOD uses, where that date is day 2. A request for 45000.5 thus keeps rows stamped
    // 45002.5 or later. Text that is not a number gives 0, which lets through every row with a
    // stamp of zero or more.
    const double dal1900 = datamod.toDouble(&ok);
    // The client sends its stamp plus two seconds, counted from 1900-01-01.
    const double soglia = ok ? dal1900 + 2.0 : 0;
    for (const Riga& r : tabelle.value(tabella.toUpper()))
        if (r.datamod >= soglia)
            out.push_back(r);
    return out;
}

// Answers the two pages the service knows, and leaves `trovata` false for others or while no
// catalogue is loaded, so that rispondi goes on to `gestore`.
ServizioFinto::Risposta ServizioFinto::dalCatalogo(const QString& obiettivo, bool* trovata) const
{
    *trovata = false;
    const int q = int(obiettivo.indexOf(u'?'));
    const QString pagina = q < 0 ? obiettivo : obiettivo.left(q);
    const QUrlQuery query(q < 0 ? QString() : obiettivo.mid(q + 1));
    if (pagina.compare(QLatin1String("Update.Asp"), Qt::CaseInsensitive) == 0 && !tabelle.isEmpty()) {
        *trovata = true;
        return aggiornamentoDisponibile ? testo("UpD@UPD_NX OK\r\n\r\n\r\nName: Vostrel_FRA\r\nRelise: 9.9.9\r\n")
                                        : testo("UpD@UPD_NX KO\r\n");
    }
    if (pagina != QLatin1String("AggClient.asp") || tabelle.isEmpty())
        return Risposta();
    const QString tabella = query.queryItemValue(QStringLiteral("tabella"), QUrl::FullyDecoded);
    *trovata = true; // a table the service does not hold has no rows
    const QString datamod = query.queryItemValue(QStringLiteral("datamod"), QUrl::FullyDecoded);
    // A client asks for page after page with the same filter, so the filtered rows are kept. The
    // table's row count is part of the key, so a table that has grown or shrunk is filtered again.
    const QString chiave = tabella.toUpper() + u'|' + datamod + u'|'
                           + QString::number(tabelle.value(tabella.toUpper()).size());
    auto it = m_dopo.find(chiave);
    if (it == m_dopo.end())
        it = m_dopo.insert(chiave, righeDopo(tabella, datamod));
    const QVector<Riga>& righe = it.value();
    // Gives the number of rows the filter leaves over all pages, not the rows themselves.
    if (query.queryItemValue(QStringLiteral("verifica")) == QLatin1String("1"))
        return testo(QByteArray::number(righe.size()) + "\r\n");
    const int sezione = query.queryItemValue(QStringLiteral("sezione")).toInt();
    // A table's own limit goes before the general one; at least 1, so that a page moves forward
    // while rows remain.
    const int perPagina = std::max(1, righePerPaginaTabella.value(tabella.toUpper(), righePerPagina));
    // The pages' bounds: at most perPagina rows, and within bytePerPagina bytes when set.
    qsizetype da = 0, a = 0;
    // Pages limited by bytes differ in length, so a page's start is found by laying out those
    // before it. The count starts at 3 for the leading "0" or "1" line, and each row adds its text
    // and 2 for the line end. With 100 bytes and rows of 40, the count goes 45, 87, 129, so two
    // rows fit. A row too long for the limit still gets a page of its own.
    for (int n = 0;; ++n) {
        a = da;
        qsizetype byte = 3;
        while (a < righe.size() && a - da < perPagina
               && (bytePerPagina <= 0 || a == da || byte + righe[a].testo.size() + 2 <= bytePerPagina)) {
            byte += righe[a].testo.size() + 2;
            ++a;
        }
        if (n == sezione || a >= righe.size())
            break;
        da = a;
    }
    if (sezione > 0 && da >= righe.size())
        da = a = righe.size();
    // The first line tells the client whether to ask for another page: 1 when rows remain after
    // this one, 0 when not.
    const bool altre = a < righe.size();
    QByteArray corpo = altre ? "1\r\n" : "0\r\n";
    for (qsizetype i = da; i < a; ++i)
        corpo += righe[i].testo + "\r\n";
    return testo(corpo);
}

ProxyFinto::ProxyFinto(QObject* parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { leggi(s); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                m_buffer.remove(s);
                s->deleteLater();
            });
        }
    });
}

ProxyFinto::~ProxyFinto() = default;

bool ProxyFinto::avvia() { return m_server->listen(QHostAddress::LocalHost); }

// An address outside this computer is refused before listening, with the same false as a failed
// start.
bool ProxyFinto::avvia(const QHostAddress& indirizzo, quint16 porta)
{
    return indirizzo.isLoopback() && m_server->listen(indirizzo, porta);
}

quint16 ProxyFinto::porta() const { return m_server->serverPort(); }

QString ProxyFinto::indirizzo() const { return QStringLiteral("127.0.0.1:%1").arg(porta()); }

void ProxyFinto::leggi(QTcpSocket* s)
{
    // This slot stays connected after the tunnel is set up; reading here would take bytes meant
    // for the other end.
    if (s->property("tunnel").toBool())
        return; // the tunnel's own pipe reads it
    QByteArray& b = m_buffer[s];
    b += s->readAll();
    const qsizetype fine = b.indexOf("\r\n\r\n");
    if (fine < 0)
        return;
    const QByteArray riga = b.left(b.indexOf("\r\n"));
    // Bytes sent right behind the header already belong to the tunnel. They are copied before the
    // buffer is removed, since `b` is not valid after that.
    const QByteArray resto = b.mid(fine + 4);
    m_buffer.remove(s);
    richieste << QString::fromLatin1(riga);
    // Captures the socket alone, so the error handler below can keep a copy and use it after this
    // method has returned.
    const auto rifiuta = [s](int stato) {
        const QByteArray corpo = "<html><head><title>" + QByteArray::number(stato) + " " + testoStato(stato)
                                 + "</title></head><body><h1>Access to the proxy denied</h1></body></html>\r\n";
        QByteArray out = "HTTP/1.1 " + QByteArray::number(stato) + ' ' + testoStato(stato) + "\r\n";
        // HTTP requires a 407 to name the way of logging in that the proxy expects.
        if (stato == 407)
            out += "Proxy-Authenticate: Basic realm=\"proxy\"\r\n";
        out += "Content-Type: text/html\r\nContent-Length: " + QByteArray::number(corpo.size())
               + "\r\nConnection: close\r\n\r\n" + corpo;
        s->write(out);
        s->disconnectFromHost();
    };
    if (modo == ChiedePassword) {
        rifiuta(407);
        return;
    }
    const QList<QByteArray> parti = riga.split(' ');
    if (modo == Rifiuta || parti.size() < 2 || parti[0] != "CONNECT") {
        rifiuta(403);
        return;
    }
    // A tunnel to this computer only: nothing of a test leaves it.
    const qsizetype due = parti[1].lastIndexOf(':');
    // The last colon separates the port, because an IPv6 host has colons of its own: "[::1]:443"
    // gives "::1" and 443.
    const QString host = QString::fromLatin1(parti[1].left(due)).remove(u'[').remove(u']');
    const quint16 porta = quint16(parti[1].mid(due + 1).toUInt());
    // QHostAddress reads numeric addresses and looks up no names, so "localhost" is translated by
    // hand and other names end as a null address, refused below.
    const QHostAddress indirizzo(host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : host);
    if (due < 0 || indirizzo.isNull() || !indirizzo.isLoopback() || porta == 0) {
        rifiuta(403);
        return;
    }
    // Set before the connection is made, so what the client sends meanwhile waits in the socket
    // until the tunnel opens.
    s->setProperty("tunnel", true);
    auto* verso = new QTcpSocket(s);
    connect(verso, &QTcpSocket::connected, s, [s, verso, resto] {
        // From here the client reads the far end's bytes, so a later error must close the
        // connection and not write an HTTP reply into the stream.
        s->setProperty("aperto", true);
        s->write("HTTP/1.1 200 Connection established\r\n\r\n");
        if (!resto.isEmpty())
            verso->write(resto);
        connect(s, &QTcpSocket::readyRead, verso, [s, verso] { verso->write(s->readAll()); });
        // Bytes that came before the pipe was connected have already had their signal, so without
        // this read they would wait for the next arrival. They go after `resto`, which was sent
        // earlier.
        if (s->bytesAvailable() > 0)
            verso->write(s->readAll());
    });
    connect(verso, &QTcpSocket::readyRead, s, [s, verso] { s->write(verso->readAll()); });
    connect(verso, &QTcpSocket::disconnected, s, [s] { s->disconnectFromHost(); });
    connect(verso, &QTcpSocket::errorOccurred, s, [s, verso, rifiuta](QAbstractSocket::SocketError) {
        // Acts once the onward socket is down while the client is still there; otherwise there is
        // nobody to tell, or the connection is not over yet.
        if (verso->state() != QAbstractSocket::UnconnectedState || s->state() != QAbstractSocket::ConnectedState)
            return;
        if (s->property("aperto").toBool())
            s->disconnectFromHost();
        else
            rifiuta(502); // the host cannot be reached from the proxy
    });
    // Either side's end closes the other, so no half of a tunnel stays open.
    connect(s, &QTcpSocket::disconnected, verso, [verso] { verso->disconnectFromHost(); });
    verso->connectToHost(indirizzo, porta);
}

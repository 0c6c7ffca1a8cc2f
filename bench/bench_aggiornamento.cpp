// The updater's download over loopback: a 100 MB file from the fake update server,
// through the updater's HTTP client, against a plain QTcpSocket reader that sends the
// same request and writes the same body bytes to a file. Wall time, median of several
// alternating runs. Peak memory is measured for a 10 MB and a 100 MB download: it must
// not grow with the file.
//
// The machine may be busy with other work: besides wall time, the receiving thread's CPU
// time is compared (the server runs in a thread of its own).
//
// Prints "download: ratio x (goal <= 1.3)" and the two peaks.

#include "support/server_aggiornamento.h"
#include "updater/clientehttp.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace updater;

namespace {

constexpr qint64 kGrande = 100LL * 1000 * 1000;
constexpr qint64 kPiccolo = 10LL * 1000 * 1000;

RispostaFinta risposta(qint64 n)
{
    RispostaFinta r;
    r.testa = "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(n) + "\r\n\r\n";
    r.corpoGenerato = n;
    r.chiudiDopo = n;
    return r;
}

struct Tempi {
    double ms = -1;  // wall
    double cpu = -1; // this thread's CPU, ms
};

double cpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Peak resident memory of the process in KiB, and its reset.
long picco()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("VmHWM:"))
            return l.mid(6).trimmed().split(' ').first().toLong();
    return -1;
}
void azzeraPicco()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The updater's client; -1 when the transfer failed.
Tempi conCliente(ServerAggiornamento& s, const QString& cartella, qint64 n)
{
    s.accoda(risposta(n));
    // Each side starts without its file: truncating an earlier 100 MB file costs more
    // than writing a new one, and would not be the same work on both sides.
    QFile::remove(cartella + QStringLiteral("/Dati.zip"));
    ClienteHttp c;
    c.setCartella(cartella);
    Destinazione d;
    d.indirizzo = QStringLiteral("127.0.0.1");
    d.porta = QString::number(s.porta());
    d.nomeHost = QStringLiteral("aggiornamenti.prova");
    c.setDestinazione(d);
    c.richiesta = Richiesta{QStringLiteral("GET"),
                            d.nomeHost,
                            QStringLiteral("files/Dati.zip"),
                            QStringLiteral("Dati.zip"),
                            QStringLiteral("software=Vostrel_SPA&relise=1.0.2"),
                            {},
                            false,
                            100,
                            true};
    QEventLoop loop;
    bool ok = false;
    QObject::connect(&c, &ClienteHttp::completato, &loop, [&] {
        ok = true;
        loop.quit();
    });
    QObject::connect(&c, &ClienteHttp::fallito, &loop, [&] { loop.quit(); });
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuMs();
    c.Connetti();
    loop.exec();
    const Tempi r{double(t.nsecsElapsed()) / 1e6, cpuMs() - cpu0};
    return ok && QFile(cartella + QStringLiteral("/Dati.zip")).size() == n ? r : Tempi{};
}

// A plain reader: the same request, the header skipped, the body written to a file.
Tempi conSocket(ServerAggiornamento& s, const QString& cartella, qint64 n)
{
    s.accoda(risposta(n));
    QFile::remove(cartella + QStringLiteral("/Piano.zip"));
    QTcpSocket sock;
    QFile f(cartella + QStringLiteral("/Piano.zip"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return Tempi{};
    QEventLoop loop;
    QByteArray testa;
    bool corpo = false;
    qint64 ricevuti = 0;
    QObject::connect(&sock, &QTcpSocket::connected, &loop, [&] {
        sock.write("GET HTTP://aggiornamenti.prova/files/Dati.zip?software=Vostrel_SPA&relise=1.0.2 "
                   "HTTP/1.1\r\nHost: aggiornamenti.prova\r\n\r\n");
    });
    QObject::connect(&sock, &QTcpSocket::readyRead, &loop, [&] {
        while (sock.bytesAvailable() > 0) {
            QByteArray b = sock.read(500000);
            if (!corpo) {
                testa += b;
                const qsizetype e = testa.indexOf("\r\n\r\n");
                if (e < 0)
                    continue;
                b = testa.mid(e + 4);
                corpo = true;
            }
            f.write(b);
            ricevuti += b.size();
            if (ricevuti >= n) {
                sock.abort();
                loop.quit();
                return;
            }
        }
    });
    QObject::connect(&sock, &QTcpSocket::errorOccurred, &loop, [&] { loop.quit(); });
    QElapsedTimer t;
    t.start();
    const double cpu0 = cpuMs();
    sock.connectToHost(QStringLiteral("127.0.0.1"), s.porta());
    loop.exec();
    const Tempi r{double(t.nsecsElapsed()) / 1e6, cpuMs() - cpu0};
    return ricevuti == n ? r : Tempi{};
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int giri = 5;
    if (argc > 1)
        giri = std::max(1, atoi(argv[1]));
    QTemporaryDir dir;
    ServerAggiornamento s;

    // Peak memory for a small and a large download.
    azzeraPicco();
    const long base = picco();
    if (conCliente(s, dir.path(), kPiccolo).ms < 0) {
        std::printf("download failed\n");
        return 1;
    }
    const long piccoPiccolo = picco() - base;
    azzeraPicco();
    const long base2 = picco();
    if (conCliente(s, dir.path(), kGrande).ms < 0) {
        std::printf("download failed\n");
        return 1;
    }
    const long piccoGrande = picco() - base2;

    // "bench_aggiornamento N client" or "... plain": one side only, for a profiler.
    const QByteArray solo = argc > 2 ? QByteArray(argv[2]) : QByteArray();
    if (!solo.isEmpty()) {
        for (int i = 0; i < giri; ++i)
            (solo == "plain" ? conSocket : conCliente)(s, dir.path(), kGrande);
        return 0;
    }
    std::vector<double> cliente, piano, cpuCliente, cpuPiano;
    for (int i = 0; i < giri; ++i) {
        const Tempi a = conSocket(s, dir.path(), kGrande);
        const Tempi b = conCliente(s, dir.path(), kGrande);
        if (a.ms < 0 || b.ms < 0) {
            std::printf("download failed\n");
            return 1;
        }
        piano.push_back(a.ms);
        cliente.push_back(b.ms);
        cpuPiano.push_back(a.cpu);
        cpuCliente.push_back(b.cpu);
    }
    const double mc = mediana(cliente), mp = mediana(piano);
    const double cc = mediana(cpuCliente), cp = mediana(cpuPiano);
    std::printf("download 100 MB: %.2f x (goal <= 1.3)  [wall, median of %d: client %.0f ms, "
                "plain socket %.0f ms]\n",
                mc / mp, giri, mc, mp);
    std::printf("download 100 MB, receiving thread's CPU: %.2f x (goal <= 1.3)  [client %.0f ms, "
                "plain socket %.0f ms]\n",
                cc / cp, cc, cp);
    std::printf("peak memory growth: 10 MB download %.1f MB, 100 MB download %.1f MB "
                "(goal: independent of the size)\n",
                piccoPiccolo / 1024.0, piccoGrande / 1024.0);
    return 0;
}

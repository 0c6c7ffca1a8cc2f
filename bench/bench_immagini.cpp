// The picture phase of a synchronisation: N queued pictures fetched from the fake data
// service over loopback and written into their folders, against fetching the same N
// pictures one after the other with the transfer control alone and writing them the
// same way (no queue). The difference is the queue's own work per picture (its rows
// removed, the queue query run again, as every picture requires); a request to a real
// server costs tens of milliseconds, so that work should stay well below 10 ms. Prints
// both times and "picture queue work: ratio x (goal <= 1)", the work per picture against
// 10 ms (median of the runs).
//
//   bench_immagini [pictures=1000] [runs=3] [bytes per picture=20000]
//
// The files lie in TMPDIR (default /tmp): on a disk every removal from the queue waits
// for its commit's flush, in memory (TMPDIR=/dev/shm) only the work is measured.

#include "core/modulomain.h"
#include "core/schema.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/transfer.h"
#include "support/scripted_seams.h"
#include "support/servizio_finto.h"
#include "sync/sincronizzazione.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QSaveFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

class VistaMuta : public sinc::Vista {
public:
    void messaggioStato(const QString&) override {}
    void progresso(int) override {}
    void progressoMassimo(int) override {}
    void abilitaAvvio(bool) override {}
    void ricaricaPrincipale() override {}
    void rigeneraCatalogo() override {}
    void nascondi() override {}
};

QString nome(int i) { return QStringLiteral("%1.jpg").arg(i); }

// The run: version check, counts and pages of an unchanged catalogue, then the queue.
double fase(int n, const QByteArray& corpo, double* soloImmagini)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("DB")));
    {
        auto d = db::Database::create(dir.filePath(QStringLiteral("DB/CatalogoZT.xdb"))).value();
        if (!d || !schema::CreaCatalogo(*d).ok() || !d->beginTrans())
            return -1;
        for (int i = 0; i < n; ++i)
            d->execute(QStringLiteral("INSERT INTO FOTOCOPY (FOTO, TIPO, DATAMOD) VALUES ('%1', 'F', %2)")
                           .arg(nome(i))
                           .arg(40000 + i));
        d->commitTrans();
    }
    ServizioFinto s;
    s.avvia();
    s.impostaAmbiente();
    s.gestore = [&](const QString& o) {
        if (o.startsWith(QLatin1String("Update.Asp")))
            return ServizioFinto::testo("UpD@UPD_NX KO\r\n");
        if (o.startsWith(QLatin1String("IMG/")))
            return ServizioFinto::testo(corpo);
        return ServizioFinto::testo("0\r\n");
    };
    if (AvvioDati(dir.path()) != EsitoAvvio::Continua)
        return -1;
    SeamsDiProva seams;
    seams.messaggi.risposta(78, seams::Risposta::Ok);
    seams.messaggi.risposta(80, seams::Risposta::Annulla);
    VistaMuta vista;
    sinc::Sincronizzazione run(&vista);
    QElapsedTimer t;
    t.start();
    double inizioImmagini = -1;
    run.Avvia();
    while (!seams.messaggi.numeri.contains(80) && t.elapsed() < 600000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (inizioImmagini < 0 && run.TotImmagini > 0)
            inizioImmagini = t.nsecsElapsed() / 1e9;
    }
    const double fine = t.nsecsElapsed() / 1e9;
    *soloImmagini = fine - std::max(0.0, inizioImmagini);
    const bool tutte = QDir(files::below(QStringLiteral("\\Img\\Front\\"))).entryList(QDir::Files).size() == n;
    ChiudiDati();
    return tutte ? fine : -1;
}

// The same pictures fetched in sequence by one transfer control and written the same way.
double soloTrasferimenti(int n, const QByteArray& corpo)
{
    QTemporaryDir dir;
    ServizioFinto s;
    s.avvia();
    s.gestore = [&](const QString&) { return ServizioFinto::testo(corpo); };
    transfer::Trasferimento t;
    int i = 0;
    QEventLoop loop;
    QObject::connect(&t, &transfer::Trasferimento::StateChanged, [&](int stato) {
        if (stato != transfer::icResponseCompleted && stato != transfer::icError)
            return;
        const QByteArray dati = t.GetChunk(std::numeric_limits<qint64>::max());
        QSaveFile f(dir.filePath(nome(i)));
        if (f.open(QIODevice::WriteOnly)) {
            f.write(dati);
            f.commit();
        }
        if (++i < n)
            t.Execute(s.base() + QStringLiteral("IMG/FRONT/") + nome(i), QStringLiteral("GET"));
        else
            loop.quit();
    });
    QElapsedTimer tempo;
    tempo.start();
    t.Execute(s.base() + QStringLiteral("IMG/FRONT/") + nome(0), QStringLiteral("GET"));
    loop.exec();
    return tempo.nsecsElapsed() / 1e9;
}

double mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList a = app.arguments();
    const int n = a.size() > 1 ? a[1].toInt() : 1000;
    const int giri = a.size() > 2 ? a[2].toInt() : 3;
    const int byte = a.size() > 3 ? a[3].toInt() : 20000;
    QByteArray corpo(byte, 'x');
    std::vector<double> rapporti, fasi, trasferimenti;
    for (int g = 0; g < giri; ++g) {
        double soloImmagini = 0;
        const double totale = fase(n, corpo, &soloImmagini);
        const double base = soloTrasferimenti(n, corpo);
        if (totale < 0) {
            std::printf("the picture phase did not fetch every picture\n");
            return 1;
        }
        fasi.push_back(soloImmagini);
        trasferimenti.push_back(base);
        rapporti.push_back((soloImmagini - base) / n / 0.010);
        std::printf("run %d: %d pictures of %d bytes: picture phase %.3f s, transfers alone %.3f s\n", g + 1, n, byte,
                    soloImmagini, base);
    }
    std::printf("picture phase: %.3f s, transfers alone %.3f s, %.0f pictures/s\n", mediana(fasi),
                mediana(trasferimenti), n / std::max(1e-9, mediana(fasi)));
    std::printf("picture queue work: %.2f ms per picture\n", mediana(rapporti) * 10);
    std::printf("picture queue work: ratio %.2fx (goal <= 1)\n", mediana(rapporti));
    return 0;
}

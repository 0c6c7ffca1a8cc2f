#include "updater/avvio.h"
#include "updater/traccia.h"

#include "core/giornaleaggiornamento.h"
#include "core/istanza.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/sostituzione.h"
#include "platform/versione.h"
#include "updater/avvisi.h"
#include "updater/modulomain.h"
#include "updater/testi.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <QVariant>

#include <functional>
#include <memory>

namespace updater {

KeyCollection Chiavi;
FileCollection ElencoFile;
IntestazioneManifesto Manifesto;
QString NomeApplicazione;
QString ReliseApplicazione;
QString NomeHost;
QString IndirizzoConnessione;
QString PortaConnessione;
bool TramiteProxy = false;
QString PortaServer;
QString PaginaAggiornamento;
QString FileManifesto;
bool Automatico = false;
QString RigaComando;
QString PercorsoTemp;
QString PercorsoBackup;
int AttesaCatalogo = 5000;

void AvvioUpdate(const QStringList& argomenti)
{
    Chiavi.LoadKeyFile(files::below(QStringLiteral("Vostrel.cfg")));

    // The proxy of the catalogue's settings row, copied into the key file.
    // A catalogue that cannot be opened leaves the key file's proxy as it is.
    auto aperto = db::Database::open(files::below(QStringLiteral("\\DB\\Catalogozt.xdb")));
    if (!aperto.ok())
        qCInfo(lcUpdater) << "the catalogue's proxy not read:" << aperto.fault();
    else if (auto db = std::move(aperto).value()) {
        if (auto rs = db->openRecordset(QStringLiteral("SELECT * FROM OPZIONI"))) {
            if (!rs->eof()) {
                // A value that is not one line (CR, LF, another control character) is
                // refused by the key file and leaves its key as it was.
                const QVariant nome = rs->value(QStringLiteral("NOMEPROXY"));
                if (nome.isValid() && !nome.isNull()
                    && !KeyCollection::ammessa(QStringLiteral("Proxy.Name"), nome.toString()))
                    qWarning("Update: the catalogue's proxy name is not one line; it is not used");
                else if (nome.isValid() && !nome.isNull())
                    Chiavi.Add(QStringLiteral("Proxy.Name"), nome.toString(), true);
                const QVariant porta = rs->value(QStringLiteral("PORTAPROXY"));
                if (porta.isValid() && !porta.isNull()
                    && !KeyCollection::ammessa(QStringLiteral("Proxy.Port"), porta.toString()))
                    qWarning("Update: the catalogue's proxy port is not one line; it is not used");
                else if (porta.isValid() && !porta.isNull())
                    Chiavi.Add(QStringLiteral("Proxy.Port"), porta.toString(), true);
            }
        }
    }

    NomeApplicazione = Chiavi.Item(QStringLiteral("Application.Name")).KeyValue;
    ReliseApplicazione = Chiavi.Item(QStringLiteral("Application.Relise")).KeyValue;
    PortaServer = Chiavi.Item(QStringLiteral("Server.Port")).KeyValue;
    const QString proxy = Chiavi.Item(QStringLiteral("Proxy.Name")).KeyValue;
    TramiteProxy = !proxy.isEmpty();
    if (!TramiteProxy) {
        IndirizzoConnessione = Chiavi.Item(QStringLiteral("Server.IP")).KeyValue;
        PortaConnessione = PortaServer;
    } else {
        IndirizzoConnessione = proxy;
        PortaConnessione = Chiavi.Item(QStringLiteral("Proxy.Port")).KeyValue;
    }
    NomeHost = Chiavi.Item(QStringLiteral("Server.HostName")).KeyValue;
    PaginaAggiornamento = QStringLiteral("Update.asp");
    RigaComando = argomenti.join(QLatin1Char(' '));
    Automatico = InRigaComando(QStringLiteral("/A"));
    PercorsoTemp = files::below(QStringLiteral("\\Temp\\"));
    PercorsoBackup = files::below(QStringLiteral("\\Backup\\"));
    ElencoFile.Clear();
    FileManifesto = QStringLiteral("Update.txt");
}

namespace {
std::unique_ptr<giornale::Blocco> bloccoCartella;
QString cartellaBloccata;
} // namespace

bool PrendiCartella()
{
    const QString cartella = files::programFolder();
    if (bloccoCartella && cartellaBloccata == cartella)
        return true;
    // One folder at a time: another folder's lock goes first (a folder made anew may
    // take the identity of one gone).
    RilasciaCartella();
    auto b = std::make_unique<giornale::Blocco>(cartella);
    if (!b->preso())
        return false;
    bloccoCartella = std::move(b);
    cartellaBloccata = cartella;
    return true;
}

void RilasciaCartella()
{
    LasciaCartellaPerInstallare();
    bloccoCartella.reset();
    cartellaBloccata.clear();
}

namespace {
std::unique_ptr<giornale::BloccoCartella> cartellaPerInstallare;
bool attendeCatalogo = false;

// Never destroyed: a run that ends without letting them go (the kernel does then) must
// not reach the engine's bookkeeping while the process's statics go.
istanza::Blocchi& fileBloccati()
{
    static auto* const blocchi = new istanza::Blocchi;
    return *blocchi;
}

bool provaCartellaPerInstallare()
{
    if (!cartellaPerInstallare)
        cartellaPerInstallare = std::make_unique<giornale::BloccoCartella>(files::programFolder());
    return cartellaPerInstallare->prendi(giornale::BloccoCartella::Modo::Esclusivo);
}

// Tries `prova` until it succeeds, waiting up to AttesaCatalogo each time, then asking
// the user (text 27, Retry / Cancel). False on Cancel.
bool attendiCatalogo(const std::function<bool()>& prova, const char* perche)
{
    for (;;) {
        QDeadlineTimer scadenza(AttesaCatalogo);
        bool preso = prova();
        while (!preso && !scadenza.hasExpired()) {
            // The window repaints and answers the window manager while it waits; what
            // the user does waits with the install (and the window stays open).
            attendeCatalogo = true;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
            attendeCatalogo = false;
            QThread::msleep(20);
            preso = prova();
        }
        if (preso)
            return true;
        qCInfo(lcUpdater) << perche;
        if (!avvisi().riprova(TestoUpdate(27), TestoUpdate(1)))
            return false;
    }
}
} // namespace

bool PrendiCartellaPerInstallare()
{
    if (attendiCatalogo(provaCartellaPerInstallare, "the program folder is in use by a catalogue: the install waits"))
        return true;
    cartellaPerInstallare.reset();
    return false;
}

bool PrendiFilePerInstallare(const QStringList& file)
{
    return attendiCatalogo([&file] { return fileBloccati().prendi(file); },
                           "a catalogue file the install changes is open in a catalogue: the install waits");
}

void TieniAncheFile(const QString& file)
{
    if (!fileBloccati().prendi({file}))
        qCInfo(lcUpdater) << "a file the install put in place is already open in a catalogue:" << file;
}

void LasciaCartellaPerInstallare()
{
    fileBloccati().lascia();
    cartellaPerInstallare.reset();
}

bool AttendeCatalogo() { return attendeCatalogo; }

bool RiprendiInterrotto()
{
    // Without a journal, a journal's first write (or an unpacking) cut off half-way may
    // have left its temporaries: swept when nothing else holds the folder; otherwise a
    // later start does.
    if (!GiornaleInSospeso()) {
        if (provaCartellaPerInstallare()) {
            giornale::spazzaGiornale(files::programFolder());
            giornale::spazzaTemp(files::programFolder());
        }
        LasciaCartellaPerInstallare();
        return true;
    }
    if (!PrendiCartellaPerInstallare())
        return false;
    // The files the playback puts back or removes: none while a catalogue, of this
    // folder or of another through a link, has it open.
    const giornale::Ripresa ripresa = giornale::riprendi(files::programFolder(), PrendiFilePerInstallare);
    LasciaCartellaPerInstallare();
    switch (ripresa) {
    case giornale::Ripresa::Nulla:
    case giornale::Ripresa::Occupata:
        return true;
    case giornale::Ripresa::FileInUso:
        return false; // cancelled at text 27: nothing done, the journal waits
    case giornale::Ripresa::Annullata:
        avvisi().messaggio(TestoUpdate(22), IconaAvviso::Esclamazione, TestoUpdate(1));
        return true;
    case giornale::Ripresa::Completata:
        avvisi().messaggio(TestoUpdate(23), IconaAvviso::Esclamazione, TestoUpdate(1));
        return true;
    case giornale::Ripresa::NonRiuscita:
        avvisi().messaggio(TestoUpdate(24), IconaAvviso::Stop, TestoUpdate(1));
        return false;
    case giornale::Ripresa::NonCompletata:
        avvisi().messaggio(TestoUpdate(29), IconaAvviso::Stop, TestoUpdate(1));
        return false;
    case giornale::Ripresa::CopiaPerduta:
        avvisi().messaggio(TestoUpdate(28), IconaAvviso::Stop, TestoUpdate(1));
        return true;
    case giornale::Ripresa::Illeggibile:
        avvisi().messaggio(TestoUpdate(26), IconaAvviso::Stop, TestoUpdate(1));
        return false;
    }
    return false;
}

bool GiornaleInSospeso()
{
    const QString p = giornale::percorso(files::programFolder());
    return QFileInfo::exists(p) || QFileInfo(p).isSymLink();
}

bool SvuotaTemp()
{
    if (GiornaleInSospeso()) {
        qCInfo(lcUpdater) << "the Temp folder kept: an interrupted update's journal needs it";
        return false;
    }
    if (PercorsoTemp.isEmpty())
        return false;
    // Never through a link: one in Temp's place (or anywhere below) goes as a link, and
    // what it points to stays as it was.
    const esito::Esito<void> tolto = files::removeTree(PercorsoTemp, files::programFolder());
    if (!tolto.ok())
        qCInfo(lcUpdater) << "the Temp folder not emptied:" << tolto.fault().text;
    return tolto.ok();
}

bool InRigaComando(const QString& opzione) { return RigaComando.contains(opzione); }

QString VersioneBreve(const QString& versione)
{
    const QStringList parti = versione.split(QLatin1Char('.'));
    auto parte = [&parti](int i) -> QString {
        if (i >= parti.size() || i >= 4)
            return QStringLiteral("0");
        const auto n = numeroIntero(parti.at(i));
        return QString::number(n.value_or(0));
    };
    return parte(0) + QLatin1Char('.') + parte(1) + QLatin1Char('.') + parte(3);
}

QString ProgrammaPrincipale()
{
    const QString nome = Chiavi.Item(QStringLiteral("Application.FileName")).KeyValue;
    const QString relativo = percorsoRelativoSicuro(nome);
    if (relativo.isEmpty())
        return QString();
    QString p = files::below(relativo);
    if (!QFileInfo::exists(p) && relativo.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive)) {
        const QString senza = files::below(relativo.left(relativo.size() - 4));
        if (QFileInfo::exists(senza))
            p = senza;
    }
    return p;
}

QString VersioneFile(const QString& programma)
{
    if (programma.isEmpty())
        return QString();
    QString dalFile = versione::versioneFile(programma);
    if (!dalFile.isEmpty())
        return dalFile;
    // A program built without it: the version file beside it, when there is one.
    QFile f(files::resolveCase(programma + QStringLiteral(".version")));
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readLine(64)).trimmed();
}

} // namespace updater

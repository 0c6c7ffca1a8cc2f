#include "updater/installazione.h"
#include "updater/traccia.h"

#include "core/giornaleaggiornamento.h"
#include "core/strutturadb.h"
#include "installer/cartelle.h"
#include "installer/registro.h"
#include "platform/files.h"
#include "platform/files_gruppo.h"
#include "platform/sostituzione.h"
#include "platform/zip.h"
#include "updater/avvio.h"
#include "updater/avvisi.h"
#include "updater/decomprimi.h"
#include "updater/modulomain.h"
#include "updater/testi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>

#include <sys/stat.h>

namespace updater {

namespace {

bool eseguibile(const QString& percorso)
{
    struct stat st;
    return ::stat(QFile::encodeName(percorso).constData(), &st) == 0 && (st.st_mode & S_IXUSR);
}

// True when a folder on the way from the program folder to `percorso` is a symbolic link.
bool perCollegamento(const QString& percorso)
{
    const QString cartella = files::programFolder();
    QString c = QFileInfo(QDir::cleanPath(percorso)).path();
    for (; c.size() > cartella.size() && c.startsWith(cartella + QLatin1Char('/')); c = QFileInfo(c).path())
        if (QFileInfo(c).isSymLink())
            return true;
    return false;
}

// A link in the place of the Backup folder: removed as a link before anything is planned
// (the folder is made anew when a copy needs it), so that no backup copy is written into
// what it points to. Only when a target asks for a backup copy.
void togliCollegamentoBackup()
{
    const QString backup = QDir::cleanPath(PercorsoBackup);
    if (!QFileInfo(backup).isSymLink())
        return;
    for (int i = 1; i <= ElencoFile.Count(); ++i) {
        for (int j = 1; j <= ElencoFile.Item(i)->SubFile().Count(); ++j) {
            if (!ElencoFile.Item(i)->SubFile().Item(j)->Backup)
                continue;
            if (const esito::Esito<void> tolto = files::removeFile(backup, files::programFolder()); !tolto.ok())
                qCInfo(lcUpdater) << "a link in the Backup folder's place not removed:" << tolto.fault().text;
            return;
        }
    }
}

} // namespace

QString Installazione::CartellaArchivio(const FileClass& f)
{
    if (f.FileName.size() <= 4)
        return QString();
    const QString nome = f.FileName.left(f.FileName.size() - 4);
    if (!files::isSafeName(nome))
        return QString();
    return PercorsoTemp + nome;
}

QString Installazione::Sorgente(const FileClass& f, const SubFileClass& s)
{
    const QString relativo = percorsoRelativoSicuro(s.FileName);
    if (relativo.isEmpty())
        return QString();
    if (f.FileType == QLatin1String("ZIP")) {
        const QString cartella = CartellaArchivio(f);
        return cartella.isEmpty() ? QString() : files::resolveCase(cartella + QLatin1Char('/') + relativo);
    }
    return files::resolveCase(PercorsoTemp + relativo);
}

bool Installazione::creaCartella(const QString& cartella)
{
    QStringList mancanti;
    for (QString c = QDir::cleanPath(cartella); !c.isEmpty() && !QFileInfo::exists(c);) {
        mancanti.prepend(c);
        const QString madre = QFileInfo(c).path();
        if (madre == c)
            break;
        c = madre;
    }
    for (const QString& c : mancanti) {
        if (!files::makeFolder(c))
            return QFileInfo(c).isDir();
        cartelle_ << c;
    }
    return QFileInfo(cartella).isDir();
}

bool Installazione::copia(const QString& da, const QString& a, files::CopyRights diritti)
{
    const esito::Esito<void> copiato = files::replaceWithCopy(a, da, diritti);
    if (!copiato.ok()) {
        qCInfo(lcUpdater) << "a copy failed:" << copiato.fault().text;
        if (senzaSpazio(copiato.fault().code))
            spazioEsaurito_ = true;
    }
    return copiato.ok();
}

Installazione::Esito Installazione::preparaCopia(const FileClass& f, const SubFileClass& s,
                                                 const DestinazioneRisolta& d, Passo* passo) const
{
    const QString nome = percorsoRelativoSicuro(s.FileName);
    if (d.tipo != DestinazioneRisolta::Tipo::Programma || nome.isEmpty()) {
        qCInfo(lcUpdater) << "a file not installed: its name or destination leaves the program folder" << s.FileName
                          << s.Destination;
        return Esito::Fallito;
    }
    QString destinazione = d.percorso;
    if (d.cartella()) {
        // A folder: the file under its own name.
        destinazione = files::resolveCase(destinazione + nome.mid(nome.lastIndexOf(QLatin1Char('/')) + 1));
    }
    if (QDir::cleanPath(destinazione) == QDir::cleanPath(files::programFolder()) || QFileInfo(destinazione).isDir()) {
        qCInfo(lcUpdater) << "a file not installed: its destination is a folder" << destinazione;
        return Esito::Fallito;
    }
    const QString sorgente = Sorgente(f, s);
    // Every listed file must be there once the downloads and unpacking are done.
    if (sorgente.isEmpty() || !QFileInfo(sorgente).isFile()) {
        qCInfo(lcUpdater) << "a file not installed: it was not downloaded or unpacked" << s.FileName;
        return Esito::Fallito;
    }
    Passo p;
    p.sorgente = sorgente;
    p.destinazione = destinazione;
    if (s.Backup) {
        p.copiaBackup = PercorsoBackup + nome;
        // Never written through a link into what it points to.
        if (perCollegamento(p.copiaBackup)) {
            qCInfo(lcUpdater) << "a file not installed: the folder of its backup copy is a link" << p.copiaBackup;
            return Esito::Fallito;
        }
    }
    p.eseguibile = s.FileType == QLatin1String("EXE") || eseguibile(sorgente);
    *passo = p;
    return Esito::Installato;
}

Installazione::Esito Installazione::Prepara(int IFile, int ISubFile, Passo* passo) const
{
    FileClass* f = ElencoFile.Item(IFile);
    SubFileClass* s = f ? f->SubFile().Item(ISubFile) : nullptr;
    if (!s)
        return Esito::Fallito;
    const DestinazioneRisolta d = RisolviDestinazione(s->Destination);
    if (d.tipo == DestinazioneRisolta::Tipo::Sistema) {
        qCInfo(lcUpdater) << "a file skipped: its destination is a system folder" << s->FileName << s->Destination;
        return Esito::Saltato;
    }
    if (s->FileType != QLatin1String("MDB") || s->Overwrite)
        return preparaCopia(*f, *s, d, passo);
    const QString modello = Sorgente(*f, *s);
    if (d.tipo != DestinazioneRisolta::Tipo::Programma || d.cartella() || modello.isEmpty()
        || !QFileInfo(modello).isFile()) {
        qCInfo(lcUpdater) << "a database not merged: no template or no destination in the program folder" << s->FileName
                          << s->Destination;
        return Esito::Fallito;
    }
    Passo p;
    p.unione = true;
    p.sorgente = modello;
    p.destinazione = d.percorso;
    p.importQuery = s->ImportQuery;
    p.importTable = s->ImportTable;
    *passo = p;
    return Esito::Installato;
}

bool Installazione::Esegui(const Passo& p)
{
    if (p.unione) {
        bool ogniPasso = false;
        const esito::Esito<void> unito = AggiornaStrutturaDB(p.sorgente, p.destinazione, p.importQuery, p.importTable,
                                                             &ogniPasso);
        if (!unito.ok() || !ogniPasso)
            qCInfo(lcUpdater) << "a database not merged:" << p.destinazione
                              << (unito.ok() ? QStringLiteral("a step of the merge failed") : unito.fault().text);
        return unito.ok() && ogniPasso;
    }
    if (!p.copiaBackup.isEmpty() && QFileInfo(p.destinazione).isFile()) {
        if (!creaCartella(QFileInfo(p.copiaBackup).path()) || !copia(p.destinazione, p.copiaBackup, {})) {
            qCInfo(lcUpdater) << "a file not installed: its backup copy cannot be made" << p.copiaBackup;
            return false;
        }
    }
    // The rights of the file it replaces (a new file takes those it came with), and
    // runnable from the moment it is in place when it is a program.
    files::CopyRights diritti;
    diritti.keepExisting = true;
    diritti.executable = p.eseguibile;
    if (!creaCartella(QFileInfo(p.destinazione).path()) || !copia(p.sorgente, p.destinazione, diritti)) {
        qCInfo(lcUpdater) << "a file not installed: it cannot be copied into place" << p.destinazione;
        return false;
    }
    return true;
}

namespace {

// `assoluto` relative to the program folder `cartella`; empty when it lies elsewhere.
QString relativo(const QString& cartella, const QString& assoluto)
{
    const QString p = QDir::cleanPath(assoluto);
    return p.startsWith(cartella + QLatin1Char('/')) ? p.mid(cartella.size() + 1) : QString();
}

bool esiste(const QString& percorso)
{
    struct stat st;
    return ::lstat(QFile::encodeName(percorso).constData(), &st) == 0;
}

// Lists the files and folders the update adds in the install log `log` (the plan's,
// empty when there is none), so that uninstalling removes them with the rest. False when the
// log exists but cannot be rewritten.
bool registraNelLog(const QString& log, const QStringList& file, const QStringList& cartelle)
{
    installer::RegistroInstallazione r;
    if (log.isEmpty() || !installer::RegistroInstallazione::leggi(log, &r))
        return true; // not installed by the setup: nothing to keep up to date
    bool cambiato = false;
    for (const QString& c : cartelle) {
        if (!r.cartelleCreate.contains(c)) {
            r.cartelleCreate << c;
            cambiato = true;
        }
    }
    for (const QString& f : file) {
        if (!r.file.contains(f)) {
            r.file << f;
            cambiato = true;
        }
    }
    return !cambiato || r.scrivi(log).ok();
}

// Every download as long as its manifest says, where it says.
bool scaricatiInteri()
{
    for (int i = 1; i <= ElencoFile.Count(); ++i) {
        const FileClass* f = ElencoFile.Item(i);
        if (f->FileSize == 0)
            continue;
        const QFileInfo scaricato(PercorsoTemp + f->FileName);
        if (!scaricato.isFile() || scaricato.size() != f->FileSize)
            return false;
    }
    return true;
}

// Unpacks every archive; a failure shows the library's code. An archive may unpack to
// a bounded multiple of its own size, and never to more than the disk can take.
bool decomprimiTutti(qint64 espansioneMassima, bool* spazio)
{
    for (int i = 1; i <= ElencoFile.Count(); ++i) {
        FileClass* f = ElencoFile.Item(i);
        if (f->FileType != QLatin1String("ZIP"))
            continue;
        const QString cartella = Installazione::CartellaArchivio(*f);
        // Unpacked only where the journal's rule could name what it holds: never through
        // a link (Temp, or the archive's folder, leading elsewhere) nor into the copies'
        // folder. Checked before anything is created.
        const QString dentro = relativo(files::programFolder(), cartella);
        if (!cartella.isEmpty()
            && (dentro.isEmpty()
                || !giornale::percorsoAmmesso(files::programFolder(), dentro + QStringLiteral("/x")))) {
            qCInfo(lcUpdater) << "an archive not unpacked: its folder is reached through a link or is the install's own"
                              << cartella;
            return false;
        }
        const qint64 libero = QStorageInfo(PercorsoTemp).bytesAvailable();
        qint64 limite = espansioneMassima * qMax<qint64>(QFileInfo(PercorsoTemp + f->FileName).size(), 1);
        const bool limiteDaSpazio = libero >= 0 && libero < limite;
        if (limiteDaSpazio)
            limite = libero;
        const int esito = cartella.isEmpty() ? 2 : Decomprimi(PercorsoTemp + f->FileName, cartella, limite);
        if (esito != 0) {
            *spazio = esito == unzip::kSpazioEsaurito || (esito == unzip::kTroppoGrande && limiteDaSpazio);
            avvisi().messaggio(QString::number(esito), IconaAvviso::Nessuna, QStringLiteral("Update"));
            return false;
        }
    }
    return true;
}

} // namespace

bool Pianifica(PianoInstallazione* piano)
{
    const QString cartella = files::programFolder();
    const Installazione inst{};
    // Every target checked and worked out before anything changes: a refusal installs
    // nothing.
    for (int i = 1; i <= ElencoFile.Count(); ++i) {
        for (int j = 1; j <= ElencoFile.Item(i)->SubFile().Count(); ++j) {
            Installazione::Passo p;
            const Installazione::Esito e = inst.Prepara(i, j, &p);
            if (e == Installazione::Esito::Fallito)
                return false;
            if (e == Installazione::Esito::Installato)
                piano->passi.push_back(p);
        }
    }
    if (piano->passi.empty())
        return false;

    // The journal: each file the install writes once, as it stands now (the backup
    // copies included); the folders it will create, outermost first.
    giornale::Giornale& g = piano->giornale;
    piano->copie = PercorsoTemp + QStringLiteral(".ripristino");
    g.copie = relativo(cartella, piano->copie);
    QSet<QString> visti;
    int copia = 0;
    bool pianificato = !g.copie.isEmpty();
    auto voce = [&](giornale::Voce::Tipo tipo, const QString& destinazione) {
        giornale::Voce v;
        v.tipo = tipo;
        v.percorso = relativo(cartella, destinazione);
        if (tipo != giornale::Voce::Tipo::Aggiunge)
            v.copia = QString::number(++copia);
        g.voci.push_back(v);
        pianificato = pianificato && !v.percorso.isEmpty();
    };
    // A file the install writes: replaced when it is there, added otherwise.
    auto scritto = [&](const QString& destinazione, bool log) {
        if (esiste(destinazione)) {
            voce(giornale::Voce::Tipo::Sostituisce, destinazione);
        } else {
            voce(giornale::Voce::Tipo::Aggiunge, destinazione);
            if (log)
                piano->aggiunti << destinazione;
        }
    };
    auto cartelle = [&](const QString& destinazione, bool log) {
        QStringList mancanti;
        for (QString c = QFileInfo(destinazione).path(); c.size() > cartella.size() && !esiste(c);
             c = QFileInfo(c).path())
            mancanti.prepend(c);
        for (const QString& c : mancanti) {
            const QString r = relativo(cartella, c);
            if (g.cartelle.contains(r))
                continue;
            g.cartelle << r;
            if (log)
                piano->nuoveCartelle << c;
        }
    };
    for (const Installazione::Passo& p : piano->passi) {
        const QString destinazione = QDir::cleanPath(p.destinazione);
        // The backup copy of a file that is there now, or that an earlier target adds.
        const QString backup = QDir::cleanPath(p.copiaBackup);
        if (!p.unione && !p.copiaBackup.isEmpty() && !visti.contains(backup)
            && (esiste(destinazione) || visti.contains(destinazione))) {
            visti.insert(backup);
            // Backup/ belongs to the data the uninstaller removes: not in the install log.
            scritto(backup, false);
            cartelle(backup, false);
        }
        if (visti.contains(destinazione))
            continue;
        visti.insert(destinazione);
        if (p.unione) {
            voce(esiste(destinazione) ? giornale::Voce::Tipo::Unisce : giornale::Voce::Tipo::Aggiunge, destinazione);
            // What the engine keeps beside a database it was writing goes back with it.
            for (const QString& suffisso : {QStringLiteral("-journal"), QStringLiteral("-wal")})
                if (esiste(destinazione + suffisso))
                    voce(giornale::Voce::Tipo::Sostituisce, destinazione + suffisso);
        } else {
            scritto(destinazione, true);
        }
        cartelle(destinazione, true);
    }
    // The install log learns what the update adds before it exists: its change is one of
    // the journal's, put back by an undo.
    if (!piano->aggiunti.isEmpty() || !piano->nuoveCartelle.isEmpty()) {
        const QString log = QDir::cleanPath(files::resolveCase(cartella + QLatin1Char('/') + installer::nomeLog()));
        if (QFileInfo(log).isFile() && !QFileInfo(log).isSymLink() && !visti.contains(log)) {
            visti.insert(log);
            scritto(log, false);
            piano->log = log;
        }
    }
    if (!pianificato) {
        qCInfo(lcUpdater) << "the update not installed: a target lies outside the program folder";
        return false;
    }
    // Only a journal the next start can read: every path by the journal's one rule (a
    // link on the way is one of the program's own folders kept elsewhere).
    bool ammesso = giornale::copieAmmesse(cartella, g.copie);
    for (const giornale::Voce& v : g.voci)
        ammesso = ammesso && giornale::percorsoAmmesso(cartella, v.percorso);
    for (const QString& c : g.cartelle)
        ammesso = ammesso && giornale::percorsoAmmesso(cartella, c);
    if (!ammesso)
        qCInfo(lcUpdater) << "the update not installed: a target is reached through a link the journal cannot follow";
    return ammesso;
}

bool ConservaCopie(const PianoInstallazione& piano, bool* spazio)
{
    const QString cartella = files::programFolder();
    const giornale::Giornale& g = piano.giornale;
    // Never through a link: one in the copies' place goes as a link.
    if (!files::removeTree(piano.copie, cartella).ok() || !files::makePath(piano.copie))
        return false;
    for (const giornale::Voce& v : g.voci) {
        if (v.tipo == giornale::Voce::Tipo::Aggiunge)
            continue;
        const QString da = cartella + QLatin1Char('/') + v.percorso;
        // A file the install replaces keeps its content under a link; a database merged
        // in place (and what the engine keeps beside it) needs a copy of its own.
        const bool collega = v.tipo == giornale::Voce::Tipo::Sostituisce
                             && !v.percorso.endsWith(QLatin1String("-journal"))
                             && !v.percorso.endsWith(QLatin1String("-wal"));
        if (const int errore = giornale::conserva(da, piano.copie + QLatin1Char('/') + v.copia, collega); errore != 0) {
            qCInfo(lcUpdater) << "the update not installed: a copy for undoing cannot be made" << da << ":"
                              << qt_error_string(errore);
            *spazio = senzaSpazio(errore);
            (void)files::removeTree(piano.copie, cartella);
            return false;
        }
    }
    (void)files::syncFolder(piano.copie);
    giornale::puntoDiProva(QStringLiteral("copie"));
    if (!giornale::scrivi(cartella, g)) {
        qCInfo(lcUpdater) << "the update not installed: the journal cannot be written";
        // A journal whose sync alone failed is on disk: nothing was changed yet.
        QFile::remove(giornale::percorso(cartella));
        (void)files::removeTree(piano.copie, cartella);
        return false;
    }
    // What the update adds is known to the uninstaller before it exists; the log's old
    // content is among the copies.
    if (!registraNelLog(piano.log, piano.aggiunti, piano.nuoveCartelle)) {
        qCInfo(lcUpdater) << "the update not installed: the install log cannot be written";
        // The log is as it was (written whole or not at all): nothing was changed yet.
        (void)giornale::chiudi(cartella, g);
        return false;
    }
    giornale::puntoDiProva(QStringLiteral("giornale"));
    return true;
}

bool Applica(const PianoInstallazione& piano, Installazione* inst)
{
    for (size_t k = 0; k < piano.passi.size(); ++k) {
        if (!inst->Esegui(piano.passi[k]))
            return false;
        // The new file is held too: no catalogue starts on what an undo may yet put back.
        TieniAncheFile(piano.passi[k].destinazione);
        giornale::puntoDiProva(QStringLiteral("file:%1").arg(k + 1));
    }
    return true;
}

std::optional<EsitoInstallazione::Tipo> Conferma(PianoInstallazione* piano)
{
    using Tipo = EsitoInstallazione::Tipo;
    const QString cartella = files::programFolder();
    giornale::Giornale& g = piano->giornale;
    // Every new file on disk before the journal says so.
    QSet<QString> cartelleToccate;
    for (const giornale::Voce& v : g.voci)
        cartelleToccate.insert(QFileInfo(cartella + QLatin1Char('/') + v.percorso).path());
    // A folder the install made is an entry of its parent: without that synced too, a
    // power cut could keep "confirmed" and lose the folder with its files.
    for (const QString& c : g.cartelle)
        cartelleToccate.insert(QFileInfo(cartella + QLatin1Char('/') + c).path());
    for (const QString& c : cartelleToccate)
        (void)files::syncFolder(c);
    // The new release, recorded once every file is in place.
    KeyCollection nuove = Chiavi;
    nuove.Add(QStringLiteral("Application.Name"), Manifesto.NomeAggiornamento, false);
    nuove.Add(QStringLiteral("Application.Company"), Manifesto.SocietaAggiornamento, false);
    const QString versione = VersioneFile(ProgrammaPrincipale());
    if (!versione.isEmpty())
        nuove.Add(QStringLiteral("Application.Relise"), VersioneBreve(versione), false);
    nuove.Add(QStringLiteral("Application.Description"), Manifesto.DescrizioneAggiornamento, false);
    g.confermato = true;
    g.chiavi = nuove.contenuto();
    if (!giornale::scrivi(cartella, g)) {
        // The journal on disk may say either state now: only once it says "installing"
        // again may the install be undone.
        g.confermato = false;
        g.chiavi.clear();
        if (!giornale::scrivi(cartella, g)) {
            qCInfo(lcUpdater) << "the update neither confirmed nor undone: the next start finishes it";
            return Tipo::NonRipristinato;
        }
        giornale::puntoDiProva(QStringLiteral("riscritto"));
        return std::nullopt;
    }
    giornale::puntoDiProva(QStringLiteral("conferma"));
    // From here on only forward: every file is the new release.
    if (!giornale::completa(cartella, g)) {
        qCInfo(lcUpdater) << "the update installed, its key file not written: the next start writes it";
        return Tipo::DaCompletare;
    }
    giornale::puntoDiProva(QStringLiteral("chiavi"));
    Chiavi = nuove;
    if (!giornale::chiudi(cartella, g))
        qCInfo(lcUpdater) << "the journal of a finished update not removed: the next start removes it";
    return Tipo::Installato;
}

EsitoInstallazione::Tipo Annulla(const PianoInstallazione& piano)
{
    using Tipo = EsitoInstallazione::Tipo;
    const QString cartella = files::programFolder();
    // Undone from the journal: the same steps as the next start would take.
    switch (giornale::annulla(cartella, piano.giornale)) {
    case giornale::Annullamento::Riuscito:
        if (giornale::chiudi(cartella, piano.giornale))
            return Tipo::Annullato;
        break;
    case giornale::Annullamento::NonRiuscito:
        break;
    case giornale::Annullamento::CopiaPerduta:
        // Nothing more can ever be put back: the journal would only block the update
        // that makes the folder whole again.
        if (giornale::chiudi(cartella, piano.giornale))
            return Tipo::CopiaPerduta;
        break;
    }
    qCInfo(lcUpdater) << "a failed update not undone whole: the journal stays for the next start";
    return Tipo::NonRipristinato;
}

EsitoInstallazione InstallaAggiornamento(qint64 espansioneMassima)
{
    using Tipo = EsitoInstallazione::Tipo;
    EsitoInstallazione esito;
    if (!scaricatiInteri() || !decomprimiTutti(espansioneMassima, &esito.spazio))
        return esito;
    togliCollegamentoBackup();
    PianoInstallazione piano;
    if (!Pianifica(&piano))
        return esito;
    // Every file the install (or its undo) changes, locked as a catalogue locks its file:
    // a catalogue of another program folder may have this folder's database open through
    // a link. Held until the caller lets the folder go.
    if (!PrendiFilePerInstallare(giornale::fileDaRimettere(files::programFolder(), piano.giornale))) {
        esito.tipo = Tipo::InUso;
        return esito;
    }
    if (!ConservaCopie(piano, &esito.spazio))
        return esito;
    Installazione inst;
    const bool applicato = Applica(piano, &inst);
    esito.spazio = esito.spazio || inst.spazioEsaurito();
    if (applicato) {
        if (const std::optional<Tipo> confermato = Conferma(&piano)) {
            esito.tipo = *confermato;
            return esito;
        }
    } else {
        qCInfo(lcUpdater) << "the update not installed: a target failed";
    }
    esito.tipo = Annulla(piano);
    return esito;
}

QString TestoEsito(const EsitoInstallazione& esito)
{
    using Tipo = EsitoInstallazione::Tipo;
    int numero = 24;
    switch (esito.tipo) {
    case Tipo::Installato:
        return TestoUpdate(4);
    case Tipo::DaCompletare:
        return TestoUpdate(29);
    case Tipo::Annullato:
        numero = 20;
        break;
    case Tipo::NonInstallato:
        numero = 30;
        break;
    case Tipo::InUso:
        return QString(); // the question (text 27) said it; nothing changed
    case Tipo::NonRipristinato:
        numero = 24;
        break;
    case Tipo::CopiaPerduta:
        numero = 28;
        break;
    }
    const QString testo = TestoUpdate(numero);
    return esito.spazio ? testo + QLatin1Char('\n') + TestoUpdate(21) : testo;
}

} // namespace updater

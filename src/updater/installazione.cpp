#include "updater/installazione.h"
#include "updater/traccia.h"

#include "core/strutturadb.h"
#include "installer/cartelle.h"
#include "installer/registro.h"
#include "platform/files.h"
#include "updater/avvio.h"
#include "updater/modulomain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>

namespace updater {

namespace {

// Adds execute rights wherever the file can be read.
bool rendiEseguibile(const QString& percorso)
{
    const QByteArray p = QFile::encodeName(percorso);
    struct stat st;
    if (::stat(p.constData(), &st) != 0)
        return false;
    mode_t modo = st.st_mode & 07777;
    if (modo & S_IRUSR)
        modo |= S_IXUSR;
    if (modo & S_IRGRP)
        modo |= S_IXGRP;
    if (modo & S_IROTH)
        modo |= S_IXOTH;
    return ::chmod(p.constData(), modo) == 0;
}

bool eseguibile(const QString& percorso)
{
    struct stat st;
    return ::stat(QFile::encodeName(percorso).constData(), &st) == 0 && (st.st_mode & S_IXUSR);
}

} // namespace

Installazione::Installazione(const QString& copie) : copie_(copie) {}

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
        if (!QDir().mkdir(c))
            return QFileInfo(c).isDir();
        cartelle_ << c;
    }
    return QFileInfo(cartella).isDir();
}

bool Installazione::copia(const QString& da, const QString& a)
{
    int errore = 0;
    const bool ok = copiaFileSicura(da, a, &errore);
    if (!ok && senzaSpazio(errore))
        spazioEsaurito_ = true;
    return ok;
}

bool Installazione::conserva(const QString& destinazione)
{
    const QString chiave = QFileInfo(destinazione).absoluteFilePath();
    for (const Copia& c : conservate_)
        if (c.destinazione == chiave)
            return true;
    Copia c{chiave, QString()};
    if (QFileInfo::exists(chiave)) {
        if (!QDir().mkpath(copie_))
            return false;
        c.copia = QDir(copie_).filePath(QString::number(conservate_.size()));
        QFile::remove(c.copia);
        if (!copia(chiave, c.copia))
            return false;
    }
    conservate_.push_back(c);
    return true;
}

Installazione::Esito Installazione::Installa(int IFile, int ISubFile)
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
    const QString nome = percorsoRelativoSicuro(s->FileName);
    if (d.tipo != DestinazioneRisolta::Tipo::Programma || nome.isEmpty()) {
        qCInfo(lcUpdater) << "a file not installed: its name or destination leaves the program folder" << s->FileName
                          << s->Destination;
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

    const QString sorgente = Sorgente(*f, *s);
    // Every listed file must be there once the downloads and unpacking are done.
    if (sorgente.isEmpty() || !QFileInfo(sorgente).isFile()) {
        qCInfo(lcUpdater) << "a file not installed: it was not downloaded or unpacked" << s->FileName;
        return Esito::Fallito;
    }
    if (s->Backup && QFileInfo(destinazione).isFile()) {
        const QString copiaBackup = PercorsoBackup + nome;
        if (!QDir().mkpath(QFileInfo(copiaBackup).path()) || !copia(destinazione, copiaBackup)) {
            qCInfo(lcUpdater) << "a file not installed: its backup copy cannot be made" << copiaBackup;
            return Esito::Fallito;
        }
    }
    if (!conserva(destinazione) || !creaCartella(QFileInfo(destinazione).path()) || !copia(sorgente, destinazione)) {
        qCInfo(lcUpdater) << "a file not installed: it cannot be copied into place" << destinazione;
        return Esito::Fallito;
    }
    if ((s->FileType == QLatin1String("EXE") || eseguibile(sorgente)) && !rendiEseguibile(destinazione)) {
        qCInfo(lcUpdater) << "a file not installed: it cannot be made executable" << destinazione;
        return Esito::Fallito;
    }
    return Esito::Installato;
}

int Installazione::CopyFile(int IFile, int ISubFile) { return Installa(IFile, ISubFile) == Esito::Fallito ? 0 : 1; }

Installazione::Esito Installazione::Unisci(int IFile, int ISubFile)
{
    FileClass* f = ElencoFile.Item(IFile);
    SubFileClass* s = f ? f->SubFile().Item(ISubFile) : nullptr;
    if (!s)
        return Esito::Fallito;
    const DestinazioneRisolta d = RisolviDestinazione(s->Destination);
    if (d.tipo == DestinazioneRisolta::Tipo::Sistema) {
        qCInfo(lcUpdater) << "a database skipped: its destination is a system folder" << s->FileName << s->Destination;
        return Esito::Saltato;
    }
    const QString modello = Sorgente(*f, *s);
    if (d.tipo != DestinazioneRisolta::Tipo::Programma || d.cartella() || modello.isEmpty()
        || !QFileInfo(modello).isFile()) {
        qCInfo(lcUpdater) << "a database not merged: no template or no destination in the program folder" << s->FileName
                          << s->Destination;
        return Esito::Fallito;
    }
    if (!conserva(d.percorso)) {
        qCInfo(lcUpdater) << "a database not merged: its copy for undoing cannot be made" << d.percorso;
        return Esito::Fallito;
    }
    bool ogniPasso = false;
    const db::Esito<void> unito = AggiornaStrutturaDB(modello, d.percorso, s->ImportQuery, s->ImportTable, &ogniPasso);
    if (!unito.ok() || !ogniPasso)
        qCInfo(lcUpdater) << "a database not merged:" << d.percorso
                          << (unito.ok() ? QStringLiteral("a step of the merge failed") : unito.fault().text);
    return unito.ok() && ogniPasso ? Esito::Installato : Esito::Fallito;
}

QStringList Installazione::fileAggiunti() const
{
    QStringList out;
    for (const Copia& c : conservate_)
        if (c.copia.isEmpty() && QFileInfo::exists(c.destinazione))
            out << c.destinazione;
    return out;
}

bool Installazione::registraNelLog() const
{
    const QString log = files::resolveCase(files::programFolder() + QLatin1Char('/') + installer::nomeLog());
    installer::RegistroInstallazione r;
    if (!QFileInfo(log).isFile() || !installer::RegistroInstallazione::leggi(log, &r))
        return true; // not installed by the setup: nothing to keep up to date
    bool cambiato = false;
    for (const QString& c : cartelle_) {
        if (!r.cartelleCreate.contains(c)) {
            r.cartelleCreate << c;
            cambiato = true;
        }
    }
    for (const QString& f : fileAggiunti()) {
        if (!r.file.contains(f)) {
            // Before the log itself, which the uninstaller removes last anyway.
            r.file << f;
            cambiato = true;
        }
    }
    return !cambiato || r.scrivi(log).ok();
}

bool Installazione::Ripristina()
{
    bool ok = true;
    // The latest change first.
    for (auto it = conservate_.rbegin(); it != conservate_.rend(); ++it) {
        if (it->copia.isEmpty()) {
            const bool tolto = QFile::remove(it->destinazione) || !QFileInfo::exists(it->destinazione);
            if (!tolto)
                qCInfo(lcUpdater) << "a file the update added not removed:" << it->destinazione;
            ok = tolto && ok;
        } else {
            // The content and the access rights it had (the install may have added
            // execute rights).
            struct stat st;
            const bool modo = ::stat(QFile::encodeName(it->copia).constData(), &st) == 0;
            const bool rimesso = copiaFileSicura(it->copia, it->destinazione);
            if (!rimesso)
                qCInfo(lcUpdater) << "a file the update replaced not put back:" << it->destinazione;
            ok = rimesso && ok;
            if (modo)
                ::chmod(QFile::encodeName(it->destinazione).constData(), st.st_mode & 07777);
        }
    }
    conservate_.clear();
    // The folders it made, innermost first, when nothing else is in them.
    for (auto it = cartelle_.crbegin(); it != cartelle_.crend(); ++it)
        if (!QDir().rmdir(*it))
            qCInfo(lcUpdater) << "a folder the update made left: it is not empty or cannot be removed" << *it;
    cartelle_.clear();
    return ok;
}

} // namespace updater

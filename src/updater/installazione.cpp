#include "updater/installazione.h"

#include "core/strutturadb.h"
#include "platform/files.h"
#include "updater/avvio.h"
#include "updater/modulomain.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace updater {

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
        if (!copiaFileSicura(chiave, c.copia))
            return false;
    }
    conservate_.push_back(c);
    return true;
}

int Installazione::CopyFile(int IFile, int ISubFile)
{
    FileClass* f = ElencoFile.Item(IFile);
    SubFileClass* s = f ? f->SubFile().Item(ISubFile) : nullptr;
    if (!s)
        return 0;
    const QString destinazione = RisolviPercorso(s->Destination);
    if (destinazione.isEmpty() || destinazione.endsWith(QLatin1Char('/')))
        return 0;
    bool ok = true;
    if (s->Backup && QFileInfo(destinazione).isFile()) {
        const QString nome = percorsoRelativoSicuro(s->FileName);
        const QString copia = nome.isEmpty() ? QString() : PercorsoBackup + nome;
        ok = !copia.isEmpty() && QDir().mkpath(QFileInfo(copia).path())
            && copiaFileSicura(destinazione, copia);
    }
    const QString sorgente = Sorgente(*f, *s);
    if (ok && !sorgente.isEmpty() && QFileInfo(sorgente).isFile()) {
        ok = conserva(destinazione) && QDir().mkpath(QFileInfo(destinazione).path())
            && copiaFileSicura(sorgente, destinazione);
    }
    return ok ? 1 : 0;
}

bool Installazione::Unisci(int IFile, int ISubFile)
{
    FileClass* f = ElencoFile.Item(IFile);
    SubFileClass* s = f ? f->SubFile().Item(ISubFile) : nullptr;
    if (!s)
        return false;
    const QString modello = Sorgente(*f, *s);
    const QString destinazione = RisolviPercorso(s->Destination);
    if (modello.isEmpty() || !QFileInfo(modello).isFile() || destinazione.isEmpty())
        return false;
    if (!conserva(destinazione))
        return false;
    bool ogniPasso = false;
    return AggiornaStrutturaDB(modello, destinazione, s->ImportQuery, s->ImportTable, &ogniPasso)
        && ogniPasso;
}

bool Installazione::Ripristina()
{
    bool ok = true;
    // The latest change first.
    for (auto it = conservate_.rbegin(); it != conservate_.rend(); ++it) {
        if (it->copia.isEmpty())
            ok = (QFile::remove(it->destinazione) || !QFileInfo::exists(it->destinazione)) && ok;
        else
            ok = copiaFileSicura(it->copia, it->destinazione) && ok;
    }
    conservate_.clear();
    return ok;
}

} // namespace updater

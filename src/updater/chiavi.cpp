/*
 * Keeps the updater's settings in two parallel vectors, the entries and their case-folded keys,
 * joined by index. Loading decodes the file, cuts each line by fixed offsets and passes the pieces
 * to Add, which refuses, changes or appends. Saving turns the entries back into lines and replaces
 * the whole file, and works only once a load has remembered the path.
 */
#include "updater/chiavi.h"
#include "updater/traccia.h"

#include "updater/modulomain.h"

#include "platform/files_gruppo.h"
#include "platform/sostituzione.h"

#include <QFile>
#include <QFileInfo>

namespace updater {

int KeyCollection::trova(const QString& chiave) const
{
    const QString c = chiave.toCaseFolded();
    for (size_t i = 0; i < chiavi_.size(); ++i)
        if (chiavi_[i] == c)
            return int(i);
    return -1;
}

bool KeyCollection::ammessa(const QString& KeyName, const QString& KeyValue)
{
    // Other_Control takes in the tab as well as CR and LF, so a file line with a tab in its name
    // or value is dropped on loading too.
    auto controllo = [](const QString& t) {
        for (const QChar ch : t)
            if (ch.category() == QChar::Other_Control)
                return true;
        return false;
    };
    // A colon is refused only in the name, because loading cuts at the first one; a value may hold
    // colons.
    return !KeyName.isEmpty() && !KeyName.contains(QLatin1Char(':')) && !controllo(KeyName) && !controllo(KeyValue);
}

bool KeyCollection::Add(const QString& KeyName, const QString& KeyValue, bool Save, const QString& sKey)
{
    if (!ammessa(KeyName, KeyValue))
        return false;
    const QString chiave = sKey.isEmpty() ? KeyName : sKey;
    const int i = trova(chiave);
    const bool nuova = i < 0;
    if (nuova) {
        voci_.push_back(KeyClass{KeyName, KeyValue});
        chiavi_.push_back(chiave.toCaseFolded());
    } else {
        voci_[size_t(i)].KeyValue = KeyValue;
    }
    if (Save)
        SaveKeyFile();
    return nuova;
}

void KeyCollection::LoadKeyFile(const QString& FileName)
{
    Clear();
    QFile f(FileName);
    // Opening for appending creates a missing file and leaves an existing one as it is.
    if (!f.exists()) {
        QFile nuovo(FileName);
        if (nuovo.open(QIODevice::Append)) {
            files::shareMade(nuovo.handle(), QFileInfo(FileName).path());
            nuovo.close();
        }
    }
    if (!f.open(QIODevice::ReadOnly)) {
        qCInfo(lcUpdater) << "the key file not read:" << FileName << ":" << f.errorString();
    } else {
        QByteArray testo = f.readAll();
        static const QByteArray kBom = "\xEF\xBB\xBF";
        const bool utf8 = testo.startsWith(kBom);
        if (utf8)
            testo.remove(0, kBom.size());
        const QStringList linee = righe(utf8 ? QString::fromUtf8(testo) : daAnsi(testo));
        int numero = 0;
        for (const QString& linea : linee) {
            ++numero;
            const qsizetype p = linea.indexOf(QLatin1Char(':')) + 1; // from 1; 0 = none
            // Takes off the "@", the blank and the colon. For "@Server.Port : 80" p is 14, so the
            // name has 11 characters and the value 17 - 11 - 4 = 2. Without a colon p is 0 and the
            // length -3, so the line is skipped.
            const qsizetype lunghezzaNome = p - 3;
            if (lunghezzaNome <= 0) {
                // Only where: a line of the key file may carry a setting's value.
                if (!linea.trimmed().isEmpty())
                    qCInfo(lcUpdater) << "a line of the key file not read: no name" << FileName << "line" << numero;
                continue;
            }
            const QString nome = linea.mid(1, lunghezzaNome);
            const qsizetype lunghezzaValore = linea.size() - lunghezzaNome - 4;
            const QString valore = lunghezzaValore > 0 ? linea.right(lunghezzaValore) : QString();
            // Saving here would write a half-loaded list, and to the earlier path, since nomeFile_
            // changes only after the loop.
            Add(nome, valore, false);
        }
    }
    nomeFile_ = FileName;
}

QByteArray KeyCollection::contenuto() const
{
    QByteArray testo;
    // The "@" and " : " are the four characters LoadKeyFile's offsets count, so both must change
    // together.
    for (const KeyClass& k : voci_)
        testo += inAnsi(QLatin1Char('@') + k.KeyName + QLatin1String(" : ") + k.KeyValue) + "\r\n";
    return testo;
}

bool KeyCollection::SaveKeyFile()
{
    if (nomeFile_.isEmpty())
        return false;
    // A write that fails (disk full, no rights) leaves the old file whole.
    return files::replaceWhole(nomeFile_, contenuto(), 0644).ok();
}

KeyClass KeyCollection::Item(int posizione) const
{
    if (posizione < 1 || posizione > Count())
        return KeyClass{};
    return voci_[size_t(posizione - 1)];
}

KeyClass KeyCollection::Item(const QString& chiave) const
{
    const int i = trova(chiave);
    return i < 0 ? KeyClass{} : voci_[size_t(i)];
}

void KeyCollection::Remove(int posizione)
{
    if (posizione < 1 || posizione > Count())
        return;
    // Both vectors lose the same index, or later keys would point at the wrong entries.
    voci_.erase(voci_.begin() + (posizione - 1));
    chiavi_.erase(chiavi_.begin() + (posizione - 1));
    SaveKeyFile();
}

void KeyCollection::Remove(const QString& chiave)
{
    const int i = trova(chiave);
    if (i >= 0)
        Remove(i + 1);
}

} // namespace updater

#pragma once
// The update manifest in memory: the files an update downloads (`FileCollection` of
// `FileClass`) and, for each, the target files taken from it (`SubFileCollection` of
// `SubFileClass`): the download itself, or entries of a downloaded ZIP archive.
//
// Both collections keep their records in insertion order, at positions 1 to Count().
// A record may also be stored under a key text (unique, compared without regard to
// case); the updater adds without keys and reaches records by position. A position or
// key that is not stored gives nullptr.

#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace updater {

// The zero date: 30 December 1899, midnight.
QDateTime dataZero();

class SubFileClass {
public:
    QString FileName;                // in the Temp folder, or below an archive's extraction folder
    qint32 FileSize = 0;             // kept, not acted on
    QString FileType;                // "MDB": a database whose structure may be merged
    QDateTime FileDate = dataZero(); // kept, not acted on
    QString Destination;             // target path with a leading folder token
    bool DLLRegister = false;        // kept, not acted on
    bool Backup = false;             // copy the replaced file into the Backup folder first
    bool Overwrite = false;          // "MDB": replace the database instead of merging its structure
    bool ImportQuery = false;        // merged "MDB": replace the saved queries too
    bool ImportTable = false;        // handed to the structure merge
};

// Ordered records with optional case-blind keys, shared by both collections.
template <class T> class Collezione {
public:
    T* Item(int posizione) const
    {
        return posizione >= 1 && posizione <= Count() ? voci_[size_t(posizione - 1)].get() : nullptr;
    }
    T* Item(const QString& chiave) const
    {
        const int i = trova(chiave);
        return i < 0 ? nullptr : voci_[size_t(i)].get();
    }
    int Count() const { return int(voci_.size()); }
    void Remove(int posizione)
    {
        if (posizione < 1 || posizione > Count())
            return;
        voci_.erase(voci_.begin() + (posizione - 1));
        chiavi_.erase(chiavi_.begin() + (posizione - 1));
    }
    void Remove(const QString& chiave)
    {
        const int i = trova(chiave);
        if (i >= 0)
            Remove(i + 1);
    }
    // The records in order (the collection's enumerator).
    auto begin() const { return voci_.begin(); }
    auto end() const { return voci_.end(); }

protected:
    // Appends `voce` under `sKey` (none when empty); nullptr, and nothing added, when
    // the key is already stored.
    T* aggiungi(std::unique_ptr<T> voce, const QString& sKey)
    {
        if (!sKey.isEmpty() && trova(sKey) >= 0)
            return nullptr;
        voci_.push_back(std::move(voce));
        chiavi_.push_back(sKey.toCaseFolded());
        return voci_.back().get();
    }
    void svuota()
    {
        // From the last position to the first.
        while (!voci_.empty()) {
            voci_.pop_back();
            chiavi_.pop_back();
        }
    }

private:
    int trova(const QString& chiave) const
    {
        if (chiave.isEmpty())
            return -1;
        const QString c = chiave.toCaseFolded();
        for (size_t i = 0; i < chiavi_.size(); ++i)
            if (chiavi_[i] == c)
                return int(i);
        return -1;
    }
    std::vector<std::unique_ptr<T>> voci_;
    std::vector<QString> chiavi_; // empty: no key
};

class SubFileCollection : public Collezione<SubFileClass> {
public:
    SubFileClass* Add(const QString& FileName, const QString& FileType, qint32 FileSize, const QDateTime& FileDate,
                      const QString& Destination, bool DLLRegister, bool Backup, bool Overwrite, bool ImportQuery,
                      bool ImportTable, const QString& sKey = QString());
};

class FileClass {
public:
    QString FileName;                // the download's name in the Temp folder
    QString FileType;                // "ZIP": an archive to extract
    qint32 FileSize = 0;             // kept, not acted on
    QDateTime FileDate = dataZero(); // kept, not acted on
    QString Destination;             // kept, not acted on (the sub-files carry the targets)
    QString Source;                  // path of the file on the update host, from its root

    // The download's target files; created empty on first use, so never null.
    SubFileCollection& SubFile();

private:
    std::unique_ptr<SubFileCollection> subFile_;
};

class FileCollection : public Collezione<FileClass> {
public:
    FileClass* Add(const QString& FileName, const QString& FileType, qint32 FileSize, const QDateTime& FileDate,
                   const QString& Source, const QString& Destination, const QString& sKey = QString());
    // Removes every record, from the last position to the first.
    void Clear() { svuota(); }
};

} // namespace updater

/*
 * Builds the manifest's records field by field and hands each to its collection, which owns it
 * from then on.
 */
#include "updater/manifesto.h"

namespace updater {

// Day 0 of OLE Automation dates: there 1.5 means 31 December 1899, noon.
QDateTime dataZero() { return QDateTime(QDate(1899, 12, 30), QTime(0, 0)); }

SubFileClass* SubFileCollection::Add(const QString& FileName, const QString& FileType, qint32 FileSize,
                                     const QDateTime& FileDate, const QString& Destination, bool DLLRegister,
                                     bool Backup, bool Overwrite, bool ImportQuery, bool ImportTable,
                                     const QString& sKey)
{
    auto s = std::make_unique<SubFileClass>();
    s->FileName = FileName;
    s->FileType = FileType;
    s->FileSize = FileSize;
    s->FileDate = FileDate;
    s->Destination = Destination;
    s->DLLRegister = DLLRegister;
    s->Backup = Backup;
    s->Overwrite = Overwrite;
    s->ImportQuery = ImportQuery;
    s->ImportTable = ImportTable;
    // The pointer returned is borrowed: it survives later additions, which move only the
    // unique_ptrs, and dies with Remove. On a duplicate key the new record is destroyed and the
    // caller gets nullptr.
    return aggiungi(std::move(s), sKey);
}

SubFileCollection& FileClass::SubFile()
{
    // Made once, so references handed out earlier stay valid while this FileClass lives.
    if (!subFile_)
        subFile_ = std::make_unique<SubFileCollection>();
    return *subFile_;
}

FileClass* FileCollection::Add(const QString& FileName, const QString& FileType, qint32 FileSize,
                               const QDateTime& FileDate, const QString& Source, const QString& Destination,
                               const QString& sKey)
{
    auto f = std::make_unique<FileClass>();
    f->FileName = FileName;
    f->FileType = FileType;
    f->FileSize = FileSize;
    f->FileDate = FileDate;
    // Source and Destination are neighbouring QString parameters: swapped arguments would still
    // compile.
    f->Source = Source;
    f->Destination = Destination;
    return aggiungi(std::move(f), sKey);
}

} // namespace updater

#pragma once
// The updater's key file "Vostrel.cfg": its settings as named entries, one a line,
//   @<name> : <value>
// in the Windows Western character set, each line ended by CR LF. The installation
// writes the server and file-name entries; the updater copies the proxy of the
// catalogue's settings row into it at every start and records the new release after
// an update. No other program reads or writes it.
//
// `KeyCollection` keeps the entries in file order; entry names are compared without
// regard to case and are unique. A missing entry reads as an empty one.

#include <QString>

#include <vector>

namespace updater {

// One entry of the key file.
class KeyClass {
public:
    QString KeyName;
    QString KeyValue; // the entry's text
};

class KeyCollection {
public:
    // Stores `KeyValue` under `sKey`, or under `KeyName` when `sKey` is empty. An entry
    // already stored under that key (whatever its case) only takes the new value and
    // keeps its name and place; otherwise a new entry is appended. With `Save`, the file
    // is rewritten afterwards, in either case. True when an entry was appended, false
    // when an existing one was changed or the entry was refused.
    //
    // Every entry is one line of the file: a name or value holding CR, LF or any other
    // control character (or a name holding ":" or nothing) is refused, and nothing is
    // stored or saved, so no value can add a key of its own.
    static bool ammessa(const QString& KeyName, const QString& KeyValue);
    bool Add(const QString& KeyName, const QString& KeyValue, bool Save, const QString& sKey = QString());

    // Replaces the entries with those of the file `FileName` and remembers the path.
    // A missing file is created empty. Each line gives the name between its first
    // character and the blank before its first ":" and the value after "@", the name
    // and " : "; a line without a name adds nothing. A later line for the same name
    // (in any case) changes the value of the first. A file that cannot be read leaves
    // the collection empty. A UTF-8 byte-order mark at the start (an editor's) is no part
    // of the first line, and says that the text is UTF-8.
    void LoadKeyFile(const QString& FileName);

    // Rewrites the whole file from the entries, in order. Nothing before LoadKeyFile.
    // The new content goes to a temporary file that is then renamed over the old one,
    // so a save that fails leaves the file as it was. Returns whether it was written.
    bool SaveKeyFile();
    // What SaveKeyFile writes: every entry as a line, in order.
    QByteArray contenuto() const;

    // The entry at position `posizione` (from 1), or stored under `chiave`. When there is
    // none, an empty entry that is not part of the collection.
    KeyClass Item(int posizione) const;
    KeyClass Item(const QString& chiave) const;

    int Count() const { return int(voci_.size()); }
    // Removes every entry; the file is not touched.
    void Clear()
    {
        voci_.clear();
        chiavi_.clear();
    }
    // Removes the entry and, when one was removed, rewrites the file.
    void Remove(int posizione);
    void Remove(const QString& chiave);

    // The entries in order (the collection's enumerator).
    std::vector<KeyClass>::const_iterator begin() const { return voci_.begin(); }
    std::vector<KeyClass>::const_iterator end() const { return voci_.end(); }

    // The remembered path of the file; empty before LoadKeyFile.
    QString nomeFile() const { return nomeFile_; }

private:
    int trova(const QString& chiave) const; // index, or -1

    std::vector<KeyClass> voci_;
    std::vector<QString> chiavi_; // the key text of each entry, case-folded
    QString nomeFile_;
};

} // namespace updater

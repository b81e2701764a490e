// The registry of this platform: string values under Windows-shaped keys
// ("HKEY_CLASSES_ROOT" + "CLSID\{...}\InprocServer32"), kept in one INI file that every
// process of the user shares. Key and value names match regardless of letter case, as they
// do on Windows; a key keeps the spelling it was first written with. An empty value name
// is the key's default value.
//
// The file is the INI format QSettings reads and writes: one group per key, "[k<name>]",
// holding "path=<the key as first written>" and one "v<name>=<value>" per value. A change
// reads the file once, under a lock that other processes changing the store respect, and
// replaces it whole by a rename, so that a reader sees the store before or after a change,
// never in between, and a change that fails (a full disk, a file size limit) leaves the file
// byte for byte as it was. Lines the store does not use (comments, groups and entries of
// others, lines without '=') stay as they were written, where they were. The file is read
// only when it is a regular file of at most kMaxRegistryStoreBytes; a FIFO, a device or a
// folder at its path is refused at once. Failures are told in words on the logging category
// "tavrik.registry".
#pragma once

#include "tavrik/common/private_export.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tavrik {

// The largest store read or written: far above what the components of one system need.
inline constexpr qint64 kMaxRegistryStoreBytes = qint64(64) << 20;

class TAVRIK_UI_PRIVATE_EXPORT RegistryStore {
public:
    class Transaction;

    // The file named by the environment variable TAVRIK_REGISTRY, else
    // "tavrik/registry.ini" in the user's configuration folder.
    static QString DefaultFilePath();

    RegistryStore();
    explicit RegistryStore(const QString& filePath);

    const QString& FilePath() const { return m_filePath; }

    // Root keys are the five predefined ones ("HKEY_LOCAL_MACHINE", ...). A sub key is a
    // '\'-separated path of non-empty names; an empty sub key is the root itself. Writing
    // creates the key with every key above it. Each of these changes is a transaction of
    // its own (see Begin), on disk when it returns true.
    bool CreateKey(const QString& rootKey, const QString& subKey);
    bool WriteString(const QString& rootKey, const QString& subKey, const QString& valueName,
                     const QString& value);
    // False when the key or the value does not exist or the store cannot be read.
    bool ReadString(const QString& rootKey, const QString& subKey, const QString& valueName,
                    QString* value) const;
    bool KeyExists(const QString& rootKey, const QString& subKey) const;
    // True when the value or key (with all its sub keys) is gone afterwards, also when it
    // never existed; false when the store could not be written.
    bool RemoveValue(const QString& rootKey, const QString& subKey, const QString& valueName);
    bool RemoveKey(const QString& rootKey, const QString& subKey);
    // The names of the keys directly below, in their written spelling, sorted.
    QStringList SubKeys(const QString& rootKey, const QString& subKey) const;

    // Locks the store against other changes (waiting a few seconds for another process to
    // finish its own) and reads it, for changes that reach the file together or not at
    // all. The folder of the file is made when it is missing.
    Transaction Begin();

private:
    QString m_filePath;
};

// Changes of one store, made in memory and written by Commit as one replacement of the
// file. Reads see the changes made before them. A transaction that could not lock or read
// the store is closed: every call on it fails, and Reason() tells why. Dropping a
// transaction without Commit leaves the file untouched.
class RegistryStore::Transaction {
public:
    Transaction(Transaction&& other) noexcept;
    Transaction& operator=(Transaction&& other) noexcept;
    ~Transaction();

    bool IsOpen() const;
    // Why the store could not be locked, read or written ("cannot write the registry store
    // /home/me/.config/tavrik/registry.ini: No space left on device"); empty while all is well.
    const QString& Reason() const;

    // As the store's own methods of the same names, on the content in memory.
    bool CreateKey(const QString& rootKey, const QString& subKey);
    bool WriteString(const QString& rootKey, const QString& subKey, const QString& valueName,
                     const QString& value);
    bool RemoveValue(const QString& rootKey, const QString& subKey, const QString& valueName);
    bool RemoveKey(const QString& rootKey, const QString& subKey);
    bool ReadString(const QString& rootKey, const QString& subKey, const QString& valueName,
                    QString* value) const;
    bool KeyExists(const QString& rootKey, const QString& subKey) const;
    QStringList SubKeys(const QString& rootKey, const QString& subKey) const;

    // Writes the changed store (nothing when nothing changed) and closes the transaction.
    // False with Reason() when the file could not be replaced; it is then as it was.
    bool Commit();

private:
    friend class RegistryStore;
    struct Private;
    explicit Transaction(std::unique_ptr<Private> d);

    std::unique_ptr<Private> d;
};

// The value from the default store as a 255-character buffer would receive it: the empty
// string when it is missing, cannot be read, or does not fit with its terminator.
QString ReadRegistryString(const QString& rootKey, const QString& subKey, const QString& valueName);

}  // namespace tavrik

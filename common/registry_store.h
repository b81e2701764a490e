// The registry of this platform: string values under Windows-shaped keys
// ("HKEY_CLASSES_ROOT" + "CLSID\{...}\InprocServer32"), kept in one INI file that every
// process of the user shares. Key and value names match regardless of letter case, as they
// do on Windows; a key keeps the spelling it was first written with. An empty value name
// is the key's default value.
#pragma once

#include <QString>
#include <QStringList>

namespace tavrik {

class RegistryStore {
public:
    // The file named by the environment variable TAVRIK_REGISTRY, else
    // "tavrik/registry.ini" in the user's configuration folder.
    static QString DefaultFilePath();

    RegistryStore();
    explicit RegistryStore(const QString& filePath);

    const QString& FilePath() const { return m_filePath; }

    // Root keys are the five predefined ones ("HKEY_LOCAL_MACHINE", ...). A sub key is a
    // '\'-separated path of non-empty names; an empty sub key is the root itself. Writing
    // creates the key with every key above it; every write is on disk when it returns.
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

private:
    QString m_filePath;
};

// The value from the default store as a 255-character buffer would receive it: the empty
// string when it is missing, cannot be read, or does not fit with its terminator.
QString ReadRegistryString(const QString& rootKey, const QString& subKey, const QString& valueName);

}  // namespace tavrik

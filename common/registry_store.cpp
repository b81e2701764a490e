#include "tavrik/common/registry_store.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>
#include <optional>

namespace tavrik {

namespace {

constexpr const char* kRootKeys[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                     "HKEY_USERS", "HKEY_CURRENT_CONFIG"};

// Each key is one INI group; inside it, this entry holds the key's path as first written,
// and every value is an entry named 'v' + the encoded value name.
const QString kPathEntry = QStringLiteral("path");

// The path of a key as its names: the canonical root first, then the sub key's names.
// Nothing when the root is not a predefined one or the sub key has an empty name in it.
std::optional<QStringList> KeyNames(const QString& rootKey, const QString& subKey) {
    QStringList names;
    for (const char* root : kRootKeys)
        if (rootKey.compare(QLatin1String(root), Qt::CaseInsensitive) == 0)
            names.append(QLatin1String(root));
    if (names.isEmpty()) return std::nullopt;
    if (subKey.isEmpty()) return names;
    for (const QString& name : subKey.split(u'\\')) {
        if (name.isEmpty()) return std::nullopt;
        names.append(name);
    }
    return names;
}

// Only lower-case ASCII letters, digits, '.' and '-' stand for themselves; every other
// UTF-16 unit becomes '_' and four hex digits. QSettings gives '/' and '\' a meaning of its
// own and the INI syntax gives one to '=', '[' and ';': none of them reaches it, so no name
// can step out of its key or into another.
QString Encode(const QString& text) {
    static const char kHex[] = "0123456789abcdef";
    QString encoded;
    encoded.reserve(text.size());
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '-') {
            encoded.append(c);
            continue;
        }
        encoded.append(u'_');
        for (int shift = 12; shift >= 0; shift -= 4)
            encoded.append(QLatin1Char(kHex[(u >> shift) & 0xf]));
    }
    return encoded;
}

QString Fold(const QString& text) {
    return text.toCaseFolded();
}

QString GroupOf(const QStringList& names) {
    return u'k' + Encode(Fold(names.join(u'\\')));
}

QString EntryOf(const QString& valueName) {
    return u'v' + Encode(Fold(valueName));
}

bool SameName(const QString& a, const QString& b) {
    return Fold(a) == Fold(b);
}

// True when `path` lies at or below `names` (case-insensitively).
bool IsAtOrBelow(const QStringList& path, const QStringList& names) {
    if (path.size() < names.size()) return false;
    for (qsizetype i = 0; i < names.size(); ++i)
        if (!SameName(path[i], names[i])) return false;
    return true;
}

// A fresh view of the file: re-read when another process has changed it since.
class Store {
public:
    explicit Store(const QString& filePath) : m_settings(filePath, QSettings::IniFormat) {
        m_settings.sync();
    }

    bool Readable() const { return m_settings.status() == QSettings::NoError; }

    bool Commit() {
        m_settings.sync();
        return m_settings.status() == QSettings::NoError;
    }

    QSettings& Settings() { return m_settings; }

    // Every stored key as its names.
    std::vector<std::pair<QString, QStringList>> Keys() {
        std::vector<std::pair<QString, QStringList>> keys;
        for (const QString& group : m_settings.childGroups()) {
            const QString path = m_settings.value(group + u'/' + kPathEntry).toString();
            if (!path.isEmpty()) keys.emplace_back(group, path.split(u'\\'));
        }
        return keys;
    }

    // Creates the key and every key above it; a key keeps its first spelling.
    void EnsureKey(const QStringList& names) {
        for (qsizetype n = 1; n <= names.size(); ++n) {
            const QStringList upTo = names.first(n);
            const QString entry = GroupOf(upTo) + u'/' + kPathEntry;
            if (!m_settings.contains(entry)) m_settings.setValue(entry, upTo.join(u'\\'));
        }
    }

private:
    QSettings m_settings;
};

bool PrepareFolder(const QString& filePath) {
    const QFileInfo info(filePath);
    return QDir().mkpath(info.absolutePath());
}

}  // namespace

QString RegistryStore::DefaultFilePath() {
    const QString fromEnvironment = qEnvironmentVariable("TAVRIK_REGISTRY");
    if (!fromEnvironment.isEmpty()) return fromEnvironment;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/tavrik/registry.ini");
}

RegistryStore::RegistryStore() : m_filePath(DefaultFilePath()) {}

RegistryStore::RegistryStore(const QString& filePath) : m_filePath(filePath) {}

bool RegistryStore::CreateKey(const QString& rootKey, const QString& subKey) {
    const auto names = KeyNames(rootKey, subKey);
    if (!names || m_filePath.isEmpty() || !PrepareFolder(m_filePath)) return false;
    Store store(m_filePath);
    if (!store.Readable()) return false;
    store.EnsureKey(*names);
    return store.Commit();
}

bool RegistryStore::WriteString(const QString& rootKey, const QString& subKey,
                                const QString& valueName, const QString& value) {
    const auto names = KeyNames(rootKey, subKey);
    if (!names || m_filePath.isEmpty() || !PrepareFolder(m_filePath)) return false;
    Store store(m_filePath);
    if (!store.Readable()) return false;
    store.EnsureKey(*names);
    store.Settings().setValue(GroupOf(*names) + u'/' + EntryOf(valueName), value);
    return store.Commit();
}

bool RegistryStore::ReadString(const QString& rootKey, const QString& subKey,
                               const QString& valueName, QString* value) const {
    const auto names = KeyNames(rootKey, subKey);
    if (!names || m_filePath.isEmpty() || !QFileInfo::exists(m_filePath)) return false;
    Store store(m_filePath);
    if (!store.Readable()) return false;
    const QVariant stored = store.Settings().value(GroupOf(*names) + u'/' + EntryOf(valueName));
    // Only what we wrote counts: a hand-edited list or other type is no string value.
    if (stored.typeId() != QMetaType::QString) return false;
    if (value) *value = stored.toString();
    return true;
}

bool RegistryStore::KeyExists(const QString& rootKey, const QString& subKey) const {
    const auto names = KeyNames(rootKey, subKey);
    if (!names) return false;
    if (subKey.isEmpty()) return true;  // the predefined roots always exist
    if (m_filePath.isEmpty() || !QFileInfo::exists(m_filePath)) return false;
    Store store(m_filePath);
    return store.Readable() && store.Settings().contains(GroupOf(*names) + u'/' + kPathEntry);
}

bool RegistryStore::RemoveValue(const QString& rootKey, const QString& subKey,
                                const QString& valueName) {
    const auto names = KeyNames(rootKey, subKey);
    if (!names || m_filePath.isEmpty()) return false;
    if (!QFileInfo::exists(m_filePath)) return true;
    Store store(m_filePath);
    if (!store.Readable()) return false;
    store.Settings().remove(GroupOf(*names) + u'/' + EntryOf(valueName));
    return store.Commit();
}

bool RegistryStore::RemoveKey(const QString& rootKey, const QString& subKey) {
    const auto names = KeyNames(rootKey, subKey);
    // A predefined root cannot be removed.
    if (!names || subKey.isEmpty() || m_filePath.isEmpty()) return false;
    if (!QFileInfo::exists(m_filePath)) return true;
    Store store(m_filePath);
    if (!store.Readable()) return false;
    for (const auto& [group, path] : store.Keys())
        if (IsAtOrBelow(path, *names)) store.Settings().remove(group);
    return store.Commit();
}

QStringList RegistryStore::SubKeys(const QString& rootKey, const QString& subKey) const {
    QStringList found;
    const auto names = KeyNames(rootKey, subKey);
    if (!names || m_filePath.isEmpty() || !QFileInfo::exists(m_filePath)) return found;
    Store store(m_filePath);
    if (!store.Readable()) return found;
    QSet<QString> seen;
    for (const auto& [group, path] : store.Keys()) {
        if (path.size() != names->size() + 1 || !IsAtOrBelow(path, *names)) continue;
        const QString& name = path.last();
        if (seen.contains(Fold(name))) continue;
        seen.insert(Fold(name));
        found.append(name);
    }
    std::sort(found.begin(), found.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return found;
}

QString ReadRegistryString(const QString& rootKey, const QString& subKey,
                           const QString& valueName) {
    // The value is read into a buffer of 255 characters, the terminator included.
    constexpr qsizetype kBufferCharacters = 255;
    QString value;
    if (!RegistryStore().ReadString(rootKey, subKey, valueName, &value)) return {};
    if (value.size() >= kBufferCharacters) return {};
    return value;
}

}  // namespace tavrik

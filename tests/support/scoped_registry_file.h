// Points TAVRIK_REGISTRY at a fresh file in a temporary folder for the lifetime of the
// object, as the programs name their registry store, and puts the variable back after.
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace tavrik::testing {

class ScopedRegistryFile {
public:
    explicit ScopedRegistryFile(const QString& relativePath = QStringLiteral("registry.ini"))
        : m_hadVariable(qEnvironmentVariableIsSet(kVariable)),
          m_savedVariable(qgetenv(kVariable)),
          m_path(m_folder.filePath(relativePath)) {
        qputenv(kVariable, m_path.toLocal8Bit());
    }
    ~ScopedRegistryFile() {
        if (m_hadVariable)
            qputenv(kVariable, m_savedVariable);
        else
            qunsetenv(kVariable);
    }
    ScopedRegistryFile(const ScopedRegistryFile&) = delete;
    ScopedRegistryFile& operator=(const ScopedRegistryFile&) = delete;

    bool IsValid() const { return m_folder.isValid(); }
    // The registry file (it need not exist yet) and the folder that holds it.
    const QString& Path() const { return m_path; }
    const QTemporaryDir& Folder() const { return m_folder; }

private:
    static constexpr const char* kVariable = "TAVRIK_REGISTRY";

    QTemporaryDir m_folder;
    bool m_hadVariable;
    QByteArray m_savedVariable;
    QString m_path;
};

}  // namespace tavrik::testing

#include "frame/frame_component.h"

#include "tavrik/common/registry_store.h"
#include "tavrik/common/regular_file.h"
#include "tavrik/common/status_text.h"
#include "export/ui_ctrl.h"
#include "tavrik/host/component_interfaces.h"

#include <QDir>
#include <QFileInfo>

#include <dlfcn.h>

#include <limits>

namespace tavrik {

namespace {

constexpr const char* kClassesRoot = "HKEY_CLASSES_ROOT";

bool IsPath(const QString& component) {
    // A bare "name.so" counts as a path too; dlopen then looks for it along the library search
    // path.
    return component.contains(QLatin1Char('/')) || component.endsWith(QLatin1String(".so"));
}

// The components of this project, taken from the component folder when not registered.
struct OwnComponent {
    const char* progId;
    const char* library;
    bool exportComponent;  // its class is known here; any other names its own
};
constexpr OwnComponent kOwnComponents[] = {
    {kProgId, "libTavrik.so", true},
    {kParametersProgId, "libTavrikParameters.so", false},
};

}  // namespace

CFrameComponent::CFrameComponent(const QString& component, const QString& fallbackFolder)
    : m_component(component), m_fallbackFolder(fallbackFolder) {
    // A library named on the command line is a file of the folder the frame was started in
    // (a bare "libX.so" too), never a name for the loader to look up on its search path.
    if (IsPath(m_component)) m_component = QDir::current().absoluteFilePath(m_component);
}

bool CFrameComponent::Locate(QString* path, CLSID* clsid, QString* error) const {
    const QString& component = m_component;
    const QString& fallbackFolder = m_fallbackFolder;
    if (IsPath(component)) {
        // The class is asked of the library itself once it is loaded.
        *path = component;
        *clsid = CLSID();
        return true;
    }
    const QString progId = component.isEmpty() ? QString::fromLatin1(kProgId) : component;
    const RegistryStore store;
    const QString root = QString::fromLatin1(kClassesRoot);
    QString clsidText;
    QString server;
    const bool registered =
        store.ReadString(root, progId + QStringLiteral("\\CLSID"), QString(), &clsidText);
    if (registered) {
        if (!GUID::Parse(clsidText.trimmed(), clsid)) {
            *error = QStringLiteral(
                         "cannot find the component %1: its CLSID '%2' in %3 is not "
                         "a class identifier")
                         .arg(progId, clsidText, store.FilePath());
            return false;
        }
        const QString serverKey =
            QStringLiteral("CLSID\\%1\\InprocServer32").arg(clsid->ToString());
        if (!store.ReadString(root, serverKey, QString(), &server) || server.isEmpty()) {
            *error = QStringLiteral("cannot find the component %1: %2 has no %3\\%4")
                         .arg(progId, store.FilePath(), root, serverKey);
            return false;
        }
        // The loader would take a relative name from the current folder or its search
        // path: only a library named by its full path is loaded.
        if (!QDir::isAbsolutePath(server)) {
            *error = QStringLiteral(
                         "cannot find the component %1: its library '%2' in %3 is not an "
                         "absolute path")
                         .arg(progId, server, store.FilePath());
            return false;
        }
        *path = server;
        return true;
    }
    const OwnComponent* own = nullptr;
    for (const OwnComponent& known : kOwnComponents) {
        if (progId == QLatin1String(known.progId)) own = &known;
    }
    if (!own) {
        *error = QStringLiteral("cannot find the component %1: it is not registered in %2")
                     .arg(progId, store.FilePath());
        return false;
    }
    const QString beside = fallbackFolder + QLatin1Char('/') + QLatin1String(own->library);
    if (!QFileInfo::exists(beside)) {
        *error = QStringLiteral(
                     "cannot find the component %1: it is not registered in %2 and "
                     "%3 does not exist")
                     .arg(progId, store.FilePath(), beside);
        return false;
    }
    *path = beside;
    // The class is asked of the library itself when it is not the export component.
    *clsid = own->exportComponent ? ClsidUICtrl() : CLSID();
    return true;
}

bool CFrameComponent::Available(QString* reason) const {
    QString path;
    CLSID clsid;
    if (!Locate(&path, &clsid, reason)) return false;
    QString why;
    if (IsReadableRegularFile(path, std::numeric_limits<qint64>::max(), &why)) return true;
    *reason = QStringLiteral("cannot load the component %1: %2").arg(path, why);
    return false;
}

bool CFrameComponent::NamesExportComponent() const {
    // For a path only the file name counts, whatever its folder.
    if (IsPath(m_component)) return QFileInfo(m_component).fileName() == QLatin1String("libTavrik.so");
    return m_component.isEmpty() || m_component == QLatin1String(kProgId) ||
           m_component == CComponentIdentity(kUICtrlIdentity).VersionedProgId();
}

ComPtr<IUnknown> CFrameComponent::CreateControl(QString* error) {
    QString path;
    CLSID clsid;
    if (!Locate(&path, &clsid, error)) return nullptr;
    m_libraryPath = path;

    // dlopen would wait on a FIFO for a writer and read a device or a folder's entry before
    // it refused it: only a regular file (or a link to one) is handed to it.
    QString reason;
    if (!IsReadableRegularFile(path, std::numeric_limits<qint64>::max(), &reason)) {
        *error = QStringLiteral("cannot load the component %1: %2").arg(path, reason);
        return nullptr;
    }

    void* library = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        *error =
            QStringLiteral("cannot load the component %1: %2")
                .arg(path, reason ? QString::fromLocal8Bit(reason) : QStringLiteral("unknown"));
        return nullptr;
    }
    const auto getClassObject =
        reinterpret_cast<DllGetClassObjectFn>(dlsym(library, "DllGetClassObject"));
    if (!getClassObject) {
        *error =
            QStringLiteral("cannot load the component %1: it does not export DllGetClassObject")
                .arg(path);
        return nullptr;
    }
    // A library given by its path names its own class; one built before it could lack the
    // entry point is taken for the export component.
    if (IsPath(m_component) || clsid == CLSID()) {
        const auto getClsid =
            reinterpret_cast<DllGetComponentClsidFn>(dlsym(library, "DllGetComponentClsid"));
        clsid = ClsidUICtrl();
        if (getClsid) {
            const HRESULT named = getClsid(&clsid);
            if (FAILED(named)) {
                *error = QStringLiteral(
                             "cannot load the component %1: DllGetComponentClsid answered %2")
                             .arg(path, DescribeStatus(named));
                return nullptr;
            }
        }
    }
    if (m_beforeControl) m_beforeControl();
    void* factoryPointer = nullptr;
    HRESULT hr = getClassObject(clsid, IClassFactory::Iid(), &factoryPointer);
    if (FAILED(hr) || !factoryPointer) {
        *error = QStringLiteral("cannot load the component %1: DllGetClassObject answered %2")
                     .arg(path, DescribeStatus(FAILED(hr) ? hr : E_POINTER));
        return nullptr;
    }
    const auto factory = ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(factoryPointer));
    void* objectPointer = nullptr;
    hr = factory->CreateInstance(nullptr, IUnknown::Iid(), &objectPointer);
    if (FAILED(hr) || !objectPointer) {
        *error = QStringLiteral("cannot create the control of %1: CreateInstance answered %2")
                     .arg(path, DescribeStatus(FAILED(hr) ? hr : E_POINTER));
        return nullptr;
    }
    return ComPtr<IUnknown>::Attach(static_cast<IUnknown*>(objectPointer));
}

}  // namespace tavrik

#include "host/registration.h"

#include "tavrik/common/module_path.h"
#include "host/component_interfaces.h"

#include <QFileInfo>

#include <vector>

namespace tavrik {

namespace {

const QString kClassName = QStringLiteral("UICtrl Class");
const QString kAppName = QStringLiteral("Tavrik");
const QString kTypeLibVersion = QStringLiteral("1.0");
const QString kTypeLibHelpText = QStringLiteral("Tavrik 1.0 Type Library");
const QString kInterfaceName = QStringLiteral("IUICtrl");
// Three of IUnknown, four of IDispatch; IUICtrl adds none.
const QString kInterfaceMethodCount = QStringLiteral("7");
// The marshaler that serves dual interfaces from their type library.
const QString kAutomationMarshaler = QStringLiteral("{00020424-0000-0000-C000-000000000046}");
const QString kMiscStatus = QStringLiteral("131473");
const QString kToolboxBitmapId = QStringLiteral("102");

struct Entry {
    QString subKey;
    QString valueName;  // empty: the key's default value
    QString value;
    bool keyOnly = false;
};

QString ClsidKey() {
    return QStringLiteral("CLSID\\") + ClsidUICtrl().ToString();
}
QString AppIdKey() {
    return QStringLiteral("AppID\\") + AppidTavrik().ToString();
}
QString TypeLibKey() {
    return QStringLiteral("TypeLib\\") + LibidTavrikLib().ToString();
}
QString InterfaceKey() {
    return QStringLiteral("Interface\\") + IUICtrl::Iid().ToString();
}
QString LibraryFileName(const QString& libraryPath) {
    return QFileInfo(libraryPath).fileName();
}

std::vector<Entry> Entries(const QString& libraryPath) {
    const QString clsid = ClsidUICtrl().ToString();
    const QString appid = AppidTavrik().ToString();
    const QString libid = LibidTavrikLib().ToString();
    const QString progId = QString::fromLatin1(kProgId);
    const QString progIdVersioned = QString::fromLatin1(kProgIdVersioned);
    const QString clsidKey = ClsidKey();
    const QString typeLibVersionKey = TypeLibKey() + u'\\' + kTypeLibVersion;
    const QString folder = QFileInfo(libraryPath).absolutePath() + u'/';

    return {
        // Application
        {AppIdKey(), {}, kAppName},
        {QStringLiteral("AppID\\") + LibraryFileName(libraryPath), QStringLiteral("AppID"), appid},
        // Class
        {progIdVersioned, {}, kClassName},
        {progIdVersioned + QStringLiteral("\\CLSID"), {}, clsid},
        {progId, {}, kClassName},
        {progId + QStringLiteral("\\CLSID"), {}, clsid},
        {progId + QStringLiteral("\\CurVer"), {}, progIdVersioned},
        {clsidKey, {}, kClassName},
        {clsidKey + QStringLiteral("\\ProgID"), {}, progIdVersioned},
        {clsidKey + QStringLiteral("\\VersionIndependentProgID"), {}, progId},
        {clsidKey + QStringLiteral("\\Programmable"), {}, {}, true},
        {clsidKey + QStringLiteral("\\InprocServer32"), {}, libraryPath},
        {clsidKey + QStringLiteral("\\InprocServer32"), QStringLiteral("ThreadingModel"),
         QStringLiteral("Apartment")},
        {clsidKey, QStringLiteral("AppID"), appid},
        {clsidKey + QStringLiteral("\\Control"), {}, {}, true},
        {clsidKey + QStringLiteral("\\ToolboxBitmap32"),
         {},
         libraryPath + QStringLiteral(", ") + kToolboxBitmapId},
        {clsidKey + QStringLiteral("\\MiscStatus"), {}, QStringLiteral("0")},
        {clsidKey + QStringLiteral("\\MiscStatus\\1"), {}, kMiscStatus},
        {clsidKey + QStringLiteral("\\TypeLib"), {}, libid},
        {clsidKey + QStringLiteral("\\Version"), {}, kTypeLibVersion},
        // Type library
        {typeLibVersionKey, {}, kTypeLibHelpText},
        {typeLibVersionKey + QStringLiteral("\\FLAGS"), {}, QStringLiteral("0")},
        {typeLibVersionKey + QStringLiteral("\\HELPDIR"), {}, folder},
        {typeLibVersionKey + QStringLiteral("\\0\\linux"), {}, libraryPath},
        // Interface
        {InterfaceKey(), {}, kInterfaceName},
        {InterfaceKey() + QStringLiteral("\\NumMethods"), {}, kInterfaceMethodCount},
        {InterfaceKey() + QStringLiteral("\\ProxyStubClsid32"), {}, kAutomationMarshaler},
        {InterfaceKey() + QStringLiteral("\\TypeLib"), {}, libid},
        {InterfaceKey() + QStringLiteral("\\TypeLib"), QStringLiteral("Version"), kTypeLibVersion},
    };
}

// Where the library lives is found from an address inside it.
void AnchorInLibrary() {}

}  // namespace

QString ComponentLibraryPath() {
    return GetModulePath(reinterpret_cast<const void*>(&AnchorInLibrary));
}

HRESULT RegisterComponent(RegistryStore& store, const QString& libraryPath) {
    if (libraryPath.isEmpty()) return E_INVALIDARG;
    for (const Entry& entry : Entries(libraryPath)) {
        const bool written = entry.keyOnly ? store.CreateKey(kClassesRoot, entry.subKey)
                                           : store.WriteString(kClassesRoot, entry.subKey,
                                                               entry.valueName, entry.value);
        if (!written) return E_FAIL;
    }
    return S_OK;
}

HRESULT UnregisterComponent(RegistryStore& store, const QString& libraryPath) {
    // The shared parents (AppID, CLSID, TypeLib, Interface) stay; only our own keys go.
    // The type library key goes only with its last version, so another version of it
    // registered by someone else survives.
    const QString typeLibVersionKey = TypeLibKey() + u'\\' + kTypeLibVersion;
    QStringList keys = {InterfaceKey(),
                        typeLibVersionKey,
                        ClsidKey(),
                        QString::fromLatin1(kProgId),
                        QString::fromLatin1(kProgIdVersioned),
                        AppIdKey()};
    const QString fileName = LibraryFileName(libraryPath);
    if (!fileName.isEmpty()) keys.append(QStringLiteral("AppID\\") + fileName);

    bool removed = true;
    for (const QString& key : keys) removed = store.RemoveKey(kClassesRoot, key) && removed;
    if (store.KeyExists(kClassesRoot, TypeLibKey()) &&
        store.SubKeys(kClassesRoot, TypeLibKey()).isEmpty())
        removed = store.RemoveKey(kClassesRoot, TypeLibKey()) && removed;
    return removed ? S_OK : E_FAIL;
}

}  // namespace tavrik

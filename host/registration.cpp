/*
 * Turns the identity of a component and the path of its library into registry entries under
 * HKEY_CLASSES_ROOT, and takes them out again. Registration builds a flat list of entries and
 * writes it in order; removal names just the top key of each tree. Both build their keys with the
 * same small helpers, so what one writes the other finds again. Each runs in a single store
 * transaction that is committed last, so a failure on the way returns before anything takes
 * effect.
 */
#include "tavrik/host/registration.h"

#include <QFileInfo>

#include <vector>

namespace tavrik {

namespace {

// Three of IUnknown, four of IDispatch; IUICtrl adds none.
const QString kInterfaceMethodCount = QStringLiteral("7");
// The marshaler that serves dual interfaces from their type library.
const QString kAutomationMarshaler = QStringLiteral("{00020424-0000-0000-C000-000000000046}");
// Kept as text, like the other numbers here, because values are written through WriteString.
const QString kMiscStatus = QStringLiteral("131473");
const QString kToolboxBitmapId = QStringLiteral("102");

struct Entry {
    QString subKey;
    QString valueName;  // empty: the key's default value
    QString value;
    // When set, just the key is created, and valueName and value are ignored.
    bool keyOnly = false;
};

QString ClsidKey(const CComponentIdentity& identity) {
    return QStringLiteral("CLSID\\") + identity.Clsid().ToString();
}
QString AppIdKey(const CComponentIdentity& identity) {
    return QStringLiteral("AppID\\") + identity.AppId().ToString();
}
QString TypeLibKey(const CComponentIdentity& identity) {
    return QStringLiteral("TypeLib\\") + identity.TypeLibId().ToString();
}
QString InterfaceKey(const CComponentIdentity& identity) {
    return QStringLiteral("Interface\\") + identity.InterfaceId().ToString();
}
// Drops the folder: "/opt/demo/libdemo.so" gives "libdemo.so", so the AppID key named after the
// library does not depend on where it is installed.
QString LibraryFileName(const QString& libraryPath) {
    return QFileInfo(libraryPath).fileName();
}

// Builds the full list without touching the store. It expects a valid identity and a non-empty
// path, which RegisterComponent checks first. A key added here outside the trees that
// UnregisterComponent lists would stay behind after removal.
std::vector<Entry> Entries(const CComponentIdentity& identity, const QString& libraryPath) {
    const QString clsid = identity.Clsid().ToString();
    const QString appid = identity.AppId().ToString();
    const QString libid = identity.TypeLibId().ToString();
    const QString& progId = identity.ProgId();
    const QString& progIdVersioned = identity.VersionedProgId();
    const QString& className = identity.ClassName();
    const QString& version = identity.Version();
    const QString clsidKey = ClsidKey(identity);
    const QString typeLibVersionKey = TypeLibKey(identity) + u'\\' + version;
    // absolutePath leaves off the trailing slash, so it is added here: "/opt/demo/libdemo.so"
    // gives "/opt/demo/".
    const QString folder = QFileInfo(libraryPath).absolutePath() + u'/';

    return {
        // Application
        {AppIdKey(identity), {}, identity.AppName()},
        {QStringLiteral("AppID\\") + LibraryFileName(libraryPath), QStringLiteral("AppID"), appid},
        // Class
        {progIdVersioned, {}, className},
        {progIdVersioned + QStringLiteral("\\CLSID"), {}, clsid},
        {progId, {}, className},
        {progId + QStringLiteral("\\CLSID"), {}, clsid},
        {progId + QStringLiteral("\\CurVer"), {}, progIdVersioned},
        {clsidKey, {}, className},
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
        {clsidKey + QStringLiteral("\\Version"), {}, version},
        // Type library
        {typeLibVersionKey, {}, identity.TypeLibHelpText()},
        {typeLibVersionKey + QStringLiteral("\\FLAGS"), {}, QStringLiteral("0")},
        {typeLibVersionKey + QStringLiteral("\\HELPDIR"), {}, folder},
        {typeLibVersionKey + QStringLiteral("\\0\\linux"), {}, libraryPath},
        // Interface
        {InterfaceKey(identity), {}, identity.InterfaceName()},
        {InterfaceKey(identity) + QStringLiteral("\\NumMethods"), {}, kInterfaceMethodCount},
        {InterfaceKey(identity) + QStringLiteral("\\ProxyStubClsid32"), {}, kAutomationMarshaler},
        {InterfaceKey(identity) + QStringLiteral("\\TypeLib"), {}, libid},
        {InterfaceKey(identity) + QStringLiteral("\\TypeLib"), QStringLiteral("Version"), version},
    };
}

}  // namespace

HRESULT RegisterComponent(RegistryStore& store, const CComponentIdentity& identity,
                          const QString& libraryPath) {
    // Checked before the transaction begins, so bad arguments never reach the store.
    if (libraryPath.isEmpty() || !identity.IsValid()) return E_INVALIDARG;
    RegistryStore::Transaction change = store.Begin();
    for (const Entry& entry : Entries(identity, libraryPath)) {
        const bool written = entry.keyOnly ? change.CreateKey(kClassesRoot, entry.subKey)
                                           : change.WriteString(kClassesRoot, entry.subKey,
                                                                entry.valueName, entry.value);
        // Leaving without Commit drops the entries already written in this transaction.
        if (!written) return E_FAIL;
    }
    return change.Commit() ? S_OK : E_FAIL;
}

HRESULT UnregisterComponent(RegistryStore& store, const CComponentIdentity& identity,
                            const QString& libraryPath) {
    // Unlike registration, an empty path is accepted; the key named after the library file is then
    // left alone.
    if (!identity.IsValid()) return E_INVALIDARG;
    // The shared parents (AppID, CLSID, TypeLib, Interface) stay; only our own keys go.
    // The type library key goes only with its last version, so another version of it
    // registered by someone else survives.
    const QString typeLibVersionKey = TypeLibKey(identity) + u'\\' + identity.Version();
    // The versioned ProgID is listed separately because it is a sibling of the plain one, not a
    // subkey. Subkeys such as InprocServer32 are not listed; they have to go with their top key.
    QStringList keys = {InterfaceKey(identity), typeLibVersionKey, ClsidKey(identity),
                        identity.ProgId(),      identity.VersionedProgId(), AppIdKey(identity)};
    const QString fileName = LibraryFileName(libraryPath);
    // With an empty name the key would be just "AppID\", which is no key of ours.
    if (!fileName.isEmpty()) keys.append(QStringLiteral("AppID\\") + fileName);

    RegistryStore::Transaction change = store.Begin();
    for (const QString& key : keys)
        if (!change.RemoveKey(kClassesRoot, key)) return E_FAIL;
    const QString typeLibKey = TypeLibKey(identity);
    // Asked of the transaction after the loop, so that the version key removed above no longer
    // counts. With 1.0 and 2.0 present, removing 1.0 still leaves 2.0 as a subkey and the parent
    // stays. The existence test comes first because the parent may be gone already, for example on
    // a second removal.
    if (change.KeyExists(kClassesRoot, typeLibKey) &&
        change.SubKeys(kClassesRoot, typeLibKey).isEmpty() &&
        !change.RemoveKey(kClassesRoot, typeLibKey))
        return E_FAIL;
    return change.Commit() ? S_OK : E_FAIL;
}

}  // namespace tavrik

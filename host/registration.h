// The registry entries of a component library, all under HKEY_CLASSES_ROOT in the registry
// store (common/registry_store.h). For the export component (ProgID Tavrik.UICtrl, name
// UICtrl, version 1.0; the other components' entries have the same shape):
//
//   AppID\{AppId}                               (default) "Tavrik"
//   AppID\<library file name>                   AppID = "{AppId}"
//   Tavrik.UICtrl.1                             (default) "UICtrl Class"
//   Tavrik.UICtrl.1\CLSID                       (default) "{Clsid}"
//   Tavrik.UICtrl                               (default) "UICtrl Class"
//   Tavrik.UICtrl\CLSID                         (default) "{Clsid}"
//   Tavrik.UICtrl\CurVer                        (default) "Tavrik.UICtrl.1"
//   CLSID\{Clsid}                               (default) "UICtrl Class", AppID = "{AppId}"
//   CLSID\{Clsid}\ProgID                        (default) "Tavrik.UICtrl.1"
//   CLSID\{Clsid}\VersionIndependentProgID      (default) "Tavrik.UICtrl"
//   CLSID\{Clsid}\Programmable                  (key only)
//   CLSID\{Clsid}\InprocServer32                (default) library path,
//                                               ThreadingModel = "Apartment"
//   CLSID\{Clsid}\Control                       (key only)
//   CLSID\{Clsid}\ToolboxBitmap32               (default) "<library path>, 102"
//   CLSID\{Clsid}\MiscStatus                    (default) "0"
//   CLSID\{Clsid}\MiscStatus\1                  (default) "131473"
//   CLSID\{Clsid}\TypeLib                       (default) "{TypeLibId}"
//   CLSID\{Clsid}\Version                       (default) "1.0"
//   TypeLib\{TypeLibId}\1.0                     (default) "Tavrik 1.0 Type Library"
//   TypeLib\{TypeLibId}\1.0\FLAGS               (default) "0"
//   TypeLib\{TypeLibId}\1.0\HELPDIR             (default) the library's folder
//   TypeLib\{TypeLibId}\1.0\0\linux             (default) library path
//   Interface\{InterfaceId}                     (default) "IUICtrl"
//   Interface\{InterfaceId}\NumMethods          (default) "7"
//   Interface\{InterfaceId}\ProxyStubClsid32    (default) the automation marshaler's class id
//   Interface\{InterfaceId}\TypeLib             (default) "{TypeLibId}", Version = "1.0"
//
// Identifiers are written in their braced upper-case form. A host finds the library by
// ProgID -> CLSID -> InprocServer32; FindInprocServerByProgId below does exactly that.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/common/registry_store.h"
#include "tavrik/host/component_identity.h"

#include <QString>

namespace tavrik {

inline const QString kClassesRoot = QStringLiteral("HKEY_CLASSES_ROOT");

// Writes the entries above for the component `identity` in the library at `libraryPath`,
// in the order application, class, type library, interface, as one change of the store.
// E_INVALIDARG for an empty path or an identity that is not valid; E_FAIL when the store
// cannot be locked, read or written: then none of the entries is written, and the reason
// is logged ("tavrik.registry").
HRESULT RegisterComponent(RegistryStore& store, const CComponentIdentity& identity,
                          const QString& libraryPath);
// Removes those entries again, as one change; keys that are already gone are fine.
HRESULT UnregisterComponent(RegistryStore& store, const CComponentIdentity& identity,
                            const QString& libraryPath);

// The library registered for a ProgID, or empty when the ProgID, its class id or the
// class's InprocServer32 entry is missing or the class id is not a valid identifier.
inline QString FindInprocServerByProgId(const QString& progId, const RegistryStore& store) {
    if (progId.isEmpty()) return {};
    QString clsidText;
    if (!store.ReadString(kClassesRoot, progId + QStringLiteral("\\CLSID"), QString(), &clsidText))
        return {};
    GUID clsid;
    // Only a real class id may name the key: a value with separators in it must not lead
    // the lookup somewhere else in the registry.
    if (!GUID::Parse(clsidText.trimmed(), &clsid)) return {};
    QString path;
    if (!store.ReadString(
            kClassesRoot,
            QStringLiteral("CLSID\\") + clsid.ToString() + QStringLiteral("\\InprocServer32"),
            QString(), &path))
        return {};
    return path;
}

inline QString FindInprocServerByProgId(const QString& progId) {
    return FindInprocServerByProgId(progId, RegistryStore());
}

}  // namespace tavrik

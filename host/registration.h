// The registry entries of the component library, all under HKEY_CLASSES_ROOT in the
// registry store (common/registry_store.h):
//
//   AppID\{AppidTavrik}                         (default) "Tavrik"
//   AppID\<library file name>                   AppID = "{AppidTavrik}"
//   Tavrik.UICtrl.1                             (default) "UICtrl Class"
//   Tavrik.UICtrl.1\CLSID                       (default) "{ClsidUICtrl}"
//   Tavrik.UICtrl                               (default) "UICtrl Class"
//   Tavrik.UICtrl\CLSID                         (default) "{ClsidUICtrl}"
//   Tavrik.UICtrl\CurVer                        (default) "Tavrik.UICtrl.1"
//   CLSID\{ClsidUICtrl}                         (default) "UICtrl Class", AppID = "{AppidTavrik}"
//   CLSID\{ClsidUICtrl}\ProgID                  (default) "Tavrik.UICtrl.1"
//   CLSID\{ClsidUICtrl}\VersionIndependentProgID (default) "Tavrik.UICtrl"
//   CLSID\{ClsidUICtrl}\Programmable            (key only)
//   CLSID\{ClsidUICtrl}\InprocServer32          (default) library path, ThreadingModel =
//   "Apartment" CLSID\{ClsidUICtrl}\Control                 (key only)
//   CLSID\{ClsidUICtrl}\ToolboxBitmap32         (default) "<library path>, 102"
//   CLSID\{ClsidUICtrl}\MiscStatus              (default) "0"
//   CLSID\{ClsidUICtrl}\MiscStatus\1            (default) "131473"
//   CLSID\{ClsidUICtrl}\TypeLib                 (default) "{LibidTavrikLib}"
//   CLSID\{ClsidUICtrl}\Version                 (default) "1.0"
//   TypeLib\{LibidTavrikLib}\1.0                (default) "Tavrik 1.0 Type Library"
//   TypeLib\{LibidTavrikLib}\1.0\FLAGS          (default) "0"
//   TypeLib\{LibidTavrikLib}\1.0\HELPDIR        (default) the library's folder
//   TypeLib\{LibidTavrikLib}\1.0\0\linux        (default) library path
//   Interface\{IUICtrl}                         (default) "IUICtrl"
//   Interface\{IUICtrl}\NumMethods              (default) "7"
//   Interface\{IUICtrl}\ProxyStubClsid32        (default) the automation marshaler's class id
//   Interface\{IUICtrl}\TypeLib                 (default) "{LibidTavrikLib}", Version = "1.0"
//
// Identifiers are written in their braced upper-case form. A host finds the library by
// ProgID -> CLSID -> InprocServer32; FindInprocServerByProgId below does exactly that and
// needs nothing but the registry store, so a host can use this header without linking the
// component.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/common/registry_store.h"

#include <QString>

namespace tavrik {

inline const QString kClassesRoot = QStringLiteral("HKEY_CLASSES_ROOT");

// The path of this component library file; empty when it cannot be found. (Component only.)
QString ComponentLibraryPath();

// Writes the entries above for the library at `libraryPath`, in the order application,
// class, type library, interface. E_INVALIDARG for an empty path; E_FAIL when the store
// refuses a write (entries written before stay). (Component only.)
HRESULT RegisterComponent(RegistryStore& store, const QString& libraryPath);
// Removes those entries again; keys that are already gone are fine. (Component only.)
HRESULT UnregisterComponent(RegistryStore& store, const QString& libraryPath);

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

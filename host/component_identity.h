// Who a component is to the registry and to a frame: its ProgID, its class identifier and the
// names and identifiers derived from them. A component declares the few it must choose
// (host/component_module.h); everything else follows from those.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/tavrik_ui_export.h"

#include <QString>

namespace tavrik {

// What a component's author writes, for example
//   {.progId = "Acme.NodeUI", .clsid = "{0F6B...}"}
// Texts are ASCII; identifiers are braced GUID texts.
struct ComponentIdentity {
    // The version-independent ProgID, "Vendor.Name": a frame creates the component by it.
    const char* progId = nullptr;
    // The class identifier.
    const char* clsid = nullptr;
    // The stem of the class and interface names ("UICtrl": "UICtrl Class", "IUICtrl");
    // empty or null: the ProgID's part after its last dot.
    const char* name = nullptr;
    // The identifiers of the control's own interface, its type library and its application;
    // null: derived from the class identifier (a name-based UUID, the same on every build).
    const char* interfaceId = nullptr;
    const char* typeLibId = nullptr;
    const char* appId = nullptr;
    // The version of the class and its type library; the versioned ProgID ends in the major.
    int versionMajor = 1;
    int versionMinor = 0;
};

// The identity with everything derived, as the control object, the class factory and the
// registration writer use it.
class TAVRIK_UI_EXPORT CComponentIdentity {
public:
    CComponentIdentity() = default;
    explicit CComponentIdentity(const ComponentIdentity& declared);

    // False when the ProgID is not "Vendor.Name" (ASCII letters, digits and single dots,
    // starting with a letter, not ending with a dot, at most 39 characters), the name is not
    // letters, digits and '_', an identifier is missing or not a GUID, or the version is
    // negative; Problem() then says which. Nothing is registered or created for such an
    // identity: its names become registry key names.
    bool IsValid() const { return m_problem.isEmpty(); }
    const QString& Problem() const { return m_problem; }

    const QString& ProgId() const { return m_progId; }           // "Tavrik.UICtrl"
    const QString& VersionedProgId() const { return m_versionedProgId; }  // "Tavrik.UICtrl.1"
    const QString& ClassName() const { return m_className; }      // "UICtrl Class"
    const QString& InterfaceName() const { return m_interfaceName; }  // "IUICtrl"
    const QString& AppName() const { return m_appName; }          // "Tavrik"
    const QString& Version() const { return m_version; }          // "1.0"
    const QString& TypeLibHelpText() const { return m_typeLibHelpText; }  // "Tavrik 1.0 Type Library"
    const CLSID& Clsid() const { return m_clsid; }
    const IID& InterfaceId() const { return m_interfaceId; }
    const GUID& TypeLibId() const { return m_typeLibId; }
    const GUID& AppId() const { return m_appId; }

private:
    QString m_problem = QStringLiteral("no identity was declared");
    QString m_progId;
    QString m_versionedProgId;
    QString m_className;
    QString m_interfaceName;
    QString m_appName;
    QString m_version;
    QString m_typeLibHelpText;
    CLSID m_clsid;
    IID m_interfaceId;
    GUID m_typeLibId;
    GUID m_appId;
};

}  // namespace tavrik

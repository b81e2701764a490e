/// \file
/// Who a component is to the registry and to a frame: its ProgID, its class identifier and the
/// names and identifiers derived from them. A component declares the few it must choose
/// (host/component_module.h); everything else follows from those.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/tavrik_ui_export.h"

#include <QString>

#include <cstddef>
#include <memory>

namespace tavrik {

/// What a component's author writes, for example
///   {.progId = "Acme.NodeUI", .clsid = "{0F6B...}"}
/// Texts are ASCII; identifiers are braced GUID texts. The declaration is constant data in the
/// component, read by the library through its size (TAVRIK_COMPONENT passes it): new fields
/// only ever go at the end, and a library reads those an older component lacks as not given.
struct ComponentIdentity {
    /// The version-independent ProgID, "Vendor.Name": a frame creates the component by it.
    const char* progId = nullptr;
    /// The class identifier.
    const char* clsid = nullptr;
    /// The stem of the class and interface names ("UICtrl": "UICtrl Class", "IUICtrl");
    /// empty or null: the ProgID's part after its last dot.
    const char* name = nullptr;
    /// The identifiers of the control's own interface, its type library and its application;
    /// null: derived from the class identifier (a name-based UUID, the same on every build).
    ///@{
    const char* interfaceId = nullptr;
    const char* typeLibId = nullptr;
    const char* appId = nullptr;
    ///@}
    /// The version of the class and its type library; the versioned ProgID ends in the major.
    ///@{
    int versionMajor = 1;
    int versionMinor = 0;
    ///@}
};

/// The identity with everything derived, as the control object, the class factory and the
/// registration writer use it.
class TAVRIK_UI_EXPORT CComponentIdentity {
public:
    /// An identity declared with nothing, which is not valid.
    CComponentIdentity();
    /// Inline, so that the size is that of the declaration the caller was compiled with.
    /// Derives everything from the declaration.
    explicit CComponentIdentity(const ComponentIdentity& declared)
        : CComponentIdentity(declared, sizeof(ComponentIdentity)) {}
    /// Reads the first `declaredSize` bytes of the declaration; later fields are not given.
    CComponentIdentity(const ComponentIdentity& declared, std::size_t declaredSize);
    /// Copies of the whole identity.
    ///@{
    CComponentIdentity(const CComponentIdentity& other);
    CComponentIdentity& operator=(const CComponentIdentity& other);
    ~CComponentIdentity();
    ///@}

    /// False when the ProgID is not "Vendor.Name" (ASCII letters, digits and single dots,
    /// starting with a letter, not ending with a dot, at most 39 characters), the name is not
    /// letters, digits and '_', an identifier is missing or not a GUID, or the version is
    /// negative; Problem() then says which. Nothing is registered or created for such an
    /// identity: its names become registry key names.
    ///@{
    bool IsValid() const;
    const QString& Problem() const;
    ///@}

    /// The names, declared or derived; the export component's are in the comments.
    ///@{
    const QString& ProgId() const;           // "Tavrik.UICtrl"
    const QString& VersionedProgId() const;  // "Tavrik.UICtrl.1"
    const QString& ClassName() const;        // "UICtrl Class"
    const QString& InterfaceName() const;    // "IUICtrl"
    const QString& AppName() const;          // "Tavrik"
    const QString& Version() const;          // "1.0"
    const QString& TypeLibHelpText() const;  // "Tavrik 1.0 Type Library"
    ///@}
    /// The identifiers, declared or derived.
    ///@{
    const CLSID& Clsid() const;
    const IID& InterfaceId() const;
    const GUID& TypeLibId() const;
    const GUID& AppId() const;
    ///@}

private:
    // The derived names and identifiers stay inside the library, so that deriving one more
    // changes no layout a component was compiled with.
    class Private;
    std::unique_ptr<Private> d;
};

}  // namespace tavrik

/// \file
/// A component library as a whole: it counts the objects and locks that keep it loaded, hands
/// out the class object of its one creatable class and writes or removes its registry
/// entries. A component library declares itself once, in one of its source files:
///
/// \code
///   #include <tavrik/host/component_module.h>
///   #include "node_edit_model.h"
///
///   TAVRIK_COMPONENT(NodeComponent, CNodeEditModel,
///                    {.progId = "Acme.NodeUI", .clsid = "{0F6B3C2A-...}"});
/// \endcode
///
/// which defines the module (reached as NodeComponent()) and the entry points a host looks
/// up with dlsym: DllGetClassObject, DllCanUnloadNow, DllRegisterServer, DllUnregisterServer
/// and DllGetComponentClsid. The edit model class needs a default constructor; every control
/// object the class factory makes gets a new one.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/host/component_identity.h"
#include "tavrik/model/ui_edit_model.h"
#include "tavrik/tavrik_ui_export.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrik {

class CComponentControl;
class RegistryStore;

/// The module of a component library, made by its TAVRIK_COMPONENT declaration and reached
/// through the declared accessor; the entry points, the class factory and the control objects
/// call it. One per library.
class TAVRIK_UI_EXPORT CComponentModule {
public:
    /// Makes the edit model of a new control object.
    using EditModelFactory = std::unique_ptr<IUIEditModel> (*)();

    /// `addressInLibrary`: any address inside the component library, by which the library
    /// finds its own file for the registry. Inline, so that the size is that of the
    /// declaration the caller was compiled with.
    CComponentModule(const ComponentIdentity& identity, EditModelFactory createEditModel,
                     const void* addressInLibrary)
        : CComponentModule(identity, sizeof(ComponentIdentity), createEditModel, addressInLibrary) {
    }
    /// Reads the first `identitySize` bytes of the declaration; later fields are not given.
    CComponentModule(const ComponentIdentity& identity, std::size_t identitySize,
                     EditModelFactory createEditModel, const void* addressInLibrary);
    /// Lives as long as the library.
    ~CComponentModule();
    CComponentModule(const CComponentModule&) = delete;
    CComponentModule& operator=(const CComponentModule&) = delete;

    /// The module of a TAVRIK_COMPONENT declaration, made inside the library: the component
    /// keeps only its declaration (constant data) and the pointer.
    static std::unique_ptr<CComponentModule> Create(const ComponentIdentity& identity,
                                                    std::size_t identitySize,
                                                    EditModelFactory createEditModel,
                                                    const void* addressInLibrary);

    /// The component's identity, everything derived.
    const CComponentIdentity& Identity() const;
    /// A new edit model for a new control object.
    std::unique_ptr<IUIEditModel> CreateEditModel() const;
    /// The path of the component library file; empty when it cannot be found.
    QString LibraryPath() const;

    /// Every live object the library handed out (controls and class objects) counts, so
    /// that the library is never unloaded under a reference a host still holds.
    /// ObjectCreated and ObjectDestroyed are called by each such object; Lock and Unlock by the
    /// class factory's LockServer; the counts never go below 0.
    ///@{
    void ObjectCreated();
    void ObjectDestroyed();
    void Lock();
    void Unlock();
    std::uint32_t ObjectCount() const;
    std::uint32_t LockCount() const;
    ///@}

    /// CLASS_E_CLASSNOTAVAILABLE for any class but the component's, and for a component
    /// whose identity is not valid.
    /// What DllGetClassObject answers: the class factory for the component's class.
    HRESULT GetClassObject(const CLSID& clsid, const IID& iid, void** object);
    /// S_OK when no object and no lock remain, else S_FALSE.
    HRESULT CanUnloadNow() const;
    /// Into the registry store of the process (TAVRIK_REGISTRY, else the user's); E_FAIL
    /// for an identity that is not valid, E_INVALIDARG when the library's file is not found.
    /// What DllRegisterServer and DllUnregisterServer answer.
    ///@{
    HRESULT RegisterServer();
    HRESULT UnregisterServer();
    ///@}

protected:
    /// A module of this tree whose class factory makes a control of the component's own
    /// class (derived from CComponentControl) instead of the generic one.
    ///@{
    using ControlFactory = ComPtr<CComponentControl> (*)(CComponentModule& module);
    void SetControlFactory(ControlFactory createControl);
    ///@}

private:
    friend class CComponentClassFactory;
    // A new control object with a new edit model, counted by this module.
    ComPtr<CComponentControl> CreateControl();

    // What the module counts and keeps changes with the library, never in a component.
    class Private;
    std::unique_ptr<Private> d;
};

}  // namespace tavrik

/// Exports a symbol of the component library from it: the entry points.
#define TAVRIK_EXPORT __attribute__((visibility("default")))

/// The entry points of the component library this is included in, defined by its
/// TAVRIK_COMPONENT declaration.
/// DllGetClassObject is what a host calls to create the component; the other three answer
/// CComponentModule::CanUnloadNow, RegisterServer and UnregisterServer.
///@{
extern "C" {
TAVRIK_EXPORT tavrik::HRESULT DllGetClassObject(const tavrik::CLSID& clsid, const tavrik::IID& iid,
                                                void** object);
TAVRIK_EXPORT tavrik::HRESULT DllCanUnloadNow();
TAVRIK_EXPORT tavrik::HRESULT DllRegisterServer();
TAVRIK_EXPORT tavrik::HRESULT DllUnregisterServer();
///@}
/// The class identifier the component declared (null when it is not a GUID), so that a host
/// given the library's path creates its class; S_OK, or E_POINTER for a null `clsid`. A
/// library built before it lacks it: a host then asks for the export component's class.
TAVRIK_EXPORT tavrik::HRESULT DllGetComponentClsid(tavrik::CLSID* clsid);
}
/// Exported, for tests and tools that link the component, but always bound inside it: two
/// component libraries in one process each reach their own module.
#define TAVRIK_COMPONENT_LOCAL_EXPORT __attribute__((visibility("protected")))

/// Declares the component of this library: `accessor` names the function that returns its
/// module, `EditModel` is the edit model class, and the rest is the ComponentIdentity. What
/// this compiles into the component never changes with the library: the declaration as
/// constant data with its size, the edit model's factory and a pointer to the module the
/// library makes of them.
/// Written once, at file scope of one source file of the component, ending with a semicolon.
/// The identity is constant (literals): one that CComponentIdentity would not take as valid
/// stops the build, the compiler naming the identity_check function that says why.
#define TAVRIK_COMPONENT(accessor, EditModel, ...)                                                 \
    TAVRIK_COMPONENT_LOCAL_EXPORT ::tavrik::CComponentModule& accessor() {                         \
        static constexpr ::tavrik::ComponentIdentity identity(__VA_ARGS__);                        \
        static_assert(::tavrik::identity_check::Check(identity),                                   \
                      "the identity of TAVRIK_COMPONENT is not valid");                            \
        static const std::unique_ptr<::tavrik::CComponentModule> module =                          \
            ::tavrik::CComponentModule::Create(                                                    \
                identity, sizeof(identity),                                                        \
                []() -> std::unique_ptr<::tavrik::IUIEditModel> {                                  \
                    return std::make_unique<EditModel>();                                          \
                },                                                                                 \
                reinterpret_cast<const void*>(&accessor));                                         \
        return *module;                                                                            \
    }                                                                                              \
    TAVRIK_COMPONENT_ENTRY_POINTS(accessor)

/// The entry points of TAVRIK_COMPONENT alone, for a component of this tree whose module
/// is a class of its own: `accessor` names the function that returns it.
#define TAVRIK_COMPONENT_ENTRY_POINTS(accessor)                                                    \
    extern "C" {                                                                                   \
    TAVRIK_EXPORT ::tavrik::HRESULT DllGetClassObject(const ::tavrik::CLSID& clsid,                \
                                                      const ::tavrik::IID& iid, void** object) {   \
        return accessor().GetClassObject(clsid, iid, object);                                      \
    }                                                                                              \
    TAVRIK_EXPORT ::tavrik::HRESULT DllCanUnloadNow() { return accessor().CanUnloadNow(); }        \
    TAVRIK_EXPORT ::tavrik::HRESULT DllRegisterServer() { return accessor().RegisterServer(); }    \
    TAVRIK_EXPORT ::tavrik::HRESULT DllUnregisterServer() {                                        \
        return accessor().UnregisterServer();                                                      \
    }                                                                                              \
    TAVRIK_EXPORT ::tavrik::HRESULT DllGetComponentClsid(::tavrik::CLSID* clsid) {                 \
        if (!clsid) return ::tavrik::E_POINTER;                                                    \
        *clsid = accessor().Identity().Clsid();                                                    \
        return ::tavrik::S_OK;                                                                     \
    }                                                                                              \
    }                                                                                              \
    static_assert(true, "TAVRIK_COMPONENT ends with a semicolon")

/// \file
/// Who a component is to the registry and to a frame: its ProgID, its class identifier and the
/// names and identifiers derived from them. A component declares the few it must choose
/// (host/component_module.h); everything else follows from those.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/tavrik_ui_export.h"

#include <QString>

#include <cstddef>
#include <initializer_list>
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

/// The checks CComponentIdentity makes, made on a declaration of literals while the component
/// is compiled (TAVRIK_COMPONENT): a declaration that is not valid stops the build, and the
/// compiler's message names the function below that says why.
namespace identity_check {

/// Not constant: the compiler names the one a declaration that is not valid reaches.
///@{
void the_progId_is_not_Vendor_dot_Name_of_ASCII_letters_digits_and_single_dots_at_most_39();
void the_clsid_is_not_a_GUID_text_like_0F6B3C2A_1D4E_4B7A_9C21_5E8F0A3B6D14_in_braces();
void an_interfaceId_typeLibId_or_appId_given_is_not_a_GUID_text();
void the_name_is_not_ASCII_letters_digits_and_underscores_starting_with_no_digit();
void the_version_is_negative();
///@}

/// The letter classes of the ProgID and the name.
///@{
consteval bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
consteval bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
consteval bool IsHexDigit(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
///@}
/// The length of a text; 0 for null.
consteval std::size_t Length(const char* text) {
    std::size_t n = 0;
    while (text && text[n]) ++n;
    return n;
}
/// "Vendor.Name", as CComponentIdentity::IsValid takes it.
consteval bool IsProgId(const char* text) {
    const std::size_t n = Length(text);
    if (n == 0 || n > 39 || !IsLetter(text[0]) || text[n - 1] == '.') return false;
    bool dot = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (text[i] == '.') {
            if (text[i - 1] == '.') return false;
            dot = true;
        } else if (!IsLetter(text[i]) && !IsDigit(text[i])) {
            return false;
        }
    }
    return dot;
}
/// Letters, digits and '_', not starting with a digit; `n` characters of `text`.
consteval bool IsName(const char* text, std::size_t n) {
    if (n == 0 || IsDigit(text[0])) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (!IsLetter(text[i]) && !IsDigit(text[i]) && text[i] != '_') return false;
    return true;
}
/// 8-4-4-4-12 hexadecimal digits, braces optional, not all zero.
consteval bool IsGuid(const char* text) {
    std::size_t n = Length(text);
    if (n >= 2 && text[0] == '{' && text[n - 1] == '}') {
        ++text;
        n -= 2;
    }
    if (n != 36) return false;
    bool nonZero = false;
    for (std::size_t i = 0; i < n; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') return false;
        } else if (!IsHexDigit(text[i])) {
            return false;
        } else if (text[i] != '0') {
            nonZero = true;
        }
    }
    return nonZero;
}
/// True for a declaration CComponentIdentity takes as valid; otherwise it is no constant.
consteval bool Check(const ComponentIdentity& declared) {
    if (!IsProgId(declared.progId))
        the_progId_is_not_Vendor_dot_Name_of_ASCII_letters_digits_and_single_dots_at_most_39();
    if (!IsGuid(declared.clsid))
        the_clsid_is_not_a_GUID_text_like_0F6B3C2A_1D4E_4B7A_9C21_5E8F0A3B6D14_in_braces();
    for (const char* id : {declared.interfaceId, declared.typeLibId, declared.appId})
        if (id && !IsGuid(id)) an_interfaceId_typeLibId_or_appId_given_is_not_a_GUID_text();
    if (declared.versionMajor < 0 || declared.versionMinor < 0) the_version_is_negative();
    const char* name = declared.name;
    std::size_t length = Length(name);
    if (length == 0) {
        // The ProgID's part after its last dot.
        const std::size_t n = Length(declared.progId);
        std::size_t start = n;
        while (start > 0 && declared.progId[start - 1] != '.') --start;
        name = declared.progId + start;
        length = n - start;
    }
    if (!IsName(name, length))
        the_name_is_not_ASCII_letters_digits_and_underscores_starting_with_no_digit();
    return true;
}

}  // namespace identity_check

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

/// \file
/// A small COM-style component layer: status codes, identifiers, reference-counted
/// interfaces and the exception that carries a failed status across our own code.
#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QSharedDataPointer>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace tavrik {

/// The status every COM-style operation answers: negative for a failure.
using HRESULT = std::int32_t;

/// Success; S_FALSE is a success that answers "no".
///@{
constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
///@}
/// Failures, with the values COM gives them.
///@{
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT DISP_E_TYPEMISMATCH = static_cast<HRESULT>(0x80020005u);
///@}

/// Whether a status is a success (S_OK, S_FALSE, ...) or a failure.
///@{
constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}
///@}

/// Flags at the outside interfaces keep their COM shape, so that "true only if the DTM
/// answered VARIANT_TRUE" means what it says.
///@{
using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;
///@}

/// A 128-bit identifier of an interface (IID) or a class (CLSID), in COM's layout.
struct TAVRIK_UI_EXPORT GUID {
    /// The fields in the order of the text form.
    ///@{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};
    ///@}

    /// Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, any letter case).
    static bool Parse(const QString& text, GUID* out);
    /// Compile-time friendly construction from the braced text; an invalid text gives the
    /// null GUID.
    static GUID FromString(const char* text);
    /// The braced upper-case form.
    QString ToString() const;
    /// True for the all-zero identifier.
    bool IsNull() const;

    /// Field by field; the order is the one of the fields, for maps.
    ///@{
    friend TAVRIK_UI_EXPORT bool operator==(const GUID& a, const GUID& b);
    friend bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
    friend TAVRIK_UI_EXPORT bool operator<(const GUID& a, const GUID& b);
    ///@}
};

/// An interface identifier.
using IID = GUID;
/// A class identifier.
using CLSID = GUID;

/// The identity interface every component object answers.
class TAVRIK_UI_EXPORT IUnknown {
public:
    /// The interface's identifier, for QueryInterface.
    static const IID& Iid();

protected:
    /// Objects are destroyed by their last Release, never by delete through an interface.
    virtual ~IUnknown() = default;

public:
    /// S_OK with a counted reference in *object, E_NOINTERFACE with null for an interface the
    /// object does not have, or an error.
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    /// Counts a reference more and answers the new count.
    virtual std::uint32_t AddRef() = 0;
    /// Counts a reference less and answers the new count; the object deletes itself at 0, so
    /// the caller must not touch it afterwards.
    virtual std::uint32_t Release() = 0;
};

/// The generic late-binding face; a query for it is answered by the object's chosen dispatch face.
class TAVRIK_UI_EXPORT IDispatch : public IUnknown {
public:
    /// The interface's identifier, for QueryInterface.
    static const IID& Iid();

protected:
    ~IDispatch() override = default;
};

/// The reference count of a component object; the object deletes itself on the last Release.
class RefCount {
public:
    /// Counts one more or one less and answers the new count; the caller deletes at 0.
    ///@{
    std::uint32_t Increment() { return ++m_count; }
    std::uint32_t Decrement() { return --m_count; }
    ///@}
    /// The count now.
    std::uint32_t Count() const { return m_count; }

private:
    std::uint32_t m_count = 0;
};

/// Raised inside our own code when a COM-style call fails; every operation that faces the
/// outside catches it and answers its stated default. It never crosses an interface.
class TAVRIK_UI_EXPORT ComError : public std::runtime_error {
public:
    /// The failed status and the text what() gives.
    explicit ComError(HRESULT hr, const char* what = "COM call failed");
    /// Copies share the status, as an exception's copies must not fail.
    ///@{
    ComError(const ComError& other) noexcept;
    ComError& operator=(const ComError& other) noexcept;
    ~ComError() override;
    ///@}
    /// The failed status.
    HRESULT Code() const;

private:
    // A component raises it too (ThrowIfFailed): what it carries stays inside the library,
    // so that one more field changes no layout a component was compiled with.
    class Private;
    QSharedDataPointer<Private> d;
};

/// Throws ComError for a failed status; answers the status otherwise.
inline HRESULT ThrowIfFailed(HRESULT hr) {
    if (FAILED(hr)) throw ComError(hr);
    return hr;
}

/// A counted reference to an interface: it adds a reference when it takes a pointer and
/// releases it when it lets go. Not for objects that are not reference counted.
template <class T>
class ComPtr {
public:
    /// Holds nothing.
    ///@{
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ///@}
    /// Holds `p` and counts a reference of its own (AddRef); see Attach for a reference
    /// already counted.
    ComPtr(T* p) : m_p(p) {
        if (m_p) m_p->AddRef();
    }
    /// Copies count a reference of their own; a move takes the other's over and leaves it null.
    ///@{
    ComPtr(const ComPtr& other) : ComPtr(other.m_p) {}
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    template <class U>
    ComPtr(const ComPtr<U>& other) : ComPtr(static_cast<T*>(other.Get())) {}
    ///@}
    /// Releases what it holds.
    ~ComPtr() { Reset(); }

    /// Assignments take the new reference before the old one is released.
    ///@{
    ComPtr& operator=(const ComPtr& other) {
        // The new reference is taken before the old one goes.
        ComPtr copy(other);
        Swap(copy);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr moved(std::move(other));
        Swap(moved);
        return *this;
    }
    ComPtr& operator=(T* p) {
        ComPtr copy(p);
        Swap(copy);
        return *this;
    }
    ComPtr& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }
    ///@}

    /// Releases what it holds and holds nothing.
    void Reset() {
        if (T* p = std::exchange(m_p, nullptr)) p->Release();
    }
    /// Exchanges the two references without counting.
    void Swap(ComPtr& other) noexcept { std::swap(m_p, other.m_p); }

    /// Takes over a reference that is already counted (the out value of a query).
    static ComPtr Attach(T* p) {
        ComPtr r;
        r.m_p = p;
        return r;
    }
    /// Gives the reference up uncounted: the caller must Release it.
    T* Detach() { return std::exchange(m_p, nullptr); }

    /// The interface held, without a reference of the caller's; null when empty.
    ///@{
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    ///@}
    /// True when it holds an interface.
    explicit operator bool() const { return m_p != nullptr; }

    /// Out-parameter access for a query; drops what is held first.
    void** ReleaseAndGetVoidAddress() {
        Reset();
        return reinterpret_cast<void**>(&m_p);
    }

    /// True when it holds nothing.
    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.m_p == nullptr; }

private:
    T* m_p = nullptr;
};

/// Queries `from` for interface Q (which names its identifier with Q::Iid()).
/// Answers S_OK with the interface, E_NOINTERFACE with a null reference, or the error.
template <class Q, class T>
HRESULT QueryInterface(T* from, ComPtr<Q>* out) {
    *out = nullptr;
    if (!from) return E_POINTER;
    void* p = nullptr;
    const HRESULT hr = from->QueryInterface(Q::Iid(), &p);
    if (SUCCEEDED(hr) && p) {
        *out = ComPtr<Q>::Attach(static_cast<Q*>(p));
        return S_OK;
    }
    if (SUCCEEDED(hr)) return E_NOINTERFACE;
    return hr;
}

/// The query as our code uses it: the interface, or a null reference when it is not
/// supported; any other failure is raised as ComError.
template <class Q, class T>
ComPtr<Q> QueryOptional(T* from) {
    ComPtr<Q> out;
    if (!from) return out;
    const HRESULT hr = QueryInterface<Q>(from, &out);
    if (hr == E_NOINTERFACE) return nullptr;
    ThrowIfFailed(hr);
    return out;
}

}  // namespace tavrik

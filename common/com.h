// A small COM-style component layer: status codes, identifiers, reference-counted
// interfaces and the exception that carries a failed status across our own code.
#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>
#include <utility>

namespace tavrik {

using HRESULT = std::int32_t;

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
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

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

// Flags at the outside interfaces keep their COM shape, so that "true only if the DTM
// answered VARIANT_TRUE" means what it says.
using VARIANT_BOOL = std::int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

struct GUID {
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};

    // Parses "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional, any letter case).
    static bool Parse(const QString& text, GUID* out);
    // Compile-time friendly construction from the braced text; an invalid text gives the null GUID.
    static GUID FromString(const char* text);
    // The braced upper-case form.
    QString ToString() const;
    bool IsNull() const;

    friend bool operator==(const GUID& a, const GUID& b);
    friend bool operator!=(const GUID& a, const GUID& b) { return !(a == b); }
    friend bool operator<(const GUID& a, const GUID& b);
};

using IID = GUID;
using CLSID = GUID;

// The identity interface every component object answers.
class IUnknown {
public:
    static const IID& Iid();

protected:
    // Objects are destroyed by their last Release, never by delete through an interface.
    virtual ~IUnknown() = default;

public:
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;
};

// The generic late-binding face; a query for it is answered by the object's chosen dispatch face.
class IDispatch : public IUnknown {
public:
    static const IID& Iid();

protected:
    ~IDispatch() override = default;
};

// The reference count of a component object; the object deletes itself on the last Release.
class RefCount {
public:
    std::uint32_t Increment() { return ++m_count; }
    std::uint32_t Decrement() { return --m_count; }
    std::uint32_t Count() const { return m_count; }

private:
    std::uint32_t m_count = 0;
};

// Raised inside our own code when a COM-style call fails; every operation that faces the
// outside catches it and answers its stated default.
class ComError : public std::runtime_error {
public:
    explicit ComError(HRESULT hr, const char* what = "COM call failed")
        : std::runtime_error(what), m_hr(hr) {}
    HRESULT Code() const { return m_hr; }

private:
    HRESULT m_hr;
};

// Throws ComError for a failed status; answers the status otherwise.
inline HRESULT ThrowIfFailed(HRESULT hr) {
    if (FAILED(hr)) throw ComError(hr);
    return hr;
}

// A counted reference to an interface.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    ComPtr(T* p) : m_p(p) {
        if (m_p) m_p->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.m_p) {}
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    template <class U>
    ComPtr(const ComPtr<U>& other) : ComPtr(static_cast<T*>(other.Get())) {}
    ~ComPtr() { Reset(); }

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

    void Reset() {
        if (T* p = std::exchange(m_p, nullptr)) p->Release();
    }
    void Swap(ComPtr& other) noexcept { std::swap(m_p, other.m_p); }

    // Takes over a reference that is already counted (the out value of a query).
    static ComPtr Attach(T* p) {
        ComPtr r;
        r.m_p = p;
        return r;
    }
    T* Detach() { return std::exchange(m_p, nullptr); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    // Out-parameter access for a query; drops what is held first.
    void** ReleaseAndGetVoidAddress() {
        Reset();
        return reinterpret_cast<void**>(&m_p);
    }

    friend bool operator==(const ComPtr& a, std::nullptr_t) { return a.m_p == nullptr; }

private:
    T* m_p = nullptr;
};

// Queries `from` for interface Q (which names its identifier with Q::Iid()).
// Answers S_OK with the interface, E_NOINTERFACE with a null reference, or the error.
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

// The query as our code uses it: the interface, or a null reference when it is not
// supported; any other failure is raised as ComError.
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

/*
 * Turns an HRESULT into one line of text for a person. A linear search of a constant table gives
 * the name and meaning of a listed status; for any other only success or failure is told. Both
 * ways end in the same hexadecimal form of the code.
 */
#include "tavrik/common/status_text.h"

namespace tavrik {

namespace {

struct Known {
    HRESULT hr;
    const char* name;
    const char* meaning;
};

// Every status named in com.h, and what it says when a call answers it.
constexpr Known kKnown[] = {
    {S_OK, "S_OK", "done"},
    {S_FALSE, "S_FALSE", "done, and the answer is no"},
    {E_NOTIMPL, "E_NOTIMPL", "the call is not implemented"},
    {E_NOINTERFACE, "E_NOINTERFACE", "the object has no such interface"},
    {E_POINTER, "E_POINTER", "a pointer was null or no object was handed back"},
    {E_FAIL, "E_FAIL", "the call failed"},
    {E_UNEXPECTED, "E_UNEXPECTED", "the call came at a time it was not expected"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY", "memory ran out"},
    {E_INVALIDARG, "E_INVALIDARG", "an argument is not valid"},
    {CLASS_E_NOAGGREGATION, "CLASS_E_NOAGGREGATION", "the class cannot be aggregated"},
    {CLASS_E_CLASSNOTAVAILABLE, "CLASS_E_CLASSNOTAVAILABLE",
     "the library makes no such class"},
    {DISP_E_TYPEMISMATCH, "DISP_E_TYPEMISMATCH", "a value is not of the type expected"},
};

// The unsigned cast keeps a failure, negative as an HRESULT, from printing with a minus sign; zero
// padding gives S_FALSE as 0x00000001.
QString Code(HRESULT hr) {
    return QStringLiteral("0x%1").arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
}

}  // namespace

QString DescribeStatus(HRESULT hr) {
    for (const Known& known : kKnown) {
        if (known.hr == hr)
            return QStringLiteral("%1: %2 (%3)")
                .arg(QLatin1String(known.name), QLatin1String(known.meaning), Code(hr));
    }
    // FAILED looks only at the sign, so an unlisted status 2 reads "success 0x00000002".
    return QStringLiteral("%1 %2").arg(FAILED(hr) ? QStringLiteral("failure")
                                                  : QStringLiteral("success"),
                                       Code(hr));
}

}  // namespace tavrik

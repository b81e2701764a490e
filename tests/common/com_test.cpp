/*
 * Checks the COM groundwork: GUID and status texts, the variant's conversions, comparisons, copies
 * and moves, and reference counting through ComPtr. Each test builds its own values. The one state
 * they leave behind is the count of destroyed Counted objects, so the ComPtr test resets it first.
 * That test keeps its holders in an inner block, because the object may go only when the last of
 * them does, and the count is read on both sides of that point.
 */
#include "tavrik/common/com.h"
#include "tavrik/common/status_text.h"
#include "tavrik/common/variant.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>

namespace tavrik {
namespace {

TEST(Guid, ParsesAndFormatsTheBracedForm) {
    GUID g;
    // Parsing takes lower case digits, while ToString writes upper case in braces. FromString is
    // given the same GUID without braces and has to yield an equal value.
    ASSERT_TRUE(GUID::Parse(QStringLiteral("{036d1486-387b-11d4-86e1-00e0987270b9}"), &g));
    EXPECT_EQ(g.ToString(), QStringLiteral("{036D1486-387B-11D4-86E1-00E0987270B9}"));
    EXPECT_EQ(g, GUID::FromString("036D1486-387B-11D4-86E1-00E0987270B9"));
    // In turn: nothing, braces alone, a last group of 11 digits, a plus sign where a dash belongs,
    // and a right length with an X among the hex digits.
    for (const char* bad :
         {"", "{}", "{036D1486-387B-11D4-86E1-00E0987270B}",
          "{036D1486+387B-11D4-86E1-00E0987270B9}", "{036D1486-387B-11D4-86E1-00E0987270BX}"}) {
        EXPECT_FALSE(GUID::Parse(QString::fromLatin1(bad), &g)) << bad;
    }
}

// A person reads the name, what it means and the code; every status of ours has words.
TEST(StatusText, NamesAndExplainsEachStatusAndGivesTheCodeOfAnyOther) {
    // The last two codes have no name here, so only the sign decides the word: 0x80070005 is
    // negative as an HRESULT and a failure, 2 is a success.
    const struct {
        HRESULT hr;
        const char* text;
    } cases[] = {
        {CLASS_E_CLASSNOTAVAILABLE,
         "CLASS_E_CLASSNOTAVAILABLE: the library makes no such class (0x80040111)"},
        {E_FAIL, "E_FAIL: the call failed (0x80004005)"},
        {S_FALSE, "S_FALSE: done, and the answer is no (0x00000001)"},
        {static_cast<HRESULT>(0x80070005u), "failure 0x80070005"},
        {2, "success 0x00000002"},
    };
    for (const auto& c : cases) EXPECT_EQ(DescribeStatus(c.hr), QString::fromLatin1(c.text));
    for (HRESULT hr : {S_OK, S_FALSE, E_NOTIMPL, E_NOINTERFACE, E_POINTER, E_FAIL, E_UNEXPECTED,
                       E_OUTOFMEMORY, E_INVALIDARG, CLASS_E_NOAGGREGATION,
                       CLASS_E_CLASSNOTAVAILABLE, DISP_E_TYPEMISMATCH}) {
        const QString text = DescribeStatus(hr);
        // A code without a name reads like "failure 0x80070005", which has no colon and blank, so
        // the first condition catches a name missing from the table.
        EXPECT_TRUE(text.contains(QStringLiteral(": ")) && !text.startsWith(QLatin1String("0x")))
            << text.toStdString();
    }
}

TEST(Variant, ConvertsEveryKindToText) {
    EXPECT_EQ(Variant().ToString(), QString());
    EXPECT_EQ(Variant(true).ToString(), QStringLiteral("True"));
    EXPECT_EQ(Variant(std::int32_t(-7)).ToString(), QStringLiteral("-7"));
    // This is 2 to the power of 53, plus 1, which a double cannot hold; a conversion through
    // double would end in 992.
    EXPECT_EQ(Variant(std::int64_t(9007199254740993)).ToString(),
              QStringLiteral("9007199254740993"));
    EXPECT_EQ(Variant(0.5).ToString(), QStringLiteral("0.5"));
    EXPECT_EQ(Variant(QStringLiteral("<DTMInfo/>")).ToString(), QStringLiteral("<DTMInfo/>"));
}

TEST(Variant, ComparesTypeAndValueOfCopiesAndLeavesAVariantMovedFromEmpty) {
    EXPECT_EQ(Variant(std::int32_t(1)), Variant(std::int32_t(1)));
    // The type is part of equality, even where both numbers are 1.
    EXPECT_FALSE(Variant(std::int32_t(1)) == Variant(std::int64_t(1)));
    EXPECT_EQ(Variant(), Variant());
    // Narrow text is taken as UTF-8: the two bytes c3 a9 become the one character U+00E9.
    EXPECT_EQ(Variant("caf\xc3\xa9"), Variant(QStringLiteral("caf\u00e9")));
    // A copy shares the value, yet a NaN stays unequal to itself.
    const Variant nan(std::numeric_limits<double>::quiet_NaN());
    const Variant copy = nan;
    EXPECT_FALSE(copy == nan);

    Variant text(QStringLiteral("state"));
    Variant other = text;
    // Giving the copy a new value must not reach the variant it was copied from.
    other = Variant(true);
    EXPECT_EQ(text.ToString(), QStringLiteral("state"));
    const Variant taken = std::move(text);
    EXPECT_EQ(taken.GetType(), Variant::Type::String);
    EXPECT_TRUE(text.IsEmpty());  // NOLINT(bugprone-use-after-move): what is left is stated
    Variant assigned;
    assigned = std::move(other);
    EXPECT_EQ(assigned, Variant(true));
    EXPECT_TRUE(other.IsEmpty());  // NOLINT(bugprone-use-after-move)
}

// The smallest object ComPtr can hold. Its destructor is protected, so that outside code can end
// it only through Release.
class Counted : public IUnknown {
public:
    HRESULT QueryInterface(const IID& iid, void** object) override {
        *object = nullptr;
        if (iid != IUnknown::Iid()) return E_NOINTERFACE;
        *object = this;
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return m_ref.Increment(); }
    std::uint32_t Release() override {
        // The count is kept in a local, since m_ref is gone once the object is deleted.
        const std::uint32_t n = m_ref.Decrement();
        if (n == 0) delete this;
        return n;
    }
    static inline int destroyed = 0;

protected:
    ~Counted() override { ++destroyed; }

private:
    RefCount m_ref;
};

TEST(ComPtr, CountsReferencesAndDestroysOnLastRelease) {
    Counted::destroyed = 0;
    {
        ComPtr<Counted> a(new Counted);
        ComPtr<Counted> b = a;
        // Two holders make two references, so this one is the third. The Release below gives it
        // back; without that the object would outlive the block.
        EXPECT_EQ(a->AddRef(), 3u);
        a->Release();
        a = b;  // self-assignment through another holder keeps the object
        // A successful query adds a reference, which identity drops at the end of the block
        // together with those of a and b.
        ComPtr<IUnknown> identity = QueryOptional<IUnknown>(a.Get());
        EXPECT_TRUE(identity);
        EXPECT_EQ(Counted::destroyed, 0);
    }
    EXPECT_EQ(Counted::destroyed, 1);
}

}  // namespace
}  // namespace tavrik

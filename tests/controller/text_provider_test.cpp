// The text provider against a fake DTM: which source answers, how the not-found marker and
// the default table combine, and that a failing DTM is only ever "not found".
#include "tavrik/controller/text_provider.h"

#include "tests/common/qstring_printer.h"
#include "tests/support/fake_dtm.h"

#include <gtest/gtest.h>

#include <map>

namespace tavrik {
namespace {

using testing::FakeDtm;

// Asks the fake for one of its interfaces. The returned pointer holds a reference of its own.
// Passed as a temporary to a setter it is gone after the statement, and only the provider's
// reference stays, which the reference counts in the last test depend on.
template <class I>
ComPtr<I> FaceOf(const ComPtr<FakeDtm>& dtm) {
    ComPtr<I> face;
    QueryInterface<I>(dtm.Get(), &face);
    return face;
}

// With no source set, each kind of request has its own last resort: a numbered text falls back to
// its default and then to the marker, a string key gives "##" plus the key, and Translate returns
// its input unchanged.
TEST(TextProviderTest, WithoutTextSourceDefaultsAndMarkersAnswer) {
    CTextProvider provider;
    // Every numbered text the component brings along, word for word; the numbers between and
    // beyond them have none and answer the marker.
    const std::map<unsigned int, QString> kDefaults = {
        {0, "Connected"},
        {1, "Disconnected"},
        {3, "ValidModified"},
        {4, "InvalidModified"},
        {5, "AllDataLoaded"},
        {6, "Default"},
        {7, "Communication with device is in progress"},
        {8, "Data set"},
        {9, "Data set locked"},
        {10, "Device"},
        {11, "Device locked"},
        {13, "Failure"},
        {14, "Functional check"},
        {15, "Out of limits"},
        {16, "Maintenance required"},
        {17, "OK"},
        {18, "Diagnosis deactivated"},
        {19, "Unknown validation error"},
        {20, "Numeric value must be within {min} and {max}"},
        {21, "String length must be within {min} and {max}"},
        {22, "Input is not a valid whole number"},
        {23, "Input is not a valid floating number"},
        {24, "Input value must be divisible by {step}"},
        {25, "Data modified in device"},
        {26, "Direct mode"},
        {27, "This button is currently disabled!"},
        {28, "Value is not available!"},
        {29, "This value is read from device periodically!"},
        {30, "This value is modified!"},
        {31, "Collapse"},
        {32, "Expand"},
    };
    // A map drops a duplicate key without a word, so a number listed twice by mistake would lower
    // this count.
    ASSERT_EQ(kDefaults.size(), 31u);
    // Runs past the highest default, 32, and so covers the gaps at 2 and 12 as well as the unused
    // numbers 33 to 40.
    for (unsigned int number = 0; number <= 40; ++number) {
        const auto it = kDefaults.find(number);
        const QString expected = it != kDefaults.end()
                                     ? it->second
                                     : QStringLiteral("##UI_TEXT_%1").arg(number);
        EXPECT_EQ(provider.GetUiText(number), expected) << number;
        // DefaultText reports a missing default as an empty string. Turning that into a marker is
        // left to GetUiText.
        EXPECT_EQ(CTextProvider::DefaultText(number),
                  it != kDefaults.end() ? it->second : QString())
            << number;
    }
    // The largest 32-bit unsigned value has to be printed unsigned; as a signed number it would
    // read -1.
    EXPECT_EQ(provider.GetUiText(4294967295u), "##UI_TEXT_4294967295");

    EXPECT_EQ(provider.GetText("ACTION_LABEL_OK"), "##ACTION_LABEL_OK");
    QString result;
    // A failed TryGetText still writes the marker to the result, so a caller that ignores the
    // return value gets something to display.
    EXPECT_FALSE(provider.TryGetText("ACTION_LABEL_OK", &result));
    EXPECT_EQ(result, "##ACTION_LABEL_OK");
    EXPECT_EQ(provider.Translate("Pump 4711"), "Pump 4711");
}

enum class Source { Primary, Secondary };

// Runs each of its tests twice, once with the fake as the primary source and once as the secondary
// one. The same expectations hold for both, so the provider must treat the answers of the two
// interfaces alike.
class TextProviderSourceTest : public ::testing::TestWithParam<Source> {
protected:
    void SetUp() override {
        if (GetParam() == Source::Primary)
            m_provider.SetTextSourcePrimary(FaceOf<IDtmUiData>(m_dtm));
        else
            m_provider.SetTextSourceSecondary(FaceOf<IDtmUiServices>(m_dtm));
    }
    // The key of the latest GetText call, or an empty string when the DTM was not asked. It shows
    // that the provider passes keys on in the right form.
    QString AskedKey() const {
        const auto calls = m_dtm->CallsOf("GetText");
        return calls.empty() ? QString() : calls.back().args.value("key").toString();
    }

    ComPtr<FakeDtm> m_dtm = FakeDtm::Create();
    CTextProvider m_provider;
};

// The DTM is asked first even when a default exists, and only the marker of the very number asked
// for means "not found". For 25, "##UI_TEXT_25" therefore leads to the default, while
// "##UI_TEXT_26" is handed through as a text. Number 12 has no default, so its marker remains.
TEST_P(TextProviderSourceTest, NumberedTextsPreferTheDtmUnlessItAnswersTheMarker) {
    const struct {
        unsigned int number;
        const char* answer;  // nullptr: the DTM does not know the key
        QString expected;
    } cases[] = {
        {25, "Im Gerät geändert", "Im Gerät geändert"},
        {25, "##UI_TEXT_25", "Data modified in device"},
        {25, nullptr, "Data modified in device"},
        {25, "", ""},  // an empty answer is a text
        {25, "##UI_TEXT_26", "##UI_TEXT_26"},
        {2, "Zwei", "Zwei"},
        {12, nullptr, "##UI_TEXT_12"},
        {4294967295u, "Groß", "Groß"},
    };
    for (const auto& c : cases) {
        const QString key = "UI_TEXT_" + QString::number(c.number);
        // Removes the answer of the row before. Several rows use number 25, and a nullptr row
        // needs the key to be really unknown.
        m_dtm->texts.clear();
        if (c.answer) m_dtm->texts[key] = QString::fromUtf8(c.answer);
        EXPECT_EQ(m_provider.GetUiText(c.number), c.expected) << key.toStdString();
        EXPECT_EQ(AskedKey(), key);
    }
}

// For string keys only "##" followed by the same key means "not found". "##SOMETHING_ELSE" for
// CAPTION_FILE_NAME is therefore a found text, despite its prefix.
TEST_P(TextProviderSourceTest, StringKeysComeBackAsTheDtmAnswers) {
    m_dtm->texts["ACTION_LABEL_OK"] = "Übernehmen";
    m_dtm->texts["CAPTION_FILE_NAME"] = "##SOMETHING_ELSE";
    EXPECT_EQ(m_provider.GetText("ACTION_LABEL_OK"), "Übernehmen");
    EXPECT_EQ(AskedKey(), "ACTION_LABEL_OK");
    EXPECT_EQ(m_provider.GetText("MESSAGE_INVALID_PATH"), "##MESSAGE_INVALID_PATH");

    QString result;
    EXPECT_TRUE(m_provider.TryGetText("CAPTION_FILE_NAME", &result));
    EXPECT_EQ(result, "##SOMETHING_ELSE");
    // The result still holds the text found before, so the check after this call also proves that
    // a miss overwrites it.
    EXPECT_FALSE(m_provider.TryGetText("MESSAGE_INVALID_PATH", &result));
    EXPECT_EQ(result, "##MESSAGE_INVALID_PATH");
}

// Translate is stricter than the key lookups: an answer that begins with "##" is refused whatever
// follows, and the input comes back. A single "#" is ordinary text, and an empty answer is
// accepted as the translation.
TEST_P(TextProviderSourceTest, TranslateKeepsTextTheDtmDoesNotKnow) {
    const QString name = "Pump 4711";
    const struct {
        const char* answer;  // nullptr: the DTM answers its own marker
        QString expected;
    } cases[] = {
        {"Pumpe 4711", "Pumpe 4711"}, {nullptr, name}, {"##Pump 4711", name}, {"##", name},
        {"##anything", name},         {"#", "#"},      {"#Pump", "#Pump"},    {"", ""},
    };
    for (const auto& c : cases) {
        m_dtm->texts.clear();
        if (c.answer) m_dtm->texts[name] = QString::fromUtf8(c.answer);
        EXPECT_EQ(m_provider.Translate(name), c.expected) << (c.answer ? c.answer : "(marker)");
        EXPECT_EQ(AskedKey(), name);
    }
}

TEST_P(TextProviderSourceTest, FailingOrThrowingDtmIsNotFound) {
    // All three texts are known to the DTM, so falling back below can only be the result of the
    // failing call. No error or exception may reach the caller.
    m_dtm->texts["ACTION_LABEL_OK"] = "Übernehmen";
    m_dtm->texts["UI_TEXT_25"] = "Im Gerät geändert";
    m_dtm->texts["Pump"] = "Pumpe";
    for (const FakeDtm::Behavior behavior : {FakeDtm::Behavior::Fail, FakeDtm::Behavior::Throw}) {
        m_dtm->SetBehavior("GetText", behavior);
        EXPECT_EQ(m_provider.GetText("ACTION_LABEL_OK"), "##ACTION_LABEL_OK");
        EXPECT_EQ(m_provider.GetUiText(25), "Data modified in device");
        EXPECT_EQ(m_provider.GetUiText(2), "##UI_TEXT_2");
        EXPECT_EQ(m_provider.Translate("Pump"), "Pump");
    }
    // Four requests for each of the two behaviors. A failure is neither retried nor remembered:
    // each request asks the DTM exactly once, even for number 2, which has no default.
    EXPECT_EQ(m_dtm->CallsOf("GetText").size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Sources, TextProviderSourceTest,
                         ::testing::Values(Source::Primary, Source::Secondary),
                         [](const auto& info) {
                             // Becomes part of the test name, so a failing test tells which source
                             // it ran with.
                             return info.param == Source::Primary ? "Primary" : "Secondary";
                         });

TEST(TextProviderTest, PrimarySourceWinsOverSecondary) {
    ComPtr<FakeDtm> data = FakeDtm::Create();
    ComPtr<FakeDtm> services = FakeDtm::Create();
    data->texts["ACTION_LABEL_OK"] = "from data";
    services->texts["ACTION_LABEL_OK"] = "from services";
    services->texts["UI_TEXT_25"] = "from services";
    services->texts["Pump"] = "from services";

    CTextProvider provider;
    // The secondary source is set first, so the result shows that priority depends on the slot and
    // not on which source came last.
    provider.SetTextSourceSecondary(FaceOf<IDtmUiServices>(services));
    provider.SetTextSourcePrimary(FaceOf<IDtmUiData>(data));
    EXPECT_EQ(provider.GetText("ACTION_LABEL_OK"), "from data");
    // The primary source's "not found" is final: the secondary one is not asked.
    EXPECT_EQ(provider.GetUiText(25), "Data modified in device");
    EXPECT_EQ(provider.Translate("Pump"), "Pump");
    EXPECT_TRUE(services->Calls().empty());

    // A null pointer empties the slot. Only then does the secondary source get its turn, and with
    // both slots empty the marker is back.
    provider.SetTextSourcePrimary(nullptr);
    EXPECT_EQ(provider.GetText("ACTION_LABEL_OK"), "from services");
    provider.SetTextSourceSecondary(nullptr);
    EXPECT_EQ(provider.GetText("ACTION_LABEL_OK"), "##ACTION_LABEL_OK");
}

TEST(TextProviderTest, ReleasesItsSources) {
    ComPtr<FakeDtm> first = FakeDtm::Create();
    ComPtr<FakeDtm> second = FakeDtm::Create();
    {
        CTextProvider provider;
        provider.SetTextSourcePrimary(FaceOf<IDtmUiData>(first));
        provider.SetTextSourceSecondary(FaceOf<IDtmUiServices>(first));
        // One reference is the test's own and each of the two slots holds one more, which makes 3.
        EXPECT_EQ(first->RefCountForTest(), 3u);
        // Replacing the primary source must release the old one: first drops from 3 to 2, while
        // second rises from 1 to 2. The end of the scope then destroys the provider and leaves
        // only the test's own references.
        provider.SetTextSourcePrimary(FaceOf<IDtmUiData>(second));
        EXPECT_EQ(first->RefCountForTest(), 2u);
        EXPECT_EQ(second->RefCountForTest(), 2u);
    }
    EXPECT_EQ(first->RefCountForTest(), 1u);
    EXPECT_EQ(second->RefCountForTest(), 1u);
}

}  // namespace
}  // namespace tavrik

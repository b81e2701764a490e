/*
 * Looks up texts in the DTM and decides what a caller gets when the DTM has none. Every lookup
 * passes through AskTextSource, which reduces errors and exceptions to false. From there the
 * methods differ: TryGetText and GetText give a "##" marker, GetUiText tries the built-in table
 * before the marker, and Translate hands back its input. The table is shared by all providers,
 * while the two text sources belong to each provider.
 */
#include "tavrik/controller/text_provider.h"

#include <map>
#include <utility>

namespace tavrik {

namespace {

const QString kNotFoundPrefix = QStringLiteral("##");

// Process-wide and never emptied: texts handed out stay valid for the life of the process.
std::map<unsigned int, QString>& DefaultTable() {
    // Being local, the table is built on first use, so it does not depend on the initialization
    // order of other statics.
    static std::map<unsigned int, QString> table;
    return table;
}

void FillDefaultTable() {
    auto& table = DefaultTable();
    if (!table.empty()) return;
    // Numbers 2 and 12 have no default on purpose: their users always get a DTM text.
    static const struct {
        unsigned int number;
        const char* text;
    } kDefaults[] = {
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
    // emplace keeps an existing entry, so if a number were listed twice the first text would win.
    for (const auto& entry : kDefaults)
        table.emplace(entry.number, QString::fromLatin1(entry.text));
}

// Number 25 becomes "UI_TEXT_25", the key under which the DTM is asked.
QString UiTextKey(unsigned int number) {
    return QStringLiteral("UI_TEXT_") + QString::number(number);
}

}  // namespace

CTextProvider::CTextProvider() {
    FillDefaultTable();
}

CTextProvider::~CTextProvider() {
    // The same order in which the members would be destroyed anyway, the reverse of their
    // declaration.
    m_secondary.Reset();
    m_primary.Reset();
}

QString CTextProvider::GetText(const QString& key) {
    QString result;
    TryGetText(key, &result);
    return result;
}

// Without a text source, 25 gives "Data modified in device", while 12, which has no default, gives
// "##UI_TEXT_12". An empty answer from the DTM counts as found and is returned without trying the
// default.
QString CTextProvider::GetUiText(unsigned int number) {
    const QString key = UiTextKey(number);
    QString result;
    if (TryGetText(key, &result)) return result;
    const QString fallback = DefaultText(number);
    if (!fallback.isNull()) return fallback;
    return kNotFoundPrefix + key;
}

void CTextProvider::SetTextSourcePrimary(ComPtr<IDtmUiData> source) {
    m_primary = std::move(source);
}

void CTextProvider::SetTextSourceSecondary(ComPtr<IDtmUiServices> source) {
    m_secondary = std::move(source);
}

// A DTM that itself answers "##" plus the key is treated like one that failed. Other answers
// starting with "##" count as found here, though Translate rejects them. `result` may be null when
// only the outcome matters.
bool CTextProvider::TryGetText(const QString& key, QString* result) {
    const QString marker = kNotFoundPrefix + key;
    QString answer;
    if (!AskTextSource(key, &answer)) answer = marker;
    const bool found = answer != marker;
    if (result) *result = std::move(answer);
    return found;
}

QString CTextProvider::Translate(const QString& text) {
    QString answer;
    if (!AskTextSource(text, &answer)) return text;
    if (answer.size() >= 2 && answer.startsWith(kNotFoundPrefix)) return text;
    return answer;
}

QString CTextProvider::DefaultText(unsigned int number) {
    const auto& table = DefaultTable();
    const auto it = table.find(number);
    return it != table.end() ? it->second : QString();
}

bool CTextProvider::AskTextSource(const QString& key, QString* answer) const {
    // A DTM is outside code: a failed call or an exception must not reach the caller, and
    // whatever it wrote into the answer before failing is not to be trusted.
    QString text;
    HRESULT hr = E_FAIL;
    try {
        // The secondary source is asked only when no primary is set; a primary that fails is not
        // followed by a second try.
        if (m_primary)
            hr = m_primary->GetText(key, &text);
        else if (m_secondary)
            hr = m_secondary->GetText(key, &text);
        else
            return false;
    } catch (...) {
        return false;
    }
    // Any success code is accepted, S_FALSE included. On failure *answer stays untouched, so
    // callers supply their own substitute.
    if (FAILED(hr)) return false;
    *answer = std::move(text);
    return true;
}

}  // namespace tavrik

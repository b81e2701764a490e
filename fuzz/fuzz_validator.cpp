// The validator factory on any control description, then the validator it builds on any
// typed text. A description the factory cannot use gives no validator, never an error; a
// validator answers the same twice, has a message exactly when it refuses and has texts to
// take it from, and fills every placeholder of that message.
//
// Input: the control description (UTF-8), then optionally a NUL byte and the typed text
// (UTF-8).
#include "tavrik/common/xml.h"
#include "tavrik/controller/text_provider.h"
#include "tavrik/model/custom_validator_factory.h"
#include "tavrik/model/validator_factory.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

using namespace tavrik;

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_validator: %s\n", what);
    std::abort();
}

// Answers nothing, and tells whether it was asked.
class FuzzCustomFactory final : public ICustomValidatorFactory {
public:
    std::unique_ptr<IValidator> CreateValidator(const XmlNode&, ITextResource*) override {
        m_asked = true;
        return nullptr;
    }
    bool m_asked = false;
};

bool IsBuiltInType(const QString& type) {
    for (const char* known : {"numericRange", "numericRange_double", "numericRange_Hexa",
                              "numericRange_hex", "numericRange_bin"}) {
        if (type == QLatin1String(known)) return true;
    }
    return false;
}

void CheckValidator(IValidator& validator, const QString& text, bool hasTexts) {
    const bool accepted = validator.Validate(text);
    const QString message = validator.GetMessage();
    Require(validator.Validate(text) == accepted, "a second Validate answered otherwise");
    Require(validator.GetMessage() == message, "a second Validate left another message");
    if (accepted || !hasTexts) {
        Require(message.isEmpty(), "a message without a refusal or without texts");
        return;
    }
    Require(!message.isEmpty(), "a refusal without a message");
    for (const char* placeholder : {"{min}", "{max}", "{step}"})
        Require(!message.contains(QLatin1String(placeholder)), "a placeholder left in the message");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* separator = static_cast<const char*>(std::memchr(bytes, 0, size));
    const size_t descriptionSize = separator ? static_cast<size_t>(separator - bytes) : size;
    const QString description = QString::fromUtf8(bytes, static_cast<qsizetype>(descriptionSize));
    const QString text =
        separator
            ? QString::fromUtf8(separator + 1, static_cast<qsizetype>(size - descriptionSize - 1))
            : QString();

    const XmlDocumentPtr document = LoadXmlDocument(description);
    if (!document) return 0;
    const XmlNode element = document->DocumentElement();

    CTextProvider texts;  // no DTM: the built-in validation texts
    FuzzCustomFactory custom;
    const std::unique_ptr<IValidator> withTexts = CreateValidator(element, &texts, &custom);
    const QString type = SelectValue(element, QStringLiteral("./Validator[1]/@type"), QString());
    if (IsBuiltInType(type))
        Require(!custom.m_asked, "the custom factory was asked for a known type");
    if (withTexts) CheckValidator(*withTexts, text, true);

    const std::unique_ptr<IValidator> withoutTexts = CreateValidator(element, nullptr, nullptr);
    Require(!withoutTexts || IsBuiltInType(type), "a validator for an unknown type");
    if (withoutTexts) {
        CheckValidator(*withoutTexts, text, false);
        if (withTexts) {
            Require(withTexts->Validate(text) == withoutTexts->Validate(text),
                    "the text resource changed the verdict");
        }
    }
    return 0;
}

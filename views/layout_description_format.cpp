/*
 * Supplies the texts for exceeded bounds and the small readers that turn elements and attributes
 * into counts, flags and frame settings. Conversions throw on text they cannot read:
 * ReadFrameSettings and ParseNonZeroOrInvalid catch that here, while ParseFlag lets it reach the
 * caller. A bad frame attribute thus costs only itself, whereas a bad flag can stop a load.
 */
#include "tavrik/views/layout_description_format.h"

#include "tavrik/common/xml.h"
#include "tavrik/controls/control_names.h"
#include "tavrik/model/value_conversion.h"

#include <limits>
#include <vector>

namespace tavrik::layout_format {

QString TooManyViewsText() {
    return QStringLiteral("more than %1 views and tab pages").arg(kMostViews);
}

QString TooManyEntriesText() {
    return QStringLiteral("more than %1 navigation entries").arg(kMostEntries);
}

QString TooManyControlPartsText() {
    return QStringLiteral("more than %1 controls, Choice and BitEnumerator elements")
        .arg(kMostControlParts);
}

// Walks with its own stack, so deep nesting cannot exhaust the call stack. The control counts as 1
// whatever its name: one holding a Choice with a BitEnumerator inside gives 3.
int CountControlParts(const XmlNode& control) {
    int parts = 1;
    std::vector<XmlNode> pending = control.ChildElements();
    while (!pending.empty()) {
        // Copied before the pop, which would leave a reference to the last element dangling.
        const XmlNode element = pending.back();
        pending.pop_back();
        if (IsChildStep(element, QString(control_names::kChoice)) ||
            IsChildStep(element, QString(control_names::kBitEnumerator)))
            ++parts;
        const std::vector<XmlNode> children = element.ChildElements();
        // Children are queued below elements that do not count too, since a Choice may sit deeper.
        pending.insert(pending.end(), children.begin(), children.end());
    }
    return parts;
}

QString AttributeOr(const XmlNode& element, const QString& name, const QString& defaultValue) {
    return element.HasAttribute(name) ? element.Attribute(name) : defaultValue;
}

bool IsChildStep(const XmlNode& node, const QString& name) {
    return node.IsElement() && node.NamespaceUri().isEmpty() && node.LocalName() == name;
}

bool ParseFlag(const QString& text) {
    return ParseBool(text);
}

bool ParseNonZeroOrInvalid(const QString& text) {
    try {
        return ParseInt32(text) != 0;
    } catch (const std::exception&) {
        return true;
    }
}

FrameSettings ReadFrameSettings(const XmlNode& root,
                                std::vector<std::pair<QString, QString>>* problems) {
    FrameSettings settings;
    const auto refuse = [problems](const QString& name, const QString& why) {
        if (problems) problems->emplace_back(name, why);
    };
    const auto readPixels = [&](const QString& name, int* pixels) {
        if (!root.HasAttribute(name)) return;
        qint32 value = 0;
        try {
            value = ParseInt32(root.Attribute(name));
        } catch (const std::exception& error) {
            refuse(name, QString::fromUtf8(error.what()));
            return;
        }
        // Both ends are allowed: 4096 passes, 4097 is refused and leaves the setting at 0.
        if (value < 1 || value > kMostPreferredPixels) {
            refuse(name, QStringLiteral("not from 1 to %1 pixels").arg(kMostPreferredPixels));
            return;
        }
        *pixels = value;
    };
    readPixels(kPreferredWidth, &settings.preferredWidth);
    readPixels(kPreferredHeight, &settings.preferredHeight);
    if (root.HasAttribute(kSplitterRatio)) {
        try {
            const double ratio = ParseDouble(root.Attribute(kSplitterRatio));
            // Strict on both sides, so 0 and 1 are refused; a NaN fails both comparisons and is
            // refused as well.
            if (ratio > 0.0 && ratio < 1.0)
                settings.splitterRatio = ratio;
            else
                refuse(kSplitterRatio, QStringLiteral("not between 0 and 1"));
        } catch (const std::exception& error) {
            refuse(kSplitterRatio, QString::fromUtf8(error.what()));
        }
    }
    return settings;
}

}  // namespace tavrik::layout_format

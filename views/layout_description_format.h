// The layout description format in one place: every element and attribute name, the
// selections made from the document, the defaults, and the three ways its numbers and
// flags are read. The parser and anything that writes or checks descriptions share them.
#pragma once

#include "tavrik/common/private_export.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tavrik {

class XmlNode;

namespace layout_format {

// Elements.
inline const QString kNavigationArea = QStringLiteral("NavigationArea");
inline const QString kEntry = QStringLiteral("Entry");
inline const QString kApplicationArea = QStringLiteral("ApplicationArea");
inline const QString kGenericView = QStringLiteral("GenericView");
inline const QString kTabbedContainer = QStringLiteral("TabbedContainer");

// Attributes of NavigationArea and ApplicationArea.
inline const QString kHide = QStringLiteral("hide");
// Read by the control factory, not by the parser.
inline const QString kEnableIconTooltip = QStringLiteral("enableIconTooltip");

// Attributes of the root element: the size the frame opens at and where its splitter stands.
inline const QString kPreferredWidth = QStringLiteral("preferredWidth");
inline const QString kPreferredHeight = QStringLiteral("preferredHeight");
inline const QString kSplitterRatio = QStringLiteral("splitterRatio");
// The largest preferred width or height, the largest size a frame's window takes.
inline constexpr int kMostPreferredPixels = 4096;

// Attributes of Entry.
inline const QString kLabel = QStringLiteral("label");
inline const QString kAssignedApplicationViewId = QStringLiteral("assignedApplicationViewId");
inline const QString kTag = QStringLiteral("tag");

// Attributes of GenericView and TabbedContainer (and kLabel for a tab page's caption).
inline const QString kViewId = QStringLiteral("viewId");
// Spelled so in every description ever written.
inline const QString kAutoSizeLables = QStringLiteral("autoSizeLables");
inline const QString kLayoutManager = QStringLiteral("layoutManager");
inline const QString kVerticalDivider = QStringLiteral("verticalDivider");
inline const QString kHelpContextId = QStringLiteral("helpContextId");

// Layout manager names.
inline const QString kSingleColumnLayout = QStringLiteral("SingleColumnLayout");
inline const QString kDoubleColumnLayout = QStringLiteral("DoubleColumnLayout");
inline const QString kDummyLayout = QStringLiteral("DummyLayout");

// Selections from the document; everything below an element is read from it directly.
inline const QString kNavigationEntriesPath = QStringLiteral("//NavigationArea/Entry");
inline const QString kNavigationHidePath = QStringLiteral("//NavigationArea/@hide");
inline const QString kApplicationAreaPath = QStringLiteral("//ApplicationArea");

// Defaults of attributes that are missing (an attribute present but empty reads as empty).
inline const QString kHideDefault = QStringLiteral("0");
inline const QString kHideValue = QStringLiteral("1");
inline const QString kNumberDefault = QStringLiteral("0");
inline const QString kFlagDefault = QStringLiteral("0");
inline const QString kLayoutManagerDefault = kDummyLayout;
inline const QString kPageLabelDefault = QStringLiteral("GenericView");

// What one description may build, so that everything within the bounds of XML from outside
// is shown in a few seconds: views and tab pages together, navigation entries, and controls
// with the Choice and BitEnumerator elements below them (each may become a widget of its
// own). The element that goes beyond a bound stops the load, as one that cannot be built.
inline constexpr int kMostViews = 5000;
inline constexpr int kMostEntries = 100000;
inline constexpr int kMostControlParts = 10000;
QString TooManyViewsText();
QString TooManyEntriesText();
QString TooManyControlPartsText();
// A control element and the Choice and BitEnumerator elements at any depth below it.
int CountControlParts(const XmlNode& control);

// The attribute `name` of the element as "./@name" reads it: the value when present (empty
// included), else the default.
TAVRIK_UI_PRIVATE_EXPORT QString AttributeOr(const XmlNode& element, const QString& name,
                                          const QString& defaultValue);

// True for an element that the child step "./name" selects: that local name in no namespace.
bool IsChildStep(const XmlNode& node, const QString& name);

// The C library's unsigned decimal parse, 32 bits wide: leading white space and one sign
// accepted, stops at the first non-digit, 0 without digits, a negative value wraps, a value
// beyond the range gives the largest one. Never an error.

// "1" and "true" are true; "0", "false" and the empty text false; anything else raises
// the "Input format is not valid" error.
bool ParseFlag(const QString& text);

// The strict signed conversion read as a flag: non-zero is true, and so is a text that
// does not convert (empty included).
bool ParseNonZeroOrInvalid(const QString& text);

// What the root element states of the frame: a preferred width and height in pixels (0 where
// none is stated) and a splitter ratio. A value that is present but not valid (not a whole
// number from 1 to kMostPreferredPixels, not a ratio between 0 and 1) states nothing; each
// such attribute's name and what is wrong with it go to *problems when given.
struct FrameSettings {
    int preferredWidth = 0;
    int preferredHeight = 0;
    std::optional<double> splitterRatio;
};
FrameSettings ReadFrameSettings(const XmlNode& root,
                                std::vector<std::pair<QString, QString>>* problems = nullptr);

}  // namespace layout_format
}  // namespace tavrik

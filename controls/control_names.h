// The element and attribute names of control descriptions and control data, in one place.
#pragma once

#include <QLatin1String>

namespace tavrik::control_names {

// Control types, in the order the factory tries them.
inline constexpr QLatin1String kTextControl{"FdtTextControl"};
// The factory compares these texts with an element's name, case included, so a change of spelling
// makes existing descriptions unknown to it. A new type needs an entry in the factory's table as
// well.
inline constexpr QLatin1String kPackedAsciiControl{"FdtPackedAsciiControl"};
inline constexpr QLatin1String kButtonControl{"FdtButtonControl"};
inline constexpr QLatin1String kComboBoxControl{"FdtComboBoxControl"};
inline constexpr QLatin1String kImageControl{"FdtImageControl"};
inline constexpr QLatin1String kBitEnumeratedControl{"FdtBitEnumeratedControl"};
inline constexpr QLatin1String kCaptionControl{"FdtCaptionControl"};
inline constexpr QLatin1String kStaticTextControl{"FdtStaticTextControl"};
inline constexpr QLatin1String kOptionControl{"FdtOptionControl"};
inline constexpr QLatin1String kIPAddressControl{"FdtIPAddressControl"};

// Control description.
inline constexpr QLatin1String kControlId{"controlId"};
inline constexpr QLatin1String kEnabled{"enabled"};
inline constexpr QLatin1String kLabel{"label"};
inline constexpr QLatin1String kTag{"tag"};
inline constexpr QLatin1String kUnit{"unit"};
// An element, not an attribute: x, y, newRow and column are read from it, and it may sit at any
// depth below the control.
inline constexpr QLatin1String kLocation{"Location"};
inline constexpr QLatin1String kX{"x"};
inline constexpr QLatin1String kY{"y"};
// Only "0" means no, whereas enabled means yes only for "1", so an empty text is true here and
// false there.
inline constexpr QLatin1String kNewRow{"newRow"};
inline constexpr QLatin1String kColumn{"column"};
inline constexpr QLatin1String kGroupType{"groupType"};
// Must be a direct child of the control element, unlike Location. It carries controlWidth and
// controlHeight; which of them count depends on the control type.
inline constexpr QLatin1String kOverwriteSize{"OverwriteSize"};
inline constexpr QLatin1String kControlWidth{"controlWidth"};
inline constexpr QLatin1String kControlHeight{"controlHeight"};
// Separate from OverwriteSize, so the label's line count can be given without overriding a size.
inline constexpr QLatin1String kOverwriteLabelLines{"OverwriteLabelLines"};
inline constexpr QLatin1String kLabelLines{"labelLines"};
inline constexpr QLatin1String kStringLength{"stringLength"};
inline constexpr QLatin1String kAutoSize{"autoSize"};

// Control data (besides label, unit, enabled and stringLength above).
inline constexpr QLatin1String kValue{"value"};
inline constexpr QLatin1String kAvailable{"available"};
inline constexpr QLatin1String kModified{"modified"};
inline constexpr QLatin1String kRefreshing{"refreshing"};
inline constexpr QLatin1String kSemanticError{"semanticError"};
inline constexpr QLatin1String kVisible{"visible"};
inline constexpr QLatin1String kTooltip{"tooltip"};

// Choice and bit-enumerated controls.
inline constexpr QLatin1String kChoice{"Choice"};
inline constexpr QLatin1String kCaption{"caption"};
inline constexpr QLatin1String kChoiceCollection{"ChoiceCollection"};
inline constexpr QLatin1String kBitEnumerator{"BitEnumerator"};
inline constexpr QLatin1String kInconsistentFlag{"inconsistentFlag"};

// Button and image.
inline constexpr QLatin1String kActionId{"actionId"};
inline constexpr QLatin1String kImagePath{"imagePath"};
inline constexpr QLatin1String kResourceId{"resourceId"};
// Attributes of the image element itself; controlWidth and controlHeight belong to the
// OverwriteSize child, which the image creator does not read.
inline constexpr QLatin1String kWidth{"width"};
inline constexpr QLatin1String kHeight{"height"};

}  // namespace tavrik::control_names

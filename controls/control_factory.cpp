/*
 * Builds a control from its description element by matching the element's name against a table of
 * creator functions. A creator constructs the control, passes it the settings its windows are made
 * from, sets the tag, calls Create and then applies what acts on existing windows, such as the
 * placement. The small Apply and Read helpers hold the defaults and conversions, so that the
 * creators differ mainly in which steps they take and in what order. Names outside the table go to
 * the custom factory. The automatic id counter is shared by the whole process.
 */
#include "tavrik/controls/control_factory.h"

#include "tavrik/common/string_utils.h"
#include "tavrik/common/xml.h"
#include "tavrik/controls/bit_enumerated_control.h"
#include "tavrik/controls/button_control.h"
#include "tavrik/controls/caption_control.h"
#include "tavrik/controls/combo_box_control.h"
#include "tavrik/controls/control_description.h"
#include "tavrik/controls/control_names.h"
#include "tavrik/controls/fdt_control.h"
#include "tavrik/controls/image_control.h"
#include "tavrik/controls/ip_address_control.h"
#include "tavrik/controls/option_control.h"
#include "tavrik/controls/packed_ascii_control.h"
#include "tavrik/controls/static_text_control.h"
#include "tavrik/controls/text_control.h"
#include "tavrik/model/custom_control_factory.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/model/validator_factory.h"
#include "tavrik/model/value_conversion.h"

#include <array>

namespace tavrik {

namespace {

constexpr int kFirstAutomaticControlId = 20000;

// What CreateControl hands to a creator. The description is a reference to a local of
// CreateControl, so it is valid only until the creator returns and must not be kept in the
// control.
struct CreationArgs {
    const CControlDescription& description;
    IApplicationView* parentView;
    IUIController* controller;
    bool enableIconTooltip;
};

using Creator = std::unique_ptr<IFdtControl> (*)(const CreationArgs&);

// ---- conversions and the description steps every type shares ------------------------------

int StrictSigned(const QString& text) {
    // Decimal only. Text that does not convert raises out of the creator, whose unique_ptr then
    // deletes the half-built control.
    return ParseInt32(text, 10);
}

int ReadControlId(const CControlDescription& description) {
    // An id of 0 means none, whether it was written or came from the default. An automatic number
    // is drawn only in that case, so described ids use up none of the sequence.
    const quint32 id =
        ParseLenientUnsigned(description.Attribute(control_names::kControlId, QStringLiteral("0")));
    return id == 0 ? CFdtControlFactory::NextAutomaticControlId() : static_cast<int>(id);
}

// The sizes of OverwriteSize, -1 when absent.
int OverwriteWidth(const CControlDescription& description) {
    // The default is itself converted, so an absent size arrives as -1 and fails the callers'
    // tests for a usable width. The height works the same way.
    return StrictSigned(description.ChildAttribute(
        control_names::kOverwriteSize, control_names::kControlWidth, QStringLiteral("-1")));
}

int OverwriteHeight(const CControlDescription& description) {
    return StrictSigned(description.ChildAttribute(
        control_names::kOverwriteSize, control_names::kControlHeight, QStringLiteral("-1")));
}

void ApplyLabelLines(CFdtControlBase& control, const CControlDescription& description) {
    const auto lines = static_cast<quint32>(StrictSigned(description.ChildAttribute(
        control_names::kOverwriteLabelLines, control_names::kLabelLines, QStringLiteral("1"))));
    // With 0 or 1 the label height stays as the control has set it, since only a count above one
    // calls for a computed height.
    if (lines > 1) control.SetLabelLines(lines);
}

void ApplyEnabled(CFdtControlBase& control, const CControlDescription& description) {
    // An absent attribute enables the control. Any text other than "1", even an empty one,
    // disables it by description, and later updates do not lift that.
    control.ApplyDescriptionEnabled(
        FlagOne(description.Attribute(control_names::kEnabled, QStringLiteral("1"))));
}

void ApplyLabel(CFdtControlBase& control, const CControlDescription& description) {
    control.SetLabel(description.Attribute(control_names::kLabel, QString()));
}

void ApplyTag(CFdtControlBase& control, const CControlDescription& description) {
    control.SetTag(description.Attribute(control_names::kTag, QString()));
}

// newRow, column and location: every type takes the three together, in this order, each
// from the first Location element below the control that carries it (the elements found once).
void ApplyPlacement(CFdtControlBase& control, const CControlDescription& description) {
    // One walk below the element serves all four attributes. They need not come from the same
    // Location: if the first carries only column and the second x and y, all three values are
    // used.
    const std::vector<XmlNode> locations =
        DescendantElements(description.Element(), control_names::kLocation);
    const auto attribute = [&locations](QLatin1String name, const QString& defaultValue) {
        return CControlDescription::FirstAttribute(locations, name, defaultValue);
    };
    control.SetNewRow(FlagNotZero(attribute(control_names::kNewRow, QStringLiteral("1"))));
    control.SetColumn(StrictSigned(attribute(control_names::kColumn, QStringLiteral("0"))));
    const quint32 x = ParseLenientUnsigned(attribute(control_names::kX, QStringLiteral("0")));
    const quint32 y = ParseLenientUnsigned(attribute(control_names::kY, QStringLiteral("0")));
    // SetPosition shifts windows that exist already, which is why the creators call this after
    // Create. The pair 0, 0 counts as no location and moves nothing, but x 0 with y 5 is a
    // position and does move the control.
    if (x != 0 || y != 0) control.SetPosition(static_cast<int>(x), static_cast<int>(y));
}

void ApplyGroupType(CFdtControlBase& control, const CControlDescription& description) {
    control.SetGroupType(
        StrictSigned(description.Attribute(control_names::kGroupType, QStringLiteral("0"))));
}

// ---- the creators, each in its type's order of steps ---------------------------------------
// A step that raises ends the creation: the control goes, its windows with it. The tag comes
// before the windows, which take their names from it once.

template <class TControl>
std::unique_ptr<IFdtControl> CreateTextControl(const CreationArgs& args) {
    // The sizes, label lines and text limit go in before Create, so that they are known when the
    // windows are made. Enabled state, label, unit and position follow, as they act on the
    // windows.
    const CControlDescription& description = args.description;
    auto control = std::make_unique<TControl>(ReadControlId(description), args.parentView,
                                              args.controller, args.enableIconTooltip);
    const int width = OverwriteWidth(description);
    // A width or height of 0 is taken as an override here, unlike in the combo box and the text
    // displays, where it leaves the control's own size. Only a negative value, such as the -1 for
    // an absent attribute, does so here.
    if (width >= 0) control->SetControlWidth(width);
    const int height = OverwriteHeight(description);
    if (height >= 0) control->SetControlHeight(height);
    ApplyLabelLines(*control, description);
    const int stringLength =
        StrictSigned(description.Attribute(control_names::kStringLength, QStringLiteral("-1")));
    // Without a positive length no limit is set and the autosize flag is not even read, so the
    // flag has an effect only together with a length.
    if (stringLength > 0) {
        control->SetLimit(stringLength);
        control->SetAutoSize(
            FlagOne(description.Attribute(control_names::kAutoSize, QStringLiteral("0"))));
    }
    ApplyTag(*control, description);
    control->Create();
    ApplyEnabled(*control, description);
    ApplyLabel(*control, description);
    control->SetUnitText(description.Attribute(control_names::kUnit, QString()));
    ApplyPlacement(*control, description);
    ApplyGroupType(*control, description);
    IUIController* controller = args.controller;
    // The controller may be null. The validator is then still asked for, with neither a text
    // resource nor a custom validator factory.
    control->SetValidator(
        CreateValidator(description.Element(), controller ? controller->GetTextResource() : nullptr,
                        controller ? controller->GetCustomValidatorFactory() : nullptr));
    return control;
}

// The static text and the caption: one window, sized only by positive overrides.
template <class TControl>
std::unique_ptr<IFdtControl> CreateTextDisplay(const CreationArgs& args) {
    const CControlDescription& description = args.description;
    // These types take no tooltip flag, and no label lines, enabled state or unit are read for
    // them.
    auto control =
        std::make_unique<TControl>(ReadControlId(description), args.parentView, args.controller);
    const int width = OverwriteWidth(description);
    // Both 0 and the -1 of an absent attribute keep the size the control has from its constructor.
    if (width > 0) control->SetControlWidth(width);
    const int height = OverwriteHeight(description);
    if (height > 0) control->SetControlHeight(height);
    ApplyTag(*control, description);
    control->Create();
    ApplyLabel(*control, description);
    ApplyPlacement(*control, description);
    ApplyGroupType(*control, description);
    return control;
}

std::unique_ptr<IFdtControl> CreateComboBoxControl(const CreationArgs& args) {
    const CControlDescription& description = args.description;
    auto control = std::make_unique<CFdtComboBoxControl>(
        ReadControlId(description), args.parentView, args.controller, args.enableIconTooltip);
    // Only the width can be overridden for a combo box; a height given in OverwriteSize is not
    // read.
    const int width = OverwriteWidth(description);
    if (width > 0) control->SetControlWidth(width);
    ApplyLabelLines(*control, description);
    ApplyTag(*control, description);
    control->Create();
    ApplyEnabled(*control, description);
    ApplyLabel(*control, description);
    control->SetUnitText(description.Attribute(control_names::kUnit, QString()));
    ApplyPlacement(*control, description);
    // The choices go in after Create here, while the option control below gets its choices before
    // its windows are made.
    control->SetChoices(ReadChoices(description.Element()));
    ApplyGroupType(*control, description);
    return control;
}

std::unique_ptr<IFdtControl> CreateBitEnumeratedControl(const CreationArgs& args) {
    const CControlDescription& description = args.description;
    auto control = std::make_unique<CFdtBitEnumeratedControl>(
        ReadControlId(description), args.parentView, args.controller, args.enableIconTooltip);
    ApplyLabelLines(*control, description);
    // The enumerators must be known before Create runs, so they are read ahead of the tag and the
    // windows.
    control->SetEnumerators(ReadBitEnumerators(description.Element()));
    ApplyTag(*control, description);
    control->Create();
    ApplyLabel(*control, description);
    ApplyPlacement(*control, description);
    // Label and position come before the enabled state here, the reverse of the text control. The
    // validator follows once the windows are there.
    ApplyEnabled(*control, description);
    IUIController* controller = args.controller;
    control->SetValidator(
        CreateValidator(description.Element(), controller ? controller->GetTextResource() : nullptr,
                        controller ? controller->GetCustomValidatorFactory() : nullptr));
    ApplyGroupType(*control, description);
    return control;
}

std::unique_ptr<IFdtControl> CreateOptionControl(const CreationArgs& args) {
    const CControlDescription& description = args.description;
    auto control = std::make_unique<CFdtOptionControl>(ReadControlId(description), args.parentView,
                                                       args.controller, args.enableIconTooltip);
    ApplyLabelLines(*control, description);
    // As with the bit enumerators, the choices are handed over before Create, so keep this line
    // above it.
    control->SetChoices(ReadChoices(description.Element()));
    ApplyTag(*control, description);
    control->Create();
    ApplyLabel(*control, description);
    ApplyPlacement(*control, description);
    ApplyEnabled(*control, description);
    ApplyGroupType(*control, description);
    return control;
}

// The action id of a button or an image, -1 when absent.
int ReadActionId(const CControlDescription& description) {
    // The text is read as an unsigned number and cast back to int, so the -1 of an absent
    // attribute passes through 4294967295 and comes out as -1 again.
    return static_cast<int>(ParseLenientUnsigned(
        description.Attribute(control_names::kActionId, QStringLiteral("-1"))));
}

std::unique_ptr<IFdtControl> CreateButtonControl(const CreationArgs& args) {
    const CControlDescription& description = args.description;
    auto control = std::make_unique<CFdtButtonControl>(ReadControlId(description), args.parentView,
                                                       args.controller);
    ApplyTag(*control, description);
    control->Create();
    control->SetActionId(ReadActionId(description));
    ApplyEnabled(*control, description);
    ApplyLabel(*control, description);
    ApplyPlacement(*control, description);
    // The description element is passed to Update in the place of a ControlData element. This
    // comes after the label and the enabled state, so whatever Update takes from the element has
    // the last word over them.
    control->Update(description.Element());
    ApplyGroupType(*control, description);
    return control;
}

// No control when its picture does not load.
std::unique_ptr<IFdtControl> CreateImageControl(const CreationArgs& args) {
    const CControlDescription& description = args.description;
    auto control = std::make_unique<CFdtImageControl>(ReadControlId(description), args.parentView,
                                                      args.controller);
    const QString imagePath = description.Attribute(control_names::kImagePath, QString());
    // A path wins over a resource: when one is given, the resource id is not read at all. An empty
    // path counts as none.
    if (!imagePath.isEmpty())
        control->SetImagePath(imagePath);
    else
        control->SetResourceId(ParseLenientUnsigned(
            description.Attribute(control_names::kResourceId, QStringLiteral("0"))));
    // Size, action and picture source are all set before Create, because the test right after it
    // asks whether the picture has loaded.
    control->SetSize(static_cast<int>(ParseLenientUnsigned(
                         description.Attribute(control_names::kWidth, QStringLiteral("0")))),
                     static_cast<int>(ParseLenientUnsigned(
                         description.Attribute(control_names::kHeight, QStringLiteral("0")))));
    control->SetActionId(ReadActionId(description));
    ApplyTag(*control, description);
    control->Create();
    // Returning null lets the unique_ptr delete the control, so the caller sees the same result as
    // for an unknown name. Position, group type and label are applied only to a control that is
    // kept.
    if (!control->HasPicture()) return nullptr;
    ApplyPlacement(*control, description);
    ApplyGroupType(*control, description);
    ApplyLabel(*control, description);
    return control;
}

std::unique_ptr<IFdtControl> CreateIPAddressControl(const CreationArgs& args) {
    const CControlDescription& description = args.description;
    auto control = std::make_unique<CFdtIPAddressControl>(
        ReadControlId(description), args.parentView, args.controller, args.enableIconTooltip);
    // No size override or label line count is read for this type, so its geometry stays the one
    // the control chose itself.
    ApplyTag(*control, description);
    control->Create();
    ApplyLabel(*control, description);
    ApplyPlacement(*control, description);
    ApplyEnabled(*control, description);
    ApplyGroupType(*control, description);
    // A description may carry a first value.
    control->Update(description.Element());
    return control;
}

// One row of the table below: an element name and the function that builds its control. A new type
// needs its row there to be reachable.
struct ControlType {
    QLatin1String name;
    Creator create;
};

// In the order the names are compared.
constexpr std::array<ControlType, 10> kControlTypes = {{
    {control_names::kTextControl, &CreateTextControl<CFdtTextControl>},
    {control_names::kPackedAsciiControl, &CreateTextControl<CFdtPackedAsciiControl>},
    {control_names::kButtonControl, &CreateButtonControl},
    {control_names::kComboBoxControl, &CreateComboBoxControl},
    {control_names::kImageControl, &CreateImageControl},
    {control_names::kBitEnumeratedControl, &CreateBitEnumeratedControl},
    {control_names::kCaptionControl, &CreateTextDisplay<CFdtCaptionControl>},
    {control_names::kStaticTextControl, &CreateTextDisplay<CFdtStaticTextControl>},
    {control_names::kOptionControl, &CreateOptionControl},
    {control_names::kIPAddressControl, &CreateIPAddressControl},
}};

}  // namespace

CFdtControlFactory& CFdtControlFactory::Instance() {
    // Constructed at the first call; the language guarantees that this happens once even if
    // several threads arrive together.
    static CFdtControlFactory factory;
    return factory;
}

int CFdtControlFactory::NextAutomaticControlId() {
    // Lives as long as the process and is shared by all views: the first call returns 20000 and
    // leaves 20001 for the next.
    static int next = kFirstAutomaticControlId;
    return next++;
}

std::unique_ptr<IFdtControl> CFdtControlFactory::CreateControl(
    const XmlNode& description, IApplicationView* parentView, IUIController* controller,
    ICustomControlFactory* customFactory) {
    // The null test stands first because the reader goes on to ask the node for its owner
    // document.
    if (!description) return nullptr;
    const CControlDescription reader(description);
    // Remembered per document, so this costs a search for the first control of a document and a
    // comparison of serials for those after it.
    const bool enableIconTooltip = reader.EnableIconTooltip();
    if (!description.IsElement()) return nullptr;

    const QString name = description.Name();
    for (const ControlType& type : kControlTypes) {
        // The comparison is exact and case-sensitive. As the table is searched first, a custom
        // factory cannot replace a built-in type, only add names the table does not have.
        if (name == type.name)
            return type.create({reader, parentView, controller, enableIconTooltip});
    }
    if (!customFactory) return nullptr;
    // The custom factory gets the node itself and not the reader or the tooltip flag, so it has to
    // read any settings on its own.
    return customFactory->CreateControl(description, parentView, controller);
}

}  // namespace tavrik

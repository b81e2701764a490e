/*
 * Reads a layout description or control data and collects, as findings with line and severity,
 * what a load would stop at, pass over or take differently than it is written. A CLayoutWalk goes
 * through one layout: it checks the navigation and application areas where it meets them,
 * remembers views, entries and tagged controls, and matches entries with views only at the end.
 * CheckLayout keeps the tagged controls in m_tags, and CheckControlData compares the data with
 * them, so the layout has to be checked first. In a layout an error stands for something that
 * stops the load and a warning for the rest.
 */
#include "tavrik/views/layout_description_checker.h"

#include "tavrik/common/regular_file.h"
#include "tavrik/common/string_utils.h"
#include "tavrik/common/xml.h"
#include "tavrik/controller/picture_file_reader.h"
#include "tavrik/controller/resource_library.h"
#include "tavrik/controls/combo_box_control.h"
#include "tavrik/controls/control_names.h"
#include "tavrik/controls/ip_address_field.h"
#include "tavrik/model/validator_factory.h"
#include "tavrik/model/validator_numeric_range_double.h"
#include "tavrik/model/validator_numeric_range_template.h"
#include "tavrik/model/value_conversion.h"
#include "tavrik/views/layout_description_format.h"
#include "tavrik/views/near_names.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QSet>

#include <libxml/tree.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>

// The component's own pictures are compiled into the library; the checker asks whether a
// number names one, which it can only once they are registered. The macro must be used
// outside any namespace.
static void RegisterPictureResources() {
    Q_INIT_RESOURCE(tavrik_pictures);
}

namespace tavrik {

namespace {

namespace lf = layout_format;
namespace cn = control_names;
using Finding = CLayoutDescriptionChecker::Finding;
using Severity = CLayoutDescriptionChecker::Severity;

// Names of control data and validators that have no constant of their own yet.
constexpr QLatin1String kControlData{"ControlData"};
constexpr QLatin1String kValidator{"Validator"};
constexpr QLatin1String kType{"type"};
constexpr QLatin1String kMin{"min"};
constexpr QLatin1String kMax{"max"};
constexpr QLatin1String kStep{"step"};
constexpr QLatin1String kEditFormat{"editFormat"};
constexpr QLatin1String kValueType{"valueType"};

using Names = std::initializer_list<QLatin1String>;

// Beyond this many pixels a control reaches past any screen (and past what a window system
// with 16-bit coordinates places at all).
constexpr int kMostPixels = 32767;
// A label of more lines than this, or a field sized for more characters than this (a "W" is
// wider than 8 px in any font a view uses), is beyond any screen as well.
constexpr quint32 kMostLabelLines = 100;
// Goes with kMostPixels: 4096 characters of 8 px are 32768 px, one more than that bound, so the
// two belong together when either changes.
constexpr int kMostAutoSizeCharacters = 4096;
// Of a folder, at most this many entries are looked at for a name near a missing picture.
constexpr int kMostFolderEntries = 10000;

// ---- names and near misses -----------------------------------------------------------------

QStringList ToList(Names names) {
    QStringList list;
    for (QLatin1String name : names) list << QString(name);
    return list;
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QString Tag(const QString& name) {
    return QLatin1Char('<') + name + QLatin1Char('>');
}

// Answers empty text when there is no suggestion, so callers append the result without a test. The
// function passed as show gives the suggestion the form it has in the text: Tag for elements,
// Quoted for values, the bare name for attributes.
QString DidYouMean(const QString& suggestion, const std::function<QString(const QString&)>& show) {
    return suggestion.isEmpty() ? QString()
                                : QStringLiteral("; did you mean %1?").arg(show(suggestion));
}

// The attribute names of an element in no namespace, in document order. Namespace
// declarations are no attributes here, and a prefixed attribute is nobody's business.
QStringList AttributeNames(const XmlNode& element) {
    QStringList names;
    // In libxml2 the properties list belongs to element nodes, so the kind of node is settled
    // before Raw() is read as one.
    if (!element.IsElement()) return names;
    for (const xmlAttr* attribute = element.Raw()->properties; attribute;
         attribute = attribute->next) {
        if (attribute->ns) continue;
        // libxml2 keeps names as UTF-8 in unsigned characters, hence the cast and the decoding.
        names << QString::fromUtf8(reinterpret_cast<const char*>(attribute->name));
    }
    return names;
}

bool IsBooleanText(const QString& text) {
    // ParseBool refuses a text by throwing. Asking it, and not a list of words kept here, holds
    // this answer in step with CheckBoolean, which reports the same refusal.
    try {
        ParseBool(text);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool IsNamed(const XmlNode& node, QLatin1String name) {
    return lf::IsChildStep(node, QString(name));
}

// Empty when the control shows the text as the address it is.
QString IpAddressProblem(const QString& value) {
    if (CIPAddressField::ParseAddress(value, nullptr)) return {};
    return QStringLiteral(
               "value=%1 is no IP address (four parts of 0 to 255): the control shows "
               "0.0.0.0")
        .arg(Quoted(value));
}

// ---- captions that do not fit --------------------------------------------------------------

// An option button is as wide as the option control makes it; no description changes that.
constexpr int kOptionButtonWidth = 160;
// What the radio mark and its gap take of the button before the caption: the indicator of
// the common styles with the gap to its text.
constexpr int kRadioMarkWidth = 20;

// The caption as an option button draws it, in the font the controls use; null when there is
// no QGuiApplication to measure fonts with (the checker then cannot tell, and says nothing).
QString ShownOptionCaption(const QString& caption) {
    // The cast also fails for a plain QCoreApplication, which has no fonts. The result has to be a
    // null string and not merely an empty one: CheckOptionCaption tests isNull, and an empty text
    // would differ from the caption and be told as cut off.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QString();
    // The controls' default GUI font.
    const QFontMetrics metrics(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // The caption has 160 - 20 = 140 px. One that fits comes back unchanged, which is what the
    // caller compares with. The mnemonic flag keeps the "&" that marks a shortcut from being
    // measured as a drawn character.
    return metrics.elidedText(caption, Qt::ElideRight, kOptionButtonWidth - kRadioMarkWidth,
                              Qt::TextShowMnemonic);
}

// ---- the walk --------------------------------------------------------------------------------

class CLayoutWalk {
public:
    using TaggedControl = CLayoutDescriptionChecker::TaggedControl;

    // One walk serves one document or one view: its counts, ids and tags add up in the members and
    // are not reset, so CheckLayout and CheckView each make a new one.
    explicit CLayoutWalk(QString imageFolder) : m_imageFolder(std::move(imageFolder)) {}

    // The results. The caller moves them out once Run or RunView has returned.
    std::vector<Finding> findings;
    // The first built control of each tag in the whole document. Their order numbers run from 0
    // without gaps, which CheckControlData relies on to list the tags again in document order.
    QHash<QString, TaggedControl> tags;

    void Run(const XmlDocument& document) {
        // The areas stand anywhere below the root, whose name is free.
        std::vector<XmlNode> pending{document.DocumentElement()};
        CheckFrameSettings(document.DocumentElement());
        bool applicationAreaSeen = false;
        // A stack of its own instead of recursion, so deep nesting in the text does not use up the
        // call stack.
        while (!pending.empty()) {
            const XmlNode node = pending.back();
            pending.pop_back();
            if (IsNamed(node, QLatin1String("NavigationArea"))) {
                // The area's content is left to its own check and not pushed here, so an area
                // nested inside another one is not taken for an area of the document.
                CheckNavigationArea(node);
                continue;
            }
            if (node.Name() == lf::kApplicationArea) {
                // Nodes are popped in document order, so the first area seen is also the topmost
                // in the text.
                if (applicationAreaSeen) {
                    Warn(node, QStringLiteral("only the first <ApplicationArea> holds views; this "
                                              "one is skipped"));
                } else {
                    applicationAreaSeen = true;
                    CheckApplicationArea(node);
                }
                continue;
            }
            // The root may have any name, so a root that happens to resemble an area's name is not
            // told as a near miss.
            if (node != document.DocumentElement()) CheckStrayName(node);
            PushChildren(node, &pending);
        }
        // Has to wait until the walk is over: an entry usually stands above the view it opens, so
        // at the entry the view is not filed yet.
        CheckNavigationTargets();
        SortByLine();
    }

    // One view element where it stands, as a description of that view alone.
    void RunView(const XmlNode& view) {
        // CheckView leaves the id of a plain view alone, so it is RegisterView that tells a badly
        // written one. No entries are gathered on this path, hence no check of navigation targets.
        RegisterView(view);
        CheckView(view, false);
        SortByLine();
    }

private:
    struct ViewFacts {
        int line = 0;
    };
    // What the check at the end needs of an entry, copied here because by then the walk has left
    // the node.
    struct EntryTarget {
        int line = 0;
        QString label;
        quint32 viewId = 0;
    };

    void SortByLine() {
        // Some findings are made out of order, such as those on navigation targets, which come
        // last but often have early lines. The stable sort keeps findings of one line in the order
        // the checks made them.
        std::stable_sort(findings.begin(), findings.end(),
                         [](const Finding& a, const Finding& b) { return a.line < b.line; });
    }

    static void PushChildren(const XmlNode& node, std::vector<XmlNode>* pending) {
        // Pushed back to front because the walk pops from the back: children a, b, c go in as c,
        // b, a, so a comes out first and all below a comes before b.
        const std::vector<XmlNode> children = node.ChildElements();
        pending->insert(pending->end(), children.rbegin(), children.rend());
    }

    void Add(const XmlNode& node, Severity severity, const QString& text) {
        findings.push_back({node.Line(), severity, text});
    }
    // The known name a person most likely meant (see CNearNames), with one index for each
    // list of known names for the whole walk.
    QString NearestName(const QString& name, const QStringList& known, bool byPrefix = true) {
        // The list itself is the key, so callers that pass equal lists share one index.
        // try_emplace builds the index only when the list is new, which matters because some lists
        // are put together afresh for each element.
        return m_near.try_emplace(known, known).first->second.Nearest(name, byPrefix);
    }

    void Warn(const XmlNode& node, const QString& text) { Add(node, Severity::Warning, text); }
    void Error(const XmlNode& node, const QString& text) { Add(node, Severity::Error, text); }

    // Adds to what the description builds; the element that goes beyond the bound is told.
    void CountAgainst(int* count, int bound, const XmlNode& element, const QString& text,
                      int added = 1) {
        // Looks at the count before and after adding, so the finding is made once, by the element
        // that crosses the bound. With a bound of 100 and a count of 98, a control of 5 parts
        // leads to 103 and is told; the next one starts above the bound and stays silent. A count
        // equal to the bound is still within it.
        const bool within = *count <= bound;
        *count += added;
        if (within && *count > bound)
            Error(element, text + QStringLiteral("; the load stops here"));
    }

    // Outside the areas every element is free; only a near miss of an area's name is told.
    void CheckStrayName(const XmlNode& node) {
        const QString name = node.LocalName();
        // An area's exact name in a namespace is not read as an area, and a suggestion of the same
        // name would not explain why, so this case has its own text and ends the check.
        if (!node.NamespaceUri().isEmpty() &&
            (name == QLatin1String("NavigationArea") || name == lf::kApplicationArea)) {
            Warn(node, QStringLiteral("%1 is in the namespace %2, so it is not read")
                           .arg(Tag(node.Name()), Quoted(node.NamespaceUri())));
            return;
        }
        const QString nearest = NearestName(
            node.Name(), {QStringLiteral("NavigationArea"), lf::kApplicationArea}, false);
        if (nearest.isEmpty()) return;
        Warn(node,
             QStringLiteral("%1 is not read%2").arg(Tag(node.Name()), DidYouMean(nearest, Tag)));
    }

    // The list has to name all that the reader of the element takes. An attribute missing from it
    // is told as unread although it has an effect, so a new attribute of the format belongs in the
    // caller's list as well.
    void CheckAttributes(const XmlNode& element, const QStringList& known) {
        for (const QString& name : AttributeNames(element)) {
            if (known.contains(name)) continue;
            Warn(element, QStringLiteral("%1 does not read the attribute %2%3")
                              .arg(Tag(element.Name()), name,
                                   DidYouMean(NearestName(name, known),
                                              [](const QString& s) { return s; })));
        }
    }

    // Tells a child that its parent has no use for. Suggestions come from what this parent reads,
    // so an element that would be right elsewhere is still told here.
    void UnreadElement(const XmlNode& element, const XmlNode& parent, const QStringList& known) {
        Warn(element, QStringLiteral("%1 does not read the element %2%3")
                          .arg(Tag(parent.Name()), Tag(element.Name()),
                               DidYouMean(NearestName(element.Name(), known), Tag)));
    }

    // A number read as the C library reads unsigned numbers: anything but digits (after an
    // optional sign) is read in silence, so it is told with what it reads as.
    void CheckLenient(const XmlNode& element, const QString& name) {
        if (!element.HasAttribute(name)) return;
        // At least one digit is required, so a present but empty attribute is told as well, while
        // "-5" and "+5" pass in silence. A text such as "12px" is told together with the 12 it
        // reads as.
        static const QRegularExpression kPlain(QStringLiteral("^[-+]?[0-9]+$"));
        const QString text = element.Attribute(name);
        if (kPlain.match(text).hasMatch()) return;
        Warn(element, QStringLiteral("%1=%2 reads as %3")
                          .arg(name, Quoted(text))
                          .arg(ParseLenientUnsigned(text)));
    }

    // A strict signed number: one that does not convert stops the load. Answers the number
    // when it converts.
    std::optional<qint32> CheckStrict(const XmlNode& element, const QString& name) {
        // Missing and refused both answer empty. Callers that go on to compare the number with a
        // bound skip that step in either case, so one bad text leads to one finding.
        if (!element.HasAttribute(name)) return std::nullopt;
        const QString text = element.Attribute(name);
        try {
            return ParseInt32(text, 10);
        } catch (const std::exception& error) {
            // An image control dropped for its picture is never placed: nothing reads it.
            if (!m_controlDropped)
                Error(element, QStringLiteral("%1=%2: %3; the load stops here")
                                   .arg(name, Quoted(text), QString::fromUtf8(error.what())));
        }
        return std::nullopt;
    }

    // A size in pixels that no screen holds.
    void CheckPixels(const XmlNode& element, const QString& name, std::optional<qint32> pixels) {
        // Bounded at the upper end only: 32767 passes, 32768 is told. An empty number has either
        // been told by CheckStrict or was not there.
        if (!pixels || *pixels <= kMostPixels) return;
        Warn(element, QStringLiteral("%1=%2 is beyond %3 px: the control reaches past any screen")
                          .arg(name, Quoted(element.Attribute(name)))
                          .arg(kMostPixels));
    }

    // A boolean as the format reads it ("1", "true", "0", "false", empty).
    void CheckBoolean(const XmlNode& element, const QString& name) {
        if (!element.HasAttribute(name)) return;
        const QString text = element.Attribute(name);
        // Other than with CheckFlagOne, a text outside the accepted ones is an error here, because
        // reading it as a boolean throws and ends the load.
        try {
            ParseBool(text);
        } catch (const std::exception& error) {
            Error(element, QStringLiteral("%1=%2: %3 (1, true, 0, false or empty); the load "
                                          "stops here")
                               .arg(name, Quoted(text), QString::fromUtf8(error.what())));
        }
    }

    // A flag where only "1" is on: "true" reads as off.
    void CheckFlagOne(const XmlNode& element, const QString& name, const QString& off) {
        // The words in off stand in the middle of the sentence and say what staying off means for
        // the element, as in: autoSize="true" does not widen the field: only 1 turns it on.
        // Missing, "0" and "1" say what they mean and are not told.
        if (!element.HasAttribute(name)) return;
        const QString text = element.Attribute(name);
        if (text == QLatin1String("1") || text == QLatin1String("0")) return;
        Warn(element, QStringLiteral("%1=%2 %3: only 1 turns it on").arg(name, Quoted(text), off));
    }

    // The root's statement of the frame's size and splitter: a value that does not hold is
    // passed over, and the frame opens as it would without it.
    void CheckFrameSettings(const XmlNode& root) {
        std::vector<std::pair<QString, QString>> problems;
        // Asks the format's own function for the problems, so the rules for these values are not
        // repeated here.
        lf::ReadFrameSettings(root, &problems);
        for (const auto& [name, why] : problems) {
            Warn(root, QStringLiteral("%1=%2: %3; the frame opens as if it were missing")
                           .arg(name, Quoted(root.Attribute(name)), why));
        }
    }

    // ---- navigation ---------------------------------------------------------------------

    void CheckNavigationArea(const XmlNode& area) {
        CheckAttributes(area, {lf::kHide});
        CheckFlagOne(area, lf::kHide, QStringLiteral("leaves the navigation tree shown"));
        std::vector<XmlNode> pending;
        // Entries go in back to front and so come out in document order. Any other element is told
        // at once and not entered, so entries below it are neither counted nor checked.
        const auto pushEntries = [this, &pending](const XmlNode& parent) {
            const std::vector<XmlNode> children = parent.ChildElements();
            for (auto child = children.rbegin(); child != children.rend(); ++child) {
                if (lf::IsChildStep(*child, lf::kEntry))
                    pending.push_back(*child);
                else
                    UnreadElement(*child, parent, {lf::kEntry});
            }
        };
        pushEntries(area);
        while (!pending.empty()) {
            const XmlNode entry = pending.back();
            pending.pop_back();
            // Entries of all depths and of all navigation areas add to the same count, since the
            // bound is for the whole description.
            CountAgainst(&m_entryCount, lf::kMostEntries, entry, lf::TooManyEntriesText());
            CheckAttributes(entry, {lf::kLabel, lf::kAssignedApplicationViewId, lf::kTag});
            CheckLenient(entry, lf::kAssignedApplicationViewId);
            // Read with the same conversion and the same default as the id in RegisterView. An
            // entry without an id and a view without one therefore meet at the same number and
            // match.
            m_entries.push_back({entry.Line(), lf::AttributeOr(entry, lf::kLabel, QString()),
                                 ParseLenientUnsigned(lf::AttributeOr(
                                     entry, lf::kAssignedApplicationViewId, lf::kNumberDefault))});
            pushEntries(entry);
        }
    }

    void CheckNavigationTargets() {
        for (const EntryTarget& entry : m_entries) {
            // Only the views and containers that stand directly in the application area are filed
            // in m_views. A page of a tabbed container is not, so an entry with the id of a page
            // alone is told.
            if (m_views.contains(entry.viewId)) continue;
            findings.push_back(
                {entry.line, Severity::Warning,
                 QStringLiteral("the navigation entry %1 opens view %2, which no view describes")
                     .arg(Quoted(entry.label))
                     .arg(entry.viewId)});
        }
    }

    // ---- views ----------------------------------------------------------------------------

    void CheckApplicationArea(const XmlNode& area) {
        CheckAttributes(area, {lf::kEnableIconTooltip});
        CheckFlagOne(area, lf::kEnableIconTooltip,
                     QStringLiteral("leaves the indicator tooltips off"));
        // Views are taken from the direct children alone. An element that is not read is not
        // entered, and a view inside it is neither checked nor filed, so an entry that opens it is
        // told too.
        for (const XmlNode& child : area.ChildElements()) {
            const QString name = child.Name();
            if (name == lf::kGenericView) {
                RegisterView(child);
                CheckView(child, false);
            } else if (name == lf::kTabbedContainer) {
                RegisterView(child);
                CheckTabbedContainer(child);
            } else {
                UnreadElement(child, area, {lf::kGenericView, lf::kTabbedContainer});
            }
        }
    }

    void RegisterView(const XmlNode& element) {
        // A container passes through here as well, since it shares ids and the bound with the
        // plain views.
        CountAgainst(&m_viewCount, lf::kMostViews, element, lf::TooManyViewsText());
        CheckLenient(element, lf::kViewId);
        const quint32 viewId =
            ParseLenientUnsigned(lf::AttributeOr(element, lf::kViewId, lf::kNumberDefault));
        if (const auto earlier = m_views.constFind(viewId); earlier != m_views.cend()) {
            Warn(element, QStringLiteral("view id %1 again: this view replaces the one on line %2")
                              .arg(viewId)
                              .arg(earlier->line));
        }
        // Overwrites the line of an earlier view with this id on purpose: a third view of the same
        // id replaces the second one, so that is the line its warning has to name.
        m_views.insert(viewId, {element.Line()});
    }

    void CheckViewSettings(const XmlNode& element) {
        CheckBoolean(element, lf::kAutoSizeLables);
        CheckLenient(element, lf::kHelpContextId);
    }

    // Serves plain views and the pages of a container. A page may also have a label, and its id is
    // checked here because pages do not go through RegisterView.
    void CheckView(const XmlNode& view, bool isPage) {
        QStringList known{lf::kViewId, lf::kAutoSizeLables, lf::kLayoutManager,
                          lf::kVerticalDivider, lf::kHelpContextId};
        if (isPage) {
            known << lf::kLabel;
            CheckLenient(view, lf::kViewId);
        }
        CheckAttributes(view, known);
        CheckViewSettings(view);
        // A missing attribute says nothing, but a present one is compared even when it is empty.
        if (view.HasAttribute(lf::kLayoutManager)) {
            const QString manager = view.Attribute(lf::kLayoutManager);
            const QStringList managers{lf::kSingleColumnLayout, lf::kDoubleColumnLayout,
                                       lf::kDummyLayout};
            if (!managers.contains(manager)) {
                Warn(view,
                     QStringLiteral("layoutManager=%1 is no layout manager: the view lays "
                                    "out nothing%2")
                         .arg(Quoted(manager), DidYouMean(NearestName(manager, managers), Quoted)));
            }
        }
        if (view.HasAttribute(lf::kVerticalDivider)) {
            const QString divider = view.Attribute(lf::kVerticalDivider);
            try {
                ParseInt32(divider, 10);
            } catch (const std::exception&) {
                Warn(view, QStringLiteral("verticalDivider=%1 is no integer, which draws the "
                                          "divider")
                               .arg(Quoted(divider)));
            }
        }
        // Needed for the texts of the findings only; a badly written id has been told before this
        // point.
        const quint32 viewId =
            ParseLenientUnsigned(lf::AttributeOr(view, lf::kViewId, lf::kNumberDefault));
        // Both hold the line of the first control for a key and live for this one view, so the
        // same control id or tag in two views is no conflict.
        QHash<quint32, int> controlIds;  // the view files its controls by id
        QHash<QString, int> viewTags;    // and hands each control data by tag
        for (const XmlNode& child : view.ChildElements())
            CheckControl(child, view, viewId, &controlIds, &viewTags);
    }

    void CheckTabbedContainer(const XmlNode& container) {
        CheckAttributes(container, {lf::kViewId, lf::kAutoSizeLables, lf::kHelpContextId});
        CheckViewSettings(container);
        for (const XmlNode& child : container.ChildElements()) {
            if (lf::IsChildStep(child, lf::kGenericView)) {
                // Pages count against the same bound as views without being filed as such: a
                // container with three pages adds 4, one for itself in RegisterView and three
                // here.
                CountAgainst(&m_viewCount, lf::kMostViews, child, lf::TooManyViewsText());
                CheckView(child, true);
            } else {
                UnreadElement(child, container, {lf::kGenericView});
            }
        }
    }

    // ---- controls -------------------------------------------------------------------------

    enum Reads : unsigned {
        // Each bit stands for something a type of control reads. RulesFor combines them by type;
        // ControlAttributes and ControlChildren turn them into the names to expect, and
        // CheckControl and CheckControlChildren into the checks to run. A newly read attribute has
        // to appear in one of the name lists too, or it is told as unread.
        kEnabledFlag = 1u << 0,     // enabled, flag "1" (disables for good unless "1")
        kEnabledBoolean = 1u << 1,  // enabled read again as a boolean by the first update
        kUnit = 1u << 2,
        kStringLength = 1u << 3,
        kOverwriteWidth = 1u << 4,
        kOverwriteHeight = 1u << 5,
        kLabelLines = 1u << 6,
        kChoices = 1u << 7,
        kBits = 1u << 8,
        kTakesValidator = 1u << 9,
        kImage = 1u << 10,
        kAction = 1u << 11,
        kFirstUpdate = 1u << 12,  // the IP address reads its first value from the description
        kTooltip = 1u << 13,
        kNeedsTag = 1u << 14,  // takes control data and tells its tag in events
    };

    struct ControlRules {
        QLatin1String name;
        unsigned reads;
    };

    static const ControlRules* RulesFor(const QString& name) {
        // Static, so the pointer this function answers stays valid for the rest of the program. A
        // null answer means that the element builds no control.
        static const ControlRules kRules[] = {
            {cn::kTextControl, kEnabledFlag | kUnit | kStringLength | kOverwriteWidth |
                                   kOverwriteHeight | kLabelLines | kTakesValidator | kNeedsTag},
            {cn::kPackedAsciiControl, kEnabledFlag | kUnit | kStringLength | kOverwriteWidth |
                                          kOverwriteHeight | kLabelLines | kTakesValidator |
                                          kNeedsTag},
            {cn::kButtonControl, kEnabledBoolean | kAction | kTooltip},
            {cn::kComboBoxControl,
             kEnabledFlag | kUnit | kOverwriteWidth | kLabelLines | kChoices | kNeedsTag},
            {cn::kImageControl, kImage | kAction},
            {cn::kBitEnumeratedControl,
             kEnabledFlag | kLabelLines | kBits | kTakesValidator | kNeedsTag},
            {cn::kCaptionControl, kOverwriteWidth | kOverwriteHeight},
            {cn::kStaticTextControl, kOverwriteWidth | kOverwriteHeight},
            {cn::kOptionControl, kEnabledFlag | kLabelLines | kChoices | kNeedsTag},
            {cn::kIPAddressControl,
             kEnabledFlag | kEnabledBoolean | kFirstUpdate | kTooltip | kNeedsTag},
        };
        for (const ControlRules& rules : kRules) {
            if (name == rules.name) return &rules;
        }
        return nullptr;
    }

    static QStringList ControlTypeNames() {
        // Holds the names of the table in RulesFor a second time. A type missing here is still
        // built and checked, but it is not suggested for a misspelled name.
        return ToList({cn::kTextControl, cn::kPackedAsciiControl, cn::kButtonControl,
                       cn::kComboBoxControl, cn::kImageControl, cn::kBitEnumeratedControl,
                       cn::kCaptionControl, cn::kStaticTextControl, cn::kOptionControl,
                       cn::kIPAddressControl});
    }

    static QStringList ControlAttributes(unsigned reads) {
        // Any type of control may carry these four; what follows depends on the bits of the type.
        QStringList known = ToList({cn::kControlId, cn::kLabel, cn::kTag, cn::kGroupType});
        if (reads & (kEnabledFlag | kEnabledBoolean)) known << cn::kEnabled;
        if (reads & kUnit) known << cn::kUnit;
        if (reads & kStringLength) known << cn::kStringLength << cn::kAutoSize;
        // These two stand on the control and not on its Validator, although they decide how the
        // range is read: CheckValidator fetches them from the control.
        if (reads & kTakesValidator) known << kEditFormat << kValueType;
        if (reads & kImage) known << cn::kImagePath << cn::kResourceId << cn::kWidth << cn::kHeight;
        if (reads & kAction) known << cn::kActionId;
        if (reads & kTooltip) known << cn::kTooltip;
        if (reads & kFirstUpdate) {
            known << cn::kValue << cn::kAvailable << cn::kModified << cn::kRefreshing
                  << cn::kSemanticError << cn::kVisible;
        }
        return known;
    }

    static QStringList ControlChildren(unsigned reads) {
        // A Location is read below any control, so the list is not empty even for types without
        // further children. It also decides which children CheckControlChildren accepts.
        QStringList known{cn::kLocation};
        if (reads & (kOverwriteWidth | kOverwriteHeight)) known << cn::kOverwriteSize;
        if (reads & kLabelLines) known << cn::kOverwriteLabelLines;
        if (reads & kChoices) known << cn::kChoice;
        if (reads & kBits) known << cn::kBitEnumerator;
        if (reads & kTakesValidator) known << kValidator;
        return known;
    }

    // "<FdtTextControl>", with its label where it has one.
    static QString ControlName(const XmlNode& control) {
        const QString label = control.Attribute(cn::kLabel);
        return Tag(control.Name()) +
               (label.isEmpty() ? QString() : QLatin1Char(' ') + Quoted(label));
    }

    void CheckControl(const XmlNode& control, const XmlNode& view, quint32 viewId,
                      QHash<quint32, int>* controlIds, QHash<QString, int>* viewTags) {
        const QString name = control.Name();
        const ControlRules* rules = RulesFor(name);
        // What builds nothing adds no parts and takes no id or tag, so the check ends before any
        // of these are filed.
        if (!rules) {
            Warn(control, QStringLiteral("%1 builds no control from %2%3")
                              .arg(Tag(view.Name()), Tag(name),
                                   DidYouMean(NearestName(name, ControlTypeNames()), Tag)));
            return;
        }
        // A control can weigh more than a single part, so the count may jump past the bound by
        // several at once.
        CountAgainst(&m_controlParts, lf::kMostControlParts, control, lf::TooManyControlPartsText(),
                     lf::CountControlParts(control));
        const unsigned reads = rules->reads;
        CheckAttributes(control, ControlAttributes(reads));
        CheckLenient(control, cn::kControlId);
        // An image control whose picture does not load is dropped before its group type and
        // its placement are read, so what would stop the load there stops nothing.
        bool pictureLoads = true;
        if (reads & kImage) {
            CheckLenient(control, cn::kResourceId);
            CheckLenient(control, cn::kWidth);
            CheckLenient(control, cn::kHeight);
            pictureLoads = CheckPicture(control);
        }
        // Has to stand after CheckPicture, which finds out, and before the first CheckStrict,
        // which looks at the flag. It also holds for the placement read later in
        // CheckControlChildren.
        m_controlDropped = !pictureLoads;
        // Only the finding on a bad text matters here; the number itself is not used.
        CheckStrict(control, cn::kGroupType);
        if (reads & kStringLength) {
            const std::optional<qint32> length = CheckStrict(control, cn::kStringLength);
            CheckFlagOne(control, cn::kAutoSize, QStringLiteral("does not widen the field"));
            // The length counts as a width only together with autoSize="1". With it, 4096 is
            // passed over and 4097 is told; without it, a large number has no effect on the size.
            if (length && *length > kMostAutoSizeCharacters &&
                control.Attribute(cn::kAutoSize) == QLatin1String("1")) {
                Warn(control, QStringLiteral("stringLength=%1 with autoSize=\"1\" sizes the field "
                                             "for %2 characters, beyond %3: it reaches past any "
                                             "screen")
                                  .arg(Quoted(control.Attribute(cn::kStringLength)))
                                  .arg(*length)
                                  .arg(kMostAutoSizeCharacters));
            }
        }
        if (reads & kEnabledBoolean) CheckBoolean(control, cn::kEnabled);
        if (reads & kEnabledFlag) {
            // A missing attribute stands for enabled, hence the default of "1".
            const QString enabled = lf::AttributeOr(control, cn::kEnabled, QStringLiteral("1"));
            // A text the first update refuses is told as the error it is.
            const bool refused = (reads & kEnabledBoolean) && !IsBooleanText(enabled);
            // The IP address control reads the text both ways. There "true" is a valid boolean
            // that still disables the control, so it is warned about here, while "abc" has already
            // led to an error in CheckBoolean and is not told twice. "0" disables as written and
            // needs no word.
            if (enabled != QLatin1String("1") && enabled != QLatin1String("0") && !refused) {
                Warn(control, QStringLiteral("enabled=%1 disables the control: only 1 enables it")
                                  .arg(Quoted(enabled)));
            }
        }
        if (reads & kFirstUpdate) {
            CheckBoolean(control, cn::kVisible);
            // An address that is not there at all is no mistake, so the text is judged only when
            // the attribute exists.
            if (control.HasAttribute(cn::kValue)) {
                const QString problem = IpAddressProblem(control.Attribute(cn::kValue));
                if (!problem.isEmpty()) Warn(control, problem);
            }
        }
        if (reads & kAction) CheckLenient(control, cn::kActionId);
        bool built = pictureLoads;

        // The call stands to the left of the && so that it runs, and files the id, even when the
        // picture already settled that there is no control.
        built = CheckControlId(control, viewId, controlIds) && built;
        const QString tag = lf::AttributeOr(control, cn::kTag, QString());
        if ((reads & kNeedsTag) && tag.isEmpty()) {
            Warn(control, QStringLiteral("%1 has no tag: no control data reach it and its events "
                                         "carry none")
                              .arg(ControlName(control)));
        }
        // A control that is not built takes no control data, so it can neither clash with another
        // one nor reserve the tag.
        if (built && !tag.isEmpty()) {
            if (const auto earlier = viewTags->constFind(tag); earlier != viewTags->cend()) {
                Warn(control, QStringLiteral("tag %1 again in view %2: this control and the one "
                                             "on line %3 take the same control data, and their "
                                             "events cannot be told apart")
                                  .arg(Quoted(tag))
                                  .arg(viewId)
                                  .arg(*earlier));
            } else {
                // Filed only for the first control of the tag, so a third one is told against the
                // line of the first and not of the second.
                viewTags->insert(tag, control.Line());
            }
        }
        // The number of tags filed so far becomes this control's order: the third distinct tag
        // gets 2. The validator flag and the two lists are still blank and are filled by the call
        // below.
        TaggedControl facts{control.Line(), false, static_cast<int>(tags.size()), name, {}, {}};
        CheckControlChildren(control, reads, &facts);
        // Comes after the children have been walked, because that is what fills the list. Each
        // Choice adds an item even when its tag is empty, so an empty list means that there is no
        // Choice at all.
        if ((reads & kChoices) && facts.choiceTags.isEmpty()) {
            Warn(control, name == cn::kOptionControl
                              ? QStringLiteral("%1 has no <Choice>: it shows no button to choose")
                                    .arg(ControlName(control))
                              : QStringLiteral("%1 has no <Choice>: its list stays empty until "
                                               "control data bring a <ChoiceCollection>")
                                    .arg(ControlName(control)));
        }
        // Cleared before the next control, whose strict attributes would otherwise go unreported.
        // The one early return above comes before the flag is set, so nothing leaves it on.
        m_controlDropped = false;
        // Here the first control counts across all views, whereas viewTags looks at one view. The
        // order given above stays without gaps because a repeated tag is not inserted.
        if (built && !tag.isEmpty() && !tags.contains(tag)) tags.insert(tag, std::move(facts));
    }

    // Answers whether the control stays, that is whether its id is not taken yet.
    bool CheckControlId(const XmlNode& control, quint32 viewId, QHash<quint32, int>* controlIds) {
        const quint32 id =
            ParseLenientUnsigned(lf::AttributeOr(control, cn::kControlId, lf::kNumberDefault));
        if (id == 0) return true;  // an automatic id
        // The first control keeps the id and its entry is left as it is, so each later control
        // with this id is told against the same line.
        if (const auto earlier = controlIds->constFind(id); earlier != controlIds->cend()) {
            Warn(control, QStringLiteral("control id %1 again in view %2: this control is "
                                         "dropped, the one on line %3 stays")
                              .arg(id)
                              .arg(viewId)
                              .arg(*earlier));
            return false;
        }
        controlIds->insert(id, control.Line());
        return true;
    }

    // ---- pictures -------------------------------------------------------------------------

    // An image control is built only when its picture loads; answers whether it may.
    bool CheckPicture(const XmlNode& control) {
        // A path takes precedence: resourceId is considered only when imagePath is missing or
        // empty.
        const QString path = control.Attribute(cn::kImagePath);
        bool loads = true;
        if (!path.isEmpty()) {
            loads = CheckPictureFile(control, path);
        } else if (!control.HasAttribute(cn::kResourceId)) {
            Warn(control, QStringLiteral("%1 names no picture (imagePath or resourceId): no "
                                         "control is built")
                              .arg(ControlName(control)));
            return false;
        } else {
            // The control takes the low 16 bits of the number.
            const quint32 number =
                ParseLenientUnsigned(control.Attribute(cn::kResourceId)) & 0xFFFF;
            // The comma expression registers the pictures once in the life of the program, at the
            // first numbered picture, and before the lookup that depends on it. As the mask above
            // keeps the low 16 bits, a resourceId of 65537 is looked up as picture 1.
            static const bool registered = (RegisterPictureResources(), true);
            Q_UNUSED(registered);
            if (!QFileInfo(PictureResourcePath(number)).isFile()) {
                Warn(control, QStringLiteral("resourceId=%1: the component has no picture %2, so "
                                             "no control is built")
                                  .arg(Quoted(control.Attribute(cn::kResourceId)))
                                  .arg(number));
                loads = false;
            }
        }
        // A picture at its own size when either is 0, else stretched within the reader's bound.
        const auto pixels = [&control](QLatin1String name) {
            // A number above 2147483647 turns negative in this cast, 4294967295 into -1 for
            // instance. The test for sizes below 0 further down is there to catch it.
            return static_cast<int>(
                ParseLenientUnsigned(lf::AttributeOr(control, name, QStringLiteral("0"))));
        };
        // The size is judged even when the file or the number has already failed, so one run tells
        // both problems of the control.
        const int width = pixels(cn::kWidth);
        const int height = pixels(cn::kHeight);
        constexpr qint64 kBytesPerPixel = 4;
        if (width != 0 && height != 0 &&
            (width < 0 || height < 0 ||
             qint64(width) * height * kBytesPerPixel >
                 (qint64(CPictureFileReader::kAllocationLimitMb) << 20))) {
            Warn(control, QStringLiteral("width=%1 height=%2 stretch the picture beyond %3 MiB "
                                         "(4096 x 4096 pixels): no control is built")
                              .arg(Quoted(control.Attribute(cn::kWidth)),
                                   Quoted(control.Attribute(cn::kHeight)))
                              .arg(CPictureFileReader::kAllocationLimitMb));
            loads = false;
        }
        return loads;
    }

    // What the entry of the file says without opening it; the content is not read.
    bool CheckPictureFile(const XmlNode& control, const QString& path) {
        QString file = path;
        // An absolute path is looked up as it stands and does not need the image folder.
        if (!path.startsWith(QLatin1Char('/'))) {
            // Cleaning first brings a way out hidden in the middle to the front: "a/../../b"
            // becomes "../b" and is told, "a/../b" becomes "b" and is not. The comparison includes
            // the slash, so a file named "..b" does not match. This is a warning of its own; the
            // file is looked up all the same.
            const QString cleaned = QDir::cleanPath(path);
            if (cleaned == QLatin1String("..") || cleaned.startsWith(QLatin1String("../"))) {
                Warn(control, QStringLiteral("imagePath=%1 leads out of the component's folder")
                                  .arg(Quoted(path)));
            }
            // Without a folder a relative path cannot be judged. Answering true keeps the control
            // among the built ones, so its id and tag still take part in the checks.
            if (m_imageFolder.isEmpty()) return true;  // nothing to look in
            file = JoinPath(m_imageFolder, path);
        }
        // As the reader opens it: a link is followed, a NUL ends nothing but names no file.
        const QByteArray native = QFile::encodeName(file);
        struct stat info {};
        int code = 0;
        // stat takes a C string and would look at the part before the NUL, which may well name an
        // existing file, so such a name is answered as missing without the call.
        if (native.contains('\0'))
            code = ENOENT;
        else if (::stat(native.constData(), &info) != 0)
            code = errno;
        QString reason;
        // The order matters: info holds something to look at only when stat succeeded, and the
        // size is of interest only for a regular file. A file of exactly the greatest size passes.
        if (code != 0) {
            reason = SystemReason(code);
        } else if (!S_ISREG(info.st_mode)) {
            reason = QStringLiteral("it is ") + FileKindName(info.st_mode);
        } else if (info.st_size > CPictureFileReader::kMaxFileBytes) {
            reason = QStringLiteral("it is larger than %1 MiB")
                         .arg(CPictureFileReader::kMaxFileBytes >> 20);
        } else {
            return true;
        }
        // Another name helps only when there is no such file. After any other failure the name was
        // found or could not be looked up, so nothing is suggested.
        const QString suggestion = code == ENOENT ? NearFile(path, file) : QString();
        Warn(control, QStringLiteral("imagePath=%1: %2, so no control is built%3")
                          .arg(Quoted(path), reason, DidYouMean(suggestion, Quoted)));
        return false;
    }

    // The path with its last part replaced by the nearest name of a file in its folder.
    static QString NearFile(const QString& path, const QString& file) {
        const QFileInfo missing(file);
        QStringList names;
        QDirIterator entries(missing.path(), QDir::Files | QDir::NoDotAndDotDot | QDir::Hidden);
        // The bound keeps a huge folder from holding up the check; names beyond it are not
        // considered. A folder that does not exist gives no entries and so no suggestion.
        while (entries.hasNext() && names.size() < kMostFolderEntries) {
            entries.next();
            names << entries.fileName();
        }
        const QString nearest = CNearNames(names).Nearest(missing.fileName());
        if (nearest.isEmpty()) return {};
        // Keeps the folder as the description wrote it: "img/lgo.png" with the nearest name
        // "logo.png" gives "img/logo.png". Without a slash the index is -1, left(0) is empty and
        // the name stands alone.
        const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
        return path.left(slash + 1) + nearest;
    }

    // The elements below a control: whether it has a Validator it reads, and its choices.
    void CheckControlChildren(const XmlNode& control, unsigned reads, TaggedControl* facts) {
        // The same list decides which children are accepted and which names are suggested for the
        // others.
        const QStringList known = ControlChildren(reads);
        // Location, Choice and BitEnumerator are found at any depth, the others only as
        // children; of a value read from the first element that carries it, only that one
        // counts.
        QSet<QString> firstSeen;
        // Remembers each pair of element name and attribute. If the first Location has only x and
        // the second has x and y, then x counts from the first and y from the second, and the x of
        // the second is not checked because nothing reads it.
        const auto firstCarrying = [&firstSeen](const XmlNode& element, const QString& attribute) {
            if (!element.HasAttribute(attribute)) return false;
            const QString key = element.LocalName() + QLatin1Char('/') + attribute;
            if (firstSeen.contains(key)) return false;
            firstSeen.insert(key);
            return true;
        };
        // A reference into the facts, so marking the first Validator below is also what
        // CheckControlData later sees of this control.
        bool& validatorSeen = facts->hasValidator;
        struct Pending {
            XmlNode element;
            bool isChild;
        };
        std::vector<Pending> pending;
        // Notes for each element whether it stands directly below the control, since this decides
        // later if an unknown element is told or passed over.
        const auto pushChildren = [&pending](const XmlNode& parent, bool isChild) {
            const std::vector<XmlNode> children = parent.ChildElements();
            for (auto child = children.rbegin(); child != children.rend(); ++child)
                pending.push_back({*child, isChild});
        };
        pushChildren(control, true);
        while (!pending.empty()) {
            const auto [element, isChild] = pending.back();
            pending.pop_back();
            // Pushed before the element is judged, because the branches below may skip it. A
            // Location inside an element that is not read is therefore still found.
            pushChildren(element, false);
            const bool deepKind = IsNamed(element, cn::kLocation) ||
                                  ((reads & kChoices) && IsNamed(element, cn::kChoice)) ||
                                  ((reads & kBits) && IsNamed(element, cn::kBitEnumerator));
            // Further down, elements of other kinds are passed over in silence; only a direct
            // child is told as unread.
            if (!isChild && !deepKind) continue;
            if (isChild &&
                !(element.NamespaceUri().isEmpty() && known.contains(element.LocalName()))) {
                UnreadElement(element, control, known);
                continue;
            }
            const QString name = element.LocalName();
            if (name == cn::kLocation) {
                CheckAttributes(element, ToList({cn::kX, cn::kY, cn::kNewRow, cn::kColumn}));
                // The two coordinates are read leniently and can at worst mislead, while the
                // column is a strict number and can stop the load.
                if (firstCarrying(element, cn::kX)) CheckLenient(element, cn::kX);
                if (firstCarrying(element, cn::kY)) CheckLenient(element, cn::kY);
                if (firstCarrying(element, cn::kColumn)) CheckStrict(element, cn::kColumn);
                if (firstCarrying(element, cn::kNewRow)) {
                    const QString newRow = element.Attribute(cn::kNewRow);
                    if (newRow != QLatin1String("0") && newRow != QLatin1String("1")) {
                        Warn(element, QStringLiteral("newRow=%1 starts a new row: only 0 keeps "
                                                     "the row")
                                          .arg(Quoted(newRow)));
                    }
                }
            } else if (name == cn::kOverwriteSize) {
                // Lists just the sizes this type of control reads. A combo box takes a width but
                // no height, so a height given to one is told as an unread attribute.
                QStringList sizes;
                if (reads & kOverwriteWidth) sizes << cn::kControlWidth;
                if (reads & kOverwriteHeight) sizes << cn::kControlHeight;
                CheckAttributes(element, sizes);
                // A size that does not convert is told by CheckStrict and leaves CheckPixels
                // nothing to compare.
                for (const QString& size : sizes)
                    if (firstCarrying(element, size))
                        CheckPixels(element, size, CheckStrict(element, size));
            } else if (name == cn::kOverwriteLabelLines) {
                CheckAttributes(element, ToList({cn::kLabelLines}));
                if (!firstCarrying(element, cn::kLabelLines)) continue;
                // Read as a signed number and taken as an unsigned one: -1 is many lines.
                const std::optional<qint32> lines = CheckStrict(element, cn::kLabelLines);
                // The cast lets one comparison cover both ends: 100 passes, 101 is told, and -1
                // becomes 4294967295 and is told as well.
                if (lines && static_cast<quint32>(*lines) > kMostLabelLines) {
                    Warn(element, QStringLiteral("labelLines=%1 makes the label %2 lines high, "
                                                 "beyond %3: it reaches past any screen")
                                      .arg(Quoted(element.Attribute(cn::kLabelLines)))
                                      .arg(static_cast<quint32>(*lines))
                                      .arg(kMostLabelLines));
                }
            } else if (name == cn::kChoice) {
                CheckAttributes(element, ToList({cn::kCaption, cn::kTag}));
                // Tag and caption are added together, so equal positions in the two lists belong
                // to one choice. ValueProblem needs this to get from a caption to its tag.
                facts->choiceTags << element.Attribute(cn::kTag);
                facts->choiceCaptions << element.Attribute(cn::kCaption);
                // Captions of a combo box are left out, as the width measured belongs to the
                // buttons of an option control.
                if (IsNamed(control, cn::kOptionControl)) CheckOptionCaption(element);
            } else if (name == cn::kBitEnumerator) {
                CheckAttributes(element, ToList({cn::kValue, cn::kLabel, cn::kTooltip}));
                CheckLenient(element, cn::kValue);
            } else if (name == kValidator && !validatorSeen) {
                // The first Validator among the children counts. With the mark set, a further one
                // matches no branch and is passed over.
                validatorSeen = true;
                CheckValidator(element, control);
            }
        }
    }

    void CheckOptionCaption(const XmlNode& choice) {
        const QString caption = choice.Attribute(cn::kCaption);
        const QString shown = ShownOptionCaption(caption);
        // Null means that nothing could be measured, and an equal text that the caption fits. Only
        // a caption that was really shortened is told.
        if (shown.isNull() || shown == caption) return;
        Warn(choice, QStringLiteral("caption=%1 is wider than its option button (%2 px): the "
                                    "button shows %3 and the whole caption as its tooltip")
                         .arg(Quoted(caption))
                         .arg(kOptionButtonWidth)
                         .arg(Quoted(shown)));
    }

    // ---- validators -----------------------------------------------------------------------

    void CheckValidator(const XmlNode& validator, const XmlNode& control) {
        const QString type = validator.Attribute(kType);
        using Parse = std::function<void(const QString&)>;
        // These four are run for their exceptions alone: whether a bound converts is the question,
        // and the number is thrown away.
        const Parse unsigned32 = [](const QString& text) { ParseUInt32(text, 0); };
        const Parse signed64 = [](const QString& text) { ParseInt64(text); };
        const Parse unsigned64 = [](const QString& text) { ParseUInt64(text); };
        const Parse floating = [](const QString& text) { ParseDouble(text); };
        Parse parse;
        bool withStep = false;
        if (type == QLatin1String("numericRange")) {
            // A plain numericRange takes its kind of number from the control: with the edit format
            // "%b" unsigned 32-bit numbers and no step, otherwise 64-bit numbers with a step.
            if (control.Attribute(kEditFormat) == QLatin1String("%b")) {
                parse = unsigned32;
            } else {
                withStep = true;
                // Only the beginning of the value type counts, so a type such as "EUInt16" has its
                // bounds read as unsigned and any other as signed.
                parse = StartsWith(control.Attribute(kValueType), QStringLiteral("EUInt"))
                            ? unsigned64
                            : signed64;
            }
        } else if (type == QLatin1String("numericRange_double")) {
            parse = floating;
        } else if (type == QLatin1String("numericRange_Hexa") ||
                   type == QLatin1String("numericRange_hex") ||
                   type == QLatin1String("numericRange_bin")) {
            parse = unsigned32;
        } else {
            // With an unknown type there is no telling which attributes would be read, so all four
            // are let pass and just the type is told. The bounds are not tried either.
            CheckAttributes(validator, ToList({kType, kMin, kMax, kStep}));
            const QStringList types{
                QStringLiteral("numericRange"), QStringLiteral("numericRange_double"),
                QStringLiteral("numericRange_Hexa"), QStringLiteral("numericRange_hex"),
                QStringLiteral("numericRange_bin")};
            Warn(validator, QStringLiteral("<Validator> type=%1 is no validator type: the control "
                                           "checks nothing%2")
                                .arg(Quoted(type), DidYouMean(NearestName(type, types), Quoted)));
            return;
        }
        QStringList known = ToList({kType, kMin, kMax});
        if (withStep) known << kStep;
        CheckAttributes(validator, known);
        bool converts = true;
        // Skips the type, which has to stay first in the list, and leaves min, max and, where it
        // is read, step. The loop goes on after a bad text, so each of them is told.
        for (const QString& bound : known.mid(1)) {
            const QString text = validator.Attribute(bound);
            if (text.isEmpty()) continue;  // the type's own bound
            try {
                parse(text);
            } catch (const std::exception& error) {
                converts = false;
                Warn(validator, QStringLiteral("<Validator> %1=%2: %3, so the control checks "
                                               "nothing")
                                    .arg(bound, Quoted(text), QString::fromUtf8(error.what())));
            }
        }
        // Comparing the bounds makes sense only when all of them convert; otherwise the control
        // checks nothing, as has just been told.
        if (converts) CheckRange(validator, control);
    }

    // The validator as the control builds it: bounds that let no value pass, a step that
    // sets no rule.
    void CheckRange(const XmlNode& validator, const XmlNode& control) {
        // Lets the factory build the validator so that defaults for missing bounds are the real
        // ones and not a copy kept here. If it answers null, each cast below gives null and no
        // finding is made.
        const std::unique_ptr<IValidator> built = CreateValidator(control, nullptr, nullptr);
        bool empty = false;
        // Stays without a value for the kinds of range that are not asked for a step, so a missing
        // rule is told only where a step could have set one.
        std::optional<bool> stepRule;
        if (const auto* range = dynamic_cast<const TValidatorNumericRange<qint64>*>(built.get())) {
            empty = range->GetMin() > range->GetMax();
            // A signed step has to be above 0 to set a rule, so -2 sets none; for the unsigned
            // range below, 0 is the only step without effect.
            stepRule = range->GetStep() > 0;
        } else if (const auto* range =
                       dynamic_cast<const TValidatorNumericRange<quint64>*>(built.get())) {
            empty = range->GetMin() > range->GetMax();
            stepRule = range->GetStep() != 0;
        } else if (const auto* range =
                       dynamic_cast<const TValidatorNumericRange<quint32>*>(built.get())) {
            empty = range->GetMin() > range->GetMax();
        } else if (const auto* range =
                       dynamic_cast<const CValidatorNumericRange_double*>(built.get())) {
            // Each bound lets a value within the tolerance pass.
            empty =
                range->GetMin() - range->GetMax() > 2 * CValidatorNumericRange_double::kTolerance;
        }
        if (empty) {
            Warn(validator,
                 QStringLiteral("<Validator> min=%1 is above max=%2: the control "
                                "refuses every value")
                     .arg(Quoted(validator.Attribute(kMin)), Quoted(validator.Attribute(kMax))));
        }
        // A step that was not written sets no rule either, but then nobody expected one, so the
        // attribute has to be there for the warning.
        if (stepRule && !*stepRule && !validator.Attribute(kStep).isEmpty()) {
            Warn(validator, QStringLiteral("<Validator> step=%1 sets no step rule: every value "
                                           "from min to max passes")
                                .arg(Quoted(validator.Attribute(kStep))));
        }
    }

    const QString m_imageFolder;
    // While the control being checked is one the load drops before it reads its strict
    // attributes.
    bool m_controlDropped = false;
    // By view id, with the line of the latest view or container that has it. Used for repeated ids
    // and, after the walk, for the targets of the entries.
    QHash<quint32, ViewFacts> m_views;
    // Gathered during the walk and looked at once, by CheckNavigationTargets.
    std::vector<EntryTarget> m_entries;
    // One index for each distinct list of known names, filled by NearestName when it is first
    // asked.
    std::map<QStringList, CNearNames> m_near;
    // Views, containers and pages together, unlike m_views, which has no pages and holds a
    // repeated id once.
    int m_viewCount = 0;
    int m_entryCount = 0;
    int m_controlParts = 0;
};

std::vector<Finding> NotLoaded(const QString& text) {
    // Reads the text a second time, because a failed load answers no more than a null document.
    // The second reading yields the line and the reason.
    const XmlLoadProblem problem = DiagnoseXmlText(text);
    QString reason = problem.reason.trimmed();
    // A finding is written as one line, so line breaks within the reason become spaces.
    reason.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (reason.isEmpty()) reason = QStringLiteral("the text does not load");
    return {{problem.line, Severity::Error, reason}};
}

// What the control of the control data makes of their value; empty when it shows it.
QString ValueProblem(const XmlNode& data, const CLayoutDescriptionChecker::TaggedControl& control) {
    const QString value = data.Attribute(cn::kValue);
    const QString& type = control.type;
    if (type == cn::kIPAddressControl) return IpAddressProblem(value);
    if (type == cn::kOptionControl || type == cn::kComboBoxControl) {
        // Copies, since the choices that come with the data may take their place below while the
        // facts of the layout have to stay as they are for other data.
        QStringList tags = control.choiceTags;
        QStringList captions = control.choiceCaptions;
        // A combo box takes the entries the data bring.
        const XmlNode collection =
            type == cn::kComboBoxControl ? FindChoiceCollection(data) : XmlNode();
        if (!collection.IsNull()) {
            // When the data bring a collection, it alone decides: a tag known from the layout but
            // missing from the collection does not count as a choice.
            const CChoiceCollection choices = ReadChoices(collection);
            tags.clear();
            captions.clear();
            for (int i = 0; i < choices.Count(); ++i) {
                tags << choices.GetAt(i).GetTag();
                captions << choices.GetAt(i).GetCaption();
            }
        }
        if (tags.contains(value)) return {};
        // A caption in place of its tag, else the nearest tag.
        const qsizetype caption = captions.indexOf(value);
        const QString suggestion =
            caption >= 0 ? tags.at(caption) : CNearNames(tags).Nearest(value);
        return QStringLiteral("value=%1 is none of the choices of the control on line %2: %3%4")
            .arg(Quoted(value))
            .arg(control.line)
            .arg(type == cn::kOptionControl ? QStringLiteral("no button is chosen")
                                            : QStringLiteral("the list shows no entry"),
                 DidYouMean(suggestion, Quoted));
    }
    const bool bits = type == cn::kBitEnumeratedControl;
    // Of the remaining types only those that may have a validator are judged; for a button or a
    // picture, for example, the value is not looked at.
    if (!bits && type != cn::kTextControl && type != cn::kPackedAsciiControl) return {};
    // The validator of the data replaces the control's; the control checks what it shows,
    // and a bit-enumerated control shows the number the value reads as.
    QString shown = value;
    if (bits) {
        // Not available, it shows 0 whatever the value says.
        if (data.Attribute(cn::kAvailable) == QLatin1String("0")) return {};
        try {
            // Written out again from the number, because that is the text the control checks:
            // "007" goes to the validator as the number 7. A text that does not convert leaves the
            // control as it was, so the validator is not asked.
            shown = FormatUInt32(ParseUInt32(value, 10));
        } catch (const std::exception& error) {
            return QStringLiteral(
                       "value=%1: %2 (an unsigned decimal number): the control keeps "
                       "the value it shows")
                .arg(Quoted(value), QString::fromUtf8(error.what()));
        }
    }
    // Built from the element of the data and not from the control in the layout. Data without a
    // Validator give null, and then there is nothing the value could fail.
    const std::unique_ptr<IValidator> validator = CreateValidator(data, nullptr, nullptr);
    if (!validator || validator->Validate(shown)) return {};
    return QStringLiteral(
               "value=%1 fails the <Validator> of these control data: the control "
               "shows it as invalid")
        .arg(Quoted(value));
}

}  // namespace

std::vector<Finding> CLayoutDescriptionChecker::CheckLayout(const QString& layoutXml) {
    // Emptied before the text is loaded, so that after a layout that does not load
    // CheckControlData does not compare with the controls of the one before.
    m_tags.clear();
    const XmlDocumentPtr document = LoadXmlDocument(layoutXml);
    if (!document) return NotLoaded(layoutXml);
    CLayoutWalk walk(m_imageFolder);
    walk.Run(*document);
    m_tags = std::move(walk.tags);
    // The move is written out because a member of a local object would otherwise be copied on
    // return. The walk is not used after this.
    return std::move(walk.findings);
}

std::vector<Finding> CLayoutDescriptionChecker::CheckView(const XmlNode& view) const {
    if (!view.IsElement()) return {};
    // Works on a walk of its own and drops the tags it gathers, so m_tags keeps describing the
    // last full layout.
    CLayoutWalk walk(m_imageFolder);
    walk.RunView(view);
    return std::move(walk.findings);
}

std::vector<Finding> CLayoutDescriptionChecker::CheckControlData(
    const QString& controlDataXml) const {
    const XmlDocumentPtr document = LoadXmlDocument(controlDataXml);
    if (!document) return NotLoaded(controlDataXml);
    std::vector<Finding> findings;
    const auto warn = [&findings](const XmlNode& node, const QString& text) {
        findings.push_back({node.Line(), Severity::Warning, text});
    };
    // One list for all types of control: an attribute that only some of them use is accepted on
    // any ControlData.
    const QStringList attributes = ToList(
        {cn::kTag, cn::kValue, cn::kAvailable, cn::kModified, cn::kRefreshing, cn::kSemanticError,
         cn::kEnabled, cn::kVisible, cn::kLabel, cn::kTooltip, cn::kUnit, cn::kStringLength,
         cn::kInconsistentFlag, cn::kWidth, cn::kHeight, cn::kImagePath, cn::kResourceId,
         // The data's own Validator reads these of the element it stands in.
         kValueType, kEditFormat});
    // The control tags in document order: of equally near ones, the first is suggested.
    QStringList tags(m_tags.size());
    // A QHash has no useful order of its own, so each tag is put at the position its control was
    // given. This needs the positions to run from 0 to one less than the number of tags, each used
    // once, as CLayoutWalk files them.
    for (auto tag = m_tags.cbegin(); tag != m_tags.cend(); ++tag) tags[tag->order] = tag.key();
    CNearNames nearTags(tags);
    CNearNames nearAttributes(attributes);
    CNearNames nearControlData({QString(kControlData)});
    QHash<QString, int> firstOfTag;
    // ControlData are looked for at any depth, the root included, and what lies around them may
    // have other names.
    std::vector<XmlNode> pending{document->DocumentElement()};
    while (!pending.empty()) {
        const XmlNode node = pending.back();
        pending.pop_back();
        // Kept beyond the push, because the search for a Validator below needs the direct
        // children. They are pushed ahead of the tests that skip the node, so ControlData inside a
        // skipped element are still visited.
        const std::vector<XmlNode> children = node.ChildElements();
        pending.insert(pending.end(), children.rbegin(), children.rend());
        if (!IsNamed(node, kControlData)) {
            // Elements with quite different names are free here, so only one that resembles
            // ControlData is told.
            if (nearControlData.Nearest(node.Name(), false) == kControlData)
                warn(node, QStringLiteral("%1 is not read; did you mean <ControlData>?")
                               .arg(Tag(node.Name())));
            continue;
        }
        for (const QString& name : AttributeNames(node)) {
            if (attributes.contains(name)) continue;
            warn(node, QStringLiteral("<ControlData> has no attribute %1%2")
                           .arg(name, DidYouMean(nearAttributes.Nearest(name),
                                                 [](const QString& s) { return s; })));
        }
        for (const QLatin1String flag : {cn::kEnabled, cn::kVisible}) {
            if (!node.HasAttribute(flag)) continue;
            // A warning, where the layout has an error for the same kind of text: what stops is
            // the update of one control and not a load.
            try {
                ParseBool(node.Attribute(flag));
            } catch (const std::exception& error) {
                warn(node, QStringLiteral("%1=%2: %3 (1, true, 0, false or empty); the control's "
                                          "update stops here")
                               .arg(QString(flag), Quoted(node.Attribute(flag)),
                                    QString::fromUtf8(error.what())));
            }
        }
        const QString tag = node.Attribute(cn::kTag);
        // Repeated data still had their attributes checked above, but tag, validator and value are
        // judged for the first element of a tag only, as the others have no effect.
        if (const auto earlier = firstOfTag.constFind(tag); earlier != firstOfTag.cend()) {
            warn(node, QStringLiteral("ControlData of tag %1 again: only the one on line %2 counts")
                           .arg(Quoted(tag))
                           .arg(*earlier));
            continue;
        }
        firstOfTag.insert(tag, node.Line());
        const auto control = m_tags.constFind(tag);
        // Before a layout has been checked, or after one that did not load, m_tags is empty and
        // the first data of each tag end here.
        if (control == m_tags.cend()) {
            warn(node, QStringLiteral("ControlData of tag %1 belongs to no control%2")
                           .arg(Quoted(tag), DidYouMean(nearTags.Nearest(tag), Quoted)));
            continue;
        }
        // Only a Validator standing directly below the ControlData counts, not one deeper down.
        bool hasValidator = false;
        for (const XmlNode& child : children)
            hasValidator = hasValidator || IsNamed(child, kValidator);
        // Data replace the validator of the control even when they bring none, so leaving it out
        // silently ends the checking that the layout asked for.
        if (control->hasValidator && !hasValidator) {
            warn(node, QStringLiteral("ControlData of tag %1 has no <Validator>: it takes away the "
                                      "one of the control on line %2")
                           .arg(Quoted(tag))
                           .arg(control->line));
        }
        // Data may come without a value, for instance to change only a flag, so a missing one is
        // not judged as if it were empty.
        if (node.HasAttribute(cn::kValue)) {
            const QString problem = ValueProblem(node, *control);
            if (!problem.isEmpty()) warn(node, problem);
        }
    }
    return findings;
}

bool CLayoutDescriptionChecker::HasError(const std::vector<Finding>& findings) {
    // Warnings alone answer false, and so does an empty list.
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& finding) { return finding.severity == Severity::Error; });
}

QString CLayoutDescriptionChecker::Format(const QString& file, const Finding& finding) {
    const QString level =
        finding.severity == Severity::Error ? QStringLiteral("error") : QStringLiteral("warning");
    // A line of 0 or less stands for an unknown place and is left out, giving "a.xml: error: ..."
    // in place of "a.xml:12: error: ...".
    if (finding.line > 0)
        return QStringLiteral("%1:%2: %3: %4").arg(file).arg(finding.line).arg(level, finding.text);
    return QStringLiteral("%1: %2: %3").arg(file, level, finding.text);
}

}  // namespace tavrik

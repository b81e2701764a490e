// Turns a layout description into navigation entries, views and their controls. The
// controller builds one on the stack, parses one text with it and drops it; the parser owns
// nothing it creates: views go to the controller, entries to the navigation area, controls to
// their views.
//
// A parse stops at the first element that cannot be built (an autoSizeLables that is not a
// boolean, a control attribute that does not convert) with a CLayoutDescriptionError naming
// that element's line. What was finished before stays: entries, views already registered.
// The view being built goes, and the label column width is what it was before. So does a
// description that builds more views, entries or controls than the format's bounds.
#pragma once

#include "tavrik/common/private_export.h"
#include "tavrik/common/xml.h"

#include <QSize>
#include <QString>

#include <memory>
#include <optional>

class QWidget;

namespace tavrik {

class CGenericTabbedApplicationView;
class CNavigationArea;
class IApplicationView;
class ITextResource;
class IUIController;
class XmlNode;

class CLayoutDescriptionParser {
public:
    // None of them owned; any may be null, and what needs a missing one is left out.
    CLayoutDescriptionParser(QWidget* parentWindow, IUIController* controller,
                             CNavigationArea* navigationArea, ITextResource* textResource);
    CLayoutDescriptionParser(const CLayoutDescriptionParser&) = delete;
    CLayoutDescriptionParser& operator=(const CLayoutDescriptionParser&) = delete;

    // False when the text does not load as XML; then nothing changed.
    bool Parse(const QString& layoutXml);

    // The size the description's root element prefers for the frame, each side 0 where it
    // states none; known once Parse has read the root. Its splitter ratio goes straight to the
    // controller (SetSplitterRatio).
    QSize PreferredSize() const { return m_preferredSize; }

    // The widest of the label attributes of the element's direct child elements, measured in
    // the window's font; 0 without labels or window.
    static int MeasureLabels(const XmlNode& element, const QWidget* window);

private:
    struct ViewDeleter {
        void operator()(IApplicationView* view) const;
    };
    template <class TView>
    using ViewHolder = std::unique_ptr<TView, ViewDeleter>;

    bool ParseNavigation(const XmlNode& document);
    void AddEntries(const XmlNode& topLevelEntry);
    void ParseApplicationArea(const XmlNode& area);
    void Register(int viewId, ViewHolder<IApplicationView> view);
    template <class TView>
    ViewHolder<TView> BuildView(const XmlNode& element, QWidget* parentWindow);
    ViewHolder<CGenericTabbedApplicationView> BuildTabbedContainer(const XmlNode& element);
    template <class TView>
    void AddControls(TView& view, const XmlNode& element);
    // Leaves the controls of the element to be made when the view is first shown (false for
    // an element without any); their parts count against the bound at once.
    template <class TView>
    bool DeferControls(TView& view, const XmlNode& element);
    // The view the tree selects once the views are built (the one shown before, else the
    // first entry's); none without entries.
    std::optional<quint32> ViewShownAfterLoad(bool entriesFound,
                                              std::optional<quint32> shownViewId) const;
    // Counts one more view or tab page; beyond the bound, stops the load at the element.
    void CountView(const XmlNode& element);

    QWidget* m_parentWindow;
    IUIController* m_controller;
    CNavigationArea* m_navigationArea;
    ITextResource* m_textResource;
    // What this parse built so far, against the bounds of the format.
    int m_views = 0;
    int m_entries = 0;
    int m_controlParts = 0;
    QSize m_preferredSize{0, 0};
    // The view shown after this load, built at once with the first page of a container;
    // set while such a view is built.
    std::optional<quint32> m_shownViewId;
    bool m_buildNow = false;
};

// Hands over a layout description's document loaded before its views are built, by a program
// that reads the text first to tell what does not load before any window opens: the next
// Parse of this same text on the thread builds from `document` instead of loading the text
// once more. One is kept at a time; a later one, or a Parse of any other text, drops it.
TAVRIK_UI_PRIVATE_EXPORT void KeepLoadedLayoutDescription(const QString& layoutXml,
                                                          XmlDocumentPtr document);

}  // namespace tavrik

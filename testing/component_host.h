/// \file
/// A host for a component's unit tests: loads the component library, creates its control
/// object through its class factory as a frame does, activates it in a window of its own off
/// screen, hands it a DTM (usually a FakeDtm) and drives its fields and actions as a person's
/// keys and clicks would, without a display.
#pragma once

#include "tavrik/common/com.h"

#include <QString>
#include <QStringList>

#include <memory>

class QWidget;

namespace tavrik::testing {

/// One control object of a component library, hosted off screen. Each step that cannot be
/// carried out answers false and says why in Error(); nothing is retried.
class ComponentHost {
public:
    /// Loads the component library at `libraryPath` (the library a test is built beside) for
    /// its class `clsid`, in braced text form. Creates the process's QApplication when there
    /// is none, on Qt's offscreen platform unless QT_QPA_PLATFORM names another.
    ComponentHost(QString libraryPath, QString clsid);
    /// Deactivates and releases the control; the library stays loaded for the process.
    ~ComponentHost();
    ComponentHost(const ComponentHost&) = delete;
    ComponentHost& operator=(const ComponentHost&) = delete;

    /// Creates the control, activates it in its window and initialises it with `dtm`, as a
    /// frame does: the control registers with the DTM and builds its views. True once the
    /// control answered the initialisation with VARIANT_TRUE. An empty `functionCall` stands
    /// for the document a frame hands the DTM's first function under `invokeId`.
    bool Start(IUnknown* dtm, const QString& invokeId = QStringLiteral("invoke-1"),
               const QString& functionCall = QString());
    /// Asks the control to prepare its release and deactivates it; true when it agreed.
    /// The destructor does the same for a control still active.
    bool Stop();

    /// Why the last step that failed did: the library, the status in words, the field.
    const QString& Error() const;
    /// The control's window, null before Start and after Stop.
    QWidget* Window() const;
    /// The widget of a control by its tag (the object name it carries), preferring one that
    /// is shown; null, with Error() set, when there is none. A view and a tab page make their
    /// controls when first shown: select the view or ShowTab the page first, as a person does.
    QWidget* Find(const QString& tag) const;
    /// The tags of every named widget of the control, for a test's message.
    QStringList Tags() const;

    /// Types `text` into the text field `tag` in place of what it holds, then Return,
    /// which commits it as a person's Return does.
    bool Type(const QString& tag, const QString& text);
    /// What the field, combo box or button `tag` shows.
    QString Text(const QString& tag) const;
    /// Clicks the tab labelled `label` (a page of a tabbed container), as a person does to
    /// reach the fields on it.
    bool ShowTab(const QString& label);
    /// Clicks the button of `actionId` in the action area.
    bool Press(int actionId);
    /// Clicks the widget `tag` (a button, an option, a bit) in its middle.
    bool Click(const QString& tag);

private:
    class Private;
    std::unique_ptr<Private> d;
};

}  // namespace tavrik::testing

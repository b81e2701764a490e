#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QString>

#include <memory>

namespace tavrik {

/// Writes a control data document (a ControlDataList of ControlData elements) for
/// IApplicationView::SetViewData, escaping every text as XML needs.
/// Each AddControl starts an element; the setters after it fill that element, and calls
/// before the first AddControl change nothing.
class TAVRIK_UI_EXPORT CControlDataWriter {
public:
    /// A writer with no ControlData element yet.
    CControlDataWriter();
    /// Frees what was written.
    ~CControlDataWriter();
    CControlDataWriter(const CControlDataWriter&) = delete;
    CControlDataWriter& operator=(const CControlDataWriter&) = delete;

    /// Starts the ControlData element of the control with this tag.
    CControlDataWriter& AddControl(const QString& tag);
    /// The value the control shows (its text, choice tag, bit mask or address).
    CControlDataWriter& SetValue(const QString& value);
    /// The "modified" indicator: modified="1" when true, nothing when false.
    CControlDataWriter& SetModified(bool modified);
    /// Any other attribute of the element (available, enabled, label, tooltip, ...); a name
    /// set twice keeps its last value, as a document may hold each attribute only once.
    CControlDataWriter& SetAttribute(const QString& name, const QString& value);
    /// The control's Validator from now on; an element written without one takes the
    /// validator of the layout description away. An empty step is left out.
    CControlDataWriter& SetValidator(const QString& type, const QString& min, const QString& max,
                                     const QString& step = QString());
    /// Appends an entry to the element's ChoiceCollection, which replaces a combo box's list.
    CControlDataWriter& AddChoice(const QString& caption, const QString& tag);

    /// The document written so far: a ControlDataList with one ControlData per AddControl.
    /// Characters XML 1.0 cannot hold (control characters but tab, line feed and carriage
    /// return, lone surrogates, U+FFFE and U+FFFF) are left out, so that it always loads.
    QString ToString() const;

private:
    // What was written lives behind this pointer, so that the writer's size never changes.
    class Private;
    std::unique_ptr<Private> d;
};

}  // namespace tavrik

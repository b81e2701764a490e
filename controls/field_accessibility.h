// What the library tells a screen reader about its input fields beyond Qt's own interfaces: a
// drop-down list's chosen value as text a reader reads and hears change (CComboBoxAccessible,
// handed out by a factory of ours for every drop-down list once InstallFieldAccessibility has
// run), and a change of what a field's state says (refused, modified, ...) as the user types.
//
// Qt 6.4 has no invalid-entry state to give a reader (its State leaves that bit out), and its
// AT-SPI bridge sends a description change with the object in place of the new text, which
// Orca cannot read. A field's state stays in its description, read on focus and by
// where-am-I; a change of it while the field has the focus is told through a notification,
// which Orca speaks as it appears.
#pragma once

#include <QString>

class QWidget;

namespace tavrik {

// Puts the factory in front of Qt's own; once is enough, later calls do nothing. Run before
// the widgets it serves are made: Qt keeps the interface it made first for a widget.
void InstallFieldAccessibility();

// What the field's state says now ("" for nothing to say). A text that differs from the one
// told before is said aloud while the field has the keyboard focus: the window's notification
// (kFieldStateNoticeName) takes it as its name and appears anew.
void TellFieldState(QWidget* field, const QString& stateText);

inline constexpr const char* kFieldStateNoticeName = "fieldStateNotice";

}  // namespace tavrik

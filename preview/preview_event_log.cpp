/*
 * Turns each UI event handed to a Record overload into one JSON line and passes it to the lines
 * file the log owns. The overloads differ just in the event name and the fields they pick; all of
 * them go through Write, which numbers the line and adds the kind and the answer. Record therefore
 * has to be called after the model has answered the event, and before Close.
 */
#include "preview/preview_event_log.h"

#include "dtm/json_lines_file.h"

#include "tavrik/model/action_event.h"
#include "tavrik/model/bit_enum_set_event.h"
#include "tavrik/model/choice.h"
#include "tavrik/model/combo_box_set_event.h"
#include "tavrik/model/option_set_event.h"
#include "tavrik/model/text_data_set_event.h"
#include "tavrik/model/view_activated_event.h"
#include "tavrik/model/view_request_event.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tavrik {

namespace {

QByteArray Encode(const QJsonValue& value) {
    return CJsonLinesFile::Encode(value);
}

// Nested as an object of its own, so that the entry's tag does not collide with the control's tag
// on the same line.
QJsonValue Entry(const CChoice& choice) {
    return QJsonObject{{"caption", choice.GetCaption()}, {"tag", choice.GetTag()}};
}

}  // namespace

std::unique_ptr<CPreviewEventLog> CPreviewEventLog::Open(const QString& target, QString* error) {
    std::unique_ptr<QIODevice> device = CJsonLinesFile::Open(target, error);
    if (!device) return nullptr;
    return std::make_unique<CPreviewEventLog>(std::move(device));
}

CPreviewEventLog::CPreviewEventLog(std::unique_ptr<QIODevice> device) : m_file(std::move(device)) {}

// Passes no place for the reason, so a write failure goes unreported here; a caller that wants to
// know calls Close itself first, as Run does.
CPreviewEventLog::~CPreviewEventLog() {
    Close(nullptr);
}

void CPreviewEventLog::Record(const CActionEvent& event) {
    Write("Action", event,
          {{"actionId", event.GetActionId()},
           {"checkState", event.GetCheckState()},
           {"tag", event.GetTag()}});
}

// "valid" is the event's own flag, while "failed" comes from the answer that Write adds, so the
// line keeps the two apart.
void CPreviewEventLog::Record(const CTextDataSetEvent& event) {
    Write("TextDataSet", event,
          {{"viewId", event.GetViewId()},
           {"controlId", event.GetControlId()},
           {"tag", event.GetTag()},
           {"text", event.GetText()},
           {"valid", event.IsValid()}});
}

void CPreviewEventLog::Record(const CViewRequestEvent& event) {
    Write("ViewRequest", event, {{"viewId", event.GetViewId()}});
}

void CPreviewEventLog::Record(const CComboBoxSetEvent& event) {
    Write("ComboBoxSet", event,
          {{"viewId", event.GetViewId()},
           {"controlId", event.GetControlId()},
           {"tag", event.GetTag()},
           {"selectedEntry", Entry(event.GetSelectedEntry())},
           {"selectedIndex", event.GetSelectedIndex()}});
}

// The cast picks the 64-bit integer constructor of QJsonValue.
void CPreviewEventLog::Record(const CBitEnumSetEvent& event) {
    Write("BitEnumSet", event,
          {{"viewId", event.GetViewId()},
           {"controlId", event.GetControlId()},
           {"tag", event.GetTag()},
           {"value", static_cast<qint64>(event.GetValue())},
           {"valid", event.IsValid()}});
}

void CPreviewEventLog::Record(const CViewActivatedEvent& event) {
    Write("ViewActivated", event, {{"viewId", event.GetViewId()}});
}

void CPreviewEventLog::Record(const COptionSetEvent& event) {
    Write("OptionSet", event,
          {{"viewId", event.GetViewId()},
           {"controlId", event.GetControlId()},
           {"tag", event.GetTag()},
           {"selectedEntry", Entry(event.GetSelectedEntry())}});
}

void CPreviewEventLog::Write(const char* name, const CUIEventBase& event,
                             std::initializer_list<Field> data) {
    // Returning before the number is taken means an event after Close uses up no seq.
    if (m_file.IsClosed()) return;
    // Written by hand: a QJsonObject would sort the keys, and the line reads best in the
    // order seq, event, kind, the event's data, the answer.
    QByteArray line = "{\"seq\":" + QByteArray::number(m_nextSeq++) +
                      ",\"event\":" + Encode(QString::fromLatin1(name)) +
                      ",\"kind\":" + QByteArray::number(event.GetKind());
    // Field names go in unescaped, so they must be plain literals; values pass through Encode,
    // which supplies their quotes. The first event, a ViewRequest for view 7, gives seq 1, the
    // name, its kind, then "viewId":7.
    for (const Field& field : data)
        line += ",\"" + QByteArray(field.first) + "\":" + Encode(field.second);
    line += ",\"failed\":" + Encode(event.IsFailed()) +
            ",\"message\":" + Encode(event.GetFailureText()) + "}";
    m_file.WriteLine(line);
}

bool CPreviewEventLog::Close(QString* error) {
    return m_file.Close(error);
}

}  // namespace tavrik

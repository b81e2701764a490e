/*
 * Writes user interface events as JSON, one object per line, to a file or standard output. Each
 * Record overload picks the fields of its event type and hands them to Write, which adds a
 * sequence number and the event's answer before WriteLine puts the line out. The first write error
 * is kept and stops further output; callers learn of it from Close.
 */
#include "frame/preview_event_log.h"

#include "model/action_event.h"
#include "model/bit_enum_set_event.h"
#include "model/choice.h"
#include "model/combo_box_set_event.h"
#include "model/option_set_event.h"
#include "model/text_data_set_event.h"
#include "model/view_activated_event.h"
#include "model/view_request_event.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace tavrik {

namespace {

// QJsonDocument only writes arrays and objects; a single value goes through a one-element
// array whose brackets are cut off.
QByteArray Encode(const QJsonValue& value) {
    // For true the array is "[true]", 6 bytes; 4 bytes from offset 1 leave "true".
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

QJsonValue Entry(const CChoice& choice) {
    return QJsonObject{{"caption", choice.GetCaption()}, {"tag", choice.GetTag()}};
}

}  // namespace

std::unique_ptr<CPreviewEventLog> CPreviewEventLog::Open(const QString& target, QString* error) {
    auto file = std::make_unique<QFile>();
    // Unbuffered, so that a failing write shows at the line that failed.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    // A target of "-" means standard output; for another name the file is emptied if it exists.
    const bool opened = target == QLatin1String("-")
                            ? file->open(stdout, mode)
                            : (file->setFileName(target), file->open(mode | QIODevice::Truncate));
    if (!opened) {
        if (error) *error = file->errorString();
        return nullptr;
    }
    return std::make_unique<CPreviewEventLog>(std::move(file));
}

CPreviewEventLog::CPreviewEventLog(std::unique_ptr<QIODevice> device)
    : m_device(std::move(device)) {}

CPreviewEventLog::~CPreviewEventLog() {
    // Does nothing more if Close was called before. An error found here reaches nobody, so a
    // caller that cares must call Close itself.
    Close(nullptr);
}

// As with the other overloads, the answer is read during this call; a failure set on the event
// afterwards does not show in the line.
void CPreviewEventLog::Record(const CActionEvent& event) {
    Write("Action", event,
          {{"actionId", event.GetActionId()},
           {"checkState", event.GetCheckState()},
           {"tag", event.GetTag()}});
}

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

// The sequence number advances with each event until Close, even when an earlier error makes
// WriteLine drop the line.
void CPreviewEventLog::Write(const char* name, const CUIEventBase& event,
                             std::initializer_list<Field> data) {
    if (m_closed) return;
    // Written by hand: a QJsonObject would sort the keys, and the line reads best in the
    // order seq, event, kind, the event's data, the answer.
    QByteArray line = "{\"seq\":" + QByteArray::number(m_nextSeq++) +
                      ",\"event\":" + Encode(QString::fromLatin1(name)) +
                      ",\"kind\":" + QByteArray::number(event.GetKind());
    // Field names go in without escaping and must therefore be plain text; values pass through
    // Encode.
    for (const Field& field : data)
        line += ",\"" + QByteArray(field.first) + "\":" + Encode(field.second);
    line += ",\"failed\":" + Encode(event.IsFailed()) +
            ",\"message\":" + Encode(event.GetFailureText()) + "}";
    WriteLine(line);
}

void CPreviewEventLog::WriteLine(const QByteArray& line) {
    // After one failure nothing more is written, so the output has no gap in the middle followed
    // by later lines.
    if (m_closed || !m_error.isEmpty()) return;
    const QByteArray text = line + '\n';
    auto* file = qobject_cast<QFileDevice*>(m_device.get());
    // A short write counts as a failure too. Only file devices have a flush to check; for another
    // QIODevice the cast gives null and the byte count alone decides.
    if (m_device->write(text) != text.size() || (file && !file->flush())) {
        m_error = m_device->errorString();
        // An empty m_error means success, so a failure without a device message needs a text of
        // its own.
        if (m_error.isEmpty()) m_error = QStringLiteral("the line was not written whole");
    }
}

// Can be called repeatedly: the device is closed once, and later calls report the same result.
// `error` is also set on success, to an empty string.
bool CPreviewEventLog::Close(QString* error) {
    if (!m_closed) {
        m_closed = true;
        // For standard output, opened from a FILE handle, QFile only flushes here and leaves the
        // stream open.
        m_device->close();
        // A file system that writes back late reports a full disk only when the file closes.
        auto* file = qobject_cast<QFileDevice*>(m_device.get());
        // An error from an earlier write is kept, as it names the first cause.
        if (file && file->error() != QFileDevice::NoError && m_error.isEmpty())
            m_error = file->errorString();
    }
    if (error) *error = m_error;
    return m_error.isEmpty();
}

}  // namespace tavrik

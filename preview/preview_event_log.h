// The events file of tavrik-preview: every UI event its edit model receives as one JSON line,
// {"seq":N,"event":NAME,"kind":K, the event's data under the names of its getters,
// "failed":BOOL,"message":TEXT}, written and flushed when the model has answered it.
#pragma once

#include "dtm/json_lines_file.h"

#include <QIODevice>
#include <QJsonValue>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <utility>

namespace tavrik {

class CActionEvent;
class CBitEnumSetEvent;
class CComboBoxSetEvent;
class COptionSetEvent;
class CTextDataSetEvent;
class CUIEventBase;
class CViewActivatedEvent;
class CViewRequestEvent;

class CPreviewEventLog {
public:
    // A file to create (or truncate), or "-" for standard output; null with `error` set when
    // it cannot be opened.
    static std::unique_ptr<CPreviewEventLog> Open(const QString& target, QString* error);
    // `device` is open for writing.
    explicit CPreviewEventLog(std::unique_ptr<QIODevice> device);
    // Closes the file unless Close did.
    ~CPreviewEventLog();
    CPreviewEventLog(const CPreviewEventLog&) = delete;
    CPreviewEventLog& operator=(const CPreviewEventLog&) = delete;

    // One line for the event with the answer it carries now.
    void Record(const CActionEvent& event);
    void Record(const CTextDataSetEvent& event);
    void Record(const CViewRequestEvent& event);
    void Record(const CComboBoxSetEvent& event);
    void Record(const CBitEnumSetEvent& event);
    void Record(const CViewActivatedEvent& event);
    void Record(const COptionSetEvent& event);

    // Closes the device. False when any line could not be written whole and flushed, or the
    // device not closed; `error` then says why. Once a write has failed nothing more is
    // written, so that the file holds the events from the first on, without holes.
    bool Close(QString* error);

private:
    using Field = std::pair<const char*, QJsonValue>;
    void Write(const char* name, const CUIEventBase& event, std::initializer_list<Field> data);

    CJsonLinesFile m_file;
    std::int64_t m_nextSeq = 1;
};

}  // namespace tavrik

// The trace of calls between the frame, the control and the DTM: one JSON object per line,
// {"seq":N,"to":"dtm"|"control","interface":...,"call":...,"args":{...},"result":...,"hr":...},
// written in the order in which the calls started, each line flushed as it is written.
// Nested calls (the control asking the DTM for texts inside Init) finish before the call
// around them, so a finished line waits until every call that started earlier is written.
#pragma once

#include "dtm/json_lines_file.h"

#include "tavrik/common/com.h"
#include "tavrik/common/variant.h"

#include <QIODevice>
#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

namespace tavrik {

class CCallTrace {
public:
    // A file to create (or truncate), or "-" for standard output; null with `error` set
    // when the file cannot be opened.
    static std::unique_ptr<CCallTrace> Open(const QString& target, QString* error);
    // `device` is open for writing.
    explicit CCallTrace(std::unique_ptr<QIODevice> device);
    // Closes the trace unless Close did.
    ~CCallTrace();
    CCallTrace(const CCallTrace&) = delete;
    CCallTrace& operator=(const CCallTrace&) = delete;

    // Runs `body` as one traced call and answers its status. `body` may set the result;
    // it is left null for calls without one. An exception from `body` never leaves:
    // the call is recorded and answered with E_UNEXPECTED. A null trace only runs `body`.
    using Body = std::function<HRESULT(QJsonValue* result)>;
    static HRESULT Record(CCallTrace* trace, const char* to, const char* interfaceName,
                          const char* call, const QJsonObject& args, const Body& body);

    // Writes the lines of calls that never finished (without result) and closes the
    // device. False when any line could not be written whole, flushed, or the device not
    // closed; `error` then says why. A trace that failed once writes nothing more, so that
    // what reached the file is the trace from its start, without holes. Calls recorded
    // after Close run but are not written.
    bool Close(QString* error);

    // A flag as JSON: true, false, or the number when it is neither VARIANT_TRUE nor
    // VARIANT_FALSE (so that a sloppy caller stays visible).
    static QJsonValue Flag(VARIANT_BOOL flag);
    static QJsonValue FromVariant(const Variant& value);
    // "0x80004005"
    static QString StatusText(HRESULT hr);

private:
    struct Pending {
        QByteArray head;  // everything up to the result
        bool finished = false;
        QByteArray tail;
    };

    std::int64_t Begin(const char* to, const char* interfaceName, const char* call,
                       const QJsonObject& args);
    void End(std::int64_t seq, const QJsonValue& result, HRESULT hr);
    void WriteFinished();

    CJsonLinesFile m_file;
    std::int64_t m_nextSeq = 1;
    std::int64_t m_nextToWrite = 1;
    QMap<std::int64_t, Pending> m_pending;
};

}  // namespace tavrik

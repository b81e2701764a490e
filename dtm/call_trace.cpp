/*
 * Turns each call into one JSON line and keeps the lines in start order. Record runs the call body
 * between Begin, which stores the first half of the line under a new number, and End, which adds
 * result and status. WriteFinished then moves whatever is complete at the front of the pending map
 * to the file. Close writes out the rest.
 */
#include "dtm/call_trace.h"

#include "dtm/json_lines_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace tavrik {

namespace {

QByteArray Encode(const QJsonValue& value) {
    return CJsonLinesFile::Encode(value);
}

}  // namespace

std::unique_ptr<CCallTrace> CCallTrace::Open(const QString& target, QString* error) {
    std::unique_ptr<QIODevice> device = CJsonLinesFile::Open(target, error);
    if (!device) return nullptr;
    return std::make_unique<CCallTrace>(std::move(device));
}

CCallTrace::CCallTrace(std::unique_ptr<QIODevice> device) : m_file(std::move(device)) {}

CCallTrace::~CCallTrace() {
    Close(nullptr);
}

bool CCallTrace::Close(QString* error) {
    if (!m_file.IsClosed()) {
        // The map iterates by number, so start order holds here too. An unfinished call gets a
        // bare "}", which leaves valid JSON without "result" and "hr".
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
            m_file.WriteLine(it->head + (it->finished ? it->tail : QByteArray("}")));
        // A call still running at this point finds no entry in End later and adds nothing.
        m_pending.clear();
    }
    return m_file.Close(error);
}

HRESULT CCallTrace::Record(CCallTrace* trace, const char* to, const char* interfaceName,
                           const char* call, const QJsonObject& args, const Body& body) {
    const std::int64_t seq = trace ? trace->Begin(to, interfaceName, call, args) : 0;
    QJsonValue result(QJsonValue::Null);
    HRESULT hr = E_UNEXPECTED;
    try {
        hr = body(&result);
    } catch (...) {
        // The body may have set a result before it threw.
        result = QJsonValue::Null;
        hr = E_UNEXPECTED;
    }
    if (trace) trace->End(seq, result, hr);
    return hr;
}

QJsonValue CCallTrace::Flag(VARIANT_BOOL flag) {
    if (flag == VARIANT_TRUE) return true;
    if (flag == VARIANT_FALSE) return false;
    return static_cast<int>(flag);
}

QJsonValue CCallTrace::FromVariant(const Variant& value) {
    switch (value.GetType()) {
        case Variant::Type::Empty:
            return QJsonValue::Null;
        case Variant::Type::Bool:
            return value.ToString() == QLatin1String("True");
        case Variant::Type::Int32:
        case Variant::Type::Int64:
            return value.ToString().toLongLong();
        case Variant::Type::Double:
            return value.ToString().toDouble();
        case Variant::Type::String:
            break;
    }
    return value.ToString();
}

QString CCallTrace::StatusText(HRESULT hr) {
    // The unsigned cast gives failures, which are negative, their plain eight digits; S_OK becomes
    // 0x00000000.
    return QStringLiteral("0x%1").arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
}

std::int64_t CCallTrace::Begin(const char* to, const char* interfaceName, const char* call,
                               const QJsonObject& args) {
    // Numbers start at 1, so End finds no entry for 0.
    if (m_file.IsClosed()) return 0;
    const std::int64_t seq = m_nextSeq++;
    Pending& line = m_pending[seq];
    line.head = "{\"seq\":" + QByteArray::number(seq) + ",\"to\":" + Encode(QString::fromUtf8(to)) +
                ",\"interface\":" + Encode(QString::fromUtf8(interfaceName)) +
                ",\"call\":" + Encode(QString::fromUtf8(call)) +
                ",\"args\":" + QJsonDocument(args).toJson(QJsonDocument::Compact);
    return seq;
}

void CCallTrace::End(std::int64_t seq, const QJsonValue& result, HRESULT hr) {
    const auto it = m_pending.find(seq);
    if (it == m_pending.end()) return;
    it->tail = ",\"result\":" + Encode(result) + ",\"hr\":" + Encode(StatusText(hr)) + "}";
    it->finished = true;
    WriteFinished();
}

void CCallTrace::WriteFinished() {
    // If call 2 runs inside call 1, End(2) stops here because 1 is unfinished; End(1) then writes
    // 1 and 2 and leaves m_nextToWrite at 3.
    while (!m_pending.isEmpty() && m_pending.firstKey() == m_nextToWrite &&
           m_pending.first().finished) {
        const Pending line = m_pending.take(m_nextToWrite);
        m_file.WriteLine(line.head + line.tail);
        ++m_nextToWrite;
    }
}

}  // namespace tavrik

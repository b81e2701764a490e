#include "dtm/call_trace.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cstdio>

namespace tavrik {

namespace {

// QJsonDocument only writes arrays and objects; a single value goes through a one-element
// array whose brackets are cut off.
QByteArray Encode(const QJsonValue& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

}  // namespace

std::unique_ptr<CCallTrace> CCallTrace::Open(const QString& target, QString* error) {
    auto file = std::make_unique<QFile>();
    // Unbuffered, so that a failing write shows at the line that failed.
    const QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
    const bool opened = target == QLatin1String("-")
                            ? file->open(stdout, mode)
                            : (file->setFileName(target), file->open(mode | QIODevice::Truncate));
    if (!opened) {
        if (error) *error = file->errorString();
        return nullptr;
    }
    return std::make_unique<CCallTrace>(std::move(file));
}

CCallTrace::CCallTrace(std::unique_ptr<QIODevice> device) : m_device(std::move(device)) {}

CCallTrace::~CCallTrace() {
    Close(nullptr);
}

bool CCallTrace::Close(QString* error) {
    if (!m_closed) {
        for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
            WriteLine(it->head + (it->finished ? it->tail : QByteArray("}")));
        m_pending.clear();
        m_closed = true;
        m_device->close();
        // A file system that writes back late reports a full disk only when the file closes.
        auto* file = qobject_cast<QFileDevice*>(m_device.get());
        if (file && file->error() != QFileDevice::NoError && m_error.isEmpty())
            m_error = file->errorString();
    }
    if (error) *error = m_error;
    return m_error.isEmpty();
}

HRESULT CCallTrace::Record(CCallTrace* trace, const char* to, const char* interfaceName,
                           const char* call, const QJsonObject& args, const Body& body) {
    const std::int64_t seq = trace ? trace->Begin(to, interfaceName, call, args) : 0;
    QJsonValue result(QJsonValue::Null);
    HRESULT hr = E_UNEXPECTED;
    try {
        hr = body(&result);
    } catch (...) {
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
    return QStringLiteral("0x%1").arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
}

std::int64_t CCallTrace::Begin(const char* to, const char* interfaceName, const char* call,
                               const QJsonObject& args) {
    if (m_closed) return 0;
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
    while (!m_pending.isEmpty() && m_pending.firstKey() == m_nextToWrite &&
           m_pending.first().finished) {
        const Pending line = m_pending.take(m_nextToWrite);
        WriteLine(line.head + line.tail);
        ++m_nextToWrite;
    }
}

void CCallTrace::WriteLine(const QByteArray& line) {
    if (m_closed || !m_error.isEmpty()) return;
    const QByteArray text = line + '\n';
    auto* file = qobject_cast<QFileDevice*>(m_device.get());
    if (m_device->write(text) != text.size() || (file && !file->flush())) {
        m_error = m_device->errorString();
        if (m_error.isEmpty()) m_error = QStringLiteral("the line was not written whole");
    }
}

}  // namespace tavrik

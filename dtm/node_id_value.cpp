/*
 * Turns the integer texts of device files into numbers and works out the values that follow the
 * node id. The constructor of CNodeIdValue sorts its text once: without $NODEID it is kept as
 * written, with it the text is split at '+' and reduced to one number to add or to an error.
 * ForNode parses a plain text only when asked, so Error() stays empty even for a plain text that
 * is no number.
 */
#include "dtm/node_id_value.h"

#include <QStringList>

#include <algorithm>
#include <limits>

namespace tavrik {

namespace {

const QLatin1String kNodeId("$NODEID");
constexpr int kHighestNodeId = 127;

int DigitOf(QChar c) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) return c.unicode() - '0';
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f')) return c.unicode() - 'a' + 10;
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F')) return c.unicode() - 'A' + 10;
    // Higher than the bases used here, so the digit >= base test in ParseDeviceInteger also turns
    // away characters that are no digit.
    return 99;
}

bool IsNodeId(const QString& term) {
    return term.compare(kNodeId, Qt::CaseInsensitive) == 0;
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

std::optional<DeviceInteger> ParseDeviceInteger(const QString& written) {
    QString text = written.trimmed();
    DeviceInteger number;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        number.negative = text.startsWith(QLatin1Char('-'));
        text.remove(0, 1);
    }
    int base = 10;
    if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        number.hex = true;
        text.remove(0, 2);
    } else if (text.size() > 1 && text.startsWith(QLatin1Char('0'))) {
        // A lone "0" fails the size test above and stays decimal; stripping it would leave no
        // digit to read.
        base = 8;
        text.remove(0, 1);
    }
    if (text.isEmpty()) return std::nullopt;
    for (const QChar c : text) {
        const int digit = DigitOf(c);
        if (digit >= base) return std::nullopt;
        // Tested before multiplying, as the product would wrap silently. In decimal,
        // 1844674407370955161 may still take a 5, which gives the 64-bit maximum, but not a 6.
        if (number.magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / base)
            return std::nullopt;
        number.magnitude = number.magnitude * base + digit;
    }
    if (number.magnitude == 0) number.negative = false;
    return number;
}

CNodeIdValue::CNodeIdValue(const QString& written)
    : m_written(written), m_namesNodeId(written.contains(kNodeId, Qt::CaseInsensitive)) {
    if (!m_namesNodeId) return;
    QStringList terms = written.split(QLatin1Char('+'));
    for (QString& term : terms) term = term.trimmed();
    if (terms.contains(QString())) {
        m_error = QStringLiteral("a '+' without a term on each side");
        return;
    }
    // Counted before the number of terms, so that "$NODEID+$NODEID+1" is told about the repeated
    // node id.
    if (std::count_if(terms.cbegin(), terms.cend(), IsNodeId) > 1) {
        m_error = QStringLiteral("$NODEID added to itself: only a number may be added to it");
        return;
    }
    if (terms.size() > 2) {
        m_error = QStringLiteral("more than one number added to $NODEID");
        return;
    }
    for (const QString& term : terms) {
        if (IsNodeId(term)) continue;
        if (term.contains(kNodeId, Qt::CaseInsensitive)) {
            m_error =
                QStringLiteral("%1 is not $NODEID with a number added by '+'").arg(Quoted(term));
            return;
        }
        const std::optional<DeviceInteger> number = ParseDeviceInteger(term);
        if (!number) {
            m_error = QStringLiteral(
                          "%1 is no number (decimal, hexadecimal after 0x or octal after a "
                          "leading 0, at most 64 bits)")
                          .arg(Quoted(term));
            return;
        }
        if (term.startsWith(QLatin1Char('-')) || term.startsWith(QLatin1Char('+'))) {
            m_error = QStringLiteral("%1 has a sign: only a number without one is added to $NODEID")
                          .arg(Quoted(term));
            return;
        }
        // Leaves room for the highest node id, so the sum in ForNode cannot wrap on any node.
        if (number->magnitude > std::numeric_limits<std::uint64_t>::max() - kHighestNodeId) {
            m_error = QStringLiteral("%1 and a node id add up to more than 64 bits hold")
                          .arg(Quoted(term));
            return;
        }
        m_added = number->magnitude;
    }
}

std::optional<DeviceInteger> CNodeIdValue::ForNode(int nodeId) const {
    if (!m_namesNodeId) return ParseDeviceInteger(m_written);
    if (!m_error.isEmpty() || nodeId < 1 || nodeId > kHighestNodeId) return std::nullopt;
    // "$NODEID+0x180" on node 5 gives 384 + 5 = 389.
    return DeviceInteger{false, m_added + static_cast<std::uint64_t>(nodeId), false};
}

}  // namespace tavrik

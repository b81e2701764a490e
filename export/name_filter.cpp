/*
 * Sorts the patterns of a filter text into two lists, plain suffixes and regular expressions, and
 * tests names against them. The constructor fills the lists once; a name passes on its first hit,
 * with the suffixes tried before the costlier expressions.
 */
#include "export/name_filter.h"

namespace tavrik {

namespace {

bool HasWildcard(QStringView text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[')) return true;
    }
    return false;
}

// Whether `name` ends with `suffix` regardless of case, as QString::endsWith with
// Qt::CaseInsensitive answers it; ASCII is compared here, a byte at a time, for that is what
// the names of a big folder end with.
bool EndsWithIgnoringCase(const QString& name, const QString& suffix) {
    if (name.size() < suffix.size()) return false;
    const QChar* tail = name.constData() + (name.size() - suffix.size());
    const QChar* wanted = suffix.constData();
    for (qsizetype at = 0; at < suffix.size(); ++at) {
        char16_t left = tail[at].unicode();
        char16_t right = wanted[at].unicode();
        // One non-ASCII unit on either side hands the whole comparison to Qt; the units before it
        // have already matched, so starting over changes nothing.
        if (left >= 0x80 || right >= 0x80) return name.endsWith(suffix, Qt::CaseInsensitive);
        if (left >= u'A' && left <= u'Z') left = static_cast<char16_t>(left + (u'a' - u'A'));
        if (right >= u'A' && right <= u'Z') right = static_cast<char16_t>(right + (u'a' - u'A'));
        if (left != right) return false;
    }
    return true;
}

}  // namespace

CNameFilter::CNameFilter(const QString& patterns) {
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    // Skipping empty parts keeps both lists empty for a text such as " ; ", so that it lets every
    // name through.
    for (const QString& pattern : patterns.split(separators, Qt::SkipEmptyParts)) {
        // "*.eds" is kept as ".eds", and a lone "*" as an empty suffix, which every name ends
        // with; "*.e?s" and "data.eds" go on to the expressions.
        if (pattern.startsWith(QLatin1Char('*')) && !HasWildcard(QStringView(pattern).mid(1))) {
            m_suffixes << pattern.mid(1);
            continue;
        }
        // The converted expression is anchored at both ends: "a?.eds" takes "a1.eds" but not
        // "ba1.eds".
        m_expressions << QRegularExpression(
            QRegularExpression::wildcardToRegularExpression(pattern),
            QRegularExpression::CaseInsensitiveOption);
    }
}

bool CNameFilter::Matches(const QString& name) const {
    if (IsEmpty()) return true;
    for (const QString& suffix : m_suffixes) {
        if (EndsWithIgnoringCase(name, suffix)) return true;
    }
    for (const QRegularExpression& expression : m_expressions) {
        if (expression.match(name).hasMatch()) return true;
    }
    return false;
}

}  // namespace tavrik

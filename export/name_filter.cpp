#include "export/name_filter.h"

namespace tavrik {

namespace {

bool HasWildcard(QStringView text) {
    for (const QChar c : text) {
        if (c == QLatin1Char('*') || c == QLatin1Char('?') || c == QLatin1Char('[')) return true;
    }
    return false;
}

}  // namespace

CNameFilter::CNameFilter(const QString& patterns) {
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    for (const QString& pattern : patterns.split(separators, Qt::SkipEmptyParts)) {
        if (pattern.startsWith(QLatin1Char('*')) && !HasWildcard(QStringView(pattern).mid(1))) {
            m_suffixes << pattern.mid(1);
            continue;
        }
        m_expressions << QRegularExpression(
            QRegularExpression::wildcardToRegularExpression(pattern),
            QRegularExpression::CaseInsensitiveOption);
    }
}

bool CNameFilter::Matches(const QString& name) const {
    if (IsEmpty()) return true;
    for (const QString& suffix : m_suffixes) {
        if (name.endsWith(suffix, Qt::CaseInsensitive)) return true;
    }
    for (const QRegularExpression& expression : m_expressions) {
        if (expression.match(name).hasMatch()) return true;
    }
    return false;
}

}  // namespace tavrik

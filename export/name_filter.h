// The name filter of the file list: wildcard patterns separated by ';' or blanks, such as
// "*.eds", matched without regard to case. The usual "*.ext" patterns are matched as plain
// suffixes, so that filtering a folder of a hundred thousand names costs a few string
// comparisons each; other patterns go through a regular expression.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace tavrik {

class CNameFilter {
public:
    CNameFilter() = default;
    explicit CNameFilter(const QString& patterns);

    // True for every name when there is no pattern.
    bool Matches(const QString& name) const;
    bool IsEmpty() const { return m_suffixes.isEmpty() && m_expressions.isEmpty(); }

private:
    QStringList m_suffixes;
    QList<QRegularExpression> m_expressions;
};

}  // namespace tavrik

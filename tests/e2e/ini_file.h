// An INI file read as a configuration tool reads an EDS or DCF: sections of key=value
// lines, ';' comments. Whatever a strict reader would refuse is listed as a problem.
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace tavrik::testing {

class IniFile {
public:
    // Section and key names compare without case, as INI readers do.
    static IniFile Parse(const QByteArray& text);

    // Duplicate sections or keys, lines outside a section, lines that are no key=value.
    const QStringList& Problems() const { return m_problems; }
    // Section names as written, in file order.
    const QStringList& Sections() const { return m_order; }
    bool HasSection(const QString& section) const;
    bool HasKey(const QString& section, const QString& key) const;
    QString Value(const QString& section, const QString& key) const;

    // What keeps the file from being a well-formed EDS (or DCF, with `configuration`):
    // missing sections, objects in the lists without their section or the other way round,
    // sub-index sections that do not match SubNumber, a DCF variable without ParameterValue.
    QStringList DescriptionProblems(bool configuration) const;

private:
    QMap<QString, QMap<QString, QString>> m_sections;  // by lower-case names
    QStringList m_order;
    QStringList m_problems;
};

}  // namespace tavrik::testing

/*
 * Reads INI text into sections of key and value, then checks that the result is a consistent
 * CANopen device description. Section and key names are stored in lower case, which makes lookups
 * ignore case, while m_order keeps the section names as written and in file order for the checks
 * that walk over them. Faults in the text do not stop parsing; they are collected in m_problems.
 * DescriptionProblems reports only faults of content, so a caller interested in both has to look
 * at both lists.
 */
#include "tests/e2e/ini_file.h"

#include <QRegularExpression>
#include <QSet>

namespace tavrik::testing {

IniFile IniFile::Parse(const QByteArray& text) {
    IniFile ini;
    QString section;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        // Splitting at the line feed leaves the carriage return of a CRLF ending, which would hide
        // the closing bracket from the test below.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
        const QString where = QStringLiteral("line %1: ").arg(i + 1);
        // A semicolon starts a comment only in the first column; after a value it is part of the
        // value.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';'))) continue;
        if (line.startsWith(QLatin1Char('['))) {
            if (!line.endsWith(QLatin1Char(']'))) {
                ini.m_problems << where + QStringLiteral("unclosed section");
                continue;
            }
            section = line.mid(1, line.size() - 2);
            if (ini.m_sections.contains(section.toLower()))
                ini.m_problems << where + QStringLiteral("section %1 again").arg(section);
            // The bare lookup creates the entry, so a section without keys still counts as
            // present. For a repeated section it finds the existing entry, and the keys of both
            // are merged.
            ini.m_sections[section.toLower()];
            ini.m_order << section;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (section.isEmpty()) {
            ini.m_problems << where + QStringLiteral("outside any section");
            continue;
        }
        // Catches a missing equals sign (-1) as well as an empty key (0).
        if (equals <= 0) {
            ini.m_problems << where + QStringLiteral("no key=value: ") + line;
            continue;
        }
        const QString key = line.left(equals).trimmed().toLower();
        QMap<QString, QString>& values = ini.m_sections[section.toLower()];
        if (values.contains(key))
            ini.m_problems << where + QStringLiteral("key %1 again in [%2]").arg(key, section);
        // A repeated key is reported, but its last value wins. Only the first equals sign
        // separates, so "a=b=c" gives the value "b=c".
        values.insert(key, line.mid(equals + 1).trimmed());
    }
    return ini;
}

bool IniFile::HasSection(const QString& section) const {
    return m_sections.contains(section.toLower());
}

// A missing section reads as an empty map, so the answer is false and nothing is inserted.
bool IniFile::HasKey(const QString& section, const QString& key) const {
    return m_sections.value(section.toLower()).contains(key.toLower());
}

// Empty both for a missing key and for a key without a value; HasKey tells them apart.
QString IniFile::Value(const QString& section, const QString& key) const {
    return m_sections.value(section.toLower()).value(key.toLower());
}

// Works in two directions: from the object lists to the sections they name, then from the sections
// back to the lists. With configuration set, the file must also have the commissioning section and
// parameter values.
QStringList IniFile::DescriptionProblems(bool configuration) const {
    QStringList problems;
    QStringList required = {"FileInfo",         "DeviceInfo",      "DummyUsage",         "Comments",
                            "MandatoryObjects", "OptionalObjects", "ManufacturerObjects"};
    if (configuration) required << QStringLiteral("DeviceComissioning");
    for (const QString& section : required) {
        if (!HasSection(section)) problems << QStringLiteral("no [%1]").arg(section);
    }
    // Checks one section that describes a single value, be it a whole object or one sub-index.
    const auto variable = [&](const QString& section) {
        for (const char* key : {"ParameterName", "ObjectType", "DataType", "AccessType",
                                "DefaultValue", "PDOMapping"}) {
            if (!HasKey(section, QString::fromLatin1(key)))
                problems << QStringLiteral("[%1] has no %2").arg(section, QString::fromLatin1(key));
        }
        // ParameterValue must be present in a configuration and absent otherwise, so any
        // difference between the two flags is a problem.
        if (HasKey(section, "ParameterValue") != configuration) {
            problems << QStringLiteral("[%1] %2 ParameterValue")
                            .arg(section, configuration ? "lacks" : "has");
        }
    };

    // List entries must use upper-case digits, as in 0x100A. Section names may use either case and
    // are raised to upper case before they are compared with an entry.
    static const QRegularExpression kIndex(QStringLiteral("^0x([0-9A-F]{4})$"));
    static const QRegularExpression kSub(QStringLiteral("^([0-9A-F]{4})sub([0-9A-F]{1,2})$"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Shared by the three lists, so an object named in two different lists is also found as a
    // duplicate.
    QSet<QString> listed;
    for (const char* list : {"MandatoryObjects", "OptionalObjects", "ManufacturerObjects"}) {
        const QString name = QString::fromLatin1(list);
        bool ok = false;
        // A missing or unreadable count comes back as 0, and the loop over the entries is then
        // skipped. A count of 3 reads the keys 1, 2 and 3.
        const int count = Value(name, "SupportedObjects").toInt(&ok);
        if (!ok) problems << QStringLiteral("[%1] has no SupportedObjects").arg(name);
        for (int i = 1; i <= count; ++i) {
            const QRegularExpressionMatch match = kIndex.match(Value(name, QString::number(i)));
            if (!match.hasMatch()) {
                problems << QStringLiteral("[%1] entry %2 is no index").arg(name).arg(i);
                continue;
            }
            const QString section = match.captured(1);
            if (listed.contains(section)) problems << section + QStringLiteral(" listed twice");
            // Recorded before the section is looked up, so the set holds what the lists name,
            // whether or not it exists.
            listed.insert(section);
            if (!HasSection(section)) {
                problems << QStringLiteral("[%1] lists %2 without its section").arg(name, section);
                continue;
            }
            const QString type = Value(section, "ObjectType");
            // Compared as text: only this exact spelling is checked as a single value, and
            // anything else must have sub-index sections.
            if (type == QLatin1String("0x7")) {
                variable(section);
                continue;
            }
            const int subNumber = Value(section, "SubNumber").toInt(&ok);
            if (!ok) problems << section + QStringLiteral(" has no SubNumber");
            int subSections = 0;
            for (const QString& other : m_order) {
                const QRegularExpressionMatch sub = kSub.match(other);
                if (!sub.hasMatch() || sub.captured(1).toUpper() != section) continue;
                ++subSections;
                variable(other);
            }
            if (!HasSection(section + QStringLiteral("sub0")))
                problems << section + QStringLiteral(" has no sub-index 0");
            // SubNumber is the number of sections, not the highest sub-index: 1018sub0, 1018sub1
            // and 1018sub3 need a SubNumber of 3.
            if (subSections != subNumber) {
                problems << QStringLiteral("%1: SubNumber %2, %3 sub-index sections")
                                .arg(section)
                                .arg(subNumber)
                                .arg(subSections);
            }
        }
    }
    static const QRegularExpression kObjectSection(QStringLiteral("^([0-9A-F]{4})(sub.*)?$"),
                                                   QRegularExpression::CaseInsensitiveOption);
    // Needs the complete set from the loop above. A sub-index section is looked up by its object,
    // 1018sub1 as 1018, and names such as FileInfo do not match the pattern and are passed over.
    for (const QString& section : m_order) {
        const QRegularExpressionMatch match = kObjectSection.match(section);
        if (match.hasMatch() && !listed.contains(match.captured(1).toUpper()))
            problems << QStringLiteral("[%1] is in no object list").arg(section);
    }
    return problems;
}

}  // namespace tavrik::testing

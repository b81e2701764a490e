/*
 * Checks a device file against the rules of the EDS/DCF format and gives back a list of errors and
 * warnings, each with its line. One checker object reads the file twice over: through a dictionary
 * of its object sections, built once at the start, and through look-ups of sections and keys in
 * the file itself. The object lists are gone through before the objects, because they fill the set
 * that tells whether an object is listed. From an object the path leads to its sub-indices, then
 * to the keys of one variable, then to single values checked against the data type. Findings are
 * gathered in the order of the checks and sorted by line at the end, and the file is never
 * changed.
 */
#include "dtm/device_file_checker.h"

#include "dtm/device_file_description.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <map>
#include <set>

namespace tavrik {

using namespace device_format;

namespace {

// Compared without regard to case. The message in Variable spells this list out again, so a new
// access type has to be added in both places.
const char* const kAccessTypes[] = {"ro", "wo", "rw", "rwr", "rww", "const"};

// The order here is the order in which MissingKeys names the absent keys in its one warning.
const char* const kFileInfoKeys[] = {
    "FileName",         "FileVersion",      "FileRevision", "EDSVersion",
    "Description",      "CreationTime",     "CreationDate", "CreatedBy",
    "ModificationTime", "ModificationDate", "ModifiedBy",
};
// Only the presence of these keys is checked from this list; which of them must also be 0 or 1 is
// stated separately in kDeviceInfoFlags.
const char* const kDeviceInfoKeys[] = {
    "VendorName",         "ProductName",       "BaudRate_10",
    "BaudRate_20",        "BaudRate_50",       "BaudRate_125",
    "BaudRate_250",       "BaudRate_500",      "BaudRate_800",
    "BaudRate_1000",      "SimpleBootUpMaster", "SimpleBootUpSlave",
    "Granularity",        "DynamicChannelsSupported", "GroupMessaging",
    "NrOfRXPDO",          "NrOfTXPDO",         "LSS_Supported",
};
// The keys of [DeviceInfo] that answer yes (1) or no (0).
const char* const kDeviceInfoFlags[] = {
    "BaudRate_10",        "BaudRate_20",       "BaudRate_50",  "BaudRate_125",
    "BaudRate_250",       "BaudRate_500",      "BaudRate_800", "BaudRate_1000",
    "SimpleBootUpMaster", "SimpleBootUpSlave", "DynamicChannelsSupported",
    "GroupMessaging",     "LSS_Supported",
};

// Holds the state of one check: the findings and the listed objects only grow, so a second Run on
// the same object would report everything again.
class Checker {
public:
    // The file is kept by reference and must outlive the checker; the dictionary is built from it
    // here, before any check runs.
    explicit Checker(const CDeviceFile& file) : m_file(file), m_dictionary(file) {}

    // Runs every check and returns the findings sorted by line. No finding stops the run, so one
    // call reports what is wrong all over the file.
    QList<CDeviceFileFinding> Run() {
        // Without any object there is no dictionary to read; without one of these sections
        // its objects still are.
        if (m_dictionary.objects.empty())
            Error(0, QStringLiteral("it describes no object: there is no object section such as [1000]"));
        for (const char* section : {"FileInfo", "DeviceInfo", "MandatoryObjects"}) {
            if (!m_file.HasSection(QString::fromLatin1(section)))
                Warning(0, QStringLiteral("there is no section [%1]").arg(QLatin1String(section)));
        }
        MissingKeys(QStringLiteral("FileInfo"), kFileInfoKeys);
        MissingKeys(QStringLiteral("DeviceInfo"), kDeviceInfoKeys);
        for (const char* key : kDeviceInfoFlags) Flag(QStringLiteral("DeviceInfo"), key);
        // Must come before the loop over the objects: ObjectList fills m_listed, and with an empty
        // set every object would be reported as being in no list.
        for (const char* list : kObjectLists) ObjectList(QString::fromLatin1(list));
        for (const auto& [index, section] : m_dictionary.objects) {
            if (!m_listed.contains(index)) {
                Warning(m_file.SectionLine(section),
                        QStringLiteral("object %1 is in no object list").arg(SectionOf(index)));
            }
            Object(index, section);
        }
        // Object is called only for indices that have an object section, so sub-index sections
        // without one are met only here. They get this warning, one per section, and their keys
        // are not checked.
        for (const auto& [index, subs] : m_dictionary.subs) {
            if (m_dictionary.objects.count(index)) continue;
            for (const auto& [subIndex, section] : subs) {
                Warning(m_file.SectionLine(section),
                        QStringLiteral("[%1] has no object section [%2]")
                            .arg(section, SectionOf(index)));
            }
        }
        WrittenTwice();
        Modules();
        DummyUsage();
        Comments();
        Commissioning();
        // The checks go by topic and not by line, hence the sort. It is stable so that several
        // findings on one line stay in the order in which the checks made them.
        std::stable_sort(m_findings.begin(), m_findings.end(),
                         [](const CDeviceFileFinding& a, const CDeviceFileFinding& b) {
                             return a.line < b.line;
                         });
        return m_findings;
    }

private:
    void Error(int line, const QString& text) {
        m_findings.append({CDeviceFileFinding::Severity::Error, line, text});
    }
    void Warning(int line, const QString& text) {
        m_findings.append({CDeviceFileFinding::Severity::Warning, line, text});
    }

    // A count or code that `section` states under `key`, at most `most`: its text and line,
    // and the number when it is one. A section without the key is a `missing` finding on its
    // header, a text that is no such number a `bad` finding on its own line, "KEY=text is no
    // WHAT".
    struct StatedNumber {
        // Empty when the section lacks the key; then `line` stays 0 and `number` is empty as well.
        std::optional<QString> text;
        int line = 0;
        // Empty also when the text is there but does not read as a number up to the limit; that
        // finding has already been added, so callers need only stop.
        std::optional<std::uint64_t> number;
    };
    using Severity = CDeviceFileFinding::Severity;
    // Takes the two severities from the caller because the same fault weighs differently: a bad
    // SupportedObjects is a warning, since objects are read without the lists, while a bad
    // DataType or SubNumber is an error.
    StatedNumber Number(const QString& section, const QString& key, std::uint64_t most,
                        Severity missing, Severity bad, const QString& what) {
        StatedNumber stated;
        stated.text = m_file.Value(section, key);
        if (!stated.text) {
            m_findings.append({missing, m_file.SectionLine(section),
                               QStringLiteral("[%1] has no %2").arg(section, key)});
            return stated;
        }
        stated.line = m_file.EntryLine(section, key);
        stated.number = ParseUnsigned(*stated.text, most);
        if (!stated.number) {
            m_findings.append({bad, stated.line,
                               QStringLiteral("%1=%2 is no %3").arg(key, *stated.text, what)});
        }
        return stated;
    }

    // The array length N is deduced from the argument, so key lists of different lengths can be
    // passed without a count or an end mark.
    template <std::size_t N>
    void MissingKeys(const QString& section, const char* const (&keys)[N]) {
        // Run has already warned about the missing section, and naming all its keys as well would
        // only repeat that.
        if (!m_file.HasSection(section)) return;
        // One warning for the section, naming every key it lacks.
        QStringList missing;
        for (const char* key : keys) {
            // EntryLine gives 0 only when there is no such entry, so a key with an empty value
            // counts as present.
            if (m_file.EntryLine(section, QString::fromLatin1(key)) == 0)
                missing << QString::fromLatin1(key);
        }
        if (missing.isEmpty()) return;
        // The last name is taken off first so that the rest can be joined with commas: lacking A,
        // B and C reads "A, B or C", and lacking only A leaves the list empty and reads "A".
        const QString last = missing.takeLast();
        Warning(m_file.SectionLine(section),
                QStringLiteral("[%1] has no %2").arg(section, missing.isEmpty() ? last
                                                              : missing.join(QStringLiteral(", ")) +
                                                                    QStringLiteral(" or ") + last));
    }

    // A key that, when present, is 0 or 1.
    void Flag(const QString& section, const char* key) {
        const QString name = QString::fromLatin1(key);
        const auto value = m_file.Value(section, name);
        // What is tested is whether a number was read, not its value: 0 is a valid answer and
        // passes just as 1 does. An absent key passes too.
        if (!value || ParseUnsigned(*value, 1)) return;
        Warning(m_file.EntryLine(section, name),
                QStringLiteral("%1=%2 must be 0 or 1").arg(name, *value));
    }

    // Checks one object list in two passes: the keys 1 to SupportedObjects, which must be there
    // and name objects, then the entries numbered beyond that count. Each valid index goes into
    // m_listed for the later check in Run.
    void ObjectList(const QString& list) {
        if (!m_file.HasSection(list)) return;
        // The objects are read from their sections whatever a list says of them.
        const StatedNumber supported =
            Number(list, QStringLiteral("SupportedObjects"), 0xFFFF, Severity::Warning,
                   Severity::Warning, QStringLiteral("number of objects (0 to 65535)"));
        // Without a count there is no range to go through, so nothing of this list reaches
        // m_listed, and its objects are reported as unlisted unless another list names them.
        if (!supported.number) return;
        const std::optional<QString>& countText = supported.text;
        const int countLine = supported.line;
        const std::optional<std::uint64_t>& count = supported.number;
        QString firstMissing;
        std::uint64_t missing = 0;
        // The count is at most 65535, which bounds this loop whatever the file states.
        for (std::uint64_t i = 1; i <= *count; ++i) {
            const QString key = QString::number(i);
            const auto value = m_file.Value(list, key);
            if (!value) {
                // Only the first gap is remembered by its key, the others are counted. With
                // SupportedObjects=5 and only the entries 1 and 2, firstMissing is 3 and missing
                // ends at 3, so the warning says "no entry 3 and 2 more are missing".
                if (missing++ == 0) firstMissing = key;
                continue;
            }
            const int line = m_file.EntryLine(list, key);
            const auto index = ParseUnsigned(*value, 0xFFFF);
            if (!index || *index == 0) {
                Warning(line, QStringLiteral("%1=%2 is no object index").arg(key, *value));
                continue;
            }
            // Nothing is lost in the cast, as ParseUnsigned was given 0xFFFF as its limit.
            const auto object = static_cast<std::uint16_t>(*index);
            // The set is shared by all the lists, so an object named in two different lists is
            // reported here just like one named twice in the same list.
            if (m_listed.contains(object)) {
                Warning(line, QStringLiteral("object %1 is listed twice").arg(SectionOf(object)));
            }
            // Put in even when the object has no section; a later entry for the same index is then
            // still recognised as a repeat.
            m_listed.insert(object);
            if (!m_dictionary.objects.count(object)) {
                Warning(line, QStringLiteral("%1=%2 names an object without a section [%3]")
                                  .arg(key, *value, SectionOf(object)));
            }
        }
        // Once for the list, however many are missing.
        if (missing == 1) {
            Warning(countLine, QStringLiteral("[%1] has SupportedObjects=%2 but no entry %3")
                                   .arg(list, *countText, firstMissing));
        } else if (missing > 1) {
            Warning(countLine, QStringLiteral("[%1] has SupportedObjects=%2 but no entry %3 "
                                              "and %4 more are missing")
                                   .arg(list, *countText, firstMissing)
                                   .arg(missing - 1));
        }
        for (const CDeviceFile::Entry& entry : m_file.Entries(list)) {
            const auto number = ParseUnsigned(entry.key, 0xFFFF);
            // Comparing the number written back with the key lets through only plain decimal keys
            // such as 12, the form the loop above looks up; 012 is not taken for an entry of the
            // list. With SupportedObjects=3, an entry 4=0x1018 is reported.
            if (number && *number > *count && QString::number(*number) == entry.key) {
                Warning(entry.line, QStringLiteral("%1=%2 is beyond SupportedObjects=%3")
                                        .arg(entry.key, entry.value, *countText));
            }
        }
    }

    // The object type the section states (absent: VAR), or nullopt after an error.
    std::optional<std::uint8_t> ObjectType(const QString& section) {
        const auto text = m_file.Value(section, QStringLiteral("ObjectType"));
        if (!text) return DictionaryObject::kVar;
        const auto code = ParseUnsigned(*text, 0xFF);
        // Any other code is an error even if it fits a byte, because the type decides whether the
        // object is read as one variable or as a set of sub-indices.
        if (!code || (*code != kNull && *code != kDomain && *code != kDefType &&
                      *code != kDefStruct && *code != DictionaryObject::kVar &&
                      *code != DictionaryObject::kArray && *code != DictionaryObject::kRecord)) {
            Error(m_file.EntryLine(section, QStringLiteral("ObjectType")),
                  QStringLiteral("ObjectType=%1 is no object type").arg(*text));
            return std::nullopt;
        }
        return static_cast<std::uint8_t>(*code);
    }

    // Checks one object section and chooses between three forms: a single variable, a compact
    // object whose own keys describe its sub-indices, and an object with a section for each
    // sub-index.
    void Object(std::uint16_t index, const QString& section) {
        const int header = m_file.SectionLine(section);
        if (!m_file.Value(section, QStringLiteral("ParameterName")))
            Warning(header, QStringLiteral("[%1] has no ParameterName").arg(section));
        const auto type = ObjectType(section);
        // After a type error the form of the object is unknown, and an object of type kNull is not
        // checked for the keys of a variable.
        if (!type || *type == kNull) return;
        const auto subsIt = m_dictionary.subs.find(index);
        const std::size_t subCount = subsIt == m_dictionary.subs.end() ? 0 : subsIt->second.size();
        const auto compactText = m_file.Value(section, QStringLiteral("CompactSubObj"));
        // Stays 0 both when CompactSubObj is absent and when it is written as 0; either way the
        // object is then checked by its sub-index sections.
        std::uint64_t compact = 0;
        if (compactText) {
            const auto number = ParseUnsigned(*compactText, 0xFE);
            if (!number) {
                Error(m_file.EntryLine(section, QStringLiteral("CompactSubObj")),
                      QStringLiteral("CompactSubObj=%1 is no number of sub-indices (0 to 254)")
                          .arg(*compactText));
                // Without a readable number it is open whether the object is compact, and going on
                // could add findings that only follow from this one.
                return;
            }
            compact = *number;
        }
        if (!HasSubIndices(*type)) {
            if (subCount > 0) {
                Warning(header,
                        QStringLiteral("[%1] is no ARRAY or RECORD but has sub-index sections")
                            .arg(section));
            }
            // The keys of the variable stand in the object's own section, so that section is
            // checked as one. Stray sub-index sections got the warning above and are not looked
            // into.
            Variable(section);
            return;
        }
        if (compact > 0) {
            if (subCount > 0) {
                Warning(header, QStringLiteral("[%1] has CompactSubObj and sub-index sections")
                                    .arg(section));
            }
            // A compact object states type, access and limits once for all its sub-indices in its
            // own section; names and values that differ stand in two tables of their own.
            Variable(section);
            CompactTable(m_dictionary.names, index, compact);
            CompactTable(m_dictionary.values, index, compact);
            return;
        }
        // A missing SubNumber is a warning and an unreadable one an error, both added by Number. A
        // readable one is compared with the sections found: SubNumber=3 with sections for only two
        // sub-indices is reported.
        if (const StatedNumber subNumber =
                Number(section, QStringLiteral("SubNumber"), 0xFF, Severity::Warning,
                       Severity::Error, QStringLiteral("number of sub-indices (0 to 255)"));
            subNumber.number && *subNumber.number != subCount) {
            Warning(subNumber.line, QStringLiteral("SubNumber=%1 but there are %2 sub-index sections")
                                        .arg(*subNumber.text)
                                        .arg(subCount));
        }
        // The iterator is used just below, so an object without any sub-index section has to end
        // here.
        if (subsIt == m_dictionary.subs.end()) return;
        for (const auto& [subIndex, subSection] : subsIt->second) {
            if (!m_file.Value(subSection, QStringLiteral("ParameterName"))) {
                Warning(m_file.SectionLine(subSection),
                        QStringLiteral("[%1] has no ParameterName").arg(subSection));
            }
            const auto subType = ObjectType(subSection);
            // An absent ObjectType counts as VAR, so whenever this test holds the key is there,
            // and the value used in the message below can be taken without a test.
            if (subType && *subType != DictionaryObject::kVar && *subType != kDomain) {
                Error(m_file.EntryLine(subSection, QStringLiteral("ObjectType")),
                      QStringLiteral("a sub-index is a VAR, not ObjectType=%1")
                          .arg(*m_file.Value(subSection, QStringLiteral("ObjectType"))));
            }
            // Done even after an error in the type, so that the remaining keys of the sub-index
            // are checked in the same run.
            Variable(subSection);
        }
    }

    // [xxxxName] or [xxxxValue] of a compact object: NrOfEntries and one entry per sub-index.
    void CompactTable(const std::map<std::uint16_t, QString>& tables, std::uint16_t index,
                      std::uint64_t compact) {
        const auto it = tables.find(index);
        // The tables are optional: a compact object without them gets no finding.
        if (it == tables.end()) return;
        const QString& section = it->second;
        const QString countKey = QStringLiteral("NrOfEntries");
        const auto count = m_file.Value(section, countKey);
        int entries = 0;
        for (const CDeviceFile::Entry& entry : m_file.Entries(section)) {
            // The count stands among the entries it counts, so it is left out here, in whatever
            // case it is written.
            if (entry.key.compare(countKey, Qt::CaseInsensitive) == 0) continue;
            // Counted before the key is checked, because NrOfEntries is compared with the entries
            // as written. For CompactSubObj=4 a key 5 gets a warning and still counts.
            ++entries;
            const auto subIndex = ParseUnsigned(entry.key, 0xFE);
            if (!subIndex || *subIndex == 0 || *subIndex > compact) {
                Warning(entry.line, QStringLiteral("%1 is no sub-index of the compact object "
                                                   "(1 to %2)")
                                        .arg(entry.key)
                                        .arg(compact));
            }
        }
        if (!count) {
            Warning(m_file.SectionLine(section),
                    QStringLiteral("[%1] has no NrOfEntries").arg(section));
        } else if (ParseUnsigned(*count, 0xFE) != std::optional<std::uint64_t>(entries)) {
            Warning(m_file.EntryLine(section, countKey),
                    QStringLiteral("NrOfEntries=%1 but there are %2 entries")
                        .arg(*count)
                        .arg(entries));
        }
    }

    // A type is known when it is a standard one, or when its code lies in the definable range and
    // the file has an object section under that index.
    bool KnownType(std::uint16_t code) const {
        if (FindType(code)) return true;
        return code >= 0x0001 && code <= kLastDefinableType && m_dictionary.objects.count(code);
    }

    // The keys of one variable: an object of type VAR or one sub-index.
    void Variable(const QString& section) {
        const int header = m_file.SectionLine(section);
        const StatedNumber dataType =
            Number(section, QStringLiteral("DataType"), 0xFFFF, Severity::Error, Severity::Error,
                   QStringLiteral("data type number"));
        // Stays null when DataType is missing, unreadable or unknown, and also for a type the file
        // itself defines, for which FindType has no range to check values against.
        const TypeInfo* type = nullptr;
        if (dataType.number) {
            const auto code = static_cast<std::uint16_t>(*dataType.number);
            if (!KnownType(code)) {
                Warning(dataType.line, QStringLiteral("DataType=%1 is no standard data type and "
                                                      "the file does not define it")
                                           .arg(*dataType.text));
            } else {
                type = FindType(code);
            }
        }
        const auto access = m_file.Value(section, QStringLiteral("AccessType"));
        if (!access) {
            Error(header, QStringLiteral("[%1] has no AccessType").arg(section));
        } else if (std::none_of(std::begin(kAccessTypes), std::end(kAccessTypes),
                                [&](const char* known) {
                                    // The array and this test go together: none_of holds only when
                                    // the text matches no known access type, case aside.
                                    return access->compare(QLatin1String(known),
                                                           Qt::CaseInsensitive) == 0;
                                })) {
            Error(m_file.EntryLine(section, QStringLiteral("AccessType")),
                  QStringLiteral("AccessType=%1 is none of ro, wo, rw, rwr, rww, const")
                      .arg(*access));
        }
        if (!m_file.Value(section, QStringLiteral("PDOMapping")))
            Warning(header, QStringLiteral("[%1] has no PDOMapping").arg(section));
        else
            Flag(section, "PDOMapping");
        // The checks below need the type's kind and range; those above do not and have already
        // been made.
        if (!type) return;
        // Each stays empty unless its key holds a plain integer within the type's range. Reals,
        // values with $NODEID and values already reported therefore take no part in the
        // comparisons below.
        std::optional<Integer> low, high, def;
        Value(section, "LowLimit", *type, &low);
        Value(section, "HighLimit", *type, &high);
        Value(section, "DefaultValue", *type, &def);
        // Checked against the type only: with nullptr its number is not kept, and it is not
        // compared with the limits.
        Value(section, "ParameterValue", *type, nullptr);
        // Equal limits are allowed, as the comparison is strict: LowLimit=5 with HighLimit=5
        // passes, HighLimit=4 does not.
        if (low && high && Less(*high, *low)) {
            Warning(m_file.EntryLine(section, QStringLiteral("HighLimit")),
                    QStringLiteral("HighLimit is below LowLimit"));
        }
        // Each limit counts on its own, so a missing one leaves that side open: LowLimit=1 without
        // a HighLimit still reports DefaultValue=0.
        if (def && ((low && Less(*def, *low)) || (high && Less(*high, *def)))) {
            Warning(m_file.EntryLine(section, QStringLiteral("DefaultValue")),
                    QStringLiteral("DefaultValue is outside LowLimit to HighLimit"));
        }
    }

    // A value of the variable's type: a plain number within the type's range; one with
    // $NODEID within it for every node id. `plain` receives a plain integer's value.
    void Value(const QString& section, const char* key, const TypeInfo& type,
               std::optional<Integer>* plain) {
        const QString name = QString::fromLatin1(key);
        const auto text = m_file.Value(section, name);
        // An empty value counts as not stated, and for a type of kind Other nothing is checked.
        if (!text || text->isEmpty() || type.kind == TypeKind::Other) return;
        const int line = m_file.EntryLine(section, name);
        const auto outside = [&](const QString& what) {
            Error(line, QStringLiteral("%1=%2 %3 of %4 (%5)")
                            .arg(name, *text, what, QLatin1String(type.name), RangeText(type)));
        };
        if (type.kind == TypeKind::Real) {
            bool ok = false;
            (void)text->toDouble(&ok);
            if (!ok && !ParseInteger(*text)) {
                Error(line, QStringLiteral("%1=%2 is no number of %3")
                                .arg(name, *text, QLatin1String(type.name)));
            }
            return;
        }
        // Has to come before the plain number: a text that names $NODEID has no single value, only
        // one for each node id.
        if (const CNodeIdValue withNode(*text); withNode.NamesNodeId()) {
            // Looked at before the loop, which uses the result of ForNode without a test.
            if (!withNode.Error().isEmpty()) {
                Error(line, QStringLiteral("%1=%2: %3").arg(name, *text, withNode.Error()));
                return;
            }
            // Tries all node ids from 1 to 127 and reports the first that fails. For an UNSIGNED8
            // with $NODEID+0x90, node 111 gives 255 and fits, node 112 gives 256, so the message
            // names 112.
            for (int node = 1; node <= 127; ++node) {
                if (!InType(*withNode.ForNode(node), type)) {
                    outside(QStringLiteral("is for node id %1 outside the range").arg(node));
                    return;
                }
            }
            return;
        }
        const auto number = ParseInteger(*text);
        if (!number) {
            Error(line, QStringLiteral("%1=%2 is no number of %3")
                            .arg(name, *text, QLatin1String(type.name)));
            return;
        }
        const auto value = InType(*number, type);
        if (!value) {
            outside(QStringLiteral("is outside the range"));
            return;
        }
        // Set only here, after every check has passed, so a caller that finds a number may compare
        // it without testing it again.
        if (plain) *plain = value;
    }

    // A section or a key written twice: look-ups see the first, so the second is lost.
    void WrittenTwice() {
        QSet<QString> sections;
        // The keys of the section so far: looked through while they are few.
        std::vector<QString> keys;
        QSet<QString> manyKeys;
        // Tells whether the key came before in this section and remembers it if not. On reaching
        // 32 keys the vector is copied into the set; it stays at that size, so each later key of
        // the section goes to the set.
        const auto seen = [&](const QString& folded) {
            if (keys.size() < kScannedKeys) {
                if (std::find(keys.begin(), keys.end(), folded) != keys.end()) return true;
                keys.push_back(folded);
                if (keys.size() == kScannedKeys) manyKeys = QSet<QString>(keys.begin(), keys.end());
                return false;
            }
            return Contains(&manyKeys, folded);
        };
        QString section;
        m_file.ForEachLine([&](int number, const CDeviceFile::Line& line) {
            if (line.kind == CDeviceFile::LineKind::Section) {
                section = line.name;
                // Keys are compared within one section only. Both stores must be emptied at each
                // header, since a full vector would send the next section's keys straight to the
                // set.
                keys.clear();
                manyKeys.clear();
                // The test also records the name, so a section written three times is reported at
                // its second and its third header.
                if (Contains(&sections, line.folded)) {
                    Warning(number, QStringLiteral("[%1] is written twice; what the second holds "
                                                   "is not read")
                                        .arg(line.name));
                }
                // Warned about because Commissioning looks up only the spelling with one m, so
                // values under this header would go unnoticed.
                if (line.name.compare(QLatin1String("DeviceCommissioning"), Qt::CaseInsensitive) ==
                    0) {
                    Warning(number, QStringLiteral("[%1] is not read: the format spells it "
                                                   "[DeviceComissioning]")
                                        .arg(line.name));
                }
            } else if (line.kind == CDeviceFile::LineKind::Entry && seen(line.folded)) {
                Warning(number, QStringLiteral("%1 is written twice in [%2]; the first counts")
                                    .arg(line.name, section));
            }
        });
    }

    // Up to this many keys, comparing them one by one avoids building a hash set for each small
    // section.
    static constexpr std::size_t kScannedKeys = 32;

    // Whether the set held the folded name before; it does afterwards.
    static bool Contains(QSet<QString>* names, const QString& folded) {
        if (names->contains(folded)) return true;
        names->insert(folded);
        return false;
    }

    void DummyUsage() {
        static const QRegularExpression kDummy(QStringLiteral("^Dummy([0-9A-Fa-f]{4})$"));
        const QString section = QStringLiteral("DummyUsage");
        for (const CDeviceFile::Entry& entry : m_file.Entries(section)) {
            const auto match = kDummy.match(entry.key);
            // The match is tested first, as the digits exist only then; four hexadecimal digits
            // fit 16 bits, so the cast loses nothing.
            if (!match.hasMatch() || !KnownType(std::uint16_t(match.captured(1).toUInt(nullptr, 16)))) {
                Warning(entry.line,
                        QStringLiteral("%1 is no DummyNNNN of a data type").arg(entry.key));
            } else if (!ParseUnsigned(entry.value, 1)) {
                Warning(entry.line,
                        QStringLiteral("%1=%2 must be 0 or 1").arg(entry.key, entry.value));
            }
        }
    }

    // A modular device's lists: [SupportedModules] counts the modules that have sections, and
    // each object a module's list names has its section.
    void Modules() {
        // A set, because one module usually has several sections and must count once when compared
        // with NrOfEntries.
        std::set<int> modules;
        std::map<int, QString> fixedLists, extendLists;
        QSet<QString> sections;
        for (const QString& section : m_file.SectionNames()) {
            const ModuleSectionName name = ParseModuleSectionName(section);
            if (name.kind == ModuleSectionName::None) continue;
            modules.insert(name.module);
            sections.insert(section.toCaseFolded());
            // emplace keeps the first list of a module, in line with the look-ups, which see the
            // first section of a name.
            if (name.kind == ModuleSectionName::FixedList) fixedLists.emplace(name.module, section);
            if (name.kind == ModuleSectionName::SubExtendList) extendLists.emplace(name.module, section);
        }
        const QString supported = QStringLiteral("SupportedModules");
        if (const auto count = m_file.Value(supported, QStringLiteral("NrOfEntries"))) {
            // An NrOfEntries that does not read compares as empty and is reported here too, with
            // its text as written.
            if (ParseUnsigned(*count, 0xFFFF) != std::optional<std::uint64_t>(modules.size())) {
                Warning(m_file.EntryLine(supported, QStringLiteral("NrOfEntries")),
                        QStringLiteral("NrOfEntries=%1 but there are sections of %2 modules")
                            .arg(*count)
                            .arg(modules.size()));
            }
        } else if (!modules.empty()) {
            // When the section itself is missing, SectionLine gives 0 and the warning stands for
            // the whole file; otherwise it points at the header.
            Warning(m_file.SectionLine(supported),
                    m_file.HasSection(supported)
                        ? QStringLiteral("[SupportedModules] has no NrOfEntries")
                        : QStringLiteral("there are sections of %1 modules but no [SupportedModules]")
                              .arg(modules.size()));
        }
        const auto named = [&](const std::map<int, QString>& lists, const char* kind) {
            for (const auto& [module, list] : lists) {
                for (const CDeviceFile::Entry& entry : m_file.Entries(list)) {
                    // The count itself and values that are no index are passed over without a
                    // finding; only entries that name an object are followed up.
                    const auto index = ParseUnsigned(entry.value, 0xFFFF);
                    if (entry.key.compare(QLatin1String("NrOfEntries"), Qt::CaseInsensitive) == 0 || !index)
                        continue;
                    // Builds the name the object's section should have from the module, the kind
                    // and the index, so an entry of module 1's fixed list is looked for under a
                    // name beginning with M1Fixed. Both sides are folded before they are compared.
                    const QString section =
                        QStringLiteral("M%1%2%3").arg(module).arg(QLatin1String(kind), SectionOf(std::uint16_t(*index)));
                    if (!sections.contains(section.toCaseFolded())) {
                        Warning(entry.line, QStringLiteral("%1=%2 names an object without a section [%3]")
                                                .arg(entry.key, entry.value, section));
                    }
                }
            }
        };
        named(fixedLists, "Fixed");
        named(extendLists, "SubExt");
    }

    void Comments() {
        const QString section = QStringLiteral("Comments");
        if (!m_file.HasSection(section)) return;
        const auto lines = m_file.Value(section, QStringLiteral("Lines"));
        if (!lines) {
            Warning(m_file.SectionLine(section), QStringLiteral("[Comments] has no Lines"));
            return;
        }
        const auto count = ParseUnsigned(*lines, 0xFFFF);
        if (!count) {
            Warning(m_file.EntryLine(section, QStringLiteral("Lines")),
                    QStringLiteral("Lines=%1 is no number of lines (0 to 65535)").arg(*lines));
            return;
        }
        // Looks for Line1 up to the stated count. Unlike in the object lists, each missing line
        // gets a warning of its own, placed on the section's header.
        for (std::uint64_t i = 1; i <= *count; ++i) {
            if (!m_file.Value(section, QStringLiteral("Line%1").arg(i))) {
                Warning(m_file.SectionLine(section),
                        QStringLiteral("[Comments] has Lines=%1 but no Line%2").arg(*lines).arg(i));
            }
        }
    }

    void Commissioning() {
        const QString section = QStringLiteral("DeviceComissioning");
        const auto node = m_file.Value(section, QStringLiteral("NodeID"));
        // An empty NodeID or Baudrate counts as not set yet and passes; without the section, the
        // look-ups find nothing and there is no finding at all.
        if (node && !node->isEmpty()) {
            const auto id = ParseUnsigned(*node, 127);
            if (!id || *id == 0) {
                Error(m_file.EntryLine(section, QStringLiteral("NodeID")),
                      QStringLiteral("NodeID=%1 is no node id (1 to 127)").arg(*node));
            }
        }
        const auto rate = m_file.Value(section, QStringLiteral("Baudrate"));
        if (rate && !rate->isEmpty()) {
            const auto kbits = ParseUnsigned(*rate, 1000);
            // The limit of 1000 given to ParseUnsigned keeps the cast to int exact; within it only
            // the standard rates pass, so a number such as 300 is reported.
            if (!kbits || !CDeviceDescription::StandardBaudRates().contains(int(*kbits))) {
                Warning(m_file.EntryLine(section, QStringLiteral("Baudrate")),
                        QStringLiteral("Baudrate=%1 is no CANopen bit rate (kbit/s)").arg(*rate));
            }
        }
        Flag(section, "CANopenManager");
    }

    const CDeviceFile& m_file;
    Dictionary m_dictionary;
    // The objects named by any of the lists, with or without a section; filled by ObjectList and
    // read by Run.
    QSet<std::uint16_t> m_listed;
    QList<CDeviceFileFinding> m_findings;
};

}  // namespace

// Each call builds a checker of its own, so nothing carries over from one file to the next.
QList<CDeviceFileFinding> CheckDeviceDescription(const CDeviceFile& file) {
    return Checker(file).Run();
}

QString DeviceFileFindingMessage(const QString& file, const CDeviceFileFinding& finding) {
    const QString level = finding.severity == CDeviceFileFinding::Severity::Error
                              ? QStringLiteral("error")
                              : QStringLiteral("warning");
    // Borrows the message form of a read error, so findings and read errors look alike: "FILE:12:
    // warning: text", or without the number when the line is 0.
    return CDeviceFileError{file, finding.line, QStringLiteral("%1: %2").arg(level, finding.text)}
        .Message();
}

}  // namespace tavrik

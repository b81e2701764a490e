// The device description a device file states, and the one reading of the format's numbers,
// data types and section names that the description, its rules (dtm/device_file_checker.h),
// the layout and the exports share.
#pragma once

#include "dtm/device_description.h"
#include "dtm/device_file.h"
#include "dtm/device_file_checker.h"
#include "dtm/node_id_value.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>

namespace tavrik {

// As many as a layout description builds controls.
inline constexpr int kMostImpliedSubIndices = 10000;

// The device the file describes, put into `description` (which is replaced whole on
// success): identity, bit rates, the objects of the three lists with their sub-indices
// (those of a compact object as well), values as written ("$NODEID+0x180" stays text), and
// for a DCF the node id, bit rate and configured values; the modules of a modular device, each
// with the sections it has ([MnModuleInfo], [MnFixedxxxx], [MnSubExtxxxx], [MnComments]). The sub-indices that compact objects
// state once are made up to kMostImpliedSubIndices in all, in the order of the objects: a
// file of a few bytes an object may imply 254 each, and the description would grow with
// those rather than with the file; `leftOut` then says how many were not. Every object section
// is read, whether an object list names it or not. False, with the first error that
// CheckDeviceDescription finds as "FILE:LINE: text", and `description` unchanged, when the
// dictionary cannot be read; else `warnings`, when given, receives the rules the file breaks
// that the reading worked around, in the order of their lines.
bool ToDescription(const CDeviceFile& file, CDeviceDescription* description, QString* error,
                   QList<CDeviceFileFinding>* warnings = nullptr);
// The same for a file whose findings are known to hold no error: the check is not run again.
// The objects are read in ranges on `threads` threads at once (by the file's size for 0, this
// one alone for 1); the description is the same.
void ToCheckedDescription(const CDeviceFile& file, CDeviceDescription* description,
                          int threads = 0);
// What [FileInfo], [DeviceInfo] and [DeviceComissioning] say of the device (its identity, bit
// rates and commissioning), put into `description` over what it holds; the rest stays.
void ReadDeviceIdentity(const CDeviceFile& file, CDeviceDescription* description);

// The range of an integer data type (BOOLEAN among them), as decimal text; none for others.
struct IntegerTypeRange {
    QString minimum;
    QString maximum;
    bool isSigned = false;
    int bits = 0;
};
std::optional<IntegerTypeRange> IntegerRangeOfType(std::uint16_t dataType);
// A number as a device file writes it ("10", "-5", "0x1F", "017" octal) within the integer
// data type's range, as decimal text; a hexadecimal number of a signed type is its bit
// pattern. None for anything else ("$NODEID+0x180", an empty value, a number out of range).
std::optional<QString> DecimalInType(const QString& written, std::uint16_t dataType);
// The same for a number already read (a $NODEID value worked out for a node).
std::optional<QString> DecimalInType(const DeviceInteger& number, std::uint16_t dataType);
// What the name of a section of a modular device's module says: "M2ModuleInfo",
// "M2Comments", the lists "M2FixedObjects" and "M2SubExtends", an object the module adds
// ("M2Fixed6000", "M2Fixed6000sub1") or one whose sub-indices it extends ("M2SubExt6100").
// The number of a module is 1 to 99999.
struct ModuleSectionName {
    enum Kind { None, Info, Comments, FixedList, SubExtendList, Fixed, FixedSub, SubExtend };
    Kind kind = None;
    int module = 0;
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
};
ModuleSectionName ParseModuleSectionName(const QString& name);
// Whether a section holds what only a DCF configures of a compact object: the values of its
// sub-indices ("2001Value") or their denotations ("2001Denotation").
bool IsCompactConfigurationSectionName(const QString& name);
// The sub-indices that the ARRAY or RECORD of an object section states once (CompactSubObj,
// 1 to 254); 0 for any other section.
int CompactSubIndices(const CDeviceFile& file, const QString& section);

// How the format writes numbers, data types and the names of object sections, read alike by
// the rules and the description.
namespace device_format {

// An integer as the format writes it (dtm/node_id_value.h): the one reading of numbers.
using Integer = DeviceInteger;

std::optional<Integer> ParseInteger(const QString& written);
// A number from 0 to `max`; none for anything else.
std::optional<std::uint64_t> ParseUnsigned(const QString& text, std::uint64_t max);

enum class TypeKind { Boolean, Signed, Unsigned, Real, Other };

struct TypeInfo {
    std::uint16_t code;
    const char* name;
    TypeKind kind;
    int bits;
};

// The standard data type of that code, none for another.
const TypeInfo* FindType(std::uint16_t code);

// Data types a file may define itself, as DEFTYPE or DEFSTRUCT objects at their index.
inline constexpr std::uint16_t kLastDefinableType = 0x025F;

// The largest unsigned number of `bits` bits.
std::uint64_t MaxOf(int bits);
// The number as the signed value it stands for in `type`; nullopt when it is outside the
// type's range. A hexadecimal number of a signed type is its bit pattern (0xFF is -1 for
// INTEGER8).
std::optional<Integer> InType(const Integer& number, const TypeInfo& type);
bool Less(const Integer& a, const Integer& b);
// "-128 to 127", "0 to 255": the range of an integer type in words.
QString RangeText(const TypeInfo& type);

struct ObjectName {
    enum Kind { None, Object, Sub, Names, Values, Denotations };
    Kind kind = None;
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
};

// What a section's name says: an object ("1018"), a sub-index ("1018sub2"), or the names,
// values or denotations of a compact object's sub-indices ("2001Name").
ObjectName ParseObjectName(const QString& name);
// The name of an object's section, "1A00".
QString SectionOf(std::uint16_t index);

// The three lists of an EDS that name the objects, and the object types it writes besides
// VAR, ARRAY and RECORD.
inline constexpr const char* kObjectLists[] = {"MandatoryObjects", "OptionalObjects", "ManufacturerObjects"};

inline constexpr std::uint8_t kNull = 0x0;
inline constexpr std::uint8_t kDomain = 0x2;
inline constexpr std::uint8_t kDefType = 0x5;
inline constexpr std::uint8_t kDefStruct = 0x6;

// ARRAY, RECORD and DEFSTRUCT hold sub-indices.
bool HasSubIndices(std::uint8_t objectType);

// What the rules need to know of the file, gathered in one pass over its sections.
struct Dictionary {
    // Object sections by index, and the sub-index sections of each index.
    std::map<std::uint16_t, QString> objects;
    std::map<std::uint16_t, std::map<std::uint8_t, QString>> subs;
    std::map<std::uint16_t, QString> names;
    std::map<std::uint16_t, QString> values;

    explicit Dictionary(const CDeviceFile& file) {
        for (const QString& section : file.SectionNames()) {
            const ObjectName name = ParseObjectName(section);
            switch (name.kind) {
            case ObjectName::Object:
                objects.emplace(name.index, section);
                break;
            case ObjectName::Sub:
                subs[name.index].emplace(name.subIndex, section);
                break;
            case ObjectName::Names:
                names.emplace(name.index, section);
                break;
            case ObjectName::Values:
                values.emplace(name.index, section);
                break;
            case ObjectName::Denotations:
            case ObjectName::None:
                break;
            }
        }
    }
};

}  // namespace device_format

}  // namespace tavrik

/*
 * Takes raw bytes through reading, checking, description, layout and both exports, and stops at
 * the first property that does not hold. A problem travels up as an English phrase, and an empty
 * string means success at every level. Input that is refused also counts as success, provided the
 * refusal gives a reason. Each step needs the result of the one before: the parsed file gives the
 * description, and the two together give the layout and the exports. Each export is then parsed
 * and described in its turn, so that it can be compared with the device it came from and exported
 * once more.
 */
#include "fuzz/device_file_fuzz_input.h"

#include "dtm/device_file.h"
#include "dtm/device_file_checker.h"
#include "dtm/device_file_description.h"
#include "dtm/device_file_export.h"
#include "dtm/device_layout.h"
#include "tavrik/common/xml.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace tavrik {

namespace {

using Format = IDeviceFileWriter::Format;

const char* FormatName(Format format) {
    return format == Format::Eds ? "EDS" : "DCF";
}

// The text becomes UTF-8 whatever the locale, so names with non-ASCII characters can stand in a
// message.
std::string Said(const QString& text) {
    return text.toStdString();
}

// Whether the reader takes `bytes` for UTF-8 (else Latin-1).
bool ReadsAsUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The decoder works when its result is taken as a text.
    [[maybe_unused]] const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

// What an entry says of itself apart from its configured value.
bool SameEntry(const DictionaryEntry& a, const DictionaryEntry& b) {
    // The configured value is left to compareValue, because an EDS has to drop it while a DCF has
    // to keep it.
    return a.name == b.name && a.dataType == b.dataType && a.accessType == b.accessType &&
           a.defaultValue == b.defaultValue && a.pdoMapping == b.pdoMapping &&
           a.lowLimit == b.lowLimit && a.highLimit == b.highLimit;
}

// Index 0x1A00 with sub-index 10 gives "1A00subA", and without a sub-index "1A00". The default is
// -1 because 0 is a sub-index of its own. Upper case is applied to the numbers before they are
// joined, which keeps "sub" in lower case.
std::string ObjectName(std::uint16_t index, int subIndex = -1) {
    QString name = QString::number(index, 16).toUpper().rightJustified(4, u'0');
    if (subIndex >= 0)
        name += QStringLiteral("sub") + QString::number(subIndex, 16).toUpper();
    return name.toStdString();
}

// Empty when `exported` describes `device` as an export of `format` must: the same identity
// and objects; no configured value in an EDS, each variable's configured value in a DCF.
std::string CompareDescriptions(const CDeviceDescription& device,
                                const CDeviceDescription& exported, Format format) {
    const std::string prefix = std::string("the ") + FormatName(format) + " export ";
    if (device.vendorName != exported.vendorName || device.vendorNumber != exported.vendorNumber ||
        device.productName != exported.productName ||
        device.productNumber != exported.productNumber ||
        device.revisionNumber != exported.revisionNumber || device.orderCode != exported.orderCode)
        return prefix + "names another device";
    if (device.baudRates != exported.baudRates) return prefix + "supports other bit rates";
    // For an EDS a difference in node id or bit rate is not reported.
    if (format == Format::Dcf &&
        (device.nodeId != exported.nodeId || device.baudrate != exported.baudrate))
        return prefix + "has another node id or bit rate";
    // Equal counts are what allow the loop below to advance `other` without testing for its end.
    if (device.objects.size() != exported.objects.size())
        return prefix + "has " + std::to_string(exported.objects.size()) + " objects, not " +
               std::to_string(device.objects.size());
    // Each entry's value is asked of the description the entry belongs to. For an EDS the device's
    // own value plays no part: it is enough that the exported entry holds none.
    const auto compareValue = [&](const DictionaryEntry& a, const DictionaryEntry& b,
                                  const std::string& where) -> std::string {
        if (format == Format::Eds) {
            if (b.value) return prefix + "holds a configured value for " + where;
            return {};
        }
        if (device.ConfiguredValue(a) != exported.ConfiguredValue(b))
            return prefix + "gives " + where + " the value '" + Said(exported.ConfiguredValue(b)) +
                   "', not '" + Said(device.ConfiguredValue(a)) + "'";
        return {};
    };
    auto other = exported.objects.begin();
    for (const auto& [index, object] : device.objects) {
        // Both sides are walked in step, so the first index that differs ends the comparison. With
        // 1000 and 1018 against 1000 and 1019, the second round reports 1019 in place of 1018.
        const auto& [otherIndex, otherObject] = *other++;
        if (index != otherIndex) return prefix + "has " + ObjectName(otherIndex) + " in place of " + ObjectName(index);
        if (object.objectType != otherObject.objectType ||
            object.entry.name != otherObject.entry.name)
            return prefix + "describes " + ObjectName(index) + " otherwise";
        // Only an object without sub-indices has its own entry compared in full. For the others
        // the name was compared above, and the rest is compared for each sub-index.
        if (!object.HasSubIndices()) {
            if (!SameEntry(object.entry, otherObject.entry))
                return prefix + "describes " + ObjectName(index) + " otherwise";
            if (std::string problem = compareValue(object.entry, otherObject.entry, ObjectName(index));
                !problem.empty())
                return problem;
            continue;
        }
        // As with the objects, this count has to match before `otherSub` may be advanced
        // unchecked.
        if (object.subIndices.size() != otherObject.subIndices.size())
            return prefix + "gives " + ObjectName(index) + " " +
                   std::to_string(otherObject.subIndices.size()) + " sub-indices, not " +
                   std::to_string(object.subIndices.size());
        auto otherSub = otherObject.subIndices.begin();
        for (const auto& [subIndex, entry] : object.subIndices) {
            const auto& [otherSubIndex, otherEntry] = *otherSub++;
            const std::string where = ObjectName(index, subIndex);
            if (subIndex != otherSubIndex || !SameEntry(entry, otherEntry))
                return prefix + "describes " + where + " otherwise";
            if (std::string problem = compareValue(entry, otherEntry, where); !problem.empty())
                return problem;
        }
    }
    // A modular device's modules are kept as written.
    if (device.modules.size() != exported.modules.size())
        return prefix + "has " + std::to_string(exported.modules.size()) + " modules, not " +
               std::to_string(device.modules.size());
    // Modules are paired by position, so the same modules in another order count as a difference.
    for (std::size_t i = 0; i < device.modules.size(); ++i) {
        const DeviceModule& module = device.modules[i];
        const DeviceModule& otherModule = exported.modules[i];
        const std::string where = "module " + std::to_string(module.number);
        // The parameter counts are compared here because the loop below uses one position for both
        // lists.
        if (module.number != otherModule.number || module.name != otherModule.name ||
            module.orderCode != otherModule.orderCode || module.comments != otherModule.comments ||
            module.parameters.size() != otherModule.parameters.size())
            return prefix + "describes " + where + " otherwise";
        for (std::size_t p = 0; p < module.parameters.size(); ++p) {
            const DeviceModule::Parameter& a = module.parameters[p];
            const DeviceModule::Parameter& b = otherModule.parameters[p];
            if (a.kind != b.kind || a.index != b.index || a.subIndex != b.subIndex ||
                !SameEntry(a.entry, b.entry))
                return prefix + "describes a parameter of " + where + " otherwise";
        }
    }
    return {};
}

std::string CheckFindings(const CDeviceFile& file, const char* what) {
    const QList<CDeviceFileFinding> findings = CheckDeviceDescription(file);
    int previous = 0;
    for (const CDeviceFileFinding& finding : findings) {
        if (finding.line < 0 || finding.line > file.LineCount())
            return std::string("a finding of ") + what + " is on line " +
                   std::to_string(finding.line) + ", which it does not have";
        if (finding.line < previous)
            return std::string("the findings of ") + what + " are not in line order";
        if (finding.text.isEmpty()) return std::string("a finding of ") + what + " says nothing";
        previous = finding.line;
    }
    return {};
}

// The export of `format` and what it must hold; `exported` receives its description.
std::string CheckExport(const CDeviceFile& source, const CDeviceDescription& device,
                        Format format) {
    // One name serves both exports and the reading between them, so a difference in the bytes
    // cannot come from the name.
    const QString fileName = format == Format::Eds ? QStringLiteral("device.eds")
                                                   : QStringLiteral("device.dcf");
    const std::string what = std::string("the ") + FormatName(format) + " export";
    const QByteArray bytes = ComposeDeviceExport(source, device, format, fileName);
    CDeviceFile exportedFile;
    CDeviceFileError error;
    if (!ParseDeviceFile(bytes, fileName, &exportedFile, &error))
        return what + " does not read: " + Said(error.Message());
    if (std::string problem = CheckFindings(exportedFile, what.c_str()); !problem.empty())
        return problem;
    CDeviceDescription exported;
    QString reason;
    if (!ToDescription(exportedFile, &exported, &reason))
        return what + " has an error: " + Said(reason);
    // A file that is no UTF-8 only in what the export leaves out is read as Latin-1 and its
    // export as UTF-8: every byte stays, but any text with other non-ASCII bytes (a name, a
    // number behind a byte order mark) reads otherwise, so the two are not compared then.
    if (ReadsAsUtf8(source.Bytes()) == ReadsAsUtf8(bytes)) {
        if (std::string problem = CompareDescriptions(device, exported, format);
            !problem.empty())
            return problem;
    }
    // The second export is made from what was read back, not from the source, so anything the
    // reader loses or the writer puts differently shows here. It is checked even when the
    // comparison above was skipped.
    if (ComposeDeviceExport(exportedFile, exported, format, fileName) != bytes)
        return what + " exported again gives other bytes";
    return {};
}

}  // namespace

// A caller cannot tell refused input from input that passed every step, as both return an empty
// string.
std::string RunDeviceFileFuzzInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    CDeviceFile file;
    CDeviceFileError error;
    // The name is the same for every input, so a DCF is read as "input.eds" too.
    if (!ParseDeviceFile(bytes, QStringLiteral("input.eds"), &file, &error)) {
        if (error.text.isEmpty()) return "a file that does not read says nothing";
        return {};
    }
    // Compared before anything else uses the file, as the exports are made from it.
    if (file.Bytes() != bytes) return "the file read does not give back its bytes";
    if (std::string problem = CheckFindings(file, "the file"); !problem.empty()) return problem;

    CDeviceDescription device;
    QString reason;
    if (!ToDescription(file, &device, &reason)) {
        if (reason.isEmpty()) return "a dictionary that does not read says nothing";
        return {};
    }

    // The layout is made from the description and the parsed file together; of the result, only
    // that both texts load as XML is tested.
    const DeviceLayout layout = MakeDeviceLayout(device, &file);
    if (!LoadXmlDocument(layout.layoutXml)) return "the layout made from the device does not load";
    if (!LoadXmlDocument(layout.controlDataXml))
        return "the control data made from the device does not load";

    // Both formats are made from every input, whichever of the two it was. The EDS goes first, so
    // its problem hides one in the DCF.
    for (const Format format : {Format::Eds, Format::Dcf})
        if (std::string problem = CheckExport(file, device, format); !problem.empty())
            return problem;
    return {};
}

}  // namespace tavrik

// A layout description and its control data made from a device's object dictionary, so that a
// DTM author sees a device's parameters in the library's own views and can start a layout of
// their own from it.
//
// Navigation: one entry per area of the dictionary (communication 1000h-1FFFh, manufacturer
// 2000h-5FFFh, device profile 6000h-9FFFh, and whatever lies beyond), whose view holds the
// area's plain variables; below it one entry per array or record, whose view holds its
// sub-indices. Every variable is a text control whose tag names its object and sub-index
// ("1018sub02"), with a validator from its data type and limits, read-only when it is "ro" or
// "const", and its unit when its name ends in one ("[ms]", "(mA)"); a BOOLEAN is a combo box.
// A modular device's modules follow, one navigation entry each, whose view names the module
// and holds its parameters (tags below, DeviceModuleParameterTag).
//
// Whatever a device file holds, the XML made of it is well-formed: a character XML 1.0 cannot
// carry (most control characters, U+FFFE, U+FFFF, a lone surrogate) is shown as U+FFFD, and a
// name longer than kMaxDeviceNameLength is cut, each told as a finding on the device file's line.
#pragma once

#include "dtm/device_description.h"
#include "dtm/device_file.h"
#include "dtm/device_file_checker.h"
#include "tavrik/common/xml.h"

#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <vector>

namespace tavrik {

struct DeviceLayout {
    QString layoutXml;
    QString controlDataXml;
    int views = 0;
    int controls = 0;
    // What the layout leaves out, in words for the person: the variables beyond the views and
    // controls a layout description builds, and what the device itself left out. Empty when
    // it shows everything.
    QString leftOut;
    // What the layout shows otherwise than the device file writes it, as warnings on the
    // file's lines (line 0 when made without the file): names cut, characters replaced.
    QList<CDeviceFileFinding> findings;
    // For each line of layoutXml and of controlDataXml, the device file line it was made from:
    // the name of a control, navigation entry or caption, the value of control data; 0 for
    // the lines of the frame around them, and for all without the file.
    std::vector<int> layoutSourceLines;
    std::vector<int> dataSourceLines;
};

// The longest name a caption, label or navigation entry shows, in characters (UTF-16 units):
// a longer one shows its first 255 and "…". No real device's name comes near it; a label is
// one line of a view.
inline constexpr qsizetype kMaxDeviceNameLength = 256;
// `name` as a caption shows it: unchanged within kMaxDeviceNameLength, else its first
// characters and "…", never half of a character.
QString CutDeviceName(const QString& name);

// The tag of a variable: its index and sub-index in hexadecimal, "1018sub02".
QString DeviceVariableTag(std::uint16_t index, std::uint8_t subIndex);

// The tags of a modular device's modules, whose names are those of the module's sections
// and so begin with "M" and its number: never four hexadecimal digits as a variable's, nor a
// commissioning key. A module's navigation entry is "M2"; its parameters are "M2Fixed6000"
// (an object the module adds), "M2Fixed6000sub01" (a sub-index of one) and "M2SubExt6100"
// (an object whose sub-indices it extends), indices and sub-indices in hexadecimal.
QString DeviceModuleTag(int module);
QString DeviceModuleParameterTag(int module, const DeviceModule::Parameter& parameter);

// What a layout shows besides the object dictionary.
struct DeviceLayoutOptions {
    // A first navigation entry "Commissioning" whose view holds the device's place on its
    // network, each control tagged by its key in a DCF's [DeviceComissioning]: the node id
    // ("NodeID", a text control taking 1 to 127), the bit rate ("Baudrate", a combo box of the
    // device's bit rates whose choices' tags are the rates in kbit/s, "250") and the node name
    // ("NodeName", text). The control data hold the description's nodeId, baudrate and nodeName.
    bool commissioning = false;
    // The DTM's words for that view's labels, by key: DTM_LABEL_COMMISSIONING (its navigation
    // entry), DTM_LABEL_NODE_ID, DTM_LABEL_BIT_RATE and DTM_LABEL_NODE_NAME; English for a key
    // not here.
    QMap<QString, QString> texts = {};
    // How many threads make the views of the dictionary at once: by the device's size for
    // 0, this one alone for 1. The texts made are the same.
    int threads = 0;
};

// Stops at the bounds of a layout description (views, control parts) before it writes what
// lies beyond them.
// `file`, when given, is the device file the description was read from: the findings and
// source lines name its lines.
DeviceLayout MakeDeviceLayout(const CDeviceDescription& device, const CDeviceFile* file = nullptr,
                              const DeviceLayoutOptions& options = {});

// Why the views would not load the layout or its control data (a value longer than the XML
// parser takes, a text beyond the 16 MiB of XML from outside): the device file `deviceFile`, the
// line of what the first failing XML line was made from, and the reason. None when both load.
// When both load, `layoutDocument` and `dataDocument` (when given) receive the documents
// loaded to find out, so that whoever builds the views needs no second parse.
std::optional<CDeviceFileError> DeviceLayoutLoadProblem(const DeviceLayout& layout,
                                                        const QString& deviceFile,
                                                        XmlDocumentPtr* layoutDocument = nullptr,
                                                        XmlDocumentPtr* dataDocument = nullptr);

// The same for one part alone, its text and source lines as the layout holds them, loaded on
// the thread that asks: for a user that loads the other part elsewhere. `document` (when
// given) receives the document when it loads.
enum class DeviceLayoutPart { Layout, ControlData };
std::optional<CDeviceFileError> DeviceLayoutPartLoadProblem(DeviceLayoutPart part,
                                                            const QString& text,
                                                            const std::vector<int>& sourceLines,
                                                            const QString& deviceFile,
                                                            XmlDocumentPtr* document = nullptr);

}  // namespace tavrik

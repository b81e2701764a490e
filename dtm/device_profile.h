// The device the demo DTM stands for: its DTM information attributes, texts, values, the
// DTM interfaces it offers and the content of its device description file. A profile file (JSON)
// changes any part of the built-in device; every key is optional and a missing key keeps the
// built-in value.
#pragma once

#include "tavrik/common/variant.h"
#include "dtm/device_description.h"
#include "dtm/device_file.h"
#include "dtm/device_file_read.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QMap>
#include <QPair>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace tavrik {

class CDeviceProfile {
public:
    // How the DTM meets its messages, questions and help requests: "ask" shows a message
    // box and waits for the person; "yes" and "no" show nothing and answer every question so.
    enum class Answers { Ask, Yes, No };

    // The DTM interfaces by name: the six in the order the control uses them, then the
    // parameters a parameter component reads and sets.
    static const QStringList& InterfaceNames();

    // The built-in demo CANopen device; its picture and logo are looked for in imageFolder.
    // Its texts, its description and its third identification line are in English, or in
    // the DTM's language for `language` (dtm/dtm_texts.h).
    static CDeviceProfile BuiltIn(const QString& imageFolder);
    static CDeviceProfile BuiltIn(const QString& imageFolder, const QLocale& language);

    // The DTM stands for a device of its own (one read from its file): the built-in device's
    // picture and its maker's logo are not that device's, and the identification shows none.
    // A profile applied after this may give pictures of its own.
    void RemoveBuiltInPictures();

    // Applies a JSON profile over this one. On failure nothing changes and `error` says
    // "line:column: what is wrong".
    bool Apply(const QByteArray& json, QString* error);
    // The same from a file; `error` starts with the file's path.
    bool ApplyFile(const QString& path, QString* error);

    bool Offers(const QString& interfaceName) const { return interfaces.contains(interfaceName); }

    // DTM information attributes, kept in document order.
    QString Attribute(const QString& name) const;
    void SetAttribute(const QString& name, const QString& value);
    void RemoveAttribute(const QString& name);
    // The DTM information document: the raw text when the profile gave one, else a DTMInfo
    // element with the attributes.
    QString DtmInformation() const;
    // "CANopen node 5, 250 kbit/s" in the texts' language: the third identification line
    // of a node the DTM writes.
    QString NodeLine(int nodeId, int bitRate) const;

    QStringList interfaces;
    bool registerUI = true;
    QList<QPair<QString, QString>> dtmAttributes;
    // Sent unchanged instead of the attributes, so that a profile can send text that is not XML.
    std::optional<QString> rawDtmInformation;
    // A key not here is answered "##" + key. The DTM's own messages are worded by the keys
    // starting "DTM_", which a profile may give too.
    QMap<QString, QString> texts;
    QMap<QString, Variant> values;  // GetValue; a name not here answers an empty variant
    QString defaultPath;
    Answers answers = Answers::Ask;
    CDeviceDescription device;  // what ExportEds and ExportDcf write
    // The file `device` was read from, if it was: the exports are that file, changed only
    // where the format asks (see dtm/device_file_export.h).
    std::shared_ptr<const CDeviceFile> deviceFile;
    // "deviceFile" of the profile: the EDS or DCF the device is read from, as written there.
    // Such a profile's "device" is applied only to a profile that has its deviceFile: over
    // the device read from it.
    QString deviceFilePath;
    // A device file whose reading goes on: until CompleteDevice, `device` holds only the
    // identity it states and `deviceFile` is empty; the read is kept after.
    std::shared_ptr<CDeviceFileRead> deviceRead;
    // `device` and `deviceFile` made from a device file whose reading goes on, once it is
    // done (waiting for it); nothing for a profile without one. False, `device` keeping the
    // identity alone, when the file or its dictionary does not read.
    bool CompleteDevice();
};

}  // namespace tavrik

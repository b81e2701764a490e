/*
 * Changes a CDeviceProfile by JSON profiles and turns its attributes into the XML of the DTM
 * information. BuiltIn makes the state to start from; ApplyFile reads a file and hands its bytes
 * to Apply, where ProfileReader parses them and changes a copy, which replaces the profile once
 * the whole text is accepted. A key left out keeps what the profile held, so several profiles can
 * be laid one over another. The device can also come from a device file: CompleteDevice moves the
 * result of deviceRead into the profile, and the changes under "device" have to go on top of that.
 */
#include "dtm/device_profile.h"

#include "dtm/dtm_texts.h"
#include "tavrik/common/regular_file.h"
#include "tavrik/common/xml.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QXmlStreamWriter>

#include <cmath>
#include <limits>

namespace tavrik {

namespace {

// The gate for the top level: a key not listed here is refused before a reader runs. A new key
// needs both an entry here and a reader in the chain of Read; with the entry alone it would be
// accepted and ignored.
const char* const kTopLevelKeys[] = {"description",    "interfaces", "registerUI",
                                     "dtmInformation", "texts",      "values",
                                     "defaultPath",    "answers",    "device",
                                     "deviceFile"};

// Where in the file a key of the profile stands: the first occurrence of each quoted name
// of the path after the one before it. Good enough to point a person at the right line.
qsizetype Locate(const QByteArray& json, const QStringList& path) {
    qsizetype at = 0;
    for (const QString& key : path) {
        // Writing the key as a one-element JSON array gives it the escapes it has in JSON text;
        // cutting the first and last byte drops the brackets but keeps the quotes. With the
        // quotes, "texts" does not match inside a longer name.
        const QByteArray quoted = QJsonDocument(QJsonArray{key}).toJson(QJsonDocument::Compact);
        const qsizetype found = json.indexOf(quoted.mid(1, quoted.size() - 2), at);
        if (found < 0) break;
        at = found;
    }
    return at;
}

// Turns a byte offset into "line:column", both counted from 1. For a text whose first line is a
// lone brace and whose second begins with two spaces, offset 4 gives "2:3".
QString LineColumn(const QByteArray& json, qsizetype offset) {
    offset = qBound<qsizetype>(0, offset, json.size());
    // Without a line break before the offset, lastIndexOf gives -1 and the line starts at 0.
    const QByteArray before = json.left(offset);
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    const int line = static_cast<int>(before.count('\n')) + 1;
    // Decoded before counting, so that the column counts UTF-16 units and not bytes: an "ü"
    // earlier on the line moves it by one, not two.
    const int column = static_cast<int>(QString::fromUtf8(before.mid(lineStart)).size()) + 1;
    return QStringLiteral("%1:%2").arg(line).arg(column);
}

QString Quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// A JSON number becomes a 32-bit integer when it is one, else a double.
Variant NumberValue(double number) {
    // The range is tested before the cast, because casting a double beyond the range of the
    // integer is undefined. So 250 and 250.0 become the integer 250, while 0.5 and 2147483648 stay
    // doubles.
    if (std::floor(number) == number && number >= std::numeric_limits<std::int32_t>::min() &&
        number <= std::numeric_limits<std::int32_t>::max()) {
        return Variant(static_cast<std::int32_t>(number));
    }
    return Variant(number);
}

// Reads one profile text into the profile it is given. Each Read method returns true when its key
// is absent, and otherwise checks the type before it stores; the first failure ends the reading
// with its message. Changes made up to then stay in the target, which is why Apply passes a copy.
class ProfileReader {
public:
    // Keeps a reference to the bytes and a plain pointer to the profile, so both must outlive the
    // reader.
    ProfileReader(const QByteArray& json, CDeviceProfile* profile)
        : m_json(json), m_profile(profile) {}

    bool Read(QString* error) {
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(m_json, &parseError);
        if (parseError.error != QJsonParseError::NoError) {
            *error = LineColumn(m_json, parseError.offset) + QStringLiteral(": not valid JSON: ") +
                     parseError.errorString();
            return false;
        }
        if (!document.isObject())
            return Fail({}, QStringLiteral("the profile must be an object"), error);
        const QJsonObject root = document.object();
        for (auto it = root.begin(); it != root.end(); ++it) {
            if (!IsKnownKey(it.key())) {
                return Fail({it.key()}, QStringLiteral("unknown key ") + Quoted(it.key()), error);
            }
        }
        // The chain stops at the first reader that fails, so with several mistakes in a profile
        // the one reported is the first in this order, not the first in the file.
        return ReadInterfaces(root, error) && ReadRegisterUI(root, error) &&
               ReadDtmInformation(root, error) && ReadTexts(root, error) &&
               ReadValues(root, error) && ReadDefaultPath(root, error) &&
               ReadAnswers(root, error) && ReadDescription(root, error) &&
               ReadDeviceFile(root, error) && ReadDevice(root, error);
    }

private:
    static bool IsKnownKey(const QString& key) {
        for (const char* known : kTopLevelKeys) {
            if (key == QLatin1String(known)) return true;
        }
        return false;
    }

    // Returns false so that a reader can report and leave in one statement. An empty path means
    // the whole text and gives 1:1. `error` must not be null; Apply and ApplyFile see to that.
    bool Fail(const QStringList& path, const QString& what, QString* error) const {
        *error = LineColumn(m_json, path.isEmpty() ? 0 : Locate(m_json, path)) +
                 QStringLiteral(": ") + what;
        return false;
    }

    // Checks the type alone: the description is a remark for people reading the profile, and
    // nothing of it is stored.
    bool ReadDescription(const QJsonObject& root, QString* error) const {
        const QJsonValue value = root.value(QLatin1String("description"));
        if (value.isUndefined() || value.isString()) return true;
        return Fail({"description"}, QStringLiteral("\"description\" must be a string"), error);
    }

    bool ReadDevice(const QJsonObject& root, QString* error) const {
        const QJsonValue value = root.value(QLatin1String("device"));
        if (value.isUndefined()) return true;
        // A profile that names its device file changes that device: its "device" waits until
        // the file is read and the profile applied again over the device it describes.
        if (root.contains(QLatin1String("deviceFile")) && !m_profile->deviceFile &&
            !m_profile->deviceRead) {
            // The content of "device" is not even checked on this pass, so a mistake in it is
            // reported only when the profile is applied again.
            return true;
        }
        // Must come before Apply: completing replaces the whole `device` by what the file
        // describes, which would wipe out changes made earlier.
        m_profile->CompleteDevice();
        QStringList path;
        QString what;
        if (m_profile->device.Apply(value, &path, &what)) return true;
        return Fail(path, what, error);
    }

    // The list replaces the profile's interfaces instead of adding to them, so an empty list
    // leaves none.
    bool ReadInterfaces(const QJsonObject& root, QString* error) const {
        const QJsonValue value = root.value(QLatin1String("interfaces"));
        if (value.isUndefined()) return true;
        const QString what = QStringLiteral("\"interfaces\" must be a list of interface names");
        if (!value.isArray()) return Fail({"interfaces"}, what, error);
        QStringList names;
        for (const QJsonValue& entry : value.toArray()) {
            if (!entry.isString()) return Fail({"interfaces"}, what, error);
            const QString name = entry.toString();
            if (!CDeviceProfile::InterfaceNames().contains(name)) {
                return Fail({"interfaces", name},
                            QStringLiteral("\"interfaces\": unknown interface ") + Quoted(name) +
                                QStringLiteral(" (known: ") +
                                CDeviceProfile::InterfaceNames().join(QStringLiteral(", ")) +
                                QLatin1Char(')'),
                            error);
            }
            // A name given twice is kept once, at its first place.
            if (!names.contains(name)) names.append(name);
        }
        m_profile->interfaces = names;
        return true;
    }

    bool ReadRegisterUI(const QJsonObject& root, QString* error) const {
        const QJsonValue value = root.value(QLatin1String("registerUI"));
        if (value.isUndefined()) return true;
        if (!value.isBool()) {
            return Fail({"registerUI"}, QStringLiteral("\"registerUI\" must be true or false"),
                        error);
        }
        m_profile->registerUI = value.toBool();
        return true;
    }

    // Takes one of two forms. A string becomes the whole DTM information as it stands; an object
    // changes single attributes, setting those with a string and removing those with null, and
    // leaves the others alone.
    bool ReadDtmInformation(const QJsonObject& root, QString* error) const {
        const QJsonValue value = root.value(QLatin1String("dtmInformation"));
        if (value.isUndefined()) return true;
        if (value.isString()) {
            // The attributes are kept beside the raw text, so a later profile with the object form
            // builds on them again.
            m_profile->rawDtmInformation = value.toString();
            return true;
        }
        if (!value.isObject()) {
            return Fail({"dtmInformation"},
                        QStringLiteral("\"dtmInformation\" must be an object of attributes or a "
                                       "string"),
                        error);
        }
        // Names are checked because DtmInformation writes them as XML attribute names: "2nd" is
        // refused for its first character, "dtm:tag" for the colon.
        static const QRegularExpression kName(QStringLiteral("^[A-Za-z_][A-Za-z0-9._-]*$"));
        const QJsonObject attributes = value.toObject();
        for (auto it = attributes.begin(); it != attributes.end(); ++it) {
            if (!kName.match(it.key()).hasMatch()) {
                return Fail({"dtmInformation", it.key()},
                            QStringLiteral("\"dtmInformation\": ") + Quoted(it.key()) +
                                QStringLiteral(" is not an attribute name"),
                            error);
            }
            if (it.value().isNull()) {
                m_profile->RemoveAttribute(it.key());
            } else if (it.value().isString()) {
                m_profile->SetAttribute(it.key(), it.value().toString());
            } else {
                return Fail({"dtmInformation", it.key()},
                            QStringLiteral("\"dtmInformation\": the value of ") + Quoted(it.key()) +
                                QStringLiteral(" must be a string or null"),
                            error);
            }
        }
        // DtmInformation prefers the raw text, so without this the attributes just set would not
        // show. An empty object therefore serves to drop a raw text set before.
        m_profile->rawDtmInformation.reset();
        return true;
    }

    // Lays the texts over those already there, key by key. There is no removal here: a null is
    // refused like any other value that is not a string.
    bool ReadTexts(const QJsonObject& root, QString* error) const {
        const QJsonValue value = root.value(QLatin1String("texts"));
        if (value.isUndefined()) return true;
        if (!value.isObject()) {
            return Fail({"texts"}, QStringLiteral("\"texts\" must be an object of key to text"),
                        error);
        }
        const QJsonObject texts = value.toObject();
        for (auto it = texts.begin(); it != texts.end(); ++it) {
            if (!it.value().isString()) {
                return Fail({"texts", it.key()},
                            QStringLiteral("\"texts\": the text of ") + Quoted(it.key()) +
                                QStringLiteral(" must be a string"),
                            error);
            }
            m_profile->texts.insert(it.key(), it.value().toString());
        }
        return true;
    }

    // Stores each value in the type JSON gives it, so "250" in quotes stays a text while 250
    // becomes an integer. Lists and objects are refused.
    bool ReadValues(const QJsonObject& root, QString* error) const {
        const QJsonValue value = root.value(QLatin1String("values"));
        if (value.isUndefined()) return true;
        if (!value.isObject()) {
            return Fail({"values"}, QStringLiteral("\"values\" must be an object of name to text"),
                        error);
        }
        const QJsonObject values = value.toObject();
        for (auto it = values.begin(); it != values.end(); ++it) {
            const QJsonValue entry = it.value();
            if (entry.isString()) {
                m_profile->values.insert(it.key(), Variant(entry.toString()));
            } else if (entry.isBool()) {
                m_profile->values.insert(it.key(), Variant(entry.toBool()));
            } else if (entry.isDouble()) {
                m_profile->values.insert(it.key(), NumberValue(entry.toDouble()));
            } else if (entry.isNull()) {
                // Null takes a value out of the profile, a built-in one too; for a name that is
                // not there it does nothing.
                m_profile->values.remove(it.key());
            } else {
                return Fail({"values", it.key()},
                            QStringLiteral("\"values\": the value of ") + Quoted(it.key()) +
                                QStringLiteral(" must be a string, a number, true, false or null"),
                            error);
            }
        }
        return true;
    }

    bool ReadDefaultPath(const QJsonObject& root, QString* error) const {
        const QJsonValue value = root.value(QLatin1String("defaultPath"));
        if (value.isUndefined()) return true;
        if (!value.isString()) {
            return Fail({"defaultPath"}, QStringLiteral("\"defaultPath\" must be a string"), error);
        }
        m_profile->defaultPath = value.toString();
        return true;
    }

    // Only notes the path, exactly as written: the file is not opened and a relative path is not
    // resolved here.
    bool ReadDeviceFile(const QJsonObject& root, QString* error) const {
        const QJsonValue value = root.value(QLatin1String("deviceFile"));
        if (value.isUndefined()) return true;
        if (!value.isString() || value.toString().isEmpty()) {
            return Fail({"deviceFile"},
                        QStringLiteral("\"deviceFile\" must be the path of an EDS or DCF"), error);
        }
        m_profile->deviceFilePath = value.toString();
        return true;
    }

    bool ReadAnswers(const QJsonObject& root, QString* error) const {
        const QJsonValue value = root.value(QLatin1String("answers"));
        if (value.isUndefined()) return true;
        // A value that is not a string converts to an empty text, matches none of the words and so
        // ends in the error below.
        const QString text = value.toString();
        if (text == QLatin1String("ask")) {
            m_profile->answers = CDeviceProfile::Answers::Ask;
        } else if (text == QLatin1String("yes")) {
            m_profile->answers = CDeviceProfile::Answers::Yes;
        } else if (text == QLatin1String("no")) {
            m_profile->answers = CDeviceProfile::Answers::No;
        } else {
            return Fail({"answers"},
                        QStringLiteral("\"answers\" must be \"ask\", \"yes\" or \"no\""), error);
        }
        return true;
    }

    const QByteArray& m_json;
    CDeviceProfile* m_profile;
};

}  // namespace

// Serves both as the set of names a profile may use and as the built-in selection, so a name added
// here is at once accepted, listed in the error message and switched on by default.
const QStringList& CDeviceProfile::InterfaceNames() {
    static const QStringList names = {
        QStringLiteral("IDtmUiRegistration"), QStringLiteral("IDtmUiData"),
        QStringLiteral("IDtmUiServices"),     QStringLiteral("IDtmUiMessages"),
        QStringLiteral("IDtmFileExport"),     QStringLiteral("IDtmUiHelp"),
        QStringLiteral("IDtmParameters"),
    };
    return names;
}

CDeviceProfile CDeviceProfile::BuiltIn(const QString& imageFolder) {
    return BuiltIn(imageFolder, QLocale(QLocale::English));
}

// The texts are filled first because the device description and the node line below are looked up
// in them.
CDeviceProfile CDeviceProfile::BuiltIn(const QString& imageFolder, const QLocale& language) {
    CDeviceProfile profile;
    profile.texts = DtmTexts(language);
    profile.interfaces = InterfaceNames();
    profile.dtmAttributes = {
        {QStringLiteral("name"), QStringLiteral("DEMO-IO 16 CANopen")},
        {QStringLiteral("deviceDescription"),
         profile.texts.value(QStringLiteral("DTM_DEVICE_DESCRIPTION"))},
        {QStringLiteral("state"), QStringLiteral("Offline")},
        {QStringLiteral("dataSetState"), QStringLiteral("allDataLoaded")},
        {QStringLiteral("userLevel"), QStringLiteral("maintenance")},
        {QStringLiteral("isPrivateDialogEnabled"), QStringLiteral("0")},
        {QStringLiteral("modifiedInDevice"), QStringLiteral("0")},
        {QStringLiteral("isCommunicating"), QStringLiteral("0")},
        {QStringLiteral("tag"), QStringLiteral("IO-NODE-5")},
    };
    // Ends the folder in exactly one added slash where it has none: "pictures" becomes
    // "pictures/". An empty folder stays empty, since a slash would turn the bare file names into
    // paths from the root.
    const QString folder = imageFolder.isEmpty() || imageFolder.endsWith(QLatin1Char('/'))
                               ? imageFolder
                               : imageFolder + QLatin1Char('/');
    profile.values.insert(QStringLiteral("DeviceImagePath"),
                          Variant(folder + QStringLiteral("demo-device.png")));
    profile.values.insert(QStringLiteral("CompanyLogoPath"),
                          Variant(folder + QStringLiteral("maker-logo.png")));
    // Stored as finished text: a profile that later changes DTM_NODE_LINE does not change this
    // value with it.
    profile.values.insert(QStringLiteral("IDENTIFICATION_3RD_LINE"),
                          Variant(profile.NodeLine(5, 250)));
    profile.defaultPath = QDir::homePath() + QStringLiteral("/DEMO-IO16.eds");
    profile.device = CDeviceDescription::BuiltIn();
    return profile;
}

// Both numbers go in with one call of arg, so a translation may place %1 (the node id) and %2 (the
// bit rate) in either order.
QString CDeviceProfile::NodeLine(int nodeId, int bitRate) const {
    return texts.value(QStringLiteral("DTM_NODE_LINE"))
        .arg(QString::number(nodeId), QString::number(bitRate));
}

// Takes over the device from deviceRead once. True also when there is nothing to take, either
// because no file is being read or because deviceFile is already set; false when the reading
// failed, with `device` left as it was.
bool CDeviceProfile::CompleteDevice() {
    if (!deviceRead || deviceFile) return true;
    if (!deviceRead->Finish(nullptr)) return false;
    // The description is there to take only after Finish has succeeded. Setting deviceFile next is
    // what makes later calls return early instead of taking it a second time.
    device = deviceRead->TakeDescription();
    deviceFile = deviceRead->File();
    return true;
}

// Removes by key, whoever set the value: called after a profile that names its own pictures, it
// removes those as well.
void CDeviceProfile::RemoveBuiltInPictures() {
    values.remove(QStringLiteral("DeviceImagePath"));
    values.remove(QStringLiteral("CompanyLogoPath"));
}

bool CDeviceProfile::Apply(const QByteArray& json, QString* error) {
    QString ignored;
    if (!error) error = &ignored;
    // Works on a copy because the readers store as they go: a profile with good "texts" and a
    // wrong "defaultPath" leaves the texts here unchanged.
    CDeviceProfile changed = *this;
    if (!ProfileReader(json, &changed).Read(error)) return false;
    *this = std::move(changed);
    return true;
}

// A file that cannot be read, or is larger than kMaxOutsideFileBytes, fails before the profile is
// touched.
bool CDeviceProfile::ApplyFile(const QString& path, QString* error) {
    QString ignored;
    if (!error) error = &ignored;
    QByteArray json;
    QString reason;
    if (!ReadRegularFile(path, kMaxOutsideFileBytes, &json, &reason)) {
        *error = QStringLiteral("cannot read the profile ") + path + QStringLiteral(": ") + reason;
        return false;
    }
    // The message of Apply begins with its line and column, so putting the path and a colon before
    // it gives the usual "profile.json:3:5: reason".
    if (Apply(json, error)) return true;
    *error = path + QLatin1Char(':') + *error;
    return false;
}

// Looks in the attribute list alone, even while a raw text decides what DtmInformation returns. An
// absent attribute gives an empty text, the same as one set to nothing.
QString CDeviceProfile::Attribute(const QString& name) const {
    for (const auto& attribute : dtmAttributes) {
        if (attribute.first == name) return attribute.second;
    }
    return {};
}

// Changes an attribute in its place and appends a new one, so the order in the XML stays stable
// and no name is added twice; XML does not allow an element the same attribute twice.
void CDeviceProfile::SetAttribute(const QString& name, const QString& value) {
    for (auto& attribute : dtmAttributes) {
        if (attribute.first == name) {
            attribute.second = value;
            return;
        }
    }
    dtmAttributes.append({name, value});
}

void CDeviceProfile::RemoveAttribute(const QString& name) {
    dtmAttributes.removeIf([&name](const auto& attribute) { return attribute.first == name; });
}

// Returns the raw text unchanged when there is one, else a single DTMInfo element with the
// attributes in list order and no XML declaration before it.
QString CDeviceProfile::DtmInformation() const {
    if (rawDtmInformation) return *rawDtmInformation;
    QString text;
    QXmlStreamWriter writer(&text);
    writer.writeStartElement(QStringLiteral("DTMInfo"));
    for (const auto& attribute : dtmAttributes) {
        // The writer escapes quotes and ampersands but cannot express characters XML 1.0 forbids,
        // so the value passes through XmlSafeText first.
        writer.writeAttribute(attribute.first, XmlSafeText(attribute.second));
    }
    writer.writeEndElement();
    return text;
}

}  // namespace tavrik

/*
 * Answers a control's calls from a device profile held in memory. Calls come in through small face
 * objects, one per interface, which forward to a single CDemoDtm; there each interface call runs
 * inside CCallTrace::Record, so its arguments, answer and status reach the trace. In the other
 * direction, a changed attribute is written to the profile and pushed to the control that
 * registered last. Work on the device's parameters, commissioning data or export needs
 * CompleteDevice first, which does its work once, on demand. Paths that can run foreign code or
 * open a message box hold a reference to the object until they are done.
 */
#include "dtm/demo_dtm.h"

#include "dtm/call_trace.h"
#include "dtm/device_layout.h"
#include "dtm/eds_writer.h"
#include "dtm/parameter_value.h"

#include <QApplication>
#include <QJsonObject>
#include <QMessageBox>

namespace tavrik {

namespace {

// These names do two jobs: QueryInterface asks the profile by them whether a face is offered, and
// the trace records them as the interface of a call. A changed spelling therefore alters both
// which faces a profile opens and what the trace says.
constexpr const char* kRegistration = "IDtmUiRegistration";
constexpr const char* kData = "IDtmUiData";
constexpr const char* kServices = "IDtmUiServices";
constexpr const char* kMessages = "IDtmUiMessages";
constexpr const char* kFileExport = "IDtmFileExport";
constexpr const char* kHelp = "IDtmUiHelp";
constexpr const char* kParameters = "IDtmParameters";

// The receiver written for calls that come in; PushUpdate, which calls the other way, writes
// "control" instead.
constexpr const char* kToDtm = "dtm";

// VARIANT_TRUE is -1, so a plain cast of true would give 1, which is neither flag value and which
// CCallTrace::Flag would record as a number.
VARIANT_BOOL ToFlag(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

// Boolean attributes of the DTM information are kept as the texts "1" and "0".
QString OneOrZero(bool value) {
    return value ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

// The faces live as members of one object that CDemoDtm owns, so a face pointer is valid exactly
// as long as the DTM itself. Separate objects are needed because several interfaces declare
// methods of the same name, and the trace has to tell through which one a call came.
struct CDemoDtm::Faces {
    // The IUnknown part of every face: one identity, one count.
    template <class I>
    class Face : public I {
    public:
        // The pointer back is plain and not counted. A counted one would make the DTM hold itself
        // through its own faces, and its count could never reach zero.
        explicit Face(CDemoDtm* dtm) : m_dtm(dtm) {}
        // Forwarding lets a caller get from one face to every other offered one, and asking any
        // face for IUnknown gives the same pointer, as COM's identity rule demands.
        HRESULT QueryInterface(const IID& iid, void** object) override {
            return m_dtm->QueryInterface(iid, object);
        }
        std::uint32_t AddRef() override { return m_dtm->AddRef(); }
        // This may delete the DTM and with it this very face, so nothing here may touch a member
        // after the forwarded call.
        std::uint32_t Release() override { return m_dtm->Release(); }

    protected:
        CDemoDtm* m_dtm;
    };

    // Passes its own interface name along, since Services has the same two calls and both end in
    // the same CDemoDtm methods.
    class Registration final : public Face<IDtmUiRegistration> {
    public:
        using Face::Face;
        HRESULT RegisterUI(const QString& progId, const QString& invokeId,
                           IDtmActiveXControl* control, VARIANT_BOOL flag,
                           VARIANT_BOOL* result) override {
            return m_dtm->RegisterUI(kRegistration, progId, invokeId, control, flag, result);
        }
        HRESULT UnregisterUI(const QString& invokeId, VARIANT_BOOL accessGranted,
                             VARIANT_BOOL* result) override {
            return m_dtm->UnregisterUI(kRegistration, invokeId, accessGranted, result);
        }
    };

    class Data final : public Face<IDtmUiData> {
    public:
        using Face::Face;
        HRESULT GetText(const QString& key, QString* text) override {
            return m_dtm->GetText(kData, key, text);
        }
        HRESULT GetDtmInformation(QString* xml) override {
            return m_dtm->GetDtmInformation(kData, xml);
        }
    };

    // Repeats the calls of Registration and Data under its own name and adds CloseUI and GetValue,
    // so a control that gets this face can do its registration and its reading through it alone.
    class Services final : public Face<IDtmUiServices> {
    public:
        using Face::Face;
        HRESULT CloseUI(const QString& invokeId) override { return m_dtm->CloseUI(invokeId); }
        HRESULT GetText(const QString& key, QString* text) override {
            return m_dtm->GetText(kServices, key, text);
        }
        HRESULT GetDtmInformation(QString* xml) override {
            return m_dtm->GetDtmInformation(kServices, xml);
        }
        HRESULT GetValue(const QString& name, Variant* value) override {
            return m_dtm->GetValue(name, value);
        }
        HRESULT RegisterUI(const QString& progId, const QString& invokeId,
                           IDtmActiveXControl* control, VARIANT_BOOL flag,
                           VARIANT_BOOL* result) override {
            return m_dtm->RegisterUI(kServices, progId, invokeId, control, flag, result);
        }
        HRESULT UnregisterUI(const QString& invokeId, VARIANT_BOOL accessGranted,
                             VARIANT_BOOL* result) override {
            return m_dtm->UnregisterUI(kServices, invokeId, accessGranted, result);
        }
    };

    class Messages final : public Face<IDtmUiMessages> {
    public:
        using Face::Face;
        HRESULT ShowMessage(std::int32_t type, const QString& title,
                            const QString& message) override {
            return m_dtm->ShowMessage(type, title, message);
        }
        HRESULT AskQuestion(const QString& title, const QString& message,
                            VARIANT_BOOL* result) override {
            return m_dtm->AskQuestion(title, message, result);
        }
    };

    // Both exports share one method and differ only in the format handed on, which also picks the
    // call name for the trace.
    class FileExport final : public Face<IDtmFileExport> {
    public:
        using Face::Face;
        HRESULT ExportEds(const QString& path, VARIANT_BOOL* result) override {
            return m_dtm->Export(IDeviceFileWriter::Format::Eds, path, result);
        }
        HRESULT ExportDcf(const QString& path, VARIANT_BOOL* result) override {
            return m_dtm->Export(IDeviceFileWriter::Format::Dcf, path, result);
        }
        HRESULT GetDefaultPath(QString* path) override { return m_dtm->GetDefaultPath(path); }
    };

    class Help final : public Face<IDtmUiHelp> {
    public:
        using Face::Face;
        HRESULT OpenHelp(std::uint32_t functionId, std::int32_t reserved) override {
            return m_dtm->OpenHelp(functionId, reserved);
        }
    };

    class Parameters final : public Face<IDtmParameters> {
    public:
        using Face::Face;
        HRESULT GetParameterLayout(QString* layoutXml, QString* controlDataXml) override {
            return m_dtm->GetParameterLayout(layoutXml, controlDataXml);
        }
        HRESULT GetParameter(std::uint16_t index, std::uint8_t subIndex, QString* value) override {
            return m_dtm->GetParameter(index, subIndex, value);
        }
        HRESULT SetParameter(std::uint16_t index, std::uint8_t subIndex, const QString& value,
                             VARIANT_BOOL* accepted, QString* reason) override {
            return m_dtm->SetParameter(index, subIndex, value, accepted, reason);
        }
        HRESULT GetCommissioning(const QString& key, QString* value) override {
            return m_dtm->GetCommissioning(key, value);
        }
        HRESULT SetCommissioning(const QString& key, const QString& value, VARIANT_BOOL* accepted,
                                 QString* reason) override {
            return m_dtm->SetCommissioning(key, value, accepted, reason);
        }
    };

    // The faces only store the pointer here. That matters because CDemoDtm builds them in its
    // initializer list, before its own construction has finished.
    explicit Faces(CDemoDtm* dtm)
        : registration(dtm), data(dtm), services(dtm), messages(dtm), fileExport(dtm), help(dtm),
          parameters(dtm) {}

    Registration registration;
    Data data;
    Services services;
    Messages messages;
    FileExport fileExport;
    Help help;
    Parameters parameters;
};

ComPtr<CDemoDtm> CDemoDtm::Create(const CDeviceProfile& profile, CCallTrace* trace) {
    return ComPtr<CDemoDtm>(new CDemoDtm(profile, trace));
}

// The profile is copied, so later changes to attributes, values or parameters stay within this
// DTM. The trace is only pointed to: it may be null, and otherwise has to outlive the DTM. The
// user level is remembered now because SetObserver overwrites the attribute and needs the first
// value to go back to.
CDemoDtm::CDemoDtm(const CDeviceProfile& profile, CCallTrace* trace)
    : m_profile(profile),
      m_trace(trace),
      m_faces(std::make_unique<Faces>(this)),
      m_writer(std::make_unique<CEdsWriter>()),
      m_userLevel(profile.Attribute(QStringLiteral("userLevel"))) {}

// Finishes the device data when a call first needs it; later calls return at once. It also finds
// out whether the device file can hold characters beyond Latin-1, which FileRefusal relies on, so
// a method must call this before it asks FileRefusal.
void CDemoDtm::CompleteDevice() {
    if (m_deviceComplete) return;
    m_deviceComplete = true;
    m_profile.CompleteDevice();
    if (m_profile.deviceFile) {
        // A file that is no UTF-8 text was read as Latin-1, and its export can write nothing else.
        CDeviceFile probe = *m_profile.deviceFile;
        // The probe writes U+03A9, number 937 and so above the Latin-1 limit of 255, and takes
        // SetValue's answer as the finding. It works on a copy, so the real file keeps its
        // FileName.
        m_fileHoldsAnyCharacter = probe.SetValue(QStringLiteral("FileInfo"),
                                                 QStringLiteral("FileName"), QString(QChar(0x3A9)));
    }
}

// Defined here because Faces is a complete type only from this file on, and unique_ptr needs the
// complete type to delete it.
CDemoDtm::~CDemoDtm() = default;

void CDemoDtm::SetCloseRequestHandler(std::function<void(const QString&)> handler) {
    m_closeRequest = std::move(handler);
}

// A null writer is allowed: Export then fails with the reason text for a missing writer instead of
// calling it.
void CDemoDtm::SetFileWriter(std::unique_ptr<IDeviceFileWriter> writer) {
    m_writer = std::move(writer);
}

void CDemoDtm::SetOwnMessageHandler(std::function<void(const QString&, const QString&)> handler) {
    m_ownMessage = std::move(handler);
}

// Hands out a face only when the profile offers its interface by name; IUnknown is answered in
// every case with the DTM itself. The output is cleared first, so a caller that is refused finds
// null there.
HRESULT CDemoDtm::QueryInterface(const IID& iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    IUnknown* face = nullptr;
    const auto offered = [this](const char* name) {
        return m_profile.Offers(QString::fromLatin1(name));
    };
    if (iid == IUnknown::Iid()) {
        face = this;
    } else if (iid == IDtmUiRegistration::Iid() && offered(kRegistration)) {
        face = &m_faces->registration;
    } else if (iid == IDtmUiData::Iid() && offered(kData)) {
        face = &m_faces->data;
    } else if (iid == IDtmUiServices::Iid() && offered(kServices)) {
        face = &m_faces->services;
    } else if (iid == IDtmUiMessages::Iid() && offered(kMessages)) {
        face = &m_faces->messages;
    } else if (iid == IDtmFileExport::Iid() && offered(kFileExport)) {
        face = &m_faces->fileExport;
    } else if (iid == IDtmUiHelp::Iid() && offered(kHelp)) {
        face = &m_faces->help;
    } else if (iid == IDtmParameters::Iid() && offered(kParameters)) {
        face = &m_faces->parameters;
    } else if (iid == IDispatch::Iid()) {
        // A late-bound caller reaches the object's main face.
        if (offered(kServices)) {
            face = &m_faces->services;
        } else if (offered(kRegistration)) {
            // Reached only when the services face is not offered. A profile that offers neither of
            // the two refuses IDispatch with E_NOINTERFACE.
            face = &m_faces->registration;
        }
    }
    if (!face) return E_NOINTERFACE;
    // The pointer handed out carries a reference of its own, which the caller gives back through
    // Release on whichever face it holds, since all share one count.
    AddRef();
    *object = face;
    return S_OK;
}

std::uint32_t CDemoDtm::AddRef() {
    return m_ref.Increment();
}

// The count is kept in a local variable because the object, and its counter with it, is gone after
// the delete.
std::uint32_t CDemoDtm::Release() {
    const std::uint32_t count = m_ref.Decrement();
    if (count == 0) delete this;
    return count;
}

HRESULT CDemoDtm::SetConnected(bool connected) {
    return ChangeAttribute("state",
                           connected ? QStringLiteral("Online") : QStringLiteral("Offline"));
}

// Switching the observer off restores the user level the profile had at construction, not whatever
// was set in between.
HRESULT CDemoDtm::SetObserver(bool observer) {
    return ChangeAttribute("userLevel", observer ? QStringLiteral("observer") : m_userLevel);
}

HRESULT CDemoDtm::SetPrivateDialogEnabled(bool enabled) {
    return ChangeAttribute("isPrivateDialogEnabled", OneOrZero(enabled));
}

HRESULT CDemoDtm::SetCommunicating(bool communicating) {
    return ChangeAttribute("isCommunicating", OneOrZero(communicating));
}

HRESULT CDemoDtm::SetModifiedInDevice(bool modified) {
    return ChangeAttribute("modifiedInDevice", OneOrZero(modified));
}

// Sends only the line itself and does not store it in the profile, so a later GetValue still
// answers with the profile's own values.
HRESULT CDemoDtm::SetSecondLine(const QString& line) {
    return PushUpdate(21, Variant(line));
}

HRESULT CDemoDtm::ChangeAttribute(const char* name, const QString& value) {
    return SetAttributes({{QString::fromLatin1(name), value}});
}

// Applies the whole list before one update goes out, so the control sees the attributes change
// together. The update carries the complete DTM information and not just the difference. Without a
// registered control the profile is changed all the same, and a control that asks later reads the
// new state.
HRESULT CDemoDtm::SetAttributes(const QList<QPair<QString, QString>>& attributes) {
    // A raw document from the profile cannot be edited; from the first change on the
    // device answers with its attributes.
    m_profile.rawDtmInformation.reset();
    for (const auto& attribute : attributes)
        m_profile.SetAttribute(attribute.first, attribute.second);
    return PushUpdate(1, Variant(m_profile.DtmInformation()));
}

// Sends one update to the registered control and answers with the control's status. With no
// control it answers S_FALSE, which is a success code, so FAILED does not catch it. A control
// without IUpdateUI gives the status of the query, and nothing is traced because Record has not
// started yet.
HRESULT CDemoDtm::PushUpdate(std::int32_t kind, const Variant& data) {
    if (!m_control) return S_FALSE;
    // UpdateUI may call back into this object, even to unregister or to release it. The two local
    // references keep the DTM and the control alive until the call returns, although UnregisterUI
    // clears m_control meanwhile.
    ComPtr<CDemoDtm> keep(this);
    const ComPtr<IDtmActiveXControl> control = m_control;
    ComPtr<IUpdateUI> update;
    const HRESULT query = tavrik::QueryInterface<IUpdateUI>(control.Get(), &update);
    if (FAILED(query)) return query;
    const QJsonObject args{{"kind", kind}, {"data", CCallTrace::FromVariant(data)}};
    return CCallTrace::Record(m_trace, "control", "IUpdateUI", "UpdateUI", args,
                              [&](QJsonValue*) { return update->UpdateUI(kind, data); });
}

HRESULT CDemoDtm::RegisterUI(const char* faceName, const QString& progId, const QString& invokeId,
                             IDtmActiveXControl* control, VARIANT_BOOL flag, VARIANT_BOOL* result) {
    const QJsonObject args{{"progId", progId},
                           {"invokeId", invokeId},
                           {"control", control != nullptr},
                           {"flag", CCallTrace::Flag(flag)}};
    return CCallTrace::Record(m_trace, kToDtm, faceName, "RegisterUI", args,
                              [&](QJsonValue* answer) {
                                  // Checked before the control is taken, so a call refused for its
                                  // null result leaves an earlier registration as it was.
                                  if (!result) return E_POINTER;
                                  m_control = control;
                                  *result = ToFlag(m_profile.registerUI);
                                  *answer = CCallTrace::Flag(*result);
                                  return S_OK;
                              });
}

HRESULT CDemoDtm::UnregisterUI(const char* faceName, const QString& invokeId,
                               VARIANT_BOOL accessGranted, VARIANT_BOOL* result) {
    const QJsonObject args{{"invokeId", invokeId},
                           {"accessGranted", CCallTrace::Flag(accessGranted)}};
    return CCallTrace::Record(m_trace, kToDtm, faceName, "UnregisterUI", args,
                              [&](QJsonValue* answer) {
                                  // Dropped before the result pointer is checked: even a call that
                                  // answers E_POINTER ends the updates to the control.
                                  m_control = nullptr;
                                  if (!result) return E_POINTER;
                                  *result = VARIANT_TRUE;
                                  *answer = true;
                                  return S_OK;
                              });
}

// A key without a text is no error. It is answered with "##" before the key, so NAME comes back as
// "##NAME" and the gap shows on the screen and in the trace.
HRESULT CDemoDtm::GetText(const char* faceName, const QString& key, QString* text) {
    return CCallTrace::Record(
        m_trace, kToDtm, faceName, "GetText", {{"key", key}}, [&](QJsonValue* answer) {
            if (!text) return E_POINTER;
            const auto it = m_profile.texts.constFind(key);
            *text = it != m_profile.texts.cend() ? *it : QStringLiteral("##") + key;
            *answer = *text;
            return S_OK;
        });
}

HRESULT CDemoDtm::GetDtmInformation(const char* faceName, QString* xml) {
    return CCallTrace::Record(m_trace, kToDtm, faceName, "GetDtmInformation", {},
                              [&](QJsonValue* answer) {
                                  if (!xml) return E_POINTER;
                                  *xml = m_profile.DtmInformation();
                                  *answer = *xml;
                                  return S_OK;
                              });
}

HRESULT CDemoDtm::CloseUI(const QString& invokeId) {
    // The handler may tear down the view and release the last outside reference, so this one keeps
    // the object alive until Record has finished.
    ComPtr<CDemoDtm> keep(this);
    return CCallTrace::Record(m_trace, kToDtm, kServices, "CloseUI", {{"invokeId", invokeId}},
                              [&](QJsonValue*) {
                                  // Without a handler the request is only traced and still
                                  // answered with S_OK; calling an empty std::function would
                                  // throw.
                                  if (m_closeRequest) m_closeRequest(invokeId);
                                  return S_OK;
                              });
}

// An unknown name is answered with S_OK and a default Variant, so the caller cannot tell it from a
// value that is stored as such.
HRESULT CDemoDtm::GetValue(const QString& name, Variant* value) {
    return CCallTrace::Record(m_trace, kToDtm, kServices, "GetValue", {{"name", name}},
                              [&](QJsonValue* answer) {
                                  if (!value) return E_POINTER;
                                  *value = m_profile.values.value(name);
                                  *answer = CCallTrace::FromVariant(*value);
                                  return S_OK;
                              });
}

HRESULT CDemoDtm::ShowMessage(std::int32_t type, const QString& title, const QString& message) {
    ComPtr<CDemoDtm> keep(this);
    const QJsonObject args{{"type", type}, {"title", title}, {"message", message}};
    return CCallTrace::Record(m_trace, kToDtm, kMessages, "ShowMessage", args, [&](QJsonValue*) {
        // What no message box shows (a script's run, a profile that answers by itself) still
        // reaches the person, as the DTM's own messages do.
        if (!ShowsMessageBoxes() && m_ownMessage) m_ownMessage(title, message);
        // Inform opens a box only when ShowsMessageBoxes is true, the opposite of the condition
        // above, so a message takes either the handler or the box and not both.
        Inform(title, message);
        return S_OK;
    });
}

HRESULT CDemoDtm::AskQuestion(const QString& title, const QString& message, VARIANT_BOOL* result) {
    ComPtr<CDemoDtm> keep(this);
    const QJsonObject args{{"title", title}, {"message", message}};
    return CCallTrace::Record(m_trace, kToDtm, kMessages, "AskQuestion", args,
                              [&](QJsonValue* answer) {
                                  // Checked before Ask, so a call that has nowhere to put the
                                  // answer neither uses up a prepared one nor opens a box.
                                  if (!result) return E_POINTER;
                                  *result = ToFlag(Ask(title, message));
                                  *answer = CCallTrace::Flag(*result);
                                  return S_OK;
                              });
}

// Writes the device file in the given format. A file that could not be written is not a failed
// call: the status stays S_OK, the result is VARIANT_FALSE, and the person is told why through
// Report.
HRESULT CDemoDtm::Export(IDeviceFileWriter::Format format, const QString& path,
                         VARIANT_BOOL* result) {
    ComPtr<CDemoDtm> keep(this);
    const bool eds = format == IDeviceFileWriter::Format::Eds;
    return CCallTrace::Record(
        m_trace, kToDtm, kFileExport, eds ? "ExportEds" : "ExportDcf", {{"path", path}},
        [&](QJsonValue* answer) {
            if (!result) return E_POINTER;
            // Filled in beforehand so that OwnWords has a path to name even where no writer runs;
            // in that case only the reason is added.
            DeviceFileWriteFailure failure{DeviceFileWriteFailure::Kind::System, path, QString()};
            bool written = false;
            if (m_writer) {
                // The writer gets the profile as it stands, so the device must be complete, and
                // parameters accepted earlier are part of what it is given.
                CompleteDevice();
                written = m_writer->Write(m_profile, format, path, &failure);
            } else {
                failure.reason = Text("DTM_REASON_NO_WRITER");
            }
            if (!written) Report(Text("TITLE_EXCLAMATION"), OwnWords(failure));
            *result = ToFlag(written);
            *answer = CCallTrace::Flag(*result);
            return S_OK;
        });
}

HRESULT CDemoDtm::GetDefaultPath(QString* path) {
    return CCallTrace::Record(m_trace, kToDtm, kFileExport, "GetDefaultPath", {},
                              [&](QJsonValue* answer) {
                                  if (!path) return E_POINTER;
                                  *path = m_profile.defaultPath;
                                  *answer = *path;
                                  return S_OK;
                              });
}

HRESULT CDemoDtm::OpenHelp(std::uint32_t functionId, std::int32_t reserved) {
    ComPtr<CDemoDtm> keep(this);
    // The id is widened to 64 bits because it is unsigned: 4294967295 would turn into -1 as a
    // 32-bit signed number.
    const QJsonObject args{{"functionId", static_cast<qint64>(functionId)}, {"reserved", reserved}};
    return CCallTrace::Record(m_trace, kToDtm, kHelp, "OpenHelp", args, [&](QJsonValue*) {
        Inform(Text("DTM_TITLE_HELP"),
               Text("DTM_MESSAGE_HELP")
                   .arg(m_profile.Attribute(QStringLiteral("name")), QString::number(functionId)));
        return S_OK;
    });
}

// Builds the layout afresh on each call from the device as it is then, including values that
// SetParameter has stored. Both outputs are required, and neither is written when one is null.
HRESULT CDemoDtm::GetParameterLayout(QString* layoutXml, QString* controlDataXml) {
    return CCallTrace::Record(m_trace, kToDtm, kParameters, "GetParameterLayout", {},
                              [&](QJsonValue* answer) {
                                  if (!layoutXml || !controlDataXml) return E_POINTER;
                                  CompleteDevice();
                                  DeviceLayoutOptions options;
                                  options.commissioning = true;
                                  options.texts = m_profile.texts;
                                  // A profile need not have a device file; the pointer passed here
                                  // is null then.
                                  const DeviceLayout layout = MakeDeviceLayout(
                                      m_profile.device, m_profile.deviceFile.get(), options);
                                  *layoutXml = layout.layoutXml;
                                  *controlDataXml = layout.controlDataXml;
                                  *answer = QJsonObject{{"layout", *layoutXml},
                                                        {"controlData", *controlDataXml}};
                                  return S_OK;
                              });
}

HRESULT CDemoDtm::GetParameter(std::uint16_t index, std::uint8_t subIndex, QString* value) {
    const QJsonObject args{{"index", index}, {"subIndex", subIndex}};
    return CCallTrace::Record(m_trace, kToDtm, kParameters, "GetParameter", args,
                              [&](QJsonValue* answer) {
                                  if (!value) return E_POINTER;
                                  CompleteDevice();
                                  const DictionaryEntry* entry =
                                      FindVariable(m_profile.device, index, subIndex);
                                  // An object the device does not have is an error of the call
                                  // itself, and the value is left untouched.
                                  if (!entry) return E_INVALIDARG;
                                  *value = m_profile.device.ConfiguredValue(*entry);
                                  *answer = *value;
                                  return S_OK;
                              });
}

// Two kinds of no are kept apart. An unknown object fails with E_INVALIDARG and sets neither
// output, while a value that is not acceptable gives S_OK with accepted false and the reason as
// text. On acceptance the reason is empty.
HRESULT CDemoDtm::SetParameter(std::uint16_t index, std::uint8_t subIndex, const QString& value,
                               VARIANT_BOOL* accepted, QString* reason) {
    const QJsonObject args{{"index", index}, {"subIndex", subIndex}, {"value", value}};
    return CCallTrace::Record(
        m_trace, kToDtm, kParameters, "SetParameter", args, [&](QJsonValue* answer) {
            if (!accepted || !reason) return E_POINTER;
            CompleteDevice();
            DictionaryEntry* entry = FindVariable(&m_profile.device, index, subIndex);
            if (!entry) return E_INVALIDARG;
            std::optional<QString> refusal =
                ParameterValueRefusal(*entry, value, m_profile.device.nodeId, m_profile.texts);
            // Asked only when the value itself is acceptable, so the caller gets one reason, the
            // first that applies.
            if (!refusal) refusal = FileRefusal(entry->name, value);
            // Stored without surrounding blanks: an accepted " 5 " is kept as "5". The checks
            // above saw the text as it was typed.
            if (!refusal) entry->value = value.trimmed();
            *accepted = ToFlag(!refusal);
            *reason = refusal.value_or(QString());
            *answer = QJsonObject{{"accepted", !refusal}, {"reason", *reason}};
            return S_OK;
        });
}

HRESULT CDemoDtm::GetCommissioning(const QString& key, QString* value) {
    return CCallTrace::Record(m_trace, kToDtm, kParameters, "GetCommissioning", {{"key", key}},
                              [&](QJsonValue* answer) {
                                  if (!value) return E_POINTER;
                                  CompleteDevice();
                                  const auto known = CommissioningValue(m_profile.device, key);
                                  if (!known) return E_INVALIDARG;
                                  *value = *known;
                                  *answer = *value;
                                  return S_OK;
                              });
}

// Sets one commissioning value and answers in the manner of SetParameter: an unknown key is
// E_INVALIDARG, a refused value is S_OK with a reason. Nothing is pushed to the control, which
// learns of a changed identification line by asking GetValue.
HRESULT CDemoDtm::SetCommissioning(const QString& key, const QString& value,
                                   VARIANT_BOOL* accepted, QString* reason) {
    const QJsonObject args{{"key", key}, {"value", value}};
    return CCallTrace::Record(
        m_trace, kToDtm, kParameters, "SetCommissioning", args, [&](QJsonValue* answer) {
            if (!accepted || !reason) return E_POINTER;
            CompleteDevice();
            if (!CommissioningValue(m_profile.device, key)) return E_INVALIDARG;
            CDeviceDescription& device = m_profile.device;
            // The third identification line tells the node and bit rate while it is the one
            // this DTM writes.
            const auto nodeLine = [this, &device] {
                return m_profile.NodeLine(device.nodeId, device.baudrate);
            };
            // The comparison has to come before the device changes. If the stored line equals the
            // one for node 5 and the node becomes 7, it is replaced by the line for node 7;
            // compared afterwards, the two would no longer match. A line with other words in it is
            // left alone.
            const QString thirdLineKey = QStringLiteral("IDENTIFICATION_3RD_LINE");
            const bool tellsNode =
                m_profile.values.value(thirdLineKey) == Variant(nodeLine());
            // The file is asked first because SetCommissioningValue both checks and stores. In the
            // other order a value the file cannot hold would already be in the device when it is
            // refused.
            std::optional<QString> refusal = FileRefusal(key, value);
            if (!refusal) refusal = SetCommissioningValue(&device, key, value, m_profile.texts);
            if (!refusal && tellsNode) m_profile.values.insert(thirdLineKey, Variant(nodeLine()));
            *accepted = ToFlag(!refusal);
            *reason = refusal.value_or(QString());
            *answer = QJsonObject{{"accepted", !refusal}, {"reason", *reason}};
            return S_OK;
        });
}

// Gives a reason when the device file is limited to Latin-1 and the text has a character outside
// it, naming the first one found. "é" (0xE9) passes, "€" (0x20AC) does not. The limit 0xFF itself
// is still allowed.
std::optional<QString> CDemoDtm::FileRefusal(const QString& name, const QString& text) const {
    if (m_fileHoldsAnyCharacter) return std::nullopt;
    for (const QChar c : text) {
        if (c.unicode() > 0xFF) {
            return Text("DTM_REASON_LATIN1").arg(name, QString(c));
        }
    }
    return std::nullopt;
}

// Looks up the DTM's own wording. Unlike GetText, a missing key gives an empty string, and arg
// then finds no place marker to fill, so the whole message stays empty.
QString CDemoDtm::Text(const char* key) const {
    return m_profile.texts.value(QString::fromLatin1(key));
}

QString CDemoDtm::OwnWords(const DeviceFileWriteFailure& failure) const {
    if (failure.kind == DeviceFileWriteFailure::Kind::NoFileName)
        return Text("DTM_MESSAGE_NO_FILE_NAME");
    // Both values go in with a single arg call, which replaces the markers in one pass. With two
    // calls a path that contains "%2" would be taken for a marker itself.
    return Text("DTM_MESSAGE_NOT_WRITTEN").arg(failure.path, failure.reason);
}

// For the DTM's own messages: the handler gets each one whether or not a box is shown as well,
// while ShowMessage calls it only in place of the box.
void CDemoDtm::Report(const QString& title, const QString& message) const {
    if (m_ownMessage) m_ownMessage(title, message);
    Inform(title, message);
}

// Boxes appear only when someone is there to close them: the run is attended and the profile
// leaves the answers to the person.
bool CDemoDtm::ShowsMessageBoxes() const {
    return !m_unattended && m_profile.answers == CDeviceProfile::Answers::Ask;
}

void CDemoDtm::Inform(const QString& title, const QString& message) const {
    if (!ShowsMessageBoxes()) return;
    QMessageBox box(QMessageBox::Information, title, message, QMessageBox::Ok,
                    QApplication::activeWindow());
    // This blocks in an event loop of its own, where other calls can arrive and references can be
    // dropped. Callers therefore hold a reference to the DTM across it.
    box.exec();
}

// Finds the answer in a fixed order: a prepared one first, then the profile's standing yes or no,
// then no for an unattended run, and only then a message box. A profile set to yes therefore says
// yes even when unattended.
bool CDemoDtm::Ask(const QString& title, const QString& message) {
    if (m_nextAnswer) {
        const bool answer = *m_nextAnswer;
        // A prepared answer serves one question; the next falls back to the profile.
        m_nextAnswer.reset();
        return answer;
    }
    switch (m_profile.answers) {
        case CDeviceProfile::Answers::Yes:
            return true;
        case CDeviceProfile::Answers::No:
            return false;
        case CDeviceProfile::Answers::Ask:
            break;
    }
    if (m_unattended) return false;
    QMessageBox box(QMessageBox::Question, title, message, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // Return alone must not agree to anything, so No is preselected, and only a click on Yes or
    // its equivalent counts as consent.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

}  // namespace tavrik

// The demo DTM business object: a built-in CANopen device (or one from a profile) behind
// every DTM interface the control uses. It shows messages, questions and help in message
// boxes, writes device description files through its file writer, and pushes updates to
// the control it was given at registration through that control's IUpdateUI face. The values
// set through its parameters are kept in its device description, which its exports write.
// Every call it receives and every update it pushes goes to the trace.
#pragma once

#include "tavrik/common/com.h"
#include "dtm/device_file_writer.h"
#include "dtm/device_profile.h"
#include "tavrik/common/dtm_interfaces.h"

#include <QString>

#include <QList>
#include <QPair>

#include <functional>
#include <memory>
#include <optional>

namespace tavrik {

class CCallTrace;

class CDemoDtm final : public IUnknown {
public:
    // Starts with one reference held by the returned pointer. `trace` may be null and
    // must outlive the object.
    static ComPtr<CDemoDtm> Create(const CDeviceProfile& profile, CCallTrace* trace);

    // CloseUI asks the frame to close the user interface through this; the frame must not
    // release the control from inside the call.
    void SetCloseRequestHandler(std::function<void(const QString& invokeId)> handler);
    // The EDS and DCF writer (CEdsWriter unless replaced). Without a writer, export
    // requests are answered false with a message.
    void SetFileWriter(std::unique_ptr<IDeviceFileWriter> writer);
    // Nobody is there to dismiss a message box: messages and help return at once, and a
    // question with no answer set before is answered as the profile says ("no" for "ask").
    void SetUnattended(bool unattended) { m_unattended = unattended; }
    // The next question is answered so, without a message box, whatever the profile says.
    void SetNextAnswer(bool yes) { m_nextAnswer = yes; }
    // Sees every message the DTM gives of its own accord (a failed export), whether or not a
    // message box shows it, and every message of the user interface that no box shows.
    void SetOwnMessageHandler(
        std::function<void(const QString& title, const QString& message)> handler);

    const CDeviceProfile& Profile() const { return m_profile; }
    // The control given at RegisterUI, until UnregisterUI or ForgetControl.
    bool HasControl() const { return static_cast<bool>(m_control); }
    // Drops the control reference (the frame does so before it releases the control).
    void ForgetControl() { m_control = nullptr; }

    // The device changes and the new DTM information goes to the control (update kind 1).
    // Each answers the status of the update, S_FALSE when no control is registered.
    HRESULT SetConnected(bool connected);
    HRESULT SetObserver(bool observer);
    HRESULT SetPrivateDialogEnabled(bool enabled);
    HRESULT SetCommunicating(bool communicating);
    HRESULT SetModifiedInDevice(bool modified);
    // A new second identification line (update kind 21).
    HRESULT SetSecondLine(const QString& line);
    // Several attributes of the DTM information at once, in one update of kind 1.
    HRESULT SetAttributes(const QList<QPair<QString, QString>>& attributes);
    HRESULT PushUpdate(std::int32_t kind, const Variant& data);

    // IUnknown: one identity behind every face; a face the profile does not offer
    // answers E_NOINTERFACE.
    HRESULT QueryInterface(const IID& iid, void** object) override;
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;

private:
    struct Faces;
    friend struct Faces;

    CDemoDtm(const CDeviceProfile& profile, CCallTrace* trace);
    ~CDemoDtm() override;

    HRESULT ChangeAttribute(const char* name, const QString& value);
    void Report(const QString& title, const QString& message) const;
    // The text of one of the DTM's keys, in its language (a profile's own over the built-in).
    QString Text(const char* key) const;
    // A file the writer could not write, in the DTM's language; the system's reason is
    // passed on as the system gives it.
    QString OwnWords(const DeviceFileWriteFailure& failure) const;

    // The operations behind the faces; faceName tells the trace where a call arrived.
    HRESULT RegisterUI(const char* faceName, const QString& progId, const QString& invokeId,
                       IDtmActiveXControl* control, VARIANT_BOOL flag, VARIANT_BOOL* result);
    HRESULT UnregisterUI(const char* faceName, const QString& invokeId, VARIANT_BOOL accessGranted,
                         VARIANT_BOOL* result);
    HRESULT GetText(const char* faceName, const QString& key, QString* text);
    HRESULT GetDtmInformation(const char* faceName, QString* xml);
    HRESULT CloseUI(const QString& invokeId);
    HRESULT GetValue(const QString& name, Variant* value);
    HRESULT ShowMessage(std::int32_t type, const QString& title, const QString& message);
    HRESULT AskQuestion(const QString& title, const QString& message, VARIANT_BOOL* result);
    HRESULT Export(IDeviceFileWriter::Format format, const QString& path, VARIANT_BOOL* result);
    HRESULT GetDefaultPath(QString* path);
    HRESULT OpenHelp(std::uint32_t functionId, std::int32_t reserved);
    HRESULT GetParameterLayout(QString* layoutXml, QString* controlDataXml);
    HRESULT GetParameter(std::uint16_t index, std::uint8_t subIndex, QString* value);
    HRESULT SetParameter(std::uint16_t index, std::uint8_t subIndex, const QString& value,
                         VARIANT_BOOL* accepted, QString* reason);
    HRESULT GetCommissioning(const QString& key, QString* value);
    HRESULT SetCommissioning(const QString& key, const QString& value, VARIANT_BOOL* accepted,
                             QString* reason);
    // Why the device's own file cannot hold `text` as the value of `name`: a file read as
    // Latin-1 holds no other character. None when it can, and for a device of no file.
    std::optional<QString> FileRefusal(const QString& name, const QString& text) const;
    // The device read from its file made whole, at the first call that needs its dictionary.
    void CompleteDevice();

    // Message boxes, shown only when the profile says "ask" and somebody is there.
    bool ShowsMessageBoxes() const;
    void Inform(const QString& title, const QString& message) const;
    bool Ask(const QString& title, const QString& message);

    RefCount m_ref;
    CDeviceProfile m_profile;
    CCallTrace* m_trace;
    std::unique_ptr<Faces> m_faces;
    ComPtr<IDtmActiveXControl> m_control;
    std::function<void(const QString&)> m_closeRequest;
    std::unique_ptr<IDeviceFileWriter> m_writer;
    std::function<void(const QString&, const QString&)> m_ownMessage;
    QString m_userLevel;  // the level to return to when observer mode ends
    bool m_unattended = false;
    std::optional<bool> m_nextAnswer;
    bool m_fileHoldsAnyCharacter = true;
    bool m_deviceComplete = false;
};

}  // namespace tavrik

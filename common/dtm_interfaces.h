/// \file
/// The interfaces between the component, the FDT frame and the DTM business object.
/// Operations keep the slot order in which the DTM side numbers them; strings are passed
/// as QString (a null string equals an empty one) and flags as VARIANT_BOOL. Each operation
/// answers an HRESULT; a caller never deletes an interface it was given, it releases it.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/common/variant.h"
#include "tavrik/tavrik_ui_export.h"

namespace tavrik {

/// FDT: the frame initialises and releases the user-interface control through this. The
/// library's control object implements it; a component does not.
class TAVRIK_UI_EXPORT IDtmActiveXControl : public IDispatch {
public:
    /// The interface's identifier, for QueryInterface.
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{036D1486-387B-11D4-86E1-00E0987270B9}");
        return iid;
    }
    /// 1: *result true when the user interface registered itself with the DTM.
    virtual HRESULT Init(const QString& invokeId, const QString& functionCall, IUnknown* dtm,
                         VARIANT_BOOL* result) = 0;
    /// 2: *result false when the user interface vetoes its release.
    virtual HRESULT PrepareToRelease(VARIANT_BOOL* result) = 0;

protected:
    ~IDtmActiveXControl() override = default;
};

/// The DTM pushes updates to the control through this: kind 1 a DTM information document,
/// kind 21 a new second identification line; other kinds are passed on unchanged.
class TAVRIK_UI_EXPORT IUpdateUI : public IDispatch {
public:
    /// The interface's identifier, for QueryInterface.
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{A3C2E51F-18E9-4398-A1F7-B1A2AD7546FA}");
        return iid;
    }
    /// One update; the data is read as text and reaches the edit model, the areas and the views.
    virtual HRESULT UpdateUI(std::int32_t kind, const Variant& data) = 0;

protected:
    ~IUpdateUI() override = default;
};

/// The DTM's side of the registration: a user interface registers when it starts and
/// unregisters when it is released. Optional; without it the DTM's IDtmUiServices serves.
class TAVRIK_UI_EXPORT IDtmUiRegistration : public IDispatch {
public:
    /// The interface's identifier, for QueryInterface.
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{3E6F7165-4F50-4554-BF0B-0AD7A9C82231}");
        return iid;
    }
    /// *result true = access granted (the user interface may change data). The library
    /// always passes VARIANT_TRUE as the flag.
    virtual HRESULT RegisterUI(const QString& progId, const QString& invokeId,
                               IDtmActiveXControl* control, VARIANT_BOOL flag,
                               VARIANT_BOOL* result) = 0;
    /// Ends the registration of the user interface started with `invokeId`, telling whether it
    /// had been granted access; the answer changes nothing.
    virtual HRESULT UnregisterUI(const QString& invokeId, VARIANT_BOOL accessGranted,
                                 VARIANT_BOOL* result) = 0;

protected:
    ~IDtmUiRegistration() override = default;
};

/// The DTM's texts and its information document, reached from its IDtmUiRegistration.
class TAVRIK_UI_EXPORT IDtmUiData : public IDispatch {
public:
    /// The interface's identifier, for QueryInterface.
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{2FFEA4C3-D112-46F5-A195-617C6AC734B6}");
        return iid;
    }
    /// A key the DTM does not know is answered with "##" + key.
    virtual HRESULT GetText(const QString& key, QString* text) = 0;
    /// The DTM information document (XML): name, device description, states, user level.
    virtual HRESULT GetDtmInformation(QString* xml) = 0;

protected:
    ~IDtmUiData() override = default;
};

/// What the DTM offers every user interface: closing it, its texts, its information
/// document and its named values, and the registration of a DTM without IDtmUiRegistration.
class TAVRIK_UI_EXPORT IDtmUiServices : public IDispatch {
public:
    /// The interface's identifier, for QueryInterface.
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{94CA280D-2D05-4CED-B309-4A30EB0B895F}");
        return iid;
    }
    /// Asks the frame to close the user interface started with `invokeId`; the host may release
    /// the control from inside this call.
    virtual HRESULT CloseUI(const QString& invokeId) = 0;
    /// A key the DTM does not know is answered with "##" + key.
    virtual HRESULT GetText(const QString& key, QString* text) = 0;
    /// The DTM information document (XML), as IDtmUiData::GetDtmInformation.
    virtual HRESULT GetDtmInformation(QString* xml) = 0;
    /// One of the DTM's named values, read as a Variant.
    virtual HRESULT GetValue(const QString& name, Variant* value) = 0;
    /// Used only when the DTM lacks IDtmUiRegistration.
    ///@{
    virtual HRESULT RegisterUI(const QString& progId, const QString& invokeId,
                               IDtmActiveXControl* control, VARIANT_BOOL flag,
                               VARIANT_BOOL* result) = 0;
    virtual HRESULT UnregisterUI(const QString& invokeId, VARIANT_BOOL accessGranted,
                                 VARIANT_BOOL* result) = 0;
    ///@}

protected:
    ~IDtmUiServices() override = default;
};

/// The DTM shows the user interface's messages and questions: the library never shows a
/// message box of its own.
class TAVRIK_UI_EXPORT IDtmUiMessages : public IDispatch {
public:
    /// The interface's identifier, for QueryInterface.
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{C2D030E3-4573-4B74-830B-D9BAB2CEB776}");
        return iid;
    }
    /// Shown to the user; returns when dismissed. The system always passes type 0.
    virtual HRESULT ShowMessage(std::int32_t type, const QString& title,
                                const QString& message) = 0;
    /// *result true = the user said yes.
    virtual HRESULT AskQuestion(const QString& title, const QString& message,
                                VARIANT_BOOL* result) = 0;

protected:
    ~IDtmUiMessages() override = default;
};

/// The DTM writes its device description file: the export component's business.
class TAVRIK_UI_EXPORT IDtmFileExport : public IDispatch {
public:
    /// The interface's identifier, for QueryInterface.
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{A51A41E3-BD36-4276-8FA4-EF8B02ACE9FC}");
        return iid;
    }
    /// Writes the device description to `path` as an EDS or a DCF; *result true when written.
    ///@{
    virtual HRESULT ExportEds(const QString& path, VARIANT_BOOL* result) = 0;
    virtual HRESULT ExportDcf(const QString& path, VARIANT_BOOL* result) = 0;
    ///@}
    /// A suggested file path; may be empty.
    virtual HRESULT GetDefaultPath(QString* path) = 0;

protected:
    ~IDtmFileExport() override = default;
};

/// The DTM's device parameters: a parameter component shows them and hands every change the
/// user makes to the DTM through this, one variable at a time; optional.
///
/// A variable is named by its object's index and sub-index (0 for a plain variable); values
/// are text as a device description file writes them ("10", "0x185", "$NODEID+0x180",
/// "Output 1"). The commissioning of the device on its network is named by the keys of a
/// DCF's [DeviceComissioning] section: "NodeID", "Baudrate", "NodeName", "NetNumber",
/// "NetworkName". A value that the DTM does not take is refused with S_OK, *accepted false and
/// a reason in words for the person; the old value stays. An index, sub-index or key the
/// device does not have answers E_INVALIDARG.
class TAVRIK_UI_EXPORT IDtmParameters : public IDispatch {
public:
    /// The interface's identifier, for QueryInterface.
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{6F1D2B8E-4C57-4A0E-9E3B-2D7C1A5F8B40}");
        return iid;
    }
    /// 1: A layout description (XML) that shows the device's parameters, and its control data
    /// (XML, may be empty). A control shows the variable its tag names: "1018sub02" is index
    /// 1018h, sub-index 2; a commissioning key is its own tag ("NodeID").
    virtual HRESULT GetParameterLayout(QString* layoutXml, QString* controlDataXml) = 0;
    /// 2: The variable's current value: the one set, else its default, with "$NODEID" worked
    /// out for the device's node id.
    virtual HRESULT GetParameter(std::uint16_t index, std::uint8_t subIndex, QString* value) = 0;
    /// 3: Sets the variable's value; *accepted false with `reason` when refused.
    virtual HRESULT SetParameter(std::uint16_t index, std::uint8_t subIndex, const QString& value,
                                 VARIANT_BOOL* accepted, QString* reason) = 0;
    /// 4: One value of the device's commissioning, by its key.
    virtual HRESULT GetCommissioning(const QString& key, QString* value) = 0;
    /// 5: Sets one value of the commissioning; *accepted false with `reason` when refused.
    virtual HRESULT SetCommissioning(const QString& key, const QString& value,
                                     VARIANT_BOOL* accepted, QString* reason) = 0;

protected:
    ~IDtmParameters() override = default;
};

/// The DTM's help, reached from its IDtmUiServices; optional.
class TAVRIK_UI_EXPORT IDtmUiHelp : public IDispatch {
public:
    /// The interface's identifier, for QueryInterface.
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{3DFB83D6-CE76-44EE-B50C-8258FCB09628}");
        return iid;
    }
    /// Opens the DTM's help on the function the user interface was started for (the function
    /// call's id); `reserved` is 0.
    virtual HRESULT OpenHelp(std::uint32_t functionId, std::int32_t reserved) = 0;

protected:
    ~IDtmUiHelp() override = default;
};

}  // namespace tavrik

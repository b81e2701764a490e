// The interfaces between the component, the FDT frame and the DTM business object.
// Operations keep the slot order in which the DTM side numbers them; strings are passed
// as QString (a null string equals an empty one) and flags as VARIANT_BOOL.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/common/variant.h"

namespace tavrik {

// FDT: the frame initialises and releases the user-interface control through this.
class IDtmActiveXControl : public IDispatch {
public:
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{036D1486-387B-11D4-86E1-00E0987270B9}");
        return iid;
    }
    // 1: *result true when the user interface registered itself with the DTM.
    virtual HRESULT Init(const QString& invokeId, const QString& functionCall, IUnknown* dtm,
                         VARIANT_BOOL* result) = 0;
    // 2: *result false when the user interface vetoes its release.
    virtual HRESULT PrepareToRelease(VARIANT_BOOL* result) = 0;

protected:
    ~IDtmActiveXControl() override = default;
};

// The DTM pushes updates to the control through this: kind 1 a DTM information document,
// kind 21 a new second identification line; other kinds are passed on unchanged.
class IUpdateUI : public IDispatch {
public:
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{A3C2E51F-18E9-4398-A1F7-B1A2AD7546FA}");
        return iid;
    }
    virtual HRESULT UpdateUI(std::int32_t kind, const Variant& data) = 0;

protected:
    ~IUpdateUI() override = default;
};

class IDtmUiRegistration : public IDispatch {
public:
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{3E6F7165-4F50-4554-BF0B-0AD7A9C82231}");
        return iid;
    }
    // *result true = access granted.
    virtual HRESULT RegisterUI(const QString& progId, const QString& invokeId,
                               IDtmActiveXControl* control, VARIANT_BOOL flag,
                               VARIANT_BOOL* result) = 0;
    virtual HRESULT UnregisterUI(const QString& invokeId, VARIANT_BOOL accessGranted,
                                 VARIANT_BOOL* result) = 0;

protected:
    ~IDtmUiRegistration() override = default;
};

class IDtmUiData : public IDispatch {
public:
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{2FFEA4C3-D112-46F5-A195-617C6AC734B6}");
        return iid;
    }
    // A key the DTM does not know is answered with "##" + key.
    virtual HRESULT GetText(const QString& key, QString* text) = 0;
    virtual HRESULT GetDtmInformation(QString* xml) = 0;

protected:
    ~IDtmUiData() override = default;
};

class IDtmUiServices : public IDispatch {
public:
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{94CA280D-2D05-4CED-B309-4A30EB0B895F}");
        return iid;
    }
    virtual HRESULT CloseUI(const QString& invokeId) = 0;
    virtual HRESULT GetText(const QString& key, QString* text) = 0;
    virtual HRESULT GetDtmInformation(QString* xml) = 0;
    virtual HRESULT GetValue(const QString& name, Variant* value) = 0;
    // Used only when the DTM lacks IDtmUiRegistration.
    virtual HRESULT RegisterUI(const QString& progId, const QString& invokeId,
                               IDtmActiveXControl* control, VARIANT_BOOL flag,
                               VARIANT_BOOL* result) = 0;
    virtual HRESULT UnregisterUI(const QString& invokeId, VARIANT_BOOL accessGranted,
                                 VARIANT_BOOL* result) = 0;

protected:
    ~IDtmUiServices() override = default;
};

class IDtmUiMessages : public IDispatch {
public:
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{C2D030E3-4573-4B74-830B-D9BAB2CEB776}");
        return iid;
    }
    // Shown to the user; returns when dismissed. The system always passes type 0.
    virtual HRESULT ShowMessage(std::int32_t type, const QString& title,
                                const QString& message) = 0;
    // *result true = the user said yes.
    virtual HRESULT AskQuestion(const QString& title, const QString& message,
                                VARIANT_BOOL* result) = 0;

protected:
    ~IDtmUiMessages() override = default;
};

class IDtmFileExport : public IDispatch {
public:
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{A51A41E3-BD36-4276-8FA4-EF8B02ACE9FC}");
        return iid;
    }
    virtual HRESULT ExportEds(const QString& path, VARIANT_BOOL* result) = 0;
    virtual HRESULT ExportDcf(const QString& path, VARIANT_BOOL* result) = 0;
    // A suggested file path; may be empty.
    virtual HRESULT GetDefaultPath(QString* path) = 0;

protected:
    ~IDtmFileExport() override = default;
};

class IDtmUiHelp : public IDispatch {
public:
    static const IID& Iid() {
        static const IID iid = GUID::FromString("{3DFB83D6-CE76-44EE-B50C-8258FCB09628}");
        return iid;
    }
    virtual HRESULT OpenHelp(std::uint32_t functionId, std::int32_t reserved) = 0;

protected:
    ~IDtmUiHelp() override = default;
};

}  // namespace tavrik

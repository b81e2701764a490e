/*
 * Supplies the default behaviour a concrete edit model builds on. Initialize stores the link
 * context first; ProcessEvent then hands this object to the event, which calls back one of the
 * On... handlers, so a derived model overrides just the handlers it needs. ReleaseDtm ends the DTM
 * link but leaves the rest of the context in place.
 */
#include "tavrik/model/edit_model_base.h"

#include "tavrik/common/xml.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/model/ui_event_base.h"
#include "tavrik/model/value_conversion.h"

namespace tavrik {

namespace {

// Binds the prefix used in the XPath below. Matching goes by namespace URI, so the document itself
// may use another prefix.
const QString kFunctionsNamespace = QStringLiteral("xmlns:func='x-schema:DTMFunctionsSchema.xml'");
const QString kFunctionIdXPath = QStringLiteral("//@func:functionId");
const QString kObserverLevel = QStringLiteral("observer");

}  // namespace

CEditModelBase::CEditModelBase() = default;

CEditModelBase::~CEditModelBase() = default;

void CEditModelBase::UpdateUI(int, const QString&) {}

// A ComError from either query leaves before the controller is stored; on a first call
// IsEditingAllowed then keeps answering false.
void CEditModelBase::Initialize(IUIController* controller, ITextResource* textProvider,
                                ComPtr<IUnknown> dtm, const QString& invokeId,
                                const QString& progId) {
    // QueryOptional answers null for a missing interface or a null DTM and throws ComError
    // for any other failure; the DTM reference itself goes when `dtm` leaves scope.
    m_dtmUiData = QueryOptional<IDtmUiData>(dtm.Get());
    m_dtmUiServices = QueryOptional<IDtmUiServices>(dtm.Get());
    m_invokeId = invokeId;
    m_controller = controller;
    m_textProvider = textProvider;
    m_progId = progId;
}

// Drops this object's references only: pointers already handed out by the getters keep their own.
// Controller, text provider and strings stay usable.
void CEditModelBase::ReleaseDtm() {
    m_dtmUiData = nullptr;
    m_dtmUiServices = nullptr;
}

bool CEditModelBase::ProcessEvent(CUIEventBase& event) {
    return event.Accept(*this);
}

void CEditModelBase::ShowHelp(int, quint32) {}

void CEditModelBase::SetFunctionCall(const QString& functionCall) {
    m_functionCall = functionCall;
}

// Kept for GetUserLevel; the editing rule asks the controller for its level instead of reading
// this copy.
void CEditModelBase::SetUserLevel(const QString& userLevel) {
    m_userLevel = userLevel;
}

// Without a controller, as before Initialize, the answer is no. The comparison is case-sensitive:
// "observer" is refused outright, while "Observer" passes on to the access check.
bool CEditModelBase::IsEditingAllowed() {
    if (!m_controller) return false;
    return m_controller->GetUserLevel() != kObserverLevel && m_controller->IsAccessGranted();
}

bool CEditModelBase::CanRelease() {
    return true;
}

void CEditModelBase::OnViewStateChanged(int) {}

bool CEditModelBase::OnActionEvent(CActionEvent&) {
    return false;
}
bool CEditModelBase::OnViewActivatedEvent(CViewActivatedEvent&) {
    return false;
}
bool CEditModelBase::OnViewRequestEvent(CViewRequestEvent&) {
    return false;
}
bool CEditModelBase::OnBitEnumSetEvent(CBitEnumSetEvent&) {
    return false;
}
bool CEditModelBase::OnComboBoxSetEvent(CComboBoxSetEvent&) {
    return false;
}
bool CEditModelBase::OnTextDataSetEvent(CTextDataSetEvent&) {
    return false;
}
bool CEditModelBase::OnReservedEvent(CUIEventBase&) {
    return false;
}
bool CEditModelBase::OnOptionSetEvent(COptionSetEvent&) {
    return false;
}

quint32 CEditModelBase::GetFunctionId() const {
    // 0 stands for "no usable function id", so every failure on the way ends there.
    try {
        const XmlDocumentPtr document = LoadXmlDocument(m_functionCall);
        if (!document) return 0;
        // Must precede the selection, or the func prefix in the XPath is unbound.
        document->SetSelectionNamespaces(kFunctionsNamespace);
        const XmlNode attribute = document->SelectSingleNode(kFunctionIdXPath);
        if (!attribute) return 0;
        // Read as decimal, so functionId="12" gives 12. A literal "0" cannot be told apart from a
        // missing id.
        return ParseUInt32(attribute.Text(), 10);
    } catch (...) {
        return 0;
    }
}

}  // namespace tavrik

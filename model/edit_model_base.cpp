/*
 * Keeps what links an edit model to its controller and DTM, and gives neutral answers a concrete
 * model overrides where needed. Initialize asks the DTM for its two interfaces and stores them
 * with the rest of the context; ReleaseDtm drops only those interfaces. Events enter through
 * ProcessEvent and come back to the matching handler of the same object. Editing permission and
 * the active view are asked of the controller on each call, not cached here.
 */
#include "tavrik/model/edit_model_base.h"

#include "tavrik/common/xml.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/model/ui_event_base.h"
#include "tavrik/model/value_conversion.h"

namespace tavrik {

namespace {

// Binds the prefix the XPath below uses. XPath matches by namespace, so the document itself may
// use another prefix for it.
const QString kFunctionsNamespace = QStringLiteral("xmlns:func='x-schema:DTMFunctionsSchema.xml'");
const QString kFunctionIdXPath = QStringLiteral("//@func:functionId");
const QString kObserverLevel = QStringLiteral("observer");

}  // namespace

// The private data is the library's own: none of it is exported, whatever the class is.
class TAVRIK_UI_NO_EXPORT CEditModelBase::Private {
public:
    // Borrowed, like the text provider: this class never deletes either, so both must outlive
    // their use here.
    IUIController* controller = nullptr;
    // Declared data first so that destruction releases the services first.
    ComPtr<IDtmUiData> dtmUiData;
    ComPtr<IDtmUiServices> dtmUiServices;
    QString invokeId;
    ITextResource* textProvider = nullptr;
    QString functionCall;
    QString userLevel;
    QString progId;
};

CEditModelBase::CEditModelBase() : d(std::make_unique<Private>()) {}

CEditModelBase::~CEditModelBase() = default;

void CEditModelBase::UpdateUI(int, const QString&) {}

void CEditModelBase::Initialize(IUIController* controller, ITextResource* textProvider,
                                ComPtr<IUnknown> dtm, const QString& invokeId,
                                const QString& progId) {
    // QueryOptional answers null for a missing interface or a null DTM and throws ComError
    // for any other failure; the DTM reference itself goes when `dtm` leaves scope.
    d->dtmUiData = QueryOptional<IDtmUiData>(dtm.Get());
    // Both queries come before the plain fields are set: if one throws on a fresh model, the
    // controller stays null and IsEditingAllowed answers false.
    d->dtmUiServices = QueryOptional<IDtmUiServices>(dtm.Get());
    d->invokeId = invokeId;
    d->controller = controller;
    d->textProvider = textProvider;
    d->progId = progId;
}

void CEditModelBase::ReleaseDtm() {
    d->dtmUiData = nullptr;
    d->dtmUiServices = nullptr;
}

bool CEditModelBase::ProcessEvent(CUIEventBase& event) {
    // The event picks the handler: CComboBoxSetEventImpl, for one, calls OnComboBoxSetEvent on
    // this object, and the handler's answer goes back to the raiser.
    return event.Accept(*this);
}

void CEditModelBase::ShowHelp(int, quint32) {}

void CEditModelBase::SetFunctionCall(const QString& functionCall) {
    d->functionCall = functionCall;
}

void CEditModelBase::SetUserLevel(const QString& userLevel) {
    d->userLevel = userLevel;
}

bool CEditModelBase::IsEditingAllowed() {
    if (!d->controller) return false;
    // Reads the controller's user level, not the copy SetUserLevel keeps here. An empty level is
    // not "observer", so the granted access alone decides then.
    return d->controller->GetUserLevel() != kObserverLevel && d->controller->IsAccessGranted();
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
        // Parsed anew on each call, so the answer follows the latest SetFunctionCall; a caller
        // that needs the id often should keep it.
        const XmlDocumentPtr document = LoadXmlDocument(d->functionCall);
        if (!document) return 0;
        document->SetSelectionNamespaces(kFunctionsNamespace);
        const XmlNode attribute = document->SelectSingleNode(kFunctionIdXPath);
        if (!attribute) return 0;
        // Read as decimal. A document whose id really is 0 gives the same answer as one without an
        // id.
        return ParseUInt32(attribute.Text(), 10);
    } catch (...) {
        return 0;
    }
}

ComPtr<IDtmUiServices> CEditModelBase::GetDtmUiServices() const {
    return d->dtmUiServices;
}

ComPtr<IDtmUiData> CEditModelBase::GetDtmUiData() const {
    return d->dtmUiData;
}

IUIController* CEditModelBase::GetController() const {
    return d->controller;
}

ITextResource* CEditModelBase::GetTextProvider() const {
    return d->textProvider;
}

// This and the string getters below return references into the private data: they live as long as
// the model, and their text changes when it is set again.
const QString& CEditModelBase::GetInvokeId() const {
    return d->invokeId;
}

const QString& CEditModelBase::GetProgId() const {
    return d->progId;
}

const QString& CEditModelBase::GetFunctionCall() const {
    return d->functionCall;
}

const QString& CEditModelBase::GetUserLevel() const {
    return d->userLevel;
}

IApplicationView* CEditModelBase::GetActiveView() const {
    if (!d->controller) return nullptr;
    // Needs no check for the -1 that stands for no active view, since GetView answers null for an
    // unregistered id.
    return d->controller->GetView(d->controller->GetActiveViewId());
}

}  // namespace tavrik

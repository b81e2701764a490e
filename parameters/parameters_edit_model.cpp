/*
 * Lets the user see and set a device's parameters through its DTM. CreateViews gets the DTM's
 * parameter interface, keeps it in m_parameters, reads the layout into m_controls and then has the
 * controller show it; a failure on the way ends in a notice or a reported layout problem. When a
 * view is activated, Refresh fills it with the values the DTM holds. Input events go to Commit,
 * which hands the value to the DTM, reads it back and shows the result. While m_parameters is
 * null, nothing is read or written.
 */
#include "parameters_edit_model.h"

#include <QCoreApplication>

namespace tavrik::parameters {

namespace {

constexpr int kAlignLeft = 1;
constexpr int kAlignRight = 0;
constexpr int kKindDtmInformation = 1;
// NoticeLayout gives its view this id and ShowNotice activates it by the same one, so the two must
// agree.
constexpr int kNoticeViewId = 1;

// The cast makes a negative HRESULT print as eight hexadecimal digits without a sign: E_FAIL gives
// "failure 0x80004005".
QString Failure(HRESULT hr) {
    return QStringLiteral("failure 0x%1").arg(static_cast<quint32>(hr), 8, 16, QLatin1Char('0'));
}

// The layout of the notice view: one static text, the navigation tree hidden.
QString NoticeLayout(const QString& text) {
    const std::unique_ptr<XmlDocument> document = XmlDocument::Create();
    const auto add = [&document](const XmlNode& parent, const char* name) {
        return document->AppendChild(parent, document->CreateElement(QString::fromLatin1(name)));
    };
    const XmlNode root = add(document->AsNode(), "ParametersNotice");
    document->SetAttributeValue(add(root, "NavigationArea"), QStringLiteral("hide"),
                                QStringLiteral("1"));
    const XmlNode view = add(add(root, "ApplicationArea"), "GenericView");
    document->SetAttributeValue(view, QStringLiteral("viewId"), QString::number(kNoticeViewId));
    document->SetAttributeValue(view, QStringLiteral("layoutManager"),
                                QStringLiteral("SingleColumnLayout"));
    const XmlNode notice = add(view, "FdtStaticTextControl");
    // This layout does not go through m_controls.Read, so the tag is not entered there and a
    // Refresh of the notice view has no value to write for it.
    document->SetAttributeValue(notice, QStringLiteral("tag"), QStringLiteral("parametersNotice"));
    document->SetAttributeValue(notice, QStringLiteral("label"), XmlSafeText(text));
    const XmlNode size = add(notice, "OverwriteSize");
    document->SetAttributeValue(size, QStringLiteral("controlWidth"), QStringLiteral("520"));
    document->SetAttributeValue(size, QStringLiteral("controlHeight"), QStringLiteral("80"));
    return document->Xml();
}

}  // namespace

CParametersEditModel::CParametersEditModel() = default;

CParametersEditModel::~CParametersEditModel() = default;

// The fallback is used when there is no text provider, when the key gives an empty text and when
// the text begins with "##".
QString CParametersEditModel::Text(const QString& key, const QString& fallback) const {
    ITextResource* texts = GetTextProvider();
    const QString text = texts ? texts->GetText(key) : QString();
    return text.isEmpty() || text.startsWith(QLatin1String("##")) ? fallback : text;
}

void CParametersEditModel::SetStatus(const QString& text) const {
    if (IUIController* controller = GetController()) {
        if (IStatusArea* status = controller->GetStatusArea()) status->SetStatusText(text);
    }
}

void CParametersEditModel::ShowNotice(const QString& text) {
    IUIController* controller = GetController();
    if (!controller) return;
    controller->HideNavigationArea(true);
    controller->SetLayoutDescriptionFile(QStringLiteral("parameter notice"));
    try {
        controller->LoadLayoutDescription(NoticeLayout(text));
    } catch (const CLayoutDescriptionError&) {
        // Told in the view area already.
    }
    // Reached after a failed load as well, so that the status area still gets the text below.
    controller->ActivateView(kNoticeViewId);
    SetStatus(text);
}

void CParametersEditModel::CreateViews() {
    IUIController* controller = GetController();
    if (!controller) return;
    // The buttons are added before the DTM is asked for anything, so a window that ends with a
    // notice still has Help and Close.
    if (IActionArea* actions = controller->GetActionArea()) {
        actions->AddButton(kActionHelp, Text(QStringLiteral("ACTION_LABEL_HELP"), QStringLiteral("Help")),
                           kAlignLeft);
        actions->AddButton(kActionClose,
                           Text(QStringLiteral("ACTION_LABEL_CLOSE"), QStringLiteral("Close")),
                           kAlignRight);
    }
    controller->HideToolbarArea(true);

    QString layout;
    QString data;
    try {
        if (const ComPtr<IDtmUiServices> services = GetDtmUiServices())
            m_parameters = QueryOptional<IDtmParameters>(services.Get());
        if (!m_parameters) {
            if (const ComPtr<IDtmUiData> uiData = GetDtmUiData())
                m_parameters = QueryOptional<IDtmParameters>(uiData.Get());
        }
        if (!m_parameters) {
            ShowNotice(Text(
                QStringLiteral("MESSAGE_NO_PARAMETERS"),
                QCoreApplication::translate("CParametersEditModel",
                                            "This device's DTM offers no parameters to set: it has "
                                            "no parameter interface. Close this window; the "
                                            "device keeps the values it has.")));
            return;
        }
        // This copy holds a reference of its own, so the interface outlives the call even if
        // ReleaseDtm clears m_parameters while the DTM answers.
        const ComPtr<IDtmParameters> parameters = m_parameters;
        const HRESULT hr = parameters->GetParameterLayout(&layout, &data);
        if (FAILED(hr)) {
            // With the member cleared, later events find no interface: Refresh and Commit return
            // at once.
            m_parameters = nullptr;
            ShowNotice(QCoreApplication::translate(
                           "CParametersEditModel",
                           "The DTM could not hand out the layout of its parameters "
                           "(%1), so none can be shown or set.")
                           .arg(Failure(hr)));
            return;
        }
    } catch (const ComError& error) {
        m_parameters = nullptr;
        ShowNotice(QCoreApplication::translate(
                       "CParametersEditModel",
                       "The DTM's parameters cannot be reached (%1), so none can be "
                       "shown or set.")
                       .arg(Failure(error.Code())));
        return;
    } catch (...) {
        m_parameters = nullptr;
        ShowNotice(QCoreApplication::translate(
            "CParametersEditModel",
            "The DTM failed while it was asked for its parameters, so none "
            "can be shown or set."));
        return;
    }

    if (layout.trimmed().isEmpty()) {
        ShowNotice(QCoreApplication::translate("CParametersEditModel",
                                               "The DTM's device has no parameters to show."));
        return;
    }
    // Read before the load, which shows the first view and so asks for its values.
    const QString layoutName = QStringLiteral("parameter layout of the DTM");
    if (!m_controls.Read(layout, data)) {
        // A failed Read leaves the table empty and gives no cause, so the text is diagnosed for a
        // line and reason, and the layout is not loaded.
        const XmlLoadProblem problem = DiagnoseXmlText(layout);
        controller->ReportLayoutProblem(layoutName, problem.line, problem.reason);
        return;
    }
    controller->SetLayoutDescriptionFile(layoutName);
    try {
        controller->LoadLayoutDescription(layout);
    } catch (const CLayoutDescriptionError&) {
        // The view area shows the error with its line; what was built stays.
        return;
    }
    if (m_controls.FirstViewId() < 0) {
        ShowNotice(QCoreApplication::translate("CParametersEditModel",
                                               "The DTM's device has no parameters to show."));
        return;
    }
    // Loading shows the first view itself; this covers the case that none is active yet, without
    // activating a view twice and reading its values again.
    if (controller->GetActiveViewId() < 0) controller->ActivateView(m_controls.FirstViewId());
}

void CParametersEditModel::ReleaseDtm() {
    // Dropped before the base class releases its side, so this model's own reference does not
    // outlast it. Refresh and Commit do nothing from here on.
    m_parameters = nullptr;
    CEditModelBase::ReleaseDtm();
}

void CParametersEditModel::UpdateUI(int kind, const QString&) {
    // The DTM's data may have changed with its state: the view shown reads its values again.
    if (kind != kKindDtmInformation) return;
    try {
        Refresh(GetActiveView());
    } catch (...) {
        // An update never fails the DTM's notification.
    }
}

void CParametersEditModel::ShowHelp(int, quint32) {
    RequestHelp();
}

// Every failure comes back as nullopt. Only E_INVALIDARG also sets the unknown flag, so WriteValue
// disables a field the DTM keeps no value for, but not one whose read merely failed, for example
// with E_FAIL.
std::optional<QString> CParametersEditModel::ReadValue(const ParameterControl& control,
                                                       bool* unknown) const {
    *unknown = false;
    const ComPtr<IDtmParameters> parameters = m_parameters;
    if (!parameters) return std::nullopt;
    QString value;
    try {
        const ParameterTarget& target = control.target;
        const HRESULT hr = target.isVariable
                               ? parameters->GetParameter(target.index, target.subIndex, &value)
                               : parameters->GetCommissioning(target.key, &value);
        *unknown = hr == E_INVALIDARG;
        if (FAILED(hr)) return std::nullopt;
    } catch (...) {
        return std::nullopt;
    }
    return value;
}

// Adds one control to the data and returns the value in the DTM's own notation, which Commit needs
// for its status text. When the read gives nothing, WriteControlData falls back on the value from
// the control data.
std::optional<QString> CParametersEditModel::WriteValue(CControlDataWriter& data,
                                                        const QString& tag,
                                                        const ParameterControl& control,
                                                        const std::optional<QString>& error) const {
    bool unknown = false;
    const std::optional<QString> value = ReadValue(control, &unknown);
    WriteControlData(data, tag, control, value, m_modified.contains(tag), error);
    // What the DTM keeps no value of (a module's parameter, say) cannot be set through it.
    if (unknown) data.SetAttribute(QStringLiteral("enabled"), QStringLiteral("0"));
    return value;
}

// True only when the call succeeds and the DTM accepts the value. In every other case the reason
// is filled in, and Commit shows it at the field and in the status area.
bool CParametersEditModel::HandToDtm(const ParameterControl& control, const QString& value,
                                     QString* reason) const {
    const ComPtr<IDtmParameters> parameters = m_parameters;
    if (!parameters) {
        *reason =
            QCoreApplication::translate("CParametersEditModel", "the DTM is no longer connected");
        return false;
    }
    // Starts as refused, so a DTM that returns success without setting it has not taken the value.
    VARIANT_BOOL accepted = VARIANT_FALSE;
    QString refusal;
    HRESULT hr = S_OK;
    try {
        const ParameterTarget& target = control.target;
        hr = target.isVariable ? parameters->SetParameter(target.index, target.subIndex, value,
                                                          &accepted, &refusal)
                               : parameters->SetCommissioning(target.key, value, &accepted, &refusal);
    } catch (...) {
        *reason = QCoreApplication::translate("CParametersEditModel",
                                              "the DTM failed while it took the value");
        return false;
    }
    if (hr == E_INVALIDARG) {
        *reason = QCoreApplication::translate(
            "CParametersEditModel", "the DTM keeps no such value, so it cannot be set here");
        return false;
    }
    if (FAILED(hr)) {
        *reason = QCoreApplication::translate("CParametersEditModel",
                                              "the DTM could not take the value (%1)")
                      .arg(Failure(hr));
        return false;
    }
    if (accepted == VARIANT_TRUE) return true;
    *reason = refusal.trimmed().isEmpty()
                  ? QCoreApplication::translate("CParametersEditModel", "the DTM refused the value")
                  : refusal.trimmed();
    return false;
}

void CParametersEditModel::Refresh(IApplicationView* view) {
    if (!view || !m_parameters) return;
    // The id is noted rather than relying on the pointer, because the view may be gone or another
    // one active once the DTM has answered.
    const int viewId = view->GetViewId();
    CControlDataWriter data;
    bool any = false;
    for (const QString& tag : TagsOfControlList(view->GetControlList())) {
        const ParameterControl* control = m_controls.Find(tag);
        if (!control) continue;
        WriteValue(data, tag, *control, std::nullopt);
        any = true;
    }
    // The DTM may have changed the views while it answered.
    view = GetActiveView();
    // If another view is active by now, the values are dropped: they belong to the controls of the
    // first one.
    if (any && view && view->GetViewId() == viewId) view->SetViewData(data.ToString());
}

// Returns false only when the tag is unknown or there is no parameter interface. A refused value
// still returns true, because the event has been dealt with and its failure is told through
// SetFailed.
bool CParametersEditModel::Commit(CUIEventBase& event, int viewId, const QString& tag,
                                  const QString& text, bool valid) {
    const ParameterControl* control = m_controls.Find(tag);
    if (!control || !m_parameters) return false;
    QString reason;
    bool taken = false;
    // The order matters: the user's right comes first, then the validator's verdict, and only a
    // text that passes both reaches the DTM, in the form DtmValue gives it.
    if (!IsEditingAllowed())
        reason = QCoreApplication::translate(
            "CParametersEditModel",
            "values cannot be changed here: this user may only look at them");
    else if (!valid)
        reason = ValidatorRefusal(text, *control);
    else
        taken = HandToDtm(*control, DtmValue(text, *control), &reason);
    // The tag stays in the set once a value was taken, so Refresh goes on marking the field as
    // modified, and a later refusal does not clear the mark.
    if (taken) m_modified.insert(tag);
    // What the DTM holds now: the new value as it keeps it, or the old one.
    CControlDataWriter data;
    // If the DTM holds 5 and refuses 300, the field goes back to 5 and carries the reason as its
    // error; after an accepted value no error is written.
    const std::optional<QString> current =
        WriteValue(data, tag, *control, taken ? std::nullopt : std::optional<QString>(reason));
    IUIController* controller = GetController();
    IApplicationView* view = controller ? controller->GetView(viewId) : nullptr;
    if (!view) view = GetActiveView();  // a page of a tabbed container
    if (view) view->SetViewData(data.ToString());

    const QString name = m_controls.NameOf(tag);
    if (taken) {
        // The DTM may have kept something other than what was typed, so the value read back is
        // told, in the field's notation; the typed text serves only when that read fails.
        SetStatus(QCoreApplication::translate("CParametersEditModel", "%1 is set to %2")
                      .arg(name, current ? ShownValue(*current, *control) : text));
    } else {
        event.SetFailed(reason);
        // A DTM's reason may name the value itself.
        SetStatus(
            reason.contains(name)
                ? QCoreApplication::translate("CParametersEditModel", "Not set: %1").arg(reason)
                : QCoreApplication::translate("CParametersEditModel", "%1 is not set: %2")
                      .arg(name, reason));
    }
    return true;
}

bool CParametersEditModel::OnViewActivatedEvent(CViewActivatedEvent&) {
    try {
        Refresh(GetActiveView());
    } catch (...) {
        // The view keeps what it showed.
    }
    return true;
}

bool CParametersEditModel::OnTextDataSetEvent(CTextDataSetEvent& event) {
    return Commit(event, event.GetViewId(), event.GetTag(), event.GetText(), event.IsValid());
}

bool CParametersEditModel::OnComboBoxSetEvent(CComboBoxSetEvent& event) {
    // No entry is selected, so there is nothing to set and the event counts as handled.
    if (event.GetSelectedIndex() < 0) return true;
    // The value of a choice is its tag, not the caption the user sees. A pick from the list is
    // passed on as valid, without a validator's verdict.
    return Commit(event, event.GetViewId(), event.GetTag(), event.GetSelectedEntry().GetTag(), true);
}

bool CParametersEditModel::OnOptionSetEvent(COptionSetEvent& event) {
    return Commit(event, event.GetViewId(), event.GetTag(), event.GetSelectedEntry().GetTag(), true);
}

bool CParametersEditModel::OnBitEnumSetEvent(CBitEnumSetEvent& event) {
    return Commit(event, event.GetViewId(), event.GetTag(), QString::number(event.GetValue()),
                  event.IsValid());
}

bool CParametersEditModel::OnActionEvent(CActionEvent& event) {
    switch (event.GetActionId()) {
        case kActionHelp:
            RequestHelp();
            break;
        case kActionClose:
            CloseUserInterface();
            break;
        default:
            // Ids other than those of the two buttons from CreateViews are reported as not
            // handled.
            return false;
    }
    return true;
}

// Serves both the Help button and ShowHelp. Help is an optional interface of the DTM; without it
// nothing opens and no message appears.
void CParametersEditModel::RequestHelp() {
    try {
        const ComPtr<IDtmUiServices> services = GetDtmUiServices();
        if (const ComPtr<IDtmUiHelp> help = QueryOptional<IDtmUiHelp>(services.Get()))
            help->OpenHelp(GetFunctionId(), 0);
    } catch (...) {
        // A DTM that cannot show its help leaves the window as it is.
    }
}

// The window is not closed from here: the DTM's services are asked to do it and are given the
// invoke id. Without services nothing happens.
void CParametersEditModel::CloseUserInterface() {
    try {
        // Every value is the DTM's the moment it is taken: closing loses nothing.
        if (const ComPtr<IDtmUiServices> services = GetDtmUiServices())
            services->CloseUI(GetInvokeId());
    } catch (...) {
        // The window stays open.
    }
}

}  // namespace tavrik::parameters

/*
 * Plays the DTM for a control under test: it answers from settable values and records what it is
 * asked. A call enters through one of the faces, small objects sharing one identity and one
 * reference count, and goes to Receive, which records it, runs its hook and looks up its behavior.
 * The face then turns that outcome and the stored data into a status and results. A CallScope
 * surrounds each operation, so an object released to zero inside one is deleted when the outermost
 * operation ends. Hooks and behaviors are stored under qualified names such as IDtmUiData.GetText.
 */
#include "tavrik/testing/fake_dtm.h"

#include <stdexcept>

namespace tavrik::testing {

namespace {

// Counts constructed objects not yet destroyed, over the whole process, so a test can tell whether
// a control gave back its references.
int g_liveInstances = 0;

constexpr const char* kRegistration = "IDtmUiRegistration";
constexpr const char* kData = "IDtmUiData";
constexpr const char* kServices = "IDtmUiServices";
constexpr const char* kMessages = "IDtmUiMessages";
constexpr const char* kFileExport = "IDtmFileExport";
constexpr const char* kHelp = "IDtmUiHelp";
constexpr const char* kParameters = "IDtmParameters";

// Every operation each face offers, so that a bare operation name can be spread over the
// interfaces that share it.
const QStringList& KnownOperations() {
    // Expand searches this list, so an operation added to a face must be added here as well, or
    // setting a behavior or hook by its bare name will not reach it.
    static const QStringList operations = {
        "IDtmUiRegistration.RegisterUI",
        "IDtmUiRegistration.UnregisterUI",
        "IDtmUiData.GetText",
        "IDtmUiData.GetDtmInformation",
        "IDtmUiServices.CloseUI",
        "IDtmUiServices.GetText",
        "IDtmUiServices.GetDtmInformation",
        "IDtmUiServices.GetValue",
        "IDtmUiServices.RegisterUI",
        "IDtmUiServices.UnregisterUI",
        "IDtmUiMessages.ShowMessage",
        "IDtmUiMessages.AskQuestion",
        "IDtmFileExport.ExportEds",
        "IDtmFileExport.ExportDcf",
        "IDtmFileExport.GetDefaultPath",
        "IDtmUiHelp.OpenHelp",
        "IDtmParameters.GetParameterLayout",
        "IDtmParameters.GetParameter",
        "IDtmParameters.SetParameter",
        "IDtmParameters.GetCommissioning",
        "IDtmParameters.SetCommissioning",
    };
    return operations;
}

QString QualifiedName(const FakeDtm::Call& call) {
    return call.interfaceName + QLatin1Char('.') + call.operation;
}

// A caller that passes 1 for true must stay visible in the record, so only the two
// proper values become bools.
QVariant FlagArg(VARIANT_BOOL flag) {
    // VARIANT_TRUE is -1, so a caller's 1 matches neither constant and is recorded as the integer
    // 1, which a test can tell from the bool true.
    if (flag == VARIANT_TRUE) return true;
    if (flag == VARIANT_FALSE) return false;
    return static_cast<int>(flag);
}

VARIANT_BOOL ToFlag(bool value) {
    return value ? VARIANT_TRUE : VARIANT_FALSE;
}

}  // namespace

// Keeps the fake alive while one of its operations runs. If a hook drops the last reference during
// RegisterUI, Release sees a depth of 1 and only sets m_deletePending; the destructor here then
// brings the depth to 0 and deletes. In nested operations only the outermost scope does so, and it
// also works while an exception unwinds.
class FakeDtm::CallScope {
public:
    explicit CallScope(FakeDtm* dtm) : m_dtm(dtm) { ++m_dtm->m_callDepth; }
    ~CallScope() {
        if (--m_dtm->m_callDepth == 0 && m_dtm->m_deletePending) delete m_dtm;
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    FakeDtm* m_dtm;
};

// Holds one object per interface, because several interfaces declare operations of the same name,
// such as RegisterUI. The objects are members, so a face pointer stays valid exactly as long as
// the FakeDtm that owns them.
struct FakeDtm::Faces {
    // The IUnknown part of every face: one identity, one count.
    template <class I>
    class Face : public I {
    public:
        explicit Face(FakeDtm* dtm) : m_dtm(dtm) {}
        ~Face() override = default;
        // Forwarding to the owner makes every face answer a query alike, whichever interface the
        // caller started from, as COM identity requires.
        HRESULT QueryInterface(const IID& iid, void** object) override {
            return m_dtm->QueryInterface(iid, object);
        }
        std::uint32_t AddRef() override { return m_dtm->AddRef(); }
        std::uint32_t Release() override { return m_dtm->Release(); }

    protected:
        FakeDtm* m_dtm;
    };

    // Operations that two or three interfaces share, answered the same on each.
    static HRESULT GetText(FakeDtm* dtm, const char* face, const QString& key, QString* text) {
        // The scope comes first in each operation, before Receive can run a hook that releases the
        // object. The return value is worked out before the scope ends, so nothing touches the
        // fake after a pending delete.
        CallScope scope(dtm);
        const Outcome outcome = dtm->Receive(face, "GetText", {{"key", key}});
        // A set failure is answered before the result pointer is looked at. By then Receive has
        // recorded the call, so calls that fail or pass null still appear in the record.
        if (outcome.behavior == Behavior::Fail) return outcome.error;
        if (!text) return E_POINTER;
        // An unknown key is no error: "foo" without an entry gives "##foo", so a missing text
        // shows up in the user interface under its key.
        const auto it = dtm->texts.constFind(key);
        *text = it != dtm->texts.cend() ? *it : QStringLiteral("##") + key;
        return S_OK;
    }

    static HRESULT GetDtmInformation(FakeDtm* dtm, const char* face, QString* xml) {
        CallScope scope(dtm);
        const Outcome outcome = dtm->Receive(face, "GetDtmInformation", {});
        if (outcome.behavior == Behavior::Fail) return outcome.error;
        if (!xml) return E_POINTER;
        *xml = dtm->dtmInformation;
        return S_OK;
    }

    static HRESULT RegisterUI(FakeDtm* dtm, const char* face, const QString& progId,
                              const QString& invokeId, IDtmActiveXControl* control,
                              VARIANT_BOOL flag, VARIANT_BOOL* result) {
        CallScope scope(dtm);
        // Remembered before the hook runs, so that a hook can call back into the control.
        dtm->m_registeredControl = control;
        // The control is remembered whatever the outcome, even when the registration is then
        // failed or answered false.
        const Outcome outcome =
            dtm->Receive(face, "RegisterUI",
                         {{"progId", progId}, {"invokeId", invokeId}, {"flag", FlagArg(flag)}});
        return AnswerFlag(outcome, dtm->registerAnswer, result);
    }

    static HRESULT UnregisterUI(FakeDtm* dtm, const char* face, const QString& invokeId,
                                VARIANT_BOOL accessGranted, VARIANT_BOOL* result) {
        CallScope scope(dtm);
        const Outcome outcome =
            dtm->Receive(face, "UnregisterUI",
                         {{"invokeId", invokeId}, {"accessGranted", FlagArg(accessGranted)}});
        return AnswerFlag(outcome, dtm->unregisterAnswer, result);
    }

    // Combines the outcome with the answer set for this operation. Fail returns the error and
    // leaves the result untouched; AnswerFalse overrides an answer of true; otherwise the set
    // answer is given. A refusal is still S_OK, with VARIANT_FALSE in the result.
    static HRESULT AnswerFlag(const Outcome& outcome, bool answer, VARIANT_BOOL* result) {
        if (outcome.behavior == Behavior::Fail) return outcome.error;
        if (!result) return E_POINTER;
        *result = outcome.behavior == Behavior::AnswerFalse ? VARIANT_FALSE : ToFlag(answer);
        return S_OK;
    }

    // There is no flag to answer here, so only Fail changes the status; AnswerFalse has the same
    // effect as success.
    static HRESULT AnswerVoid(const Outcome& outcome) {
        return outcome.behavior == Behavior::Fail ? outcome.error : S_OK;
    }

    class Registration final : public Face<IDtmUiRegistration> {
    public:
        using Face::Face;
        HRESULT RegisterUI(const QString& progId, const QString& invokeId,
                           IDtmActiveXControl* control, VARIANT_BOOL flag,
                           VARIANT_BOOL* result) override {
            return Faces::RegisterUI(m_dtm, kRegistration, progId, invokeId, control, flag, result);
        }
        HRESULT UnregisterUI(const QString& invokeId, VARIANT_BOOL accessGranted,
                             VARIANT_BOOL* result) override {
            return Faces::UnregisterUI(m_dtm, kRegistration, invokeId, accessGranted, result);
        }
    };

    class Data final : public Face<IDtmUiData> {
    public:
        using Face::Face;
        HRESULT GetText(const QString& key, QString* text) override {
            return Faces::GetText(m_dtm, kData, key, text);
        }
        HRESULT GetDtmInformation(QString* xml) override {
            return Faces::GetDtmInformation(m_dtm, kData, xml);
        }
    };

    class Services final : public Face<IDtmUiServices> {
    public:
        using Face::Face;
        HRESULT CloseUI(const QString& invokeId) override {
            CallScope scope(m_dtm);
            return AnswerVoid(m_dtm->Receive(kServices, "CloseUI", {{"invokeId", invokeId}}));
        }
        HRESULT GetText(const QString& key, QString* text) override {
            return Faces::GetText(m_dtm, kServices, key, text);
        }
        HRESULT GetDtmInformation(QString* xml) override {
            return Faces::GetDtmInformation(m_dtm, kServices, xml);
        }
        HRESULT GetValue(const QString& name, Variant* value) override {
            CallScope scope(m_dtm);
            const Outcome outcome = m_dtm->Receive(kServices, "GetValue", {{"name", name}});
            if (outcome.behavior == Behavior::Fail) return outcome.error;
            // A name without a value gives a default-constructed Variant and S_OK, unlike
            // GetParameter and GetCommissioning, which answer an unknown key with E_INVALIDARG.
            if (!value) return E_POINTER;
            *value = m_dtm->values.value(name);
            return S_OK;
        }
        HRESULT RegisterUI(const QString& progId, const QString& invokeId,
                           IDtmActiveXControl* control, VARIANT_BOOL flag,
                           VARIANT_BOOL* result) override {
            return Faces::RegisterUI(m_dtm, kServices, progId, invokeId, control, flag, result);
        }
        HRESULT UnregisterUI(const QString& invokeId, VARIANT_BOOL accessGranted,
                             VARIANT_BOOL* result) override {
            return Faces::UnregisterUI(m_dtm, kServices, invokeId, accessGranted, result);
        }
    };

    class Messages final : public Face<IDtmUiMessages> {
    public:
        using Face::Face;
        HRESULT ShowMessage(std::int32_t type, const QString& title,
                            const QString& message) override {
            CallScope scope(m_dtm);
            // The call is recorded and returns at once; no message is shown and nothing waits for
            // a person.
            return AnswerVoid(
                m_dtm->Receive(kMessages, "ShowMessage",
                               {{"type", type}, {"title", title}, {"message", message}}));
        }
        HRESULT AskQuestion(const QString& title, const QString& message,
                            VARIANT_BOOL* result) override {
            CallScope scope(m_dtm);
            const Outcome outcome =
                m_dtm->Receive(kMessages, "AskQuestion", {{"title", title}, {"message", message}});
            // The reply comes from questionAnswer, read after Receive, so a hook on AskQuestion
            // can still choose it.
            return AnswerFlag(outcome, m_dtm->questionAnswer, result);
        }
    };

    class FileExport final : public Face<IDtmFileExport> {
    public:
        using Face::Face;
        HRESULT ExportEds(const QString& path, VARIANT_BOOL* result) override {
            return Export("ExportEds", path, result);
        }
        HRESULT ExportDcf(const QString& path, VARIANT_BOOL* result) override {
            return Export("ExportDcf", path, result);
        }
        HRESULT GetDefaultPath(QString* path) override {
            CallScope scope(m_dtm);
            const Outcome outcome = m_dtm->Receive(kFileExport, "GetDefaultPath", {});
            if (outcome.behavior == Behavior::Fail) return outcome.error;
            if (!path) return E_POINTER;
            *path = m_dtm->defaultPath;
            return S_OK;
        }

    private:
        // Writes no file: the path is only recorded, and both exports share the one exportAnswer.
        // They are told apart by the operation name in the record and by the behavior set for
        // each.
        HRESULT Export(const char* operation, const QString& path, VARIANT_BOOL* result) {
            CallScope scope(m_dtm);
            const Outcome outcome = m_dtm->Receive(kFileExport, operation, {{"path", path}});
            return AnswerFlag(outcome, m_dtm->exportAnswer, result);
        }
    };

    class Help final : public Face<IDtmUiHelp> {
    public:
        using Face::Face;
        HRESULT OpenHelp(std::uint32_t functionId, std::int32_t reserved) override {
            CallScope scope(m_dtm);
            return AnswerVoid(m_dtm->Receive(kHelp, "OpenHelp",
                                             {{"functionId", functionId}, {"reserved", reserved}}));
        }
    };

    class Parameters final : public Face<IDtmParameters> {
    public:
        using Face::Face;
        HRESULT GetParameterLayout(QString* layoutXml, QString* controlDataXml) override {
            CallScope scope(m_dtm);
            const Outcome outcome = m_dtm->Receive(kParameters, "GetParameterLayout", {});
            if (outcome.behavior == Behavior::Fail) return outcome.error;
            // Both pointers are checked before either is written, so a caller never gets the
            // layout without its control data.
            if (!layoutXml || !controlDataXml) return E_POINTER;
            *layoutXml = m_dtm->parameterLayout;
            *controlDataXml = m_dtm->parameterControlData;
            return S_OK;
        }
        HRESULT GetParameter(std::uint16_t index, std::uint8_t subIndex, QString* value) override {
            CallScope scope(m_dtm);
            const Outcome outcome = m_dtm->Receive(kParameters, "GetParameter",
                                                   {{"index", index}, {"subIndex", subIndex}});
            if (outcome.behavior == Behavior::Fail) return outcome.error;
            if (!value) return E_POINTER;
            // Parameters are keyed by index and subindex together, so the same index with another
            // subindex is a different entry and may be unknown.
            const auto it = m_dtm->parameters.find({index, subIndex});
            if (it == m_dtm->parameters.end()) return E_INVALIDARG;
            *value = it->second;
            return S_OK;
        }
        HRESULT SetParameter(std::uint16_t index, std::uint8_t subIndex, const QString& value,
                             VARIANT_BOOL* accepted, QString* reason) override {
            CallScope scope(m_dtm);
            const Outcome outcome =
                m_dtm->Receive(kParameters, "SetParameter",
                               {{"index", index}, {"subIndex", subIndex}, {"value", value}});
            // Looked up after Receive because its hook may add or remove parameters; an iterator
            // taken earlier could be invalid by now.
            const auto it = m_dtm->parameters.find({index, subIndex});
            // Only existing parameters can be set; an unknown one gives E_INVALIDARG and is not
            // created. A set failure goes first, so for Fail the code continues to Answer even
            // without an entry, with a null stored pointer.
            if (outcome.behavior != Behavior::Fail && it == m_dtm->parameters.end())
                return E_INVALIDARG;
            const auto refusal = m_dtm->parameterRefusals.find({index, subIndex});
            return Answer(outcome,
                          refusal != m_dtm->parameterRefusals.end() ? &refusal->second : nullptr,
                          it != m_dtm->parameters.end() ? &it->second : nullptr, value, accepted,
                          reason);
        }
        HRESULT GetCommissioning(const QString& key, QString* value) override {
            CallScope scope(m_dtm);
            const Outcome outcome = m_dtm->Receive(kParameters, "GetCommissioning", {{"key", key}});
            if (outcome.behavior == Behavior::Fail) return outcome.error;
            if (!value) return E_POINTER;
            const auto it = m_dtm->commissioning.constFind(key);
            if (it == m_dtm->commissioning.cend()) return E_INVALIDARG;
            *value = *it;
            return S_OK;
        }
        HRESULT SetCommissioning(const QString& key, const QString& value, VARIANT_BOOL* accepted,
                                 QString* reason) override {
            CallScope scope(m_dtm);
            const Outcome outcome = m_dtm->Receive(kParameters, "SetCommissioning",
                                                   {{"key", key}, {"value", value}});
            // Same order as in SetParameter: the lookup follows the hook, and an unknown key is
            // refused unless a failure is set.
            const auto it = m_dtm->commissioning.find(key);
            if (outcome.behavior != Behavior::Fail && it == m_dtm->commissioning.end())
                return E_INVALIDARG;
            // A refusal applies only to a key that exists, since an unknown one has already
            // returned above. Its text becomes the reason the caller sees.
            const auto refusal = m_dtm->commissioningRefusals.constFind(key);
            return Answer(outcome,
                          refusal != m_dtm->commissioningRefusals.cend() ? &*refusal : nullptr,
                          it != m_dtm->commissioning.end() ? &*it : nullptr, value, accepted,
                          reason);
        }

    private:
        // Takes `value` into `stored` unless the outcome or a refusal says no.
        static HRESULT Answer(const Outcome& outcome, const QString* refusal, QString* stored,
                              const QString& value, VARIANT_BOOL* accepted, QString* reason) {
            // This has to stay the first test: `stored` may be null when the outcome is Fail, and
            // the code further down writes through it.
            if (outcome.behavior == Behavior::Fail) return outcome.error;
            if (!accepted || !reason) return E_POINTER;
            // A refusal is a successful call with a negative answer. With "5" stored and the
            // refusal "too large", setting "9" returns S_OK, VARIANT_FALSE and that text, and "5"
            // stays. AnswerFalse without a refusal text gives an empty reason.
            if (refusal || outcome.behavior == Behavior::AnswerFalse) {
                *accepted = VARIANT_FALSE;
                *reason = refusal ? *refusal : QString();
                return S_OK;
            }
            *stored = value;
            *accepted = VARIANT_TRUE;
            // Clears what the caller's string held before, so an old reason cannot be taken for
            // one that belongs to this accepted value.
            reason->clear();
            return S_OK;
        }
    };

    explicit Faces(FakeDtm* dtm)
        : registration(dtm),
          data(dtm),
          services(dtm),
          messages(dtm),
          fileExport(dtm),
          help(dtm),
          parameters(dtm) {}

    // The face that answers a query for `iid` (as a pointer to that very interface, which
    // is what the caller casts it back to), or null when no face has that interface.
    void* Find(const IID& iid) {
        if (iid == IDtmUiRegistration::Iid())
            return static_cast<IDtmUiRegistration*>(&registration);
        if (iid == IDtmUiData::Iid()) return static_cast<IDtmUiData*>(&data);
        if (iid == IDtmUiServices::Iid()) return static_cast<IDtmUiServices*>(&services);
        if (iid == IDtmUiMessages::Iid()) return static_cast<IDtmUiMessages*>(&messages);
        if (iid == IDtmFileExport::Iid()) return static_cast<IDtmFileExport*>(&fileExport);
        if (iid == IDtmUiHelp::Iid()) return static_cast<IDtmUiHelp*>(&help);
        if (iid == IDtmParameters::Iid()) return static_cast<IDtmParameters*>(&parameters);
        return nullptr;
    }

    Registration registration;
    Data data;
    Services services;
    Messages messages;
    FileExport fileExport;
    Help help;
    Parameters parameters;
};

// The faces receive `this` while the object is still being constructed, which works because their
// constructors only store the pointer.
FakeDtm::FakeDtm() : m_faces(std::make_unique<Faces>(this)) {
    // The count starts at one, standing for the reference Create hands over through Attach; the
    // object must not be deleted other than by Release.
    m_ref.Increment();
    ++g_liveInstances;
}

FakeDtm::~FakeDtm() {
    --g_liveInstances;
}

ComPtr<FakeDtm> FakeDtm::Create() {
    return ComPtr<FakeDtm>::Attach(new FakeDtm());
}

int FakeDtm::LiveInstances() {
    return g_liveInstances;
}

void FakeDtm::SetMissing(const IID& iid, bool missing) {
    if (missing)
        m_missing.insert(iid);
    else
        m_missing.erase(iid);
}

// Makes a query for the interface fail with the given status. This takes precedence over
// SetMissing, and the interface is also passed over when IDispatch is asked for.
void FakeDtm::SetQueryError(const IID& iid, HRESULT error) {
    // A success code would answer the interface anyway, so it simply clears the error.
    if (FAILED(error))
        m_queryErrors[iid] = error;
    else
        m_queryErrors.erase(iid);
}

void FakeDtm::SetBehavior(const QString& operation, Behavior behavior, HRESULT error) {
    // The setting stays until it is replaced, and applies to each interface a bare name expands
    // to. The error is used with Fail alone.
    for (const QString& name : Expand(operation)) m_behaviors[name] = Outcome{behavior, error};
}

void FakeDtm::OnCall(const QString& operation, std::function<void()> hook) {
    for (const QString& name : Expand(operation)) {
        // An empty function removes the hook. One hook given under a bare name is copied to each
        // interface offering that operation, so it runs whichever of them is called.
        if (hook)
            m_hooks[name] = hook;
        else
            m_hooks.remove(name);
    }
}

QStringList FakeDtm::Expand(const QString& operation) {
    // A qualified name is taken as it stands, without a check against the known operations.
    if (operation.contains(QLatin1Char('.'))) return {operation};
    QStringList names;
    // The dot in the suffix forces a match of the whole operation name. "GetText" expands to
    // IDtmUiData.GetText and IDtmUiServices.GetText, while "ExportEds" gives just
    // IDtmFileExport.ExportEds.
    const QString suffix = QLatin1Char('.') + operation;
    for (const QString& name : KnownOperations()) {
        if (name.endsWith(suffix)) names.append(name);
    }
    // An unknown name is kept so that a misspelt one shows up in a debugger, not silently lost.
    if (names.isEmpty()) names.append(operation);
    return names;
}

QStringList FakeDtm::CallNames() const {
    QStringList names;
    for (const Call& call : m_calls) names.append(QualifiedName(call));
    return names;
}

std::vector<FakeDtm::Call> FakeDtm::CallsOf(const QString& operation) const {
    // A bare name collects the calls of all interfaces, a qualified one those of a single
    // interface; either way in the order they came. The result is a copy, so later calls do not
    // change it.
    const bool qualified = operation.contains(QLatin1Char('.'));
    std::vector<Call> calls;
    for (const Call& call : m_calls) {
        if ((qualified ? QualifiedName(call) : call.operation) == operation) calls.push_back(call);
    }
    return calls;
}

FakeDtm::Outcome FakeDtm::Receive(const char* interfaceName, const char* operation,
                                  QVariantMap args) {
    Call call{QString::fromLatin1(interfaceName), QString::fromLatin1(operation), std::move(args)};
    // The name is built before the call is moved into the record, since the move may empty its
    // strings.
    const QString name = QualifiedName(call);
    // Recording comes first, so a hook already finds the running call in the record, and a call
    // that goes on to fail or throw is kept too.
    m_calls.push_back(std::move(call));

    // A copy, so that a hook may replace itself or drop every hook while it runs.
    if (const std::function<void()> hook = m_hooks.value(name)) hook();

    // Read after the hook, so a hook can still change how the very call that triggered it ends. A
    // name never set yields a default-constructed Outcome.
    const Outcome outcome = m_behaviors.value(name);
    // The exception passes through the face into the control, letting a test see how the control
    // copes; the face's CallScope is still unwound on the way.
    if (outcome.behavior == Behavior::Throw)
        throw std::runtime_error("fake DTM: " + name.toStdString() + " throws");
    return outcome;
}

HRESULT FakeDtm::QueryInterface(const IID& iid, void** object) {
    // COM requires the result to be null when a query fails, so it is cleared before the first way
    // out.
    if (!object) return E_POINTER;
    *object = nullptr;
    // IUnknown is answered before the errors and missing interfaces are consulted, so it cannot be
    // switched off, and it gives the same pointer for every face.
    if (iid == IUnknown::Iid()) {
        *object = static_cast<IUnknown*>(this);
        AddRef();
        return S_OK;
    }
    if (const auto it = m_queryErrors.find(iid); it != m_queryErrors.end()) return it->second;
    if (m_missing.count(iid)) return E_NOINTERFACE;

    void* face = m_faces->Find(iid);
    // Reached when IDispatch itself is neither missing nor failing. With IDtmUiRegistration
    // missing and the others offered, the IDtmUiData face is handed out; if none is offered, the
    // query ends in E_NOINTERFACE.
    if (!face && iid == IDispatch::Iid()) {
        // Late binding gets the first interface that is offered at all.
        for (const IID* candidate :
             {&IDtmUiRegistration::Iid(), &IDtmUiData::Iid(), &IDtmUiServices::Iid(),
              &IDtmUiMessages::Iid(), &IDtmFileExport::Iid(), &IDtmUiHelp::Iid(),
              &IDtmParameters::Iid()}) {
            if (!m_missing.count(*candidate) && !m_queryErrors.count(*candidate)) {
                face = m_faces->Find(*candidate);
                break;
            }
        }
    }
    if (!face) return E_NOINTERFACE;
    *object = face;
    // The reference is counted on the fake, not on the face, so the caller can release it through
    // any of its interfaces.
    AddRef();
    return S_OK;
}

std::uint32_t FakeDtm::AddRef() {
    return m_ref.Increment();
}

std::uint32_t FakeDtm::Release() {
    // The count is kept in a local because the object may be gone by the time it is returned.
    const std::uint32_t count = m_ref.Decrement();
    if (count == 0) {
        // Dropped from inside one of its own operations: the operation finishes first.
        if (m_callDepth > 0)
            m_deletePending = true;
        else
            delete this;
    }
    return count;
}

}  // namespace tavrik::testing

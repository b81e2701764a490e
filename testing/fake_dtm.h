/// \file
/// A DTM business object for tests: implements every DTM interface, records each call it
/// receives, and can be told per interface to be missing or to fail its query, and per
/// operation to answer false, return an error or throw.
#pragma once

#include "tavrik/common/com.h"
#include "tavrik/common/variant.h"
#include "tavrik/common/dtm_interfaces.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace tavrik::testing {

/// One identity (the IUnknown it is created as); every DTM interface is a separate face
/// object, so that a call is recorded under the interface it arrived on even where two
/// interfaces share an operation name (GetText, GetDtmInformation, RegisterUI, UnregisterUI).
class FakeDtm final : public IUnknown {
public:
    /// How one operation behaves: as configured (Normal), answer VARIANT_FALSE (flag
    /// operations only), return `error`, or throw std::runtime_error.
    enum class Behavior {
        Normal,       ///< as configured
        AnswerFalse,  ///< a flag operation answers VARIANT_FALSE; a set of IDtmParameters refuses
        Fail,         ///< the operation returns the error given
        Throw,        ///< the operation throws std::runtime_error
    };

    /// One call the fake received, in the order of arrival.
    struct Call {
        QString interfaceName;  ///< "IDtmUiServices"
        QString operation;      ///< "GetText"
        QVariantMap args;       ///< by the names the interfaces use: key, progId, invokeId, path, ...
    };

    /// Starts with a reference count of one held by the returned pointer.
    static ComPtr<FakeDtm> Create();

    /// The query for this interface answers E_NOINTERFACE.
    void SetMissing(const IID& iid, bool missing = true);
    /// The query for this interface fails with the given code.
    void SetQueryError(const IID& iid, HRESULT error);
    /// `operation` is "Interface.Operation" ("IDtmUiServices.GetText") or a bare operation
    /// name, which applies on every interface that has it ("GetText").
    void SetBehavior(const QString& operation, Behavior behavior, HRESULT error = E_FAIL);
    /// Called inside the operation, after it is recorded (for re-entrancy tests).
    void OnCall(const QString& operation, std::function<void()> hook);

    /// What GetText answers, by key; a key not in the map is answered "##" + key.
    QMap<QString, QString> texts;
    /// What GetDtmInformation answers.
    QString dtmInformation;
    QMap<QString, Variant> values;  ///< what GetValue answers; a missing name answers an empty variant
    /// What GetDefaultPath answers.
    QString defaultPath;
    bool registerAnswer = true;    ///< what RegisterUI answers
    bool unregisterAnswer = true;  ///< what UnregisterUI answers
    bool questionAnswer = true;    ///< what AskQuestion answers
    bool exportAnswer = true;      ///< what ExportEds and ExportDcf answer

    /// A variable of IDtmParameters: its object's index and its sub-index.
    using Variable = std::pair<std::uint16_t, std::uint8_t>;
    /// What GetParameterLayout answers: the layout description and its control data.
    ///@{
    QString parameterLayout;
    QString parameterControlData;
    ///@}
    /// The variables the device has, with their current values: GetParameter answers one,
    /// SetParameter replaces it when taken, and a variable not in the map answers E_INVALIDARG.
    std::map<Variable, QString> parameters;
    /// The same for the commissioning values, by key ("NodeID", "Baudrate", "NodeName").
    QMap<QString, QString> commissioning;
    /// SetParameter refuses a value of these variables, with this reason, and keeps the old one.
    std::map<Variable, QString> parameterRefusals;
    /// SetCommissioning refuses a value of these keys, with this reason, and keeps the old one.
    QMap<QString, QString> commissioningRefusals;

    /// Every call, in order.
    const std::vector<Call>& Calls() const { return m_calls; }
    /// "Interface.Operation" of every call, in order.
    QStringList CallNames() const;
    /// Only the calls of one operation ("ShowMessage" or "IDtmUiServices.GetText").
    std::vector<Call> CallsOf(const QString& operation) const;
    /// Forgets the calls so far.
    void ClearCalls() { m_calls.clear(); }
    /// The control face given to the last RegisterUI (not counted; may be dangling after release).
    IDtmActiveXControl* RegisteredControl() const { return m_registeredControl; }
    /// The references held on the fake.
    std::uint32_t RefCountForTest() const { return m_ref.Count(); }
    /// Fake DTMs alive in the process: shows that the last Release really deleted one.
    static int LiveInstances();

    /// IUnknown, one identity for every face: the DTM interfaces not made missing, or the
    /// query error set for one.
    HRESULT QueryInterface(const IID& iid, void** object) override;
    /// Counts a reference.
    std::uint32_t AddRef() override;
    /// Drops a reference; the last one deletes the fake once no operation of it runs.
    std::uint32_t Release() override;

private:
    struct Faces;
    struct Outcome {
        Behavior behavior = Behavior::Normal;
        HRESULT error = S_OK;
    };
    /// Keeps the object alive while one of its operations runs, even when a hook drops the
    /// last reference.
    class CallScope;

    FakeDtm();
    ~FakeDtm() override;

    /// Records the call, runs its hook and says how the operation ends; throws for Throw.
    Outcome Receive(const char* interfaceName, const char* operation, QVariantMap args);
    /// Qualified names ("IDtmUiServices.GetText") a configured name stands for.
    static QStringList Expand(const QString& operation);

    RefCount m_ref;
    std::vector<Call> m_calls;
    IDtmActiveXControl* m_registeredControl = nullptr;
    std::unique_ptr<Faces> m_faces;
    std::set<IID> m_missing;
    std::map<IID, HRESULT> m_queryErrors;
    QMap<QString, Outcome> m_behaviors;            ///< by qualified name
    QMap<QString, std::function<void()>> m_hooks;  ///< by qualified name
    int m_callDepth = 0;
    bool m_deletePending = false;
};

}  // namespace tavrik::testing

// The fake DTM stands in for the outside world in most other tests, so it is checked here
// first: one identity behind every face, honest counts, queries that can be refused, and
// per-operation behaviours that really take effect.
#include "tests/support/fake_dtm.h"

#include <QDebug>

#include <gtest/gtest.h>

#include <stdexcept>

namespace tavrik::testing {
namespace {

// A code other than E_FAIL and E_UNEXPECTED, so a test can tell that its own error came back and
// not a default. The cast is needed because the value exceeds the positive range of a signed
// 32-bit HRESULT.
constexpr HRESULT kAccessDenied = static_cast<HRESULT>(0x80070005u);

// The result code is dropped, so a caller may use the pointer without checking only where the fake
// offers the interface. The returned ComPtr owns the reference; used as a temporary, it gives it
// back at the end of the statement.
template <class I>
ComPtr<I> FaceOf(FakeDtm* dtm) {
    ComPtr<I> face;
    QueryInterface<I>(dtm, &face);
    return face;
}

// Returns the address exactly as the query delivered it, so that tests can compare object
// identity. After a success the caller owns one reference and has to release it by hand.
void* Query(IUnknown* from, const IID& iid, HRESULT* hr) {
    void* object = reinterpret_cast<void*>(1);  // must come back null on failure
    *hr = from->QueryInterface(iid, &object);
    return object;
}

// Turns recorded arguments into readable text for a failure message. The QDebug object is a
// temporary, so it has finished writing before the text is converted.
std::string Dump(const QVariantMap& map) {
    QString text;
    QDebug(&text) << map;
    return text.toStdString();
}

// Holds the function that yields the interface id, not the id itself, so building the table does
// not depend on the ids being initialised already.
struct FaceCase {
    const char* name;
    const IID& (*iid)();
};

// The order matters: the first entry is the face expected to answer IDispatch, the second takes
// over when the first is missing, and index 2 is used directly as IDtmUiServices.
const FaceCase kFaces[] = {
    {"IDtmUiRegistration", &IDtmUiRegistration::Iid}, {"IDtmUiData", &IDtmUiData::Iid},
    {"IDtmUiServices", &IDtmUiServices::Iid},         {"IDtmUiMessages", &IDtmUiMessages::Iid},
    {"IDtmFileExport", &IDtmFileExport::Iid},         {"IDtmUiHelp", &IDtmUiHelp::Iid},
};

TEST(FakeDtmTest, EveryFaceAnswersLikeTheOneIdentity) {
    ComPtr<FakeDtm> dtm = FakeDtm::Create();
    ASSERT_EQ(dtm->RefCountForTest(), 1u);
    // COM defines identity by the address that a query for IUnknown returns, so this is the value
    // every face has to lead back to.
    void* const identity = static_cast<IUnknown*>(dtm.Get());

    // These raw pointers each own a reference until the loop at the end of the test releases them.
    std::vector<IUnknown*> faces;
    for (const FaceCase& c : kFaces) {
        HRESULT hr = E_FAIL;
        void* face = Query(dtm.Get(), c.iid(), &hr);
        ASSERT_EQ(hr, S_OK) << c.name;
        ASSERT_NE(face, nullptr) << c.name;
        // Were a face the same address as the identity, the comparison in the next loop would pass
        // without showing that a query leads from one to the other.
        ASSERT_NE(face, identity) << c.name;
        faces.push_back(static_cast<IUnknown*>(face));
    }
    // One reference from Create() plus one for each of the six faces makes 7, so a query that
    // forgot to count, or counted twice, shows here.
    EXPECT_EQ(dtm->RefCountForTest(), 1u + std::size(kFaces));

    for (std::size_t i = 0; i < faces.size(); ++i) {
        HRESULT hr = E_FAIL;
        void* back = Query(faces[i], IUnknown::Iid(), &hr);
        EXPECT_EQ(back, identity) << kFaces[i].name;
        static_cast<IUnknown*>(back)->Release();
        // Any face reaches every other face, and always the same object for one interface.
        for (std::size_t j = 0; j < faces.size(); ++j) {
            // Six faces asked for six interfaces make 36 queries. Each returns an owned reference,
            // given back at once through the equal pointer faces[j].
            void* other = Query(faces[i], kFaces[j].iid(), &hr);
            EXPECT_EQ(other, faces[j]) << kFaces[i].name << " -> " << kFaces[j].name;
            faces[j]->Release();
        }
        HRESULT dispatchHr = E_FAIL;
        void* dispatch = Query(faces[i], IDispatch::Iid(), &dispatchHr);
        // IDispatch could be answered by more than one face. It has to be the first in the table
        // whichever face is asked, so that late-bound callers reach the same object.
        EXPECT_EQ(dispatch, faces[0]) << kFaces[i].name;
        faces[0]->Release();
    }
    // Unchanged since before the loop: every extra reference was matched by a release.
    EXPECT_EQ(dtm->RefCountForTest(), 1u + std::size(kFaces));

    // Two interfaces the fake does not offer. The result starts as S_OK, so E_NOINTERFACE has to
    // be written by the query itself.
    for (const IID* unknown : {&IDtmActiveXControl::Iid(), &IUpdateUI::Iid()}) {
        HRESULT hr = S_OK;
        EXPECT_EQ(Query(faces[2], *unknown, &hr), nullptr);
        EXPECT_EQ(hr, E_NOINTERFACE);
    }

    for (IUnknown* face : faces) face->Release();
    EXPECT_EQ(dtm->RefCountForTest(), 1u);
}

TEST(FakeDtmTest, MissingAndFailingQueries) {
    // A queryError of S_OK means that no error is configured; the FAILED check below then skips
    // SetQueryError.
    struct Case {
        const char* name;
        bool missing;
        HRESULT queryError;
        HRESULT expected;
    };
    const Case cases[] = {
        {"missing", true, S_OK, E_NOINTERFACE},
        {"query error", false, kAccessDenied, kAccessDenied},
        {"error wins over missing", true, E_UNEXPECTED, E_UNEXPECTED},
    };
    for (const Case& c : cases) {
        for (const FaceCase& target : kFaces) {
            SCOPED_TRACE(std::string(c.name) + " " + target.name);
            // A new fake for each of the 18 combinations, because a setting stays in force until
            // it is taken back.
            ComPtr<FakeDtm> dtm = FakeDtm::Create();
            // Fetched before the settings are made: when the target is IDtmUiHelp itself, a later
            // query would be refused. A face already held keeps working and serves as a second
            // starting point.
            ComPtr<IDtmUiHelp> help = FaceOf<IDtmUiHelp>(dtm.Get());
            dtm->SetMissing(target.iid(), c.missing);
            if (FAILED(c.queryError)) dtm->SetQueryError(target.iid(), c.queryError);
            // Taken after the help face was acquired, so it is the baseline for showing that a
            // refused query leaves no reference behind.
            const std::uint32_t count = dtm->RefCountForTest();

            for (IUnknown* from :
                 {static_cast<IUnknown*>(dtm.Get()), static_cast<IUnknown*>(help.Get())}) {
                HRESULT hr = S_OK;
                EXPECT_EQ(Query(from, target.iid(), &hr), nullptr);
                EXPECT_EQ(hr, c.expected);
            }
            EXPECT_EQ(dtm->RefCountForTest(), count);

            // The other interfaces stay available.
            for (const FaceCase& other : kFaces) {
                // Comparing addresses is enough, since both loops walk the same table.
                if (&other == &target) continue;
                HRESULT hr = E_FAIL;
                void* face = Query(dtm.Get(), other.iid(), &hr);
                EXPECT_EQ(hr, S_OK) << other.name;
                if (face) static_cast<IUnknown*>(face)->Release();
            }
        }
    }
}

TEST(FakeDtmTest, QueriesAsTheSystemMakesThem) {
    ComPtr<FakeDtm> dtm = FakeDtm::Create();
    dtm->SetMissing(IDtmUiRegistration::Iid());
    dtm->SetQueryError(IDtmUiHelp::Iid(), kAccessDenied);

    // An interface that is merely missing becomes a null pointer; any other failure, such as the
    // one set for IDtmUiHelp, becomes an exception.
    EXPECT_EQ(QueryOptional<IDtmUiRegistration>(dtm.Get()), nullptr);
    // Written as try and catch because the code carried by the exception is checked too, which
    // EXPECT_THROW alone would not do.
    try {
        QueryOptional<IDtmUiHelp>(dtm.Get());
        ADD_FAILURE() << "a failing query must raise";
    } catch (const ComError& e) {
        EXPECT_EQ(e.Code(), kAccessDenied);
    }

    // Late binding falls to the next interface that is offered.
    HRESULT hr = E_FAIL;
    void* dispatch = Query(dtm.Get(), IDispatch::Iid(), &hr);
    ComPtr<IDtmUiData> data = FaceOf<IDtmUiData>(dtm.Get());
    // With IDtmUiRegistration missing, the second face in the table answers. The equality also
    // justifies the cast used for the release below.
    EXPECT_EQ(dispatch, data.Get());
    static_cast<IDtmUiData*>(dispatch)->Release();
    // Let go here so that the final count of 1 covers only dtm.
    data = nullptr;

    // Both settings can be taken back.
    dtm->SetMissing(IDtmUiRegistration::Iid(), false);
    // Setting S_OK removes the configured error, just as passing false withdraws the missing mark.
    dtm->SetQueryError(IDtmUiHelp::Iid(), S_OK);
    EXPECT_NE(QueryOptional<IDtmUiRegistration>(dtm.Get()), nullptr);
    EXPECT_NE(QueryOptional<IDtmUiHelp>(dtm.Get()), nullptr);
    EXPECT_EQ(dtm->RefCountForTest(), 1u);
}

TEST(FakeDtmTest, LastReleaseDeletesEvenInsideACall) {
    // The count covers the whole process, so only the difference from this value is compared.
    const int before = FakeDtm::LiveInstances();
    {
        ComPtr<FakeDtm> dtm = FakeDtm::Create();
        ComPtr<IDtmUiServices> services = FaceOf<IDtmUiServices>(dtm.Get());
        EXPECT_EQ(FakeDtm::LiveInstances(), before + 1);
        // The services face now holds the last reference, and the object has to survive on it
        // alone.
        dtm = nullptr;
        EXPECT_EQ(FakeDtm::LiveInstances(), before + 1) << "a face keeps the object";
    }
    EXPECT_EQ(FakeDtm::LiveInstances(), before);

    // A hook that drops the last reference: the operation still answers from a live object.
    IDtmUiServices* services = FaceOf<IDtmUiServices>(FakeDtm::Create().Get()).Detach();
    // At this point services owns the only reference: the temporary from Create() ended with its
    // statement, and Detach() gave up the smart pointer without releasing.
    ComPtr<FakeDtm> probe;
    {
        // The fake's own settings are out of reach through an interface pointer, so the test goes
        // back to the identity and casts down from there. The temporary identity reference ends
        // with this block.
        ComPtr<IUnknown> identity = QueryOptional<IUnknown>(services);
        probe = ComPtr<FakeDtm>(static_cast<FakeDtm*>(identity.Get()));
    }
    probe->texts.insert("KEY", "text");
    // The hook holds a plain pointer, so it adds no reference of its own that would keep the
    // object alive.
    probe->OnCall("GetText", [services] { services->Release(); });
    // Has to come before the call: while probe holds a reference, the release inside the hook
    // would not be the last.
    probe = nullptr;
    QString text;
    // Once this call returns, services no longer points to a live object and must not be used
    // again. The text can still be delivered only if the object outlasts its own operation.
    EXPECT_EQ(services->GetText("KEY", &text), S_OK);
    EXPECT_EQ(text, "text");
    EXPECT_EQ(FakeDtm::LiveInstances(), before);
}

// Every operation of every face, called with recognisable arguments. The answer is
// reported as text and starts as kUntouched, so that a failing call shows it left it alone.
const QString kUntouched = QStringLiteral("untouched");

// One row of the operation table. The flag marks operations with a yes or no answer, the only ones
// AnswerFalse alters. The name carries its interface, so a behaviour set with it affects just that
// face.
struct OpCase {
    const char* name;
    bool isFlag;
    std::function<HRESULT(FakeDtm*, QString*)> call;
    QVariantMap args;
    QString answer;  // with the configuration of Configure()
};

// Sets unregisterAnswer and questionAnswer to false but leaves registerAnswer alone, so a normal
// RegisterUI gives -1 and a normal UnregisterUI 0; mixing up the two members would be noticed.
// UNKNOWN is left out of the texts on purpose, to show the ## fallback.
void Configure(FakeDtm* dtm) {
    dtm->texts.insert("KNOWN", "Known text");
    dtm->dtmInformation = "<DTMInfo name=\"dev\"/>";
    dtm->values.insert("CompanyLogoPath", Variant("/logo.png"));
    dtm->values.insert("Count", Variant(std::int32_t{42}));
    dtm->defaultPath = "/tmp/device.eds";
    dtm->unregisterAnswer = false;
    dtm->questionAnswer = false;
}

// Adapts an operation that returns text. The face is a temporary, so its reference is gone when
// the call ends, even by an exception; in that case the answer is never assigned.
template <class I, class F>
std::function<HRESULT(FakeDtm*, QString*)> Text(F f) {
    return [f](FakeDtm* dtm, QString* answer) {
        QString out = kUntouched;
        const HRESULT hr = f(FaceOf<I>(dtm).Get(), &out);
        *answer = out;
        return hr;
    };
}

template <class I, class F>
std::function<HRESULT(FakeDtm*, QString*)> Flag(F f) {
    return [f](FakeDtm* dtm, QString* answer) {
        // 7 is neither VARIANT_TRUE (-1) nor VARIANT_FALSE (0), so finding it afterwards means
        // that the operation wrote nothing.
        VARIANT_BOOL out = 7;
        const HRESULT hr = f(FaceOf<I>(dtm).Get(), &out);
        *answer = out == 7 ? kUntouched : QString::number(out);
        return hr;
    };
}

// For operations without an output there is nothing to observe, so the answer is the untouched
// marker from the start.
template <class I, class F>
std::function<HRESULT(FakeDtm*, QString*)> Void(F f) {
    return [f](FakeDtm* dtm, QString* answer) {
        *answer = kUntouched;
        return f(FaceOf<I>(dtm).Get());
    };
}

// The table is built on the first call and then shared. GetValue appears twice, once for a value
// that exists and once for one that does not.
const std::vector<OpCase>& Operations() {
    static const std::vector<OpCase> cases = {
        {"IDtmUiRegistration.RegisterUI",
         true,
         Flag<IDtmUiRegistration>([](auto* f, VARIANT_BOOL* r) {
             // VARIANT_TRUE is expected in the record as the boolean true and not as the number
             // -1.
             return f->RegisterUI("Tavrik.UICtrl", "inv-1", nullptr, VARIANT_TRUE, r);
         }),
         {{"progId", "Tavrik.UICtrl"}, {"invokeId", "inv-1"}, {"flag", true}},
         "-1"},
        {"IDtmUiRegistration.UnregisterUI",
         true,
         Flag<IDtmUiRegistration>(
             [](auto* f, VARIANT_BOOL* r) { return f->UnregisterUI("inv-1", VARIANT_FALSE, r); }),
         {{"invokeId", "inv-1"}, {"accessGranted", false}},
         "0"},
        {"IDtmUiData.GetText",
         false,
         Text<IDtmUiData>([](auto* f, QString* t) { return f->GetText("KNOWN", t); }),
         {{"key", "KNOWN"}},
         "Known text"},
        {"IDtmUiData.GetDtmInformation",
         false,
         Text<IDtmUiData>([](auto* f, QString* t) { return f->GetDtmInformation(t); }),
         {},
         "<DTMInfo name=\"dev\"/>"},
        {"IDtmUiServices.CloseUI",
         false,
         Void<IDtmUiServices>([](auto* f) { return f->CloseUI("inv-2"); }),
         {{"invokeId", "inv-2"}},
         kUntouched},
        {"IDtmUiServices.GetText",
         false,
         Text<IDtmUiServices>([](auto* f, QString* t) { return f->GetText("UNKNOWN", t); }),
         {{"key", "UNKNOWN"}},
         "##UNKNOWN"},
        {"IDtmUiServices.GetDtmInformation",
         false,
         Text<IDtmUiServices>([](auto* f, QString* t) { return f->GetDtmInformation(t); }),
         {},
         "<DTMInfo name=\"dev\"/>"},
        {"IDtmUiServices.GetValue",
         false,
         Text<IDtmUiServices>([](auto* f, QString* t) {
             Variant v("untouched");
             const HRESULT hr = f->GetValue("Count", &v);
             *t = v.ToString();
             return hr;
         }),
         {{"name", "Count"}},
         "42"},
        {"IDtmUiServices.GetValue",
         false,
         Text<IDtmUiServices>([](auto* f, QString* t) {
             Variant v("untouched");
             // An unknown name is no error: the call succeeds and replaces the marker by an empty
             // variant, reported as <empty> to keep it apart from an empty text.
             const HRESULT hr = f->GetValue("Nothing", &v);
             *t = v.IsEmpty() ? QStringLiteral("<empty>") : v.ToString();
             return hr;
         }),
         {{"name", "Nothing"}},
         "<empty>"},
        // A caller that passes 1 for true is visible in the record.
        {"IDtmUiServices.RegisterUI",
         true,
         Flag<IDtmUiServices>([](auto* f, VARIANT_BOOL* r) {
             return f->RegisterUI("Tavrik.UICtrl", "inv-3", nullptr, 1, r);
         }),
         {{"progId", "Tavrik.UICtrl"}, {"invokeId", "inv-3"}, {"flag", 1}},
         "-1"},
        {"IDtmUiServices.UnregisterUI",
         true,
         Flag<IDtmUiServices>(
             [](auto* f, VARIANT_BOOL* r) { return f->UnregisterUI("inv-3", VARIANT_TRUE, r); }),
         {{"invokeId", "inv-3"}, {"accessGranted", true}},
         "0"},
        {"IDtmUiMessages.ShowMessage",
         false,
         Void<IDtmUiMessages>([](auto* f) { return f->ShowMessage(0, "Title", "Body"); }),
         {{"type", 0}, {"title", "Title"}, {"message", "Body"}},
         kUntouched},
        {"IDtmUiMessages.AskQuestion",
         true,
         Flag<IDtmUiMessages>(
             [](auto* f, VARIANT_BOOL* r) { return f->AskQuestion("Title", "Sure?", r); }),
         {{"title", "Title"}, {"message", "Sure?"}},
         "0"},
        {"IDtmFileExport.ExportEds",
         true,
         Flag<IDtmFileExport>([](auto* f, VARIANT_BOOL* r) { return f->ExportEds("/a.eds", r); }),
         {{"path", "/a.eds"}},
         "-1"},
        {"IDtmFileExport.ExportDcf",
         true,
         Flag<IDtmFileExport>([](auto* f, VARIANT_BOOL* r) { return f->ExportDcf("/a.dcf", r); }),
         {{"path", "/a.dcf"}},
         "-1"},
        {"IDtmFileExport.GetDefaultPath",
         false,
         Text<IDtmFileExport>([](auto* f, QString* t) { return f->GetDefaultPath(t); }),
         {},
         "/tmp/device.eds"},
        {"IDtmUiHelp.OpenHelp",
         false,
         Void<IDtmUiHelp>([](auto* f) { return f->OpenHelp(7u, 0); }),
         {{"functionId", 7u}, {"reserved", 0}},
         kUntouched},
    };
    return cases;
}

TEST(FakeDtmTest, EveryBehaviorOnEveryOperation) {
    using B = FakeDtm::Behavior;
    const B behaviors[] = {B::Normal, B::AnswerFalse, B::Fail, B::Throw};
    for (const OpCase& c : Operations()) {
        for (B behavior : behaviors) {
            SCOPED_TRACE(std::string(c.name) + " behavior " +
                         std::to_string(static_cast<int>(behavior)));
            // Each combination starts with an empty call record, so exactly one entry can be
            // expected at the end.
            ComPtr<FakeDtm> dtm = FakeDtm::Create();
            Configure(dtm.Get());
            // The error code is passed for all four behaviours, but only Fail is expected to
            // return it.
            dtm->SetBehavior(c.name, behavior, kAccessDenied);

            QString answer;
            HRESULT hr = E_UNEXPECTED;
            switch (behavior) {
                case B::Normal:
                    EXPECT_EQ(c.call(dtm.Get(), &answer), S_OK);
                    EXPECT_EQ(answer, c.answer);
                    break;
                case B::AnswerFalse:
                    EXPECT_EQ(c.call(dtm.Get(), &answer), S_OK);
                    // The call still succeeds. A flag turns into 0, while an operation without a
                    // flag answers as in the normal case.
                    EXPECT_EQ(answer, c.isFlag ? QStringLiteral("0") : c.answer);
                    break;
                case B::Fail:
                    hr = c.call(dtm.Get(), &answer);
                    EXPECT_EQ(hr, kAccessDenied);
                    // GetValue reports its variant, whose sentinel is the same text.
                    EXPECT_EQ(answer, kUntouched);
                    break;
                case B::Throw:
                    // The exception leaves the adapter before the answer is assigned, so there is
                    // no answer to compare here.
                    EXPECT_THROW(c.call(dtm.Get(), &answer), std::runtime_error);
                    break;
            }

            // Recorded whatever happened next, with its arguments.
            ASSERT_EQ(dtm->CallNames(), QStringList{c.name});
            EXPECT_EQ(dtm->Calls()[0].args, c.args) << Dump(dtm->Calls()[0].args);
            // The temporary face was released on each path, including the one through the
            // exception.
            EXPECT_EQ(dtm->RefCountForTest(), 1u);
        }
    }
}

TEST(FakeDtmTest, BareNamesReachEveryInterfaceQualifiedNamesOne) {
    ComPtr<FakeDtm> dtm = FakeDtm::Create();
    ComPtr<IDtmUiData> data = FaceOf<IDtmUiData>(dtm.Get());
    ComPtr<IDtmUiServices> services = FaceOf<IDtmUiServices>(dtm.Get());
    QString text;

    // No error code is given here, and the calls below then return E_FAIL.
    dtm->SetBehavior("GetText", FakeDtm::Behavior::Fail);
    EXPECT_EQ(data->GetText("K", &text), E_FAIL);
    EXPECT_EQ(services->GetText("K", &text), E_FAIL);

    // The later, narrower setting wins on its interface only.
    dtm->SetBehavior("IDtmUiServices.GetText", FakeDtm::Behavior::Normal);
    // Still failing: the qualified setting for IDtmUiServices did not lift the bare one from this
    // interface.
    EXPECT_EQ(data->GetText("K", &text), E_FAIL);
    EXPECT_EQ(services->GetText("K", &text), S_OK);

    // Two rounds on two interfaces make 4 calls, the failed ones included; the qualified name
    // picks out the 2 made through IDtmUiData.
    EXPECT_EQ(dtm->CallsOf("GetText").size(), 4u);
    EXPECT_EQ(dtm->CallsOf("IDtmUiData.GetText").size(), 2u);
    EXPECT_TRUE(dtm->CallsOf("GetDtmInformation").empty());
    dtm->ClearCalls();
    EXPECT_TRUE(dtm->Calls().empty());
}

TEST(FakeDtmTest, HooksRunAfterRecordingAndMayReenter) {
    ComPtr<FakeDtm> dtm = FakeDtm::Create();
    ComPtr<IDtmUiServices> services = FaceOf<IDtmUiServices>(dtm.Get());
    ComPtr<IDtmUiMessages> messages = FaceOf<IDtmUiMessages>(dtm.Get());
    // CloseUI is made to fail so that the test also shows the hook running for a call that ends in
    // an error.
    dtm->SetBehavior("CloseUI", FakeDtm::Behavior::Fail, kAccessDenied);

    QStringList seenByHook;
    // The lambda captures by reference. A copy of the ComPtr inside a hook stored in the fake
    // would make the object keep itself alive.
    dtm->OnCall("CloseUI", [&] {
        // The record is copied before the nested call, so it holds the one entry that already
        // existed when the hook began.
        seenByHook = dtm->CallNames();
        messages->ShowMessage(0, "From", "hook");
    });
    // The nested ShowMessage does not disturb the outer call, which still returns its own
    // configured error.
    EXPECT_EQ(services->CloseUI("inv"), kAccessDenied);
    EXPECT_EQ(seenByHook, QStringList{"IDtmUiServices.CloseUI"});
    EXPECT_EQ(dtm->CallNames(),
              (QStringList{"IDtmUiServices.CloseUI", "IDtmUiMessages.ShowMessage"}));

    // A null hook removes the earlier one. The repeated CloseUI then leaves a single entry, with
    // no ShowMessage after it.
    dtm->OnCall("CloseUI", nullptr);
    dtm->ClearCalls();
    services->CloseUI("inv");
    EXPECT_EQ(dtm->CallNames(), QStringList{"IDtmUiServices.CloseUI"});
}

// The control handed to RegisterUI is remembered without a reference being taken.
class CountingControl final : public IDtmActiveXControl {
public:
    ~CountingControl() override = default;
    HRESULT QueryInterface(const IID&, void** object) override {
        *object = nullptr;
        return E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return ++m_count; }
    // The count is unsigned, so a release without a matching AddRef would wrap to 4294967295 and
    // fail the final check as well.
    std::uint32_t Release() override { return --m_count; }
    HRESULT Init(const QString&, const QString&, IUnknown*, VARIANT_BOOL*) override { return S_OK; }
    HRESULT PrepareToRelease(VARIANT_BOOL*) override { return S_OK; }
    std::uint32_t m_count = 0;
};

TEST(FakeDtmTest, RegisterUiRemembersTheControlUncounted) {
    ComPtr<FakeDtm> dtm = FakeDtm::Create();
    CountingControl control;
    IDtmActiveXControl* seenByHook = nullptr;
    // Reads the pointer from within the call, which shows that it is stored before the hook runs.
    dtm->OnCall("RegisterUI", [&] { seenByHook = dtm->RegisteredControl(); });
    // The DTM refuses, and the control is remembered all the same: remembering it does not depend
    // on the answer.
    dtm->registerAnswer = false;

    // Starts as true so that the refusal has to be written by the call.
    VARIANT_BOOL granted = VARIANT_TRUE;
    EXPECT_EQ(FaceOf<IDtmUiRegistration>(dtm.Get())->RegisterUI("Tavrik.UICtrl", "inv", &control,
                                                                VARIANT_TRUE, &granted),
              S_OK);
    EXPECT_EQ(granted, VARIANT_FALSE);
    EXPECT_EQ(dtm->RegisteredControl(), &control);
    EXPECT_EQ(seenByHook, &control);
    // Since no reference is held, whoever passes a control has to keep it alive for as long as
    // RegisteredControl() may be used.
    EXPECT_EQ(control.m_count, 0u);
}

}  // namespace
}  // namespace tavrik::testing

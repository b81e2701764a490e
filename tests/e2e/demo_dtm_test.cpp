// The demo DTM, its device profile and the call trace, in process: what a profile file can
// change, where it is wrong, what the DTM answers on each face, and the updates it pushes.
#include "dtm/demo_dtm.h"
#include "dtm/call_trace.h"
#include "dtm/device_profile.h"
#include "dtm/dtm_texts.h"
#include "dtm/eds_writer.h"
#include "tests/common/qstring_printer.h"
#include "tests/e2e/frame_process.h"
#include "tests/support/device_files.h"

#include <QBuffer>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace tavrik {
namespace {

// The folder is fixed so that the picture paths, which are put together from it, can be compared
// literally. Called again for a comparison, it gives the profile as it was before a change.
CDeviceProfile BuiltIn() {
    return CDeviceProfile::BuiltIn(QStringLiteral("/pictures"));
}

TEST(DeviceProfileTest, AProfileChangesOnlyWhatItNames) {
    CDeviceProfile profile = BuiltIn();
    QString error;
    // The groups are merged in different ways: a list of interfaces replaces the old one, while
    // dtmInformation, texts and values are merged key by key, where null takes the key away. The
    // description is accepted but none of the checks below finds an effect of it.
    ASSERT_TRUE(profile.Apply(R"({
        "description": "a note for people",
        "interfaces": ["IDtmUiServices", "IDtmUiServices", "IDtmUiHelp"],
        "registerUI": false,
        "dtmInformation": {"state": "Online", "tag": null, "vendor": "ACME"},
        "texts": {"ACTION_LABEL_OK": "Export", "EXTRA": "x"},
        "values": {"IDENTIFICATION_3RD_LINE": "line 3", "Count": 7, "Ratio": 0.5,
                   "Flag": true, "DeviceImagePath": null},
        "defaultPath": "/tmp/out.dcf",
        "answers": "no"
    })",
                              &error))
        << error.toStdString();
    // The interface named twice is kept once, at its first place, and those not named are gone.
    EXPECT_EQ(profile.interfaces, QStringList({"IDtmUiServices", "IDtmUiHelp"}));
    EXPECT_FALSE(profile.registerUI);
    EXPECT_EQ(profile.Attribute("state"), QStringLiteral("Online"));
    // Only the state was named, so the name has to be the one of an unchanged profile. The
    // attribute set to null, by contrast, has to be missing from the document altogether and not
    // be present with an empty value.
    EXPECT_EQ(profile.Attribute("name"), BuiltIn().Attribute("name"));
    EXPECT_EQ(profile.DtmInformation().count(QLatin1String("tag=")), 0);
    // New attributes go after the built-in ones; the document keeps its order.
    EXPECT_TRUE(profile.DtmInformation().startsWith(QLatin1String("<DTMInfo name=")));
    // The vendor is no built-in attribute, so it is appended, and with it the element ends. An
    // existing attribute that is given a new value keeps its place.
    EXPECT_TRUE(profile.DtmInformation().endsWith(QLatin1String("vendor=\"ACME\"/>")));
    EXPECT_EQ(profile.texts.value("ACTION_LABEL_OK"), QStringLiteral("Export"));
    EXPECT_EQ(profile.texts.value("ACTION_LABEL_CANCEL"), QStringLiteral("Cancel"));
    // The type follows from the JSON number: 7 becomes a 32-bit integer and 0.5 a floating-point
    // number. Variant compares with its type in view here, so each expected value is built with
    // the type it should have.
    EXPECT_EQ(profile.values.value("Count"), Variant(std::int32_t{7}));
    EXPECT_EQ(profile.values.value("Ratio"), Variant(0.5));
    EXPECT_EQ(profile.values.value("Flag"), Variant(true));
    // The path set to null is removed, while the logo path, which the profile does not mention,
    // keeps its built-in value.
    EXPECT_FALSE(profile.values.contains("DeviceImagePath"));
    EXPECT_EQ(profile.values.value("CompanyLogoPath"),
              Variant(QString("/pictures/maker-logo.png")));
    EXPECT_EQ(profile.defaultPath, QStringLiteral("/tmp/out.dcf"));
    EXPECT_EQ(profile.answers, CDeviceProfile::Answers::No);
}

TEST(DeviceProfileTest, RawDtmInformationIsSentAsWrittenAndAttributeValuesAreEscaped) {
    CDeviceProfile profile = BuiltIn();
    // A string in place of an object is the document itself and is passed on unread, here even
    // with its element left open. The null pointer says that no error text is wanted.
    ASSERT_TRUE(profile.Apply(R"({"dtmInformation": "<DTMInfo name='x'"})", nullptr));
    EXPECT_EQ(profile.DtmInformation(), QStringLiteral("<DTMInfo name='x'"));

    // Giving attributes again drops the raw document, so the two forms never compete. In the
    // value, the quote and the markup characters are escaped, and U+0001 is left out because XML
    // 1.0 has no way to write it.
    ASSERT_TRUE(profile.Apply("{\"dtmInformation\": {\"name\": \"a\\\"<&>\\u0001b\"}}", nullptr));
    EXPECT_FALSE(profile.rawDtmInformation.has_value());
    EXPECT_TRUE(profile.DtmInformation().contains(QLatin1String("name=\"a&quot;&lt;&amp;&gt;b\"")))
        << profile.DtmInformation().toStdString();
}

TEST(DeviceProfileTest, AWrongProfileSaysWhereAndChangesNothing) {
    // A position is line and column, both counted from 1, and points at the innermost key or
    // element that can be blamed: the "A" after four spaces on the third line is 3:5, and the
    // unknown interface behind the 15 characters of the key and bracket is 2:16. Some rows leave
    // the position out and compare the wording alone.
    const struct {
        const char* json;
        const char* error;
    } cases[] = {
        {"{\n  \"texts\": {\n    \"A\": 1\n  }\n}",
         "3:5: \"texts\": the text of \"A\" must be a string"},
        {"{\"registerUI\": 1}", "1:2: \"registerUI\" must be true or false"},
        {"{\"interfaces\": \"IDtmUiData\"}", "1:2: \"interfaces\" must be a list"},
        {"{\"interfaces\": [\"IDtmUiData\", 3]}", "1:2: \"interfaces\" must be a list"},
        {"{\n\"interfaces\": [\"IDtmUiFoo\"]}",
         "2:16: \"interfaces\": unknown interface \"IDtmUiFoo\""},
        {"{\"dtmInformation\": 5}", "1:2: \"dtmInformation\" must be an object"},
        {"{\"dtmInformation\": {\"a b\": \"x\"}}", "\"a b\" is not an attribute name"},
        {"{\"dtmInformation\": {\"state\": 1}}", "the value of \"state\" must be a string or null"},
        {"{\"values\": {\"v\": [1]}}", "the value of \"v\" must be a string, a number"},
        {"{\"values\": []}", "\"values\" must be an object"},
        {"{\"defaultPath\": false}", "\"defaultPath\" must be a string"},
        {"{\"answers\": \"Yes\"}", "\"answers\" must be \"ask\", \"yes\" or \"no\""},
        {"{\"answer\": \"yes\"}", "1:2: unknown key \"answer\""},
        {"{\"description\": 1}", "\"description\" must be a string"},
        {"[\"just text\"]", "1:1: the profile must be an object"},
        {"{\n  \"a\": tru\n}", ": not valid JSON: illegal value"},
        {"", "1:1: not valid JSON"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // A new profile for each row, so that what one document might have changed cannot affect
        // the next.
        CDeviceProfile profile = BuiltIn();
        QString error;
        EXPECT_FALSE(profile.Apply(c.json, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.error))) << error.toStdString();
        // A profile is applied as a whole or not at all. The document and the interfaces stand in
        // for the rest of the profile here.
        EXPECT_EQ(profile.DtmInformation(), BuiltIn().DtmInformation());
        EXPECT_EQ(profile.interfaces, BuiltIn().interfaces);
    }
}

// Reads a trace of one JSON object per line. The text ends with a line break, so the last piece of
// the split is empty and is skipped. A line that is no valid JSON becomes an empty object, which
// then fails the checks of its fields.
std::vector<QJsonObject> Lines(const QByteArray& text) {
    std::vector<QJsonObject> lines;
    for (const QByteArray& line : text.split('\n')) {
        if (!line.isEmpty()) lines.push_back(QJsonDocument::fromJson(line).object());
    }
    return lines;
}

TEST(CallTraceTest, NestedCallsAreWrittenInTheOrderTheyStarted) {
    // The trace takes ownership of the buffer below. The plain pointer is kept to look at the
    // output while the trace is alive and must not be used after that.
    auto* buffer = new QBuffer;
    buffer->open(QIODevice::WriteOnly);
    QByteArray written;
    {
        CCallTrace trace{std::unique_ptr<QIODevice>(buffer)};
        // Record runs the function it is given and notes its result together with the HRESULT it
        // returns. The inner Record is called from within the outer one, so it finishes first
        // although it started second.
        CCallTrace::Record(&trace, "control", "IDtmActiveXControl", "Init", {{"invokeId", "i"}},
                           [&](QJsonValue* result) {
                               CCallTrace::Record(&trace, "dtm", "IDtmUiData", "GetText",
                                                  {{"key", "K"}}, [](QJsonValue* text) {
                                                      *text = QStringLiteral("k");
                                                      return S_OK;
                                                  });
                               // Nothing is written while the outer call still runs.
                               EXPECT_TRUE(buffer->data().isEmpty());
                               *result = true;
                               // A success code other than S_OK: the line has to show it as
                               // 0x00000001 and still carry the result true.
                               return S_FALSE;
                           });
        // The exception has to end inside Record, or it would leave the test. The line is written
        // all the same, with a null result and the code 0x8000ffff, which is E_UNEXPECTED.
        CCallTrace::Record(&trace, "dtm", "IDtmUiServices", "CloseUI", {},
                           [](QJsonValue*) -> HRESULT { throw std::runtime_error("boom"); });
        // Copied before the block ends, because the trace deletes the buffer along with itself.
        written = buffer->data();
    }
    // The keys come in the documented order, not sorted.
    EXPECT_TRUE(written.startsWith(
        R"({"seq":1,"to":"control","interface":"IDtmActiveXControl","call":"Init","args":{"invokeId":"i"},"result":true,"hr":"0x00000001"})"))
        << written.toStdString();
    // From here on the lines are parsed, which loses the order of the keys; that is why the order
    // was compared on the text before. The inner call comes second with seq 2, in the order of the
    // starts and not of the ends.
    const std::vector<QJsonObject> lines = Lines(written);
    // Two calls at the top and one nested within the first make three lines, and the indices below
    // rely on that.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1].value("seq").toInt(), 2);
    EXPECT_EQ(lines[1].value("call").toString(), QStringLiteral("GetText"));
    EXPECT_EQ(lines[1].value("result").toString(), QStringLiteral("k"));
    EXPECT_EQ(lines[2].value("call").toString(), QStringLiteral("CloseUI"));
    EXPECT_TRUE(lines[2].value("result").isNull());
    EXPECT_EQ(lines[2].value("hr").toString(), QStringLiteral("0x8000ffff"));
}

// Takes every write but the `failing`th (counted from 1), which fails as a full disk does.
class FlakyDevice final : public QIODevice {
public:
    explicit FlakyDevice(int failing) : m_failing(failing) {
        // Unbuffered, so that each write of the trace arrives in writeData as it is made. With a
        // buffer in between, several lines could arrive together and the counting of writes would
        // no longer fit the lines.
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    // Everything that was accepted, including the half of the failing line. It is public so that a
    // test can read it through the pointer it kept.
    QByteArray written;

protected:
    // Required by QIODevice. The device is opened for writing only, so any attempt to read is
    // answered as an error.
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        // Counted before the comparison, so the first write is number 1. The writes after the
        // failing one succeed again, which lets the test see whether the trace stops by itself.
        if (++m_writes == m_failing) {
            // Half of the line reaches the disk before it is full.
            written.append(data, size / 2);
            setErrorString(QStringLiteral("No space left on device"));
            // A short count and not -1: the trace has to take fewer bytes than it sent as a
            // failure as well.
            return size / 2;
        }
        written.append(data, size);
        return size;
    }

private:
    // Which write fails, counted from 1.
    int m_failing;
    int m_writes = 0;
};

TEST(CallTraceTest, AFailedWriteIsReportedAtCloseAndNothingIsWrittenAfterIt) {
    // Records a call without arguments that succeeds, so that the lines differ in nothing but
    // their names and a failure can only come from the device.
    const auto call = [](CCallTrace* trace, const char* name) {
        CCallTrace::Record(trace, "dtm", "IDtmUiData", name, {},
                           [](QJsonValue*) -> HRESULT { return S_OK; });
    };
    for (const int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        // The trace owns the device, and the test reads it through this pointer after Close. That
        // works because Close ends the writing but leaves the device in existence until the trace
        // goes at the end of the loop body.
        auto* device = new FlakyDevice(failing);
        CCallTrace trace{std::unique_ptr<QIODevice>(device)};
        call(&trace, "First");
        call(&trace, "Second");
        call(&trace, "Third");  // the device takes it, but the trace has a hole by then
        QString error;
        // Record itself reports nothing about a failed write, as the calls above show; the failure
        // is kept and comes out here with the text of the device.
        EXPECT_FALSE(trace.Close(&error));
        EXPECT_EQ(error, QStringLiteral("No space left on device"));
        // A line break counts as a complete line. If the first write fails, only half of that line
        // is there and the count is 0; if the second fails, the first line is complete and the
        // count is 1.
        EXPECT_EQ(device->written.count('\n'), failing - 1) << device->written.toStdString();
        EXPECT_FALSE(device->written.contains("Third"));
        // Asked again, or recording after the end, changes nothing.
        call(&trace, "Late");
        // Close can be called again and gives the same answer, and a call recorded after it leaves
        // no text in the device.
        EXPECT_FALSE(trace.Close(&error));
        EXPECT_FALSE(device->written.contains("Late"));
    }
}

// The control side as the DTM sees it: the face it is given at registration, and the
// update face it reaches from there.
class FakeControl final : public IDtmActiveXControl, public IUpdateUI {
public:
    // The constructor and the destructor are private, so an object comes into being only here,
    // held by a ComPtr, and goes only through Release.
    static ComPtr<FakeControl> Create() { return ComPtr<FakeControl>(new FakeControl); }

    // The out pointer is cleared before anything is decided, so a refused interface leaves null
    // behind. A successful answer carries a reference that the caller has to release.
    HRESULT QueryInterface(const IID& iid, void** object) override {
        *object = nullptr;
        // Two bases bring in IUnknown, so one of them has to be chosen for it. It is the same one
        // every time, as COM identifies an object by its IUnknown pointer.
        if (iid == IUnknown::Iid() || iid == IDtmActiveXControl::Iid()) {
            *object = static_cast<IDtmActiveXControl*>(this);
        } else if (iid == IUpdateUI::Iid() && offersUpdate) {
            *object = static_cast<IUpdateUI*>(this);
        } else {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    std::uint32_t AddRef() override { return m_ref.Increment(); }
    std::uint32_t Release() override {
        // The count is kept in a local variable because the member is gone once the object has
        // deleted itself.
        const std::uint32_t count = m_ref.Decrement();
        if (count == 0) delete this;
        return count;
    }
    // Present because the interface demands it. These tests drive the DTM, which is expected to
    // push updates and not to start or end the control, so this answers that it is not
    // implemented.
    HRESULT Init(const QString&, const QString&, IUnknown*, VARIANT_BOOL*) override {
        return E_NOTIMPL;
    }
    HRESULT PrepareToRelease(VARIANT_BOOL*) override { return E_NOTIMPL; }
    // The update is noted before the answer is given, so it is also found in the list when the
    // control is set to answer with an error.
    HRESULT UpdateUI(std::int32_t kind, const Variant& data) override {
        updates.push_back({kind, data.ToString()});
        return answer;
    }

    // The kind and the text of each push, in the order of arrival. Tests clear it before a step to
    // see that step's pushes alone.
    std::vector<std::pair<std::int32_t, QString>> updates;
    // What UpdateUI returns. A test sets it to an error code to see whether the DTM passes that on
    // to its caller.
    HRESULT answer = S_OK;
    // Can be switched while the control is registered, which shows when the DTM asks for the
    // update face.
    bool offersUpdate = true;

private:
    FakeControl() = default;
    ~FakeControl() override = default;
    RefCount m_ref;
};

class DemoDtmTest : public ::testing::Test {
protected:
    // The buffer belongs to the trace, and the pointer beside it only serves TraceLines. The trace
    // is a member of the fixture because the DTMs are given a bare pointer to it: the ComPtr
    // variables of a test body are gone before the fixture and its trace are.
    void SetUp() override {
        m_buffer = new QBuffer;
        m_buffer->open(QIODevice::WriteOnly);
        m_trace = std::make_unique<CCallTrace>(std::unique_ptr<QIODevice>(m_buffer));
    }

    // The default "{}" names nothing and so leaves the built-in profile as it is. EXPECT is used
    // because a function with a return value cannot use ASSERT.
    ComPtr<CDemoDtm> Make(const QByteArray& profileJson = "{}") {
        CDeviceProfile profile = BuiltIn();
        EXPECT_TRUE(profile.Apply(profileJson, nullptr));
        return CDemoDtm::Create(profile, m_trace.get());
    }

    template <class I>
    static ComPtr<I> Face(CDemoDtm* dtm) {
        // Stays null when the DTM does not offer the interface, so the result can be tested like a
        // pointer. Otherwise it holds a reference of its own, which a temporary gives up at the
        // end of the statement.
        ComPtr<I> face;
        QueryInterface<I>(dtm, &face);
        return face;
    }

    // Gives back whether the registration was granted, which is separate from the success of the
    // call: a DTM that declines still answers S_OK and puts VARIANT_FALSE into the flag. The flag
    // starts as false, so a grant has to be written by the call.
    static VARIANT_BOOL Register(CDemoDtm* dtm, IDtmActiveXControl* control) {
        VARIANT_BOOL granted = VARIANT_FALSE;
        EXPECT_EQ(Face<IDtmUiRegistration>(dtm)->RegisterUI("Tavrik.UICtrl", "id", control,
                                                            VARIANT_TRUE, &granted),
                  S_OK);
        return granted;
    }

    // Shows the calls finished so far. A call still running is not in the buffer yet, as nested
    // calls are held back until the outer one is done.
    std::vector<QJsonObject> TraceLines() const { return Lines(m_buffer->data()); }

    QBuffer* m_buffer = nullptr;  // owned by the trace
    std::unique_ptr<CCallTrace> m_trace;
};

TEST_F(DemoDtmTest, OffersExactlyTheFacesOfItsProfileBehindOneIdentity) {
    // The address of each interface's Iid function next to the name by which a profile lists it,
    // so the loop can ask for the interface and for the profile's opinion in one go.
    const struct {
        const IID& (*iid)();
        const char* name;
    } faces[] = {
        {&IDtmUiRegistration::Iid, "IDtmUiRegistration"}, {&IDtmUiData::Iid, "IDtmUiData"},
        {&IDtmUiServices::Iid, "IDtmUiServices"},         {&IDtmUiMessages::Iid, "IDtmUiMessages"},
        {&IDtmFileExport::Iid, "IDtmFileExport"},         {&IDtmUiHelp::Iid, "IDtmUiHelp"},
        {&IDtmParameters::Iid, "IDtmParameters"},
    };
    ComPtr<CDemoDtm> dtm = Make(R"({"interfaces": ["IDtmUiData", "IDtmUiHelp"]})");
    // The counterpart to the loop: with the built-in profile this interface is offered, so its
    // refusal below is due to the shorter list and not to a DTM that never has it.
    EXPECT_TRUE(Face<IDtmParameters>(Make().Get()));
    for (const auto& face : faces) {
        SCOPED_TRACE(face.name);
        // Starts as a pointer that is not null, so that the check for null after a refusal proves
        // that QueryInterface cleared it.
        void* object = reinterpret_cast<void*>(1);
        const HRESULT hr = dtm->QueryInterface(face.iid(), &object);
        const bool offered = dtm->Profile().Offers(QString::fromLatin1(face.name));
        EXPECT_EQ(hr, offered ? S_OK : E_NOINTERFACE);
        EXPECT_EQ(object != nullptr, offered);
        if (!object) continue;
        auto* unknown = static_cast<IUnknown*>(object);
        void* identity = nullptr;
        // The rule of COM on identity: whichever face is asked, IUnknown has to be the same
        // pointer. Both successful queries added a reference, and the two Release calls below give
        // them back; without them the DTM would outlive its ComPtr.
        ASSERT_EQ(unknown->QueryInterface(IUnknown::Iid(), &identity), S_OK);
        EXPECT_EQ(identity, static_cast<IUnknown*>(dtm.Get()));
        static_cast<IUnknown*>(identity)->Release();
        unknown->Release();
    }
    ComPtr<IDtmUiData> data = Face<IDtmUiData>(dtm.Get());
    QString text;
    ASSERT_EQ(data->GetText("CAPTION_FILE_NAME", &text), S_OK);
    EXPECT_EQ(text, QStringLiteral("File &name:"));
    // An unknown key is no error: the call succeeds and gives the key behind "##", so a missing
    // text is visible where it would be shown. A missing place for the answer, by contrast, is
    // E_POINTER.
    ASSERT_EQ(data->GetText("NO_SUCH_KEY", &text), S_OK);
    EXPECT_EQ(text, QStringLiteral("##NO_SUCH_KEY"));
    EXPECT_EQ(data->GetText("KEY", nullptr), E_POINTER);
}

TEST_F(DemoDtmTest, DeviceChangesPushTheNewStateToTheRegisteredControl) {
    // The changes build on each other, because one DTM goes through all rows: disconnect follows
    // connect, and observer off follows observer. Lambdas without a capture convert to the plain
    // function pointer of the column.
    const struct {
        const char* name;
        HRESULT (*change)(CDemoDtm*);
        std::int32_t kind;
        const char* data;  // contained in the pushed text
    } cases[] = {
        {"connect", [](CDemoDtm* d) { return d->SetConnected(true); }, 1, "state=\"Online\""},
        {"disconnect", [](CDemoDtm* d) { return d->SetConnected(false); }, 1, "state=\"Offline\""},
        {"observer", [](CDemoDtm* d) { return d->SetObserver(true); }, 1, "userLevel=\"observer\""},
        {"observer off", [](CDemoDtm* d) { return d->SetObserver(false); }, 1,
         "userLevel=\"maintenance\""},
        {"private dialog", [](CDemoDtm* d) { return d->SetPrivateDialogEnabled(true); }, 1,
         "isPrivateDialogEnabled=\"1\""},
        {"communicating", [](CDemoDtm* d) { return d->SetCommunicating(true); }, 1,
         "isCommunicating=\"1\""},
        {"modified in device", [](CDemoDtm* d) { return d->SetModifiedInDevice(true); }, 1,
         "modifiedInDevice=\"1\""},
        {"second line", [](CDemoDtm* d) { return d->SetSecondLine("Line & two"); }, 21,
         "Line & two"},
    };
    // A raw document cannot be edited: the first change answers with the attributes.
    ComPtr<CDemoDtm> dtm = Make(R"({"dtmInformation": "not xml"})");
    ComPtr<FakeControl> control = FakeControl::Create();
    EXPECT_EQ(Register(dtm.Get(), control.Get()), VARIANT_TRUE);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so that the size of 1 below means one push for this very change.
        control->updates.clear();
        EXPECT_EQ(c.change(dtm.Get()), S_OK);
        ASSERT_EQ(control->updates.size(), 1u);
        EXPECT_EQ(control->updates[0].first, c.kind);
        EXPECT_TRUE(control->updates[0].second.contains(QString::fromUtf8(c.data)))
            << control->updates[0].second.toStdString();
        // Kind 1 carries the DTM information document, which can be read back and compared. Kind
        // 21 carries the bare second line, which is not part of that document.
        if (c.kind != 1) continue;
        // The device keeps its new state: the next read answers the pushed document.
        QString document;
        ASSERT_EQ(Face<IDtmUiServices>(dtm.Get())->GetDtmInformation(&document), S_OK);
        // What was pushed and what is answered have to be the same text, so a control that takes
        // the push and one that asks again end up with the same state.
        EXPECT_EQ(document, control->updates[0].second);
    }
    const std::vector<QJsonObject> lines = TraceLines();
    ASSERT_FALSE(lines.empty());
    // The push of the second line is the last call of the test, because its row skips the
    // GetDtmInformation that follows the others. That is why the last trace line can be examined
    // here.
    EXPECT_EQ(lines.back().value("to").toString(), QStringLiteral("control"));
    EXPECT_EQ(lines.back().value("call").toString(), QStringLiteral("UpdateUI"));
    EXPECT_EQ(lines.back().value("args").toObject().value("kind").toInt(), 21);
    // The ampersand is as it was given: the second line is plain text, not escaped like a value in
    // the document.
    EXPECT_EQ(lines.back().value("args").toObject().value("data").toString(),
              QStringLiteral("Line & two"));
}

TEST_F(DemoDtmTest, PushesNeedARegisteredControlWithAnUpdateFaceAndReportItsAnswer) {
    ComPtr<CDemoDtm> dtm = Make();
    // S_FALSE tells that the change itself was made but that there was nobody to push it to, which
    // is no failure.
    EXPECT_EQ(dtm->SetConnected(true), S_FALSE);  // nobody registered yet

    ComPtr<FakeControl> control = FakeControl::Create();
    Register(dtm.Get(), control.Get());
    control->answer = E_FAIL;
    // The control's own answer comes back to the caller unchanged, and the same code is in the
    // trace line of the push.
    EXPECT_EQ(dtm->SetSecondLine("x"), E_FAIL);
    EXPECT_EQ(TraceLines().back().value("hr").toString(), QStringLiteral("0x80004005"));

    control->offersUpdate = false;
    // The control offered its update face when it registered and has withdrawn it since. The
    // refusal shows that the DTM asks for the face at the push and does not keep one from the
    // registration.
    EXPECT_EQ(dtm->SetSecondLine("x"), E_NOINTERFACE);
    control->offersUpdate = true;

    VARIANT_BOOL answer = VARIANT_FALSE;
    // After this the DTM has given up its control, so a push is back to S_FALSE as before any
    // registration, and the control's list stays empty.
    ASSERT_EQ(Face<IDtmUiRegistration>(dtm.Get())->UnregisterUI("id", VARIANT_TRUE, &answer), S_OK);
    EXPECT_FALSE(dtm->HasControl());
    control->updates.clear();
    EXPECT_EQ(dtm->SetSecondLine("x"), S_FALSE);
    EXPECT_TRUE(control->updates.empty());
}

// Stands in for the writer of device files: it touches no disk, notes the format and the path of
// each request and reports success. The list belongs to the test, since the DTM takes ownership of
// the writer itself.
class RecordingWriter final : public IDeviceFileWriter {
public:
    explicit RecordingWriter(std::vector<std::pair<Format, QString>>* calls) : m_calls(calls) {}
    bool Write(const CDeviceProfile&, Format format, const QString& path,
               DeviceFileWriteFailure*) override {
        m_calls->push_back({format, path});
        return true;
    }

private:
    std::vector<std::pair<Format, QString>>* m_calls;
};

TEST_F(DemoDtmTest, ServicesAnswerFromTheProfileWithoutAskingWhenTheProfileAnswers) {
    ComPtr<CDemoDtm> dtm = Make(R"({"answers": "no", "registerUI": false,
                                    "defaultPath": "/tmp/x.eds"})");
    // A refusal set in the profile, not an error: the helper has already checked that the call
    // returned S_OK.
    EXPECT_EQ(Register(dtm.Get(), FakeControl::Create().Get()), VARIANT_FALSE);

    QStringList closed;
    dtm->SetCloseRequestHandler([&closed](const QString& invokeId) { closed.append(invokeId); });
    ComPtr<IDtmUiServices> services = Face<IDtmUiServices>(dtm.Get());
    // The DTM does not close anything by itself here; it hands the id it was given to the handler,
    // which the test has set before.
    EXPECT_EQ(services->CloseUI("id-7"), S_OK);
    EXPECT_EQ(closed, QStringList({"id-7"}));

    Variant value;
    ASSERT_EQ(services->GetValue("IDENTIFICATION_3RD_LINE", &value), S_OK);
    EXPECT_EQ(value, Variant(QString("CANopen node 5, 250 kbit/s")));
    // A value the profile does not have is answered with S_OK and an empty Variant, unlike an
    // unknown text, which comes back marked with "##".
    ASSERT_EQ(services->GetValue("Unknown", &value), S_OK);
    EXPECT_TRUE(value.IsEmpty());

    ComPtr<IDtmUiMessages> messages = Face<IDtmUiMessages>(dtm.Get());
    // Starts as yes, the opposite of what the profile answers, so the no at the end has to come
    // from the call. The flag of the export below starts as true for the same reason.
    VARIANT_BOOL yes = VARIANT_TRUE;
    EXPECT_EQ(messages->ShowMessage(0, "t", "m"), S_OK);  // returns at once: nobody is asked
    ASSERT_EQ(messages->AskQuestion("t", "q", &yes), S_OK);
    EXPECT_EQ(yes, VARIANT_FALSE);

    ComPtr<IDtmFileExport> fileExport = Face<IDtmFileExport>(dtm.Get());
    QString path;
    ASSERT_EQ(fileExport->GetDefaultPath(&path), S_OK);
    EXPECT_EQ(path, QStringLiteral("/tmp/x.eds"));
    VARIANT_BOOL written = VARIANT_TRUE;
    // Without a writer the export cannot succeed, yet the call itself does: the failure is told by
    // the flag alone.
    dtm->SetFileWriter(nullptr);
    ASSERT_EQ(fileExport->ExportEds("/tmp/a.eds", &written), S_OK);
    EXPECT_EQ(written, VARIANT_FALSE);

    std::vector<std::pair<IDeviceFileWriter::Format, QString>> writes;
    dtm->SetFileWriter(std::make_unique<RecordingWriter>(&writes));
    ASSERT_EQ(fileExport->ExportDcf("/tmp/a.dcf", &written), S_OK);
    EXPECT_EQ(written, VARIANT_TRUE);
    // One entry and not two: the earlier ExportEds ran without this writer. The format follows
    // from the method that was called, not from the ending of the path.
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].first, IDeviceFileWriter::Format::Dcf);
    EXPECT_EQ(writes[0].second, QStringLiteral("/tmp/a.dcf"));
}

TEST_F(DemoDtmTest, ParametersAreTheValuesOfItsDataSetAndARefusedValueKeepsTheOldOneAndSaysWhy) {
    ComPtr<CDemoDtm> dtm = Make();
    ComPtr<IDtmParameters> parameters = Face<IDtmParameters>(dtm.Get());
    ASSERT_TRUE(parameters);
    QString layout;
    QString data;
    // The layout and the control data come as two documents tied together by their tags: the
    // control 1017sub00 is in both, and its value is in the second.
    ASSERT_EQ(parameters->GetParameterLayout(&layout, &data), S_OK);
    EXPECT_TRUE(layout.contains(QLatin1String("tag=\"1017sub00\""))) << layout.toStdString();
    EXPECT_TRUE(layout.contains(QLatin1String("tag=\"NodeID\"")));
    EXPECT_TRUE(data.contains(QLatin1String("<ControlData tag=\"1017sub00\" value=\"1000\"")));

    // Reads one variable and insists on S_OK, so a missing variable shows as a failure and not
    // just as an empty text.
    const auto get = [&](std::uint16_t index, std::uint8_t subIndex) {
        QString value;
        EXPECT_EQ(parameters->GetParameter(index, subIndex, &value), S_OK);
        return value;
    };
    // Writes one variable and gives back the reason, which is empty when the value was taken. The
    // text "unchanged" makes sure that a success clears it, and the comparison inside ties the two
    // answers together: accepted exactly when there is no reason.
    const auto set = [&](std::uint16_t index, std::uint8_t subIndex, const QString& value) {
        VARIANT_BOOL accepted = VARIANT_FALSE;
        QString reason = QStringLiteral("unchanged");
        EXPECT_EQ(parameters->SetParameter(index, subIndex, value, &accepted, &reason), S_OK);
        EXPECT_EQ(accepted == VARIANT_TRUE, reason.isEmpty()) << reason.toStdString();
        return reason;
    };
    EXPECT_EQ(get(0x1017, 0), QStringLiteral("1000"));
    // The value follows the node id: 0x180 plus node 5. After the node id is set to 9 further
    // down, the same variable reads 0x189 without having been written.
    EXPECT_EQ(get(0x1800, 1), QStringLiteral("0x185"));
    EXPECT_EQ(set(0x1017, 0, "70"), QString());
    // The value before this, 70, was taken, and the one refused here must not replace it, which
    // the next read shows.
    EXPECT_EQ(set(0x1017, 0, "70000"),
              QStringLiteral("Producer heartbeat time: 70000 is above 65535, the largest UNSIGNED16"));
    EXPECT_EQ(get(0x1017, 0), QStringLiteral("70"));
    EXPECT_TRUE(set(0x2000, 0, "101").contains(QLatin1String("above its limit 100")));
    // Refused because of its access and not because of the number, so the read below has to give
    // the value from the device description, in the notation it has there.
    EXPECT_TRUE(set(0x1000, 0, "0").contains(QLatin1String("read-only")));
    EXPECT_EQ(get(0x1000, 0), QStringLiteral("0x00030191"));
    EXPECT_EQ(set(0x2100, 0, "Cabinet 4"), QString());
    EXPECT_EQ(get(0x2100, 0), QStringLiteral("Cabinet 4"));

    // Variables the device has not, and answers without a place to go.
    QString value;
    VARIANT_BOOL accepted = VARIANT_TRUE;
    // A variable that does not exist is a wrong call and gets an error code, while a value that
    // does not fit is answered with S_OK and a reason. The caller can so tell its own mistake from
    // the user's.
    EXPECT_EQ(parameters->GetParameter(0x1017, 1, &value), E_INVALIDARG);
    EXPECT_EQ(parameters->GetParameter(0x7000, 0, &value), E_INVALIDARG);
    EXPECT_EQ(parameters->SetParameter(0x1018, 9, "1", &accepted, &value), E_INVALIDARG);
    EXPECT_EQ(parameters->GetParameter(0x1017, 0, nullptr), E_POINTER);
    // Checked before anything is stored: the value 1 would be valid, but the read a few steps
    // below still gives 70.
    EXPECT_EQ(parameters->SetParameter(0x1017, 0, "1", nullptr, &value), E_POINTER);
    EXPECT_EQ(parameters->GetCommissioning("CANopenManager", &value), E_INVALIDARG);
    EXPECT_EQ(get(0x1017, 0), QStringLiteral("70"));

    // The node id moves every value that follows it, and the line that tells it.
    ASSERT_EQ(parameters->SetCommissioning("NodeID", "200", &accepted, &value), S_OK);
    // The flag was left at true by its initial value, as the failed calls above did not set it to
    // anything this line could mistake for a refusal of its own; the call with 200 has to write
    // the false.
    EXPECT_EQ(accepted, VARIANT_FALSE);
    EXPECT_TRUE(value.contains(QLatin1String("no node id (1 to 127)"))) << value.toStdString();
    ASSERT_EQ(parameters->SetCommissioning("NodeID", "9", &accepted, &value), S_OK);
    EXPECT_EQ(accepted, VARIANT_TRUE);
    ASSERT_EQ(parameters->SetCommissioning("Baudrate", "500", &accepted, &value), S_OK);
    // Read with the key in lower case after it was set as NodeID: both spellings reach the same
    // value.
    ASSERT_EQ(parameters->GetCommissioning("nodeid", &value), S_OK);
    EXPECT_EQ(value, QStringLiteral("9"));
    EXPECT_EQ(get(0x1800, 1), QStringLiteral("0x189"));
    Variant line;
    ASSERT_EQ(Face<IDtmUiServices>(dtm.Get())->GetValue("IDENTIFICATION_3RD_LINE", &line), S_OK);
    // The line is worked out from the current commissioning, so it tells node 9 and 500 kbit/s
    // although the test never set it.
    EXPECT_EQ(line, Variant(QString("CANopen node 9, 500 kbit/s")));

    // The data set is what the exports write: the values set in a DCF, none in an EDS.
    const QString dcf = QString::fromUtf8(
        CEdsWriter::Compose(dtm->Profile(), IDeviceFileWriter::Format::Dcf, "a.dcf", {}));
    EXPECT_TRUE(dcf.contains(QLatin1String("[1017]\r\nParameterName=Producer heartbeat time")));
    // The default stays beside the new value: a DCF keeps what the device starts with and adds
    // what was set. The lines end in CR LF, which the searched text has to contain as well.
    EXPECT_TRUE(dcf.contains(QLatin1String("DefaultValue=0\r\nPDOMapping=0\r\nParameterValue=70\r\n")));
    EXPECT_TRUE(dcf.contains(QLatin1String("ParameterValue=Cabinet 4\r\n")));
    EXPECT_TRUE(dcf.contains(QLatin1String("NodeID=9\r\n")));
    const QString eds = QString::fromUtf8(
        CEdsWriter::Compose(dtm->Profile(), IDeviceFileWriter::Format::Eds, "a.eds", {}));
    // An EDS describes the type of device and not one configured unit, so none of the values set
    // above may show up in it.
    EXPECT_FALSE(eds.contains(QLatin1String("ParameterValue")));

    // Every call is in the trace, its refusal with it.
    int refusals = 0;
    for (const QJsonObject& traced : TraceLines()) {
        // Commissioning has a call name of its own, so the refused node id of 200 is not counted
        // here.
        if (traced.value("call") != QLatin1String("SetParameter")) continue;
        EXPECT_EQ(traced.value("interface"), QLatin1String("IDtmParameters"));
        const QJsonValue result = traced.value("result");
        if (result.isObject() && !result.toObject().value("accepted").toBool()) ++refusals;
    }
    // The three are 70000 for 0x1017, 101 for 0x2000 and the write to the read-only 0x1000. The
    // calls that ended with an error code have to stay out of this count.
    EXPECT_EQ(refusals, 3);
}

TEST(DtmTextsTest, TheLanguageComesFromTheLocaleAndEveryEnglishKeyHasItsGermanText) {
    // Every German locale leads to "de" whatever its country, and a language without texts of its
    // own, such as French, falls back to English, as does the C locale.
    const struct {
        const char* locale;
        const char* language;
    } cases[] = {
        {"de", "de"}, {"de_DE", "de"}, {"de_AT", "de"}, {"en_US", "en"}, {"fr_FR", "en"}, {"C", "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(DtmTextLanguage(QLocale(QString::fromLatin1(c.locale))), QLatin1String(c.language));
    }
    const QMap<QString, QString> english = DtmTextsOf(QStringLiteral("en"));
    const QMap<QString, QString> german = DtmTextsOf(QStringLiteral("de"));
    ASSERT_FALSE(english.isEmpty());
    // Walks the English keys only. The German texts may have more, which the numbered ones checked
    // at the end do.
    for (auto it = english.begin(); it != english.end(); ++it) {
        EXPECT_TRUE(german.contains(it.key())) << it.key().toStdString();
        // A text the DTM fills in keeps its places in every language.
        for (const char* place : {"%1", "%2"}) {
            // Only the presence of a place is compared, not its position, since the order of words
            // may differ between the languages. A place lost in one of them would drop the file
            // name or the reason put in there.
            EXPECT_EQ(it->contains(QLatin1String(place)),
                      german.value(it.key()).contains(QLatin1String(place)))
                << it.key().toStdString() << " " << place;
        }
    }
    // The numbered texts are German alone: in English the library's own defaults show.
    EXPECT_TRUE(german.contains(QStringLiteral("UI_TEXT_8")));
    // Filters the keys by the common beginning, so this covers all the numbered texts and not just
    // the one looked up in German.
    EXPECT_TRUE(english.keys().filter(QStringLiteral("UI_TEXT_")).isEmpty());
}

TEST_F(DemoDtmTest, TheBuiltInDeviceSpeaksTheLanguageAskedForAndAProfilesTextsWin) {
    // The locale reaches further than the texts: the device description and the identification
    // line are worded by it too.
    CDeviceProfile german = CDeviceProfile::BuiltIn(QStringLiteral("/pictures"), QLocale(QLocale::German));
    EXPECT_EQ(german.texts.value("CAPTION_FILE_NAME"), QStringLiteral("Datei&name:"));
    EXPECT_EQ(german.texts.value("UI_TEXT_8"), QStringLiteral("Datensatz"));
    EXPECT_EQ(german.Attribute("deviceDescription"),
              QStringLiteral("Digitales E/A-Modul, 16 Eingänge und 16 Ausgänge"));
    EXPECT_EQ(german.values.value("IDENTIFICATION_3RD_LINE"),
              Variant(QString("CANopen-Knoten 5, 250 kbit/s")));
    const CDeviceProfile english =
        CDeviceProfile::BuiltIn(QStringLiteral("/pictures"), QLocale(QLocale::French));
    // French has no texts of its own, so the result has to equal the profile made without naming a
    // locale.
    EXPECT_EQ(english.texts, BuiltIn().texts);
    EXPECT_EQ(english.Attribute("deviceDescription"), BuiltIn().Attribute("deviceDescription"));

    // Laid over the German texts after these were chosen: the two named keys change, the others
    // stay German.
    ASSERT_TRUE(german.Apply(R"({"texts": {"ACTION_LABEL_OK": "Los", "DTM_TITLE_HELP": "?"}})",
                             nullptr));
    ComPtr<CDemoDtm> dtm = CDemoDtm::Create(german, m_trace.get());
    ComPtr<IDtmUiServices> services = Face<IDtmUiServices>(dtm.Get());
    // The rows show where an answer can come from: OK from the profile, Cancel and the messages
    // from the German texts, and UI_TEXT_2 from nowhere, which gives the marked key. {min} and
    // {max} are passed on as they stand.
    const struct {
        const char* key;
        const char* text;
    } answers[] = {
        {"ACTION_LABEL_OK", "Los"},
        {"ACTION_LABEL_CANCEL", "Abbrechen"},
        {"MESSAGE_INVALID_FOLDER", "Der Ordner ist nicht vorhanden."},
        {"UI_TEXT_20", "Der Zahlenwert muss zwischen {min} und {max} liegen"},
        {"UI_TEXT_2", "##UI_TEXT_2"},
    };
    for (const auto& a : answers) {
        QString text;
        ASSERT_EQ(services->GetText(QString::fromLatin1(a.key), &text), S_OK);
        EXPECT_EQ(text, QString::fromUtf8(a.text)) << a.key;
    }

    // The commissioning view of its parameters is labelled in its language.
    QString layout;
    QString data;
    ASSERT_EQ(Face<IDtmParameters>(dtm.Get())->GetParameterLayout(&layout, &data), S_OK);
    for (const char* label : {"Inbetriebnahme", "Knoten-ID", "Bitrate", "Knotenname"})
        EXPECT_TRUE(layout.contains(QStringLiteral("label=\"%1\"").arg(label))) << label;

    // A refused value is told why in its language.
    VARIANT_BOOL accepted = VARIANT_TRUE;
    QString reason;
    ASSERT_EQ(Face<IDtmParameters>(dtm.Get())->SetParameter(0x1017, 0, "70000", &accepted, &reason),
              S_OK);
    // The name of the variable stays English because it comes from the device description, which
    // has one wording. Only the reason around it is translated.
    EXPECT_EQ(reason, QStringLiteral("Producer heartbeat time: 70000 ist größer als 65535, der "
                                     "größte Wert eines UNSIGNED16"));
    ASSERT_EQ(Face<IDtmParameters>(dtm.Get())->SetCommissioning("NodeID", "0", &accepted, &reason),
              S_OK);
    EXPECT_EQ(reason, QStringLiteral("Knoten-ID: „0“ ist keine Knoten-ID (1 bis 127)"));

    // The DTM's own message of a failed export is in its language; the system's reason is
    // passed on as it is.
    QStringList said;
    // Takes the place of a message on the screen and collects title and text in one string. It
    // refers to the local list, which has to exist for as long as the DTM may call it.
    dtm->SetOwnMessageHandler([&said](const QString& title, const QString& message) {
        said << title + QStringLiteral(" | ") + message;
    });
    ComPtr<IDtmFileExport> fileExport = Face<IDtmFileExport>(dtm.Get());
    VARIANT_BOOL written = VARIANT_TRUE;
    // Set before the three failing exports, each of which still has to hand its message to the
    // handler.
    dtm->SetUnattended(true);
    dtm->SetFileWriter(nullptr);
    ASSERT_EQ(fileExport->ExportEds("/tmp/a.eds", &written), S_OK);
    dtm->SetFileWriter(std::make_unique<CEdsWriter>());
    // A real writer and a folder that does not exist: this failure comes from the system, while
    // the one before it comes from the DTM, which had no writer.
    ASSERT_EQ(fileExport->ExportDcf("/nonexistent-folder/a.dcf", &written), S_OK);
    EXPECT_EQ(written, VARIANT_FALSE);
    ASSERT_EQ(fileExport->ExportEds(QString(), &written), S_OK);
    // One message for each failed export, in the order of the calls: no writer, a folder that is
    // missing, and an empty file name.
    ASSERT_EQ(said.size(), 3);
    EXPECT_EQ(said[0], QStringLiteral("Gerätebeschreibung exportieren | Die Datei /tmp/a.eds konnte "
                                      "nicht geschrieben werden: dieses DTM kann keine Dateien "
                                      "schreiben"));
    DeviceFileWriteFailure failure;
    // The same write is made once more by hand to learn the system's reason, whose wording depends
    // on the machine and so cannot be written down in the test.
    ASSERT_FALSE(CEdsWriter().Write(dtm->Profile(), IDeviceFileWriter::Format::Dcf,
                                    "/nonexistent-folder/a.dcf", &failure));
    ASSERT_FALSE(failure.reason.isEmpty());
    EXPECT_EQ(said[1], QStringLiteral("Gerätebeschreibung exportieren | Die Datei "
                                      "/nonexistent-folder/a.dcf konnte nicht geschrieben werden: ") +
                           failure.reason);
    EXPECT_FALSE(said[1].contains(QLatin1String("could not be written"))) << said[1].toStdString();
    // With no path to name, the sentence has no gap for one: it says "Die Datei konnte" and goes
    // straight on.
    EXPECT_EQ(said[2], QStringLiteral("Gerätebeschreibung exportieren | Die Datei konnte nicht "
                                      "geschrieben werden: Es wurde kein Dateiname angegeben"));
}

// tavrik-frame asks the DTM in the frame's language: the locale's, or that of --language.
TEST(DemoDtmFrameTest, TheDialogShowsTheDtmsTextsInTheFramesLanguage) {
    testing::FrameProcess frame;
    // The order of the steps matters: the dump shows the untouched dialog, then a name is typed
    // that the DTM refuses, so that ok leaves the dialog open with a message, and cancel ends the
    // run.
    const QString script = frame.Write(
        "s", "dump start.json\ntype 207 a_b.c.eds\npress ok\npress cancel\n");
    // LC_ALL, LC_MESSAGES and LANGUAGE take precedence over LANG, so they are given as null
    // strings here; a setting of the machine that runs the test could otherwise decide the
    // language.
    const QMap<QString, QString> german = {
        {"LANG", "de_DE.UTF-8"}, {"LC_ALL", QString()}, {"LC_MESSAGES", QString()},
        {"LANGUAGE", QString()}};
    const QMap<QString, QString> english = {
        {"LANG", "C.UTF-8"}, {"LC_ALL", QString()}, {"LC_MESSAGES", QString()},
        {"LANGUAGE", QString()}};
    // The two middle rows set the option against the locale, once in each direction, and so prove
    // that the option wins. The last column says which texts to expect.
    const struct {
        const char* name;
        QStringList arguments;
        QMap<QString, QString> environment;
        bool german;
    } cases[] = {
        {"German locale", {}, german, true},
        {"--language de", {"--language", "de"}, english, true},
        {"--language en over a German locale", {"--language", "en"}, german, false},
        {"English locale", {}, english, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row is constant, so its arguments are copied before the script is appended to them.
        const testing::FrameRun run = frame.Run(QStringList(c.arguments) << "--script" << script,
                                                c.environment);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QJsonObject dump = frame.ReadJson("start.json");
        // Reads one field of one widget from the dump. It refers to the dump of this run, which is
        // read anew for each case from the file the script writes.
        const auto shown = [&dump](const char* name, const char* field = "text") {
            return testing::DumpWidget(dump, QString::fromLatin1(name)).value(field).toString();
        };
        // Seven texts from different places of the dialog, compared as a list with those wanted,
        // so the order here and in the list below has to agree. The folder button shows no text
        // and is read by its tool tip.
        const QStringList seen = {shown("202"), shown("206"), shown("209"), shown("action2"),
                                  shown("action4"), shown("tool11", "toolTip"), shown("210")};
        const QStringList wanted =
            c.german ? QStringList{"Suchen &in:", "Datei&name:", "Export&format:", "Hilfe",
                                   "Abbrechen", "Übergeordneter Ordner",
                                   "Elektronisches Datenblatt (*.eds)"}
                     : QStringList{"Search &in:", "File &name:", "Export &format:", "Help",
                                   "Cancel", "Up one folder", "Electronic Data Sheet (*.eds)"};
        EXPECT_EQ(seen, wanted);
        // The refused file name is told in the DTM's words.
        EXPECT_TRUE(run.errors.contains(c.german ? "Der Dateiname darf nur die Buchstaben"
                                                 : "The file name may use only the letters"))
            << run.errors.toStdString();
    }
}

// The identification of a device read from its file shows its own names and none of the
// pictures of the built-in device.
TEST(DemoDtmFrameTest, ADeviceReadFromItsFileHandsOutNoPictureOfTheBuiltInDevice) {
    // Picks the picture values out of the GetValue calls that the run traced, by the ending Path
    // in their names, and gives each as name=answer. A null result and an empty one both leave
    // nothing behind the equals sign.
    const auto pictures = [](const testing::FrameRun& run) {
        QStringList answers;
        for (const QJsonObject& call : run.Calls(QStringLiteral("GetValue"))) {
            const QString name = call.value("args").toObject().value("name").toString();
            if (name.endsWith(QLatin1String("Path")))
                answers << name + QLatin1Char('=') + call.value("result").toVariant().toString();
        }
        return answers;
    };
    testing::FrameProcess frame;
    const testing::FrameRun builtIn = frame.Run({"--script", frame.Write("s", "press cancel\n")});
    ASSERT_EQ(builtIn.exitCode, 0) << builtIn.errors.toStdString();
    // The run with the built-in device is the control group: it proves that the dialog does ask
    // for both pictures and gets the logo, so the empty answers below mean something.
    const QStringList shown = pictures(builtIn);
    ASSERT_EQ(shown.size(), 2) << builtIn.CallSummary().toStdString();
    EXPECT_TRUE(shown.filter(QStringLiteral("maker-logo.png")).size() == 1) << shown.join(' ').toStdString();

    const testing::FrameRun fromFile = frame.Run(
        {"--device", testing::DevicePath("canopennode-ds301.eds"), "--script", frame.Path("s")});
    // The run reuses the script that the first one wrote under the name "s", which is why
    // frame.Path is enough here.
    ASSERT_EQ(fromFile.exitCode, 0) << fromFile.errors.toStdString();
    // Both names are still asked for, in this order, but each answer is empty. Had the dialog
    // stopped asking, the list would be empty and the test would fail.
    EXPECT_EQ(pictures(fromFile), QStringList({"CompanyLogoPath=", "DeviceImagePath="}));
}

}  // namespace
}  // namespace tavrik

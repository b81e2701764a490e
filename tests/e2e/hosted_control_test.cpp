// The component loaded in this process exactly as tavrik-frame loads it
// (dlopen, class factory, in-place activation, Init with the demo DTM), so that
// the demo DTM's pushes can be followed into the real user interface.
#include "dtm/demo_dtm.h"
#include "dtm/device_profile.h"
#include "export/ui_ctrl.h"
#include "tavrik/host/component_interfaces.h"
#include "tests/common/qstring_printer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace tavrik {
namespace {

// SetUp brings a control to the state where it is shown inside m_site and registered with m_dtm;
// the tests then change the DTM and look for the effect among the widgets below m_site.
class HostedControlTest : public ::testing::Test {
protected:
    // Each step needs the one before it: class object, instance, activation in a site widget, then
    // Init. A failed ASSERT leaves SetUp early, and the test body is then skipped.
    void SetUp() override {
        // The library stays loaded for the rest of the process, as in the frame.
        void* library = dlopen(TAVRIK_BIN_DIR "/libTavrik.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        const auto getClassObject =
            reinterpret_cast<DllGetClassObjectFn>(dlsym(library, "DllGetClassObject"));
        ASSERT_NE(getClassObject, nullptr);
        void* factory = nullptr;
        // By COM rules the pointer written here carries a reference the caller must release, hence
        // Attach below; the same goes for CreateInstance.
        ASSERT_EQ(getClassObject(ClsidUICtrl(), IClassFactory::Iid(), &factory), S_OK);
        const auto classFactory =
            ComPtr<IClassFactory>::Attach(static_cast<IClassFactory*>(factory));
        void* object = nullptr;
        ASSERT_EQ(classFactory->CreateInstance(nullptr, IUnknown::Iid(), &object), S_OK);
        const auto control = ComPtr<IUnknown>::Attach(static_cast<IUnknown*>(object));
        m_inPlace = QueryOptional<IInPlaceControl>(control.Get());
        m_control = QueryOptional<IDtmActiveXControl>(control.Get());
        ASSERT_TRUE(m_inPlace && m_control);

        m_site = std::make_unique<QWidget>();
        QWidget* window = nullptr;
        ASSERT_EQ(m_inPlace->InPlaceActivate(m_site.get(), &window), S_OK);
        QSize extent;
        ASSERT_EQ(m_inPlace->GetExtent(&extent), S_OK);
        // The control may report no window of its own; the site takes the extent either way.
        if (window) window->resize(extent);
        m_site->resize(extent);
        m_site->show();

        m_dtm = CDemoDtm::Create(CDeviceProfile::BuiltIn(TAVRIK_SOURCE_DIR "/examples"), nullptr);
        const QString functionCall = QStringLiteral(
            "<FDT xmlns='x-schema:DTMFunctionCallSchema.xml' "
            "xmlns:fdt='x-schema:DTMFunctionsSchema.xml'><"
            "FunctionCall fdt:functionId='3'/></FDT>");
        // Starts as false so that a control which leaves it unwritten fails the check below.
        VARIANT_BOOL registered = VARIANT_FALSE;
        ASSERT_EQ(m_control->Init("hosted", functionCall, m_dtm.Get(), &registered), S_OK);
        EXPECT_EQ(registered, VARIANT_TRUE);
        Settle();
    }

    // Runs even when SetUp failed, so the shutdown calls are made only if a control was obtained.
    // The order mirrors SetUp: unregister from the DTM, deactivate while the site still exists,
    // then drop the pointers, the site and the DTM.
    void TearDown() override {
        if (m_control) {
            VARIANT_BOOL released = VARIANT_FALSE;
            EXPECT_EQ(m_control->PrepareToRelease(&released), S_OK);
            EXPECT_EQ(released, VARIANT_TRUE);
            EXPECT_FALSE(m_dtm->HasControl());  // unregistered
            EXPECT_EQ(m_inPlace->InPlaceDeactivate(), S_OK);
        }
        m_control = nullptr;
        m_inPlace = nullptr;
        m_site.reset();
        m_dtm = nullptr;
    }

    // Handling one event can queue another, so the queue is drained several times; the fixed
    // number of rounds keeps this from looping forever.
    static void Settle() {
        for (int round = 0; round < 4; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }

    // Finds a button at any depth by object name: Button(2) looks for "action2". Null when there
    // is none, so tests assert that before using the result.
    QAbstractButton* Button(int actionId) const {
        return m_site->findChild<QAbstractButton*>(QStringLiteral("action%1").arg(actionId));
    }

    // The whole label text must match, not a part of it; whether the label is visible is not
    // considered.
    bool ShowsText(const QString& text) const {
        for (const QLabel* label : m_site->findChildren<QLabel*>()) {
            if (label->text() == text) return true;
        }
        return false;
    }

    // Declared first and therefore destroyed last, after the pointers to the control it hosts.
    std::unique_ptr<QWidget> m_site;
    ComPtr<IInPlaceControl> m_inPlace;
    ComPtr<IDtmActiveXControl> m_control;
    ComPtr<CDemoDtm> m_dtm;
};

TEST_F(HostedControlTest, DeviceMenuChangesReachTheDialog) {
    ASSERT_TRUE(m_dtm->HasControl());
    ASSERT_NE(Button(2), nullptr);
    ASSERT_NE(Button(3), nullptr);
    EXPECT_TRUE(ShowsText(QStringLiteral("DEMO-IO 16 CANopen")));

    EXPECT_FALSE(Button(2)->isEnabled());
    EXPECT_EQ(m_dtm->SetPrivateDialogEnabled(true), S_OK);
    // No Settle before this check: the button has to be enabled by the time the DTM call returns.
    EXPECT_TRUE(Button(2)->isEnabled());

    EXPECT_TRUE(Button(3)->isEnabled());
    EXPECT_EQ(m_dtm->SetConnected(true), S_OK);
    Settle();
    EXPECT_FALSE(Button(3)->isEnabled());  // no export while the device is online
    EXPECT_EQ(m_dtm->SetConnected(false), S_OK);
    Settle();
    EXPECT_TRUE(Button(3)->isEnabled());

    EXPECT_EQ(m_dtm->SetSecondLine(QStringLiteral("Pushed second line")), S_OK);
    Settle();
    EXPECT_TRUE(ShowsText(QStringLiteral("Pushed second line")));

    // For these three pushes only the result code is checked, not what the dialog shows.
    EXPECT_EQ(m_dtm->SetCommunicating(true), S_OK);
    EXPECT_EQ(m_dtm->SetModifiedInDevice(true), S_OK);
    EXPECT_EQ(m_dtm->SetObserver(true), S_OK);
}

}  // namespace
}  // namespace tavrik

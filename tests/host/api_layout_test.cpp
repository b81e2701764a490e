// What a component compiles into itself of the library's classes: their sizes and the
// declaration's field offsets. A component built against one version of the library runs on
// every later one only while these stay as they are; a new member goes behind the class's
// private pointer, and a new declaration field at the end.
#include "tavrik/common/com.h"
#include "tavrik/common/variant.h"
#include "tavrik/common/xml.h"
#include "tavrik/controls/fdt_control_base.h"
#include "tavrik/host/component_identity.h"
#include "tavrik/host/component_module.h"
#include "tavrik/model/choice.h"
#include "tavrik/model/control_data_writer.h"
#include "tavrik/model/edit_model_base.h"
#include "tavrik/model/ui_event_base.h"
#include "tests/common/qstring_printer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>

namespace tavrik {
namespace {

constexpr std::size_t kPointer = sizeof(void*);

TEST(ApiLayoutTest, ClassesAComponentDerivesFromOrHoldsKeepTheirSize) {
    const struct {
        const char* name;
        std::size_t size;
        // Virtual table pointers and the private pointer.
        std::size_t pointers;
    } cases[] = {
        {"CEditModelBase", sizeof(CEditModelBase), 3},
        {"CFdtControlBase", sizeof(CFdtControlBase), 3},
        {"CUIEventBase", sizeof(CUIEventBase), 2},
        {"CComponentIdentity", sizeof(CComponentIdentity), 1},
        {"CComponentModule", sizeof(CComponentModule), 1},
        {"CChoice", sizeof(CChoice), 1},
        {"CControlDataWriter", sizeof(CControlDataWriter), 1},
        {"Variant", sizeof(Variant), 1},
        // A handle is the node's address alone.
        {"XmlNode", sizeof(XmlNode), 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.size, c.pointers * kPointer) << c.name;
    // A component raises it (ThrowIfFailed): the standard exception and the private pointer.
    EXPECT_EQ(sizeof(ComError), sizeof(std::runtime_error) + kPointer);
}

TEST(ApiLayoutTest, TheDeclarationsFieldsKeepTheirPlaces) {
    // Six texts, then the two version numbers; a new field may only follow them.
    const struct {
        const char* name;
        std::size_t offset;
        std::size_t expected;
    } cases[] = {
        {"progId", offsetof(ComponentIdentity, progId), 0},
        {"clsid", offsetof(ComponentIdentity, clsid), kPointer},
        {"name", offsetof(ComponentIdentity, name), 2 * kPointer},
        {"interfaceId", offsetof(ComponentIdentity, interfaceId), 3 * kPointer},
        {"typeLibId", offsetof(ComponentIdentity, typeLibId), 4 * kPointer},
        {"appId", offsetof(ComponentIdentity, appId), 5 * kPointer},
        {"versionMajor", offsetof(ComponentIdentity, versionMajor), 6 * kPointer},
        {"versionMinor", offsetof(ComponentIdentity, versionMinor), 6 * kPointer + sizeof(int)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.offset, c.expected) << c.name;
}

TEST(ApiLayoutTest, ADeclarationFromAnOlderComponentLacksItsLaterFields) {
    // Everything given; a component built when the declaration ended before `name` hands only
    // the bytes before it, and the library reads what lies beyond as not given.
    const ComponentIdentity declared{.progId = "Acme.NodeSettings",
                                     .clsid = "{3E9A61C4-7B25-4D8E-A0F3-C61D2B84E957}",
                                     .name = "Other",
                                     .interfaceId = "{00000000-0000-0000-0000-000000000000}",
                                     .versionMajor = 7};
    const CComponentIdentity whole(declared);
    EXPECT_FALSE(whole.IsValid());  // the null interface identifier

    const CComponentIdentity older(declared, offsetof(ComponentIdentity, name));
    ASSERT_TRUE(older.IsValid()) << older.Problem().toStdString();
    EXPECT_EQ(older.ClassName(), QStringLiteral("NodeSettings Class"));
    EXPECT_EQ(older.VersionedProgId(), QStringLiteral("Acme.NodeSettings.1"));
    EXPECT_EQ(older.InterfaceId().ToString(),
              CComponentIdentity(
                  ComponentIdentity{.progId = "Acme.NodeSettings", .clsid = declared.clsid})
                  .InterfaceId()
                  .ToString());

    // A declaration longer than the library knows is read as far as the library knows it.
    struct {
        ComponentIdentity known;
        const char* later;
    } newer{declared, "a field of a later version"};
    newer.known.interfaceId = nullptr;
    const CComponentIdentity fromNewer(newer.known, sizeof newer);
    ASSERT_TRUE(fromNewer.IsValid()) << fromNewer.Problem().toStdString();
    EXPECT_EQ(fromNewer.ClassName(), QStringLiteral("Other Class"));
    EXPECT_EQ(fromNewer.Version(), QStringLiteral("7.0"));
}

}  // namespace
}  // namespace tavrik

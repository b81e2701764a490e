// The values a device takes for its variables and its commissioning, and the reasons it gives
// for those it does not.
#include "dtm/parameter_value.h"
#include "dtm/dtm_texts.h"
#include "tests/common/qstring_printer.h"

#include <gtest/gtest.h>

namespace tavrik {
namespace {

// Builds an entry that can be written and has no limits unless told otherwise, as an empty limit
// leaves the bounds of the type. The fixed name is what the reasons begin with.
DictionaryEntry Variable(std::uint16_t dataType, const char* access = "rw", const char* low = "",
                         const char* high = "") {
    DictionaryEntry entry;
    entry.name = QStringLiteral("Producer heartbeat time");
    entry.dataType = dataType;
    entry.accessType = QString::fromLatin1(access);
    entry.lowLimit = QString::fromLatin1(low);
    entry.highLimit = QString::fromLatin1(high);
    return entry;
}

TEST(ParameterValueTest, AValueIsTakenWithinItsTypeAndLimitsAndRefusedWithItsReasonOtherwise) {
    // The data type numbers of the CANopen object dictionary, as a device file writes them in
    // DataType.
    constexpr std::uint16_t kBoolean = 0x0001, kInteger8 = 0x0002, kUnsigned8 = 0x0005,
                            kUnsigned16 = 0x0006, kUnsigned32 = 0x0007, kReal32 = 0x0008,
                            kVisible = 0x0009, kOctets = 0x000A, kUnicode = 0x000B;
    // The node id in all rows is 5, so $NODEID+0x180 is 389 (0x185) as a limit, and $NODEID+0xFF
    // is 260, beyond the 255 of UNSIGNED8. A number not written in decimal is told with its
    // decimal value, as in 0x65 (101). For INTEGER8 the notation matters: 0xFF is taken as a bit
    // pattern, while the decimal 128 is simply too large.
    const struct {
        DictionaryEntry entry;
        const char* value;
        const char* refusal;  // contained in the reason; null when taken
    } cases[] = {
        {Variable(kUnsigned16), "65535", nullptr},
        {Variable(kUnsigned16), " 0x10 ", nullptr},
        {Variable(kUnsigned16), "010", nullptr},  // octal, as the file reads it
        {Variable(kUnsigned16), "70000",
         "Producer heartbeat time: 70000 is above 65535, the largest UNSIGNED16"},
        {Variable(kUnsigned16), "-1", "-1 is below 0, the smallest UNSIGNED16"},
        {Variable(kUnsigned16), "ten", "\"ten\" is no number: UNSIGNED16 takes a number from 0 to 65535"},
        {Variable(kUnsigned16), "", "the value is empty"},
        {Variable(kUnsigned16, "rw", "0", "100"), "100", nullptr},
        {Variable(kUnsigned16, "rw", "0", "100"), "101", "101 is above its limit 100"},
        {Variable(kUnsigned16, "rw", "5", "0x64"), "0x65", "0x65 (101) is above its limit 0x64 (100)"},
        {Variable(kUnsigned16, "rw", "5", "0x64"), "4", "4 is below its limit 5"},
        // A low limit above the high one leaves the type's bounds, as the views take it.
        {Variable(kUnsigned16, "rw", "100", "5"), "300", nullptr},
        {Variable(kInteger8), "-128", nullptr},
        {Variable(kInteger8), "0xFF", nullptr},  // the bit pattern of -1
        {Variable(kInteger8), "128", "128 is above 127, the largest INTEGER8"},
        {Variable(kBoolean), "1", nullptr},
        {Variable(kBoolean), "2", "2 is no BOOLEAN, which is 0 or 1"},
        {Variable(kUnsigned32), "$NODEID+0x180", nullptr},
        {Variable(kUnsigned32, "rw", "$NODEID+0x180", "$NODEID+0x180"), "0x185", nullptr},
        {Variable(kUnsigned32, "rw", "$NODEID+0x180", "$NODEID+0x180"), "0x186",
         "0x186 (390) is above its limit $NODEID+0x180 (389)"},
        {Variable(kUnsigned32), "$NODEID-1", "$NODEID"},
        {Variable(kUnsigned8), "$NODEID+0xFF", "$NODEID+0xFF on node 5 is beyond UNSIGNED8"},
        {Variable(kUnsigned16, "ro"), "1", "Producer heartbeat time: it is read-only"},
        {Variable(kUnsigned16, "Const"), "1", "it is a constant of the device"},
        {Variable(kUnsigned16, "wo"), "1", nullptr},
        {Variable(kReal32), "-1.5e3", nullptr},
        {Variable(kReal32), "1e39", "\"1e39\" is no number of REAL32"},
        {Variable(kReal32, "rw", "0", "1"), "1.5", "1.5 is above its limit 1"},
        {Variable(kVisible), "Cabinet 3, rail 2", nullptr},
        {Variable(kVisible), "", nullptr},
        {Variable(kVisible), "Schrank \u00e4", "\"\u00e4\" is no character of a VISIBLE_STRING"},
        {Variable(kVisible), "two\nlines", "the control character U+000A"},
        {Variable(kUnicode), "\u03a9 rail", nullptr},
        {Variable(kOctets), "0a1B2c", nullptr},
        {Variable(kOctets), "0A1", "0A1 has an odd number of digits"},
        {Variable(kOctets), "0x0A", "\"x\" is no hexadecimal digit"},
        {Variable(0x0020), "anything of a line", nullptr},
    };
    for (const auto& c : cases) {
        // The type is filled in first, padded to four hexadecimal digits. The other four texts go
        // in with a single arg call, so a percent sign in one of them is not taken for a place to
        // fill.
        SCOPED_TRACE(QStringLiteral("type 0x%1 %2 [%3, %4]: \"%5\"")
                         .arg(c.entry.dataType, 4, 16, QLatin1Char('0'))
                         .arg(c.entry.accessType, c.entry.lowLimit, c.entry.highLimit,
                              QString::fromUtf8(c.value))
                         .toStdString());
        // An empty result means that the value is taken; otherwise it holds the reason. The 5 is
        // the node id with which $NODEID is worked out in the value and in the limits.
        const std::optional<QString> refusal =
            ParameterValueRefusal(c.entry, QString::fromUtf8(c.value), 5);
        if (!c.refusal) {
            EXPECT_FALSE(refusal) << refusal->toStdString();
            continue;
        }
        ASSERT_TRUE(refusal);
        // Most rows give just the telling part of a reason, hence contains. The complete wording
        // is compared in the German test below.
        EXPECT_TRUE(refusal->contains(QString::fromUtf8(c.refusal))) << refusal->toStdString();
    }
}

TEST(ParameterValueTest, TheReasonsAreWordedInTheTextsGivenAndInEnglishWhereTheyLackAKey) {
    const QMap<QString, QString> german = DtmTexts(QLocale(QLocale::German, QLocale::Germany));
    // Without a name the reason has to begin with a general word for the value, which is "Der
    // Wert" in German.
    DictionaryEntry nameless = Variable(0x0006);
    nameless.name.clear();
    const struct {
        DictionaryEntry entry;
        const char* value;
        const char* refusal;
    } cases[] = {
        {Variable(0x0006), "70000",
         "Producer heartbeat time: 70000 ist größer als 65535, der größte Wert eines UNSIGNED16"},
        {nameless, "ten",
         "Der Wert: „ten“ ist keine Zahl: UNSIGNED16 nimmt eine Zahl von 0 bis 65535 an"},
        {Variable(0x0006, "rw", "5", "0x64"), "0x65",
         "Producer heartbeat time: 0x65 (101) liegt über der Grenze 0x64 (100)"},
        {Variable(0x0006, "ro"), "1", "Producer heartbeat time: kann nur gelesen werden"},
        {Variable(0x0005), "$NODEID+0xFF",
         "Producer heartbeat time: $NODEID+0xFF liegt auf Knoten 5 außerhalb von UNSIGNED8: "
         "UNSIGNED8 nimmt eine Zahl von 0 bis 255 an"},
        {Variable(0x000A), "0A1",
         "Producer heartbeat time: 0A1 hat eine ungerade Anzahl Ziffern: ein OCTET_STRING wird in "
         "Hexadezimalziffern geschrieben, zwei je Byte („0A1B2C“)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        // Compares the whole reason, not a part of it. An empty optional never equals a string, so
        // a value that was taken by mistake fails here too.
        EXPECT_EQ(ParameterValueRefusal(c.entry, QString::fromUtf8(c.value), 5, german),
                  QString::fromUtf8(c.refusal));
    }

    const CDeviceDescription device = CDeviceDescription::BuiltIn();
    // The key is given in lower case and the reason still begins with the label from the texts,
    // Knoten-ID, not with the key as it was passed.
    EXPECT_EQ(CommissioningValueRefusal(device, "nodeid", "0", german),
              QStringLiteral("Knoten-ID: „0“ ist keine Knoten-ID (1 bis 127)"));
    EXPECT_EQ(CommissioningValueRefusal(device, "Baudrate", "800", german),
              QStringLiteral("Bitrate: „800“ ist keine der Bitraten des Geräts (125, 250, 500, 1000 kbit/s)"));
    EXPECT_EQ(CommissioningValueRefusal(device, "NodeName", "a\tb", german),
              QStringLiteral("NodeName: der Wert enthält das Steuerzeichen U+0009, das keine "
                             "Gerätedatei enthält"));

    // Texts that word only some of the reasons leave the others in English.
    const QMap<QString, QString> some = {{"DTM_REFUSAL", "%1 - %2"},
                                         {"DTM_REFUSAL_READ_ONLY", "nur lesbar"}};
    // DTM_REFUSAL is the frame of a reason: %1 takes the name of the variable and %2 the reason
    // itself. Both texts needed here are present, so nothing is left in English.
    EXPECT_EQ(ParameterValueRefusal(Variable(0x0006, "ro"), "1", 5, some),
              QStringLiteral("Producer heartbeat time - nur lesbar"));
    // The frame is still the given one while the reason falls back to English by itself. The first
    // dash belongs to the frame, the second is the sign of -1.
    EXPECT_EQ(ParameterValueRefusal(Variable(0x0006), "-1", 5, some),
              QStringLiteral("Producer heartbeat time - -1 is below 0, the smallest UNSIGNED16"));
}

TEST(ParameterValueTest, VariablesAreFoundByIndexAndSubIndex) {
    CDeviceDescription device = CDeviceDescription::BuiltIn();
    // Addresses are compared, not contents: the result points into the device that was passed in,
    // so it lasts no longer than that entry does. A plain variable such as 0x1017 answers to
    // sub-index 0 and not to 1, and anything the device lacks gives a null pointer.
    EXPECT_EQ(FindVariable(device, 0x1017, 0), &device.objects.at(0x1017).entry);
    EXPECT_EQ(FindVariable(&device, 0x1018, 4), &device.objects.at(0x1018).subIndices.at(4));
    EXPECT_EQ(FindVariable(device, 0x1017, 1), nullptr);
    EXPECT_EQ(FindVariable(device, 0x1018, 0x99), nullptr);
    EXPECT_EQ(FindVariable(device, 0x7777, 0), nullptr);
}

TEST(ParameterValueTest, TheCommissioningTakesANodeIdOneOfTheDevicesBitRatesAndNamesOfALine) {
    // A value that is taken is stored in its plain form: 0x10 is read back as 16, and " 127 "
    // without its spaces. 4294967295 is the largest 32-bit number. A node id cannot be given by
    // $NODEID, which would refer to itself.
    const struct {
        const char* key;
        const char* value;
        const char* stored;   // as read back; null when refused
        const char* refusal;  // contained in the reason
    } cases[] = {
        {"NodeID", "0x10", "16", nullptr},
        {"nodeid", " 127 ", "127", nullptr},
        {"NodeID", "0", nullptr, "Node ID: \"0\" is no node id (1 to 127)"},
        {"NodeID", "128", nullptr, "no node id"},
        {"NodeID", "$NODEID", nullptr, "no node id"},
        {"Baudrate", "500", "500", nullptr},
        {"Baudrate", "800", nullptr, "\"800\" is none of the device's bit rates (125, 250, 500, 1000 kbit/s)"},
        {"NodeName", "Press 4", "Press 4", nullptr},
        {"NodeName", "Press\t4", nullptr, "control character U+0009"},
        {"NetNumber", "4294967295", "4294967295", nullptr},
        {"NetNumber", "-1", nullptr, "no number from 0 to 4294967295"},
        {"NetworkName", "Hall \u00c4", "Hall \u00c4", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1=%2").arg(QLatin1String(c.key), QString::fromUtf8(c.value)).toStdString());
        // Each row starts from a new device, so a value stored by an earlier row cannot pass for
        // the outcome of a later one.
        CDeviceDescription device = CDeviceDescription::BuiltIn();
        const QString key = QString::fromLatin1(c.key);
        // Remembers the value from before the call, so that a refusal can be shown to leave it
        // alone. The ASSERT also makes sure that the key is one the commissioning knows, whatever
        // its letter case.
        const std::optional<QString> before = CommissioningValue(device, key);
        ASSERT_TRUE(before);
        const std::optional<QString> refusal = SetCommissioningValue(&device, key, QString::fromUtf8(c.value));
        if (c.stored) {
            EXPECT_FALSE(refusal) << refusal->toStdString();
            // Read back through CommissioningValue and not from a field, so that storing and
            // reading are tested as a pair.
            EXPECT_EQ(CommissioningValue(device, key), QString::fromUtf8(c.stored));
            continue;
        }
        ASSERT_TRUE(refusal);
        EXPECT_TRUE(refusal->contains(QString::fromUtf8(c.refusal))) << refusal->toStdString();
        EXPECT_EQ(CommissioningValue(device, key), before);
    }
    // A key the commissioning does not offer gives an empty optional, which is not the same as a
    // known key whose value is an empty string.
    EXPECT_FALSE(CommissioningValue(CDeviceDescription::BuiltIn(), QStringLiteral("CANopenManager")));
}

}  // namespace
}  // namespace tavrik

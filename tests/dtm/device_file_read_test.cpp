// A device file read in steps: its identity from three sections at once, read as the whole
// file reads them; the whole file and its check done once, here or on a thread of its own,
// with the findings and the description of one full read; a second read of the same unchanged
// file is read again, as it is now.
#include "dtm/device_file_read.h"
#include "dtm/device_file_description.h"
#include "tests/common/qstring_printer.h"
#include "tests/support/device_files.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <utime.h>

namespace tavrik {
namespace {

using testing::Contents;
using testing::DevicePath;

void ExpectSameIdentity(const CDeviceDescription& got, const CDeviceDescription& want) {
    EXPECT_EQ(got.createdBy, want.createdBy);
    EXPECT_EQ(got.vendorName, want.vendorName);
    EXPECT_EQ(got.vendorNumber, want.vendorNumber);
    EXPECT_EQ(got.productName, want.productName);
    EXPECT_EQ(got.productNumber, want.productNumber);
    EXPECT_EQ(got.orderCode, want.orderCode);
    EXPECT_EQ(got.baudRates, want.baudRates);
    EXPECT_EQ(got.nodeId, want.nodeId);
    EXPECT_EQ(got.nodeName, want.nodeName);
    EXPECT_EQ(got.baudrate, want.baudrate);
}

// The identity sections cut out of the file read as the whole file does: written twice, in
// another case, after the dictionary, in a file that is no UTF-8 text although they are.
TEST(DeviceFileReadTest, TheIdentityIsWhatTheWholeFileSays) {
    const QByteArray objects = "[1000]\r\nParameterName=Typ\xFC\r\nDataType=0x0007\r\n"
                               "AccessType=ro\r\nPDOMapping=0\r\n";
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"a real file", Contents(DevicePath("ros2-cia402-slave.eds"))},
        {"a modular one", Contents(DevicePath("modular-io.eds"))},
        {"sections written twice and in another case, commissioning last",
         "\xEF\xBB\xBF[deviceinfo]\nVendorName=First\nBaudRate_250=1\n[DeviceInfo]\n"
         "VendorName=Second\n[1000]\nDataType=7\n [ DEVICECOMISSIONING ] \nNodeID=0x22\n"
         "NodeName=n\xC3\xA9\nBaudrate=500"},
        {"UTF-8 identity in a Latin-1 file",
         "[DeviceInfo]\r\nVendorName=M\xC3\xBCller\r\nProductName=P\r\n" + objects},
        {"Latin-1 identity", "[DeviceInfo]\r\nVendorName=M\xFCller\r\n" + objects},
        {"headers as long as the names but none of them, and one of UTF-8",
         "[DeviceInfX]\nVendorName=No\n[Ger\xC3\xA4t]\nA=1\n[\tDeviceInfo ]\nVendorName=Yes\n"
         "[FileInfo]\nCreatedBy=me\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CDeviceFile whole;
        ASSERT_TRUE(ParseDeviceFile(c.text, QStringLiteral("t.eds"), &whole, nullptr));
        CDeviceDescription want;
        ReadDeviceIdentity(whole, &want);
        const auto read = CDeviceFileRead::FromBytes(c.text, QStringLiteral("t.eds"));
        ExpectSameIdentity(read->Identity(), want);
    }
    CDeviceFile sections;
    ASSERT_TRUE(ParseDeviceFileSections(cases[2].text, QStringLiteral("t.eds"),
                                        {QStringLiteral("DeviceInfo"),
                                         QStringLiteral("DeviceComissioning")},
                                        &sections, nullptr));
    EXPECT_EQ(sections.SectionNames(),
              QStringList({QStringLiteral("deviceinfo"), QStringLiteral("DEVICECOMISSIONING")}));
    EXPECT_EQ(sections.Value(QStringLiteral("DeviceInfo"), QStringLiteral("VendorName")),
              QStringLiteral("First"));
}

// Finished here or on its own thread, or described before its check, the read holds what one
// full read and check hold; a file that does not read or whose dictionary does not says why,
// as the full read does, also when it was described before its check.
TEST(DeviceFileReadTest, FinishedHereOrOnItsThreadItIsOneFullReadAndCheck) {
    const QByteArray real = Contents(DevicePath("count-disagrees.eds"));
    CDeviceFile file;
    ASSERT_TRUE(ParseDeviceFile(real, QStringLiteral("t.eds"), &file, nullptr));
    CDeviceDescription want;
    QString error;
    QList<CDeviceFileFinding> warnings;
    ASSERT_TRUE(ToDescription(file, &want, &error, &warnings)) << error.toStdString();
    ASSERT_FALSE(warnings.isEmpty());
    enum class Way { Here, OnItsThread, DescribedBeforeCheckHere, DescribedBeforeCheckOnItsThread };
    for (const Way way : {Way::Here, Way::OnItsThread, Way::DescribedBeforeCheckHere,
                          Way::DescribedBeforeCheckOnItsThread}) {
        SCOPED_TRACE(int(way));
        const auto read = CDeviceFileRead::FromBytes(real, QStringLiteral("t.eds"));
        if (way == Way::DescribedBeforeCheckHere || way == Way::DescribedBeforeCheckOnItsThread) {
            read->ReadBeforeCheck();
            ASSERT_TRUE(read->File());
            EXPECT_EQ(read->Description().objects.size(), want.objects.size());
        }
        if (way == Way::OnItsThread || way == Way::DescribedBeforeCheckOnItsThread)
            read->Continue();
        ASSERT_TRUE(read->Finish(&error)) << error.toStdString();
        EXPECT_TRUE(read->IsDone());
        ASSERT_EQ(read->Warnings().size(), warnings.size());
        for (qsizetype i = 0; i < warnings.size(); ++i) {
            EXPECT_EQ(read->Warnings().at(i).line, warnings.at(i).line);
            EXPECT_EQ(read->Warnings().at(i).text, warnings.at(i).text);
        }
        EXPECT_EQ(read->File()->Bytes(), real);
        const CDeviceDescription& described = read->Description();
        EXPECT_EQ(&read->Description(), &described) << "made once";
        ExpectSameIdentity(described, want);
        ASSERT_EQ(described.objects.size(), want.objects.size());
        EXPECT_EQ(described.objects.rbegin()->second.entry.name,
                  want.objects.rbegin()->second.entry.name);
        const CDeviceDescription taken = read->TakeDescription();
        EXPECT_EQ(taken.objects.size(), want.objects.size());
        EXPECT_EQ(read->Description().objects.size(), want.objects.size()) << "made again";
    }
    const struct {
        QByteArray text;
        QString error;
    } broken[] = {
        {"[FileInfo]\nFileName=x.eds\n",
         QStringLiteral("b.eds: it describes no object: there is no object section such as [1000]")},
        {"[DeviceInfo]\nVendorName=V\n[1000]\nDataType=7\nbinary\x01\n",
         QStringLiteral("b.eds:5: control byte 0x01: this is no text file")},
    };
    for (const auto& c : broken) {
        for (const bool beforeCheck : {false, true}) {
            const auto read = CDeviceFileRead::FromBytes(c.text, QStringLiteral("b.eds"));
            if (beforeCheck) {
                read->ReadBeforeCheck();
                read->Description();
            }
            read->Continue();
            QString why;
            EXPECT_FALSE(read->Finish(&why));
            EXPECT_EQ(why, c.error);
            EXPECT_FALSE(read->File());
        }
    }
}

// Each start reads the file as it is then, whatever its size and time say.
TEST(DeviceFileReadTest, StartReadsTheFileAsItIsNow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("d.eds"));
    const auto write = [&path](const QByteArray& text, long seconds) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();
        const utimbuf times{seconds, seconds};
        ASSERT_EQ(utime(path.toLocal8Bit().constData(), &times), 0);
    };
    write("[DeviceInfo]\nVendorName=A\n[1000]\nDataType=7\n", 1000);
    CDeviceFileError error;
    const auto first = CDeviceFileRead::Start(path, &error);
    ASSERT_TRUE(first) << error.Message().toStdString();
    // Of the same size, written again with the same time.
    write("[DeviceInfo]\nVendorName=B\n[1000]\nDataType=7\n", 1000);
    const auto again = CDeviceFileRead::Start(path, &error);
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    EXPECT_EQ(again->Identity().vendorName, QStringLiteral("B"));
    EXPECT_FALSE(CDeviceFileRead::Start(dir.filePath(QStringLiteral("missing.eds")), &error));
    EXPECT_EQ(error.file, dir.filePath(QStringLiteral("missing.eds")));
}

}  // namespace
}  // namespace tavrik

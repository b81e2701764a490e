// The DTM information document as the link object, the controller and the export model
// read it from whatever the DTM answers or pushes: load, the six attribute reads with their
// defaults, the private-dialog flag, and the tag of the DTMInfo element. A text that does
// not load must make the first read raise the reader's error; a loaded one must read
// without any error at all.
//
// Input: the document text (UTF-8).
#include "tavrik/common/com.h"
#include "tavrik/common/xml.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

using namespace tavrik;

void Require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz_dtm_information: %s\n", what);
    std::abort();
}

struct Read {
    const char* xpath;
    const char* fallback;
};

const Read kReads[] = {
    {"//@name", ""},         {"//@deviceDescription", ""}, {"//@state", ""},
    {"//@dataSetState", ""}, {"//@userLevel", ""},         {"//@isPrivateDialogEnabled", "0"},
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const XmlDocumentPtr document = LoadXmlDocument(text);
    if (!document) {
        bool raised = false;
        try {
            (void)SelectValue(document.get(), QStringLiteral("//@name"), QString());
        } catch (const ComError& e) {
            raised = e.Code() == E_POINTER;
        }
        Require(raised, "reading from no document did not raise");
        return 0;
    }

    QString values[std::size(kReads)];
    for (size_t i = 0; i < std::size(kReads); ++i) {
        const QString fallback = QString::fromLatin1(kReads[i].fallback);
        values[i] = SelectValue(document.get(), QString::fromLatin1(kReads[i].xpath), fallback);
        // Selecting the attribute node must agree with the value read.
        const XmlNode attribute = document->SelectSingleNode(QString::fromLatin1(kReads[i].xpath));
        Require(attribute ? values[i] == attribute.Text() : values[i] == fallback,
                "the value read is neither the attribute's nor the default");
    }

    // The export model's tag: the DTMInfo root element's attribute, empty without it.
    const XmlNode info = document->SelectSingleNode(QStringLiteral("DTMInfo"));
    const QString tag = info ? info.Attribute(QStringLiteral("tag")) : QString();
    if (!info) Require(tag.isEmpty(), "a tag without a DTMInfo element");
    if (info) Require(info == document->DocumentElement(), "DTMInfo found below the root");
    return 0;
}

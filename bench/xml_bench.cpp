// The XML work the DTM link does over and over: loading a DTM information document and
// reading its attributes with "//@..." expressions (every update of kind 1 does it again),
// the function id behind every help request, and the small edits of the control list.
#include "tavrik/common/xml.h"
#include "tavrik/model/edit_model_base.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace tavrik {
namespace {

constexpr double kMinTime = 0.1;

// What a DTM typically answers: the root element carries every attribute.
const QString kDtmInformation = QStringLiteral(
    "<?xml version=\"1.0\"?>"
    "<DTMInfo name=\"DEVICE_NAME\" deviceDescription=\"CANopen interface, 4 ports\" "
    "state=\"Offline\" dataSetState=\"Allocated\" userLevel=\"Maintenance\" "
    "isPrivateDialogEnabled=\"1\" modifiedInDevice=\"0\" isCommunicating=\"0\" "
    "tag=\"Interface_12\"/>");

// The same attributes behind a few hundred elements of vendor data: "//@..." walks them all.
QString BulkyDtmInformation(int extraElements) {
    QString text = QStringLiteral("<DTMInfo><Vendor>");
    for (int i = 0; i < extraElements; ++i) {
        text += QStringLiteral("<Item id=\"%1\" kind=\"parameter\">value %1</Item>").arg(i);
    }
    text += QStringLiteral(
        "</Vendor><Device name=\"DEVICE_NAME\" deviceDescription=\"desc\" state=\"Online\" "
        "dataSetState=\"Allocated\" userLevel=\"Operator\" isPrivateDialogEnabled=\"0\" "
        "tag=\"T\"/></DTMInfo>");
    return text;
}

// A document without any of the attributes: each read scans everything and takes its default.
const QString kEmptyDtmInformation = QStringLiteral("<DTMInfo/>");

const QString kFunctionCall = QStringLiteral(
    "<?xml version=\"1.0\"?>"
    "<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\" "
    "xmlns:func=\"x-schema:DTMFunctionsSchema.xml\">"
    "<FunctionCall func:functionId=\"17\" func:name=\"Export\"/></FDT>");
const QString kFunctionCallWithoutId = QStringLiteral(
    "<FDT xmlns=\"x-schema:DTMFunctionCallSchema.xml\"><FunctionCall functionId=\"17\"/></FDT>");

// The six reads of the link object, with their defaults.
QString ReadSix(const XmlDocument* document) {
    QString all;
    all += SelectValue(document, QStringLiteral("//@name"), QString());
    all += SelectValue(document, QStringLiteral("//@deviceDescription"), QString());
    all += SelectValue(document, QStringLiteral("//@state"), QString());
    all += SelectValue(document, QStringLiteral("//@dataSetState"), QString());
    all += SelectValue(document, QStringLiteral("//@userLevel"), QString());
    all += SelectValue(document, QStringLiteral("//@isPrivateDialogEnabled"), QStringLiteral("0"));
    return all;
}

const QString& DtmInformationFor(int which) {
    static const QString bulky = BulkyDtmInformation(300);
    switch (which) {
        case 0:
            return kDtmInformation;
        case 1:
            return bulky;
        default:
            return kEmptyDtmInformation;
    }
}

const char* DtmInformationLabel(int which) {
    switch (which) {
        case 0:
            return "typical";
        case 1:
            return "300 vendor elements first";
        default:
            return "no attributes";
    }
}

void BM_LoadDtmInformation(benchmark::State& state) {
    const QString& text = DtmInformationFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        XmlDocumentPtr document = LoadXmlDocument(text);
        benchmark::DoNotOptimize(document.get());
    }
    state.SetLabel(DtmInformationLabel(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadDtmInformation)->DenseRange(0, 2)->MinTime(kMinTime);

// What ReadDtmInformation and every kind 1 update cost together.
void BM_LoadAndReadDtmInformation(benchmark::State& state) {
    const QString& text = DtmInformationFor(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const XmlDocumentPtr document = LoadXmlDocument(text);
        QString values = ReadSix(document.get());
        benchmark::DoNotOptimize(values);
    }
    state.SetLabel(DtmInformationLabel(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_LoadAndReadDtmInformation)->DenseRange(0, 2)->MinTime(kMinTime);

void BM_ReadDtmInformationLoaded(benchmark::State& state) {
    const XmlDocumentPtr document =
        LoadXmlDocument(DtmInformationFor(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        QString values = ReadSix(document.get());
        benchmark::DoNotOptimize(values);
    }
    state.SetLabel(DtmInformationLabel(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ReadDtmInformationLoaded)->DenseRange(0, 2)->MinTime(kMinTime);

// The export model's tag read: a child-relative path instead of "//".
void BM_ReadDtmInformationTag(benchmark::State& state) {
    const XmlDocumentPtr document = LoadXmlDocument(kDtmInformation);
    for (auto _ : state) {
        const XmlNode info = document->SelectSingleNode(QStringLiteral("DTMInfo"));
        QString tag = info ? info.Attribute(QStringLiteral("tag")) : QString();
        benchmark::DoNotOptimize(tag);
    }
}
BENCHMARK(BM_ReadDtmInformationTag)->MinTime(kMinTime);

class FunctionIdModel final : public CEditModelBase {
public:
    void CreateViews() override {}
};

// Load, register the "func" prefix, select "//@func:functionId", convert: every help request.
void BM_GetFunctionId(benchmark::State& state) {
    FunctionIdModel model;
    model.SetFunctionCall(state.range(0) == 0 ? kFunctionCall : kFunctionCallWithoutId);
    for (auto _ : state) benchmark::DoNotOptimize(model.GetFunctionId());
    state.SetLabel(state.range(0) == 0 ? "id present" : "no id in the namespace");
}
BENCHMARK(BM_GetFunctionId)->DenseRange(0, 1)->MinTime(kMinTime);

// The namespaced selection alone, on a document loaded once.
void BM_NamespacedSelection(benchmark::State& state) {
    const XmlDocumentPtr document = LoadXmlDocument(kFunctionCall);
    document->SetSelectionNamespaces(
        QStringLiteral("xmlns:func='x-schema:DTMFunctionsSchema.xml'"));
    for (auto _ : state) {
        QString id = SelectValue(document.get(), QStringLiteral("//@func:functionId"), QString());
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(BM_NamespacedSelection)->MinTime(kMinTime);

// The control list of a view: start from a fixed document, set the id, add one element
// per control, serialise.
void BM_BuildControlList(benchmark::State& state) {
    const int controls = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const XmlDocumentPtr document = LoadXmlDocument(QStringLiteral("<ListOfControls/>"));
        const XmlNode root = document->DocumentElement();
        SetAttribute(document->AsNode(), QStringLiteral("//ListOfControls"), QStringLiteral("id"),
                     QStringLiteral("3"));
        for (int i = 0; i < controls; ++i) {
            const XmlNode child = document->CreateElement(QStringLiteral("Control"));
            document->AppendChild(root, child);
            SetAttribute(child, QString(), QStringLiteral("tag"), QString::number(i));
        }
        QString xml = document->Xml();
        benchmark::DoNotOptimize(xml);
    }
}
BENCHMARK(BM_BuildControlList)->Arg(10)->Arg(100)->MinTime(kMinTime);

// Texts a hostile or broken DTM may send, loaded and read as an update of kind 1 is: the
// first two are refused by the bounds, the others are the dearest texts inside them. Each
// must stay well under a second.
QString HostileText(int which) {
    const auto element = [](int attributes) {
        QString text = QStringLiteral("<e");
        for (int i = 0; i < attributes; ++i) text += QStringLiteral(" a%1=\"\"").arg(i, 0, 16);
        return text + QStringLiteral("/>");
    };
    switch (which) {
        case 0:  // 200 000 attributes on one element (2.4 MB)
            return QStringLiteral("<DTMInfo>") + element(200000) + QStringLiteral("</DTMInfo>");
        case 1:  // one attribute more than an element may carry, 4 000 times
            return QStringLiteral("<DTMInfo>") +
                   element(static_cast<int>(kMaxXmlAttributesPerElement) + 1).repeated(4000) +
                   QStringLiteral("</DTMInfo>");
        case 2:  // as many attributes in all as allowed, the most allowed on each element
            return QStringLiteral("<DTMInfo>") +
                   element(static_cast<int>(kMaxXmlAttributesPerElement))
                       .repeated(kMaxXmlAttributes / kMaxXmlAttributesPerElement - 1) +
                   QStringLiteral("</DTMInfo>");
        default:  // as many nodes as allowed
            return QStringLiteral("<DTMInfo>") + QStringLiteral("<a/>").repeated(kMaxXmlNodes - 1) +
                   QStringLiteral("</DTMInfo>");
    }
}

void BM_LoadAndReadHostileText(benchmark::State& state) {
    const QString text = HostileText(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        const XmlDocumentPtr document = LoadXmlDocument(text);
        QString all;
        if (document) all = ReadSix(document.get());
        benchmark::DoNotOptimize(all);
    }
    state.counters["bytes"] = static_cast<double>(text.toUtf8().size());
}
BENCHMARK(BM_LoadAndReadHostileText)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
}  // namespace tavrik

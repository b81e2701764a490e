// Control data reaching a view: every control looks its own ControlData element up by tag
// in the whole document, so the cost grows with controls times elements. Measured for
// views of 10, 100 and 1000 controls, with data for all of them and for a single one.
#include "tavrik/common/xml.h"
#include "tavrik/controls/fdt_control.h"
#include "tavrik/views/application_view_base.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <memory>

namespace tavrik {
namespace {

constexpr double kMinTime = 0.1;

// A control without windows that keeps the value of the data it was given, as the text
// controls keep theirs.
class BenchControl final : public IFdtControl {
public:
    BenchControl(int id, QString tag) : m_id(id), m_tag(std::move(tag)) {}

    void Create() override {}
    void Destroy() override {}
    void SetLabel(const QString&) override {}
    QString GetTypeName() override { return QStringLiteral("BenchControl"); }
    int GetControlId() override { return m_id; }
    QString GetTag() override { return m_tag; }
    void SetViewId(int) override {}
    void Update(const XmlNode& controlData) override {
        m_value = controlData.Attribute(QStringLiteral("value"));
    }
    int GetIndicatorState() override { return 0; }
    void RefreshEnabledState() override {}
    bool IsEditable() override { return true; }
    void ShowIndicatorIcon(QWidget*, const QIcon&) override {}

    const QString& Value() const { return m_value; }

private:
    int m_id;
    QString m_tag;
    QString m_value;
};

class BenchView final : public CApplicationViewBase<BenchView, 106> {};

QString TagOf(int i) {
    return QStringLiteral("Parameter_%1").arg(i);
}

void FillView(BenchView& view, int controls) {
    for (int i = 0; i < controls; ++i) {
        // Ids from the automatic range, as the control factory hands them out.
        auto rest = view.AddControl(std::make_unique<BenchControl>(20000 + i, TagOf(i)));
        benchmark::DoNotOptimize(rest.get());
    }
}

QString ControlData(int first, int count) {
    QString text = QStringLiteral("<ControlDataList>");
    for (int i = first; i < first + count; ++i) {
        text += QStringLiteral("<ControlData tag=\"%1\" value=\"%2\"/>").arg(TagOf(i)).arg(i);
    }
    text += QStringLiteral("</ControlDataList>");
    return text;
}

void BM_SetViewDataForEveryControl(benchmark::State& state) {
    const int controls = static_cast<int>(state.range(0));
    BenchView view;
    FillView(view, controls);
    const QString data = ControlData(0, controls);
    for (auto _ : state) view.SetViewData(data);
    state.SetItemsProcessed(state.iterations() * controls);
}
BENCHMARK(BM_SetViewDataForEveryControl)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(kMinTime);

// A DTM that reports one changed parameter still has every control search the document.
void BM_SetViewDataForOneControl(benchmark::State& state) {
    const int controls = static_cast<int>(state.range(0));
    BenchView view;
    FillView(view, controls);
    const QString data = ControlData(controls / 2, 1);
    for (auto _ : state) view.SetViewData(data);
}
BENCHMARK(BM_SetViewDataForOneControl)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(kMinTime);

void BM_GetControlList(benchmark::State& state) {
    const int controls = static_cast<int>(state.range(0));
    BenchView view;
    view.SetViewId(3);
    FillView(view, controls);
    for (auto _ : state) {
        QString list = view.GetControlList();
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_GetControlList)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(kMinTime);

}  // namespace
}  // namespace tavrik

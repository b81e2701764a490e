// The route of a DTM update through the controller: for kind 1 the document is loaded and
// two attributes are read before the edit model and the views are told; other kinds are
// only passed on. Views that ignore the update keep the measurement on the controller.
#include "tavrik/controller/ui_controller.h"
#include "tavrik/model/edit_model_base.h"
#include "tavrik/views/application_view.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace tavrik {
namespace {

constexpr double kMinTime = 0.1;

const QString kDtmInformation = QStringLiteral(
    "<?xml version=\"1.0\"?>"
    "<DTMInfo name=\"DEVICE_NAME\" deviceDescription=\"CANopen interface, 4 ports\" "
    "state=\"Offline\" dataSetState=\"Allocated\" userLevel=\"Maintenance\" "
    "isPrivateDialogEnabled=\"1\" modifiedInDevice=\"0\" isCommunicating=\"0\" "
    "tag=\"Interface_12\"/>");

class BenchEditModel final : public CEditModelBase {
public:
    void UpdateUI(int, const QString&) override { ++m_updates; }
    void CreateViews() override {}
    long m_updates = 0;
};

// A view without a window that counts its updates.
class BenchView final : public IApplicationView {
public:
    explicit BenchView(int id) : m_id(id) {}
    int GetViewId() override { return m_id; }
    QWidget* GetWindow() override { return nullptr; }
    bool IsActive() override { return false; }
    void Activate() override {}
    void Deactivate() override {}
    void SetViewData(const QString&) override {}
    void SetController(IUIController*) override {}
    void SetToolTip(QWidget*, const QString&) override {}
    void RemoveToolTip(QWidget*) override {}
    void UpdateIndicatorState() override {}
    int GetIndicatorState() override { return 0; }
    void UpdateUI(int, const QString&) override { ++m_updates; }
    QString GetControlList() override { return QString(); }
    void OnUserLevelChanged() override {}

private:
    int m_id;
    long m_updates = 0;
};

// range(0): kind; range(1): registered views, all of them updated.
void BM_DispatchUpdateUI(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int views = static_cast<int>(state.range(1));
    CUIController controller;
    BenchEditModel model;
    controller.SetEditModel(&model);
    controller.SetUpdateAllViews(true);
    for (int id = 1; id <= views; ++id) controller.AddView(id, new BenchView(id));
    const QString text = kind == 1 ? kDtmInformation : QStringLiteral("Second line");
    for (auto _ : state) controller.DispatchUpdateUI(kind, text);
    benchmark::DoNotOptimize(model.m_updates);
    controller.SetEditModel(nullptr);
}
BENCHMARK(BM_DispatchUpdateUI)
    ->ArgNames({"kind", "views"})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 4})
    ->Args({1, 16})
    ->Args({21, 4})
    ->MinTime(kMinTime);

}  // namespace
}  // namespace tavrik

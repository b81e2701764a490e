// Costs that must grow with the size of a document, not with its square, at sizes where a
// square shows: a tab strip taking 10 000 pages (one by one and together), 50 000 views of
// one control each laid out and shown in one parent, and the checker telling 100 000 tags
// of control data that no control has. These sizes lie beyond what a layout description
// may build (README, "XML from outside"); the views are built here without the parser.
#include "tavrik/views/generic_application_view.h"
#include "tavrik/views/generic_tabbed_page.h"
#include "tavrik/views/layout_description_checker.h"
#include "tavrik/views/tabbed_control.h"

#include <QApplication>
#include <QLineEdit>
#include <QString>
#include <QTabBar>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace tavrik {
namespace {

std::vector<CTabbedControl::NewPage> Pages(QWidget* panel, int count) {
    std::vector<CTabbedControl::NewPage> pages(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        auto page = std::make_unique<CGenericTabbedPage>();
        page->Create(panel);
        page->SetViewId(i + 2);
        pages[static_cast<size_t>(i)] = {QStringLiteral("Page %1").arg(i), std::move(page)};
    }
    return pages;
}

// The pages are built and torn down outside the timing; what is timed is handing them to
// the strip and showing it.
void BM_TabbedPages(benchmark::State& state, bool together) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QWidget panel;
        panel.resize(800, 600);
        CTabbedControl tabs;
        tabs.Create(&panel);
        std::vector<CTabbedControl::NewPage> pages = Pages(&panel, count);
        QApplication::processEvents();
        const auto start = std::chrono::steady_clock::now();
        if (together) {
            tabs.AddPages(std::move(pages));
        } else {
            for (CTabbedControl::NewPage& page : pages)
                tabs.AddPage(page.caption, std::move(page.page));
        }
        panel.show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(tabs.GetPageArea());
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// One by one, each insertion lays out the tabs already there: only small counts.
BENCHMARK_CAPTURE(BM_TabbedPages, Together, true)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TabbedPages, OneByOne, false)
    ->Arg(1000)
    ->Arg(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// What the controller does with the views of a description: each panel a child of one
// window, hidden, with a control and its scroll size; then the window is shown and drawn,
// which delivers every panel's pending resize, and everything is torn down.
void BM_ShowManyViews(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        QWidget window;
        window.resize(800, 600);
        std::vector<std::unique_ptr<CGenericApplicationView>> views;
        views.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            auto view = std::make_unique<CGenericApplicationView>();
            QWidget* panel = view->Create(&window);
            view->SetViewId(i + 1);
            panel->hide();
            auto* edit = new QLineEdit(panel);
            edit->move(8, 8);
            panel->setGeometry(0, 0, 600, 400);
            view->SetScrollSize(200, 40);
            views.push_back(std::move(view));
        }
        window.show();
        benchmark::DoNotOptimize(window.grab());
        // What the event loop answers before anything goes (widgets ask to be polished).
        QApplication::processEvents();
        for (auto& view : views) delete view->GetWindow();
        views.clear();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ShowManyViews)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// 1 000 tagged controls, and control data whose tags no control has, each told with a
// search for a near tag.
void BM_CheckUnmatchedTags(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    QString layout = QStringLiteral("<L><ApplicationArea><GenericView viewId='1'>");
    for (int i = 0; i < 1000; ++i)
        layout += QStringLiteral("<FdtTextControl tag='parameter_%1'/>").arg(i);
    layout += QStringLiteral("</GenericView></ApplicationArea></L>");
    QString data = QStringLiteral("<D>");
    for (int i = 0; i < count; ++i)
        data += QStringLiteral("<ControlData tag='unknown_%1'/>").arg(i);
    data += QStringLiteral("</D>");
    CLayoutDescriptionChecker checker;
    if (!checker.CheckLayout(layout).empty()) {
        state.SkipWithError("the layout has findings");
        return;
    }
    for (auto _ : state) {
        const auto findings = checker.CheckControlData(data);
        if (findings.size() != static_cast<size_t>(count)) {
            state.SkipWithError("not one finding for each tag");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CheckUnmatchedTags)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tavrik

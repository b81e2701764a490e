// Building the views of a layout description until they are shown, and handing control data
// to every control, for views of 100, 1 000 and 5 000 text controls (each with a label, a
// unit and a validator); beside it, in the same run, Qt's own loader building the same
// widgets from a .ui document (a label, a 16 x 16 label, a line edit and a unit label per
// control, absolute geometry) and showing them.
#include "tavrik/controller/fdt_splitter_window.h"
#include "tavrik/controller/navigation_area_impl.h"
#include "tavrik/controller/text_provider.h"
#include "tavrik/controller/ui_controller.h"
#include "tavrik/views/application_view.h"
#include "tavrik/views/tabbed_application_view_base.h"

#include <QApplication>
#include <QBuffer>
#include <QString>
#include <QWidget>

#include <memory>

#ifdef TAVRIK_HAVE_UILOADER
#include <QUiLoader>
#endif

#include <benchmark/benchmark.h>

#include <memory>

namespace tavrik {
namespace {

// LayoutDescription writes this id as the literal '1', both in the navigation entry and on the
// view, so changing it here alone would leave GetView looking for a view the text never describes.
constexpr int kViewId = 1;

// The layout and the control data both take their tags from here, which is what pairs a value with
// its control: index 7 gives "Parameter_7" in both texts.
QString TagOf(int i) {
    return QStringLiteral("Parameter_%1").arg(i);
}

QString LayoutDescription(int controls) {
    QString text = QStringLiteral(
        "<LayoutDescription><NavigationArea hide='1'>"
        "<Entry label='Parameters' assignedApplicationViewId='1'/></NavigationArea>"
        "<ApplicationArea><GenericView viewId='1' layoutManager='SingleColumnLayout'>");
    for (int i = 0; i < controls; ++i) {
        // Each arg() call fills the lowest-numbered marker still left, so the tag goes to %1 and
        // the index to %2. The order of the calls matters, and a tag must not contain a percent
        // marker itself.
        text += QStringLiteral(
                    "<FdtTextControl tag='%1' label='Parameter %2' unit='mA'>"
                    "<Validator type='numericRange' min='0' max='65535'/></FdtTextControl>")
                    .arg(TagOf(i))
                    .arg(i);
    }
    text += QStringLiteral("</GenericView></ApplicationArea></LayoutDescription>");
    return text;
}

// The values are the indexes, so up to 5000 controls they stay inside the validator range of 0 to
// 65535 that LayoutDescription sets. The modified flag alternates: control 4 gets 0, control 5
// gets 1.
QString ControlData(int controls) {
    QString text = QStringLiteral("<ControlDataList>");
    for (int i = 0; i < controls; ++i) {
        text += QStringLiteral("<ControlData tag='%1' value='%2' modified='%3'/>")
                    .arg(TagOf(i))
                    .arg(i)
                    .arg(i % 2);
    }
    text += QStringLiteral("</ControlDataList>");
    return text;
}

// The pieces the link wires together, with the view pane shown on the screen.
struct Frame {
    // The order counts: the window has its size before the splitter copies its rectangle, and the
    // splitter's window exists before the navigation area is created inside it. The controller is
    // given the splitter, navigation area and texts before any benchmark loads a layout.
    Frame() {
        window.resize(1000, 800);
        splitter.Create(&window);
        splitter.GetWindow()->setGeometry(window.rect());
        navigation.Create(splitter.GetWindow());
        navigation.SetController(&controller);
        controller.SetSplitter(&splitter);
        controller.SetNavigationArea(&navigation);
        controller.SetTextResource(&texts);
        window.show();
    }
    // The destructor body runs before any member is destroyed, so the controller shuts down while
    // everything it was given pointers to still exists.
    ~Frame() { controller.Shutdown(); }

    // Members are destroyed in reverse order: the controller goes first and the window, the parent
    // of the widgets, last. Keep the controller declared after the objects it points to.
    QWidget window;
    CTextProvider texts;
    CFdtSplitterWindow splitter;
    CNavigationArea navigation;
    CUIController controller;
};

void BM_BuildAndShowLayout(benchmark::State& state) {
    const int controls = static_cast<int>(state.range(0));
    const QString layout = LayoutDescription(controls);
    for (auto _ : state) {
        // The frame lives inside the timed loop, so each iteration also pays for creating the
        // window and its parts and for tearing them down at the closing brace.
        Frame frame;
        frame.controller.LoadLayoutDescription(layout);
        frame.controller.ActivateView(kViewId);
        // Delivers the events that showing and activating have queued, so that their cost falls
        // within this iteration.
        QApplication::processEvents();
        IApplicationView* view = frame.controller.GetView(kViewId);
        if (!view) {
            state.SkipWithError("no view was built");
            break;
        }
        benchmark::DoNotOptimize(view->GetWindow());
    }
    // Counting controls instead of iterations gives a rate per control: 20 iterations of 1000
    // controls are 20000 items. A rate that stays level across the sizes means linear cost.
    state.SetItemsProcessed(state.iterations() * controls);
}
BENCHMARK(BM_BuildAndShowLayout)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// One frame serves all iterations and the same data is applied each time, so after the first pass
// the controls are handed values they were already given. BM_FirstControlDataOfAView measures the
// first pass by itself.
void BM_ApplyControlDataToEveryControl(benchmark::State& state) {
    const int controls = static_cast<int>(state.range(0));
    Frame frame;
    frame.controller.LoadLayoutDescription(LayoutDescription(controls));
    frame.controller.ActivateView(kViewId);
    QApplication::processEvents();
    IApplicationView* view = frame.controller.GetView(kViewId);
    if (!view) {
        state.SkipWithError("no view was built");
        return;
    }
    const QString data = ControlData(controls);
    for (auto _ : state) view->SetViewData(data);
    state.SetItemsProcessed(state.iterations() * controls);
}
BENCHMARK(BM_ApplyControlDataToEveryControl)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond);

// The first data a freshly built view gets, as when it is first shown: the controls take
// their first values, states and indicators. Building the view is not timed.
void BM_FirstControlDataOfAView(benchmark::State& state) {
    const int controls = static_cast<int>(state.range(0));
    const QString layout = LayoutDescription(controls);
    const QString data = ControlData(controls);
    for (auto _ : state) {
        state.PauseTiming();
        // Held by pointer so that the frame can be destroyed at a chosen point, while the timer is
        // paused, and not at the end of the scope.
        auto frame = std::make_unique<Frame>();
        frame->controller.LoadLayoutDescription(layout);
        frame->controller.ActivateView(kViewId);
        QApplication::processEvents();
        IApplicationView* view = frame->controller.GetView(kViewId);
        if (!view) {
            state.SkipWithError("no view was built");
            break;
        }
        state.ResumeTiming();
        view->SetViewData(data);
        state.PauseTiming();
        frame.reset();
        // The timer has to run again before the iteration ends, because the next one starts by
        // pausing it and the loop's own end stops it.
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * controls);
}
BENCHMARK(BM_FirstControlDataOfAView)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

// The first visit of a tab page of N controls: picking its tab makes its controls, lays them
// out, shows and paints them. The container with its first page is built untimed.
void BM_FirstVisitOfATabPage(benchmark::State& state) {
    const int controls = static_cast<int>(state.range(0));
    QString page = LayoutDescription(controls);
    // Cuts the text down to the GenericView element alone, from its opening tag up to the closing
    // ApplicationArea tag, so it can be placed inside a container.
    page = page.mid(page.indexOf(QStringLiteral("<GenericView")));
    page.truncate(page.indexOf(QStringLiteral("</ApplicationArea>")));
    // The first arg() fills both %1 markers with the container's id. The two-string arg() then
    // fills %2 and %3 in one pass, so the text of one page is not searched for markers. The second
    // page is a copy of the first with view id 3.
    const QString layout =
        QStringLiteral("<LayoutDescription><NavigationArea hide='1'>"
                       "<Entry label='Pages' assignedApplicationViewId='%1'/></NavigationArea>"
                       "<ApplicationArea><TabbedContainer viewId='%1'>%2%3</TabbedContainer>"
                       "</ApplicationArea></LayoutDescription>")
            .arg(kViewId)
            .arg(page, QString(page).replace(QStringLiteral("viewId='1'"), QStringLiteral("viewId='3'")));
    for (auto _ : state) {
        state.PauseTiming();
        auto frame = std::make_unique<Frame>();
        frame->controller.LoadLayoutDescription(layout);
        frame->controller.ActivateView(kViewId);
        QApplication::processEvents();
        // The cast gives null both when there is no view and when the view is of another type, so
        // one check covers both.
        auto* container = dynamic_cast<CTabbedApplicationViewBase*>(frame->controller.GetView(kViewId));
        if (!container) {
            state.SkipWithError("no tabbed container was built");
            break;
        }
        state.ResumeTiming();
        container->GetTabbedControl().OnTabPicked(1);
        QApplication::processEvents();
        state.PauseTiming();
        frame.reset();
        state.ResumeTiming();
    }
    // Only the picked page's controls are counted, although the layout describes twice as many:
    // with 250 it holds 500.
    state.SetItemsProcessed(state.iterations() * controls);
}
BENCHMARK(BM_FirstVisitOfATabPage)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

#ifdef TAVRIK_HAVE_UILOADER
// The same widgets as a .ui document, placed where the single-column layout puts them.
QByteArray UiDocument(int controls) {
    QString text = QStringLiteral(
        "<?xml version='1.0' encoding='UTF-8'?><ui version='4.0'><class>Parameters</class>"
        "<widget class='QWidget' name='Parameters'>"
        "<property name='geometry'><rect><x>0</x><y>0</y><width>1000</width>"
        "<height>800</height></rect></property>");
    // Appends one complete widget element. The string pair fills %1 and %2, then x, y, width and
    // height fill %3 to %6 in that order. An empty label leaves the text property out.
    const auto widget = [&text](const char* type, const QString& name, int x, int y, int w, int h,
                                const QString& label) {
        text += QStringLiteral(
                    "<widget class='%1' name='%2'><property name='geometry'><rect><x>%3</x>"
                    "<y>%4</y><width>%5</width><height>%6</height></rect></property>")
                    .arg(QLatin1String(type), name)
                    .arg(x)
                    .arg(y)
                    .arg(w)
                    .arg(h);
        if (!label.isEmpty())
            text += QStringLiteral("<property name='text'><string>%1</string></property>").arg(label);
        text += QStringLiteral("</widget>");
    };
    for (int i = 0; i < controls; ++i) {
        // Rows are 40 pixels apart: control 0 is at 8, control 19 at 768 and control 20 at 808,
        // already below the 800-pixel form. At every measured size most rows are therefore built
        // but lie outside the visible area.
        const int y = 8 + i * 40;
        widget("QLabel", TagOf(i) + QStringLiteral(".label"), 8, y, 160, 32,
               QStringLiteral("Parameter %1").arg(i));
        widget("QLabel", TagOf(i) + QStringLiteral(".indicator"), 168, y, 16, 16, QString());
        widget("QLineEdit", TagOf(i), 194, y, 150, 24, QString());
        widget("QLabel", TagOf(i) + QStringLiteral(".unit"), 354, y, 50, 24, QStringLiteral("mA"));
    }
    text += QStringLiteral("</widget></ui>");
    return text.toUtf8();
}

// The document text and the loader are made once, outside the timing; parsing the document is part
// of each iteration.
void BM_QUiLoaderBuildAndShow(benchmark::State& state) {
    const int controls = static_cast<int>(state.range(0));
    const QByteArray document = UiDocument(controls);
    QUiLoader loader;
    for (auto _ : state) {
        // A fresh buffer starts at position 0, whereas one already read would be at its end. The
        // data must be set before opening, since QBuffer ignores setData while open.
        QBuffer buffer;
        buffer.setData(document);
        buffer.open(QIODevice::ReadOnly);
        // Loaded without a parent, the widget belongs to the caller. The pointer deletes it at the
        // end of the iteration, so teardown is timed here as it is in BM_BuildAndShowLayout.
        std::unique_ptr<QWidget> widget(loader.load(&buffer));
        if (!widget) {
            state.SkipWithError("QUiLoader built nothing");
            break;
        }
        widget->show();
        QApplication::processEvents();
        benchmark::DoNotOptimize(widget.get());
    }
    state.SetItemsProcessed(state.iterations() * controls);
}
// The sizes match those of BM_BuildAndShowLayout so that the results can be compared row by row.
BENCHMARK(BM_QUiLoaderBuildAndShow)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);
#endif

}  // namespace
}  // namespace tavrik

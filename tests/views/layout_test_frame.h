// The pieces the DTM link wires together for a layout description: a splitter with the
// navigation tree, a real controller with a recording edit model, and the fake controls'
// factory as the controller's custom control factory.
#pragma once

#include "tavrik/controller/fdt_splitter_window.h"
#include "tavrik/controller/navigation_area_impl.h"
#include "tavrik/controller/ui_controller.h"
#include "tavrik/model/ui_edit_model.h"
#include "tavrik/model/view_activated_event.h"
#include "tavrik/model/view_request_event.h"
#include "tests/support/fake_text_resource.h"
#include "tests/views/fake_layout_controls.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTreeWidget>
#include <QWidget>

#include <QWidget>
#include <cmath>

namespace tavrik::testing {

// The label column an automatically sized view takes for `text` in the window's font: the
// text's advance, rounded up.
inline int LabelColumnFor(const QWidget* window, const QString& text) {
    return static_cast<int>(std::ceil(QFontMetricsF(window->font()).horizontalAdvance(text)));
}

// Records the view activations and help requests that reach it as "shown <id>", "help <origin>
// <context>"; view requests are answered without building anything.
class RecordingEditModel final : public IUIEditModel {
public:
    void UpdateUI(int, const QString&) override {}
    void Initialize(IUIController*, ITextResource*, ComPtr<IUnknown>, const QString&,
                    const QString&) override {}
    void CreateViews() override {}
    void ReleaseDtm() override {}
    bool ProcessEvent(CUIEventBase& event) override {
        if (auto* shown = dynamic_cast<CViewActivatedEvent*>(&event))
            log.append(QStringLiteral("shown %1").arg(shown->GetViewId()));
        return true;
    }
    void ShowHelp(int origin, quint32 helpContextId) override {
        log.append(QStringLiteral("help %1 %2").arg(origin).arg(helpContextId));
    }
    void SetFunctionCall(const QString&) override {}
    void SetUserLevel(const QString&) override {}
    bool IsEditingAllowed() override { return true; }
    bool CanRelease() override { return true; }
    void OnViewStateChanged(int) override {}

    QStringList TakeLog() {
        QStringList taken = log;
        log.clear();
        return taken;
    }
    QStringList log;
};

struct LayoutTestFrame {
    LayoutTestFrame() {
        window.resize(800, 600);
        splitter.Create(&window);
        splitter.GetWindow()->setGeometry(window.rect());
        navigation.Create(splitter.GetWindow());
        navigation.SetController(&controller);
        controller.SetSplitter(&splitter);
        controller.SetNavigationArea(&navigation);
        controller.SetTextResource(&texts);
        controller.SetEditModel(&model);
        controller.SetCustomControlFactory(&controls);
        window.show();
    }
    ~LayoutTestFrame() { controller.Shutdown(); }

    QTreeWidget* Tree() const { return navigation.GetWindow(); }
    QWidget* ViewWindow(int viewId) {
        IApplicationView* view = controller.GetView(viewId);
        return view ? view->GetWindow() : nullptr;
    }

    QWidget window;
    FakeTextResource texts;
    CFdtSplitterWindow splitter;
    CNavigationArea navigation;
    CUIController controller;
    RecordingEditModel model;
    FakeControlFactory controls;
};

}  // namespace tavrik::testing

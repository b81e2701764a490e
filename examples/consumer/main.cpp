// tavrik-consumer: a program of its own on the installed Tavrik UI library. It builds the
// controller's frame (splitter and navigation tree) in a window, lets its edit model load
// node-layout.xml (or the layout description named on the command line), prints the text
// of every field of the view shown as "<object name>=<text>" and, without a display or
// with --quit, ends there; otherwise it stays open for a person.
#include "node_edit_model.h"

#include "tavrik/controller/fdt_splitter_window.h"
#include "tavrik/controller/navigation_area.h"
#include "tavrik/controller/text_provider.h"
#include "tavrik/controller/ui_controller.h"
#include "tavrik/views/application_view.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QWidget>

#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    const bool quit = arguments.removeAll(QStringLiteral("--quit")) > 0 ||
                      QGuiApplication::platformName() == QLatin1String("offscreen");
    QFile file(arguments.isEmpty() ? QStringLiteral(CONSUMER_LAYOUT) : arguments.first());
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tavrik-consumer: cannot read %s\n", qPrintable(file.fileName()));
        return 2;
    }

    QWidget window;
    window.resize(640, 400);
    tavrik::CTextProvider texts;
    tavrik::CFdtSplitterWindow splitter;
    tavrik::CNavigationArea navigation;
    tavrik::CUIController controller;
    QWidget* frame = splitter.Create(&window);
    frame->setGeometry(window.rect());
    navigation.Create(frame);
    navigation.SetController(&controller);
    splitter.SetPane(tavrik::CFdtSplitterWindow::kLeftPane, navigation.GetWindow());
    controller.SetSplitter(&splitter);
    controller.SetNavigationArea(&navigation);
    controller.SetTextResource(&texts);

    CNodeEditModel model(QString::fromUtf8(file.readAll()));
    controller.SetEditModel(&model);
    model.Initialize(&controller, &texts, nullptr, QStringLiteral("consumer"),
                     QStringLiteral("Tavrik.Consumer"));
    int code = 0;
    try {
        model.CreateViews();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tavrik-consumer: the layout description was not built: %s\n",
                     error.what());
        code = 3;
    }
    window.show();

    if (code == 0) {
        tavrik::IApplicationView* view = controller.GetView(controller.GetActiveViewId());
        if (!view) {
            std::fprintf(stderr, "tavrik-consumer: no view is shown\n");
            code = 4;
        } else {
            for (const QLineEdit* field : view->GetWindow()->findChildren<QLineEdit*>())
                std::printf("%s=%s\n", qPrintable(field->objectName()), qPrintable(field->text()));
        }
    }
    if (!quit && code == 0) code = QApplication::exec();
    controller.SetEditModel(nullptr);
    controller.Shutdown();
    return code;
}

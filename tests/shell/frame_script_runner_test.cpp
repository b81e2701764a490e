// The script runner on widgets of the test's own making, where the test decides what happens
// while a command lets the event loop run: a reload of the files may take away the widget the
// command drives, and the command must notice rather than drive freed memory.
#include "shell/frame_script.h"
#include "shell/frame_script_runner.h"
#include "tests/common/qstring_printer.h"

#include <QComboBox>
#include <QMainWindow>
#include <QPointer>
#include <QTest>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace tavrik {
namespace {

// The cases of a table build their widgets through the fixture.
class ScriptRunnerTest : public ::testing::Test {
public:
    void SetUp() override {
        m_window.show();
        m_window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_window));
    }

    // The control's window, new for each case (the one before goes).
    void NewControl() {
        m_control = new QWidget;
        new QVBoxLayout(m_control);
        m_window.setCentralWidget(m_control);
        m_control->show();
    }

    // Runs the preview script; `duringSettle` runs in the first settling of the run.
    bool Run(const QByteArray& text, const std::function<void()>& duringSettle, QString* error) {
        CFrameScript script(ScriptDialect::Preview);
        EXPECT_TRUE(script.Parse(QString::fromUtf8(text), error)) << error->toStdString();
        std::function<void()> pending = duringSettle;
        CFrameScriptRunner runner(
            &m_window, nullptr, [this]() -> QWidget* { return m_control.data(); },
            [&pending] {
                QCoreApplication::processEvents();
                if (pending) std::exchange(pending, {})();
            });
        return runner.Run(script.Commands(), error);
    }

    QComboBox* AddComboBox() {
        auto* combo = new QComboBox;
        combo->setObjectName(QStringLiteral("box"));
        combo->addItems({"zero", "one", "two"});
        m_control->layout()->addWidget(combo);
        combo->show();
        return combo;
    }

    // A navigation tree with the entry A/B; built again, its entries are new ones.
    static void Fill(QTreeWidget* tree) {
        tree->clear();
        auto* top = new QTreeWidgetItem(tree, QStringList{"A"});
        new QTreeWidgetItem(top, QStringList{"B"});
    }

    QTreeWidget* AddTree() {
        auto* tree = new QTreeWidget;
        tree->setObjectName(QStringLiteral("navigationTree"));
        Fill(tree);
        m_control->layout()->addWidget(tree);
        tree->show();
        return tree;
    }

    QMainWindow m_window;
    QPointer<QWidget> m_control;
};

TEST_F(ScriptRunnerTest, ACommandWhoseWidgetGoesAwayWhileItSettlesEndsTheRunNamingTheLine) {
    const struct {
        const char* name;
        QByteArray script;
        std::function<std::function<void()>(ScriptRunnerTest*)> build;  // answers what the
                                                                         // settling does
        bool ok;
        QString error;
    } cases[] = {
        {"the list of a choice, taken away with its box",
         "# a reload comes while the list is open\n\nchoose box 2\n",
         [](ScriptRunnerTest* test) {
             QPointer<QComboBox> combo = test->AddComboBox();
             return [combo] { delete combo; };
         },
         false, "3: the widget \"box\" went away while the command ran"},
        {"the navigation tree, taken away",
         "select A/B\n",
         [](ScriptRunnerTest* test) {
             QPointer<QTreeWidget> tree = test->AddTree();
             return [tree] { delete tree; };
         },
         false, "1: the widget \"navigationTree\" went away while the command ran"},
        {"the navigation tree, built again: the new entry is clicked",
         "select A/B\n",
         [](ScriptRunnerTest* test) {
             QPointer<QTreeWidget> tree = test->AddTree();
             return [tree] { Fill(tree); };
         },
         true, ""},
        {"the whole UI, released: the run just ends",
         "choose box 1\nchoose nothing 0\n",
         [](ScriptRunnerTest* test) {
             test->AddComboBox();
             return [test] { delete test->m_control; };
         },
         true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewControl();
        QString error;
        EXPECT_EQ(Run(c.script, c.build(this), &error), c.ok);
        EXPECT_EQ(error, c.error);
        if (auto* tree = m_control ? m_control->findChild<QTreeWidget*>() : nullptr) {
            ASSERT_NE(tree->currentItem(), nullptr);
            EXPECT_EQ(tree->currentItem()->text(0), QStringLiteral("B"));
        }
    }
}

TEST_F(ScriptRunnerTest, AnUnknownWidgetIsAnsweredWithTheNearestNameThere) {
    NewControl();
    for (const char* name : {"control15", "outputs.bit2", "speed", "tabs3", "qt_spinbox_lineedit"}) {
        auto* widget = new QWidget;
        widget->setObjectName(QString::fromLatin1(name));
        m_control->layout()->addWidget(widget);
    }
    const struct {
        const char* name;
        const char* says;  // after "1: unknown widget \"NAME\""
    } cases[] = {
        {"15", "; did you mean \"control15\"?"},  // a control without a tag, by its id
        {"outputs.bit9", "; did you mean \"outputs.bit2\"?"},
        {"Speed", "; did you mean \"speed\"?"},
        {"tabs", "; did you mean \"tabs3\"?"},
        {"qt_spinbox", ""},  // Qt's own parts are no widgets a script names
        {"nothing", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        EXPECT_FALSE(Run(QByteArray("click ") + c.name + "\n", {}, &error));
        EXPECT_EQ(error, QStringLiteral("1: unknown widget \"%1\"%2")
                             .arg(QString::fromLatin1(c.name), QString::fromLatin1(c.says)));
    }
}

}  // namespace
}  // namespace tavrik

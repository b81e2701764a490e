// What the control tests share: a view that records what its controls tell it, a mock
// controller that keeps the events it is given, and building controls from XML.
#pragma once

#include "tavrik/common/xml.h"
#include "tavrik/controls/control_factory.h"
#include "tavrik/controls/fdt_control.h"
#include "tavrik/model/text_data_set_event.h"
#include "tests/common/qstring_printer.h"
#include "tests/support/fake_text_resource.h"
#include "tests/support/mock_ui_controller.h"
#include "tavrik/views/application_view.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QWidget>

#include <memory>
#include <vector>

namespace tavrik::testing {

class FakeApplicationView : public IApplicationView {
public:
    FakeApplicationView() : m_window(std::make_unique<QWidget>()) { m_window->resize(800, 600); }

    int GetViewId() override { return 7; }
    QWidget* GetWindow() override { return m_window.get(); }
    bool IsActive() override { return true; }
    void Activate() override {}
    void Deactivate() override {}
    void SetViewData(const QString&) override {}
    void SetController(IUIController*) override {}
    void SetToolTip(QWidget* window, const QString& text) override { m_tooltips[window] = text; }
    void RemoveToolTip(QWidget* window) override { m_tooltips.remove(window); }
    void UpdateIndicatorState() override { ++m_indicatorUpdates; }
    int GetIndicatorState() override { return 0; }
    void UpdateUI(int, const QString&) override {}
    QString GetControlList() override { return {}; }
    void OnUserLevelChanged() override {}

    // The tooltip last given to the window; null when it has none.
    QString ToolTip(QWidget* window) const { return m_tooltips.value(window); }
    bool HasToolTip(QWidget* window) const { return m_tooltips.contains(window); }
    int IndicatorUpdates() const { return m_indicatorUpdates; }
    // The direct child widgets of the window.
    int ChildWindowCount() const {
        return static_cast<int>(
            m_window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).size());
    }

private:
    std::unique_ptr<QWidget> m_window;
    QHash<QWidget*, QString> m_tooltips;
    int m_indicatorUpdates = 0;
};

// Types the characters as key presses that carry only their text, for characters QTest
// has no key for.
inline void TypeText(QWidget* widget, const QString& text) {
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &release);
    }
}

// What a text event carried.
struct SentText {
    int viewId = 0;
    int controlId = 0;
    QString tag;
    QString text;
    bool valid = false;
};

class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() {
        using ::testing::_;
        using ::testing::Invoke;
        using ::testing::Return;
        ON_CALL(m_controller, IsEditingAllowed()).WillByDefault(Invoke([this] {
            return m_editingAllowed;
        }));
        ON_CALL(m_controller, GetTextResource()).WillByDefault(Return(&m_texts));
        ON_CALL(m_controller, GetCustomValidatorFactory()).WillByDefault(Return(nullptr));
        ON_CALL(m_controller, FireEvent(_)).WillByDefault(Invoke([this](CUIEventBase& event) {
            if (auto* text = dynamic_cast<CTextDataSetEvent*>(&event)) {
                m_sent.push_back({text->GetViewId(), text->GetControlId(), text->GetTag(),
                                  text->GetText(), text->IsValid()});
            }
            if (!m_failure.isNull()) event.SetFailed(m_failure);
            return true;
        }));
    }

    // Loads the text (kept for the test's life) and answers the first node the path selects.
    XmlNode Element(const QString& xml, const QString& xpath = QStringLiteral("/*")) {
        m_documents.push_back(LoadXmlDocument(xml));
        const XmlDocument* document = m_documents.back().get();
        EXPECT_NE(document, nullptr) << xml.toStdString();
        if (!document) return {};
        return document->SelectSingleNode(xpath);
    }

    // The control a description builds, created by the factory for the fake view.
    std::unique_ptr<IFdtControl> Build(const QString& descriptionXml) {
        return CFdtControlFactory::Instance().CreateControl(Element(descriptionXml), &m_view,
                                                            &m_controller, nullptr);
    }

    template <class TControl>
    std::unique_ptr<TControl> BuildAs(const QString& descriptionXml) {
        std::unique_ptr<IFdtControl> control = Build(descriptionXml);
        auto* typed = dynamic_cast<TControl*>(control.get());
        EXPECT_NE(typed, nullptr) << descriptionXml.toStdString();
        if (!typed) return nullptr;
        control.release();
        return std::unique_ptr<TControl>(typed);
    }

    // Applies a ControlData element.
    void Apply(IFdtControl& control, const QString& controlDataXml) {
        control.Update(Element(controlDataXml));
    }

    FakeApplicationView m_view;
    ::testing::NiceMock<MockUIController> m_controller;
    FakeTextResource m_texts;
    bool m_editingAllowed = true;
    // When not null, every event comes back failed with this text.
    QString m_failure;
    std::vector<SentText> m_sent;
    std::vector<XmlDocumentPtr> m_documents;
};

}  // namespace tavrik::testing

// Stand-ins for the built-in controls in the views tests: a control of one QWidget on the
// view's panel, made by a custom control factory from a "FakeControl" element:
//   <FakeControl id="1" tag="t" label="Name" x="0" y="0" w="50" h="20" group="0"
//                column="0" newRow="1" fail="1"/>
// fail="1" raises "Input format is not valid", as a strict integer that does not convert
// does. Each control keeps the label column width in force when it was made, as real
// controls do.
#pragma once

#include "tavrik/common/xml.h"
#include "tavrik/controls/fdt_control.h"
#include "tavrik/controls/label_column.h"
#include "tavrik/model/custom_control_factory.h"
#include "tavrik/model/value_conversion.h"
#include "tavrik/views/application_view.h"
#include "tavrik/views/layout_item.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

namespace tavrik::testing {

struct FakeControlLog {
    int created = 0;
    int destroyed = 0;
    int deleted = 0;
};

class FakeLayoutControl : public IFdtControl, public ILayoutItem {
public:
    FakeLayoutControl(int id, const QString& tag, QWidget* parent, const QRect& geometry,
                      FakeControlLog* log)
        : m_id(id), m_tag(tag), m_labelColumnWidth(GetLabelColumnWidth()), m_log(log) {
        m_window = new QWidget(parent);
        m_window->setGeometry(geometry);
        ++m_log->created;
    }
    ~FakeLayoutControl() override { ++m_log->deleted; }

    void Create() override {}
    void Destroy() override {
        ++m_log->destroyed;
        delete m_window.data();
    }
    void SetLabel(const QString&) override {}
    QString GetTypeName() override { return QStringLiteral("FakeControl"); }
    int GetControlId() override { return m_id; }
    QString GetTag() override { return m_tag; }
    void SetViewId(int viewId) override { m_viewId = viewId; }
    void Update(const XmlNode& data) override { m_value = data.Attribute(QStringLiteral("value")); }
    int GetIndicatorState() override { return m_state; }
    void RefreshEnabledState() override { ++m_refreshes; }
    bool IsEditable() override { return true; }
    void ShowIndicatorIcon(QWidget*, const QIcon&) override {}

    QSize GetSize() override { return m_window ? m_window->size() : QSize(); }
    QPoint GetPosition() override { return m_window ? m_window->pos() : QPoint(); }
    void SetPosition(int x, int y) override {
        if (m_window) m_window->move(x, y);
    }
    int GetGroupType() override { return m_groupType; }
    void SetGroupType(int groupType) { m_groupType = groupType; }
    bool GetNewRow() override { return m_newRow; }
    void SetNewRow(bool newRow) override { m_newRow = newRow; }
    int GetColumn() override { return m_column; }
    void SetColumn(int column) override { m_column = column; }

    int m_id;
    QString m_tag;
    int m_labelColumnWidth;
    int m_groupType = 0;
    bool m_newRow = true;
    int m_column = 0;
    FakeControlLog* m_log;
    QPointer<QWidget> m_window;
    int m_viewId = -1;
    int m_state = 0;
    int m_refreshes = 0;
    QString m_value;
};

class FakeControlFactory : public ICustomControlFactory {
public:
    std::unique_ptr<IFdtControl> CreateControl(const XmlNode& description, IApplicationView* owner,
                                               IUIController*) override {
        if (description.Name() != QStringLiteral("FakeControl")) return nullptr;
        const auto number = [&](const char* name, int fallback) {
            const QString key = QString::fromLatin1(name);
            return description.HasAttribute(key) ? description.Attribute(key).toInt() : fallback;
        };
        if (number("fail", 0) != 0) throw InputFormatError();
        QWidget* parent = owner ? owner->GetWindow() : nullptr;
        auto control = std::make_unique<FakeLayoutControl>(
            number("id", 0), description.Attribute(QStringLiteral("tag")), parent,
            QRect(number("x", 0), number("y", 0), number("w", 50), number("h", 20)), &log);
        control->SetGroupType(number("group", 0));
        control->SetColumn(number("column", 0));
        control->SetNewRow(number("newRow", 1) != 0);
        made.push_back(control.get());
        return control;
    }

    FakeControlLog log;
    // Every control made, in order; a test reads only those it knows are alive.
    std::vector<FakeLayoutControl*> made;
};

}  // namespace tavrik::testing

// What a layout made from a device holds, and the layout checked as the controller checks a
// DTM's layout.
#pragma once

#include "dtm/device_layout.h"
#include "tavrik/common/xml.h"
#include "tavrik/views/layout_description_checker.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

namespace tavrik::testing {

// The text of every node `xpath` selects, in document order.
inline QStringList Values(const XmlDocument& document, const QString& xpath) {
    QStringList values;
    for (const XmlNode& node : document.SelectNodes(xpath)) values << node.Text();
    return values;
}

// Fails the test with each finding the checker has on the layout or its control data.
inline void ExpectNoFinding(const DeviceLayout& layout) {
    CLayoutDescriptionChecker checker;
    for (const auto& finding : checker.CheckLayout(layout.layoutXml))
        ADD_FAILURE() << finding.line << ": " << finding.text.toStdString();
    for (const auto& finding : checker.CheckControlData(layout.controlDataXml))
        ADD_FAILURE() << "data " << finding.line << ": " << finding.text.toStdString();
}

}  // namespace tavrik::testing

/*
 * Saves a view's element as text with its starting line, and later maps a line within that text
 * back to the description when reporting a problem.
 */
#include "tavrik/views/deferred_controls.h"

#include <QLoggingCategory>

namespace tavrik {

namespace {

Q_LOGGING_CATEGORY(lcDeferredLayout, "tavrik.layout")

}  // namespace

DeferredControls KeepDeferredControls(const XmlNode& element, int labelColumnWidth,
                                      IUIController* controller) {
    DeferredControls kept;
    // The element's own text keeps its line breaks, so that its lines count on from its own.
    kept.element = element.Xml();
    kept.firstLine = element.Line();
    kept.labelColumnWidth = labelColumnWidth;
    // The deferred build dereferences this later, so the controller must still exist then.
    kept.controller = controller;
    return kept;
}

void ReportDeferredControlProblem(const DeferredControls& kept, int lineInElement,
                                  const QString& reason) {
    const int line = kept.firstLine > 0 && lineInElement > 0 ? kept.firstLine + lineInElement - 1
                                                              : kept.firstLine;
    if (kept.controller) {
        kept.controller->ReportLayoutProblem(QString(), line, reason);
        return;
    }
    qCWarning(lcDeferredLayout).noquote()
        << QStringLiteral("layout description:%1: error: %2").arg(line).arg(reason);
}

}  // namespace tavrik

#include "tavrik/controller/tooltip_relay.h"

#include <QTextDocument>

namespace tavrik {

namespace {

struct TooltipRelayState {
    // Stands for the message hook of toolkits whose tooltips need their mouse messages
    // forwarded; here installing it cannot fail.
    bool installed = false;
    int useCount = 0;
    TooltipRelayMap windows;
};

TooltipRelayState& State() {
    static TooltipRelayState state;
    return state;
}

}  // namespace

void InstallTooltipRelay() {
    TooltipRelayState& state = State();
    if (!state.installed) state.installed = true;
    ++state.useCount;
}

void ReleaseTooltipRelay() {
    TooltipRelayState& state = State();
    if (state.useCount > 0) {
        --state.useCount;
        if (state.useCount > 0) return;
    }
    // Reached by the last user, and also when installing had failed and nobody counted.
    state.installed = false;
    state.windows.clear();
}

bool RegisterTooltipWindow(QWidget* viewWindow, const void* holder) {
    return State().windows.emplace(holder, QPointer<QWidget>(viewWindow)).second;
}

bool UnregisterTooltipWindow(const void* holder) {
    return State().windows.erase(holder) > 0;
}

QString PlainToolTip(const QString& text) {
    if (!Qt::mightBeRichText(text)) return text;
    // "pre" keeps the line breaks and the one-line look of a plain tooltip.
    return QStringLiteral("<p style=\"white-space:pre\">%1</p>").arg(text.toHtmlEscaped());
}

int TooltipRelayUseCount() {
    return State().useCount;
}

bool IsTooltipRelayInstalled() {
    return State().installed;
}

const TooltipRelayMap& TooltipRelayWindows() {
    return State().windows;
}

}  // namespace tavrik

// The per-thread tooltip relay: a use-counted service that remembers which view window
// belongs to which view tooltip, so that the tooltips of a view's child controls appear
// while the view is active. Qt's tooltips see the mouse over child widgets by themselves,
// so no message hook is needed here and the relay only keeps its map. UI thread only.
#pragma once

#include "tavrik/common/private_export.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>

namespace tavrik {

// The map from a view's tooltip holder (the address of its tooltip field) to its window,
// ordered by the holder's address.
using TooltipRelayMap = std::map<const void*, QPointer<QWidget>>;

// Each frame calls Install once when its dialog is initialised and Release once when its
// window goes; the last release empties the map.
void InstallTooltipRelay();
void ReleaseTooltipRelay();

// False when the holder is already registered (the first window stays).
TAVRIK_UI_PRIVATE_EXPORT bool RegisterTooltipWindow(QWidget* viewWindow, const void* holder);
// False when the holder is not registered.
TAVRIK_UI_PRIVATE_EXPORT bool UnregisterTooltipWindow(const void* holder);

// A tooltip that shows `text` exactly as written. Qt takes any tooltip that looks like
// markup for rich text, and tooltip texts come from the DTM; text that does not look like
// markup comes back unchanged.
TAVRIK_UI_PRIVATE_EXPORT QString PlainToolTip(const QString& text);

// Read-only views for tests and diagnostics.
int TooltipRelayUseCount();
bool IsTooltipRelayInstalled();
const TooltipRelayMap& TooltipRelayWindows();

}  // namespace tavrik

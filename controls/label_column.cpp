#include "tavrik/controls/label_column.h"

namespace tavrik {

namespace {

// Only the UI thread builds views.
int g_labelColumnWidth = kDefaultLabelColumnWidth;

}  // namespace

int GetLabelColumnWidth() {
    return g_labelColumnWidth;
}

void SetLabelColumnWidth(int width) {
    g_labelColumnWidth = width;
}

}  // namespace tavrik

// The process-wide width of the label column, in pixels: every control with a label copies
// it when it is constructed. The layout description parser replaces it while it builds the
// controls of a view that sizes its labels automatically, and puts the old value back.
#pragma once

namespace tavrik {

inline constexpr int kDefaultLabelColumnWidth = 160;

int GetLabelColumnWidth();
void SetLabelColumnWidth(int width);

// Replaces the width for the life of the scope and restores the previous one on every way
// out, an exception included.
class CLabelColumnScope {
public:
    explicit CLabelColumnScope(int width) : m_previous(GetLabelColumnWidth()) {
        SetLabelColumnWidth(width);
    }
    ~CLabelColumnScope() { SetLabelColumnWidth(m_previous); }
    CLabelColumnScope(const CLabelColumnScope&) = delete;
    CLabelColumnScope& operator=(const CLabelColumnScope&) = delete;

private:
    int m_previous;
};

}  // namespace tavrik

// A visibility flag that the frame's layout reads: a hidden area gets no height.
#pragma once

namespace tavrik {

class IWindowVisibility {
public:
    virtual ~IWindowVisibility() = default;
    virtual void SetVisible(bool visible) = 0;
    virtual bool IsVisible() = 0;
};

}  // namespace tavrik

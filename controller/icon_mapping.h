// A two-way table between navigation entry states and positions in the navigation tree's
// image list, rebuilt whenever the image list is.
#pragma once

#include <QtGlobal>

#include <map>

namespace tavrik {

class CIconMapping {
public:
    // Replaces earlier entries of the same state and of the same position.
    void Add(quint32 state, int imagePosition);
    // 0 (the first image) when the state has none.
    int GetImage(quint32 state) const;
    // The state stored for the position; 0 when the position has none.
    quint32 GetState(int imagePosition) const;
    void Clear();
    bool IsEmpty() const { return m_imageByState.empty(); }

private:
    std::map<quint32, int> m_imageByState;
    std::map<int, quint32> m_stateByImage;
};

}  // namespace tavrik

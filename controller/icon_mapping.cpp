/*
 * Holds one map for each lookup direction, so neither needs a scan; Add writes both and Clear
 * empties both.
 */
#include "tavrik/controller/icon_mapping.h"

namespace tavrik {

void CIconMapping::Add(quint32 state, int imagePosition) {
    m_imageByState[state] = imagePosition;
    m_stateByImage[imagePosition] = state;
}

int CIconMapping::GetImage(quint32 state) const {
    const auto found = m_imageByState.find(state);
    // 0 can also be a stored position, so it does not prove the state missing.
    return found == m_imageByState.end() ? 0 : found->second;
}

quint32 CIconMapping::GetState(int imagePosition) const {
    const auto found = m_stateByImage.find(imagePosition);
    return found == m_stateByImage.end() ? 0 : found->second;
}

void CIconMapping::Clear() {
    m_imageByState.clear();
    m_stateByImage.clear();
}

}  // namespace tavrik

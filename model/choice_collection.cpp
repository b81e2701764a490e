/*
 * Keeps the choices in insertion order and answers lookups by index or tag. The selection is a
 * bare index, resolved when it is read.
 */
#include "tavrik/model/choice_collection.h"

#include <stdexcept>

namespace tavrik {

// The empty entry is a member so that GetAt can return a reference to it.
CChoiceCollection::CChoiceCollection() : m_empty(CChoice::MakeEmpty()) {}

int CChoiceCollection::Add(const CChoice& choice) {
    m_choices.push_back(choice);
    return Count() - 1;
}

int CChoiceCollection::Count() const {
    return static_cast<int>(m_choices.size());
}

const CChoice& CChoiceCollection::GetAt(int index) const {
    if (index < 0 || index >= Count()) return m_empty;
    return m_choices[static_cast<std::size_t>(index)];
}

const CChoice& CChoiceCollection::At(int index) const {
    // Checked before the cast, which would turn -1 into a huge unsigned index.
    if (index < 0) throw std::out_of_range("CChoiceCollection::At: negative index");
    return m_choices.at(static_cast<std::size_t>(index));
}

int CChoiceCollection::SelectByTag(const QString& tag) {
    // Reset first, so a tag that is not found also clears an earlier selection.
    m_selectedIndex = -1;
    for (int i = 0; i < Count(); ++i) {
        if (m_choices[static_cast<std::size_t>(i)].GetTag() == tag) {
            m_selectedIndex = i;
            break;
        }
    }
    return m_selectedIndex;
}

bool CChoiceCollection::Equals(const CChoiceCollection& other) const {
    if (Count() != other.Count()) return false;
    for (int i = 0; i < Count(); ++i) {
        const CChoice& mine = GetAt(i);
        const CChoice& theirs = other.GetAt(i);
        if (mine.GetTag() != theirs.GetTag() || mine.GetCaption() != theirs.GetCaption())
            return false;
    }
    return true;
}

void CChoiceCollection::Clear() {
    // With index 2 selected, clearing and then adding three entries makes the third one selected.
    m_choices.clear();
}

}  // namespace tavrik

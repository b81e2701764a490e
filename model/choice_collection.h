// An ordered list of choices with a selected index. Lookups never fail: an index out of
// range answers the list's empty entry, so controls can show "nothing selected" without
// checking first. Only At() insists on a valid index.
#pragma once

#include "tavrik/common/private_export.h"
#include "tavrik/model/choice.h"

#include <QString>

#include <vector>

namespace tavrik {

class TAVRIK_UI_PRIVATE_EXPORT CChoiceCollection {
public:
    CChoiceCollection();

    // Appends a copy; answers its index.
    int Add(const CChoice& choice);
    int Count() const;
    // Entry i, or the empty entry when i is out of range.
    const CChoice& GetAt(int index) const;
    // Entry i; throws std::out_of_range when i is out of range.
    const CChoice& At(int index) const;

    // Stored unchecked: an index out of range just selects the empty entry.
    void SetSelectedIndex(int index) { m_selectedIndex = index; }
    int GetSelectedIndex() const { return m_selectedIndex; }
    const CChoice& GetSelected() const { return GetAt(m_selectedIndex); }
    // Selects the first entry with that tag and answers its index; -1 (and no selection)
    // when none has it.
    int SelectByTag(const QString& tag);

    // Same tags and captions in the same order; values are not compared.
    bool Equals(const CChoiceCollection& other) const;
    // Drops the entries but keeps the selected index, which then points at nothing.
    void Clear();

    const CChoice& GetEmptyEntry() const { return m_empty; }

private:
    std::vector<CChoice> m_choices;
    int m_selectedIndex = -1;
    CChoice m_empty;
};

}  // namespace tavrik

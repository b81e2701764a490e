#pragma once

#include <QString>

namespace tavrik {

/// One entry of a choice list: what the user sees (caption), what the control stores (tag)
/// and a number its creator may attach. Copied by value everywhere.
class CChoice {
public:
    /// A choice with empty caption and tag and value 0; not the empty entry (MakeEmpty).
    CChoice() = default;
    /// Choices read from XML carry value 0.
    CChoice(const QString& caption, const QString& tag, int value = 0)
        : m_value(value), m_caption(caption), m_tag(tag) {}

    /// The stand-in a choice list answers when nothing (or nothing valid) is selected.
    static CChoice MakeEmpty() {
        CChoice empty;
        empty.m_isEmpty = true;
        return empty;
    }

    /// The number the choice's creator attached.
    ///@{
    int GetValue() const { return m_value; }
    void SetValue(int value) { m_value = value; }
    ///@}
    /// What the user sees.
    ///@{
    const QString& GetCaption() const { return m_caption; }
    void SetCaption(const QString& caption) { m_caption = caption; }
    ///@}
    /// What the control stores and the edit model receives.
    ///@{
    const QString& GetTag() const { return m_tag; }
    void SetTag(const QString& tag) { m_tag = tag; }
    ///@}
    /// True only for a choice list's empty entry.
    bool IsEmpty() const { return m_isEmpty; }

    /// Equal in value, caption, tag and emptiness.
    friend bool operator==(const CChoice& a, const CChoice& b) {
        return a.m_value == b.m_value && a.m_caption == b.m_caption && a.m_tag == b.m_tag &&
               a.m_isEmpty == b.m_isEmpty;
    }

private:
    int m_value = 0;
    QString m_caption;
    QString m_tag;
    bool m_isEmpty = false;
};

}  // namespace tavrik

#pragma once

#include "tavrik/tavrik_ui_export.h"

#include <QSharedDataPointer>
#include <QString>

namespace tavrik {

/// One entry of a choice list: what the user sees (caption), what the control stores (tag)
/// and a number its creator may attach. Copied by value everywhere; copies share their data.
class TAVRIK_UI_EXPORT CChoice {
public:
    /// A choice with empty caption and tag and value 0; not the empty entry (MakeEmpty).
    CChoice();
    /// Choices read from XML carry value 0.
    CChoice(const QString& caption, const QString& tag, int value = 0);
    /// Copies share the data until one of them changes; a choice moved from is a default one.
    ///@{
    CChoice(const CChoice& other);
    CChoice(CChoice&& other) noexcept;
    CChoice& operator=(const CChoice& other);
    CChoice& operator=(CChoice&& other) noexcept;
    ~CChoice();
    ///@}

    /// The stand-in a choice list answers when nothing (or nothing valid) is selected.
    static CChoice MakeEmpty();

    /// The number the choice's creator attached.
    ///@{
    int GetValue() const;
    void SetValue(int value);
    ///@}
    /// What the user sees.
    ///@{
    const QString& GetCaption() const;
    void SetCaption(const QString& caption);
    ///@}
    /// What the control stores and the edit model receives.
    ///@{
    const QString& GetTag() const;
    void SetTag(const QString& tag);
    ///@}
    /// True only for a choice list's empty entry.
    bool IsEmpty() const;

    /// Equal in value, caption, tag and emptiness.
    friend TAVRIK_UI_EXPORT bool operator==(const CChoice& a, const CChoice& b);

private:
    // The entry's fields stay inside the library, so that one more changes no layout a
    // component was compiled with.
    class Private;
    QSharedDataPointer<Private> d;
};

}  // namespace tavrik

// One radio button of an option control: it remembers the tag of its choice and tells its
// control when the user clicked it. A caption wider than the button ends with an ellipsis
// and is shown whole in the tooltip; text() and the accessible name keep the whole caption.
#pragma once

#include <QRadioButton>
#include <QString>

namespace tavrik {

class CFdtOptionControl;

class COptionButton : public QRadioButton {
public:
    COptionButton(const QString& tag, CFdtOptionControl* owner, QWidget* parent);

    const QString& GetTag() const { return m_tag; }
    // The choice's caption as text, accessible name and, when it does not fit, tooltip.
    void SetCaption(const QString& caption);
    // The caption as it is drawn in the current width and font.
    QString ShownText() const;
    // Whether the caption is drawn cut.
    bool IsCaptionCut() const { return ShownText() != text(); }
    // The control is going; no more callbacks.
    void DetachOwner() { m_owner = nullptr; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnClicked();
    int TextWidth() const;
    void RefreshToolTip();

    QString m_tag;
    CFdtOptionControl* m_owner;
};

}  // namespace tavrik

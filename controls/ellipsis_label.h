// A one-line static text that ends a text too long for its width with an ellipsis; text()
// keeps the whole text.
#pragma once

#include <QLabel>

namespace tavrik {

class CEllipsisLabel : public QLabel {
    Q_OBJECT

public:
    explicit CEllipsisLabel(QWidget* parent);

    // The text as it is drawn in the current width.
    QString ShownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace tavrik

// The caption at the left of a labelled control: word-wrapped plain text whose first line
// stands on the text line of the one-line field beside it, as far down as the caption's box
// leaves room for the whole text (the box the layout placed stays as it is).
//
// Whether the text needs more than one line is known only by measuring it, which shapes the
// whole text; a view of thousands of controls shows a few dozen captions at a time. So the
// caption takes the margin of one line when its text is set and measures the text when it is
// first painted after that, before it draws: a caption that wraps moves up then, and one that
// is never painted is never measured.
#pragma once

#include <QLabel>
#include <QString>

namespace tavrik {

class CCaptionLabel : public QLabel {
public:
    explicit CCaptionLabel(QWidget* parent);

    // Shows `shown` and keeps `caption`, the text as the DTM wrote it (a buddy's label shows
    // each '&' doubled).
    void SetCaption(const QString& caption, const QString& shown);
    const QString& Caption() const { return m_caption; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_caption;
    bool m_measured = true;
};

// Gives a label the top margin that puts the first line of `text` on the text line of a
// one-line field beside it, measuring the text now.
void AlignFirstLine(QLabel* label, const QString& text);

}  // namespace tavrik

// An IPv4 address input as the desktop platforms have it: four fields of 0 to 255 with dots
// between them. The third digit or a dot moves on to the next field, Backspace and the arrow
// keys cross into the neighbouring field at a field's edge, and a field never holds more than
// 255. Tab walks the four fields as four stops of the focus chain.
#pragma once

#include <QFrame>
#include <QLineEdit>
#include <QPointer>

#include <array>

class QLabel;

namespace tavrik {

class CIPAddressField : public QFrame {
    Q_OBJECT

public:
    static constexpr int kPartCount = 4;
    static constexpr int kPartMaximum = 255;

    explicit CIPAddressField(QWidget* parent = nullptr);

    // The first field is the highest byte; an empty field reads as 0.
    quint32 Address() const;
    // Shows all four fields, each without leading zeros.
    void SetAddress(quint32 address);
    // An address as text: four decimal numbers of 0 to 255 joined by dots, with white space
    // around it ignored at both ends, as typing ignores a separator before the first number
    // and after the last. A sign, white space inside or any other character makes it no
    // address: the fields never take one either. False for no address.
    static bool ParseAddress(const QString& text, quint32* address);

    // The field with that index, 0 first; null outside 0 to 3.
    QLineEdit* Part(int index) const;
    // The index of the field, -1 when it is none of ours.
    int PartIndex(const QObject* part) const;

signals:
    // One of the fields lost the keyboard focus; `focusNow` is the widget that has it now
    // (null when no widget of the application has it).
    void partFocusLost(QWidget* focusNow, Qt::FocusReason reason);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool OnPartKeyPress(int index, QKeyEvent* event);
    void OnPartEdited(int index);
    // Puts the caret into the field: at its start, at its end, or with all of it selected.
    enum class Caret { Start, End, SelectAll };
    void EnterPart(int index, Caret caret);
    void LayOutParts();

    std::array<QPointer<QLineEdit>, kPartCount> m_parts;
    std::array<QPointer<QLabel>, kPartCount - 1> m_dots;
};

}  // namespace tavrik

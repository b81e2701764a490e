#include "tavrik/controls/ip_address_field.h"

#include "tavrik/common/string_utils.h"
#include "tavrik/controls/fdt_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace tavrik {

namespace {

constexpr int kPartDigits = 3;
// Room on both sides of a dot, so that it does not touch the digits.
constexpr int kDotPadding = 2;

// An empty field reads as 0; the validator lets nothing but up to three digits in.
int PartValue(const QLineEdit* part) {
    return part ? part->text().toInt() : 0;
}

}  // namespace

CIPAddressField::CIPAddressField(QWidget* parent) : QFrame(parent) {
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
    const auto* digits = new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,%1}").arg(kPartDigits)), this);
    for (int i = 0; i < kPartCount; ++i) {
        auto* part = new CLineEdit(this);
        part->setFrame(false);
        part->setAlignment(Qt::AlignCenter);
        part->setMaxLength(kPartDigits);
        part->setValidator(digits);
        part->installEventFilter(this);
        connect(part, &QLineEdit::textEdited, this, [this, i] { OnPartEdited(i); });
        // What the user left as "010" is shown as the number it stands for.
        connect(part, &QLineEdit::editingFinished, this, [part] {
            if (!part->text().isEmpty()) part->setText(QString::number(PartValue(part)));
        });
        m_parts[i] = part;
        if (i + 1 < kPartCount) {
            auto* dot = new QLabel(QStringLiteral("."), this);
            dot->setAlignment(Qt::AlignCenter);
            dot->setFocusPolicy(Qt::NoFocus);
            // Filled as the fields are: a child can only stand on whole logical pixels, and
            // at a scale of 1.5 or 2 a field covers part of the frame's edge, so the edge
            // shows as thick as it is drawn only where nothing covers it.
            dot->setBackgroundRole(QPalette::Base);
            dot->setAutoFillBackground(true);
            m_dots[i] = dot;
        }
    }
    // Focus given to the field as a whole lands in its first part.
    setFocusProxy(m_parts[0]);
    LayOutParts();
}

quint32 CIPAddressField::Address() const {
    quint32 address = 0;
    for (const QPointer<QLineEdit>& part : m_parts)
        address = (address << 8) | static_cast<quint32>(PartValue(part) & 0xFF);
    return address;
}

void CIPAddressField::SetAddress(quint32 address) {
    for (int i = 0; i < kPartCount; ++i) {
        const int shift = 8 * (kPartCount - 1 - i);
        if (m_parts[i]) m_parts[i]->setText(QString::number((address >> shift) & 0xFF));
    }
}

bool CIPAddressField::ParseAddress(const QString& text, quint32* address) {
    const QStringList pieces = Split(Trim(text), QStringLiteral("."));
    if (pieces.size() != kPartCount) return false;
    quint32 value = 0;
    for (const QString& piece : pieces) {
        if (piece.isEmpty()) return false;
        quint32 part = 0;
        for (const QChar c : piece) {
            if (c < u'0' || c > u'9') return false;
            part = part * 10 + (c.unicode() - u'0');
            // Checked after every digit, so a long run of digits is turned away before part can
            // overflow. Leading zeros are accepted: 010 is 10.
            if (part > kPartMaximum) return false;
        }
        value = (value << 8) | part;
    }
    // Written on success alone, and a null pointer is allowed for a mere check.
    if (address) *address = value;
    return true;
}

QLineEdit* CIPAddressField::Part(int index) const {
    if (index < 0 || index >= kPartCount) return nullptr;
    return m_parts[index];
}

int CIPAddressField::PartIndex(const QObject* part) const {
    for (int i = 0; i < kPartCount; ++i) {
        if (part && m_parts[i] == part) return i;
    }
    return -1;
}

bool CIPAddressField::eventFilter(QObject* watched, QEvent* event) {
    const int index = PartIndex(watched);
    if (index < 0) return QFrame::eventFilter(watched, event);
    switch (event->type()) {
        case QEvent::KeyPress:
            return OnPartKeyPress(index, static_cast<QKeyEvent*>(event));
        case QEvent::FocusOut:
            // The focus has moved by now: the application names its new owner.
            emit partFocusLost(QApplication::focusWidget(),
                               static_cast<QFocusEvent*>(event)->reason());
            // False lets the part go on with its own handling. That has not run yet, so the
            // listener may still find 010 in the text; Address reads the number and is not
            // affected.
            return false;
        default:
            return false;
    }
}

bool CIPAddressField::OnPartKeyPress(int index, QKeyEvent* event) {
    QLineEdit* part = m_parts[index];
    // Ctrl and Alt combinations belong to the part, such as copying or moving by words.
    if (!part || event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    // With a selection the keys act on the selection first, so neither end counts as reached.
    const bool atStart = part->cursorPosition() == 0 && !part->hasSelectedText();
    const bool atEnd = part->cursorPosition() == part->text().size() && !part->hasSelectedText();
    const QString text = event->text();
    if (text == QLatin1String(".") || text == QLatin1String(" ")) {
        // A separator after a number goes on to the next number; anywhere else it is a
        // character a field does not take.
        if (!part->text().isEmpty() && index + 1 < kPartCount)
            EnterPart(index + 1, Caret::SelectAll);
        return true;
    }
    switch (event->key()) {
        case Qt::Key_Backspace:
        case Qt::Key_Left:
            if (!atStart || index == 0) return false;
            // Backspace just steps over the dot here; the digit before it goes with the next
            // press.
            EnterPart(index - 1, Caret::End);
            return true;
        case Qt::Key_Right:
            if (!atEnd || index + 1 == kPartCount) return false;
            EnterPart(index + 1, Caret::Start);
            return true;
        default:
            return false;
    }
}

void CIPAddressField::OnPartEdited(int index) {
    QLineEdit* part = m_parts[index];
    if (!part) return;
    if (PartValue(part) > kPartMaximum) part->setText(QString::number(kPartMaximum));
    // Typing 1, 9, 2 moves on at the third digit. The caret test keeps the focus in place when a
    // digit is put in further left.
    const bool full = part->text().size() == kPartDigits;
    if (full && part->cursorPosition() == kPartDigits && index + 1 < kPartCount)
        EnterPart(index + 1, Caret::SelectAll);
}

void CIPAddressField::EnterPart(int index, Caret caret) {
    QLineEdit* part = Part(index);
    if (!part) return;
    // Focus first, then caret: taking the focus may itself change caret or selection.
    part->setFocus(Qt::OtherFocusReason);
    switch (caret) {
        case Caret::Start:
            part->setCursorPosition(0);
            break;
        case Caret::End:
            part->setCursorPosition(static_cast<int>(part->text().size()));
            break;
        case Caret::SelectAll:
            part->selectAll();
            break;
    }
}

void CIPAddressField::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    LayOutParts();
}

void CIPAddressField::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::FontChange) LayOutParts();
}

void CIPAddressField::LayOutParts() {
    const QRect area = contentsRect();
    const int dotWidth = fontMetrics().horizontalAdvance(QLatin1Char('.')) + 2 * kDotPadding;
    // With 101 pixels and dots 8 wide, 77 are left: three parts get 19 and the last 20. In a field
    // narrower than its dots the parts shrink to 0, not below.
    const int partsWidth = qMax(0, area.width() - (kPartCount - 1) * dotWidth);
    int x = area.left();
    for (int i = 0; i < kPartCount; ++i) {
        // The last part takes what the division leaves over.
        const int width =
            i + 1 < kPartCount ? partsWidth / kPartCount : area.left() + area.width() - x;
        if (m_parts[i]) m_parts[i]->setGeometry(x, area.top(), qMax(0, width), area.height());
        x += width;
        if (i + 1 < kPartCount && m_dots[i]) {
            m_dots[i]->setGeometry(x, area.top(), dotWidth, area.height());
            x += dotWidth;
        }
    }
}

}  // namespace tavrik

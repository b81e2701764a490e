#include "tavrik/controller/action_area_impl.h"

#include "tavrik/controller/picture_file_reader.h"
#include "tavrik/model/action_event.h"
#include "tavrik/model/ui_controller.h"
#include "tavrik/resources/dialog_template.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <utility>

namespace tavrik {

namespace {

constexpr int kActionAreaTemplate = 105;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 28;
constexpr int kAlignLeft = 1;
constexpr int kAlignRight = 0;
// Help origin of the action area in the controller's ShowHelp.
constexpr int kHelpOrigin = -1;
// The logo is inset by this much from the area's top and bottom together.
constexpr int kLogoInset = 20;
constexpr int kLogoMargin = 10;
constexpr int kButtonSpacing = 10;
// Space between the caption or logo and the first left button (besides the spacing).
constexpr int kLogoGap = 13;
// A measured caption gets this much room beyond its text width.
constexpr int kCaptionPadding = 3;

// Hands the events of the area's window to the area.
class CWindowEventFilter : public QObject {
public:
    CWindowEventFilter(QWidget* window, std::function<bool(QEvent*)> handler)
        : QObject(window), m_handler(std::move(handler)) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        return watched == parent() && m_handler(event);
    }

private:
    std::function<bool(QEvent*)> m_handler;
};

// Lies under the buttons and paints the caption or logo; the mouse passes through it.
class CLogoCanvas : public QWidget {
public:
    CLogoCanvas(QWidget* parent, std::function<void(QPainter&)> paint)
        : QWidget(parent), m_paint(std::move(paint)) {
        setObjectName(QStringLiteral("actionAreaLogo"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        m_paint(painter);
    }

private:
    std::function<void(QPainter&)> m_paint;
};

// The largest pixel size whose line height still fits `height`, so that the whole
// caption, descenders included, stays inside the logo rectangle.
void FitFontToHeight(QFont& font, int height) {
    int pixelSize = height;
    font.setPixelSize(pixelSize);
    while (pixelSize > 1 && QFontMetrics(font).height() > height) font.setPixelSize(--pixelSize);
}

// The image with every pixel of `colour` see-through, so that scaling blends the edges
// instead of turning them into colours that no longer match.
QImage WithTransparentColour(const QImage& source, const QColor& colour) {
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = colour.rgb() & RGB_MASK;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & RGB_MASK) == key) line[x] = 0;
    }
    return image;
}

}  // namespace

CActionArea::CActionArea() = default;

CActionArea::~CActionArea() {
    // The buttons and the canvas call back into this object: they must not outlive it.
    m_buttons.clear();
    delete m_window.data();
}

QWidget* CActionArea::Create(QWidget* parent) {
    if (m_window) return m_window;
    m_window = CreateDialogFromTemplate(kActionAreaTemplate, parent);
    if (!m_window) return nullptr;
    m_canvas = new CLogoCanvas(m_window, [this](QPainter& painter) { Paint(painter); });
    m_canvas->setGeometry(m_window->rect());
    m_canvas->lower();
    m_window->installEventFilter(
        new CWindowEventFilter(m_window, [this](QEvent* event) { return OnWindowEvent(event); }));
    QObject::connect(m_window, &QObject::destroyed, m_window, [this]() { m_buttons.clear(); });
    m_window->show();
    m_areaHeight = m_window->height();
    m_logoHeight = std::max(0, m_areaHeight - kLogoInset);
    return m_window;
}

QWidget* CActionArea::GetWindow() const {
    return m_window;
}

void CActionArea::SetController(IUIController* controller) {
    m_controller = controller;
}

int CActionArea::GetHeight() const {
    return m_areaHeight;
}

void CActionArea::UpdateUI(int, const QString&) {}

void CActionArea::EnableButton(int actionId, bool enable) {
    ButtonRecord* record = FindButton(actionId);
    if (record && record->button) record->button->setEnabled(enable);
}

void CActionArea::EnableAllButtons(bool enable) {
    for (ButtonRecord& record : m_buttons)
        if (record.button) record.button->setEnabled(enable);
}

bool CActionArea::AddButtonAt(int actionId, const QString& text, int alignment, const QRect& rect) {
    if (FindButton(actionId) || !m_window) return false;
    auto* button = new QPushButton(text, m_window);
    button->setObjectName(QStringLiteral("action%1").arg(actionId));
    button->setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoDefault(false);
    button->setGeometry(rect);
    QObject::connect(button, &QPushButton::clicked, button,
                     [this, button]() { OnButtonClicked(button); });
    button->show();
    m_buttons.push_back(ButtonRecord{button, actionId, alignment});
    Layout();
    return true;
}

bool CActionArea::AddButton(int actionId, const QString& text, int alignment) {
    return AddButtonAt(actionId, text, alignment, QRect(0, 0, kButtonWidth, kButtonHeight));
}

bool CActionArea::RemoveButton(int actionId) {
    const auto it =
        std::find_if(m_buttons.begin(), m_buttons.end(),
                     [actionId](const ButtonRecord& r) { return r.actionId == actionId; });
    if (it == m_buttons.end()) return false;
    delete it->button.data();
    m_buttons.erase(it);
    Layout();
    return true;
}

bool CActionArea::SetLogoFromFile(const QString& path) {
    const QImage source = CPictureFileReader::Read(path);
    if (source.isNull()) return false;
    m_transparentColour = source.pixelColor(0, 0);
    QImage logo = WithTransparentColour(source, m_transparentColour);
    if (logo.height() > m_logoHeight) {
        // Both sides divided by height / logo height, truncated; kept exact in integers.
        const int width = static_cast<int>(qint64(logo.width()) * m_logoHeight / logo.height());
        logo =
            width > 0 && m_logoHeight > 0
                ? logo.scaled(width, m_logoHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                : QImage();
    }
    m_logo = logo;
    m_logoRect.setSize(m_logo.size());
    m_logoMode = kLogoBitmap;
    Layout();
    Repaint();
    return true;
}

bool CActionArea::SetCaption(const QString& text, const QFont& font, const QColor& colour) {
    m_captionText = text;
    m_captionFont = font;
    m_captionColour = colour;
    // A zero width makes the next layout measure the text.
    m_logoRect.setSize(QSize(0, 0));
    m_logoMode = kLogoCaption;
    Layout();
    Repaint();
    return true;
}

void CActionArea::RemoveAllButtons() {
    for (ButtonRecord& record : m_buttons) delete record.button.data();
    m_buttons.clear();
}

bool CActionArea::SetButtonText(const QString& text, int actionId) {
    ButtonRecord* record = FindButton(actionId);
    if (!record || !record->button) return false;
    record->button->setText(text);
    return true;
}

void CActionArea::SetVisible(bool visible) {
    m_visible = visible;
}

bool CActionArea::IsVisible() {
    return m_visible;
}

QRect CActionArea::GetLogoRect() const {
    return m_logoRect;
}

int CActionArea::GetLogoHeight() const {
    return m_logoHeight;
}

CActionArea::ButtonRecord* CActionArea::FindButton(int actionId) {
    for (ButtonRecord& record : m_buttons)
        if (record.actionId == actionId) return &record;
    return nullptr;
}

void CActionArea::Layout() {
    if (!m_window || m_areaHeight == 0 || m_buttons.empty()) return;
    if (m_logoMode == kLogoCaption && m_logoRect.width() == 0) MeasureCaption();
    const int offset = m_logoRect.width() > 0 ? m_logoRect.width() + kLogoGap : 0;
    m_logoRect.moveTo(kLogoMargin, kLogoMargin);

    const QSize client = m_window->size();
    const int y = client.height() / 2 - kButtonHeight / 2;
    int x = offset;
    for (const ButtonRecord& record : m_buttons) {
        if (record.alignment != kAlignLeft || !record.button) continue;
        x += kButtonSpacing;
        record.button->move(x, y);
        x += record.button->width();
    }
    // From the last: the button added last is the rightmost.
    x = client.width();
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it) {
        if (it->alignment != kAlignRight || !it->button) continue;
        x -= it->button->width() + kButtonSpacing;
        it->button->move(x, y);
    }
    Repaint();
}

void CActionArea::MeasureCaption() {
    // Nothing of a caption fits an area too low for a logo, so it takes no room either.
    if (m_captionText.isEmpty() || m_logoHeight <= 0) {
        m_logoRect.setSize(QSize(0, m_logoHeight));
        return;
    }
    FitFontToHeight(m_captionFont, m_logoHeight);
    const int width = QFontMetrics(m_captionFont).horizontalAdvance(m_captionText);
    m_logoRect.setSize(QSize(width + kCaptionPadding, m_logoHeight));
}

void CActionArea::Repaint() {
    if (m_canvas) m_canvas->update();
}

void CActionArea::Paint(QPainter& painter) {
    if (m_logoMode == kLogoBitmap && !m_logo.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(m_logoRect, m_logo);
    } else if (m_logoMode == kLogoCaption && !m_captionText.isEmpty()) {
        // Plain drawing: an ampersand is shown as it is, never as a mnemonic.
        painter.setClipRect(m_logoRect);
        painter.setFont(m_captionFont);
        painter.setPen(m_captionColour);
        painter.drawText(m_logoRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                         m_captionText);
    }
}

bool CActionArea::OnWindowEvent(QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize:
            if (m_canvas) m_canvas->setGeometry(m_window->rect());
            Layout();
            return false;
        case QEvent::KeyPress:
            // F1 on a button arrives here too: buttons leave it to their parent.
            if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1 || !m_controller) return false;
            m_controller->ShowHelp(kHelpOrigin, 0);
            event->accept();
            return true;
        default:
            return false;
    }
}

void CActionArea::OnButtonClicked(QPushButton* button) {
    const auto it = std::find_if(m_buttons.begin(), m_buttons.end(),
                                 [button](const ButtonRecord& r) { return r.button == button; });
    if (it == m_buttons.end() || !m_controller) return;
    CActionEventImpl event(it->actionId);
    m_controller->FireEvent(event);
}

}  // namespace tavrik

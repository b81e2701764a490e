#include "tavrik/controller/identification_area_impl.h"

#include "tavrik/controller/picture_file_reader.h"
#include "tavrik/resources/dialog_template.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QWidget>

#include <algorithm>
#include <functional>

namespace tavrik {

namespace {

constexpr int kTemplateId = 107;
constexpr int kFirstLineId = 108;
constexpr int kSecondLineId = 110;
constexpr int kThirdLineId = 109;
constexpr int kTextItemIds[] = {kFirstLineId, kSecondLineId, kThirdLineId};

// Room kept above and below a picture inside the area.
constexpr int kImageMargin = 20;
constexpr int kPictureOffset = 10;
constexpr int kLineGap = 4;

// The area lays itself out again whenever its window changes size.
class ResizeWatcher : public QObject {
public:
    ResizeWatcher(QWidget* watched, std::function<void()> onResize)
        : QObject(watched), m_onResize(std::move(onResize)) {
        watched->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Resize && m_onResize) m_onResize();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onResize;
};

}  // namespace

CIdentificationArea::CIdentificationArea() = default;

CIdentificationArea::~CIdentificationArea() {
    // The window may outlive us inside its parent; it must not call back into a dead area.
    delete m_resizeWatcher.data();
}

QWidget* CIdentificationArea::Create(QWidget* parent) {
    if (m_window) return m_window;
    QWidget* window = CreateDialogFromTemplate(kTemplateId, parent);
    if (!window) return nullptr;
    m_window = window;

    // A picture is hidden, from the eye and from a screen reader, while it shows nothing.
    auto makePicture = [window](const char* name) {
        auto* picture = new QLabel(window);
        picture->setObjectName(QLatin1String(name));
        picture->resize(0, 0);
        picture->hide();
        return picture;
    };
    m_leftPicture = makePicture("leftPicture");
    m_rightPicture = makePicture("rightPicture");

    // Device names and descriptions come from the DTM; an "&" in them is a character.
    for (int id : kTextItemIds)
        if (QLabel* label = TextItem(id)) label->setTextFormat(Qt::PlainText);

    m_areaHeight = window->height();
    m_maxImageHeight = m_areaHeight - kImageMargin;

    QPalette palette = window->palette();
    palette.setColor(QPalette::Window, Qt::white);
    window->setPalette(palette);
    window->setAutoFillBackground(true);

    m_resizeWatcher = new ResizeWatcher(window, [this] { Layout(); });
    Layout();
    if (parent) window->show();
    return window;
}

QWidget* CIdentificationArea::GetWindow() const {
    return m_window;
}

int CIdentificationArea::GetHeight() const {
    return m_areaHeight;
}

void CIdentificationArea::UpdateUI(int, const QString&) {}

void CIdentificationArea::SetFirstLine(const QString& text) {
    SetLine(kFirstLineId, text);
}

void CIdentificationArea::SetSecondLine(const QString& text) {
    SetLine(kSecondLineId, text);
}

void CIdentificationArea::SetThirdLine(const QString& text) {
    SetLine(kThirdLineId, text);
}

void CIdentificationArea::SetLeftImage(const QImage& image) {
    SetImage(Side::Left, image);
}

void CIdentificationArea::SetLeftImageFromResource(quint16 resourceId) {
    // Our own resources hold no such images; an id that finds none has no effect.
    SetImageFromFile(Side::Left, QLatin1String(kImageResourceRoot) + QString::number(resourceId),
                     false);
}

void CIdentificationArea::SetLeftImageFromFile(const QString& path) {
    SetImageFromFile(Side::Left, path, true);
}

void CIdentificationArea::SetRightImage(const QImage& image) {
    SetImage(Side::Right, image);
}

void CIdentificationArea::SetRightImageFromResource(quint16 resourceId) {
    // Our own resources hold no such images; an id that finds none has no effect.
    SetImageFromFile(Side::Right, QLatin1String(kImageResourceRoot) + QString::number(resourceId),
                     false);
}

void CIdentificationArea::SetRightImageFromFile(const QString& path) {
    SetImageFromFile(Side::Right, path, true);
}

QSize CIdentificationArea::FitImageSize(const QSize& size, int maxHeight) {
    if (size.isEmpty()) return QSize();
    if (size.height() <= maxHeight) return size;
    if (maxHeight <= 0) return QSize();
    // Shrinking by f = height / maxHeight gives exactly maxHeight and width * maxHeight /
    // height; integer arithmetic keeps a whole-number result from rounding down to one less.
    const qint64 width = qint64(size.width()) * maxHeight / size.height();
    if (width <= 0) return QSize();
    return QSize(int(width), maxHeight);
}

QLabel* CIdentificationArea::TextItem(int id) const {
    if (!m_window) return nullptr;
    return m_window->findChild<QLabel*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

QString CIdentificationArea::PictureName(Side side) {
    return side == Side::Left
               ? QCoreApplication::translate("CIdentificationArea", "Device picture")
               : QCoreApplication::translate("CIdentificationArea", "Manufacturer logo");
}

QLabel* CIdentificationArea::Picture(Side side) const {
    return side == Side::Left ? m_leftPicture.data() : m_rightPicture.data();
}

void CIdentificationArea::SetLine(int id, const QString& text) {
    if (QLabel* label = TextItem(id)) label->setText(text);
}

void CIdentificationArea::SetImage(Side side, const QImage& image) {
    if (image.isNull() || !m_window) return;
    const QSize fitted = FitImageSize(image.size(), m_maxImageHeight);
    if (fitted.isEmpty()) return;
    // A copy of our own: the caller keeps and may change or drop its image.
    QImage copy = fitted == image.size()
                      ? image.copy()
                      : image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ShowImage(side, copy);
}

void CIdentificationArea::SetImageFromFile(Side side, const QString& path, bool clearOnFailure) {
    if (!m_window) return;
    // The path is used as given: the DTM's own value, relative to the working folder if
    // it is relative at all.
    const QImage decoded = CPictureFileReader::Read(path);
    const QSize fitted =
        decoded.isNull() ? QSize() : FitImageSize(decoded.size(), m_maxImageHeight);
    if (fitted.isEmpty()) {
        // The picture then shows nothing rather than an image from before.
        if (clearOnFailure)
            ShowImage(side, QImage());
        else
            Layout();
        return;
    }
    if (fitted == decoded.size()) {
        ShowImage(side, decoded);
        return;
    }
    QImage scaled(fitted, QImage::Format_ARGB32);
    scaled.fill(Qt::transparent);
    {
        QPainter painter(&scaled);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(QRect(QPoint(0, 0), fitted), decoded);
    }
    ShowImage(side, scaled);
}

void CIdentificationArea::ShowImage(Side side, const QImage& fitted) {
    (side == Side::Left ? m_leftImage : m_rightImage) = fitted;
    if (QLabel* picture = Picture(side)) {
        if (fitted.isNull())
            picture->clear();
        else
            picture->setPixmap(QPixmap::fromImage(fitted));
        picture->resize(fitted.isNull() ? QSize(0, 0) : fitted.size());
        picture->setAccessibleName(fitted.isNull() ? QString() : PictureName(side));
        picture->setVisible(!fitted.isNull());
    }
    Layout();
}

void CIdentificationArea::Layout() {
    if (!m_window) return;
    QLabel* left = m_leftPicture;
    QLabel* right = m_rightPicture;
    const int width = m_window->width();
    const int leftWidth = left ? left->width() : 0;
    const int rightWidth = right ? right->width() : 0;

    if (right) right->move(width - rightWidth - kPictureOffset, kPictureOffset);
    if (left) left->move(kPictureOffset, kPictureOffset);

    QLabel* first = TextItem(kFirstLineId);
    const int lineHeight = first ? first->height() : 0;
    const int x = leftWidth + 2 * kPictureOffset;
    const int textWidth = std::max(0, width - 4 * kPictureOffset - leftWidth - rightWidth);
    const int tops[] = {kPictureOffset, lineHeight + kPictureOffset + kLineGap,
                        2 * lineHeight + kPictureOffset + 2 * kLineGap};
    for (int line = 0; line < 3; ++line)
        if (QLabel* label = TextItem(kTextItemIds[line]))
            label->setGeometry(x, tops[line], textWidth, lineHeight);
}

}  // namespace tavrik

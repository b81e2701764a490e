/*
 * Builds a Qt toolbar of icon buttons and turns each click into an event for the controller. A
 * button can start from an icon, a built-in bitmap or a file; all three ways end in AddButton,
 * which ties a QAction to a record holding the command id and the positions of its image and
 * tooltip in two lists. Clicks find that record again by action, while tooltip requests, enabling
 * and removal find it by command id. Create has to come first: without a toolbar the adding
 * methods return without doing anything.
 */
#include "tavrik/controller/toolbar_area_impl.h"

#include "tavrik/controller/picture_file_reader.h"
#include "tavrik/controller/text_resource.h"
#include "tavrik/controller/tooltip_relay.h"
#include "tavrik/model/action_event.h"
#include "tavrik/model/ui_controller.h"

#include <QAction>
#include <QHelpEvent>
#include <QImage>
#include <QPixmap>
#include <QToolBar>
#include <QToolTip>

#include <algorithm>
#include <functional>
#include <utility>

namespace tavrik {

namespace {

// Bitmaps of another size are stretched to this without keeping their proportions. Create uses the
// same size for the toolbar's icons and for the button it measures.
const QSize kImageSize(16, 15);
// Text 27 when there is no text resource to ask.
const char kDisabledTooltipFallback[] = "This button is currently disabled!";

enum ButtonType { kTypeCheckedCheck = 0, kTypeCheck = 1, kTypePush = 2 };

// Answers the tooltip requests of one tool button through the area, so that a disabled
// button can say why it does nothing.
class CTooltipFilter : public QObject {
public:
    // The button becomes the filter's parent, so the filter is deleted with it and eventFilter can
    // recognise the button through parent().
    CTooltipFilter(QWidget* button, std::function<bool(QString*)> tooltip)
        : QObject(button), m_tooltip(std::move(tooltip)) {}

    // Returning true ends a tooltip request here, so the widget's own tooltip handling does not
    // run after it; every other event gets false and goes on to the button.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != parent() || event->type() != QEvent::ToolTip) return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        QString text;
        if (m_tooltip(&text) && !text.isEmpty())
            QToolTip::showText(help->globalPos(), PlainToolTip(text),
                               static_cast<QWidget*>(parent()));
        else
            QToolTip::hideText();
        return true;
    }

private:
    // Asked again at each request instead of keeping a text, so the answer follows the button's
    // enabled state at that moment.
    std::function<bool(QString*)> m_tooltip;
};

// Black is the transparent colour of toolbar bitmaps.
QIcon ToolbarIcon(const QImage& bitmap) {
    QImage image = bitmap.size() == kImageSize
                       ? bitmap
                       : bitmap.scaled(kImageSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The loop reads each pixel as a 32-bit QRgb and clears its alpha, so the image needs four
    // bytes a pixel and an alpha channel by now.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        // The mask leaves alpha out of the comparison: 0xFF000000 is black and becomes 0, fully
        // transparent, while 0xFF000001 stays as it is.
        for (int x = 0; x < image.width(); ++x)
            if ((line[x] & RGB_MASK) == 0) line[x] = 0;
    }
    return QIcon(QPixmap::fromImage(image));
}

// A text of 255 characters comes back whole; one of 256 becomes its first 255 plus the three dots,
// 258 in all.
QString CutTooltip(const QString& text) {
    if (text.size() <= CToolbarArea::kMaxTooltipLength) return text;
    return text.left(CToolbarArea::kMaxTooltipLength) + QStringLiteral("...");
}

}  // namespace

CToolbarArea::CToolbarArea() = default;

CToolbarArea::~CToolbarArea() {
    // The actions and tooltip filters call back into this object: they must not outlive it.
    m_buttons.clear();
    // The QPointer is null when a Qt parent has deleted the toolbar already, and deleting null
    // does nothing. The actions are children of the toolbar and go with it.
    delete m_toolbar.data();
}

QString CToolbarArea::ResourceBitmapPath(quint16 bitmapResourceId) {
    return QStringLiteral(":/tavrik/bitmaps/%1").arg(bitmapResourceId);
}

// A second call returns the existing toolbar and ignores its argument.
QWidget* CToolbarArea::Create(QWidget* parent) {
    if (m_toolbar) return m_toolbar;
    m_toolbar = new QToolBar(parent);
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setIconSize(kImageSize);
    m_toolbar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // An empty toolbar is lower than one with buttons; the frame needs the height it will
    // have, so measure it with one button of the image size in it.
    QPixmap probeImage(kImageSize);
    probeImage.fill(Qt::transparent);
    QAction* probe = m_toolbar->addAction(QIcon(probeImage), QString());
    // The height has to be read while the probe button is still in the toolbar.
    m_height = m_toolbar->sizeHint().height();
    // Taking the action out of the toolbar does not delete it, hence the separate delete.
    m_toolbar->removeAction(probe);
    delete probe;
    m_toolbar->show();
    return m_toolbar;
}

QWidget* CToolbarArea::GetWindow() const {
    return m_toolbar;
}

// While this is null, clicks are dropped in OnTriggered.
void CToolbarArea::SetController(IUIController* controller) {
    m_controller = controller;
}

void CToolbarArea::SetTextResource(ITextResource* textResource) {
    m_textResource = textResource;
}

// Zero until Create has measured the toolbar; buttons added later do not change it.
int CToolbarArea::GetHeight() const {
    return m_height;
}

void CToolbarArea::UpdateUI(int, const QString&) {}

// The icon is used as it is, without the scaling and the transparent black that bitmaps get from
// ToolbarIcon.
void CToolbarArea::AddIconButton(int commandId, const QIcon& icon, int type,
                                 const QString& tooltip) {
    if (!m_toolbar || icon.isNull()) return;
    m_images.append(icon);
    AddButton(commandId, static_cast<int>(m_images.size()) - 1, type, tooltip);
}

// A resource that does not exist gives a null image, which AddBitmapButton drops, so no button
// appears.
void CToolbarArea::AddResourceButton(int commandId, quint16 bitmapResourceId, int type,
                                     const QString& tooltip) {
    AddBitmapButton(commandId, QImage(ResourceBitmapPath(bitmapResourceId)), type, tooltip);
}

void CToolbarArea::AddFileButton(int commandId, const QString& bitmapPath, int type,
                                 const QString& tooltip) {
    AddBitmapButton(commandId, CPictureFileReader::Read(bitmapPath), type, tooltip);
}

// The image and the tooltip stay in their lists: taking them out would shift the positions that
// the other buttons hold.
void CToolbarArea::RemoveButton(int commandId) {
    const auto it = std::find_if(m_buttons.begin(), m_buttons.end(),
                                 [commandId](const auto& b) { return b.commandId == commandId; });
    if (it == m_buttons.end()) return;
    // Copied out first, because erase makes the iterator invalid.
    QAction* action = it->action;
    m_buttons.erase(it);
    if (!action) return;
    if (m_toolbar) {
        // The toolbar deletes the button later; until then nothing may find it by name.
        if (QWidget* widget = m_toolbar->widgetForAction(action)) widget->setObjectName(QString());
        m_toolbar->removeAction(action);
    }
    delete action;
}

void CToolbarArea::EnableButton(int commandId, bool enable) {
    const ToolButton* button = FindButton(commandId);
    if (!button || !button->action) return;
    button->action->setEnabled(enable);
    // A disabled button says why it does nothing, to a screen reader too.
    QString text;
    // The description is asked for after the state has changed, so a disabled button gets the
    // disabled text and an enabled one its own tooltip.
    if (QWidget* widget = m_toolbar ? m_toolbar->widgetForAction(button->action) : nullptr)
        widget->setAccessibleDescription(GetTooltipText(commandId, &text) ? text : QString());
}

void CToolbarArea::AddSeparator() {
    if (m_toolbar) m_toolbar->addSeparator();
}

// Being disabled wins over the button's own tooltip. An enabled button with an empty tooltip still
// gives true, and CTooltipFilter then shows nothing.
bool CToolbarArea::GetTooltipText(int commandId, QString* text) {
    const ToolButton* button = FindButton(commandId);
    if (!text || !button || !button->action) return false;
    if (!button->action->isEnabled()) {
        *text = m_textResource ? m_textResource->GetUiText(kDisabledTooltipText)
                               : QString::fromLatin1(kDisabledTooltipFallback);
        return true;
    }
    if (button->textIndex < 0 || button->textIndex >= m_tooltips.size()) return false;
    *text = m_tooltips.at(button->textIndex);
    return true;
}

// Keeps the flag without showing or hiding the toolbar widget.
void CToolbarArea::SetVisible(bool visible) {
    m_visible = visible;
}

bool CToolbarArea::IsVisible() {
    return m_visible;
}

void CToolbarArea::AddBitmapButton(int commandId, const QImage& bitmap, int type,
                                   const QString& tooltip) {
    if (!m_toolbar || bitmap.isNull()) return;
    m_images.append(ToolbarIcon(bitmap));
    AddButton(commandId, static_cast<int>(m_images.size()) - 1, type, tooltip);
}

void CToolbarArea::AddButton(int commandId, int imageIndex, int type, const QString& tooltip) {
    if (!m_toolbar || imageIndex < 0 || imageIndex >= m_images.size()) return;
    // Appended even when empty, so that the last position in the list belongs to this button.
    m_tooltips.append(CutTooltip(tooltip));

    auto* action = new QAction(m_images.at(imageIndex), QString(), m_toolbar);
    action->setCheckable(type == kTypeCheckedCheck || type == kTypeCheck);
    // Sets the starting state without sending a command: setChecked emits toggled, and the
    // connection below listens to triggered.
    action->setChecked(type == kTypeCheckedCheck);
    action->setEnabled(type == kTypeCheckedCheck || type == kTypeCheck || type == kTypePush);
    QObject::connect(action, &QAction::triggered, action,
                     [this, action](bool checked) { OnTriggered(action, checked); });
    // The toolbar makes the tool button here; before this call widgetForAction would find none.
    m_toolbar->addAction(action);
    m_buttons.push_back(
        ToolButton{commandId, imageIndex, static_cast<int>(m_tooltips.size()) - 1, action});

    if (QWidget* widget = m_toolbar->widgetForAction(action)) {
        widget->setObjectName(QStringLiteral("tool%1").arg(commandId));
        // The filter keeps the command id, not a pointer to the record, because the vector may
        // move its records when it grows.
        widget->installEventFilter(new CTooltipFilter(
            widget, [this, commandId](QString* text) { return GetTooltipText(commandId, text); }));
        // The button shows only its icon: its own words name it, whatever its state.
        widget->setAccessibleName(m_tooltips.last());
        QString text;
        widget->setAccessibleDescription(GetTooltipText(commandId, &text) ? text : QString());
    }
}

// The pointer leads into the vector, so it holds only until a button is added or removed. With
// duplicate ids the button added first is found.
const CToolbarArea::ToolButton* CToolbarArea::FindButton(int commandId) const {
    for (const ToolButton& button : m_buttons)
        if (button.commandId == commandId) return &button;
    return nullptr;
}

// Searches by action, so a click reports the record of the button clicked even when two share a
// command id.
void CToolbarArea::OnTriggered(QAction* action, bool checked) {
    if (!m_controller) return;
    const auto it = std::find_if(m_buttons.begin(), m_buttons.end(),
                                 [action](const ToolButton& b) { return b.action == action; });
    if (it == m_buttons.end()) return;
    // The check has already toggled when the command arrives.
    const int checkState = !action->isCheckable() ? CActionEvent::kCheckStateNotCheckable
                           : checked              ? CActionEvent::kCheckStateChecked
                                                  : CActionEvent::kCheckStateUnchecked;
    CActionEventImpl event(it->commandId, checkState);
    m_controller->FireEvent(event);
}

}  // namespace tavrik

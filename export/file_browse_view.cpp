#include "export/file_browse_view.h"

#include "tavrik/common/string_utils.h"
#include "tavrik/controller/action_area.h"
#include "tavrik/controller/text_resource.h"
#include "tavrik/controller/tooltip_relay.h"
#include "export/file_list.h"
#include "export/folder_combo.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QIconEngine>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QKeySequence>
#include <QStyle>
#include <QStyleOption>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <tuple>
#include <utility>

namespace tavrik {

namespace {

constexpr int kIconSize = 16;
constexpr int kOkButton = 3;

const QString kEdsTag = QStringLiteral("eds");
const QString kDcfTag = QStringLiteral("dcf");

struct AnchoredItem {
    int id;
    unsigned anchors;
};

constexpr unsigned kLeft = CFileBrowseLayout::kAnchorLeft;
constexpr unsigned kRight = CFileBrowseLayout::kAnchorRight;
constexpr unsigned kTop = CFileBrowseLayout::kAnchorTop;
constexpr unsigned kBottom = CFileBrowseLayout::kAnchorBottom;

// The file list grows with the view; the file name row and the format row stay at the
// bottom and stretch; everything above the list stays where the template put it.
constexpr AnchoredItem kAnchoredItems[] = {
    {205, kLeft | kRight | kTop | kBottom}, {206, kLeft | kBottom},
    {207, kLeft | kRight | kBottom},        {209, kLeft | kBottom},
    {210, kLeft | kRight | kBottom},
};

struct CaptionItem {
    int id;
    const char* key;
};

constexpr CaptionItem kCaptions[] = {
    {202, "CAPTION_SEARCH_IN"},
    {206, "CAPTION_FILE_NAME"},
    {209, "CAPTION_EXPORT_FORMAT"},
};

// A caption as it is read out: the mnemonic mark dropped, "&&" a single '&'.
QString WithoutMnemonic(const QString& caption) {
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && ++i == caption.size()) break;
        text.append(caption.at(i));
    }
    return text;
}

// The folder shape both toolbar images share, with room at the top right for a sign.
void PaintFolder(QPainter& painter) {
    const QColor outline(0x8a, 0x6a, 0x1c);
    painter.setPen(QPen(outline, 1));
    painter.setBrush(QColor(0xe8, 0xc1, 0x5a));
    QPainterPath tab;
    tab.moveTo(1.5, 4.5);
    tab.lineTo(1.5, 3.5);
    tab.lineTo(5.5, 3.5);
    tab.lineTo(6.5, 4.5);
    painter.drawPath(tab);
    painter.drawRect(QRectF(1.5, 4.5, 12, 9));
    painter.setBrush(QColor(0xf6, 0xd8, 0x82));
    painter.setPen(Qt::NoPen);
    painter.drawRect(QRectF(2, 6, 11, 1));
}

using PaintSign = void (*)(QPainter&);

// A toolbar image drawn for the size asked, in device pixels: sharp at every scale a screen
// has, where a 16 x 16 picture would be blown up. The drawing is made for 16 x 16 and scaled.
class CPaintedIconEngine : public QIconEngine {
public:
    explicit CPaintedIconEngine(PaintSign paintSign) : m_paintSign(paintSign) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatio() : 1.0;
        QPixmap image = pixmap(rect.size() * ratio, mode, state);
        image.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        if (size.isEmpty()) return QPixmap();
        QPixmap image(size);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(size.width() / double(kIconSize), size.height() / double(kIconSize));
            PaintFolder(painter);
            m_paintSign(painter);
        }
        if (mode != QIcon::Disabled && mode != QIcon::Selected) return image;
        // Greyed (or tinted) as the style does it for every other icon.
        QStyleOption option;
        option.palette = QApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, image, &option);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new CPaintedIconEngine(m_paintSign); }
    QString key() const override { return QStringLiteral("tavrik-painted"); }

private:
    PaintSign m_paintSign;
};

QIcon MakeIcon(PaintSign paintSign) {
    return QIcon(new CPaintedIconEngine(paintSign));
}

void PaintUpArrow(QPainter& painter) {
    const QColor arrow(0x1f, 0x6f, 0x2f);
    painter.setPen(QPen(arrow, 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(8, 12.5), QPointF(8, 7));
    painter.setPen(Qt::NoPen);
    painter.setBrush(arrow);
    painter.drawPolygon(QPolygonF({QPointF(4.5, 8), QPointF(8, 4), QPointF(11.5, 8)}));
}

void PaintStar(QPainter& painter) {
    QPolygonF star;
    const QPointF centre(11.5, 4.5);
    for (int point = 0; point < 10; ++point) {
        const double radius = point % 2 == 0 ? 4.2 : 1.8;
        const double angle = -std::numbers::pi / 2 + point * std::numbers::pi / 5;
        star << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
    }
    painter.setPen(QPen(QColor(0xb3, 0x4a, 0x00), 0.8));
    painter.setBrush(QColor(0xff, 0xd0, 0x20));
    painter.drawPolygon(star);
}

// The dots that count are those of the file name, not of the folders above it.
qsizetype ExtensionDot(const QString& name) {
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const qsizetype slash = name.lastIndexOf(QLatin1Char('/'));
    return dot > slash ? dot : -1;
}

}  // namespace

CFileBrowseView::CFileBrowseView(const ComPtr<IDtmUiServices>& services) {
    try {
        m_messages = QueryOptional<IDtmUiMessages>(services.Get());
    } catch (const std::exception&) {
        m_messages = nullptr;
    }
    try {
        m_fileExport = QueryOptional<IDtmFileExport>(services.Get());
    } catch (const std::exception&) {
        m_fileExport = nullptr;
    }
    for (const AnchoredItem& item : kAnchoredItems) m_layout.AddItem(item.id, item.anchors);
}

CFileBrowseView::~CFileBrowseView() = default;

QString CFileBrowseView::GetFullPath() {
    if (!m_fileName) return QString();
    const QString folder = m_fileList ? m_fileList->GetCurrentFolder() : QString();
    return ComposeFullPath(folder, m_fileName->text(), CurrentExtension());
}

bool CFileBrowseView::IsEdsFormat() {
    return m_formats.GetSelected().GetTag() == kEdsTag;
}

void CFileBrowseView::OnUserLevelChanged() {
    IUIController* controller = GetController();
    if (!controller) return;
    const bool allowed = controller->IsEditingAllowed();
    if (m_fileList) m_fileList->setEnabled(allowed);
    if (m_folderCombo) m_folderCombo->setEnabled(allowed);
    if (m_fileName) m_fileName->setEnabled(allowed);
    if (m_formatList) m_formatList->setEnabled(allowed);
    if (m_upperFolderAction) m_upperFolderAction->setEnabled(allowed);
    if (m_createFolderAction) m_createFolderAction->setEnabled(allowed);
    if (IActionArea* actionArea = controller->GetActionArea())
        actionArea->EnableButton(kOkButton, allowed);
}

void CFileBrowseView::Activate() {
    CApplicationViewBase::Activate();
    OnUserLevelChanged();
    if (std::exchange(m_activatedBefore, true) || !m_fileName) return;
    // The user starts where a file dialog starts: typing the name.
    QWidget* focus = m_fileName->window()->focusWidget();
    QWidget* window = GetWindow();
    if (!focus || !window || !window->isAncestorOf(focus)) m_fileName->setFocus(Qt::OtherFocusReason);
}

void CFileBrowseView::FocusRefusedField(RefusedPart part) {
    if (!m_fileName) return;
    const QString typed = m_fileName->text();
    bool inFolderBox = false;
    switch (part) {
        case RefusedPart::kPath:
            inFolderBox = !typed.contains(QStringLiteral("::"));
            break;
        case RefusedPart::kFolder:
            inFolderBox = !typed.contains(QLatin1Char('/'));
            break;
        case RefusedPart::kFileName:
            break;
    }
    QWidget* field = m_fileName;
    if (inFolderBox && m_folderCombo && m_folderCombo->isEnabled()) field = m_folderCombo;
    field->setFocus(Qt::OtherFocusReason);
}

QString CFileBrowseView::ComposeFullPath(const QString& folder, const QString& name,
                                         const QString& extension) {
    if (name.isEmpty()) return QString();
    QString path = name;
    if (ExtensionDot(path) < 0) path += QLatin1Char('.') + extension;
    if (path.startsWith(QLatin1Char('/'))) return path;
    if (folder.isEmpty()) return QStringLiteral("./") + path;
    if (folder.endsWith(QLatin1Char('/'))) return folder + path;
    return folder + QLatin1Char('/') + path;
}

QString CFileBrowseView::ReplaceExtension(const QString& name, const QString& extension) {
    if (name.isEmpty()) return name;
    const qsizetype dot = ExtensionDot(name);
    if (dot < 0) return name + QLatin1Char('.') + extension;
    return name.left(dot + 1) + extension;
}

void CFileBrowseView::OnInitDialog() {
    QWidget* window = GetWindow();
    if (!window) return;

    for (const CaptionItem& caption : kCaptions) {
        if (auto* label = qobject_cast<QLabel*>(FindItem(caption.id)))
            label->setText(Text(QString::fromLatin1(caption.key)));
    }

    m_fileName = qobject_cast<QLineEdit*>(FindItem(207));
    m_formatList = qobject_cast<QComboBox*>(FindItem(210));
    m_folderCombo = ReplaceItem<CFolderCombo>(203);
    m_fileList = ReplaceItem<CFileList>(205);
    if (!m_folderCombo || !m_fileList) return;
    // The replacements joined the focus chain last; the template's order is the user's.
    QWidget::setTabOrder(m_folderCombo, m_fileList);
    if (m_fileName) QWidget::setTabOrder(m_fileList, m_fileName);
    if (m_fileName && m_formatList) QWidget::setTabOrder(m_fileName, m_formatList);

    m_folderCombo->SetFileList(m_fileList);
    // The captions are this dialog's own: each one is its field's buddy, which names the field
    // after it for a screen reader and makes an '&' in it the field's mnemonic.
    for (const auto& [captionId, field] :
         {std::pair<int, QWidget*>{202, m_folderCombo}, {206, m_fileName}, {209, m_formatList}}) {
        auto* label = qobject_cast<QLabel*>(FindItem(captionId));
        if (!label || !field) continue;
        label->setBuddy(field);
        // A combo box is not named after its buddy. On X11 Qt names it after its current item
        // and gives the caption as the buddy's "labelled by" relation; elsewhere, and while
        // nothing is chosen, this name is read.
        if (qobject_cast<QComboBox*>(field))
            field->setAccessibleName(WithoutMnemonic(label->text()));
    }
    // The list has no caption and a view is not named after a buddy: it is named after the
    // folder it shows.
    QObject::connect(m_fileList, &CFileList::CurrentFolderChanged, &m_connections,
                     [this](const QString& folder) { m_fileList->setAccessibleName(folder); });
    m_fileList->setAccessibleName(m_fileList->GetCurrentFolder());
    QObject::connect(m_fileList, &CFileList::ItemChosen, &m_connections,
                     [this](const QString& name, bool isFolder) { OnItemChosen(name, isFolder); });
    // Moving onto a file with the keyboard names it, as a click does.
    QObject::connect(m_fileList, &CFileList::ItemHighlighted, &m_connections,
                     [this](const QString& name, bool isFolder) { OnItemChosen(name, isFolder); });
    if (m_fileName) {
        QObject::connect(m_fileName, &QLineEdit::returnPressed, &m_connections,
                         [this] { OnReturnInFileName(); });
    }
    // Return in the file name presses OK, which is shown and read out as the default button.
    if (QPushButton* ok = FindOkButton()) ok->setDefault(true);
    ShowDefaultFolder();

    CreateToolbar();
    m_fileList->SetEntersFoldersOnActivation(true);

    FillFormats();

    SetToolTip(m_fileName, Text(QStringLiteral("TIP_FILE_FULLNAME")));
    SetToolTip(m_formatList, Text(QStringLiteral("TIP_SELECT_FORMAT")));
    // The tooltips are markup; a screen reader gets the DTM's words.
    if (m_fileName) m_fileName->setAccessibleDescription(Text(QStringLiteral("TIP_FILE_FULLNAME")));
    if (m_formatList)
        m_formatList->setAccessibleDescription(Text(QStringLiteral("TIP_SELECT_FORMAT")));

    m_layout.Record(window);
}

QWidget* CFileBrowseView::FindItem(int itemId) const {
    QWidget* window = const_cast<CFileBrowseView*>(this)->GetWindow();
    if (!window) return nullptr;
    return window->findChild<QWidget*>(QString::number(itemId), Qt::FindDirectChildrenOnly);
}

// The template only reserves the place of a custom control; the widget takes over its
// geometry, font, focus policy and name, so the layout and the tests find it by its id.
template <class TWidget>
TWidget* CFileBrowseView::ReplaceItem(int itemId) {
    QWidget* placeholder = FindItem(itemId);
    if (!placeholder) return nullptr;
    auto* widget = new TWidget(placeholder->parentWidget());
    widget->setObjectName(placeholder->objectName());
    widget->setFont(placeholder->font());
    widget->setFocusPolicy(placeholder->focusPolicy());
    widget->setGeometry(placeholder->geometry());
    delete placeholder;
    widget->show();
    return widget;
}

QString CFileBrowseView::Text(const QString& key) const {
    ITextResource* textResource = GetTextResource();
    if (!textResource) return QString();
    try {
        return textResource->GetText(key);
    } catch (const std::exception&) {
        return QString();
    }
}

void CFileBrowseView::ShowDefaultFolder() {
    m_fileList->SetCurrentFolder(QString());
    if (!m_fileExport) return;
    QString path;
    try {
        if (FAILED(m_fileExport->GetDefaultPath(&path))) return;
    } catch (const std::exception&) {
        return;
    }
    // Only the folder is used; the suggested file name is not.
    const QString folder = FolderOf(path);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return;
    m_fileList->SetCurrentFolder(folder);
}

void CFileBrowseView::CreateToolbar() {
    QWidget* frame = FindItem(212);
    if (!frame) return;
    m_toolbar = new QToolBar(frame->parentWidget());
    m_toolbar->setObjectName(QStringLiteral("213"));
    m_toolbar->setIconSize(QSize(kIconSize, kIconSize));
    m_toolbar->setMovable(false);
    m_toolbar->setFloatable(false);
    m_toolbar->setContentsMargins(0, 0, 0, 0);
    // Tight, so that both buttons fit the placeholder's rectangle; the style draws the
    // buttons as a file dialog's, raised only under the mouse.
    if (QLayout* layout = m_toolbar->layout()) {
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
    }

    m_upperFolderAction = m_toolbar->addAction(MakeIcon(PaintUpArrow), QString());
    m_upperFolderAction->setToolTip(PlainToolTip(Text(QStringLiteral("TIP_UPPER_FOLDER"))));
    m_upperFolderAction->setData(kCommandUpperFolder);
    m_createFolderAction = m_toolbar->addAction(MakeIcon(PaintStar), QString());
    m_createFolderAction->setToolTip(PlainToolTip(Text(QStringLiteral("TIP_CREATE_FOLDER"))));
    m_createFolderAction->setData(kCommandCreateFolder);
    QWidget* const upper = m_toolbar->widgetForAction(m_upperFolderAction);
    QWidget* const create = m_toolbar->widgetForAction(m_createFolderAction);
    // The buttons show only a picture: the tooltip's words name and describe them. They are
    // keyboard stops, as a file dialog's are.
    for (const auto& [button, command, key] :
         {std::tuple<QWidget*, int, const char*>{upper, kCommandUpperFolder, "TIP_UPPER_FOLDER"},
          {create, kCommandCreateFolder, "TIP_CREATE_FOLDER"}}) {
        if (!button) continue;
        button->setObjectName(QStringLiteral("tool%1").arg(command));
        const QString tip = Text(QString::fromLatin1(key));
        button->setAccessibleName(tip);
        button->setAccessibleDescription(tip);
        button->setFocusPolicy(Qt::TabFocus);
    }

    QObject::connect(m_upperFolderAction, &QAction::triggered, &m_connections,
                     [this] { OnUpperFolder(); });
    QObject::connect(m_createFolderAction, &QAction::triggered, &m_connections,
                     [this] { OnCreateFolder(); });
    // Placed in the placeholder's rectangle, widened when the style's buttons need more
    // room than the template gave (otherwise the second button would go into an overflow).
    QRect rect = frame->geometry();
    rect.setWidth(std::max(rect.width(), m_toolbar->sizeHint().width()));
    rect.setHeight(std::max(rect.height(), m_toolbar->sizeHint().height()));
    m_toolbar->setGeometry(rect);
    // The template's frame only marks the place: its box would draw around the buttons.
    frame->hide();
    m_toolbar->raise();
    m_toolbar->show();

    // Tab goes from the folder box over the two buttons to the file list, and Alt+Up goes up
    // a folder from anywhere in the view.
    if (m_folderCombo && upper && create && m_fileList) {
        QWidget::setTabOrder(m_folderCombo, upper);
        QWidget::setTabOrder(upper, create);
        QWidget::setTabOrder(create, m_fileList);
    }
    m_upperFolderAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Up));
    m_upperFolderAction->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (QWidget* view = m_toolbar->parentWidget()) view->addAction(m_upperFolderAction);
}

void CFileBrowseView::FillFormats() {
    m_formats.Clear();
    m_formats.Add(CChoice(Text(QStringLiteral("FILTER_EDS_FORMAT")), kEdsTag));
    m_formats.Add(CChoice(Text(QStringLiteral("FILTER_DCF_FORMAT")), kDcfTag));
    if (!m_formatList) return;
    {
        const QSignalBlocker blocker(m_formatList);
        m_formatList->clear();
        for (int i = 0; i < m_formats.Count(); ++i)
            m_formatList->addItem(m_formats.GetAt(i).GetCaption());
        m_formatList->setCurrentIndex(0);
    }
    ApplyFormat();
    QObject::connect(m_formatList, &QComboBox::currentIndexChanged, &m_connections,
                     [this] { OnFormatSelectionChanged(); });
}

void CFileBrowseView::ApplyFormat() {
    if (m_formatList) m_formats.SetSelectedIndex(m_formatList->currentIndex());
    if (!m_fileList) return;
    // The list filters what it has read and watches its folder for changes, so a new
    // format needs no second read of a folder that may hold a hundred thousand entries.
    m_fileList->SetNameFilter(QStringLiteral("*.") + CurrentExtension());
}

QString CFileBrowseView::CurrentExtension() const {
    return m_formats.GetSelected().GetTag();
}

void CFileBrowseView::OnFormatSelectionChanged() {
    ApplyFormat();
    if (!m_fileName) return;
    const QString name = m_fileName->text();
    if (name.isEmpty()) return;
    m_fileName->setText(ReplaceExtension(name, CurrentExtension()));
}

void CFileBrowseView::OnItemChosen(const QString& name, bool isFolder) {
    // A folder is entered by the list itself (on activation); the typed name stays.
    if (isFolder || !m_fileName) return;
    m_fileName->setText(name);
}

void CFileBrowseView::OnUpperFolder() {
    if (m_folderCombo) m_folderCombo->UpOneFolder();
}

void CFileBrowseView::OnReturnInFileName() {
    QPushButton* ok = FindOkButton();
    if (!ok || !ok->isEnabled() || !ok->isVisibleTo(ok->window())) return;
    // Pressed as a dialog presses its default button: seen to go down, and clicked once the
    // key handler of the field has returned, since the export may close the dialog.
    ok->animateClick();
}

QPushButton* CFileBrowseView::FindOkButton() const {
    const QString name = QStringLiteral("action%1").arg(kOkButton);
    QWidget* window = const_cast<CFileBrowseView*>(this)->GetWindow();
    // From the view outwards, so that the nearest action area answers.
    for (QWidget* ancestor = window ? window->parentWidget() : nullptr; ancestor;
         ancestor = ancestor->parentWidget()) {
        if (auto* button = ancestor->findChild<QPushButton*>(name)) return button;
    }
    return nullptr;
}

void CFileBrowseView::OnCreateFolder() {
    IUIController* controller = GetController();
    if (controller && !controller->IsEditingAllowed()) return;
    if (!m_fileList || m_fileList->CreateFolder()) return;
    if (!m_messages) return;
    // Keep the interface alive even if the message loop inside the call closes the view.
    const ComPtr<IDtmUiMessages> messages = m_messages;
    try {
        messages->ShowMessage(0, Text(QStringLiteral("MESSAGE_TITLE_WARNING")),
                              Text(QStringLiteral("MESSAGE_FOLDER_NOT_CREATED")));
    } catch (const std::exception&) {
        // The DTM could not show it; there is nothing else to tell the user with.
    }
}

}  // namespace tavrik

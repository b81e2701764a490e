/*
 * Builds a bar of nine panes and turns numeric states into an icon, a text or a tooltip in the
 * matching pane. State names and the XML update end in the same numeric setters, which look up a
 * table row and write it through small pane helpers that also keep the screen reader's name in
 * step. Create has to come first: a pane setter called without a bar changes nothing and is not
 * remembered. Icons and numbered texts are fetched at the moment a state is set, so a source that
 * arrives later does not fill panes already written. Only the communication icon goes late, by a
 * timer that lives in the bar.
 */
#include "tavrik/controller/status_area_impl.h"

#include "tavrik/common/xml.h"
#include "tavrik/controller/accessible_roles.h"
#include "tavrik/controller/resource_library.h"
#include "tavrik/controller/text_resource.h"
#include "tavrik/controller/tooltip_relay.h"
#include "tavrik/model/value_conversion.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <algorithm>

namespace tavrik {

namespace {

// Pane widths in pixels; the last pane takes whatever the bar has left.
constexpr std::array<int, CStatusArea::kPaneCount - 1> kPaneWidths = {120, 24, 140, 24,
                                                                      24,  24, 24,  24};

// These index both m_panes and kPaneWidths. The eight fixed widths add up to 404 pixels and the
// eight gaps to 16, so the status text starts 420 pixels into the bar. No setter here fills index
// 7, which stays blank but keeps its 24 pixels.
constexpr int kConnectionPane = 0;
constexpr int kCommunicationPane = 1;
constexpr int kDataSourcePane = 2;
constexpr int kDataSetPane = 3;
constexpr int kModifiedPane = 4;
constexpr int kDirectModePane = 5;
constexpr int kDiagnosisPane = 6;
constexpr int kStatusTextPane = 8;

// GetIcon's pictures hold a single 16 x 16 pixmap, which QIcon does not scale up: a larger value
// here would only enlarge the label around it.
constexpr int kIconSize = 16;
constexpr unsigned int kCommunicatingIcon = 16;
constexpr unsigned int kCommunicatingText = 7;

enum class Caption { None, PaneText, ToolTip };

// What one numeric state puts into its pane: an icon (0 = none) and a numbered text.
struct PaneContent {
    int value;
    unsigned int iconId;
    // Unlike iconId, 0 is a real number here (the online text); whether a connection text is shown
    // is decided by the caption, not by this number.
    unsigned int textNumber;
    Caption caption;
};

// SetConnectionState falls back to the row with this value and uses it without a null check, so
// the table must keep that row.
constexpr int kOffline = 1;
constexpr PaneContent kConnectionStates[] = {
    {0, 5, 0, Caption::PaneText},  // online
    {1, 2, 1, Caption::PaneText},  // offline
    {2, 4, 0, Caption::None},      // going online
    {3, 3, 0, Caption::None},      // going offline
    {4, 1, 0, Caption::None},      // aborted
};

constexpr PaneContent kDataSources[] = {
    {1, 6, 8, Caption::PaneText},   // data set
    {2, 7, 9, Caption::PaneText},   // data set locked
    {3, 8, 10, Caption::PaneText},  // device
    {4, 9, 11, Caption::PaneText},  // device locked
};

// The fallback of SetDataSetState, used without a null check as well: its row must stay in the
// table.
constexpr int kDefaultDataSet = 0;
constexpr PaneContent kDataSetStates[] = {
    {0, 0, 6, Caption::ToolTip},   // default
    {1, 31, 3, Caption::ToolTip},  // valid modification
    {2, 30, 4, Caption::ToolTip},  // invalid modification
    {3, 0, 5, Caption::ToolTip},   // all data loaded
};

constexpr PaneContent kDiagnosisStates[] = {
    {1, 12, 13, Caption::ToolTip},  // failure
    {2, 13, 14, Caption::ToolTip},  // functional check
    {3, 35, 15, Caption::ToolTip},  // running outside its limits
    {4, 11, 16, Caption::ToolTip},  // maintenance required
    {5, 36, 17, Caption::ToolTip},  // OK
};

constexpr PaneContent kModified = {1, 37, 25, Caption::ToolTip};
constexpr PaneContent kDirectMode = {1, 15, 26, Caption::ToolTip};

// Matches on the value, not the position, because some tables start at 1. The pointer leads into a
// constant table and stays valid; null means that no row has the value, and the caller chooses
// between a fallback and an empty pane.
template <size_t N>
const PaneContent* FindContent(const PaneContent (&table)[N], int value) {
    for (const PaneContent& content : table)
        if (content.value == value) return &content;
    return nullptr;
}

struct StateName {
    const char* text;
    int value;
};

constexpr StateName kConnectionStateNames[] = {
    {"Online", 0}, {"GoingOnline", 2}, {"GoingOffline", 3}, {"Aborted", 4}};
constexpr StateName kDataSetStateNames[] = {
    {"default", 0}, {"validModified", 1}, {"invalidModified", 2}, {"allDataLoaded", 3}};

// The comparison is exact and case-sensitive: "GoingOnline" gives 2, while "goingonline" gives
// `otherwise`. "Offline" needs no row, since offline is what the connection caller passes as
// `otherwise`.
template <size_t N>
int MapStateName(const StateName (&table)[N], const QString& text, int otherwise) {
    for (const StateName& name : table)
        if (text == QLatin1String(name.text)) return name.value;
    return otherwise;
}

// What a pane reads to a screen reader: what it shows, in the words of its tooltip where it has
// one (the panes that show only an icon), else its text. A pane that shows neither, or only
// an icon the text resource has no words for, reads nothing and is hidden from the reader.
template <class TPane>
void NamePane(const TPane& pane) {
    SetReadOutName(pane.frame, pane.toolTip.isEmpty() ? pane.text->text() : pane.toolTip);
}

}  // namespace

CStatusArea::CStatusArea() = default;

// If the bar went first it took the timer along, the QPointer is null and the delete does nothing.
// The bar itself is not deleted here.
CStatusArea::~CStatusArea() {
    // The bar may outlive us inside its parent; its timer must not call back into a dead area.
    delete m_communicationTimer.data();
}

// A second call returns the existing bar and ignores `parent`. Once the bar has been destroyed the
// QPointer is null, so another call builds a new one with empty panes.
QWidget* CStatusArea::Create(QWidget* parent) {
    if (m_statusBar) return m_statusBar;

    auto* bar = new QWidget(parent);
    bar->setObjectName(QStringLiteral("statusBar"));
    MarkAsStatusBar(bar);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kPaneGap);

    for (int index = 0; index < kPaneCount; ++index) {
        auto* frame = new QFrame(bar);
        frame->setObjectName(QStringLiteral("pane%1").arg(kFirstPaneId + index));
        MarkAsReadOut(frame, QAccessible::StaticText);
        frame->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
        auto* paneLayout = new QHBoxLayout(frame);
        paneLayout->setContentsMargins(2, 0, 2, 0);
        paneLayout->setSpacing(2);

        auto* icon = new QLabel(frame);
        icon->setObjectName(QStringLiteral("icon"));
        icon->setFixedSize(kIconSize, kIconSize);
        // A hidden label takes no room in the layout, so a pane without an icon gives its whole
        // width to the text.
        icon->hide();
        auto* text = new QLabel(frame);
        text->setObjectName(QStringLiteral("text"));
        // QLabel would otherwise guess the format, and a status text containing markup would be
        // rendered instead of shown as written.
        text->setTextFormat(Qt::PlainText);
        paneLayout->addWidget(icon);
        paneLayout->addWidget(text, 1);

        if (index < kPaneCount - 1) {
            frame->setFixedWidth(kPaneWidths[index]);
            layout->addWidget(frame);
        } else {
            frame->setMinimumWidth(0);
            layout->addWidget(frame, 1);
        }
        m_panes[index] = Pane{frame, icon, text, 0, QString()};
    }

    // The taller of icon and text line decides: a font height of 19 gives 25 pixels, one of 14
    // gives 16 + 6 = 22.
    const int height = std::max(kIconSize, bar->fontMetrics().height()) + 6;
    bar->resize(bar->width(), height);
    m_height = height;

    auto* timer = new QTimer(bar);
    timer->setSingleShot(true);
    timer->setInterval(kCommunicationClearDelayMs);
    // With the timer as context the connection ends with it, but the lambda holds a bare `this`,
    // which is why the destructor has to delete the timer.
    QObject::connect(timer, &QTimer::timeout, timer, [this] { OnCommunicationTimer(); });
    m_communicationTimer = timer;

    m_statusBar = bar;
    // A child added to a parent that is already visible stays hidden until shown; without a
    // parent, show() would open the bar as a window of its own.
    if (parent) bar->show();
    return bar;
}

QWidget* CStatusArea::GetWindow() const {
    return m_statusBar;
}

// The pointer is kept but not owned, so the resource must outlive its use here or be replaced by
// null first. Panes already filled keep their old texts until their state is set again.
void CStatusArea::SetTextResource(ITextResource* textResource) {
    m_textResource = textResource;
}

void CStatusArea::SetConnectionStateText(const QString& text) {
    SetConnectionState(MapStateName(kConnectionStateNames, text, kOffline));
}

void CStatusArea::SetDataSetStateText(const QString& text) {
    SetDataSetState(MapStateName(kDataSetStateNames, text, kDefaultDataSet));
}

int CStatusArea::GetHeight() const {
    // A status bar keeps its own height whatever the frame last gave it, so the frame gets
    // the full height back once the window is large enough again.
    return m_statusBar ? m_height : 0;
}

void CStatusArea::Move(int x, int y, int width, int height, bool repaint) {
    if (!m_statusBar) return;
    m_statusBar->setGeometry(x, y, width, height);
    if (repaint) m_statusBar->update();
}

// The attributes are independent: one that reads as empty leaves its pane as it was. They are
// applied one by one, so when the last one raises, the panes set before it keep their new state.
void CStatusArea::UpdateUI(int kind, const QString& xml) {
    if (kind != 1) return;
    // A text that does not load leaves no document, and reading from none raises: the
    // controller turns that into a failed update.
    const auto document = LoadSharedXmlDocument(xml);

    const QString state = SelectValue(document.get(), QStringLiteral("//@state"), QString());
    if (!state.isEmpty()) SetConnectionStateText(state);

    const QString dataSetState =
        SelectValue(document.get(), QStringLiteral("//@dataSetState"), QString());
    if (!dataSetState.isEmpty()) SetDataSetStateText(dataSetState);

    const QString communicating =
        SelectValue(document.get(), QStringLiteral("//@isCommunicating"), QString());
    if (!communicating.isEmpty()) SetCommunicating(communicating == QLatin1String("1"));

    // Anything but the four boolean words raises here and ends the update on purpose.
    const QString modified =
        SelectValue(document.get(), QStringLiteral("//@modifiedInDevice"), QString());
    if (!modified.isEmpty()) SetModifiedInDevice(ParseBool(modified));
}

void CStatusArea::SetStatusText(const QString& text) {
    SetPaneText(kStatusTextPane, text);
}

// Clearing first matters because some states have no text: going from 0 to 2 would otherwise leave
// the online text beside the going-online icon. A value such as 9 has no row and shows icon 2 with
// text 1.
void CStatusArea::SetConnectionState(int state) {
    ClearPane(kConnectionPane);
    const PaneContent* content = FindContent(kConnectionStates, state);
    if (!content) content = FindContent(kConnectionStates, kOffline);
    SetPaneIcon(kConnectionPane, content->iconId);
    if (content->caption == Caption::PaneText)
        SetPaneText(kConnectionPane, UiText(content->textNumber));
}

// States 0 and 3 have no icon, so their pane looks empty and still explains itself by its tooltip.
void CStatusArea::SetDataSetState(int state) {
    ClearPane(kDataSetPane);
    const PaneContent* content = FindContent(kDataSetStates, state);
    if (!content) content = FindContent(kDataSetStates, kDefaultDataSet);
    SetPaneIcon(kDataSetPane, content->iconId);
    SetPaneToolTip(kDataSetPane, UiText(content->textNumber));
}

// There is no fallback row here: an unknown source, 0 for example, leaves the pane cleared.
void CStatusArea::SetDataSource(int source) {
    ClearPane(kDataSourcePane);
    const PaneContent* content = FindContent(kDataSources, source);
    if (!content) return;
    SetPaneIcon(kDataSourcePane, content->iconId);
    SetPaneText(kDataSourcePane, UiText(content->textNumber));
}

void CStatusArea::SetDiagnosisState(int state) {
    ClearPane(kDiagnosisPane);
    const PaneContent* content = FindContent(kDiagnosisStates, state);
    if (!content) return;
    SetPaneIcon(kDiagnosisPane, content->iconId);
    SetPaneToolTip(kDiagnosisPane, UiText(content->textNumber));
}

// With false the tooltip goes at once and only the icon lingers. Each further false restarts the
// delay: calls at 0 and 60 ms remove the icon at about 160 ms.
void CStatusArea::SetCommunicating(bool communicating) {
    if (!m_statusBar) return;
    SetPaneText(kCommunicationPane, QString());
    SetPaneToolTip(kCommunicationPane, QString());
    if (!communicating) {
        // The icon goes only if no new communication starts within the delay, so that
        // back-to-back calls do not make it flicker.
        if (m_communicationTimer) m_communicationTimer->start();
        return;
    }
    // A timer still running from an earlier false would wipe the icon set below.
    if (m_communicationTimer) m_communicationTimer->stop();
    SetPaneIcon(kCommunicationPane, kCommunicatingIcon);
    SetPaneToolTip(kCommunicationPane, UiText(kCommunicatingText));
}

void CStatusArea::SetModifiedInDevice(bool modified) {
    ClearPane(kModifiedPane);
    if (!modified) return;
    SetPaneIcon(kModifiedPane, kModified.iconId);
    SetPaneToolTip(kModifiedPane, UiText(kModified.textNumber));
}

void CStatusArea::SetDirectMode(bool directMode) {
    ClearPane(kDirectModePane);
    if (!directMode) return;
    SetPaneIcon(kDirectModePane, kDirectMode.iconId);
    SetPaneToolTip(kDirectModePane, UiText(kDirectMode.textNumber));
}

// Only records the flag: the bar widget is neither shown nor hidden here, and IsVisible answers
// this flag rather than the widget's state.
void CStatusArea::SetVisible(bool visible) {
    m_visible = visible;
}

bool CStatusArea::IsVisible() {
    return m_visible;
}

QString CStatusArea::GetPaneText(int index) const {
    if (index < 0 || index >= kPaneCount || !m_panes[index].text) return QString();
    return m_panes[index].text->text();
}

QString CStatusArea::GetPaneToolTip(int index) const {
    if (index < 0 || index >= kPaneCount || !m_panes[index].frame) return QString();
    return m_panes[index].toolTip;
}

// During the clear delay this still answers 16 for the communication pane, although its tooltip is
// already empty.
unsigned int CStatusArea::GetPaneIconId(int index) const {
    if (index < 0 || index >= kPaneCount || !m_panes[index].frame) return 0;
    return m_panes[index].iconId;
}

bool CStatusArea::IsCommunicationClearPending() const {
    return m_communicationTimer && m_communicationTimer->isActive();
}

// Without a text resource the answer is empty, so a pane that relies on its tooltip shows its icon
// but has no name for a screen reader.
QString CStatusArea::UiText(unsigned int number) const {
    return m_textResource ? m_textResource->GetUiText(number) : QString();
}

// The pane writers all pass through here, which lets most setters skip a check for the bar. The
// range is tested before the array is indexed, and the QPointers catch widgets that were
// destroyed.
CStatusArea::Pane* CStatusArea::PaneAt(int index) {
    if (!m_statusBar || index < 0 || index >= kPaneCount) return nullptr;
    Pane& pane = m_panes[index];
    if (!pane.frame || !pane.icon || !pane.text) return nullptr;
    return &pane;
}

// After the first call the pane may still be read out by its old tooltip; the second empties that
// too, and the pane is then hidden from the reader.
void CStatusArea::ClearPane(int index) {
    SetPaneText(index, QString());
    SetPaneToolTip(index, QString());
    SetPaneIcon(index, 0);
}

void CStatusArea::SetPaneIcon(int index, unsigned int iconId) {
    Pane* pane = PaneAt(index);
    if (!pane) return;
    // Stored before the lookup, so the id can be read back even if GetIcon has no picture. GetIcon
    // answers null while no frame holds the icons, and acquiring them later does not redraw this
    // pane.
    pane->iconId = iconId;
    const QIcon icon = iconId ? GetIcon(iconId) : QIcon();
    if (icon.isNull()) {
        pane->icon->clear();
        pane->icon->hide();
        return;
    }
    pane->icon->setPixmap(icon.pixmap(kIconSize, kIconSize));
    pane->icon->show();
}

void CStatusArea::SetPaneText(int index, const QString& text) {
    Pane* pane = PaneAt(index);
    if (!pane) return;
    pane->text->setText(text);
    NamePane(*pane);
}

void CStatusArea::SetPaneToolTip(int index, const QString& text) {
    Pane* pane = PaneAt(index);
    if (!pane) return;
    // Has to be set before NamePane, which reads it. The plain text is kept because the frame's
    // own tooltip has gone through PlainToolTip.
    pane->toolTip = text;
    pane->frame->setToolTip(PlainToolTip(text));
    NamePane(*pane);
}

void CStatusArea::OnCommunicationTimer() {
    if (m_communicationTimer) m_communicationTimer->stop();
    SetPaneIcon(kCommunicationPane, 0);
    SetPaneToolTip(kCommunicationPane, QString());
}

}  // namespace tavrik

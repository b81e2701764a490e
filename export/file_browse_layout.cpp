#include "export/file_browse_layout.h"

#include <QEvent>

namespace tavrik {

namespace {

struct Span {
    int start;
    int end;  // one past the last pixel
};

// One axis: anchored to the near edge the start keeps its distance to it, anchored to the
// far edge the end keeps its distance to that one; with one anchor only the length stays.
Span PlaceSpan(Span item, Span client, Span newClient, bool nearAnchor, bool farAnchor) {
    const int length = item.end - item.start;
    if (nearAnchor && farAnchor)
        return {newClient.start + (item.start - client.start),
                newClient.end - (client.end - item.end)};
    if (nearAnchor) {
        const int start = newClient.start + (item.start - client.start);
        return {start, start + length};
    }
    if (farAnchor) {
        const int end = newClient.end - (client.end - item.end);
        return {end - length, end};
    }
    return item;
}

}  // namespace

CFileBrowseLayout::CFileBrowseLayout() = default;

CFileBrowseLayout::~CFileBrowseLayout() = default;

void CFileBrowseLayout::AddItem(int itemId, unsigned anchors) {
    for (const Item& item : m_items)
        if (item.id == itemId) return;
    m_items.push_back(Item{itemId, anchors, nullptr, QRect()});
}

void CFileBrowseLayout::Record(QWidget* client) {
    if (m_client) m_client->removeEventFilter(this);
    m_client = client;
    if (!client) return;
    m_recordedClient = client->rect();
    for (Item& item : m_items) {
        item.widget =
            client->findChild<QWidget*>(QString::number(item.id), Qt::FindDirectChildrenOnly);
        item.recorded = item.widget ? item.widget->geometry() : QRect();
    }
    client->installEventFilter(this);
}

void CFileBrowseLayout::Layout(const QRect& newClient) {
    if (!m_client) return;
    for (const Item& item : m_items) {
        if (!item.widget) continue;
        const QRect placed = Place(item.recorded, m_recordedClient, newClient, item.anchors);
        if (placed == item.widget->geometry()) continue;
        item.widget->setGeometry(placed);
        item.widget->update();
    }
}

QRect CFileBrowseLayout::Place(const QRect& item, const QRect& client, const QRect& newClient,
                               unsigned anchors) {
    const Span x =
        PlaceSpan({item.x(), item.x() + item.width()}, {client.x(), client.x() + client.width()},
                  {newClient.x(), newClient.x() + newClient.width()}, anchors & kAnchorLeft,
                  anchors & kAnchorRight);
    const Span y =
        PlaceSpan({item.y(), item.y() + item.height()}, {client.y(), client.y() + client.height()},
                  {newClient.y(), newClient.y() + newClient.height()}, anchors & kAnchorTop,
                  anchors & kAnchorBottom);
    // A client smaller than the margins leaves nothing of the item rather than a negative size.
    return QRect(x.start, y.start, qMax(0, x.end - x.start), qMax(0, y.end - y.start));
}

bool CFileBrowseLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_client && event->type() == QEvent::Resize) Layout(m_client->rect());
    return QObject::eventFilter(watched, event);
}

}  // namespace tavrik

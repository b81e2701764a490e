// Keeps the items of a dialog at fixed distances from the edges they are anchored to.
// Items are registered by dialog item id first; once the dialog's widgets exist, Record
// takes their rectangles and the client rectangle as the reference for every later resize.
#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <vector>

namespace tavrik {

class CFileBrowseLayout : public QObject {
    Q_OBJECT

public:
    enum Anchor : unsigned {
        kAnchorLeft = 1,
        kAnchorRight = 2,
        kAnchorTop = 4,
        kAnchorBottom = 8,
    };

    CFileBrowseLayout();
    ~CFileBrowseLayout() override;

    // An id registered twice keeps its first anchors.
    void AddItem(int itemId, unsigned anchors);

    // Finds each registered item among the client's direct children (object name = id),
    // keeps its geometry and the client rectangle, and follows the client's resizes from
    // now on. Items the client lacks are skipped.
    void Record(QWidget* client);

    // Moves every recorded item for a client rectangle of that size.
    void Layout(const QRect& newClient);

    // The rectangle an item with those anchors gets; the arithmetic of Layout.
    static QRect Place(const QRect& item, const QRect& client, const QRect& newClient,
                       unsigned anchors);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Item {
        int id = 0;
        unsigned anchors = 0;
        QPointer<QWidget> widget;
        QRect recorded;
    };

    std::vector<Item> m_items;
    QPointer<QWidget> m_client;
    QRect m_recordedClient;
};

}  // namespace tavrik

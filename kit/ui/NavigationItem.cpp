/*
 * Holds the title, title view and bar button items of one screen and emits changed() when they are
 * set, so that whoever shows them can update. Both sides go through setItems(), which calls
 * watch() to pass on each item's own changes. Items are held by guarded pointers, and the getters
 * for the sides filter out those already destroyed.
 */
#include "kit/ui/NavigationItem.h"

#include "kit/ui/BarButtonItem.h"

namespace kit {

NavigationItem::NavigationItem(const QString& title, QObject* parent) : QObject(parent), m_title(title) {}

NavigationItem::~NavigationItem()
{
    // The guarded pointer is null if the view has already been destroyed, and deleting null does
    // nothing.
    delete m_titleView.data();
}

void NavigationItem::setTitle(const QString& title)
{
    if (m_title == title)
        return;
    m_title = title;
    emit changed();
}

void NavigationItem::setTitleView(QWidget* view)
{
    if (m_titleView == view)
        return;
    // The replaced view is owned here, so it is disposed of, but only once control returns to the
    // event loop.
    if (m_titleView)
        m_titleView->deleteLater();
    m_titleView = view;
    emit changed();
}

QList<BarButtonItem*> NavigationItem::alive(const QList<QPointer<BarButtonItem>>& items)
{
    QList<BarButtonItem*> out;
    for (const auto& item : items)
        if (item)
            out.append(item);
    return out;
}

BarButtonItem* NavigationItem::leftBarButtonItem() const
{
    const auto items = leftBarButtonItems();
    return items.isEmpty() ? nullptr : items.first();
}

BarButtonItem* NavigationItem::rightBarButtonItem() const
{
    const auto items = rightBarButtonItems();
    return items.isEmpty() ? nullptr : items.first();
}

void NavigationItem::watch(BarButtonItem* item)
{
    // An item without a parent becomes owned by this object; one that has a parent keeps its
    // owner.
    if (!item->parent())
        item->setParent(this);
    // The unique connection keeps an item that is set twice from emitting changed() twice for one
    // change.
    connect(item, &BarButtonItem::changed, this, &NavigationItem::changed, Qt::UniqueConnection);
    connect(item, &QObject::destroyed, this, &NavigationItem::changed, Qt::UniqueConnection);
}

void NavigationItem::setItems(QList<QPointer<BarButtonItem>>& side, const QList<BarButtonItem*>& items)
{
    side.clear();
    for (BarButtonItem* item : items) {
        if (!item)
            continue;
        watch(item);
        side.append(item);
    }
    emit changed();
}

void NavigationItem::setLeftBarButtonItem(BarButtonItem* item, bool)
{
    setItems(m_left, item ? QList<BarButtonItem*>{item} : QList<BarButtonItem*>{});
}

void NavigationItem::setRightBarButtonItem(BarButtonItem* item, bool)
{
    setItems(m_right, item ? QList<BarButtonItem*>{item} : QList<BarButtonItem*>{});
}

void NavigationItem::setLeftBarButtonItems(const QList<BarButtonItem*>& items, bool)
{
    setItems(m_left, items);
}

void NavigationItem::setRightBarButtonItems(const QList<BarButtonItem*>& items, bool)
{
    setItems(m_right, items);
}

BarButtonItem* NavigationItem::backBarButtonItem() const
{
    return m_back;
}

void NavigationItem::setBackBarButtonItem(BarButtonItem* item)
{
    if (item)
        watch(item);
    m_back = item;
    emit changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool)
{
    m_hidesBack = hides;
    emit changed();
}

}  // namespace kit

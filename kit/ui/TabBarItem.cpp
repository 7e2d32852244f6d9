/*
 * Holds what one tab displays and emits changed() when a displayed value is set. A title comes by
 * two ways: setTitle makes it the item's own, while setTitleFromController fills in only until
 * then.
 */
#include "kit/ui/TabBarItem.h"

namespace kit {

TabBarItem::TabBarItem(QObject* parent) : QObject(parent) {}

// The title counts as the item's own even when empty, so setTitleFromController has no effect on
// an item built this way.
TabBarItem::TabBarItem(const QString& title, const Image& image, const Image& selectedImage, QObject* parent)
    : QObject(parent), m_title(title), m_ownTitle(true), m_image(image), m_selectedImage(selectedImage)
{
}

void TabBarItem::setTitle(const QString& title)
{
    m_ownTitle = true;
    m_title = title;
    emit changed();
}

void TabBarItem::setTitleFromController(const QString& title)
{
    if (m_ownTitle || m_title == title)
        return;
    m_title = title;
    emit changed();
}

void TabBarItem::setImage(const Image& image)
{
    m_image = image;
    emit changed();
}

void TabBarItem::setSelectedImage(const Image& image)
{
    m_selectedImage = image;
    emit changed();
}

void TabBarItem::setBadgeValue(const QString& value)
{
    // An unchanged badge emits nothing, unlike the image setters, which do not compare.
    if (m_badge == value)
        return;
    m_badge = value;
    emit changed();
}

void TabBarItem::setEnabled(bool enabled)
{
    m_enabled = enabled;
    emit changed();
}

void TabBarItem::setTitleTextAttributes(const TextAttributes& attributes, State state)
{
    (state == StateSelected ? m_selected : m_normal) = attributes;
    emit changed();
}

TabBarItem::TextAttributes TabBarItem::titleTextAttributes(State state) const
{
    return state == StateSelected ? m_selected : m_normal;
}

}  // namespace kit

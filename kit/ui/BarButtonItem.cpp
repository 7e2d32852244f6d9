/*
 * Holds what a bar shows for one item and the callback that a tap on it runs. The constructor
 * chosen decides whether it is a title, an image, a widget or a space, and the setters defined
 * here emit changed() for whoever displays it.
 */
#include "kit/ui/BarButtonItem.h"

namespace kit {

BarButtonItem::BarButtonItem(const QString& title, Style style, QObject* target, std::function<void()> action)
    : m_title(title), m_style(style), m_target(target), m_hasTarget(target != nullptr), m_action(std::move(action))
{
}

BarButtonItem::BarButtonItem(const Image& image, Style style, QObject* target, std::function<void()> action)
    : m_image(image), m_style(style), m_target(target), m_hasTarget(target != nullptr), m_action(std::move(action))
{
}

BarButtonItem::BarButtonItem(QWidget* customView) : m_customView(customView) {}

BarButtonItem::BarButtonItem(SystemItem item) : m_system(item) {}

BarButtonItem::~BarButtonItem()
{
    // The QPointer reads null if the widget was already destroyed, by its parent for instance, so
    // it is not deleted twice.
    delete m_customView.data();
}

void BarButtonItem::setTitle(const QString& title)
{
    m_title = title;
    emit changed();
}

void BarButtonItem::setImage(const Image& image)
{
    m_image = image;
    emit changed();
}

void BarButtonItem::setWidth(double width)
{
    m_width = width;
    emit changed();
}

void BarButtonItem::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (m_customView)
        m_customView->setEnabled(enabled);
    emit changed();
}

void BarButtonItem::trigger()
{
    // m_hasTarget tells a target that has died from one never given; without a target the action
    // still runs.
    if (!m_enabled || !m_action || (m_hasTarget && !m_target))
        return;
    // The action may release this item (a screen replacing its bar items).
    auto action = m_action;
    action();
}

}  // namespace kit

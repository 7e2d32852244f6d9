/*
 * Shows a list of items as a pop-up QMenu placed against a target rectangle, and wraps the
 * clipboard's text. Each showing builds a fresh menu, so changed items or a changed rectangle
 * appear at the next one. A click on an item and a direct perform() take the same path, looking
 * the item up by title.
 */
#include "EditMenu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>
#include <algorithm>

namespace kit {

EditMenu::EditMenu(QObject* parent) : QObject(parent) {}

EditMenu::~EditMenu()
{
    // Needed because the view, not this object, is the menu's parent.
    delete m_menu;
}

void EditMenu::setMenuItems(const QList<MenuItem>& items)
{
    m_items = items;
}

QStringList EditMenu::titles() const
{
    QStringList out;
    for (const MenuItem& item : m_items)
        out << item.title;
    return out;
}

void EditMenu::setTargetRect(const QRectF& rect, QWidget* view)
{
    m_rect = rect;
    m_view = view;
}

void EditMenu::setMenuVisible(bool visible, bool animated)
{
    Q_UNUSED(animated);
    if (m_menu) {
        m_menu->hide();
        // Deferred, since a choice gets here from inside the menu's own signal.
        m_menu->deleteLater();
        m_menu = nullptr;
    }
    if (!visible || m_items.isEmpty())
        return;
    m_menu = new QMenu(m_view);
    for (const MenuItem& item : m_items) {
        const QString title = item.title;
        m_menu->addAction(title, this, [this, title] { perform(title); });
    }
    // Centred over the rectangle, above it, or below it where the window has no room above.
    const QSize size = m_menu->sizeHint();
    const QRect target = m_rect.toAlignedRect();
    QPoint at(target.center().x() - size.width() / 2, target.top() - size.height());
    if (m_view) {
        const QRect window(m_view->window()->mapToGlobal(QPoint(0, 0)), m_view->window()->size());
        at = m_view->mapToGlobal(at);
        if (at.y() < window.top())
            at.setY(m_view->mapToGlobal(target.bottomLeft()).y() + 1);
        // The inner max keeps the upper bound from falling below the lower, as std::clamp
        // requires: a menu 400 wide in a window of 320 stays at the left edge.
        at.setX(
            std::clamp(at.x(), window.left(), std::max(window.left(), window.right() + 1 - size.width())));
    }
    m_menu->popup(at);
}

bool EditMenu::isMenuVisible() const
{
    return m_menu && m_menu->isVisible();
}

bool EditMenu::perform(const QString& title)
{
    for (const MenuItem& item : m_items) {
        if (item.title != title)
            continue;
        // Copied because the action may replace m_items while it runs. Of items with equal titles,
        // the first is chosen.
        const auto action = item.action;
        setMenuVisible(false);
        if (action)
            action();
        return true;
    }
    return false;
}

void Clipboard::setString(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString Clipboard::string()
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}

}  // namespace kit

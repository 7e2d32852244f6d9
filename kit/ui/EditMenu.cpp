#include "EditMenu.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

namespace kit {

EditMenu::EditMenu(QObject* parent) : QObject(parent) {}

EditMenu::~EditMenu()
{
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
    const QPoint at = m_view ? m_view->mapToGlobal(m_rect.topLeft().toPoint()) : m_rect.topLeft().toPoint();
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

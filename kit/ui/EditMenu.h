#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <functional>

class QMenu;
class QWidget;

namespace kit {

// One item of an edit menu: its title and what choosing it does.
struct MenuItem {
    QString title;
    std::function<void()> action;
};

// The edit menu shown over a rectangle of a view ("复制", "删除" …): a QMenu at the
// rectangle's top edge. Choosing an item hides the menu, then runs its action.
class EditMenu : public QObject {
    Q_OBJECT
public:
    explicit EditMenu(QObject* parent = nullptr);
    ~EditMenu() override;

    QList<MenuItem> menuItems() const { return m_items; }
    void setMenuItems(const QList<MenuItem>& items);
    QStringList titles() const;
    // `rect` in `view`'s coordinates.
    void setTargetRect(const QRectF& rect, QWidget* view);
    QRectF targetRect() const { return m_rect; }
    void setMenuVisible(bool visible, bool animated = false);
    bool isMenuVisible() const;
    // Chooses the item with that title, as a tap on it does; false when there is none.
    bool perform(const QString& title);

private:
    QList<MenuItem> m_items;
    QRectF m_rect;
    QPointer<QWidget> m_view;
    QPointer<QMenu> m_menu;
};

// The system pasteboard's text.
class Clipboard {
public:
    static void setString(const QString& text);
    static QString string();
};

}  // namespace kit

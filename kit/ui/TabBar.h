#pragma once

#include "kit/ui/View.h"

#include <QList>
#include <QPointer>

// The 49-point bar at the bottom of a tab screen: one slot per item with its image,
// title and badge; a tap on a slot reports its index, also for the selected one.
namespace kit {

class TabBarItem;

class TabBar : public View {
    Q_OBJECT
public:
    static constexpr double kHeight = 49;

    explicit TabBar(QWidget* parent = nullptr);

    void setItems(const QList<TabBarItem*>& items);
    QList<TabBarItem*> items() const;
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

    // Colours of the titles without attributes of their own, and of the bar.
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);
    QColor barTintColor() const { return m_barTint; }
    void setBarTintColor(const QColor& color);

    QRectF itemRect(int index) const;
    // The title a slot shows (the item's, or the one its controller gave it).
    void setTitleResolver(std::function<QString(int)> resolver) { m_resolveTitle = std::move(resolver); }
    QString titleAt(int index) const;

signals:
    void itemTapped(int index);

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int indexAt(const QPointF& point) const;

    QList<QPointer<TabBarItem>> m_items;
    int m_selected = -1;
    int m_pressed = -1;
    QColor m_tint = QColor(0, 122, 255);
    QColor m_barTint = QColor(248, 248, 248);
    std::function<QString(int)> m_resolveTitle;
};

}  // namespace kit

#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

// What a screen shows in the navigation bar while it is on top: a title or a title
// view, and the bar button items on either side.
namespace kit {

class BarButtonItem;

class NavigationItem : public QObject {
    Q_OBJECT
public:
    explicit NavigationItem(const QString& title = {}, QObject* parent = nullptr);
    ~NavigationItem() override;

    QString title() const { return m_title; }
    void setTitle(const QString& title);
    // Takes ownership of the view; it replaces the title text in the bar.
    QWidget* titleView() const { return m_titleView; }
    void setTitleView(QWidget* view);

    BarButtonItem* leftBarButtonItem() const;
    BarButtonItem* rightBarButtonItem() const;
    QList<BarButtonItem*> leftBarButtonItems() const { return alive(m_left); }
    QList<BarButtonItem*> rightBarButtonItems() const { return alive(m_right); }
    void setLeftBarButtonItem(BarButtonItem* item, bool animated = false);
    void setRightBarButtonItem(BarButtonItem* item, bool animated = false);
    void setLeftBarButtonItems(const QList<BarButtonItem*>& items, bool animated = false);
    void setRightBarButtonItems(const QList<BarButtonItem*>& items, bool animated = false);

    // The item the next screen's back button shows (its title), when set.
    BarButtonItem* backBarButtonItem() const;
    void setBackBarButtonItem(BarButtonItem* item);
    bool hidesBackButton() const { return m_hidesBack; }
    void setHidesBackButton(bool hides, bool animated = false);

signals:
    void changed();

private:
    static QList<BarButtonItem*> alive(const QList<QPointer<BarButtonItem>>& items);
    void setItems(QList<QPointer<BarButtonItem>>& side, const QList<BarButtonItem*>& items);
    void watch(BarButtonItem* item);

    QString m_title;
    QPointer<QWidget> m_titleView;
    QList<QPointer<BarButtonItem>> m_left;
    QList<QPointer<BarButtonItem>> m_right;
    QPointer<BarButtonItem> m_back;
    bool m_hidesBack = false;
};

}  // namespace kit

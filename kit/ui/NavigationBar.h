#pragma once

#include "kit/ui/View.h"

#include <QAbstractButton>
#include <QFont>
#include "kit/ui/Image.h"

#include <QList>
#include <QMargins>
#include <QPointer>

// The bar on top of a navigation stack: a 20-point status band and a 44-point row with
// the top item's title (or title view), its left and right bar button items, and a back
// button when the top item has no left item of its own.
namespace kit {

class BarButtonItem;
class NavigationItem;

// The button that shows a title or image bar item in a bar. Its image is a template unless
// it is AlwaysOriginal, drawn in the tint of the bar it sits on; the title takes the colour
// set, else that tint too.
class BarItemButton : public QAbstractButton {
    Q_OBJECT
public:
    BarItemButton(BarButtonItem* item, QWidget* parent);
    BarButtonItem* item() const;
    QSize sizeHint() const override;
    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }
    // The tint of the nearest kit view it sits in (read when painting).
    QColor tintColor() const;
    // The back button's chevron.
    void setBackStyle(bool back)
    {
        m_back = back;
        updateGeometry();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<BarButtonItem> m_item;
    QColor m_color;
    bool m_back = false;
};

class NavigationBar : public View {
    Q_OBJECT
public:
    static constexpr double kHeight = 64;  // status band + item row
    static constexpr double kStatusBand = 20;

    // The global look of every bar (the platform's appearance proxy). Bars read it when
    // they paint, so a change at run time shows on the bars already on screen.
    struct Appearance {
        QColor barTintColor = QColor(247, 247, 247);
        QColor tintColor = QColor(0, 122, 255);
        // Stretched to the bar; a resizable image keeps its caps.
        Image backgroundImage;
        QFont titleFont;
        QColor titleColor = Qt::black;
        // Title colour of plain bar button items (their "normal" title attribute).
        QColor itemTitleColor;
    };
    static Appearance& appearance();
    // Repaints the bars on screen after the appearance changed.
    static void appearanceDidChange();

    explicit NavigationBar(QWidget* parent = nullptr);
    ~NavigationBar() override;

    // The stack of items; the last is shown, the one before names the back button.
    void setItems(const QList<NavigationItem*>& items);
    NavigationItem* topItem() const;
    NavigationItem* backItem() const;

    // Per-bar overrides of the appearance (unset colour: the appearance's).
    QColor barTintColor() const { return m_barTint; }
    void setBarTintColor(const QColor& color);
    QColor tintColor() const;
    void setTintColor(const QColor& color);

    // A background image of this bar over the appearance's. Unset, the appearance's shows;
    // set to an empty image, nothing is painted and what lies under the bar shows through.
    bool hasBackgroundImage() const { return m_hasBackgroundImage; }
    Image backgroundImage() const { return m_backgroundImage; }
    void setBackgroundImage(const Image& image);
    void resetBackgroundImage();
    // Kept for the screens that set it; the bar draws no shadow line.
    Image shadowImage() const { return m_shadowImage; }
    void setShadowImage(const Image& image) { m_shadowImage = image; }

    // The title text as painted ("" when a title view shows).
    QString displayedTitle() const;
    // The buttons and custom views on the bar, left to right (for tests and screens).
    QList<QWidget*> itemWidgets() const;
    BarItemButton* backButton() const { return m_backButton; }

signals:
    void backRequested();

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void layoutSubviews() override;

private:
    void rebuild();
    void applyTint();
    QWidget* widgetFor(BarButtonItem* item);
    QColor itemColor() const;

    QList<QPointer<NavigationItem>> m_items;
    QList<QPointer<QWidget>> m_left;
    QList<QPointer<QWidget>> m_right;
    QPointer<QWidget> m_titleView;
    QWidget* m_titleLayer = nullptr;  // paints the title text
    BarItemButton* m_backButton = nullptr;
    QColor m_barTint;
    QColor m_tint;
    bool m_hasBackgroundImage = false;
    Image m_backgroundImage;
    Image m_shadowImage;
    // What the bar last gave its subtree as View tint, so custom views inherit the bar's.
    QColor m_appliedTint;
};

}  // namespace kit

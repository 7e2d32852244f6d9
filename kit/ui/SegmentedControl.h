#pragma once

#include "kit/ui/Control.h"

#include <QFont>
#include <QHash>
#include <QStringList>

namespace kit {

// A row of segments, one selected. Choosing a segment by touch sends value-changed;
// setting the selection from code sends nothing.
class SegmentedControl : public Control {
    Q_OBJECT
public:
    static constexpr int kNoSegment = -1;

    explicit SegmentedControl(const QStringList& items = {}, QWidget* parent = nullptr);

    int numberOfSegments() const { return int(m_titles.size()); }
    int selectedSegmentIndex() const { return m_selected; }
    void setSelectedSegmentIndex(int index);

    void insertSegment(const QString& title, int index, bool animated = false);
    void removeSegment(int index, bool animated = false);
    void removeAllSegments();
    QString titleForSegment(int index) const;
    void setTitle(const QString& title, int index);
    bool isEnabledForSegment(int index) const;
    void setEnabled(bool enabled, int index);

    // Momentary controls do not keep a selection after the touch.
    bool isMomentary() const { return m_momentary; }
    void setMomentary(bool momentary) { m_momentary = momentary; }

    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);
    // Title font and colour per state (normal, selected).
    void setTitleTextAttributes(const QFont& font, const QColor& color, unsigned state = ControlStateNormal);

    // The segment under a point of the control, -1 when none.
    int segmentAt(const QPointF& point) const;
    QRectF segmentRect(int index) const;
    QSize sizeHint() const override;

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void tapped(const QPointF& at) override;

private:
    struct TitleStyle {
        QFont font;
        QColor color;
    };
    TitleStyle styleFor(unsigned state) const;

    QStringList m_titles;
    QList<bool> m_enabled;
    int m_selected = kNoSegment;
    int m_pressed = kNoSegment;
    bool m_momentary = false;
    QColor m_tint;
    QHash<unsigned, TitleStyle> m_styles;
};

}  // namespace kit

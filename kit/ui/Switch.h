#pragma once

#include "kit/ui/Control.h"

namespace kit {

// An on/off switch of the platform's size (51 × 31). A tap flips it and sends
// value-changed; setOn from code sends nothing.
class Switch : public Control {
    Q_OBJECT
public:
    static constexpr QSizeF kSize{51, 31};

    explicit Switch(QWidget* parent = nullptr);
    explicit Switch(const QRectF& frame, QWidget* parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on, bool animated = false);
    QColor onTintColor() const { return m_onTint; }
    void setOnTintColor(const QColor& color);
    QColor tintColor() const { return m_tint; }
    void setTintColor(const QColor& color);
    QColor thumbTintColor() const { return m_thumb; }
    void setThumbTintColor(const QColor& color);

    // Switches keep their own size whatever frame they are given.
    void setFrame(const QRectF& frame) override;
    QSize sizeHint() const override { return kSize.toSize(); }

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void tapped(const QPointF& at) override;

private:
    bool m_on = false;
    QColor m_onTint;
    QColor m_tint;
    QColor m_thumb = Qt::white;
};

}  // namespace kit

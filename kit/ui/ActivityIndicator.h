/*
 * Declares a spinner view whose animation state is a timer and a step counter; it counts as
 * running exactly while m_timer is set and valid.
 */
#pragma once

#include "kit/ui/View.h"

#include <memory>

namespace kit {

class Timer;

// The spinning wheel: twelve spokes turning on the kit clock while animating.
class ActivityIndicator : public View {
    Q_OBJECT
public:
    enum Style { WhiteLarge, White, Gray };

    explicit ActivityIndicator(Style style = White, QWidget* parent = nullptr);
    ~ActivityIndicator() override;

    Style style() const { return m_style; }
    void setStyle(Style style);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);

    void startAnimating();
    void stopAnimating();
    bool isAnimating() const;
    QSize sizeHint() const override;

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    Style m_style;
    QColor m_color;
    bool m_hidesWhenStopped = true;
    // Number of the brightest spoke, 0 to 11; kept across stop and start.
    int m_step = 0;
    // Null before the first start and after stopAnimating; being shared, it is invalidated and not
    // merely dropped.
    std::shared_ptr<Timer> m_timer;
};

}  // namespace kit

#pragma once

#include "kit/ui/Button.h"

#include <QColor>

// An interest tag: a button that draws its own outline, a rectangle with the top-right
// and bottom-left corners rounded and the other two square, of a fixed radius and
// line width.
class KTEditMyInfoInterestsButton : public kit::Button {
    Q_OBJECT
public:
    // The looks: an offered interest, an offered one already chosen, a chosen one, and
    // (any other value) the "换一批" button.
    enum Style { Offered = 0, OfferedChosen = 1, Chosen = 2, ChangeBatch = 3 };

    explicit KTEditMyInfoInterestsButton(const QRectF& frame = QRectF(), QWidget* parent = nullptr);

    int buttonStyle() const { return m_buttonStyle; }
    void setButtonStyle(int style);
    QColor fillColor() const { return m_fillColor; }
    void setFillColor(const QColor& color);
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor& color);

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    int m_buttonStyle = 0;
    QColor m_fillColor;  // none until a style is set
    QColor m_lineColor;
};

#pragma once

#include "kit/ui/AttributedText.h"
#include "kit/ui/TextMetrics.h"
#include "kit/ui/View.h"

#include <QFont>
#include <memory>

// A label. Its text is always plain: server and user text that looks like markup
// ("<b>x</b>") shows as written. Styling comes only from attributed ranges.
namespace kit {

class Label : public View {
    Q_OBJECT
public:
    explicit Label(QWidget* parent = nullptr);
    explicit Label(const QRectF& frame, QWidget* parent = nullptr);

    QString text() const { return m_text.text(); }
    void setText(const QString& text);
    // Setting attributed text replaces the text; setting text drops the ranges.
    const AttributedText& attributedText() const { return m_text; }
    void setAttributedText(const AttributedText& text);

    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_color; }
    void setTextColor(const QColor& color);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    // 0 = as many as the text needs.
    int numberOfLines() const { return m_lines; }
    void setNumberOfLines(int lines);
    LineBreakMode lineBreakMode() const { return m_breakMode; }
    void setLineBreakMode(LineBreakMode mode);

    // Shrink-to-fit for one-line labels.
    bool adjustsFontSizeToFitWidth() const { return m_adjusts; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    double minimumScaleFactor() const { return m_minimumScale; }
    void setMinimumScaleFactor(double factor);

    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    QColor highlightedTextColor() const { return m_highlightedColor; }
    void setHighlightedTextColor(const QColor& color);

    // The size the text needs within `size` (width 0: unlimited), rounded up like the platform.
    QSizeF sizeThatFits(const QSizeF& size) const;
    void sizeToFit();
    // Plain text of what is drawn, for tests and accessibility.
    bool isTruncated() const;
    QSize sizeHint() const override;

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;

private:
    TextLayoutOptions layoutOptions(double width, double maxHeight) const;
    QFont shownFont() const;
    // What changes how the text is laid out drops the laid-out text kept for painting.
    void relayout();

    // The text as last painted, kept while the text, its style and the size stay: a
    // list scrolling repaints its labels on every step.
    mutable std::unique_ptr<TextLayout> m_layout;
    QSizeF m_layoutSize;

    AttributedText m_text;
    QFont m_font;
    QColor m_color = Qt::black;
    QColor m_highlightedColor;
    TextAlignment m_alignment = TextAlignment::Left;
    int m_lines = 1;
    LineBreakMode m_breakMode = LineBreakMode::TruncatingTail;
    bool m_adjusts = false;
    double m_minimumScale = 0;
    bool m_highlighted = false;
};

}  // namespace kit

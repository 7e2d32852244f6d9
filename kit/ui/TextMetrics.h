#pragma once

#include "kit/ui/AttributedText.h"

#include <QColor>
#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

// Text measuring and drawing share one layout, so what a cell measured is what its label
// draws. Sizes are unrounded, in points.
namespace kit {

enum class LineBreakMode {
    WordWrapping,
    CharWrapping,
    Clipping,
    TruncatingHead,
    TruncatingTail,
    TruncatingMiddle
};
enum class TextAlignment { Left, Center, Right, Justified, Natural };

struct TextLayoutOptions {
    double width = 0;       // <= 0: no limit
    int numberOfLines = 0;  // 0: no limit
    double maxHeight = 0;   // <= 0: no limit; otherwise only whole lines that fit (at least one)
    LineBreakMode lineBreakMode = LineBreakMode::WordWrapping;
    TextAlignment alignment = TextAlignment::Left;
};

class TextLayout {
public:
    TextLayout(const AttributedText& text, const QFont& font, const TextLayoutOptions& options);
    ~TextLayout();
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // The used size: widest line × the lines' total height.
    QSizeF size() const { return m_size; }
    int lineCount() const;
    bool isTruncated() const { return m_truncated; }
    // Draws with the top-left of the text block at origin, in `color` where no range sets one.
    void draw(QPainter& painter, const QPointF& origin, const QColor& color) const;
    // UTF-16 index of the character under a point of the text block, -1 when none is.
    int characterIndexAt(const QPointF& point) const;

private:
    std::vector<std::unique_ptr<QTextLayout>> m_parts;
    QSizeF m_size;
    bool m_truncated = false;
    double m_alignWidth = 0;
    Qt::Alignment m_alignment = Qt::AlignLeft;
};

class TextMetrics {
public:
    // The platform's boundingRect with line-fragment origin: wrapped at `width`
    // (<= 0: one unbounded line per paragraph), unrounded.
    static QRectF boundingRect(const QString& text, const QFont& font, double width);
    static QRectF boundingRect(const AttributedText& text, const QFont& font, double width);
    // Width of the text on one line, capped at `cap` when cap > 0.
    static double singleLineWidth(const QString& text, const QFont& font, double cap = 0);
    static int characterIndexAt(const QString& text, const QFont& font, double width, const QPointF& point);
};

}  // namespace kit

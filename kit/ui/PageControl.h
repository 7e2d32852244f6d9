#pragma once

#include "kit/ui/Control.h"

namespace kit {

// Dots for the pages of a paged view. A tap on either side of the current dot moves one
// page that way and sends value-changed; setting currentPage from code sends nothing.
class PageControl : public Control {
    Q_OBJECT
public:
    static constexpr double kDotSize = 7;
    static constexpr double kDotPitch = 16;

    explicit PageControl(QWidget* parent = nullptr);
    explicit PageControl(const QRectF& frame, QWidget* parent = nullptr);

    int numberOfPages() const { return m_pages; }
    void setNumberOfPages(int pages);
    int currentPage() const { return m_current; }
    void setCurrentPage(int page);
    bool hidesForSinglePage() const { return m_hidesForSingle; }
    void setHidesForSinglePage(bool hides);
    QColor pageIndicatorTintColor() const { return m_tint; }
    void setPageIndicatorTintColor(const QColor& color);
    QColor currentPageIndicatorTintColor() const { return m_currentTint; }
    void setCurrentPageIndicatorTintColor(const QColor& color);

    static QSizeF sizeForNumberOfPages(int pages);
    // Centre of a page's dot in the control's coordinates.
    QPointF dotCenter(int page) const;

protected:
    void drawRect(QPainter& painter, const QRectF& rect) override;
    void tapped(const QPointF& at) override;

private:
    void updateHidden();

    int m_pages = 0;
    int m_current = 0;
    bool m_hidesForSingle = false;
    QColor m_tint;
    QColor m_currentTint;
};

}  // namespace kit

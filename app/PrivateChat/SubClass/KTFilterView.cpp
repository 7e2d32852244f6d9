/*
 * Builds the view in two ways: the frame-only constructor paints it white, the other sets no
 * background.
 */
#include "PrivateChat/SubClass/KTFilterView.h"

#include "kit/ui/Color.h"

KTFilterView::KTFilterView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent)
{
    setBackgroundColor(kit::Color::whiteColor());
}

KTFilterView::KTFilterView(const QRectF& frame, const QString& sex, QWidget* parent)
    : kit::View(frame, parent)
{
    Q_UNUSED(sex);
}

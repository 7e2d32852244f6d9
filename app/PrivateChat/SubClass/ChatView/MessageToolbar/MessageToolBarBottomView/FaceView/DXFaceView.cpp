/*
 * Fills the panel with one page of emoji keys and relays its key presses to the panel's own
 * delegate, folding the separate emoji and delete calls into one call with a flag; without a
 * delegate, presses are dropped.
 */
#include "PrivateChat/SubClass/ChatView/MessageToolbar/MessageToolBarBottomView/FaceView/DXFaceView.h"

DXFaceView::DXFaceView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent)
{
    m_facialView = new FacialView(QRectF(5, 5, frame.width() - 10, frame.height() - 10), this);
    m_facialView->loadFacialView(1, QSizeF(30, 30));
    m_facialView->setDelegate(this);
}

bool DXFaceView::stringIsFace(const QString& string) const
{
    return m_facialView->faces().contains(string);
}

void DXFaceView::selectedFacialView(const QString& str)
{
    if (DXFaceDelegate* d = delegate())
        d->selectedFacialView(str, false);
}

void DXFaceView::deleteSelected(const QString&)
{
    if (DXFaceDelegate* d = delegate())
        d->selectedFacialView(QString(), true);
}

void DXFaceView::sendFace()
{
    if (DXFaceDelegate* d = delegate())
        d->sendFace();
}

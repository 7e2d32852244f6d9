#pragma once

#include "PrivateChat/SubClass/ChatView/MessageToolbar/MessageToolBarBottomView/FaceView/FacialView.h"

// The emoji panel's reports to the toolbar: an emoji key (the emoji, NO), the delete key
// (nothing, YES), the send key.
class DXFaceDelegate : public FacialViewDelegate {
public:
    virtual void selectedFacialView(const QString& str, bool isDelete) = 0;
    void sendFace() override = 0;
};

// The emoji panel below the toolbar's strip: one page of the shared emoji table, inset 5
// points on every side.
class DXFaceView : public kit::View, public FacialViewDelegate {
    Q_OBJECT
public:
    explicit DXFaceView(const QRectF& frame, QWidget* parent = nullptr);

    FacialView* facialView() const { return m_facialView; }
    DXFaceDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(DXFaceDelegate* delegate) { m_delegate = delegate; }

    // True when the text is one of the panel's emoji.
    bool stringIsFace(const QString& string) const;

    void selectedFacialView(const QString& str) override;
    void deleteSelected(const QString& str) override;
    void sendFace() override;

private:
    FacialView* m_facialView;
    kit::WeakDelegate<DXFaceDelegate> m_delegate;
};

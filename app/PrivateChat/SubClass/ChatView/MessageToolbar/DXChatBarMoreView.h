#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

class DXChatBarMoreView;

// Told which of the more panel's buttons was tapped; a method left out is skipped.
class DXChatBarMoreViewDelegate {
public:
    virtual ~DXChatBarMoreViewDelegate() = default;
    virtual bool respondsToTakePic() const { return true; }
    virtual bool respondsToPhoto() const { return true; }
    virtual bool respondsToLocation() const { return true; }
    virtual bool respondsToAudioCall() const { return true; }
    virtual bool respondsToVideoCall() const { return true; }
    virtual void moreViewTakePicAction(DXChatBarMoreView* moreView) { Q_UNUSED(moreView); }
    virtual void moreViewPhotoAction(DXChatBarMoreView* moreView) { Q_UNUSED(moreView); }
    virtual void moreViewLocationAction(DXChatBarMoreView* moreView) { Q_UNUSED(moreView); }
    virtual void moreViewAudioCallAction(DXChatBarMoreView* moreView) { Q_UNUSED(moreView); }
    virtual void moreViewVideoCallAction(DXChatBarMoreView* moreView) { Q_UNUSED(moreView); }
};

// The more panel below the toolbar's strip: take a photo, pick one, share the location.
class DXChatBarMoreView : public kit::View {
    Q_OBJECT
public:
    // The type (one-to-one or group) changes nothing: the panel is always the same.
    DXChatBarMoreView(const QRectF& frame, int type, QWidget* parent = nullptr);

    DXChatBarMoreViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(DXChatBarMoreViewDelegate* delegate) { m_delegate = delegate; }

    kit::Button* photoButton() const { return m_photoButton; }
    kit::Button* takePicButton() const { return m_takePicButton; }
    kit::Button* locationButton() const { return m_locationButton; }
    // Never made.
    kit::Button* videoButton() const { return nullptr; }
    kit::Button* audioCallButton() const { return nullptr; }
    kit::Button* videoCallButton() const { return nullptr; }

    void takePicAction();
    void photoAction();
    void locationAction();
    void takeAudioCallAction();
    void takeVideoCallAction();

private:
    void setupSubviewsForType(int type);

    kit::WeakDelegate<DXChatBarMoreViewDelegate> m_delegate;
    kit::Button* m_photoButton = nullptr;
    kit::Button* m_takePicButton = nullptr;
    kit::Button* m_locationButton = nullptr;
};

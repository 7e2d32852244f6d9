#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/View.h"
#include "kit/ui/WeakDelegate.h"

#include <QJsonArray>

class KTCommentLikeView;

class KTCommentLikeViewDelegate {
public:
    virtual ~KTCommentLikeViewDelegate() = default;
    // An avatar was tapped; `index` is its liker's place in likeArray.
    virtual void KTCommentLikeView_withButtonIndex(KTCommentLikeView* view, qint64 index) = 0;
};

// The strip of likers' avatars at the foot of a post: the like icon, then as many round
// avatars as fit, in list order; no count or overflow mark.
class KTCommentLikeView : public kit::View {
    Q_OBJECT
public:
    explicit KTCommentLikeView(const QRectF& frame = {}, QWidget* parent = nullptr);

    kit::ImageView* likeImage() const { return m_likeImage; }
    const QJsonArray& likeArray() const { return m_likeArray; }
    // Lays out the icon and the avatars for the view's current frame: set the frame first.
    void setLikeArray(const QJsonArray& likers);
    qint64 maxShowHeaderButtonCount() const { return m_maxShowHeaderButtonCount; }
    KTCommentLikeViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(KTCommentLikeViewDelegate* delegate) { m_delegate.set(delegate); }

    // The avatars now shown, in order.
    QList<kit::Button*> headerButtons() const;
    void onClickHeaderImage(kit::Button* sender);

private:
    kit::ImageView* m_likeImage = nullptr;
    QJsonArray m_likeArray;
    qint64 m_maxShowHeaderButtonCount = 0;
    kit::WeakDelegate<KTCommentLikeViewDelegate> m_delegate;
};

/*
 * Shows a picture scaled to a longer side of 120 points inside the bubble's margins. shownSize
 * works from the size stored in the model, so row height and bubble width are known before a
 * download ends. setModel then picks a picture the model holds or starts loading one.
 */
#include "PrivateChat/SubClass/ChatView/MessageView/ChatCell/ChatCellBubble/EMChatImageBubbleView.h"

#include "kit/image/WebCache.h"
#include "kit/ui/ImageView.h"

#include <cmath>

namespace {

constexpr double kMaxSide = 120;

}  // namespace

EMChatImageBubbleView::EMChatImageBubbleView(QWidget* parent) : EMChatBaseBubbleView(parent)
{
    m_imageView = new kit::ImageView(this);
}

QSizeF EMChatImageBubbleView::shownSize(const MessageModelPtr& model)
{
    const QSizeF size = model ? model->size : QSizeF();
    const double w = size.width();
    const double h = size.height();
    // A size a peer sent can be anything: what is not a usable size shows as a square.
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h))
        return {kMaxSide, kMaxSide};
    // The longer side becomes 120 and the other keeps the ratio: 240 by 160 shows as 120 by 80,
    // and 100 by 200 as 60 by 120. Smaller pictures are enlarged the same way.
    if (w > h)
        return {kMaxSide, kMaxSide / w * h};
    return {kMaxSide / h * w, kMaxSide};
}

QSizeF EMChatImageBubbleView::sizeThatFits(const QSizeF&) const
{
    const QSizeF shown = shownSize(model());
    return {shown.width() + 30, shown.height() + 20};
}

double EMChatImageBubbleView::heightForBubbleWithObject(const MessageModelPtr& model)
{
    return std::min(shownSize(model).height() + 20, kMaxSide + 20);
}

void EMChatImageBubbleView::layoutSubviews()
{
    const QRectF b = bounds();
    // The margins that sizeThatFits added come off again here, with the wider one on the side the
    // bubble points to.
    m_imageView->setFrame(QRectF(isSender() ? 10 : 20, 10, b.width() - 30, b.height() - 20));
}

void EMChatImageBubbleView::setModel(const MessageModelPtr& model)
{
    EMChatBaseBubbleView::setModel(model);
    if (!model)
        return;
    // A received message prefers its thumbnail and falls back to the full image; the URL is used
    // only when neither is there.
    kit::Image picture = model->isSender ? model->image : model->thumbnailImage;
    if (picture.isNull())
        picture = model->image;
    if (picture.isNull()) {
        kit::WebCache::setImageWithURL(m_imageView, model->imageRemoteURL,
                                       kit::Image::named(QStringLiteral("ImageDownloadFail")));
    } else {
        // A download a reused bubble started for its previous message must not land here.
        kit::WebCache::cancelCurrentImageLoad(m_imageView);
        m_imageView->setImage(picture);
    }
}

void EMChatImageBubbleView::bubbleViewPressed(kit::TapGestureRecognizer*)
{
    emit imageTapped(model());
}

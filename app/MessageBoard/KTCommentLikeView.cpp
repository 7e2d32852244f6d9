/*
 * Lays out a like icon and a row of round avatar buttons, and reports which avatar was tapped.
 * setLikeArray does the work: it works out how many avatars fit the current width, drops the old
 * buttons and builds new ones. Each button's tag stores its liker's position, which headerButtons
 * uses for ordering and the tap handler turns back into an index for the delegate.
 */
#include "MessageBoard/KTCommentLikeView.h"

#include "Common/KTStyle.h"
#include "kit/core/Value.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Screen.h"

#include <QUrl>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kKTCommentLikeHeadImageTagStart = 8000;

}  // namespace

KTCommentLikeView::KTCommentLikeView(const QRectF& frame, QWidget* parent) : kit::View(frame, parent)
{
    setBackgroundColor(KTStyle::commentPanel());
    m_likeImage = new kit::ImageView(QRectF(), this);
    m_likeImage->setContentMode(kit::ContentMode::Center);
    addSubview(m_likeImage);
}

QList<kit::Button*> KTCommentLikeView::headerButtons() const
{
    // Child order is not relied on; the tags give the order in the list.
    QList<kit::Button*> buttons = findChildren<kit::Button*>(Qt::FindDirectChildrenOnly);
    std::sort(buttons.begin(), buttons.end(),
              [](kit::Button* a, kit::Button* b) { return a->tag() < b->tag(); });
    return buttons;
}

void KTCommentLikeView::setLikeArray(const QJsonArray& likers)
{
    m_likeArray = likers;
    const double s = kit::Screen::s();
    const double h = frame().height();
    const double side = 25 * s;
    m_likeImage->setFrame(QRectF(10, (h - 14 * s) / 2, 14 * s, 14 * s));
    // With a scale of 1 and a width of 375, 375 - 20 - 14 = 341 is left, and 341 / 35 gives 9
    // avatars. The last starts at 9 * 35 = 315 and ends at 340.
    m_maxShowHeaderButtonCount = qint64(std::trunc(std::trunc(frame().width() - 20 - 14 * s) / (side + 10)));
    // A very narrow frame can make the fitting count negative; it then shows none.
    const qint64 shown = std::min<qint64>(likers.size(), std::max<qint64>(0, m_maxShowHeaderButtonCount));

    // The old buttons are detached at once so that headerButtons() finds only the new ones. Their
    // deletion is deferred, since this may run inside a tap on one of them.
    for (kit::Button* old : findChildren<kit::Button*>(Qt::FindDirectChildrenOnly)) {
        old->hide();
        old->deleteLater();
        old->setParent(nullptr);
    }
    for (qint64 i = 0; i < shown; ++i) {
        auto* avatar = new kit::Button(QRectF((i + 1) * (side + 10), (h - side) / 2, side, side), this);
        avatar->imageView()->setContentMode(kit::ContentMode::ScaleAspectFill);
        avatar->imageView()->setClipsToBounds(true);
        avatar->setCornerRadius(side / 2);
        avatar->setMasksToBounds(true);
        avatar->setTag(int(kKTCommentLikeHeadImageTagStart + i));
        avatar->addTarget(this, &KTCommentLikeView::onClickHeaderImage, kit::ControlEventTouchUpInside);
        kit::WebCache::setBackgroundImageWithURL(
            avatar, QUrl(kit::describe(likers.at(i).toObject().value(QStringLiteral("avatar")))),
            kit::ControlStateNormal, kit::Image::named(QStringLiteral("DefaultHeadImage")),
            kit::ImageLoaderRetryFailed | kit::ImageLoaderHandleCookies);
        addSubview(avatar);
    }
}

void KTCommentLikeView::onClickHeaderImage(kit::Button* sender)
{
    if (KTCommentLikeViewDelegate* d = delegate(); d && sender)
        d->KTCommentLikeView_withButtonIndex(this, qint64(sender->tag()) - kKTCommentLikeHeadImageTagStart);
}

/*
 * Lays out a bar of two buttons and a title at the top of the screen and passes the taps on to a
 * delegate. Both constructors end in the same set-up, which makes the items as children of the
 * bar, so Qt deletes them with it. Taps reach the host only through the delegate, which is looked
 * up anew at each tap.
 */
#include "Common/KTNavigationView.h"

#include "Common/KTCommonResources.h"
#include "Common/KTStyle.h"
#include "kit/ui/ImageView.h"

namespace {

// Shared by the constructor and the layout, so the bar's size and the places of its items come
// from the same width.
QRectF barFrame()
{
    return QRectF(0, 0, KTStyle::W(), kKTNavigationHeight);
}

}  // namespace

KTNavigationView::KTNavigationView(QWidget* parent) : kit::View(barFrame(), parent)
{
    setBackgroundColor(Qt::transparent);
    initSubViews();
}

KTNavigationView::KTNavigationView(const QRectF& frame, QWidget* parent) : KTNavigationView(parent)
{
    Q_UNUSED(frame);  // the bar always spans the top of the screen
}

void KTNavigationView::initSubViews()
{
    // Needed before the back button's image is looked up by name.
    KTCommonResources::load();
    const double w = barFrame().width();
    // Holds what the two buttons have in common; image, font and target are set on each
    // afterwards.
    auto makeItem = [this](const QRectF& frame) {
        auto* button = new kit::Button(frame, this);
        button->setBackgroundColor(Qt::transparent);
        button->imageView()->setContentMode(kit::ContentMode::ScaleAspectFill);
        button->imageView()->setClipsToBounds(true);
        return button;
    };
    m_leftBarItem =
        makeItem(QRectF(0, KTStyle::kStatusBarHeight, kKTNavigationItemWidth, KTStyle::kNavigationBarHeight));
    m_leftBarItem->setImage(kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::ControlStateNormal);
    m_leftBarItem->addTarget(this, &KTNavigationView::onClickLeft, kit::ControlEventTouchUpInside);

    // On a screen 320 wide the right button starts at x = 260 and the title takes the 200 between
    // the two buttons. It gets no image or text here, so the host has to supply one.
    m_rightBarItem = makeItem(QRectF(w - kKTNavigationItemWidth, KTStyle::kStatusBarHeight,
                                     kKTNavigationItemWidth, KTStyle::kNavigationBarHeight));
    m_rightBarItem->titleLabel()->setFont(KTStyle::bodyFont());
    m_rightBarItem->addTarget(this, &KTNavigationView::onClickRight, kit::ControlEventTouchUpInside);

    m_naviagtionTitle = new kit::Label(QRectF(kKTNavigationItemWidth, KTStyle::kStatusBarHeight,
                                              w - 2 * kKTNavigationItemWidth, KTStyle::kNavigationBarHeight),
                                       this);
    m_naviagtionTitle->setFont(KTStyle::titleFont());
    m_naviagtionTitle->setTextAlignment(kit::TextAlignment::Center);
    m_naviagtionTitle->setBackgroundColor(Qt::transparent);
    m_naviagtionTitle->setTextColor(Qt::white);
}

// With no delegate set, or one that is gone, the tap is dropped.
void KTNavigationView::onClickLeft()
{
    if (KTNavigationViewDelegate* d = m_delegate.get())
        d->onClickNavigationViewLeftBarItem();
}

void KTNavigationView::onClickRight()
{
    if (KTNavigationViewDelegate* d = m_delegate.get())
        d->onClickNavigationViewRightBarItem();
}

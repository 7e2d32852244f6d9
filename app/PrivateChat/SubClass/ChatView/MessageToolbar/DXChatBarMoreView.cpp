/*
 * Lays out three image buttons in a row and forwards their taps to the delegate. The constructor
 * builds the buttons once, each wired to one of the action methods. An action first checks that
 * there is a delegate and that it accepts the call, then passes the panel itself along, so a
 * missing delegate makes a tap do nothing.
 */
#include "PrivateChat/SubClass/ChatView/MessageToolbar/DXChatBarMoreView.h"
#include "PrivateChat/SubClass/ChatView/KTChatViewResources.h"

#include "kit/ui/Button.h"

namespace {
constexpr double kMoreButtonSide = 60;
constexpr double kButtonTop = 10;
}  // namespace

DXChatBarMoreView::DXChatBarMoreView(const QRectF& frame, int type, QWidget* parent)
    : kit::View(frame, parent)
{
    setupSubviewsForType(type);
}

void DXChatBarMoreView::setupSubviewsForType(int)
{
    // Must come before the buttons look up their images by name.
    KTChatViewResources::load();
    setBackgroundColor(Qt::transparent);
    // Four slots of 60 points share the width with five equal gaps; the fourth stays empty.
    const double gap = (bounds().width() - 4 * kMoreButtonSide) / 5;
    // Returns a button already placed, parented to the panel and wired to its action; only x, the
    // images and the action differ.
    auto make = [this](double x, const char* normal, const char* highlighted,
                       void (DXChatBarMoreView::*action)()) {
        auto* button = kit::Button::buttonWithType(kit::Button::Custom, this);
        button->setFrame(QRectF(x, kButtonTop, kMoreButtonSide, kMoreButtonSide));
        button->setImage(kit::Image::named(QString::fromLatin1(normal)));
        button->setImage(kit::Image::named(QString::fromLatin1(highlighted)), kit::ControlStateHighlighted);
        button->addTarget(this, action, kit::ControlEventTouchUpInside);
        return button;
    };
    // With a width of 320 the gap is (320 - 240) / 5 = 16, so the buttons start at 16, 92 and 168.
    m_takePicButton = make(gap, "ChatBar_camera", "ChatBar_cameraSelect", &DXChatBarMoreView::takePicAction);
    m_photoButton = make(2 * gap + kMoreButtonSide, "ChatBar_photo", "ChatBar_photoSeclect",
                         &DXChatBarMoreView::photoAction);
    m_locationButton = make(3 * gap + 2 * kMoreButtonSide, "ChatBar_location", "ChatBar_locationSeclect",
                            &DXChatBarMoreView::locationAction);
}

void DXChatBarMoreView::takePicAction()
{
    if (auto* d = delegate(); d && d->respondsToTakePic())
        d->moreViewTakePicAction(this);
}

void DXChatBarMoreView::photoAction()
{
    if (auto* d = delegate(); d && d->respondsToPhoto())
        d->moreViewPhotoAction(this);
}

void DXChatBarMoreView::locationAction()
{
    if (auto* d = delegate(); d && d->respondsToLocation())
        d->moreViewLocationAction(this);
}

void DXChatBarMoreView::takeAudioCallAction()
{
    if (auto* d = delegate(); d && d->respondsToAudioCall())
        d->moreViewAudioCallAction(this);
}

void DXChatBarMoreView::takeVideoCallAction()
{
    if (auto* d = delegate(); d && d->respondsToVideoCall())
        d->moreViewVideoCallAction(this);
}

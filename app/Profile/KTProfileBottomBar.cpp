/*
 * Builds the two-button bar and divides its width between the buttons, which have empty frames
 * until layoutPrintButtonFrameWithPrintButtonWidth() is called, as the constructor doesn't place
 * them.
 */
#include "Profile/KTProfileBottomBar.h"

#include "Common/KTStyle.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"

namespace {

kit::Button* barButton(const QString& title, const QString& image)
{
    auto* button = new kit::Button(QRectF());
    button->setBackgroundColor(KTStyle::profileBar());
    button->setTitle(title, kit::ControlStateNormal);
    button->setTitleColor(kit::Color::whiteColor(), kit::ControlStateNormal);
    button->setImage(kit::Image::named(image), kit::ControlStateNormal);
    return button;
}

}  // namespace

KTProfileBottomBar::KTProfileBottomBar(const QRectF& frame, QWidget* parent) : kit::View(frame, parent)
{
    setBackgroundColor(KTStyle::profileBar());
    setObjectName(QStringLiteral("bottomBlacView"));
    m_privateChatButton = barButton(QStringLiteral(" 私聊"), QStringLiteral("UserCenterPrivate"));
    m_privateChatButton->setObjectName(QStringLiteral("privateChatButton"));
    addSubview(m_privateChatButton);
    m_followButton = barButton(QStringLiteral(" 关注"), QStringLiteral("UserCenterFollow"));
    m_followButton->setObjectName(QStringLiteral("followButton"));
    addSubview(m_followButton);
}

void KTProfileBottomBar::layoutPrintButtonFrameWithPrintButtonWidth(double w)
{
    // The animation block holds the bar weakly, so it does nothing if it runs after the bar is
    // destroyed.
    QPointer<KTProfileBottomBar> self(this);
    kit::animate(0.2, [self, w] {
        if (!self)
            return;
        // On a bar 320 wide, w = 160 gives each button 160. With w = 320 "私聊" fills the bar and
        // "关注" shrinks to zero width at the right edge.
        self->m_privateChatButton->setFrame(QRectF(0, 0, w, kHeight));
        self->m_followButton->setFrame(QRectF(w, 0, self->frame().width() - w, self->frame().height()));
    });
}

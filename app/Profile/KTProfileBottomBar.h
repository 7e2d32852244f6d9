#pragma once

#include "kit/ui/Button.h"
#include "kit/ui/View.h"

#include <QPointer>

// Another user's bottom bar on the personal page: "私聊" and "关注" side by side, or
// "私聊" alone across the bar once the user is followed.
class KTProfileBottomBar : public kit::View {
    Q_OBJECT
public:
    static constexpr double kHeight = 49;

    explicit KTProfileBottomBar(const QRectF& frame, QWidget* parent = nullptr);

    kit::Button* privateChatButton() const { return m_privateChatButton; }
    kit::Button* followButton() const { return m_followButton; }
    // "私聊" takes `w` of the width and "关注" the rest, animated.
    void layoutPrintButtonFrameWithPrintButtonWidth(double w);

private:
    QPointer<kit::Button> m_privateChatButton;
    QPointer<kit::Button> m_followButton;
};

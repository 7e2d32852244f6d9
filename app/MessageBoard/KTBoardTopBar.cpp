/*
 * Builds the board's bar items and keeps the comment dot in step with the server. The dot and the
 * segments are created on first use and then reused, so install() and a refresh can come in either
 * order and still work on the same label. Taps leave as signals, while the dot changes only when a
 * reply or an error arrives.
 */
#include "MessageBoard/KTBoardTopBar.h"

#include "Common/KTHotMessageInterface.h"
#include "Common/KTListTables.h"
#include "Common/KTReply.h"
#include "Common/KTStyle.h"
#include "kit/core/Value.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Image.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/SegmentedControl.h"

void KTBoardTopBar::install(kit::NavigationItem* item)
{
    item->setRightBarButtonItem(new kit::BarButtonItem(kit::Image::named(QStringLiteral("PublishMessage")),
                                                       kit::BarButtonItem::StylePlain, this,
                                                       [this] { emit composeTapped(); }));
    auto* left = new kit::Button(QRectF(0, 0, 60, KTStyle::kNavigationBarHeight));
    left->setImage(kit::Image::named(QStringLiteral("MyPublishMessage")), kit::ControlStateNormal);
    // The negative left inset shifts the image 30 points left inside the 60-point button.
    left->setImageEdgeInsets(kit::EdgeInsets{0, -30, 0, 0});
    left->addAction(
        this, [this](kit::Control*) { emit ownPostsTapped(); }, kit::ControlEventTouchUpInside);
    left->addSubview(newCommentDot());
    item->setLeftBarButtonItem(new kit::BarButtonItem(left));
    item->setTitleView(segments());
}

kit::Label* KTBoardTopBar::newCommentDot()
{
    // The guarded pointer turns null when the label is destroyed with its parent, so the next call
    // builds a fresh one, hidden until a reply shows it.
    if (!m_dot) {
        m_dot = new kit::Label(QRectF(20, 10, 8, 8));
        m_dot->setCornerRadius(4);
        // Half the 8-point side as radius, with clipping on, makes the square a circle.
        m_dot->setMasksToBounds(true);
        m_dot->setBackgroundColor(KTStyle::newCommentDot());
        m_dot->setHidden(true);
        m_dot->setObjectName(QStringLiteral("smallCircle"));
    }
    return m_dot;
}

kit::SegmentedControl* KTBoardTopBar::segments()
{
    if (!m_segments) {
        const double w = KTStyle::W();
        // The switch takes the middle third of the width: at 390 points it starts at 130 and is
        // 130 wide.
        m_segments = KTListTables::titleSegments({QStringLiteral("最新"), QStringLiteral("最热")},
                                                 QRectF(w / 3, 0, w / 3, 30), QStringLiteral("segmented"));
        m_segments->addTarget(this, &KTBoardTopBar::segmentTapped, kit::ControlEventValueChanged);
    }
    return m_segments;
}

void KTBoardTopBar::refreshNewCommentDot()
{
    // The callbacks hold a guarded pointer because the label may be gone by the time the answer
    // comes.
    QPointer<kit::Label> dot = newCommentDot();
    KTHotMessageInterface::shareInterface().getNewComment(
        [dot](const QJsonValue& reply) {
            if (!dot)
                return;
            // The count is turned into text and then parsed, so the number 2 and the text "2" both
            // show the dot; 0 hides it.
            const bool show = KTReply::status(reply).isSuccess() &&
                              kit::integerValue(kit::describe(kit::valueAt(
                                  reply, {QStringLiteral("objlist"), QStringLiteral("new_comment")}))) >= 1;
            dot->setHidden(!show);
        },
        [dot](const kit::HttpError&) {
            if (dot)
                dot->setHidden(true);
        },
        this);
}

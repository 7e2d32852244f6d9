#pragma once

#include "kit/ui/Forward.h"

#include <QObject>
#include <QPointer>

namespace kit {
class NavigationItem;
}

// The board's navigation bar: the composer's item on the right, the own posts' item on the
// left with the new-comment dot, and the "最新"/"最热" switch as the title. The dot shows
// while the community server counts at least one new comment on the user's posts, and goes
// on any other answer or a failed transfer. The bar's taps reach the board as signals.
class KTBoardTopBar : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Puts the three items on the board's navigation item.
    void install(kit::NavigationItem* item);
    kit::Label* newCommentDot();
    kit::SegmentedControl* segments();
    // Asks again whether new comments wait; the dot follows the answer.
    void refreshNewCommentDot();

signals:
    void composeTapped();
    void ownPostsTapped();
    void segmentChosen(kit::SegmentedControl* segments);

private:
    void segmentTapped(kit::SegmentedControl* segments) { emit segmentChosen(segments); }

    QPointer<kit::Label> m_dot;
    QPointer<kit::SegmentedControl> m_segments;
};

#pragma once

#include "kit/ui/Forward.h"
#include "kit/ui/Image.h"

#include <QRectF>
#include <QString>

// The bordered "关注" badge whose icon tells the relation: the people rows' and the
// conversation rows'.
struct KTFollowBadge {
    static KTFollowBadge build(kit::View* parent, double cornerRadius);
    // Places the badge at `frame`, its icon and word inside it.
    void layout(const QRectF& frame) const;
    // 3 shows the badge with "huguan", 1 with "OK"; anything else hides it and leaves
    // its icon as it was.
    void show(int followStatus) const;

    kit::Label* label = nullptr;
    kit::ImageView* image = nullptr;
    kit::Label* detail = nullptr;
};

// The views of a row that shows a followed person or a fan: a round avatar, the name,
// the signature, the bordered "关注" badge whose icon tells the relation, and the
// bottom line. Both rows lay them out alike.
class KTFollowRowViews {
public:
    // Builds the views into `contentView`.
    explicit KTFollowRowViews(kit::View* contentView);

    void layout(double contentHeight);
    // 3 shows the badge with "huguan", 1 with "OK"; anything else hides it and leaves
    // its icon as it was.
    void showFollowStatus(int followStatus);
    void showAvatar(const QString& imagePath);

    kit::ImageView* cavarImageView = nullptr;
    kit::Label* titleLabel = nullptr;
    kit::Label* signLabel = nullptr;
    kit::Label* followLabel = nullptr;
    kit::ImageView* followImageView = nullptr;
    kit::Label* detailFollow = nullptr;
    kit::View* bottomLineView = nullptr;
};

// An avatar from a URL used as it is, with a placeholder until (and unless) it comes.
void KTShowAvatar(kit::ImageView* view, const QString& imagePath, const QString& placeholder);

/*
 * Builds the views of a post card in two stages: the add functions create views with empty frames
 * and attach them to the parent, and the layout functions place them later, when the post and the
 * width are known. layoutPhotos also starts or cancels picture loads, while layoutActionBar sets
 * frames only and showCounts fills in titles and icons. No state is kept here: the caller holds
 * the pointers in Photos and ActionBar and passes them back. addPhotos and addActionBar must have
 * filled them first, since they are used without a null test.
 */
#include "MessageBoard/KTPostCardParts.h"

#include "Common/KTStyle.h"
#include "Common/UIView+SZKestrum.h"
#include "Post/KTMessageTableItem.h"
#include "kit/core/Value.h"
#include "kit/image/ImageLoader.h"
#include "kit/image/WebCache.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/web/InlineWebView.h"

#include <QUrl>
#include <algorithm>

namespace KTPostCardParts {

namespace {

// Retry an address that failed before, and send the shared cookies.
constexpr int kImageOptions = kit::ImageLoaderRetryFailed | kit::ImageLoaderHandleCookies;

void showPhoto(kit::Button* button, const QJsonValue& photo, double displayedWidth)
{
    // The width decides which rendition is requested, so it must be the width the button's frame
    // was given.
    kit::WebCache::setImageWithURL(button, QUrl(photoURL(photo, displayedWidth)), kit::ControlStateNormal,
                                   kit::Image::named(QStringLiteral("LoadingDefault")), kImageOptions);
}

}  // namespace

kit::Button* addButton(kit::View* parent)
{
    auto* button = new kit::Button(QRectF(), parent);
    parent->addSubview(button);
    return button;
}

kit::View* addLine(kit::View* parent)
{
    auto* line = new kit::View(QRectF(), parent);
    line->setBackgroundColor(kit::Color::groupTableViewBackground());
    parent->addSubview(line);
    return line;
}

kit::Button* addCountButton(kit::View* parent)
{
    kit::Button* button = addButton(parent);
    button->setBackgroundColor(kit::Color::clear());
    button->imageView()->setContentMode(kit::ContentMode::Center);
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
    button->titleLabel()->setFont(KTStyle::detailFont());
    button->setTitleColor(kit::Color::lightGray());
    return button;
}

kit::Label* addContentLabel(kit::View* parent)
{
    auto* label = new kit::Label(QRectF(), parent);
    label->setTextAlignment(kit::TextAlignment::Left);
    label->setTextColor(kit::Color::darkGray());
    label->setFont(KTStyle::secondaryFont());
    // 0 lifts the line limit, so the tail is cut only where the frame is too low for the text.
    label->setNumberOfLines(0);
    label->setLineBreakMode(kit::LineBreakMode::TruncatingTail);
    parent->addSubview(label);
    return label;
}

void addPhotos(Photos& photos, kit::View* parent)
{
    // The loop variable is a reference to the pointer, so each new button lands in the caller's
    // array. A second call would overwrite the pointers and leave the first nine buttons on the
    // parent.
    for (kit::Button*& photo : photos) {
        photo = addButton(parent);
        photo->imageView()->setContentMode(kit::ContentMode::ScaleAspectFill);
        photo->imageView()->setClipsToBounds(true);
    }
}

kit::Button* addFollowButton(kit::View* parent)
{
    kit::Button* button = addButton(parent);
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Center);
    button->titleLabel()->setFont(KTStyle::secondaryFont());
    button->setMasksToBounds(true);
    button->setCornerRadius(8);
    button->setBorderWidth(1);
    button->setBorderColor(KTStyle::green());
    button->setTitleColor(KTStyle::green());
    return button;
}

kit::Button* addTopicButton(kit::View* parent)
{
    kit::Button* button = addButton(parent);
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    button->titleLabel()->setFont(KTStyle::captionFont());
    button->setBackgroundColor(kit::Color::clear());
    return button;
}

kit::Button* addWebLinkButton(kit::View* parent)
{
    kit::Button* button = addButton(parent);
    button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    button->imageView()->setContentMode(kit::ContentMode::Center);
    button->titleLabel()->setFont(KTStyle::secondaryFont());
    button->setImage(kit::Image::named(QStringLiteral("HotMessageWebLink")));
    // The insets shift the icon to the right and pull the title to the left. They are fixed
    // figures that follow neither the screen scale nor the length of the title, so a different
    // icon or text needs them adjusted.
    button->setImageEdgeInsets(kit::EdgeInsets{0, 65, 0, 0});
    button->setTitleEdgeInsets(kit::EdgeInsets{0, -18, 0, 0});
    button->setTitleColor(KTStyle::blue());
    return button;
}

kit::InlineWebView* addTemplateView(kit::View* parent, const QColor& background)
{
    auto* view = new kit::InlineWebView(QRectF(), parent);
    view->setBackgroundColor(background);
    view->setUserInteractionEnabled(false);
    parent->addSubview(view);
    return view;
}

kit::ImageView* addClock(kit::View* parent)
{
    auto* clock = new kit::ImageView(QRectF(), parent);
    clock->setContentMode(kit::ContentMode::Center);
    clock->setImage(kit::Image::named(QStringLiteral("HotMessageClock")));
    parent->addSubview(clock);
    return clock;
}

kit::Label* addTimeLabel(kit::View* parent)
{
    auto* label = new kit::Label(QRectF(), parent);
    label->setTextAlignment(kit::TextAlignment::Left);
    label->setTextColor(kit::Color::lightGray());
    label->setFont(KTStyle::captionFont());
    parent->addSubview(label);
    return label;
}

QString photoURL(const QJsonValue& photo, double displayedWidth)
{
    // A photo shown 100 wide is requested 200 wide. An element that is not an object is treated
    // like one whose "filepath" is missing.
    return kit::ImageLoader::sizedURL(kit::describe(photo.toObject().value(QLatin1String("filepath"))),
                                      2 * displayedWidth);
}

void layoutPhotos(const Photos& photos, const QJsonArray& attachment, const PhotoGrid& grid)
{
    const int n = int(attachment.size());
    // Every frame is emptied first, so a button left over from a post with more photos takes no
    // room; the code below then places only the ones in use.
    for (kit::Button* photo : photos)
        photo->setFrame(QRectF());
    // A lone photo has its own size and ends here. The other eight still have to cancel their
    // loads, because a picture asked for by an earlier post may be on its way.
    if (n == 1) {
        photos[0]->setFrame(QRectF(grid.origin, QSizeF(grid.singleWidth, std::max(0.0, grid.singleHeight))));
        showPhoto(photos[0], attachment.at(0), grid.singleWidth);
        for (int i = 1; i < int(photos.size()); ++i)
            kit::WebCache::cancelCurrentImageLoad(photos[i]);
        return;
    }
    // Four photos use two columns, so index 2 starts the second row. With five there are three
    // columns: index 3 starts the second row and index 4 stands at column 1, row 1.
    const int columns = n == 4 ? 2 : 3;
    // With 12 photos the first nine are shown; with none, every button goes to the cancel branch.
    const int shown = std::min<int>(n, int(photos.size()));
    const double step = grid.side + grid.spacing;
    for (int i = 0; i < int(photos.size()); ++i) {
        kit::Button* photo = photos[i];
        if (i >= shown) {
            kit::WebCache::cancelCurrentImageLoad(photo);
            continue;
        }
        photo->setFrame(QRectF(grid.origin + QPointF((i % columns) * step, (i / columns) * step),
                               QSizeF(grid.side, grid.side)));
        showPhoto(photo, attachment.at(i), grid.side);
    }
}

ActionBar addActionBar(kit::View* parent)
{
    ActionBar bar{};
    bar.line = addLine(parent);
    bar.comment = addCountButton(parent);
    bar.divider1 = addLine(parent);
    bar.like = addCountButton(parent);
    bar.divider2 = addLine(parent);
    bar.collect = addCountButton(parent);
    return bar;
}

void layoutActionBar(const ActionBar& bar, double y, double width, double s)
{
    using SZKestrum::bottom;
    using SZKestrum::right;
    bar.line->setFrame(QRectF(0, y, width, 1));
    // The two dividers take 1 each, so a width of 320 gives buttons of 106: comment from 0 to 106,
    // like from 107 to 213, favourite from 214 to 320. Each x is read back from the frame set just
    // before, so the order of these calls matters.
    const double buttonWidth = (width - 2) / 3;
    const double barY = bottom(bar.line);
    // Centres the 25s divider in the 40s bar: 7.5 below the bar's top when s is 1.
    const double dividerY = barY + (40 * s - 25 * s) / 2;
    bar.comment->setFrame(QRectF(0, barY, buttonWidth, 40 * s));
    bar.divider1->setFrame(QRectF(right(bar.comment), dividerY, 1, 25 * s));
    bar.like->setFrame(QRectF(right(bar.divider1), barY, buttonWidth, 40 * s));
    bar.divider2->setFrame(QRectF(right(bar.like), dividerY, 1, 25 * s));
    bar.collect->setFrame(QRectF(right(bar.divider2), barY, buttonWidth, 40 * s));
}

void showCounts(const ActionBar& bar, const KTMessageTableItem& item)
{
    // Only "99" fills an icon; "1" or any other text gives the plain one. These are the values
    // KTPostActions writes.
    const auto given = [](const QString& flag) { return flag == QLatin1String("99"); };
    // The leading space keeps the count off the icon.
    bar.comment->setTitle(QLatin1Char(' ') + item.commentCount());
    bar.like->setTitle(QLatin1Char(' ') + item.likeCount());
    bar.collect->setTitle(QLatin1Char(' ') + item.collectcount());
    bar.comment->setImage(kit::Image::named(QStringLiteral("HotMessageNoDiscuss")));
    bar.like->setImage(kit::Image::named(given(item.isLike()) ? QStringLiteral("HotMessageSupport")
                                                              : QStringLiteral("HotMessageNoSupport")));
    bar.collect->setImage(kit::Image::named(given(item.isCollect()) ? QStringLiteral("HotMessageCollect")
                                                                    : QStringLiteral("HotMessageNoCollect")));
}

}  // namespace KTPostCardParts

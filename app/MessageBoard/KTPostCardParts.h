#pragma once

#include <QColor>
#include <QJsonArray>
#include <QPointF>
#include <QString>
#include <array>

class KTMessageTableItem;

namespace kit {
class Button;
class ImageView;
class InlineWebView;
class Label;
class View;
}  // namespace kit

// The pieces every post card is built from (the board's cells, a user's posts, a topic's
// posts): plain buttons and hairlines, the count buttons of the comment/like/favourite
// bar, the text label, the nine photo buttons, and how the photos and the bar are laid out.
namespace KTPostCardParts {

using Photos = std::array<kit::Button*, 9>;

kit::Button* addButton(kit::View* parent);
kit::View* addLine(kit::View* parent);
// A comment, like or favourite count: grey detail text beside a centred icon.
kit::Button* addCountButton(kit::View* parent);
// The post's text: dark grey, as many lines as it needs.
kit::Label* addContentLabel(kit::View* parent);
// Nine photo buttons that fill their frame and clip to it.
void addPhotos(Photos& photos, kit::View* parent);
// The rounded green "follow" button beside the author.
kit::Button* addFollowButton(kit::View* parent);
// The topic a post came from: small text, left-aligned, on no background.
kit::Button* addTopicButton(kit::View* parent);
// The post's link: blue text after the link icon.
kit::Button* addWebLinkButton(kit::View* parent);
// The page a template drew, on `background`; it takes no touches, so taps reach the card.
kit::InlineWebView* addTemplateView(kit::View* parent, const QColor& background);
// The clock icon before the post's time, and the time's light grey caption.
kit::ImageView* addClock(kit::View* parent);
kit::Label* addTimeLabel(kit::View* parent);

// The rendition of a photo element at a displayed width: "<filepath>@<2 × width>w.jpg".
QString photoURL(const QJsonValue& photo, double displayedWidth);

// Where the photos go: one photo stands alone, `singleWidth` wide and `singleHeight`
// high (no room when that is not positive, though it is still asked for); four stand in
// two rows of two, any other number in rows of three squares of `side` `spacing` apart,
// nine at most.
struct PhotoGrid {
    QPointF origin;
    double singleWidth = 0;
    double singleHeight = 0;
    double side = 0;
    double spacing = 0;
};
// Places the photos of `attachment` and asks for their pictures; the buttons left over
// take no room and stop loading.
void layoutPhotos(const Photos& photos, const QJsonArray& attachment, const PhotoGrid& grid);

// The comment/like/favourite bar under a hairline at `y`, across `width`, on a screen of
// scale `s` (W / 320): three equal buttons 40 × s high with short dividers between them.
struct ActionBar {
    kit::View* line;
    kit::Button* comment;
    kit::View* divider1;
    kit::Button* like;
    kit::View* divider2;
    kit::Button* collect;
};
ActionBar addActionBar(kit::View* parent);
void layoutActionBar(const ActionBar& bar, double y, double width, double s);
// The post's counts on the bar, with the like and favourite icons filled when the user
// gave them ("99").
void showCounts(const ActionBar& bar, const KTMessageTableItem& item);

}  // namespace KTPostCardParts

/*
 * Builds the hairline, buttons and dividers of the bar as direct children of the view it is given,
 * with no container of its own, so y and width are in that view's coordinates. For each post the
 * card calls layout for the frames and showCounts for the numbers and icons, while visibility is
 * changed through setHidden alone. Taps go out as signals without a post; the card adds the one it
 * shows.
 */
#include "Post/KTPostBar.h"

#include "Common/KTStyle.h"
#include "Common/UIView+SZKestrum.h"
#include "Post/KTMessageTableItem.h"
#include "Post/KTPostLayout.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

using namespace KTPostLayout;
using SZKestrum::bottom;
using SZKestrum::right;

namespace {

// A count: grey detail text beside a centred icon.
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

}  // namespace

KTPostBar::KTPostBar(kit::View* parent)
{
    m_line = addLine(parent);
    m_comment = addCountButton(parent);
    m_divider1 = addLine(parent);
    m_like = addCountButton(parent);
    m_divider2 = addLine(parent);
    m_collect = addCountButton(parent);
    m_comment->addTarget(this, &KTPostBar::commentTapped, kit::ControlEventTouchUpInside);
    m_like->addTarget(this, &KTPostBar::likeTapped, kit::ControlEventTouchUpInside);
    m_collect->addTarget(this, &KTPostBar::collectTapped, kit::ControlEventTouchUpInside);
}

// KTPostCard::rowHeight counts 1 + 40 × s for this bar, so a change of height here must be made
// there too.
void KTPostBar::layout(double y, double width)
{
    const double s = S();
    m_line->setFrame(QRectF(0, y, width, 1));
    // The two points taken off are the dividers: a width of 362 gives buttons of 120, and 120 + 1
    // + 120 + 1 + 120 fills it exactly.
    const double buttonWidth = (width - 2) / 3;
    const double barY = bottom(m_line);
    // Centres the 25 × s divider in the 40 × s bar, 7.5 below its top when s is 1.
    const double dividerY = barY + (40 * s - 25 * s) / 2;
    m_comment->setFrame(QRectF(0, barY, buttonWidth, 40 * s));
    m_divider1->setFrame(QRectF(right(m_comment), dividerY, 1, 25 * s));
    m_like->setFrame(QRectF(right(m_divider1), barY, buttonWidth, 40 * s));
    m_divider2->setFrame(QRectF(right(m_like), dividerY, 1, 25 * s));
    m_collect->setFrame(QRectF(right(m_divider2), barY, buttonWidth, 40 * s));
}

// A mark of "99" is the user's own like or favourite.
void KTPostBar::showCounts(const KTMessageTableItem& item)
{
    // Any other value, an empty one included, gives the unfilled icon.
    const auto given = [](const QString& flag) { return flag == QLatin1String("99"); };
    m_comment->setTitle(QLatin1Char(' ') + item.commentCount());
    m_like->setTitle(QLatin1Char(' ') + item.likeCount());
    m_collect->setTitle(QLatin1Char(' ') + item.collectcount());
    m_comment->setImage(kit::Image::named(QStringLiteral("HotMessageNoDiscuss")));
    // Both states name an image, so a reused card does not keep the icon of its earlier post.
    m_like->setImage(kit::Image::named(given(item.isLike()) ? QStringLiteral("HotMessageSupport")
                                                            : QStringLiteral("HotMessageNoSupport")));
    m_collect->setImage(kit::Image::named(given(item.isCollect()) ? QStringLiteral("HotMessageCollect")
                                                                  : QStringLiteral("HotMessageNoCollect")));
}

void KTPostBar::setHidden(bool hidden)
{
    for (QWidget* view :
         std::initializer_list<QWidget*>{m_line, m_comment, m_divider1, m_like, m_divider2, m_collect})
        view->setHidden(hidden);
}

#include "UserTopic/KTTopicListCell.h"

#include "Common/KTStyle.h"
#include "Common/KTUtility.h"
#include "Common/UIView+SZKestrum.h"
#include "kit/image/ImageLoader.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"

namespace {

// In points, never scaled.
constexpr double kStateWidth = 30;

}  // namespace

KTTopicListCell::KTTopicListCell(Style style, const QString& reuseIdentifier, QWidget* parent)
    : KTCoverRowCell(0, style, reuseIdentifier, parent)
{
    const double half = coverSide() / 2;
    m_state = addLabel(KTStyle::indexFont(), kit::Color::whiteColor(), kit::TextAlignment::Center);
    m_state->setCornerRadius(3);
    m_state->setMasksToBounds(true);

    // Post count, view count and time share the lower half in thirds.
    const double third = textWidth() / 3;
    const double countY = SZKestrum::bottom(name());
    m_postnum = addLabel(KTStyle::detailFont(), kit::Color::lightGray(), kit::TextAlignment::Left);
    m_postnum->setFrame(QRectF(textX(), countY, third, half));
    m_looknum = addLabel(KTStyle::detailFont(), kit::Color::lightGray(), kit::TextAlignment::Left);
    m_looknum->setFrame(QRectF(SZKestrum::right(m_postnum), countY, third, half));
    m_addtime = addLabel(KTStyle::detailFont(), kit::Color::lightGray(), kit::TextAlignment::Right);
    m_addtime->setFrame(QRectF(SZKestrum::right(m_looknum), countY, third, half));
}

void KTTopicListCell::setListItem(const KTTopicListItemPtr& item)
{
    m_listItem = item;
    if (!item)
        return;
    const double s = coverSide();
    setCover(QUrl(kit::ImageLoader::sizedURL(item->imgtopic(), 2 * s)));
    name()->setText(item->name());
    m_postnum->setText(item->postnum());
    m_looknum->setText(item->looknum());
    m_addtime->setText(item->addtime());
    m_state->setText(item->state());

    // The name is as wide as its text, up to the room the badge leaves where there is one.
    const bool hot = item->state() == u"HOT";
    const bool badge = hot || item->state() == u"NEW";
    const double room = badge ? textWidth() - kStateWidth - 10 : textWidth();
    const QRectF nameFrame = name()->frame();
    name()->setFrame(QRectF(
        nameFrame.topLeft(),
        QSizeF(KTUtility::singleLineWidthWithString(item->name(), KTStyle::secondaryFont(), room), s / 2)));
    m_state->setHidden(!badge);
    if (badge) {
        // The badge follows the end of the name, centred on the name's line.
        m_state->setFrame(QRectF(SZKestrum::right(name()) + 10, SZKestrum::top(name()) + (s / 2 - 18) / 2,
                                 kStateWidth, 18));
        m_state->setBackgroundColor(hot ? KTStyle::pink() : KTStyle::blue());
    }
}

#pragma once

#include "Post/KTPostCard.h"
#include "kit/ui/TableViewCell.h"

#include <array>
#include <memory>

class KTPostActions;

// A list row that shows one post as a KTPostCard; the lists' cells are this plus their own
// extras. The card's parts are reached through the cell as the lists have always reached
// them (attachment1 … attachment9 are attachments()[0] … [8]).
class KTPostCell : public kit::TableViewCell {
    Q_OBJECT
public:
    KTPostCell(KTPostCard::Shape shape, Style style, const QString& reuseIdentifier, QWidget* parent);

    KTPostCard* card() const { return m_card; }
    // Where the card's taps go.
    void setActions(KTPostActions* actions) { m_card->setActions(actions); }

    kit::View* cellBg() const { return m_card; }
    kit::View* topBG() const { return m_card->topBG(); }
    kit::Button* headImage() const { return m_card->headImage(); }
    kit::Button* sexAndAge() const { return m_card->sexAndAge(); }
    kit::Label* officiaLabel() const { return m_card->officiaLabel(); }
    kit::Button* userName() const { return m_card->userName(); }
    kit::Button* comeFrom() const { return m_card->comeFrom(); }
    kit::Button* attention() const { return m_card->attention(); }
    const std::array<kit::Button*, 9>& attachments() const { return m_card->attachments(); }
    kit::Button* attachment1() const { return attachments()[0]; }
    kit::Button* attachment2() const { return attachments()[1]; }
    kit::Button* attachment3() const { return attachments()[2]; }
    kit::Button* attachment4() const { return attachments()[3]; }
    kit::Button* attachment5() const { return attachments()[4]; }
    kit::Button* attachment6() const { return attachments()[5]; }
    kit::Button* attachment7() const { return attachments()[6]; }
    kit::Button* attachment8() const { return attachments()[7]; }
    kit::Button* attachment9() const { return attachments()[8]; }
    kit::Label* contentText() const { return m_card->contentText(); }
    kit::Button* webLink() const { return m_card->webLink(); }
    kit::InlineWebView* webView() const { return m_card->webView(); }
    kit::ImageView* timeImage() const { return m_card->timeImage(); }
    kit::Label* timeLabel() const { return m_card->timeLabel(); }
    kit::Button* likeButton() const { return m_card->likeButton(); }
    kit::Button* commentButton() const { return m_card->commentButton(); }
    kit::Button* collectButton() const { return m_card->collectButton(); }
    kit::View* horizontalLine() const { return m_card->horizontalLine(); }
    kit::View* verticalLine1() const { return m_card->verticalLine1(); }
    kit::View* verticalLine2() const { return m_card->verticalLine2(); }

private:
    KTPostCard* m_card;
};

// A cell of one shape showing one record type (a post record or a kind of it), and its
// measures, for owners that size their rows without a cell.
template <KTPostCard::Shape Shape, typename Post = KTMessageTableItem>
class KTPostCellOf : public KTPostCell {
public:
    using Metrics = KTPostCard::Metrics;
    using PostPtr = std::shared_ptr<Post>;
    KTPostCellOf(Style style, const QString& reuseIdentifier, QWidget* parent)
        : KTPostCell(Shape, style, reuseIdentifier, parent)
    {
    }

    // The post shown, and a post to show (none empties the card).
    PostPtr messageItem() const { return std::static_pointer_cast<Post>(card()->post()); }
    void setMessageItem(const PostPtr& item) { showPost(item); }

    static double screenScale() { return KTPostCard::screenScale(); }
    static double contentWidth() { return KTPostCard::contentWidth(Shape); }
    static double gridSide() { return KTPostCard::gridSide(Shape); }
    static Metrics measure(const KTMessageTableItem& item) { return KTPostCard::measure(Shape, item); }
    static double rowHeight(const Metrics& metrics) { return KTPostCard::rowHeight(Shape, metrics); }
    static double heightForMessageItem(const KTMessageTableItem& item) { return rowHeight(measure(item)); }

protected:
    // Lays the card out for the post; its measures, for the cell's own extras.
    Metrics showPost(const PostPtr& item)
    {
        const Metrics metrics = item ? measure(*item) : Metrics{};
        card()->setPost(item, metrics);
        return metrics;
    }
};

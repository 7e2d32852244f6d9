#pragma once

#include "MessageBoard/KTPostCardParts.h"
#include "MessageBoard/KTUserReleaseItem.h"
#include "kit/ui/TableViewCell.h"

#include <QUrl>
#include <array>

namespace kit {
class Button;
class ImageView;
class InlineWebView;
class Label;
class View;
}  // namespace kit

// The five variable heights measuring a post gives to the layout; the page sizes its rows
// from them without a cell.
struct KTUserReleaseCellMetrics {
    double comeFromHeight = 0;    // the topic line, 0 for none
    double contentHeight = 0;     // the text, folded
    double webViewHeight = 0;     // the filled-in template form, 0 for none
    double webLinkHeight = 0;     // the web link, 0 for none
    double photoTotalHeight = 0;  // the photo block with the 8 points under it, 0 for none
};

// One post of a user's posts page as a white card: the date (large day, small month), the
// topic line, up to nine photos, the folded text, the web link, the filled-in template form,
// then the comment, like and favourite buttons over a grey strip. The cell only displays:
// the page adds targets and tags to its buttons.
class KTUserReleaseTableCell : public kit::TableViewCell {
    Q_OBJECT
public:
    // Lengths of the card, in points (never scaled).
    static constexpr double kWebLinkHeight = 25;
    static constexpr double kSpaceBetweenImages = 5;
    static constexpr double kCellBGCutTopBG = 8;
    static constexpr double kTimeLabelHeight = 5;

    explicit KTUserReleaseTableCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                                    QWidget* parent = nullptr);

    // W / 320, the card's content width W - 20 s, and a grid photo's side.
    static double screenScale();
    static double contentWidth();
    static double gridSide();

    static KTUserReleaseCellMetrics measure(const KTMessageTableItem& item);
    static double cardHeight(const KTUserReleaseCellMetrics& metrics);
    static double rowHeight(const KTUserReleaseCellMetrics& metrics);
    static double heightForMessageItem(const KTMessageTableItem& item);

    void initSubViews();
    void setMessageItem(const KTUserReleaseItemPtr& item);
    void setCellInfoWithMessageItem(const KTUserReleaseItem& item, double comeFromHeight,
                                    double contentHeight, double webViewHeight, double webLinkHeight,
                                    double photoTotalHeight);
    const KTUserReleaseItemPtr& messageItem() const { return m_messageItem; }

    kit::View* cellBg() const { return m_cellBg; }
    kit::View* topBG() const { return m_topBG; }
    kit::Label* dateLabel() const { return m_dateLabel; }
    kit::Button* comeFrom() const { return m_comeFrom; }
    // attachment1 … attachment9 are attachments()[0] … [8].
    const std::array<kit::Button*, 9>& attachments() const { return m_attachments; }
    kit::Label* contentText() const { return m_contentText; }
    kit::Button* webLink() const { return m_webLink; }
    kit::InlineWebView* webView() const { return m_webView; }
    kit::ImageView* timeImage() const { return m_timeImage; }
    kit::Label* timeLabel() const { return m_timeLabel; }
    kit::Button* likeButton() const { return m_bar.like; }
    kit::Button* commentButton() const { return m_bar.comment; }
    kit::Button* collectButton() const { return m_bar.collect; }
    kit::View* horizontalLine() const { return m_bar.line; }
    kit::View* verticalLine1() const { return m_bar.divider1; }
    kit::View* verticalLine2() const { return m_bar.divider2; }
    kit::View* spaceBetweenCell() const { return m_spaceBetweenCell; }

private:
    void layoutPhotos(const KTUserReleaseItem& item, double y0, double photoTotalHeight);

    kit::View* m_cellBg = nullptr;
    kit::View* m_topBG = nullptr;
    kit::Label* m_dateLabel = nullptr;
    kit::Button* m_comeFrom = nullptr;
    std::array<kit::Button*, 9> m_attachments{};
    kit::Label* m_contentText = nullptr;
    kit::Button* m_webLink = nullptr;
    kit::InlineWebView* m_webView = nullptr;
    kit::ImageView* m_timeImage = nullptr;
    kit::Label* m_timeLabel = nullptr;
    KTPostCardParts::ActionBar m_bar{};
    kit::View* m_spaceBetweenCell = nullptr;
    KTUserReleaseItemPtr m_messageItem;
};

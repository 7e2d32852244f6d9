#pragma once

#include "MessageBoard/KTPostCardParts.h"
#include "Post/KTMessageTableItem.h"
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

// What measuring a post gives to the layout of a topic page's post cell.
struct KTTopicDetailCellMetrics {
    double contentHeight = 0;     // C: the text
    double nickNameWidth = 0;     // N: the nickname
    double webViewHeight = 0;     // V: the template page, 0 for none
    double webLinkHeight = 0;     // L: the web-link row, 0 for none
    double photoTotalHeight = 0;  // P: the photo block with the 8 points under it, 0 for none
};

// One post in a topic's page: a white card on a grey band with the author row, the
// photos, the text, the web link, the filled-in template form, the time and the
// comment/like/favourite bar. Frames are computed by hand from the record and the screen's
// width; the page sizes its rows with the same rule (rowHeight). The cell only displays:
// the page wires its controls.
class KTTopicDetailCell : public kit::TableViewCell {
    Q_OBJECT
public:
    // In points, never scaled.
    static constexpr double kSexAndAgeWidth = 35;
    static constexpr double kSexAndAgeHeight = 18;
    static constexpr double kAttentionWidth = 60;
    static constexpr double kAttentionHeight = 26;
    static constexpr double kWebLinkHeight = 25;
    static constexpr double kSpaceBetweenImages = 5;
    static constexpr double kSpaceBetweenTopBGLeftToHeadImage = 8;
    static constexpr double kTimeLabelHeight = 40;

    explicit KTTopicDetailCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                               QWidget* parent = nullptr);

    static double screenScale();  // s = W / 320
    static double gridSide();     // c = (W − 10 − 20s) / 3
    static KTTopicDetailCellMetrics measure(const KTMessageTableItem& item);
    // 57 + 90s + C + L + V + P: the height of cellBg.
    static double rowHeight(const KTTopicDetailCellMetrics& metrics);
    static double heightForMessageItem(const KTMessageTableItem& item);

    void initSubViews();
    void setMessageItem(const KTMessageTableItemPtr& item);
    void setCellInfoWithMessageItem(const KTMessageTableItem& item, double contentHeight,
                                    double nickNameWidth, double webViewHeight, double webLinkHeight,
                                    double photoTotalHeight);
    const KTMessageTableItemPtr& messageItem() const { return m_messageItem; }

    kit::View* cellBg() const { return m_cellBg; }
    kit::View* topBG() const { return m_topBG; }
    kit::Button* headImage() const { return m_headImage; }
    kit::Button* sexAndAge() const { return m_sexAndAge; }
    kit::Label* officiaLabel() const { return m_officiaLabel; }
    kit::Button* userName() const { return m_userName; }
    kit::Button* attention() const { return m_attention; }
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

private:
    void layoutAuthorRow(const KTMessageTableItem& item, double nickNameWidth);
    void layoutPhotos(const KTMessageTableItem& item, double photoTotalHeight);

    kit::View* m_cellBg = nullptr;
    kit::View* m_topBG = nullptr;
    kit::Button* m_headImage = nullptr;
    kit::Button* m_sexAndAge = nullptr;
    kit::Label* m_officiaLabel = nullptr;
    kit::Button* m_userName = nullptr;
    kit::Button* m_attention = nullptr;
    std::array<kit::Button*, 9> m_attachments{};
    kit::Label* m_contentText = nullptr;
    kit::Button* m_webLink = nullptr;
    kit::InlineWebView* m_webView = nullptr;
    kit::ImageView* m_timeImage = nullptr;
    kit::Label* m_timeLabel = nullptr;
    KTPostCardParts::ActionBar m_bar{};
    KTMessageTableItemPtr m_messageItem;
    QUrl m_templateURL;  // the last template page loaded
};

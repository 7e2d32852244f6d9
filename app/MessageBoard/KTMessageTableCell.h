#pragma once

#include "MessageBoard/KTPostCardParts.h"
#include "Post/KTMessageTableItem.h"
#include "kit/ui/TableViewCell.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <array>

namespace kit {
class Button;
class ImageView;
class InlineWebView;
class Label;
}  // namespace kit

// Constants of the post card, in points (never scaled).
inline constexpr double kSpaceBetweenTopBGLeftToHeadImage = 8;
inline constexpr double kSexAndAgeWidth = 35;
inline constexpr double kSexAndAgeHeight = 18;
inline constexpr double kAttentionWidth = 60;
inline constexpr double kAttentionHeight = 26;
inline constexpr double kWebLinkHeight = 25;
inline constexpr double kSpaceBetweenImages = 5;
inline constexpr double kTimeLabelHeight = 40;
// The official account: its posts carry no sex and age badge.
inline constexpr auto kKTSuperUUID = "20150417184100687006207050";

// The six values that measuring a record gives to the layout. Owners size their rows
// from them without a cell (heightForMessageItem).
struct KTMessageTableCellMetrics {
    double contentHeight = 0;     // CH: the text label
    double nickNameWidth = 0;     // NW: the nickname button
    double webViewHeight = 0;     // WVH: the template page, 0 for none
    double webLinkHeight = 0;     // WLH: the web link row, 0 for none
    double photoTotalHeight = 0;  // PTH: the photo block with the 8 points below it, 0 for none
    bool appPush = false;         // an app-promotion row
};

// One post record as a white card in a list row: author row, photos, text, web link,
// template page, time and the comment/like/favourite bar; or an app-promotion banner.
// The cell only displays: the owner adds targets and tags to its buttons.
class KTMessageTableCell : public kit::TableViewCell {
    Q_OBJECT
public:
    explicit KTMessageTableCell(Style style = StyleDefault, const QString& reuseIdentifier = {},
                                QWidget* parent = nullptr);

    // Lengths the card is built from, on the current main screen.
    static double screenScale();   // M = W / 320
    static double contentWidth();  // A = W - 2 × (7 × M) - 2 × 8
    static double gridSide();      // s = (A - 2 × 5) / 3

    static KTMessageTableCellMetrics measure(const KTMessageTableItem& item);
    // The row height the owner gives the row: the height of cellBg.
    static double rowHeight(const KTMessageTableCellMetrics& metrics);
    static double heightForMessageItem(const KTMessageTableItem& item);
    // The template page of a record: "<showTemplateURL>/<extend percent-encoded>", or an
    // empty URL when that is not an http or https address.
    static QUrl templateURL(const KTMessageTableItem& item);

    void initSubViews();
    void setMessageItem(const KTMessageTableItemPtr& item);
    void setCellInfoWithMessageItem(const KTMessageTableItem& item, double contentHeight,
                                    double nickNameWidth, double webViewHeight, double webLinkHeight,
                                    double photoTotalHeight, bool appPush);

    const KTMessageTableItemPtr& messageItem() const { return m_messageItem; }

    kit::View* cellBg() const { return m_cellBg; }
    kit::View* topBG() const { return m_topBG; }
    kit::Button* headImage() const { return m_headImage; }
    kit::Button* sexAndAge() const { return m_sexAndAge; }
    kit::Label* officiaLabel() const { return m_officiaLabel; }
    kit::Button* userName() const { return m_userName; }
    kit::Button* comeFrom() const { return m_comeFrom; }
    kit::Button* attention() const { return m_attention; }
    // attachment1 … attachment9 are attachments()[0] … [8].
    const std::array<kit::Button*, 9>& attachments() const { return m_attachments; }
    kit::Button* attachment1() const { return m_attachments[0]; }
    kit::Button* attachment2() const { return m_attachments[1]; }
    kit::Button* attachment3() const { return m_attachments[2]; }
    kit::Button* attachment4() const { return m_attachments[3]; }
    kit::Button* attachment5() const { return m_attachments[4]; }
    kit::Button* attachment6() const { return m_attachments[5]; }
    kit::Button* attachment7() const { return m_attachments[6]; }
    kit::Button* attachment8() const { return m_attachments[7]; }
    kit::Button* attachment9() const { return m_attachments[8]; }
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
    kit::ImageView* advert() const { return m_advert; }

private:
    void layoutAuthorRow(const KTMessageTableItem& item, double nickNameWidth);
    void layoutPhotos(const KTMessageTableItem& item, double photoTotalHeight);

    kit::View* m_cellBg = nullptr;
    kit::View* m_topBG = nullptr;
    kit::Button* m_headImage = nullptr;
    kit::Button* m_sexAndAge = nullptr;
    kit::Label* m_officiaLabel = nullptr;
    kit::Button* m_userName = nullptr;
    kit::Button* m_comeFrom = nullptr;
    kit::Button* m_attention = nullptr;
    std::array<kit::Button*, 9> m_attachments{};
    kit::Label* m_contentText = nullptr;
    kit::Button* m_webLink = nullptr;
    kit::InlineWebView* m_webView = nullptr;
    kit::ImageView* m_timeImage = nullptr;
    kit::Label* m_timeLabel = nullptr;
    KTPostCardParts::ActionBar m_bar{};
    KTMessageTableItemPtr m_messageItem;
    kit::ImageView* m_advert = nullptr;
    QUrl m_templateURL;  // the last template page loaded
};

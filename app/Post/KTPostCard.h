#pragma once

#include "Post/KTMessageTableItem.h"
#include "Post/KTPostAuthorRow.h"
#include "Post/KTPostBar.h"
#include "Post/KTPostLayout.h"
#include "Post/KTPostPhotoGrid.h"
#include "kit/ui/Forward.h"
#include "kit/ui/View.h"

#include <QJsonArray>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <array>
#include <memory>

class KTPostActions;

namespace kit {
class InlineWebView;
}  // namespace kit

// One post drawn as a card, in every list of posts: the author row (KTPostAuthorRow), up
// to nine photos (KTPostPhotoGrid), the text, the web link, the filled-in template form,
// the time, and the comment, like and favourite bar (KTPostBar). The card is the row's
// background, holding the white card itself. Its buttons act on its record through the
// KTPostActions it is given, so screens wire nothing.
// The three lists draw it in three shapes:
// - Board: an inset card with rounded corners on a grey row; the topic line under the
//   nickname; the official account shows no badge; a promotion record is a banner.
// - Topic: a full-width card under a grey band; no topic line.
// - Release: a user's own posts: no author row, the topic line under the date (which the
//   cell draws), an empty time strip, the bar under the card over a grey strip.
class KTPostCard : public kit::View {
    Q_OBJECT
public:
    using Shape = KTPostShape;

    // What measuring a record gives to the layout; lists size their rows from it without a
    // card. Zero heights are parts the record does not have.
    struct Metrics {
        double contentHeight = 0;     // the text label
        double nickNameWidth = 0;     // the nickname button (not in Release)
        double webViewHeight = 0;     // the template page
        double webLinkHeight = 0;     // the web link row
        double photoTotalHeight = 0;  // the photo block with the 8 points below it
        double comeFromHeight = 0;    // the topic line under the date (Release)
        bool appPush = false;         // a promotion row (Board)
    };

    explicit KTPostCard(Shape shape, QWidget* parent = nullptr);

    static double screenScale() { return KTPostLayout::S(); }  // W / 320
    // The width of the text and the photos, and a grid photo's side.
    static double contentWidth(Shape shape) { return KTPostLayout::contentWidth(shape); }
    static double gridSide(Shape shape) { return KTPostLayout::gridSide(shape); }
    static Metrics measure(Shape shape, const KTMessageTableItem& item);
    // The height of the row: the card's own.
    static double rowHeight(Shape shape, const Metrics& metrics);
    static QString photoURL(const QJsonValue& photo, double displayedWidth)
    {
        return KTPostPhotoGrid::photoURL(photo, displayedWidth);
    }
    // The template page of a record, or an empty URL when that is not an http or https address.
    static QUrl templateURL(const KTMessageTableItem& item);

    Shape shape() const { return m_shape; }
    // Lays the card out for `post` (measured as `metrics`); taps act on it from then on.
    void setPost(const KTMessageTableItemPtr& post, const Metrics& metrics);
    const KTMessageTableItemPtr& post() const { return m_post; }
    // Where the card's taps go; nothing happens while there is none.
    void setActions(KTPostActions* actions);

    kit::View* topBG() const { return m_topBG; }
    // The author row: nullptr in Release.
    kit::Button* headImage() const { return m_author ? m_author->headImage() : nullptr; }
    kit::Button* sexAndAge() const { return m_author ? m_author->sexAndAge() : nullptr; }
    kit::Label* officiaLabel() const { return m_author ? m_author->officiaLabel() : nullptr; }
    kit::Button* userName() const { return m_author ? m_author->userName() : nullptr; }
    kit::Button* attention() const { return m_author ? m_author->attention() : nullptr; }
    // The topic line: nullptr in Topic.
    kit::Button* comeFrom() const { return m_comeFrom; }
    const std::array<kit::Button*, 9>& attachments() const { return m_photos->buttons(); }
    kit::Label* contentText() const { return m_contentText; }
    kit::Button* webLink() const { return m_webLink; }
    kit::InlineWebView* webView() const { return m_webView; }
    kit::ImageView* timeImage() const { return m_timeImage; }
    kit::Label* timeLabel() const { return m_timeLabel; }
    kit::View* horizontalLine() const { return m_bar->line(); }
    kit::Button* commentButton() const { return m_bar->comment(); }
    kit::View* verticalLine1() const { return m_bar->divider1(); }
    kit::Button* likeButton() const { return m_bar->like(); }
    kit::View* verticalLine2() const { return m_bar->divider2(); }
    kit::Button* collectButton() const { return m_bar->collect(); }
    // The grey strip under a Release card.
    kit::View* spaceBetweenCell() const { return m_spaceBetweenCell; }

private:
    void addBody();
    void layoutTopicLine(const KTMessageTableItem& item, double height);
    void layoutTemplate(const KTMessageTableItem& item, double x, double width, double height);
    void layoutTime(const KTMessageTableItem& item, double x, double side);
    void wireTaps();

    Shape m_shape;
    KTMessageTableItemPtr m_post;
    // The actions (a KTPostActions), held weakly: they belong to the screen.
    QPointer<QObject> m_actions;
    KTPostActions* actions() const;
    QUrl m_templateURL;  // the last template page loaded
    kit::View* m_topBG = nullptr;
    std::unique_ptr<KTPostAuthorRow> m_author;
    kit::Button* m_comeFrom = nullptr;
    std::unique_ptr<KTPostPhotoGrid> m_photos;
    kit::Label* m_contentText = nullptr;
    kit::Button* m_webLink = nullptr;
    kit::InlineWebView* m_webView = nullptr;
    kit::ImageView* m_timeImage = nullptr;
    kit::Label* m_timeLabel = nullptr;
    std::unique_ptr<KTPostBar> m_bar;
    kit::View* m_spaceBetweenCell = nullptr;
};

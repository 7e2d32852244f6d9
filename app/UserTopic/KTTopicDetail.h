#pragma once

#include "Common/KTActionSheet.h"
#include "Common/KTViewController.h"
#include "Post/KTMessageTableItem.h"
#include "UserTopic/KTTopicDetailActions.h"
#include "UserTopic/KTTopicDetailHeader.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/TableView.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class KTTopicPostList;
namespace kit {
class Button;
class View;
}  // namespace kit

// A topic's page: the topic's banner header over its posts, ten at a time from the last
// post's id. Every opener does the same: create it, set the topic id and a block, push
// it; the back item calls the block with whether the topic's follow state may have
// changed here (a follow in the header, or the introduction opened), then pops. The
// screen is thin: the posts are a KTTopicPostList, the actions on them KTTopicDetailActions.
class KTTopicDetail : public KTViewController,
                      public kit::TableViewDataSource,
                      public kit::TableViewDelegate,
                      public kit::GestureRecognizerDelegate,
                      public KTActionSheetDelegate,
                      public KTTopicDetailHeaderDelegate {
    Q_OBJECT
public:
    explicit KTTopicDetail(QObject* parent = nullptr);
    ~KTTopicDetail() override;
    QString className() const override { return QStringLiteral("KTTopicDetail"); }

    // --- entry ---
    QString topicId() const { return m_topicId; }
    void setTopicId(const QString& id);
    void setDismissBlock(std::function<void(bool changed)> block) { m_dismissBlock = std::move(block); }
    bool isAttentionChanged() const { return m_isAttentionChanged; }
    // A follow tap in the header, kept until the introduction is opened from this page.
    bool isClickAttention() const { return m_isClickAttention; }
    void onClickLeftButtonItem();
    void onClickRightButtonItem();
    // A post went out from the composer opened here: the first page again, from the top.
    void composerDidPublish();

    // --- views and state ---
    void viewDidLoad() override;
    kit::View* topicInfoBG();
    kit::TableView* topicInfoTable();
    KTTopicDetailHeader* topicHeader();
    // "viewTopic"'s "objlist", once it came.
    const std::optional<QJsonObject>& topicInfoDic() const { return m_topicInfoDic; }
    KTTopicPostList& list() { return *m_list; }
    KTTopicDetailActions& actions() { return *m_actions; }
    qint64 topicPageIndex() const;
    QString lastId() const;
    qint64 longPressIndex() const { return m_actions->longPressIndex(); }

    // --- loading ---
    void getTopicInfo();
    void loadTopicData();
    void loadTopicMoreInfo();

    // --- the table ---
    int numberOfRowsInSection(kit::TableView* tableView, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;

    // --- post actions ---
    void onClickHeadImage(kit::Button* sender) { m_actions->headImage(sender); }
    void onClickAttention(kit::Button* sender) { m_actions->attention(sender); }
    void onClickWebLinkButton(kit::Button* sender) { m_actions->webLink(sender); }
    void onClickCommentButton(kit::Button* sender) { m_actions->comment(sender); }
    void onClickLikeButton(kit::Button* sender) { m_actions->like(sender); }
    void onClickCollectButton(kit::Button* sender) { m_actions->collect(sender); }
    // Photo button N opens the viewer on photo N - 1.
    void onClickImageButton1(kit::Button* sender) { onClickImageButton(sender, 0); }
    void onClickImageButton2(kit::Button* sender) { onClickImageButton(sender, 1); }
    void onClickImageButton3(kit::Button* sender) { onClickImageButton(sender, 2); }
    void onClickImageButton4(kit::Button* sender) { onClickImageButton(sender, 3); }
    void onClickImageButton5(kit::Button* sender) { onClickImageButton(sender, 4); }
    void onClickImageButton6(kit::Button* sender) { onClickImageButton(sender, 5); }
    void onClickImageButton7(kit::Button* sender) { onClickImageButton(sender, 6); }
    void onClickImageButton8(kit::Button* sender) { onClickImageButton(sender, 7); }
    void onClickImageButton9(kit::Button* sender) { onClickImageButton(sender, 8); }
    void onClickImageButton(kit::Button* sender, int photoIndex) { m_actions->photo(sender, photoIndex); }
    void handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer)
    {
        m_actions->longPress(recognizer);
    }
    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex) override;
    void sendMessageFailAlertView() { m_actions->sendMessageFailAlertView(); }

    // --- the header ---
    void KTTopicDetailHeader_withEvent(KTTopicDetailHeader* header, unsigned event) override;
    void attentionTopic();

    // Pushes a screen opened from this page (released when there is no navigation controller).
    void pushScreen(kit::ViewController* screen, bool animated = true);

private:
    void setNavigationBar();
    void initSubViews();
    void openIntroduction();

    QString m_topicId;
    std::function<void(bool)> m_dismissBlock;
    KTTopicPostList* m_list;
    KTTopicDetailActions* m_actions;
    std::optional<QJsonObject> m_topicInfoDic;
    bool m_isAttentionChanged = false;
    bool m_isClickAttention = false;
    QPointer<kit::View> m_topicInfoBG;
    QPointer<kit::TableView> m_topicInfoTable;
    QPointer<KTTopicDetailHeader> m_topicHeader;
};

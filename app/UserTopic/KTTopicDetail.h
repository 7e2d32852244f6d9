#pragma once

#include "Common/KTViewController.h"
#include "Post/KTMessageTableItem.h"
#include "Post/KTPostHost.h"
#include "Post/KTPostTables.h"
#include "UserTopic/KTTopicDetailCell.h"
#include "UserTopic/KTTopicDetailHeader.h"
#include "kit/ui/Forward.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/TableView.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

class KTPostActions;
class KTTopicPostList;

// A topic's page: the topic's banner header over its posts, ten at a time from the last
// post's id. Every opener does the same: create it, set the topic id and a block, push
// it; the back item calls the block with whether the topic's follow state may have
// changed here (a follow in the header, or the introduction opened), then pops. The
// screen is thin: the posts are a KTTopicPostList; the cards act on them through
// KTPostActions, with this page as their host.
class KTTopicDetail : public KTViewController,
                      public KTPostTablesOf<KTTopicDetailCell>,
                      public kit::GestureRecognizerDelegate,
                      public KTTopicDetailHeaderDelegate,
                      public KTPostHost {
    Q_OBJECT
public:
    explicit KTTopicDetail(QObject* parent = nullptr);
    ~KTTopicDetail() override;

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
    KTPostActions& actions() { return *m_actions; }
    qint64 topicPageIndex() const;
    QString lastId() const;

    // --- loading ---
    void getTopicInfo();
    void loadTopicData();
    void loadTopicMoreInfo();

    // --- the posts' host ---
    kit::View* postNoticeView() override { return topicInfoBG(); }
    KTMessageTableItemPtr postWithID(const QString& postID) override;
    void reloadPost(const KTMessageTableItemPtr& post) override;
    void removePost(const QString& postID) override;

    // --- the header ---
    void KTTopicDetailHeader_withEvent(KTTopicDetailHeader* header, unsigned event) override;
    void attentionTopic();

    // Pushes a screen opened from this page (released when there is no navigation controller).
    void pushScreen(kit::ViewController* screen, bool animated = true) override;

protected:
    // The table shows the topic's posts; a tapped row opens its post's page.
    PostList* postListOf(const QObject* table) override;
    KTPostActions* postActionsOf(PostList& list) override;
    void openRow(const KTMessageTableItemPtr& post) override;

private:
    void setNavigationBar();
    void initSubViews();
    void openIntroduction();

    QString m_topicId;
    std::function<void(bool)> m_dismissBlock;
    KTTopicPostList* m_list;
    KTPostActions* m_actions;
    std::optional<QJsonObject> m_topicInfoDic;
    bool m_isAttentionChanged = false;
    bool m_isClickAttention = false;
    QPointer<kit::View> m_topicInfoBG;
    QPointer<kit::TableView> m_topicInfoTable;
    QPointer<KTTopicDetailHeader> m_topicHeader;
};

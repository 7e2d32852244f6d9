#pragma once

#include "Common/KTViewController.h"
#include "MessageBoard/KTCommentLikeView.h"
#include "MessageBoard/KTCommentList.h"
#include "MessageBoard/KTCommentReplyBar.h"
#include "Post/KTPostHost.h"
#include "kit/ui/Button.h"
#include "kit/ui/Forward.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextView.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

class KTCommentActions;
class KTCommentTextView;
class KTPostActions;
namespace kit {
struct Notification;
}  // namespace kit

// One post's page ("详情"): the post in the board's card with its likers under it, the
// comments ten at a time, and the reply bar at the bottom. The screen is thin: the
// comments and the post are a paged list (KTCommentList), the reply bar and its sending
// are KTCommentReplyBar, the actions on the comments are KTCommentActions; the post's card
// acts through KTPostActions, with this page as its host (its comment button opens the
// reply box, its follow shows no toast).
class KTUserComment : public KTViewController,
                      public kit::TableViewDataSource,
                      public kit::TableViewDelegate,
                      public kit::GestureRecognizerDelegate,
                      public KTCommentLikeViewDelegate,
                      public KTPostHost,
                      public KTCommentReplyHost {
    Q_OBJECT
public:
    explicit KTUserComment(QObject* parent = nullptr);
    ~KTUserComment() override;

    // --- entry ---
    QString postID() const { return m_list->postID(); }
    void setPostID(const QString& id) { m_list->setPostID(id); }
    // A preset reply target (the new-comment notices).
    QString commentUserId() const { return m_commentUserId; }
    void setCommentUserId(const QString& id) { m_commentUserId = id; }
    QString toNickname() const { return m_toNickname; }
    void setToNickname(const QString& name) { m_toNickname = name; }
    // Called by the back item with whether the favourite button was used here.
    void setDismissBlock(std::function<void(bool isCollection)> block) { m_dismissBlock = std::move(block); }

    // --- state ---
    qint64 pageIndex() const { return m_list->pageIndex(); }
    const KTCommentSubjectItemPtr& objectCellItem() { return m_list->post(); }
    KTCommentList::Comments& commentArray() { return m_list->comments(); }
    QJsonArray& likeHeaderArray() { return m_list->likers(); }
    QString toUserID() const;
    bool isCollection() const { return m_isCollection; }
    void setIsCollection(bool value) { m_isCollection = value; }
    double commentSubjectHeight() const { return m_commentSubjectHeight; }
    qint64 longPressIndex() const;
    double keyboardHeight() const;
    KTCommentList& list() { return *m_list; }
    KTCommentReplyBar& replyBar() { return *m_replyBar; }
    KTCommentActions& actions() { return *m_actions; }
    KTPostActions& postActions() { return *m_postActions; }

    // --- views ---
    void viewDidLoad() override;
    kit::View* viewBg();
    kit::TableView* commentTable();
    KTCommentLikeView* commentLikeView();
    kit::Label* emptyCommentInfo();
    // Shown in place of the post while its first load failed: never a page without a word.
    kit::Label* loadFailedInfo();
    kit::View* replyView();
    kit::View* replyTopLine();
    KTCommentTextView* replayText();
    kit::Button* replayButton();
    // The section header " 共N条评论".
    kit::View* sectionHeaderView();

    // --- loading ---
    void loadCommentInfo();
    void loadCommentMoreInfo();
    void loadCommentWithPageIndex(const QString& page);
    void onClickLeftButtonItem();
    // Pushes a screen opened from this page (released when there is no navigation controller).
    void pushScreen(kit::ViewController* screen, bool animated = true) override;

    // --- the table ---
    int numberOfSectionsInTableView(kit::TableView*) override { return 2; }
    int numberOfRowsInSection(kit::TableView* tableView, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    double heightForHeaderInSection(kit::TableView* tableView, int section) override;
    QWidget* viewForHeaderInSection(kit::TableView* tableView, int section) override;
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    void scrollViewWillBeginDecelerating(kit::ScrollView* scrollView) override;
    // The post row's height: the board card's own, plus the likers row when the post has likes.
    double postRowHeight();

    // --- the reply bar ---
    void changeReplayTextFrame(qint64 lines);
    void onClickObjectCommentButton(kit::Button* sender);
    void onClickInputSend();
    kit::View* replyNoticeView() override { return viewBg(); }
    kit::TableView* replyTable() override { return commentTable(); }
    double replyPostRowHeight() override { return m_commentSubjectHeight; }
    void replyAccepted() override { loadCommentInfo(); }

    // --- the post's host, and the comments' long press ---
    kit::View* postNoticeView() override { return viewBg(); }
    KTMessageTableItemPtr postWithID(const QString& postID) override;
    void reloadPost(const KTMessageTableItemPtr&) override { m_list->reloadTable(); }
    // The post's own page offers no deletion of the post.
    void removePost(const QString&) override {}
    bool commentHere(const KTMessageTableItemPtr& post) override;
    void handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer);
    void deleteCommetRecordWithCommentID(const QString& commentID);
    void KTCommentLikeView_withButtonIndex(KTCommentLikeView* view, qint64 index) override;

private:
    void setNavigationBar();
    void initSubViews();

    KTCommentList* m_list;
    KTCommentReplyBar* m_replyBar;
    KTCommentActions* m_actions;
    KTPostActions* m_postActions;
    QString m_commentUserId;
    QString m_toNickname;
    std::function<void(bool)> m_dismissBlock;
    bool m_isCollection = false;
    double m_commentSubjectHeight = 0;
    QPointer<kit::View> m_viewBg;
    QPointer<kit::TableView> m_commentTable;
    QPointer<KTCommentLikeView> m_commentLikeView;
    QPointer<kit::Label> m_emptyCommentInfo;
    QPointer<kit::Label> m_loadFailedInfo;
};

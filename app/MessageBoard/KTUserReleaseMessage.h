#pragma once

#include "Common/KTActionSheet.h"
#include "Common/KTNavigationView.h"
#include "Common/KTViewController.h"
#include "MessageBoard/KTMyInfoEmptyView.h"
#include "MessageBoard/KTUserReleaseHeader.h"
#include "MessageBoard/KTUserReleaseList.h"
#include "Post/KTPostHost.h"
#include "kit/ui/Forward.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/TableView.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>

class KTPostActions;

// A user's posts page ("个人动态"): the user's header over the user's posts, ten at a time,
// each under its day and month. The own page (no id, or the signed-in user's) shows the
// count of new comments and leads to them; another user's page lists only the first reply's
// posts unless the two follow each other. The page hides the system bar and draws its own,
// which fades in as the list scrolls. The screen is thin: the posts are a paged list
// (KTUserReleaseList); the cards act on them through KTPostActions, with this page as their
// host.
class KTUserReleaseMessage : public KTViewController,
                             public kit::TableViewDataSource,
                             public kit::TableViewDelegate,
                             public kit::GestureRecognizerDelegate,
                             public KTActionSheetDelegate,
                             public KTUserReleaseHeaderDelegate,
                             public KTNavigationViewDelegate,
                             public KTMyInfoEmptyViewDelegate,
                             public KTPostHost {
    Q_OBJECT
public:
    static constexpr int kNewMessageSheetTag = 8002;

    explicit KTUserReleaseMessage(QObject* parent = nullptr);
    ~KTUserReleaseMessage() override;

    // --- entry ---
    // Whose posts; nothing (or the signed-in user's id) for the own page.
    QString userReleaseID() const { return m_list->userReleaseID(); }
    void setUserReleaseID(const QString& id) { m_list->setUserReleaseID(id); }

    // --- state ---
    bool isOwnPage() const;
    const QString& titleName() const { return m_titleName; }
    KTUserReleaseList::Items& dataArray() { return m_list->items(); }
    qint64 page() const { return m_list->pageIndex(); }
    KTUserReleaseList& list() { return *m_list; }
    KTPostActions& postActions() { return *m_postActions; }

    // --- views ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    kit::View* backGround();
    KTNavigationView* navigationBar();
    KTUserReleaseHeader* releaseHeader();
    kit::TableView* tableView();
    KTMyInfoEmptyView* emptyView();
    kit::Label* emptyShowInfo();
    kit::View* footView();
    kit::View* footLeftView();
    kit::View* footRightView();
    kit::Label* footInfo();

    // --- loading ---
    void refreshData();
    void loadMoreData();
    void getMoreListWithPageIndex(const QString& page);
    void settingHeaderViewWithDic(const QJsonObject& personalInfo);
    // The notice that ends another user's list for users who do not follow each other.
    void showTableFootView();
    // The header again after its height changed, so that the table takes the new height.
    void resetTableHeader();
    // Pushes a screen opened from this page (released when there is no navigation controller).
    void pushScreen(kit::ViewController* screen, bool animated = true) override;

    // --- answers ---
    void onClickNavigationViewLeftBarItem() override;
    void onClickNavigationViewRightBarItem() override;
    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex) override;
    void KTUserReleaseHeader_withEvent(KTUserReleaseHeader* header, unsigned event) override;
    void onClickKTMyInfoEmptyViewButton() override;

    // --- the table ---
    int numberOfRowsInSection(kit::TableView* tableView, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    void scrollViewDidScroll(kit::ScrollView* scrollView) override;

    // --- the posts' host ---
    void handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer);
    kit::View* postNoticeView() override { return backGround(); }
    KTMessageTableItemPtr postWithID(const QString& postID) override;
    void reloadPost(const KTMessageTableItemPtr& post) override;
    // The last post gone, the page asks for the first page again.
    void removePost(const QString& postID) override;

private:
    void initSubViews();
    // The new-comment notices, asking for `pageSize` comments ("10000": all of them).
    void openNewMessages(const QString& pageSize);
    void firstPage(qint64 pageCount, const QJsonObject* personalInfo);

    KTUserReleaseList* m_list;
    KTPostActions* m_postActions;
    QString m_titleName;
    QPointer<kit::View> m_backGround;
    QPointer<KTNavigationView> m_navigationBar;
    QPointer<KTUserReleaseHeader> m_releaseHeader;
    QPointer<kit::TableView> m_tableView;
    QPointer<KTMyInfoEmptyView> m_emptyView;
    QPointer<kit::Label> m_emptyShowInfo;
    QPointer<kit::View> m_footView;
    QPointer<kit::View> m_footLeftView;
    QPointer<kit::View> m_footRightView;
    QPointer<kit::Label> m_footInfo;
};

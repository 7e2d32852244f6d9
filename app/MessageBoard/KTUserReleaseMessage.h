#pragma once

#include "Common/KTActionSheet.h"
#include "Common/KTNavigationView.h"
#include "Common/KTViewController.h"
#include "MessageBoard/KTMyInfoEmptyView.h"
#include "MessageBoard/KTUserReleaseHeader.h"
#include "MessageBoard/KTUserReleaseList.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/TableView.h"

#include <QJsonObject>
#include <QPointer>
#include <QString>

class KTUserReleaseActions;
namespace kit {
class Button;
class Label;
class View;
}  // namespace kit

// A user's posts page ("个人动态"): the user's header over the user's posts, ten at a time,
// each under its day and month. The own page (no id, or the signed-in user's) shows the
// count of new comments and leads to them; another user's page lists only the first reply's
// posts unless the two follow each other. The page hides the system bar and draws its own,
// which fades in as the list scrolls. The screen is thin: the posts are a paged list
// (KTUserReleaseList), the taps on them are KTUserReleaseActions.
class KTUserReleaseMessage : public KTViewController,
                             public kit::TableViewDataSource,
                             public kit::TableViewDelegate,
                             public kit::GestureRecognizerDelegate,
                             public KTActionSheetDelegate,
                             public KTUserReleaseHeaderDelegate,
                             public KTNavigationViewDelegate,
                             public KTMyInfoEmptyViewDelegate {
    Q_OBJECT
public:
    static constexpr int kControlTagBase = 10000;
    static constexpr int kReportSheetTag = 8000;
    static constexpr int kDeleteSheetTag = 8001;
    static constexpr int kNewMessageSheetTag = 8002;

    explicit KTUserReleaseMessage(QObject* parent = nullptr);
    ~KTUserReleaseMessage() override;
    QString className() const override { return QStringLiteral("KTUserReleaseMessage"); }

    // --- entry ---
    // Whose posts; nothing (or the signed-in user's id) for the own page.
    QString userReleaseID() const { return m_list->userReleaseID(); }
    void setUserReleaseID(const QString& id) { m_list->setUserReleaseID(id); }

    // --- state ---
    bool isOwnPage() const;
    const QString& titleName() const { return m_titleName; }
    KTUserReleaseList::Items& dataArray() { return m_list->items(); }
    qint64 page() const { return m_list->pageIndex(); }
    qint64 longPressIndex() const;
    KTUserReleaseList& list() { return *m_list; }
    KTUserReleaseActions& actions() { return *m_actions; }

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
    void pushScreen(kit::ViewController* screen, bool animated = true);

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

    // --- the cells' buttons (tag 10000 + row) ---
    void onClickComeFromButton(kit::Button* sender);
    void onClickImageButton(kit::Button* sender, qint64 photoIndex);
    void onClickImageButton1(kit::Button* sender) { onClickImageButton(sender, 0); }
    void onClickImageButton2(kit::Button* sender) { onClickImageButton(sender, 1); }
    void onClickImageButton3(kit::Button* sender) { onClickImageButton(sender, 2); }
    void onClickImageButton4(kit::Button* sender) { onClickImageButton(sender, 3); }
    void onClickImageButton5(kit::Button* sender) { onClickImageButton(sender, 4); }
    void onClickImageButton6(kit::Button* sender) { onClickImageButton(sender, 5); }
    void onClickImageButton7(kit::Button* sender) { onClickImageButton(sender, 6); }
    void onClickImageButton8(kit::Button* sender) { onClickImageButton(sender, 7); }
    void onClickImageButton9(kit::Button* sender) { onClickImageButton(sender, 8); }
    void onClickWebLinkButton(kit::Button* sender);
    void onClickCommentButton(kit::Button* sender);
    void onClickLikeButton(kit::Button* sender);
    void onClickCollectButton(kit::Button* sender);
    void handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer);

private:
    void initSubViews();
    void firstPage(qint64 pageCount, const QJsonObject* personalInfo);

    KTUserReleaseList* m_list;
    KTUserReleaseActions* m_actions;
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

#pragma once

#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTViewController.h"
#include "MessageBoard/KTHotspotStatusBar.h"
#include "MessageBoard/KTMessageBoardActions.h"
#include "Post/KTMessageTableItem.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class KTChatMessgeExt;
class KTMessageBoardList;
namespace kit {
class Button;
class Control;
class ImageView;
class Label;
class ScrollView;
class SegmentedControl;
class Timer;
class View;
struct Notification;
}  // namespace kit

// The message board, the first tab's root: the newest and hottest posts side by side in
// a paged scroll view, each list paged by 10 with its first page cached; the actions on
// a post; and, above the newest list, the hotspot status bar with its online check. The
// screen is thin: the lists (KTMessageBoardList), the post actions (KTMessageBoardActions)
// and the status bar (KTHotspotStatusBar) are objects of their own, and the operations
// below that belong to them hand over to them.
class KTMessageBoard : public KTViewController,
                       public kit::TableViewDataSource,
                       public kit::TableViewDelegate,
                       public KTAlertViewDelegate,
                       public kit::GestureRecognizerDelegate,
                       public KTActionSheetDelegate,
                       public kit::TabBarControllerDelegate,
                       public kit::LocationManagerDelegate {
    Q_OBJECT
public:
    using ItemList = QList<KTMessageTableItemPtr>;

    explicit KTMessageBoard(QObject* parent = nullptr);
    ~KTMessageBoard() override;
    QString className() const override { return QStringLiteral("KTMessageBoard"); }

    // --- lists, paging and caches ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void setNavigationBar();
    kit::Label* smallCircle();
    void onClickRightButtonItem();
    void onClickLeftButtonItem();
    void entrySettingTabBar();
    void getNewMessage();
    void initSubViews();

    kit::ScrollView* contentView();
    kit::View* messageHotView();
    kit::View* messageNewView();
    kit::SegmentedControl* segmented();
    kit::TableView* messageNewTable();
    kit::TableView* messageHotTable();
    ItemList& messageHotArray();
    ItemList& messageNewArray();

    qint64 hotPageIndex() const;
    qint64 newPageIndex() const;
    QString lastId() const;
    qint64 longPressIndex() const { return m_actions->longPressIndex(); }
    bool isPopBuyAlert() const { return m_statusBar->isPopBuyAlert(); }
    void setIsPopBuyAlert(bool value) { m_statusBar->setIsPopBuyAlert(value); }
    int followType() const { return m_actions->followType(); }
    KTChatMessgeExt* chatMessageExt() const { return m_actions->chatMessageExt(); }

    void loadMessageHotData();
    void loadMessageNewData();
    void loadMessageHotMoreInfo();
    void loadMessageNewMoreInfo();
    void loadMessageHotDataOfPageIndex(const QString& pageIndex);
    void loadMessageNewDataOfPageIndex(const QString& pageIndex);

    int numberOfRowsInSection(kit::TableView* tableView, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;

    void upLoadLogWithIndex(const QString& pageIndex);
    void upLoadLogWithRefer_tag(const QString& refer_tag, const QString& page_tag, const QString& page_idx);
    void scrollViewDidEndDecelerating(kit::ScrollView* scrollView) override;
    void onSwitchSegmented(kit::SegmentedControl* segmented);
    void settingCurrentScrollsToTop();
    ItemList messageNewItemsInit();
    ItemList messageHotItemsInit();
    void tabBarController_didSelectViewController(kit::TabBarController* tabBarController,
                                                  kit::ViewController* viewController) override;

    // --- post actions ---
    void onClickCommentButton(kit::Button* sender) { m_actions->comment(sender); }
    void onClickLikeButton(kit::Button* sender) { m_actions->like(sender); }
    void onClickCollectButton(kit::Button* sender) { m_actions->collect(sender); }
    void onClickHeadImage(kit::Button* sender) { m_actions->headImage(sender); }
    void onClickComeFrom(kit::Button* sender) { m_actions->comeFrom(sender); }
    void onClickAttention(kit::Button* sender) { m_actions->attention(sender); }
    void attentionUserAdd(const KTMessageTableItemPtr& item, qint64) { m_actions->attentionAdd(item); }
    void attentionUserCancel(const KTMessageTableItemPtr& item, qint64) { m_actions->attentionCancel(item); }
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
    void onClickImageButton(kit::Button* sender, qint64 photoIndex) { m_actions->photo(sender, photoIndex); }
    void onClickWebLink(kit::Button* sender) { m_actions->webLink(sender); }
    void handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer)
    {
        m_actions->longPress(recognizer);
    }
    void KTActionSheet_clickedButtonAtIndex(KTActionSheet*, int buttonIndex) override
    {
        m_actions->sheetClicked(buttonIndex);
    }
    void deleteRecordByDateArray(ItemList& array, kit::TableView* tableView, kit::View* messageView);
    void sendMessageFailAlertView() { m_actions->sendMessageFailAlertView(); }
    // The id of the post the last long press was on (deletion and report act on it).
    QString longPressPostID() const { return m_actions->longPressPostID(); }

    // --- hotspot status bar, online check, location, messaging notices ---
    kit::View* olvanoWIFIHeadView() { return m_statusBar->headView(); }
    kit::ImageView* olvanoWIFIImage() { return m_statusBar->image(); }
    kit::Label* olvanoWIFILabel() { return m_statusBar->label(); }
    kit::Button* olvanoWIFIButton() { return m_statusBar->button(); }
    kit::LocationManager* locationManager() { return m_statusBar->locationManager(); }
    kit::Timer* checkOnlineTimer() const { return m_statusBar->checkOnlineTimer(); }
    kit::Timer* loopWifiTimer() const { return m_statusBar->loopWifiTimer(); }

    void updateOlvanoStatus(const kit::Notification* notification)
    {
        m_statusBar->updateStatus(notification);
    }
    void onClickOlvanoWIFIButton(kit::Button* sender) { m_statusBar->pressed(sender); }
    void loopWifiImage() { m_statusBar->loopImage(); }
    void checkOnlineContinue() { m_statusBar->checkOnline(); }
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override
    {
        m_statusBar->alertAnswered(alertView, buttonIndex);
    }
    void didUpdateToLocation(kit::LocationManager* manager, const kit::Location& newLocation,
                             const std::optional<kit::Location>& oldLocation) override;
    void uploadLocation(const kit::Location& location, const QString& name)
    {
        m_statusBar->uploadLocation(location, name);
    }
    void registerNotifications() { m_statusBar->registerNotifications(); }
    void unregisterNotifications() { m_statusBar->unregisterNotifications(); }

    void didLoginFromOtherDevice() override { m_statusBar->loggedInFromOtherDevice(); }
    void didRemovedFromServer() override { m_statusBar->removedFromServer(); }
    void didServersChanged() override;
    void didAppkeyChanged() override;
    void willAutoReconnect() override { m_statusBar->willAutoReconnect(); }
    void didAutoReconnectFinished(const kit::OptionalError& error) override
    {
        m_statusBar->autoReconnectFinished(error);
    }

    // The frame counter of the hotspot icon, shared by every board (0 to 3).
    static qint64 wifiImageFrame();
    // The tab re-tap counter, shared by the process (-1 at start).
    static qint64 tabReTapCount();
    static void resetClassState();

    // --- the board's parts ---
    KTMessageBoardList& newestList() { return *m_new; }
    KTMessageBoardList& hottestList() { return *m_hot; }
    // The list on screen (the segmented control's selection).
    KTMessageBoardList& currentList();
    // The list whose table is `table`; nullptr for any other object.
    KTMessageBoardList* listOfTable(const QObject* table) const;
    KTMessageBoardActions& actions() { return *m_actions; }
    KTHotspotStatusBar& statusBar() { return *m_statusBar; }
    // Pushes with the tab bar hidden (released when there is no navigation controller).
    void pushScreen(kit::ViewController* screen, bool animated = true);

private:
    kit::TableView* makeTable(KTMessageBoardList& list, const QRectF& frame, void (KTMessageBoard::*reload)(),
                              void (KTMessageBoard::*more)());
    void loadMore(KTMessageBoardList& list);

    KTMessageBoardList* m_new;
    KTMessageBoardList* m_hot;
    KTMessageBoardActions* m_actions;
    KTHotspotStatusBar* m_statusBar;
    QPointer<kit::ScrollView> m_contentView;
    QPointer<kit::SegmentedControl> m_segmented;
    QPointer<kit::Label> m_smallCircle;
};

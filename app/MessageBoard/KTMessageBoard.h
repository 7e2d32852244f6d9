#pragma once

#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTViewController.h"
#include "MessageBoard/KTMessageTableItem.h"
#include "kit/location/LocationManager.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>

class KTChatMessgeExt;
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
// a post; and, above the newest list, the hotspot status bar with its online check.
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
    QString lastId() const { return m_lastId; }
    qint64 longPressIndex() const { return m_longPressIndex; }
    bool isPopBuyAlert() const { return m_isPopBuyAlert; }
    void setIsPopBuyAlert(bool value) { m_isPopBuyAlert = value; }
    int followType() const { return m_followType; }
    KTChatMessgeExt* chatMessageExt() const { return m_chatMessageExt.get(); }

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
    void onClickCommentButton(kit::Button* sender);
    void onClickLikeButton(kit::Button* sender);
    void onClickCollectButton(kit::Button* sender);
    void onClickHeadImage(kit::Button* sender);
    void onClickComeFrom(kit::Button* sender);
    void onClickAttention(kit::Button* sender);
    void attentionUserAdd(const KTMessageTableItemPtr& item, qint64 arraryIndex);
    void attentionUserCancel(const KTMessageTableItemPtr& item, qint64 arraryIndex);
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
    void onClickImageButton(kit::Button* sender, qint64 photoIndex);
    void onClickWebLink(kit::Button* sender);
    void handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer);
    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex) override;
    void deleteRecordByDateArray(ItemList& array, kit::TableView* tableView, kit::View* messageView);
    void messageWithFollowType(int followType, const KTMessageTableItemPtr& messageItem);
    void sendMessageFailAlertView();
    // The id of the post the last long press was on (deletion and report act on it).
    QString longPressPostID() const { return m_longPressPostID; }

    // --- hotspot status bar, online check, location, messaging notices ---
    kit::View* olvanoWIFIHeadView();
    kit::ImageView* olvanoWIFIImage();
    kit::Label* olvanoWIFILabel();
    kit::Button* olvanoWIFIButton();
    kit::LocationManager* locationManager();
    kit::Timer* checkOnlineTimer() const { return m_checkOnlineTimer.get(); }
    kit::Timer* loopWifiTimer() const { return m_loopWifiTimer.get(); }

    void updateOlvanoStatus(const kit::Notification* notification);
    void onClickOlvanoWIFIButton(kit::Button* sender);
    void loopWifiImage();
    void checkOnlineContinue();
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;
    void didUpdateToLocation(kit::LocationManager* manager, const kit::Location& newLocation,
                             const std::optional<kit::Location>& oldLocation) override;
    void uploadLocation(const kit::Location& location, const QString& name);
    void registerNotifications();
    void unregisterNotifications();

    void didLoginFromOtherDevice() override;
    void didRemovedFromServer() override;
    void didServersChanged() override;
    void didAppkeyChanged() override;
    void willAutoReconnect() override;
    void didAutoReconnectFinished(const kit::OptionalError& error) override;

    // The frame counter of the hotspot icon, shared by every board (0 to 3).
    static qint64 wifiImageFrame();
    // The tab re-tap counter, shared by the process (-1 at start).
    static qint64 tabReTapCount();
    static void resetClassState();

private:
    struct ListState;
    ListState* listOf(const QObject* table);
    ListState& currentList();
    ItemList& itemsOf(ListState& list);
    kit::TableView* makeTable(const QRectF& frame, void (KTMessageBoard::*reload)(),
                              void (KTMessageBoard::*more)());
    void loadPage(ListState& list, const QString& pageIndex);
    void handlePage(ListState& list, const QString& pageIndex, const QJsonValue& reply);
    // The list whose table holds `control`, and the row its tag names when that row is
    // in the list; nullptr otherwise.
    ListState* listOfControl(const kit::Control* control, qint64* row);
    KTMessageTableItemPtr itemOfControl(const kit::Control* control, ListState** list = nullptr,
                                        qint64* row = nullptr);
    void pushScreen(kit::ViewController* screen, bool animated = true);
    // The web-link gate: Internet time on the channel (or the default channel) and a
    // reachable network.
    static bool internetGateOpen();
    void showNotice(kit::View* view, const QString& text, int alertType);
    void presentPackage();
    void raiseOnlineDialog(qint64 status);
    void logoffThenDialog(int tag, bool unlessLoginUp);

    std::unique_ptr<ListState> m_new;
    std::unique_ptr<ListState> m_hot;
    QPointer<kit::ScrollView> m_contentView;
    QPointer<kit::SegmentedControl> m_segmented;
    QPointer<kit::Label> m_smallCircle;
    QPointer<kit::View> m_olvanoWIFIHeadView;
    QPointer<kit::ImageView> m_olvanoWIFIImage;
    QPointer<kit::Label> m_olvanoWIFILabel;
    QPointer<kit::Button> m_olvanoWIFIButton;
    QPointer<kit::LocationManager> m_locationManager;
    std::shared_ptr<kit::Timer> m_checkOnlineTimer;
    std::shared_ptr<kit::Timer> m_loopWifiTimer;
    qint64 m_longPressIndex = 0;
    QString m_longPressPostID;
    ListState* m_longPressList = nullptr;
    bool m_isPopBuyAlert = false;
    bool m_locationTaken = false;
    QString m_lastId = QStringLiteral("0");
    int m_followType = 1;
    std::unique_ptr<KTChatMessgeExt> m_chatMessageExt;
};

#pragma once

#include "Common/KTActionSheet.h"
#include "Common/KTAlertView.h"
#include "Common/KTViewController.h"
#include "kit/ui/TableView.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class KTMyInforModel;
class KTMyInfoTableHeaderView;
class KTMyInfoInterestsView;
namespace kit {
class Button;
class Label;
class View;
}  // namespace kit

// A user's personal page, the own ("我的资料") or another user's ("用户资料"): the header
// with cover, photos and name, the activity row, the basic information and the interests.
// setUUID() starts the load at once (the opener calls it before the push). On another
// user's page a bottom bar offers chat and follow, and "更多" the relation sheet; the own
// page's "编辑" opens the profile editor. Relation changes wait for the server's success.
class KTUserInfo : public KTViewController,
                   public kit::TableViewDataSource,
                   public kit::TableViewDelegate,
                   public KTActionSheetDelegate,
                   public KTAlertViewDelegate {
    Q_OBJECT
public:
    static constexpr int kIconButtonTag = 102065;
    static constexpr int kMoreSheetTag = 121071;
    static constexpr int kChangeCoverSheetTag = 102165;
    static constexpr int kDefriendAlertTag = 331252;
    static constexpr double kBottomBarHeight = 49;

    // The three fixed accounts (settings, with the system's ids as defaults).
    static QString officialAccountUUID();
    static QString firstChatOnlyUUID();
    static QString secondChatOnlyUUID();
    static bool isChatOnlyAccount(const QString& uuid);

    // What the scroll position does to the page, for content offset y at width w.
    struct ScrollRules {
        double alpha = 0;
        // Set when the pull is pinned: the offset the table is put back to.
        std::optional<double> pinnedOffsetY;
        // Set while the table is pulled below rest: the cover's frame.
        std::optional<QRectF> coverFrame;
        bool showsTitle = false;
    };
    static ScrollRules scrollRules(double y, double w);
    // Activity row height: another user's page shows thumbnails.
    static double activityRowHeight(bool ownPage, double w);
    // "name constellation", or the name alone; "Olvano用户" for a missing nickname.
    static QString nameLine(const KTMyInforModel& record);

    explicit KTUserInfo(QObject* parent = nullptr);
    ~KTUserInfo() override;
    QString className() const override { return QStringLiteral("KTUserInfo"); }

    // --- entry ---
    QString UUID() const { return m_uuid; }
    void setUUID(const QString& uuid);
    bool isNotAllowChat() const { return m_isNotAllowChat; }
    void setIsNotAllowChat(bool notAllowed) { m_isNotAllowChat = notAllowed; }

    // --- state ---
    bool isOwnPage() const { return m_ownPage; }
    const std::shared_ptr<KTMyInforModel>& userModel() const { return m_userModel; }
    void setUserModel(const std::shared_ptr<KTMyInforModel>& record);
    QString titleName() const { return m_titleName; }
    unsigned webImageOptions() const { return m_webImageOptions; }
    double alpha() const { return m_alpha; }
    int followType() const { return m_followType; }

    // --- views ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    kit::View* backgroundView();
    kit::TableView* userInfoTableView();
    KTMyInfoTableHeaderView* myInfoHeaderView();
    KTMyInfoInterestsView* myInfoFooterView();
    kit::View* navigationBarView();
    kit::View* baseInfoBackgroundView();
    kit::View* bottomBlacView();
    kit::Button* privateChatButton();
    kit::Button* followButton();

    // --- loading ---
    void getMyinfo();
    void getOtherUserInfo();

    // --- navigation ---
    void onClickLeftButtonItem();
    void editMyInfo();

    // --- actions (another user's page) ---
    void layoutBootmBlackViewFrameWithFollowState(const QString& state);
    void layoutPrintButtonFrameWithPrintButtonWidth(double w);
    void onclickFollow(kit::Button* sender);
    void onclickPrivateChat(kit::Button* sender);
    void followUser(std::function<void(bool)> completion);
    void cancelFollowUser(std::function<void(bool)> completion);
    void defriendUser();
    void cancelDefriendUser();
    void reportUser();
    void showFullScreenImageView(kit::Button* sender);
    // Declared for a block notice; blocking sends none, so it sends nothing.
    void messageWithDefriendStatus(int status);
    // The "更多" sheet's entries, top to bottom, for the record on show.
    QStringList moreSheetTitles() const;
    void KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int buttonIndex) override;
    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;

    // --- the table ---
    int numberOfSectionsInTableView(kit::TableView* tableView) override;
    int numberOfRowsInSection(kit::TableView* tableView, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    double heightForHeaderInSection(kit::TableView* tableView, int section) override;
    QWidget* viewForHeaderInSection(kit::TableView* tableView, int section) override;
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    void scrollViewDidScroll(kit::ScrollView* scrollView) override;

private:
    void initSubViews();
    void setNavigationItems();
    void loaded(const QJsonValue& reply, bool ownProfile);
    void showNotice(const QString& text, std::function<void()> then = {});
    void showNoticeInFrame(const QString& text);
    void showNetworkToast();
    // The forced new log-in, 1.5 s after the box, also when the page has gone meanwhile.
    void loginAgainAfterNotice(const QString& text);
    void relationAnswered(const QJsonValue* reply, std::function<void()> change);
    // Follows or unfollows the shown person behind the loading view.
    void changeFollow(bool follow, std::function<void(bool)> completion);
    void pushScreen(kit::ViewController* screen, bool hideTabBar = false);
    void relationRequest(const QString& loadingText, bool defriend);

    QString m_uuid;
    bool m_isNotAllowChat = false;
    bool m_ownPage = false;
    std::shared_ptr<KTMyInforModel> m_userModel;
    QString m_titleName;
    unsigned m_webImageOptions = 0;
    double m_alpha = 0;
    int m_followType = 0;
    QStringList m_sectionTitles[2];
    QPointer<kit::View> m_backgroundView;
    QPointer<kit::TableView> m_userInfoTableView;
    QPointer<KTMyInfoTableHeaderView> m_myInfoHeaderView;
    QPointer<KTMyInfoInterestsView> m_myInfoFooterView;
    QPointer<kit::View> m_navigationBarView;
    QPointer<kit::View> m_baseInfoBackgroundView;
    QPointer<kit::View> m_bottomBlacView;
    QPointer<kit::Button> m_privateChatButton;
    QPointer<kit::Button> m_followButton;
};

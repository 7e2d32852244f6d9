#pragma once

#include "Common/KTViewController.h"
#include "Profile/KTProfileActions.h"
#include "Profile/KTProfileBottomBar.h"
#include "Profile/KTProfileRows.h"
#include "kit/ui/Forward.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class KTMyInforModel;
class KTMyInfoTableHeaderView;
class KTMyInfoInterestsView;

// A user's personal page, the own ("我的资料") or another user's ("用户资料"): the header
// with cover, photos and name, the activity row, the basic information and the interests.
// setUUID() starts the load at once (the opener calls it before the push). On another
// user's page a bottom bar offers chat and follow, and "更多" the relation sheet; the own
// page's "编辑" opens the profile editor. What acts on the other user is KTProfileActions'.
class KTUserInfo : public KTViewController, public KTProfileActionsHost {
    Q_OBJECT
public:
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

    explicit KTUserInfo(QObject* parent = nullptr);
    ~KTUserInfo() override;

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
    KTProfileActions* actions() const { return m_actions; }
    KTProfileRows* rows() const { return m_rows; }

    // --- views ---
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    kit::View* backgroundView();
    kit::TableView* userInfoTableView();
    KTMyInfoTableHeaderView* myInfoHeaderView();
    KTMyInfoInterestsView* myInfoFooterView();
    kit::View* navigationBarView();
    kit::View* baseInfoBackgroundView() { return m_rows->baseInfoBackgroundView(); }
    KTProfileBottomBar* bottomBlacView();
    kit::Button* privateChatButton() { return bottomBlacView()->privateChatButton(); }
    kit::Button* followButton() { return bottomBlacView()->followButton(); }

    // --- loading ---
    void getMyinfo();
    void getOtherUserInfo();

    // --- navigation ---
    void onClickLeftButtonItem();
    // "编辑" on the own page, "更多" on another's.
    void editMyInfo();
    void layoutBootmBlackViewFrameWithFollowState(const QString& state);

    // The pull on the cover and the bar's tint and title.
    void scrollViewDidScroll(kit::ScrollView* scrollView);

    // --- what the actions borrow ---
    std::function<bool()> startLoading(const QString& text) override;
    void showNotice(const QString& text) override;
    void showNoticeInFrame(const QString& text) override;
    void showNetworkToast() override;
    void pushScreen(kit::ViewController* screen, bool hideTabBar = false) override;

private:
    void initSubViews();
    void setNavigationItems();
    void loaded(const QJsonValue& reply, bool ownProfile);

    QString m_uuid;
    bool m_isNotAllowChat = false;
    bool m_ownPage = false;
    std::shared_ptr<KTMyInforModel> m_userModel;
    QString m_titleName;
    unsigned m_webImageOptions = 0;
    double m_alpha = 0;
    KTProfileActions* m_actions;
    KTProfileRows* m_rows;
    QPointer<kit::View> m_backgroundView;
    QPointer<kit::TableView> m_userInfoTableView;
    QPointer<KTMyInfoTableHeaderView> m_myInfoHeaderView;
    QPointer<KTMyInfoInterestsView> m_myInfoFooterView;
    QPointer<kit::View> m_navigationBarView;
    QPointer<KTProfileBottomBar> m_bottomBlacView;
};

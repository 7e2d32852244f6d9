#pragma once

#include "Common/KTAlertView.h"
#include "Common/KTRootTabs.h"
#include "kit/messaging/ChatManagerDelegate.h"
#include "kit/messaging/Message.h"
#include "kit/ui/TabBarController.h"

#include <QJsonValue>
#include <QString>
#include <optional>

// The user-defaults key under which start-up keeps the payload of the push notification
// that opened the app, for the tab bar to act on once it shows.
inline const QString kApnsUserInfo = QStringLiteral("apns_userInfo");

// The root of the main interface once a user is logged in: four tabs (board, topics,
// private chat, me), the hotspot authorisation with the update prompt, the messaging
// account kept in line with the session, and the alerts for new chat messages.
class KTTabBarController : public kit::TabBarController,
                           public kit::ChatManagerDelegate,
                           public KTAlertViewDelegate,
                           public KTRootTabs {
    Q_OBJECT
public:
    // The update prompt's dialog, as the offer allows skipping it or not.
    enum Tag : int { kOptionalUpdateTag = 8005, kRequiredUpdateTag = 8006 };

    explicit KTTabBarController(QObject* parent = nullptr);
    ~KTTabBarController() override;
    QString className() const override { return QStringLiteral("KTTabBarController"); }

    bool isDirectJumpToIM() const override { return m_isDirectJumpToIM; }
    void setIsDirectJumpToIM(bool value) { m_isDirectJumpToIM = value; }
    // Unix seconds of the last new-message sound; none before the first.
    std::optional<double> lastPlaySoundDate() const { return m_lastPlaySoundDate; }
    void setLastPlaySoundDate(std::optional<double> date) { m_lastPlaySoundDate = date; }
    // The last update address offered; null until an update is offered.
    QString updateAppUrl() const { return m_updateAppUrl; }
    void setUpdateAppUrl(const QString& url) { m_updateAppUrl = url; }

    void viewDidLoad() override;
    void initTabBar();
    void settingChildWithNavigationClass(const QString& rootClass, const QString& tabBarImageName,
                                         const QString& tabbarTitle);
    void registerNotifications();
    void unregisterNotifications();

    // Messaging account and alerts.
    void loginOutImCloud();
    void asyncLoginImCloud();
    bool needShowNotification(const QString& conversationChatter) const;
    void playSoundAndVibration();
    void showNotificationWithMessage(const kit::MessagePtr& message);

    // The hotspot authorisation and its triggers.
    void olvanoNetworkChanged() override;
    void entryAuth2InternetWithPmac(const QString& pmac);
    void settingAuth2Internet(const QJsonValue& objlist);
    void notificationOlvanoWifiStatue(bool success);
    void entryDidBecomeActive();
    void loginAgain();
    void updateAppVersion();
    // The environment query nothing in the app runs.
    void getEnvInfo();
    void settingEnvInfo(const QJsonValue& objlist);

    void KTAlertView_withButtonIndex(KTAlertView* alertView, int buttonIndex) override;

    // Chat manager callbacks; the list, unread and offline ones leave the badges to the
    // base screen.
    void didReceiveMessage(const kit::MessagePtr& message) override;
    void didReceiveCmdMessage(const kit::MessagePtr& message) override;

private:
    // Whether the last sound is less than the shared 3-second window ago; logs the skip.
    bool skipsSound() const;

    bool m_isDirectJumpToIM = false;
    std::optional<double> m_lastPlaySoundDate;
    QString m_updateAppUrl;
};

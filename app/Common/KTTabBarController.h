#pragma once

#include "kit/messaging/ChatManagerDelegate.h"
#include "kit/messaging/Message.h"
#include "kit/ui/TabBarController.h"

#include <QString>
#include <optional>

// The root of the main interface once a user is logged in: four tabs (board, topics,
// private chat, me), the messaging account kept in line with the session, and the
// alerts for new chat messages.
class KTTabBarController : public kit::TabBarController, public kit::ChatManagerDelegate {
    Q_OBJECT
public:
    explicit KTTabBarController(QObject* parent = nullptr);
    ~KTTabBarController() override;
    QString className() const override { return QStringLiteral("KTTabBarController"); }

    bool isDirectJumpToIM() const { return m_isDirectJumpToIM; }
    void setIsDirectJumpToIM(bool value) { m_isDirectJumpToIM = value; }
    // Unix seconds of the last new-message sound; none before the first.
    std::optional<double> lastPlaySoundDate() const { return m_lastPlaySoundDate; }
    void setLastPlaySoundDate(std::optional<double> date) { m_lastPlaySoundDate = date; }

    void viewDidLoad() override;
    void initTabBar();
    void settingChildWithNavigationClass(const QString& rootClass, const QString& tabBarImageName,
                                         const QString& tabbarTitle);
    void registerNotifications();
    void unregisterNotifications();

    void loginOutImCloud();
    void asyncLoginImCloud();
    bool needShowNotification(const QString& conversationChatter) const;
    void playSoundAndVibration();

    // The hotspot authorisation and its triggers.
    void olvanoNetworkChanged();
    void entryDidBecomeActive();

    void didReceiveMessage(const kit::MessagePtr& message) override;

private:
    bool withinSoundWindow() const;

    bool m_isDirectJumpToIM = false;
    std::optional<double> m_lastPlaySoundDate;
};

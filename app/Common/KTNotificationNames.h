#pragma once

#include "kit/core/NotificationCenter.h"

#include <QString>
#include <QVariantMap>

// Notification names the app core posts and observes (names and texts are the same).
inline const QString kKTUserCenterPopToRootVC = QStringLiteral("kKTUserCenterPopToRootVC");
inline const QString kKTLoginStateChange = QStringLiteral("loginStateChange");
// Runs the hotspot authorisation (posted by the log-in screen and the payment screens).
inline const QString kKTAuth2InternetNotification = QStringLiteral("kKTAuth2InternetNotification");
// The authorisation's result, in the user info under kKTAuth2InternetSuccess (a bool).
inline const QString kKTWifiStatusNotification = QStringLiteral("kKTWifiStatusNotification");
inline const QString kKTAuth2InternetSuccess = QStringLiteral("kKTAuth2InternetSuccess");
// A WeChat payment result: the error code as decimal text, which travels in the user
// info under kKTWecharPayCodeKey (notifications carry only QObjects as objects here).
inline const QString kKTWecharPay = QStringLiteral("kKTWecharPay");
inline const QString kKTWecharPayCodeKey = QStringLiteral("object");

// "loginStateChange" carries a boolean; notifications carry only objects here, so it
// travels in the user info under this key.
inline const QString kKTLoginStateKey = QStringLiteral("boolValue");

inline void postLoginStateChange(bool loggedIn)
{
    kit::NotificationCenter::defaultCenter().post(kKTLoginStateChange, nullptr,
                                                  QVariantMap{{kKTLoginStateKey, loggedIn}});
}

inline bool loginStateOf(const kit::Notification& notification)
{
    return notification.userInfo.value(kKTLoginStateKey).toBool();
}

inline QString wecharPayCodeOf(const kit::Notification& notification)
{
    return notification.userInfo.value(kKTWecharPayCodeKey).toString();
}

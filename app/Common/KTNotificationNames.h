#pragma once

#include "kit/core/NotificationCenter.h"

#include <QString>
#include <QVariantMap>

// Notification names the app core posts and observes (names and texts are the same).
inline const QString kKTUserCenterPopToRootVC = QStringLiteral("kKTUserCenterPopToRootVC");
inline const QString kKTLoginStateChange = QStringLiteral("loginStateChange");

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

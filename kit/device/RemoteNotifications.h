#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// Push registration stand-in. There is no push service on the desktop: registering
// answers on the next turn with a device token (or the failure a test asked for), and
// every request is recorded so tests can see what the application asked for.
namespace kit {

class RemoteNotifications {
public:
    // Badge, sound and alert, as the platform numbers them (together 7).
    enum Type { Badge = 1, Sound = 2, Alert = 4 };

    static RemoteNotifications& shared();

    // Where the answers go; bound to `context`, so a gone receiver hears nothing.
    void setHandlers(QObject* context, std::function<void(const QByteArray& deviceToken)> onToken,
                     std::function<void(const QString& error)> onFailure);

    void registerUserNotificationSettings(int types);
    void registerForRemoteNotifications();

    // The platform's description of token bytes: "<" hex groups of four bytes ">".
    static QString describeToken(const QByteArray& token);

    // --- for tests ---
    // The token the next registrations hand out (default: 32 bytes fixed per device).
    void setToken(const QByteArray& token);
    // A non-empty error makes registrations fail with it; empty restores success.
    void setFailure(const QString& error);
    int registeredTypes() const { return m_types; }
    int registerCount() const { return m_registerCount; }
    void reset();

private:
    RemoteNotifications() = default;
    QPointer<QObject> m_context;
    bool m_hasContext = false;
    bool m_hasHandlers = false;
    std::function<void(const QByteArray&)> m_onToken;
    std::function<void(const QString&)> m_onFailure;
    QByteArray m_token;
    QString m_failure;
    int m_types = 0;
    int m_registerCount = 0;
};

}  // namespace kit

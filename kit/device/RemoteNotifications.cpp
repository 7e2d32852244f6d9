/*
 * Answers push registration inside the process, with all state in one shared instance. setHandlers
 * must come before registerForRemoteNotifications, which then reports a set failure, a set token
 * or a token hashed from the advertising identifier. reset returns the instance to its starting
 * state between tests.
 */
#include "kit/device/RemoteNotifications.h"

#include "kit/core/Clock.h"
#include "kit/device/DeviceInfo.h"

#include <QCryptographicHash>

namespace kit {

RemoteNotifications& RemoteNotifications::shared()
{
    static RemoteNotifications instance;
    return instance;
}

void RemoteNotifications::setHandlers(QObject* context, std::function<void(const QByteArray&)> onToken,
                                      std::function<void(const QString&)> onFailure)
{
    m_context = context;
    // A QPointer becomes null when its object dies, so this flag tells a dead context from one
    // that was never given.
    m_hasContext = context != nullptr;
    m_hasHandlers = true;
    m_onToken = std::move(onToken);
    m_onFailure = std::move(onFailure);
}

void RemoteNotifications::registerUserNotificationSettings(int types)
{
    m_types = types;
}

void RemoteNotifications::registerForRemoteNotifications()
{
    // Counted before the check below, so a request that nobody can hear is still recorded.
    ++m_registerCount;
    if (!m_hasHandlers || (m_hasContext && !m_context))
        return;
    QByteArray token = m_token;
    if (token.isEmpty()) {
        // Stable per device, like a real token between launches.
        const QByteArray seed = DeviceInfo::advertisingIdentifier().toLatin1();
        token = QCryptographicHash::hash(seed, QCryptographicHash::Sha256);
    }
    // The answer works on copies, so a later setFailure, setToken or reset does not change one
    // already on its way.
    const QString failure = m_failure;
    const auto onToken = m_onToken;
    const auto onFailure = m_onFailure;
    // The platform answers later, never inside the registering call.
    onNextTurn(m_context, [=] {
        if (!failure.isEmpty()) {
            if (onFailure)
                onFailure(failure);
        } else if (onToken) {
            onToken(token);
        }
    });
}

QString RemoteNotifications::describeToken(const QByteArray& token)
{
    QString out = QStringLiteral("<");
    const QByteArray hex = token.toHex();
    // Eight hex digits are four bytes: a 32-byte token gives eight groups, an empty one gives
    // "<>", and a length not divisible by four ends in a shorter group.
    for (int i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            out += QLatin1Char(' ');
        out += QString::fromLatin1(hex.mid(i, 8));
    }
    return out + QLatin1Char('>');
}

void RemoteNotifications::setToken(const QByteArray& token)
{
    m_token = token;
}

void RemoteNotifications::setFailure(const QString& error)
{
    m_failure = error;
}

void RemoteNotifications::reset()
{
    m_context = nullptr;
    m_hasContext = false;
    m_hasHandlers = false;
    m_onToken = nullptr;
    m_onFailure = nullptr;
    m_token.clear();
    m_failure.clear();
    m_types = 0;
    m_registerCount = 0;
}

}  // namespace kit

#include "kit/messaging/Messaging.h"

#include "kit/core/Files.h"
#include "kit/core/Log.h"
#include "kit/messaging/InProcessCallManager.h"
#include "kit/messaging/InProcessChatManager.h"

namespace kit {

Messaging& Messaging::sharedInstance()
{
    static Messaging instance;
    return instance;
}

Messaging::Messaging()
{
    reset();
}

void Messaging::reset()
{
    m_appKey.clear();
    m_apnsCertName.clear();
    m_consoleLog = false;
    m_events.clear();
    m_dataFolder.clear();
    m_chat = std::make_unique<InProcessChatManager>();
    m_call = std::make_unique<InProcessCallManager>();
}

void Messaging::install(std::unique_ptr<ChatManager> chat, std::unique_ptr<CallManager> call)
{
    if (chat)
        m_chat = std::move(chat);
    if (call)
        m_call = std::move(call);
    setDataFolder(m_dataFolder);
}

OptionalError Messaging::registerSDKWithAppKey(const QString& appKey, const QString& apnsCertName,
                                               const QJsonObject& otherConfig)
{
    // The key names the organisation and the application: "org#app".
    if (appKey.count(QLatin1Char('#')) != 1 || appKey.startsWith(QLatin1Char('#')) ||
        appKey.endsWith(QLatin1Char('#')))
        return ChatError{ChatError::InvalidParameter, QStringLiteral("invalid application key")};
    m_appKey = appKey;
    m_apnsCertName = apnsCertName;
    m_consoleLog = otherConfig.value(QStringLiteral("kSDKConfigEnableConsoleLogger")).toBool();
    return std::nullopt;
}

QString Messaging::sdkVersion() const
{
    return QStringLiteral("2.2.0-kit");
}

QString Messaging::defaultDataFolder()
{
    return Files::home() + QStringLiteral("/Library/messaging");
}

QString Messaging::dataFolder() const
{
    if (!m_dataFolder.isEmpty())
        return m_dataFolder;
    return defaultDataFolder();
}

void Messaging::setDataFolder(const QString& path)
{
    m_dataFolder = path;
    if (auto* inProcess = dynamic_cast<InProcessChatManager*>(m_chat.get()))
        inProcess->setDataFolder(dataFolder());
}

void Messaging::application_didFinishLaunchingWithOptions(const QVariantMap&)
{
    record(__func__);
}

void Messaging::application_didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken)
{
    record(__func__);
    m_chat->bindDeviceToken(deviceToken);
}

void Messaging::application_didFailToRegisterForRemoteNotificationsWithError(const QString& error)
{
    record(__func__);
    if (m_consoleLog)
        KT_LOG(QStringLiteral("messaging: no device token: ") + error);
}

void Messaging::applicationDidEnterBackground()
{
    record(__func__);
}

void Messaging::applicationWillEnterForeground()
{
    record(__func__);
}

void Messaging::applicationDidFinishLaunching()
{
    record(__func__);
}

void Messaging::applicationDidBecomeActive()
{
    record(__func__);
}

void Messaging::applicationWillResignActive()
{
    record(__func__);
}

void Messaging::applicationDidReceiveMemoryWarning()
{
    record(__func__);
}

void Messaging::applicationWillTerminate()
{
    record(__func__);
}

void Messaging::applicationProtectedDataWillBecomeUnavailable()
{
    record(__func__);
}

void Messaging::applicationProtectedDataDidBecomeAvailable()
{
    record(__func__);
}

}  // namespace kit

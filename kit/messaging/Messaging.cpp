/*
 * Keeps one process-wide messaging object that owns a chat manager and a call manager and can swap
 * the chat manager at run time. It begins with in-process managers; registration with a server
 * address puts an XMPP manager in place, attaches the stores and then starts it. A store reaches
 * the chat manager in two ways: through a provider callback given a user name, or directly at
 * registration for the last user. The folder, store and registration settings are kept here, so
 * that install() can apply them to a new manager. Life-cycle events are recorded by name, and some
 * also act on the chat manager.
 */
#include "kit/messaging/Messaging.h"

#include "kit/core/Files.h"
#include "kit/core/Log.h"
#include "kit/messaging/InProcessCallManager.h"
#include "kit/messaging/InProcessChatManager.h"
#include "kit/messaging/MemoryMessageStore.h"
#include "kit/messaging/SqliteMessageStore.h"
#include "kit/messaging/StropheTransport.h"
#include "kit/messaging/XmppChatManager.h"
#include "kit/net/Reachability.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QUrl>

namespace kit {

Messaging& Messaging::sharedInstance()
{
    static Messaging instance;
    return instance;
}

// The connection is made here and not in reset(), so repeated resets do not add further listeners.
// Its context object is the last member declared and thus the first destroyed, which ends the
// callback before m_chat goes.
Messaging::Messaging()
{
    reset();
    // The network coming back is worth an attempt at once, whatever the back-off says.
    QObject::connect(&Reachability::shared(), &Reachability::reachabilityChanged, &m_context,
                     [this](bool reachable) {
                         if (reachable)
                             retryChatServer();
                     });
}

void Messaging::retryChatServer()
{
    // With an in-process manager the cast gives null and nothing happens.
    if (auto* xmpp = dynamic_cast<XmppChatManager*>(m_chat.get()))
        xmpp->retryNow();
}

void Messaging::reset()
{
    m_appKey.clear();
    m_apnsCertName.clear();
    m_consoleLog = false;
    m_events.clear();
    m_dataFolder.clear();
    m_persistentStores = false;
    m_embeddedRegistration = false;
    m_server.clear();
    m_userStore.reset();
    m_storeUser.clear();
    m_storeFolder.clear();
    // Both managers are replaced, so pointers taken earlier from chatManager() or callManager() no
    // longer hold.
    m_chat = std::make_unique<InProcessChatManager>();
    m_call = std::make_unique<InProcessCallManager>();
}

void Messaging::setPersistentStores(bool on)
{
    m_persistentStores = on;
    connectStores();
}

void Messaging::setEmbeddedRegistration(bool on)
{
    // The value is kept even while an XMPP manager is in place, and install() hands it to an
    // in-process manager put there later.
    m_embeddedRegistration = on;
    if (auto* inProcess = dynamic_cast<InProcessChatManager*>(m_chat.get()))
        inProcess->setOpenRegistration(on);
}

void Messaging::connectStores()
{
    if (!m_chat)
        return;
    if (!m_persistentStores) {
        m_chat->setStoreProvider(nullptr);
        return;
    }
    // The manager calls this with a user name; the name is recorded first, so that the next
    // registration can open the same store through lastUser().
    m_chat->setStoreProvider([this](const QString& username) {
        rememberLastUser(username);
        return storeForUser(username);
    });
}

// The hex digest has 64 characters, of which the first 32 (128 bits) name the folder. Slashes or
// dots in a user name therefore cannot alter the path. Another digest or length would leave the
// existing folders unfound.
QString Messaging::userFolder(const QString& username) const
{
    const QByteArray digest = QCryptographicHash::hash(username.toUtf8(), QCryptographicHash::Sha256).toHex();
    return dataFolder() + QStringLiteral("/users/") + QString::fromLatin1(digest.left(32));
}

std::shared_ptr<MessageStore> Messaging::storeForUser(const QString& username)
{
    const QString folder = userFolder(username);
    // The folder is compared and not the name, because it also depends on the data folder.
    if (m_userStore && m_storeFolder == folder)
        return m_userStore;
    std::shared_ptr<MessageStore> store =
        SqliteMessageStore::open(folder + QStringLiteral("/messages.sqlite"));
    if (!store) {
        KT_WARN(
            QStringLiteral("messaging: the user's message store cannot be opened; messages stay in memory"));
        // The memory store is cached below like an opened one: later calls for this user get it
        // back, and the file is not tried again until the cache is dropped or another user's store
        // takes its place.
        store = std::make_shared<MemoryMessageStore>();
    }
    store->setAttachmentFolder(folder + QStringLiteral("/attachments"));
    m_userStore = store;
    m_storeUser = username;
    m_storeFolder = folder;
    return store;
}

QString Messaging::lastUser() const
{
    // Content that is not a JSON object, or has no "username" string, ends as an empty name, since
    // Qt's JSON calls fall back to empty values.
    const QJsonObject record =
        QJsonDocument::fromJson(Files::read(dataFolder() + QStringLiteral("/last-user.json"))).object();
    return record.value(QStringLiteral("username")).toString();
}

void Messaging::rememberLastUser(const QString& username)
{
    // Comparing with the record on file saves a write when the same user logs in again.
    if (username.isEmpty() || username == lastUser())
        return;
    Files::writeAtomic(dataFolder() + QStringLiteral("/last-user.json"),
                       QJsonDocument(QJsonObject{{QStringLiteral("username"), username}}).toJson());
}

void Messaging::install(std::unique_ptr<ChatManager> chat, std::unique_ptr<CallManager> call)
{
    if (chat)
        m_chat = std::move(chat);
    if (call)
        m_call = std::move(call);
    if (chat)
        m_server.clear();
    // A new manager has not seen these settings, so they are applied again. The folder passed is
    // the current one, so this call does not drop the cached store.
    setDataFolder(m_dataFolder);
    setEmbeddedRegistration(m_embeddedRegistration);
    connectStores();
}

OptionalError Messaging::registerSDKWithAppKey(const QString& appKey, const QString& apnsCertName,
                                               const QJsonObject& otherConfig)
{
    // The key names the organisation and the application: "org#app".
    if (appKey.count(QLatin1Char('#')) != 1 || appKey.startsWith(QLatin1Char('#')) ||
        appKey.endsWith(QLatin1Char('#')))
        return ChatError{ChatError::InvalidParameter, QStringLiteral("invalid application key")};
    // The server is dealt with before any registration field is set: when it is refused, the
    // earlier key, certificate name and log switch stay as they were.
    const QString server = otherConfig.value(QStringLiteral("kSDKConfigChatServer")).toString().trimmed();
    if (!server.isEmpty()) {
        if (OptionalError failure = useServer(
                server, otherConfig.value(QStringLiteral("kSDKConfigChatDomain")).toString().trimmed()))
            return failure;
    }
    m_appKey = appKey;
    m_apnsCertName = apnsCertName;
    m_consoleLog = otherConfig.value(QStringLiteral("kSDKConfigEnableConsoleLogger")).toBool();
    // From here on the last user's history is at hand, before any log-in: the start-up's
    // version check and the chat list act on it.
    connectStores();
    // The provider only answers when the manager asks for a user, so the last user's store is
    // handed over directly. The XMPP client starts after that and finds its store in place.
    if (m_persistentStores) {
        const QString user = lastUser();
        if (!user.isEmpty())
            m_chat->setStore(storeForUser(user));
    }
    if (auto* xmpp = dynamic_cast<XmppChatManager*>(m_chat.get()))
        xmpp->start();
    return std::nullopt;
}

OptionalError Messaging::useServer(const QString& server, const QString& domain)
{
    // The scheme is added only so that QUrl splits host and port: "myhost:5300" gives port 5300,
    // "myhost" gives 5222, and "myhost/x" is refused for its path.
    const QUrl address(QStringLiteral("xmpp://") + server, QUrl::StrictMode);
    const int port = address.port(5222);
    if (!address.isValid() || address.host().isEmpty() || !address.path().isEmpty() ||
        !address.userInfo().isEmpty() || address.hasQuery() || address.hasFragment() || port < 1 ||
        port > 65535)
        return ChatError{ChatError::InvalidParameter, QStringLiteral("invalid chat server")};
    // The text compared has the defaults filled in: "myhost" and "myhost:5222" without a domain
    // both become "myhost:5222/". Registering again with the same server thus keeps the manager,
    // while a changed domain builds a new one.
    const QString canonical = address.host() + u':' + QString::number(port) + u'/' + domain;
    if (canonical == m_server)
        return std::nullopt;
    XmppSettings settings;
    settings.host = address.host();
    settings.port = quint16(port);
    settings.domain = domain.isEmpty() ? address.host() : domain;
    m_chat = std::make_unique<XmppChatManager>(settings, std::make_unique<StropheTransport>(), dataFolder());
    m_server = canonical;
    // The cached store belonged to the former manager's session; the next storeForUser() opens one
    // afresh.
    m_userStore.reset();
    m_storeFolder.clear();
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
    // Only this object's reference to the store is dropped; the store lives on while someone else
    // shares it.
    if (m_dataFolder != path) {
        m_userStore.reset();
        m_storeFolder.clear();
    }
    m_dataFolder = path;
    // The effective folder is passed, not `path`, so an empty path reaches the manager as the
    // default folder.
    if (auto* inProcess = dynamic_cast<InProcessChatManager*>(m_chat.get()))
        inProcess->setDataFolder(dataFolder());
}

void Messaging::application_didFinishLaunchingWithOptions(const QVariantMap&)
{
    // __func__ gives the bare method name, so renaming an event method also changes what
    // receivedEvents() lists.
    record(__func__);
}

void Messaging::application_didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken)
{
    record(__func__);
    // The token goes to the manager in place at this moment; no copy is kept here.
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
    // The user is back and expects the chat to be: the link is tried at once.
    retryChatServer();
}

// This event and those below are only recorded; the reconnection hangs on
// applicationWillEnterForeground().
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

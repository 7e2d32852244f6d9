#pragma once

#include "kit/messaging/CallManager.h"
#include "kit/messaging/ChatError.h"
#include "kit/messaging/ChatManager.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <memory>

// The instant-messaging client library's entry: registration with the service's
// application key, the application's life-cycle events, and its two managers.
namespace kit {

class Messaging {
public:
    static Messaging& sharedInstance();

    // otherConfig: {"kSDKConfigEnableConsoleLogger": true} switches the library's console log on;
    // "kSDKConfigChatServer" ("host:port", port 5222 when left out) puts the XMPP client in
    // place of the embedded service, "kSDKConfigChatDomain" naming the service's domain (the
    // host when empty). Without a server the embedded service stays. A server that does not
    // read as host and port fails the registration with InvalidParameter.
    OptionalError registerSDKWithAppKey(const QString& appKey, const QString& apnsCertName,
                                        const QJsonObject& otherConfig = {});
    QString appKey() const { return m_appKey; }
    QString apnsCertName() const { return m_apnsCertName; }
    bool isConsoleLogEnabled() const { return m_consoleLog; }
    QString sdkVersion() const;

    ChatManager* chatManager() const { return m_chat.get(); }
    CallManager* callManager() const { return m_call.get(); }

    // The library's resource bundle (the new-message sound "in.caf" lives there).
    static QString resourceBundlePath() { return QStringLiteral(":/media/messaging"); }

    // Where the library keeps its own files (log-in record, fetched attachments).
    QString dataFolder() const;
    static QString defaultDataFolder();
    void setDataFolder(const QString& path);

    // --- per-user stores ---
    // One messaging user's folder: <dataFolder>/users/<digest of the name>. A user name
    // is never part of a path.
    QString userFolder(const QString& username) const;
    // The SQLite store of `username` (<userFolder>/messages.sqlite, attachments beside it);
    // the one already open when it is that user's. A store that cannot be opened is
    // replaced by one in memory, with a log line.
    std::shared_ptr<MessageStore> storeForUser(const QString& username);
    // The user who logged in last (kept in the data folder); empty when none has.
    QString lastUser() const;
    // On (the app turns it on at start): registration opens the last user's store and
    // each log-in switches to its user's store. Off (the default, and after reset()): the
    // chat manager keeps the store it has, in memory unless a test gave it another.
    void setPersistentStores(bool on);
    bool persistentStores() const { return m_persistentStores; }
    // On (the app turns it on at start): the embedded service takes an unknown account's
    // first log-in as its registration, so the account the app's servers hand out logs in.
    void setEmbeddedRegistration(bool on);

    // The application's launch and life-cycle events, handed on by the app. Coming to the
    // front, like the network coming back (as the kit's reachability tells), tries a
    // reconnection of the XMPP client at once rather than after its back-off.
    void application_didFinishLaunchingWithOptions(const QVariantMap& launchOptions);
    void application_didRegisterForRemoteNotificationsWithDeviceToken(const QByteArray& deviceToken);
    void application_didFailToRegisterForRemoteNotificationsWithError(const QString& error);
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationDidFinishLaunching();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void applicationDidReceiveMemoryWarning();
    void applicationWillTerminate();
    void applicationProtectedDataWillBecomeUnavailable();
    void applicationProtectedDataDidBecomeAvailable();

    // --- for tests ---
    // The events handed in so far, by their method names.
    QStringList receivedEvents() const { return m_events; }
    // Puts other managers in place (nullptr keeps the current one).
    void install(std::unique_ptr<ChatManager> chat, std::unique_ptr<CallManager> call = nullptr);
    // A fresh library: in-process managers, nothing registered, nothing recorded.
    void reset();

private:
    Messaging();
    void record(const char* event) { m_events << QString::fromLatin1(event); }
    // A reconnection waiting on its back-off is tried at once.
    void retryChatServer();
    void connectStores();
    void rememberLastUser(const QString& username);
    OptionalError useServer(const QString& server, const QString& domain);
    QString m_appKey;
    QString m_apnsCertName;
    bool m_consoleLog = false;
    QString m_dataFolder;
    QStringList m_events;
    bool m_persistentStores = false;
    bool m_embeddedRegistration = false;
    QString m_server;  // "host:port" of the XMPP service in use; empty for the embedded one
    QString m_storeUser;
    QString m_storeFolder;
    std::shared_ptr<MessageStore> m_userStore;
    std::unique_ptr<ChatManager> m_chat;
    std::unique_ptr<CallManager> m_call;
    QObject m_context;  // what the library listens to is heard only while it lives
};

}  // namespace kit

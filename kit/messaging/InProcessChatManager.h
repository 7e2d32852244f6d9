#pragma once

#include "kit/messaging/StoredChatManager.h"

#include <QHash>
#include <QMutex>
#include <QSet>

namespace kit {

// The chat manager over an in-process service: accounts, log-ins, sends and incoming
// traffic are driven by tests (and by the demo), everything answers on a later turn of
// the GUI thread, and what the app asked for is recorded.
class InProcessChatManager : public StoredChatManager {
public:
    explicit InProcessChatManager(std::shared_ptr<MessageStore> store = nullptr);

    bool isAutoLoginEnabled() const override { return m_autoLogin; }
    // The flag is kept in the data folder across launches.
    void setIsAutoLoginEnabled(bool enabled) override;
    void asyncLogin(const QString& username, const QString& password, LoginCompletion completion,
                    QObject* context = nullptr) override;
    void asyncLogoff(bool unbindDeviceToken, LoginCompletion completion, QObject* context = nullptr) override;

    OptionalError importDataToNewDatabase() override;
    OptionalError loadDataFromDatabase() override;

    PushNotificationOptions pushNotificationOptions() const override { return m_pushOptions; }
    void updatePushOptions(const PushNotificationOptions& options, ErrorCompletion completion = {},
                           QObject* context = nullptr) override;
    QStringList ignoredGroupIds() const override { return m_ignoredGroupIds; }

    void sendReadAckForMessages(const QList<MessagePtr>& messages) override;

    void asyncJoinChatroom(const QString& chatroomId, ChatroomCompletion completion,
                           QObject* context = nullptr) override;
    void asyncLeaveChatroom(const QString& chatroomId, ChatroomCompletion completion,
                            QObject* context = nullptr) override;

    void bindDeviceToken(const QByteArray& token) override;
    bool isDeviceTokenBound() const { return m_tokenBound; }

    // Fetched attachments and written pictures go to the store's attachment folder, or
    // to <folder>/attachments when the store has none.
    // The data folder also keeps the automatic log-in flag (read here) and, with open
    // registration, the accounts.
    void setDataFolder(const QString& folder);
    QString attachmentFolder() const;

    // --- the service side, for tests and the demo ---
    void addAccount(const QString& username, const QString& password);
    // On: a log-in with a name the service does not know registers that name with its
    // password, so whoever the app's servers hand an account to can log in; the
    // accounts (salted password digests, never the passwords) are kept in the data
    // folder. Off (the default): only accounts added above log in.
    void setOpenRegistration(bool on) { m_openRegistration = on; }
    void setIgnoredGroupIds(const QStringList& ids) { m_ignoredGroupIds = ids; }
    // The next log-offs fail with this error (none restores success).
    void setLogoffError(const OptionalError& error) { m_logoffError = error; }
    // Sends fail with this error (none restores delivery).
    void setSendError(const OptionalError& error) { m_sendError = error; }
    // When off, sends stay "delivering" until finishSend().
    void setAutoCompleteSends(bool on) { m_autoCompleteSends = on; }
    void finishSend(const MessagePtr& message, const OptionalError& error);
    // A file the service holds under a remote path, for attachment fetches.
    void addRemoteFile(const QString& remotePath, const QByteArray& bytes)
    {
        m_remoteFiles[remotePath] = bytes;
    }

    // A message from a peer, as the service authenticated it; no ext unless one is given.
    static MessagePtr incoming(const QString& from, const QString& to, const MessageBodyPtr& body,
                               const std::optional<QJsonObject>& ext = std::nullopt,
                               MessageType type = MessageType::Chat);
    void receiveMessage(const MessagePtr& message);
    void receiveCmdMessage(const MessagePtr& message);
    void receiveOfflineMessages(const QList<MessagePtr>& messages);
    void receiveOfflineCmdMessages(const QList<MessagePtr>& messages);
    void refuseMessage(const QString& messageId, const ChatError& error);
    // A read acknowledgement from `from`; applied only to the user's own one-to-one message
    // in the conversation with `from`, dropped otherwise.
    void receiveReadAck(const QString& messageId, const QString& from);
    void changeConnectionState(ConnectionState state);
    void loginFromOtherDevice();
    void removeFromServer();
    // The library's own log-in at launch with its stored record.
    void autoLogin(const QString& username, const OptionalError& error);
    void autoReconnect(const OptionalError& error);
    void updateBlockedList(const QStringList& usernames);
    void updateGroupList(const QList<GroupPtr>& groups, const OptionalError& error = std::nullopt);
    void leaveGroup(const GroupPtr& group, GroupLeaveReason reason,
                    const OptionalError& error = std::nullopt);
    void updateGroupInfo(const GroupPtr& group, const OptionalError& error = std::nullopt);
    void chatroomUserJoined(const QString& chatroomId, const QString& username);
    void chatroomUserLeft(const QString& chatroomId, const QString& username);
    // Puts the user out of a joined room (the room is forgotten) and tells the delegates.
    void kickFromChatroom(const QString& chatroomId, ChatroomBeKickedReason reason);
    // The subject a room answers with when joined.
    void setChatroomSubject(const QString& chatroomId, const QString& subject)
    {
        m_roomSubjects[chatroomId] = subject;
    }
    QStringList joinedChatrooms() const { return m_joinedRooms.keys(); }

    // --- what was asked ---
    int loginCalls() const { return m_loginCalls; }
    QList<bool> logoffCalls() const { return m_logoffCalls; }  // each call's unbind flag
    QList<MessagePtr> sentMessages() const { return m_sent; }
    QStringList readAcksSent() const;
    // The ids the peers were told of (the newest of each acknowledgement's messages).
    QStringList displayedMarkersSent() const;
    int pushOptionsUpdates() const { return m_pushUpdates; }
    int databaseLoads() const { return m_databaseLoads; }
    int databaseImports() const { return m_databaseImports; }

private:
    void startSend(const MessagePtr& message, std::function<void(double)> progress) override;
    void sendDisplayedMarker(const MessagePtr& message) override;
    void downloadAttachment(const QString& remote, Downloaded done) override;
    ChatroomPtr room(const QString& chatroomId) const;
    // Whether the password is the account's; registers an unknown name when open.
    bool checkAccount(const QString& username, const QString& password);
    QString accountsFile() const { return m_dataFolder + QStringLiteral("/accounts.json"); }
    QString autoLoginFile() const { return m_dataFolder + QStringLiteral("/autologin.json"); }

    QHash<QString, ChatroomPtr> m_joinedRooms;
    QHash<QString, QString> m_roomSubjects;
    bool m_autoLogin = false;
    bool m_openRegistration = false;
    bool m_tokenBound = false;
    QHash<QString, QString> m_accounts;
    PushNotificationOptions m_pushOptions;
    QStringList m_ignoredGroupIds;
    OptionalError m_logoffError;
    OptionalError m_sendError;
    bool m_autoCompleteSends = true;
    QHash<QString, QByteArray> m_remoteFiles;
    QString m_dataFolder;

    int m_loginCalls = 0;
    QList<bool> m_logoffCalls;
    QList<MessagePtr> m_sent;
    mutable QMutex m_ackLock;  // acknowledgements come from the chat screen's queue
    QStringList m_readAcks;
    QStringList m_markers;
    int m_pushUpdates = 0;
    int m_databaseLoads = 0;
    int m_databaseImports = 0;
};

}  // namespace kit

#pragma once

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

// Following a user from a post or a topic, and the relation notice that goes to the
// user over chat once the account server has accepted the follow. The chain (follow,
// chat-user lookup, notice) runs in an object of its own that ends with it, so it
// finishes after the screen that started it has closed.
class KTFollowHelper : public QObject {
    Q_OBJECT
public:
    // The user followed, as the screen loaded it.
    struct Peer {
        QString userID;
        QString nickName;
        QString avatar;
        // The relation loaded with the peer ("0" none, "1" I follow, "2" follows me, "3" both).
        QString followStatus;
    };

    // Sends the follow. When the account server accepts it (a dictionary with "Result" 0),
    // looks the peer's chat account up and sends the notice with the follow type that
    // `followType` gives at that moment (1 follow, 2 unfollow; any other sends nothing).
    // A peer whose chat account is protected (an empty "imcloudid") gets no notice:
    // `protectedNotice` runs instead, but only while `screen` is still there.
    static void follow(const Peer& peer, std::function<int()> followType, QObject* screen,
                       std::function<void()> protectedNotice);
    // Sends the unfollow; its answer is only logged, and no notice goes out.
    static void unfollow(const QString& userID);

    static QString protectedNoticeText() { return QStringLiteral("对方账号保护中,消息通知失败!"); }

    // The personal page's form: the page knows the peer's messaging id and block status from
    // its record, so no lookup runs, and an unfollow sends its notice too.
    struct ProfilePeer {
        QString uuid;
        QString imcloudid;
        QString nickname;
        QString avatar;
        QString followStatus;
        QString defriendStatus;
    };
    // The account server's answer (null on a transfer failure) and, on success, the follow
    // status the relation now has.
    using ProfileAnswer = std::function<void(const QJsonValue* reply, const QString& newStatus)>;
    // Sends the follow (or the unfollow). `answer` is called once with the outcome, whether
    // or not the page is still there. On success the notice then goes to the peer's
    // messaging id; without a usable id `protectedNotice` runs, only while `screen` is there.
    static void changeProfileRelation(bool follow, const ProfilePeer& peer, QObject* screen,
                                      ProfileAnswer answer, std::function<void()> protectedNotice);
    // The status after a successful follow or unfollow: the follow answer's "follow_status"
    // when it gives one, else the status the change leads to from `before`.
    static QString statusAfter(bool follow, const QString& before, const QJsonValue& reply);
    // A messaging id that can receive: not empty, and not the text of a missing key or null.
    static bool isUsableChatter(const QString& imcloudid);

private:
    KTFollowHelper(const Peer& peer, std::function<int()> followType, QObject* screen,
                   std::function<void()> protectedNotice);
    void start();
    void accepted();
    void lookedUp(const QJsonValue& reply, int followType);

    Peer m_peer;
    std::function<int()> m_followType;
    QPointer<QObject> m_screen;
    std::function<void()> m_protectedNotice;
};

/*
 * Sends follow and unfollow requests and, where the rules allow, a chat message telling the other
 * user about the change. There are two routes. KTFollowHelper's own object follows, looks up the
 * chat account and then sends the notice, while KTProfileRelationChange starts from a record that
 * already holds the chat id and also covers unfollowing. Both are heap objects without a parent
 * that delete themselves with deleteLater() at the end of each path, so closing the screen doesn't
 * stop them. The screen is held by QPointer and checked before the protected-account callback
 * runs.
 */
#include "Common/KTFollowHelper.h"

#include "Common/KTChatMessgeExt.h"
#include "Common/KTReply.h"
#include "Common/KTUserAccountInterface.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/net/HttpClient.h"

#include <QJsonObject>

// No parent is passed to QObject, because a parent screen would delete this object on closing and
// cut the chain short.
KTFollowHelper::KTFollowHelper(const Peer& peer, std::function<int()> followType, QObject* screen,
                               std::function<void()> protectedNotice)
    : m_peer(peer),
      m_followType(std::move(followType)),
      m_screen(screen),
      m_protectedNotice(std::move(protectedNotice))
{
}

void KTFollowHelper::follow(const Peer& peer, std::function<int()> followType, QObject* screen,
                            std::function<void()> protectedNotice)
{
    (new KTFollowHelper(peer, std::move(followType), screen, std::move(protectedNotice)))->start();
}

void KTFollowHelper::unfollow(const QString& userID)
{
    // No helper object is created here: the callback captures nothing and there is no later step
    // to keep alive. The failure callback is empty, so a transfer error ends silently.
    KTUserAccountInterface::shareKTAppInterface().cancelConcernBodyGetWithUUID(
        userID,
        [](const QJsonValue& reply) {
            KT_LOG_PRIVATE(QStringLiteral("cancelConcernBodyGetWithUUID = ") + kit::describe(reply));
        },
        {});
}

// First step of the chain. An accepted answer moves on to accepted(), which takes over the duty of
// deleting this object; a refusal or a transfer error deletes it here.
void KTFollowHelper::start()
{
    KTUserAccountInterface::shareKTAppInterface().concernBodyGetWithUUID(
        m_peer.userID,
        [this](const QJsonValue& reply) {
            KT_LOG_PRIVATE(QStringLiteral("concernBodyGetWithUUID = ") + kit::describe(reply));
            // An answer without its "Result" never counts as accepted.
            if (KTReply::result(reply, KTReply::Reading::NumberOrText).isSuccess())
                accepted();
            else
                deleteLater();
        },
        [this](const kit::HttpError&) { deleteLater(); }, this);
}

void KTFollowHelper::accepted()
{
    // Read now: a second tap meanwhile may have taken the follow back.
    const int followType = m_followType ? m_followType() : 0;
    // The follow type is captured by value, so a tap made during the lookup no longer changes
    // which notice is sent. A missing callback gives 0.
    KTUserAccountInterface::shareKTAppInterface().getChatUserInfoWithUUID(
        m_peer.userID,
        [this, followType](const QJsonValue& reply) {
            lookedUp(reply, followType);
            deleteLater();
        },
        [this](const kit::HttpError&) { deleteLater(); }, this);
}

// Decides whether a notice goes out. Each early return simply ends the chain, since the caller
// deletes this object afterwards.
void KTFollowHelper::lookedUp(const QJsonValue& reply, int followType)
{
    // Only a messaging id the lookup really gave is a recipient.
    if (!reply.isObject())
        return;
    const QJsonValue imcloudid = reply.toObject().value(QStringLiteral("imcloudid"));
    if (!imcloudid.isString())
        return;
    // An empty id and an absent one differ: the empty one marks a protected account and may run
    // the callback, while an absent or non-text id has already returned without a word.
    if (imcloudid.toString().isEmpty()) {
        if (m_screen && m_protectedNotice)
            m_protectedNotice();
        return;
    }
    // A nonzero block status stops the notice, so the value passed on in the message below is 0
    // whenever that line is reached.
    const int defriend = kit::intValue(reply.toObject().value(QStringLiteral("isdefriend")));
    if (defriend != 0)
        return;
    if (followType != KTChatMessgeExt::FollowTypeFollow && followType != KTChatMessgeExt::FollowTypeUnfollow)
        return;
    // Starts from the status loaded with the peer, before this follow, and lets the follow type
    // move it on.
    const int status = KTChatMessgeExt::followStatusAfter(kit::intValue(m_peer.followStatus), followType);
    KTChatMessgeExt ext;
    ext.sendMessageWithChatter(imcloudid.toString(), QString(""),
                               ext.messageWithMessageExtNickname(m_peer.nickName, m_peer.avatar, status,
                                                                 followType, m_peer.userID, defriend));
}

namespace {

// One profile follow or unfollow, kept alive until its answer has been handled.
class KTProfileRelationChange : public QObject {
public:
    KTProfileRelationChange(bool follow, const KTFollowHelper::ProfilePeer& peer, QObject* screen,
                            KTFollowHelper::ProfileAnswer answer, std::function<void()> protectedNotice)
        : m_follow(follow),
          m_peer(peer),
          m_screen(screen),
          m_answer(std::move(answer)),
          m_protectedNotice(std::move(protectedNotice))
    {
    }

    // Both directions share the same two callbacks. Each reports to the page first and then
    // schedules deletion, so the members stay valid throughout.
    void start()
    {
        auto& client = KTUserAccountInterface::shareKTAppInterface();
        auto success = [this](const QJsonValue& reply) {
            KT_LOG_PRIVATE((m_follow ? QStringLiteral("follow = ") : QStringLiteral("cancelfollow = ")) +
                           kit::describe(reply));
            answered(reply);
            deleteLater();
        };
        // A null reply is how the page tells a transfer failure from a refusal, which arrives with
        // the server's reply and an empty status.
        auto failure = [this](const kit::HttpError&) {
            if (m_answer)
                m_answer(nullptr, QString());
            deleteLater();
        };
        if (m_follow)
            client.concernBodyGetWithUUID(m_peer.uuid, success, failure, this);
        else
            client.cancelConcernBodyGetWithUUID(m_peer.uuid, success, failure, this);
    }

private:
    void answered(const QJsonValue& reply)
    {
        if (!KTReply::result(reply).isSuccess()) {
            if (m_answer)
                m_answer(&reply, QString());
            return;
        }
        // For example, a follow with status "2" and no "follow_status" in the reply yields "3",
        // which goes to the page and is then the basis for the notice.
        const QString status = KTFollowHelper::statusAfter(m_follow, m_peer.followStatus, reply);
        // The record takes its new status first; the notice carries it.
        if (m_answer)
            m_answer(&reply, status);
        const int type = m_follow ? KTChatMessgeExt::FollowTypeFollow : KTChatMessgeExt::FollowTypeUnfollow;
        // Checked after the page has its answer: an unusable id costs the notice, not the relation
        // change.
        if (!KTFollowHelper::isUsableChatter(m_peer.imcloudid)) {
            if (m_screen && m_protectedNotice)
                m_protectedNotice();
            return;
        }
        KTChatMessgeExt ext;
        const int noticeStatus = KTChatMessgeExt::followStatusAfter(kit::intValue(status), type);
        ext.sendMessageWithChatter(
            m_peer.imcloudid, QString(""),
            ext.messageWithMessageExtNickname(m_peer.nickname, m_peer.avatar, noticeStatus, type, m_peer.uuid,
                                              kit::intValue(m_peer.defriendStatus)));
    }

    bool m_follow;
    KTFollowHelper::ProfilePeer m_peer;
    QPointer<QObject> m_screen;
    // Called even after the screen has gone, so it must not rely on the page being alive. The
    // reply pointer it receives is good just for the duration of the call.
    KTFollowHelper::ProfileAnswer m_answer;
    std::function<void()> m_protectedNotice;
};

}  // namespace

void KTFollowHelper::changeProfileRelation(bool follow, const ProfilePeer& peer, QObject* screen,
                                           ProfileAnswer answer, std::function<void()> protectedNotice)
{
    (new KTProfileRelationChange(follow, peer, screen, std::move(answer), std::move(protectedNotice)))
        ->start();
}

QString KTFollowHelper::statusAfter(bool follow, const QString& before, const QJsonValue& reply)
{
    if (follow) {
        const QJsonValue given = reply.toObject().value(QStringLiteral("follow_status"));
        if (!given.isUndefined() && !given.isNull())
            return kit::describe(given);
        if (before == QLatin1String("0"))
            return QStringLiteral("1");
        if (before == QLatin1String("2"))
            return QStringLiteral("3");
        return before;
    }
    if (before == QLatin1String("1"))
        return QStringLiteral("0");
    if (before == QLatin1String("3"))
        return QStringLiteral("2");
    return before;
}

bool KTFollowHelper::isUsableChatter(const QString& imcloudid)
{
    // Besides the empty string this rejects two literal texts, compared exactly and with regard to
    // case.
    return !imcloudid.isEmpty() && imcloudid != QLatin1String("(null)") &&
           imcloudid != QLatin1String("<null>");
}

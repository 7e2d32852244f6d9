/*
 * Sends a follow to the server and, once it is accepted, looks up the followed user's messaging id
 * and sends that user a chat message with the new follow status. The helper belongs to itself: it
 * passes from start() through accepted() to lookedUp() and deletes itself wherever the chain ends,
 * be it a refusal, a failed request or the last step. Taking a follow back is a single request
 * without a message, so it needs no helper.
 */
#include "MessageBoard/KTFollowHelper.h"

#include "Common/KTReply.h"
#include "Common/KTUserAccountInterface.h"
#include "PrivateChat/Common/KTChatMessgeExt.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/net/HttpClient.h"

#include <QJsonObject>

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
    KTUserAccountInterface::shareKTAppInterface().cancelConcernBodyGetWithUUID(
        userID,
        [](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("cancelConcernBodyGetWithUUID = ") + kit::describe(reply));
        },
        {});
}

void KTFollowHelper::start()
{
    // Success keeps the helper alive, because accepted() starts a second request on it. A refusal
    // or a failed request ends it here.
    KTUserAccountInterface::shareKTAppInterface().concernBodyGetWithUUID(
        m_peer.userID,
        [this](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("concernBodyGetWithUUID = ") + kit::describe(reply));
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
    // The follow type is copied into the callback, so the message tells the state at acceptance
    // even if the user taps again during the lookup.
    KTUserAccountInterface::shareKTAppInterface().getChatUserInfoWithUUID(
        m_peer.userID,
        [this, followType](const QJsonValue& reply) {
            lookedUp(reply, followType);
            deleteLater();
        },
        [this](const kit::HttpError&) { deleteLater(); }, this);
}

void KTFollowHelper::lookedUp(const QJsonValue& reply, int followType)
{
    // Only a messaging id the lookup really gave is a recipient.
    if (!reply.isObject())
        return;
    const QJsonValue imcloudid = reply.toObject().value(QStringLiteral("imcloudid"));
    if (!imcloudid.isString())
        return;
    // An empty id means that there is nobody to write to, so the notice runs instead, provided the
    // screen is still there. A missing id or one that is not text ended quietly above.
    if (imcloudid.toString().isEmpty()) {
        if (m_screen && m_protectedNotice)
            m_protectedNotice();
        return;
    }
    const int defriend = kit::intValue(reply.toObject().value(QStringLiteral("isdefriend")));
    // A non-zero flag stops the message, so the value passed on below is 0.
    if (defriend != 0)
        return;
    if (followType != KTChatMessgeExt::FollowTypeFollow && followType != KTChatMessgeExt::FollowTypeUnfollow)
        return;
    // The new status is worked out from the status the peer had before the tap and the type read
    // at acceptance.
    const int status = KTChatMessgeExt::followStatusAfter(kit::intValue(m_peer.followStatus), followType);
    KTChatMessgeExt ext;
    ext.sendMessageWithChatter(imcloudid.toString(), QString(""),
                               ext.messageWithMessageExtNickname(m_peer.nickName, m_peer.avatar, status,
                                                                 followType, m_peer.userID, defriend));
}

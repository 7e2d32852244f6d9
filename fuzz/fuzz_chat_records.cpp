// What the chat reads from a peer's message ext and from the stored applications. Any
// JSON object as a message's ext: a relation notice line is one of its four forms with
// the name the ext gives, and the follow status turned to the reader's side stays one of
// the four relations when it was one. Any JSON object as a stored application: it reads
// back the same after it is written.
#include "FuzzSupport.h"

#include "Common/KTChatMessgeExt.h"
#include "PrivateChat/CoreData/ApplyEntity.h"
#include "kit/messaging/Message.h"

#include <QJsonObject>

namespace {

const QString kMe = QStringLiteral("me");
const QString kPeer = QStringLiteral("peer");

void checkRelationLine(const QJsonObject& ext, const QString& text, const QString& from)
{
    const kit::MessagePtr message =
        kit::Message::withId(QStringLiteral("m1"), kMe, {kit::MessageBody::text(text)});
    message->setFrom(from);
    message->setExt(ext);
    const QString line = KTChatMessgeExt::relationLine(*message, kMe);
    if (line.isEmpty())
        return;
    const int type = ext.value(CHAT_FOLLOW_TYPE).toInt();
    KT_FUZZ_CHECK(type == KTChatMessgeExt::FollowTypeFollow || type == KTChatMessgeExt::FollowTypeUnfollow);
    if (from == kMe) {
        const QString name = ext.value(CHAT_TO_NICKNAME).toString();
        KT_FUZZ_CHECK(line == QStringLiteral("你关注了") + name ||
                      line == QStringLiteral("你取消了对") + name + QStringLiteral("的关注"));
    } else {
        const QString name = ext.value(CHAT_FROM_NICKNAME).toString();
        KT_FUZZ_CHECK(line == name + QStringLiteral("关注了你") ||
                      line == name + QStringLiteral("取消了对你的关注"));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QJsonObject object = kit::parseJson(kt::fuzz::bytes(data, size)).toObject();

    // The ext as received and as sent, with no text and with the one the object names.
    for (const QString& text : {QString(), object.value(QStringLiteral("text")).toString()}) {
        checkRelationLine(object, text, kPeer);
        checkRelationLine(object, text, kMe);
    }
    const int status = object.value(CHAT_FOLLOW_STATUS).toInt();
    KT_FUZZ_CHECK(KTChatMessgeExt::followStatusForReader(object, true) == status);
    const int forReader = KTChatMessgeExt::followStatusForReader(object, false);
    if (status >= KTChatMessgeExt::FollowNone && status <= KTChatMessgeExt::FollowMutual)
        KT_FUZZ_CHECK(forReader >= KTChatMessgeExt::FollowNone && forReader <= KTChatMessgeExt::FollowMutual);
    else
        KT_FUZZ_CHECK(forReader == status);
    // Turned twice, a status is itself again.
    KT_FUZZ_CHECK(KTChatMessgeExt::followStatusForReader(QJsonObject{{CHAT_FOLLOW_STATUS, forReader}},
                                                         false) == status);

    // A stored application.
    const ApplyEntity entity = ApplyEntity::initWithCoder(object);
    KT_FUZZ_CHECK(ApplyEntity::initWithCoder(entity.encodeWithCoder()) == entity);
    return 0;
}

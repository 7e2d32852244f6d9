/*
 * Turns one library message into a fresh row model: the fields common to all kinds first, then
 * those of the body's kind. A voice body goes through fillVoice, which also reads the played entry
 * of the message's extension, or writes a first one. isPlayedInExt holds the rule for reading that
 * entry, so the model and the voice playing code judge it alike.
 */
#include "MessageModelManager.h"

#include "PrivateChat/Common/KTChatLoginName.h"
#include "PrivateChat/SubClass/ChatView/ConvertToCommonEmoticonsHelper.h"

#include <QJsonObject>
#include <QUrl>

namespace {

// MessageReadManager writes the same key as a literal of its own, so the two must be changed
// together.
const QString kIsPlayed = QStringLiteral("isPlayed");

void fillVoice(MessageModel& model, const kit::MessageBody& body)
{
    model.time = body.duration();
    model.chatVoice = body.chatVoice();
    model.localPath = body.localPath();
    model.remotePath = body.remotePath();
    // Relies on modelWithMessage having set model.message before the switch that leads here.
    kit::Message& message = *model.message;
    // An extension that is already there is left untouched even without the entry, and then reads
    // as unplayed.
    if (const auto ext = message.ext()) {
        model.isPlayed = MessageModelManager::isPlayedInExt(*ext);
        return;
    }
    // Marked unplayed once, so the played flag survives a restart; the store's answer
    // changes nothing here.
    message.setExt(QJsonObject{{kIsPlayed, false}});
    message.updateMessageExtToDB();
}

}  // namespace

bool MessageModelManager::isPlayedInExt(const QJsonObject& ext)
{
    // true and 1 give true; 0, a missing entry and a string such as "1" give false.
    const QJsonValue value = ext.value(kIsPlayed);
    return value.isBool() ? value.toBool() : value.isDouble() && value.toDouble() != 0;
}

MessageModelPtr MessageModelManager::modelWithMessage(const kit::MessagePtr& message)
{
    auto model = std::make_shared<MessageModel>();
    // No message still gives an empty model, never a null pointer, so callers can read its fields.
    if (!message)
        return model;
    const kit::MessageBodyPtr body = message->firstBody();
    const QString login = KTChatLoginName::currentUsername();
    const QString sender =
        message->messageType() == kit::MessageType::Chat ? message->from() : message->groupSenderName();

    model->isRead = message->isRead();
    model->messageBody = body;
    model->message = message;
    model->type = body ? qint64(body->messageBodyType()) : 0;
    // Without the test for an empty login, a logged-out session and a message without a sender
    // name would compare equal and the row would pass for one's own.
    model->isSender = !login.isEmpty() && login == sender;
    model->isPlaying = false;
    model->messageType = qint64(message->messageType());
    model->username = sender;
    if (!body)
        return model;

    switch (body->messageBodyType()) {
    case kit::MessageBodyType::Text:
        model->content = ConvertToCommonEmoticonsHelper::convertToSystemEmoticons(body->text());
        break;
    case kit::MessageBodyType::Image:
        model->thumbnailSize = body->thumbnailSize();
        model->size = body->size();
        model->localPath = body->localPath();
        model->thumbnailImage = kit::Image::fromFile(body->thumbnailLocalPath());
        // One's own picture shows the thumbnail as its image; a received one leaves `image` unset
        // and gives the remote address instead.
        if (model->isSender)
            model->image = model->thumbnailImage;
        else
            model->imageRemoteURL = QUrl(body->remotePath());
        break;
    case kit::MessageBodyType::Video:
        // For a video, localPath is the file of the thumbnail, not of the video, and the thumbnail
        // size is the body's own size.
        model->thumbnailSize = body->size();
        model->size = body->size();
        model->localPath = body->thumbnailLocalPath();
        model->thumbnailImage = kit::Image::fromFile(body->thumbnailLocalPath());
        model->image = model->thumbnailImage;
        break;
    case kit::MessageBodyType::Location:
        model->address = body->address();
        model->latitude = body->latitude();
        model->longitude = body->longitude();
        break;
    case kit::MessageBodyType::Voice:
        fillVoice(*model, *body);
        break;
    default:
        break;
    }
    return model;
}

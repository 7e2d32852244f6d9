#pragma once

#include "kit/messaging/Message.h"
#include "kit/ui/Image.h"

#include <QSizeF>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <memory>
#include <optional>

// The view model of one chat message as the conversation screen shows it. The cells, the
// bubbles and the read manager reach the library's message only through `message` and
// `messageBody`. The delivery state and the id are read from the message at each call,
// so a row laid out again shows the current state without a new model.
class MessageModel {
public:
    qint64 type = 0;  // the body kind as the library numbers it: 1 text … 5 voice, 0 no body
    qint64 status() const;
    bool isSender = false;
    bool isRead = false;
    qint64 messageType = 0;  // 0 one-to-one, else a group or chat room
    QString messageId() const;

    QUrl headImageURL;
    QString nickName;
    QString username;
    QString content;
    // A text's size as its bubble wraps it, measured where the model is made for the list
    // (on its queue, off the GUI thread); unset: the bubble measures the content itself.
    std::optional<QSizeF> textSize;
    QSizeF size;
    QSizeF thumbnailSize;
    QUrl imageRemoteURL;
    QUrl thumbnailRemoteURL;  // never filled: nothing shows a remote thumbnail
    kit::Image image;
    kit::Image thumbnailImage;
    QString localPath;
    QString remotePath;
    qint64 time = 0;
    kit::ChatVoice chatVoice;
    bool isPlaying = false;
    bool isPlayed = false;
    QString address;
    double latitude = 0;
    double longitude = 0;
    kit::MessageBodyPtr messageBody;
    kit::MessagePtr message;
};

using MessageModelPtr = std::shared_ptr<MessageModel>;

// Router events carry the row's model under "message".
Q_DECLARE_METATYPE(MessageModelPtr)

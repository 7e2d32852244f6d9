#pragma once

#include <QJsonObject>
#include <QString>

namespace kit {
class Message;
}

// The nine keys of the extension that every chat message of the app carries. The three
// numbers travel as numbers, the six others as texts.
inline const QString CHAT_FROM_NICKNAME = QStringLiteral("chat_from_nickname");
inline const QString CHAT_TO_NICKNAME = QStringLiteral("chat_to_nickname");
inline const QString CHAT_FROM_AVATAR = QStringLiteral("chat_from_avatar");
inline const QString CHAT_TO_AVATAR = QStringLiteral("chat_to_avatar");
inline const QString CHAT_FOLLOW_STATUS = QStringLiteral("chat_follow_status");
inline const QString CHAT_FOLLOW_TYPE = QStringLiteral("chat_follow_type");
inline const QString CHAT_FROM_UUID = QStringLiteral("chat_from_uuid");
inline const QString CHAT_TO_UUID = QStringLiteral("chat_to_uuid");
inline const QString CHAT_DEFRIEND_STATUS = QStringLiteral("chat_defriend_status");

// Builds the extension and sends text messages (relation notices among them) through the
// messaging library. It keeps no state: the sender's values are read from the session at
// each build. The "chat_from_*" values are display hints: who sent a message is what the
// library reports as its sender, never a name written into the extension.
class KTChatMessgeExt {
public:
    // Follow status, always seen from the sender's side.
    enum FollowStatus { FollowNone = 0, FollowsReceiver = 1, FollowedByReceiver = 2, FollowMutual = 3 };
    // Follow type: an ordinary message, or a follow / unfollow notice.
    enum FollowType { FollowTypeMessage = 0, FollowTypeFollow = 1, FollowTypeUnfollow = 2 };

    // The nine pairs. The sender's nickname, avatar and uuid come from the session; a
    // session text that is unset goes out as "".
    QJsonObject messageWithMessageExtNickname(const QString& nickname, const QString& avatar,
                                              int followStatus, int followType, const QString& buddyUUID,
                                              int defriendStatus) const;
    void sendMessageWithChatter(const QString& chatter, const QString& messageText,
                                const QJsonObject& ext) const;
    // One single-chat text message to `chatter`, handed to the library to send. The outcome
    // is not reported.
    void messageWithChatter(const QString& chatter, const QString& messageText, const QJsonObject& ext) const;

    // The status a notice carries after a follow (1) or unfollow (2), from the status before.
    static int followStatusAfter(int statusBefore, int followType);
    // The ext's follow status turned to the reader's side: a received message's 1 and 2 swap.
    static int followStatusForReader(const QJsonObject& ext, bool sentByReader);
    // The line a relation notice shows ("你关注了…", "…关注了你", …), or "" when the message
    // is no relation notice. `myAccount` is the reader's messaging account; the message text
    // is taken after the emoticon conversion. Defined with the chat, whose emoticon codes
    // it reads (PrivateChat/Common/KTChatRelationLine.cpp).
    static QString relationLine(const kit::Message& message, const QString& myAccount);
};

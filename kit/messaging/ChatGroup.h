#pragma once

#include <QString>
#include <memory>

// Groups and chat rooms. The app creates and joins none, but its chat screen handles
// their events, so they are part of the interface.
namespace kit {

class Group {
public:
    Group(const QString& groupId, const QString& groupSubject) : m_id(groupId), m_subject(groupSubject) {}
    QString groupId() const { return m_id; }
    QString groupSubject() const { return m_subject; }

private:
    QString m_id;
    QString m_subject;
};

class Chatroom {
public:
    Chatroom(const QString& chatroomId, const QString& chatroomSubject)
        : m_id(chatroomId), m_subject(chatroomSubject)
    {
    }
    QString chatroomId() const { return m_id; }
    // Empty when the room has none.
    QString chatroomSubject() const { return m_subject; }

private:
    QString m_id;
    QString m_subject;
};

using GroupPtr = std::shared_ptr<Group>;
using ChatroomPtr = std::shared_ptr<Chatroom>;

// Why the user is no longer in a group.
enum class GroupLeaveReason { BeRemoved = 0, UserLeave = 1, Destroyed = 2 };
// Why the user was put out of a chat room.
enum class ChatroomBeKickedReason { BeRemoved = 0, Destroyed = 1 };

}  // namespace kit

#pragma once

#include <QString>

// The current messaging user name, as the chat side decides it at each use: the
// "username" entry of the messaging library's stored log-in record, or, when the library
// has no record, the session's messaging id.
namespace KTChatLoginName {

QString currentUsername();

}  // namespace KTChatLoginName

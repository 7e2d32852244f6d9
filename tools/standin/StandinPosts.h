#pragma once

#include "support/StandinServer.h"
#include "support/StandinSet.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <map>

// The demo data's posts as one table, as a real server keeps them: a post that an answer
// lists is known by its id from then on (the first answer that shows it wins), so its page
// shows the post the list showed. Each user's likes and favourites are kept for the run:
// the board, a post's page, a topic, a user's posts and "我的收藏" tell the same marks and
// counts, to the user who gave them and (the counts) to everyone else. The demo user's
// marks start as the lists give them ("99" is a like or a favourite given).
namespace standin::posts {

// Learns the posts the lists show, keeps likes ("supportPost") and favourites
// ("collection") from then on, and marks every answer of the community stand-in.
void install(const std::map<kt::test::StandinRole, kt::test::StandinServer*>& servers);

// The post with `id` as the lists showed it, with every key a post has; empty when no
// answer has shown it.
QJsonObject postOf(const QString& id);

// The posts of `userId` that the lists have shown, newest first, as postOf() gives them.
QJsonArray postsBy(const QString& userId);

// How many comments the post's page lists: every answer tells that count for the post.
void setCommentCount(std::function<qint64(const QString& id)> count);

}  // namespace standin::posts

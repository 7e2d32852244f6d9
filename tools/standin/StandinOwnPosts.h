#pragma once

#include "support/fixtures/PostsFixtures.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <functional>

// The demo user's own posts: texts of their own (not the board's sample posts under their
// name), the new comments on them naming what they answer, and what each user publishes
// during the run, newest first. The sample posts of the topic "周末去哪儿" say something
// too, instead of the tests' numbered filler.
namespace standin::own {

// The demo user's posts page ("me" of the posts fixture) and its new comments, and anyone
// else's posts page: the posts the lists showed by them, and more with ids and texts of
// their own.
void useOwnPosts(kt::test::fixtures::PostsData& data);
// Anyone else's posts, as their posts page lists them (after useOwnPosts()).
QJsonArray othersPostsOf(const QString& userId);
// A post a user published: first on their posts page from now on.
void published(const QJsonObject& post);
// What `userId` published during the run, newest first.
QJsonArray publishedBy(const QString& userId);
// Told of every post published from now on.
void whenPublished(std::function<void(const QJsonObject& post)> listener);
// The posts `userId`'s posts page lists, newest first: the demo user's what they published
// and then their own; another user with an account, what they published; anyone else, as
// othersPostsOf().
QJsonArray postsPageOf(const QString& userId);

// The topic "周末去哪儿"'s sample posts with texts of their own, a form's answer as the
// form asks for it and a link to a page of the stand-in.
void fillWeekendTopic(QJsonArray& posts);

}  // namespace standin::own

#pragma once

#include <QString>
#include <functional>

// Follows and unfollows of topics, from a topic's page or its introduction. The followed
// list is asked for again only once every follow sent has been answered: asked at once, a
// server may answer the list before it has taken the follow.
class KTTopicFollows {
public:
    // Sends the follow ("add") or unfollow ("cancel") of the topic.
    static void send(const QString& topicId, const QString& operate);
    // Runs `then` now when no follow is on its way, else once the last one is answered
    // (or has failed).
    static void whenAnswered(std::function<void()> then);
};

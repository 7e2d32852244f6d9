/*
 * Counts the topic follows still awaiting an answer and holds callbacks back until that count
 * returns to zero.
 */
#include "UserTopic/KTTopicFollows.h"

#include "Common/KTHotMessageInterface.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"

#include <QList>

namespace {
struct FollowsOnTheirWay {
    int pending = 0;
    QList<std::function<void()>> waiting;
};

FollowsOnTheirWay& followsOnTheirWay()
{
    static FollowsOnTheirWay state;
    return state;
}

void followAnswered()
{
    FollowsOnTheirWay& s = followsOnTheirWay();
    // With two follows sent, the first answer leaves 1 and returns; the second reaches 0 and runs
    // the callbacks.
    if (--s.pending > 0)
        return;
    // The list is emptied before anything runs, so a callback that sends a follow or waits again
    // adds to a fresh list, not the one being walked.
    const QList<std::function<void()>> waiting = std::exchange(s.waiting, {});
    for (const auto& then : waiting)
        then();
}
}  // namespace

void KTTopicFollows::send(const QString& topicId, const QString& operate)
{
    ++followsOnTheirWay().pending;
    KTHotMessageInterface::shareInterface().attentionTopicWithId(
        topicId, operate,
        [](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("attentionTopic->") + kit::describe(reply));
            followAnswered();
        },
        [](const kit::HttpError&) { followAnswered(); });
}

void KTTopicFollows::whenAnswered(std::function<void()> then)
{
    if (!then)
        return;
    if (followsOnTheirWay().pending == 0)
        then();
    else
        followsOnTheirWay().waiting.append(std::move(then));
}

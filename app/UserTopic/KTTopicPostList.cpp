/*
 * Sets up the paged list of one topic's posts and sends its page requests, each carrying the topic
 * id, page number and cursor.
 */
#include "UserTopic/KTTopicPostList.h"

#include "Common/KTHotMessageInterface.h"
#include "UserTopic/KTTopicDetailCell.h"
#include "kit/ui/TableView.h"

KTTopicPostList::KTTopicPostList(QObject* parent) : KTPostListOf(parent)
{
    m_paging.setListKey(QString());
    m_paging.setEmptyPageKeepsRows(true);
    m_paging.setRefusalEndsList(true);
    readPostsFor<KTTopicDetailCell>();
    // The cursor is the id of the last post in the list; last() requires a list that isn't empty.
    m_paging.setCursorRule([](const ItemList& items) { return items.last()->postID(); });
}

void KTTopicPostList::send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer)
{
    KTHotMessageInterface::shareInterface().getTopicDetailWithTopicID(
        m_topicId, QString::number(request.page), request.cursor, replyTo(answer),
        failTo(answer, QStringLiteral("getTopicsAndPosts")), this);
}

#pragma once

#include "Common/KTPagedTable.h"

#include <QJsonValue>
#include <QString>
#include <algorithm>

// A paged list of posts (the board's, a topic's, a user's), whose records have post ids.
template <typename Record>
class KTPostListOf : public KTPagedTableOf<Record> {
public:
    // Removes the post by id (a deletion acts on the id, never on a row); false when the
    // list no longer holds it.
    bool removePostWithID(const QString& postID)
    {
        return this->removeWhere([&postID](const Record& post) { return post->postID() == postID; });
    }

protected:
    using KTPagedTableOf<Record>::KTPagedTableOf;
    using Post = typename Record::element_type;

    // Each element becomes a record by the record's own reader; a row is as high as `Cell`
    // draws the record.
    template <typename Cell>
    void readPostsFor()
    {
        this->m_paging.setRecordReader(
            [](const QJsonValue& post) { return Post::detailModelWithDict(post); });
        this->m_paging.setHeightRule([](const Record& post) { return Cell::heightForMessageItem(*post); });
    }
    // A post the list holds already (same id, same time text) is not listed twice.
    void skipPostsHeld()
    {
        this->m_paging.setAcceptRule([](const QList<Record>& rows, const Record& post) {
            return std::none_of(rows.cbegin(), rows.cend(),
                                [&post](const Record& held) { return held->isEqual(post.get()); });
        });
    }
};

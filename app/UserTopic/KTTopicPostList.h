#pragma once

#include "Post/KTMessageTableItem.h"
#include "Post/KTPostList.h"

#include <QObject>
#include <QString>

// A topic's posts on the shared paged list: ten to a page from the last post's id, no
// cache; an empty page keeps the rows; a refused page shows its message and a failed one
// the transfer toast on the page's content view. Not a widget.
class KTTopicPostList : public KTPostListOf<KTMessageTableItemPtr> {
    Q_OBJECT
public:
    using ItemList = Rows;

    explicit KTTopicPostList(QObject* parent);

    QString topicId() const { return m_topicId; }
    void setTopicId(const QString& id) { m_topicId = id; }

private:
    void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer) override;

    QString m_topicId;
};

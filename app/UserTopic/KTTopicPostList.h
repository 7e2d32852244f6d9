#pragma once

#include "Common/KTPagedList.h"
#include "Post/KTMessageTableItem.h"
#include "kit/ui/Forward.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

// A topic's posts on the shared paged list: ten to a page from the last post's id, no
// cache; an empty page keeps the rows; a refused page shows its message and a failed one
// the transfer toast on the page's content view. Not a widget.
class KTTopicPostList : public QObject {
    Q_OBJECT
public:
    using ItemList = QList<KTMessageTableItemPtr>;

    explicit KTTopicPostList(QObject* parent);

    QString topicId() const { return m_topicId; }
    void setTopicId(const QString& id) { m_topicId = id; }
    void setView(kit::View* view) { m_view = view; }
    void setTable(kit::TableView* table);
    kit::View* view() const { return m_view; }
    kit::TableView* table() const { return m_table; }

    ItemList& items() { return m_paging.rows(); }
    KTMessageTableItemPtr itemAt(qint64 row);
    double rowHeight(qint64 row) { return m_paging.rowHeight(int(row)); }
    // Removes the post by id; false when the list no longer holds it.
    bool removePost(const QString& postID);
    // Rows edited in place: measure again and reload the table.
    void reloadTable();

    void reload() { m_paging.reload(); }
    bool loadMore() { return m_paging.loadMore(); }
    void resetPaging() { m_paging.resetPaging(); }
    qint64 pageIndex() const { return m_paging.pageIndex(); }
    QString lastId() const { return m_paging.cursor(); }
    KTPagedListCore& paging() { return m_paging; }

private:
    void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer);

    QString m_topicId;
    KTPagedList<KTMessageTableItemPtr> m_paging;
    QPointer<kit::View> m_view;
    QPointer<kit::TableView> m_table;
};

#pragma once

#include "Common/KTPagedList.h"
#include "Post/KTMessageTableItem.h"
#include "Post/KTPostHost.h"
#include "kit/ui/Forward.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class KTPostActions;

// One of the board's two post lists on the shared paged list: which posts it asks for
// (the order), how a page becomes rows (the newest list puts a pinned post first and
// pages from the last post's id; the hottest list skips posts it holds), its first-page
// cache, and what it shows when a page is refused or fails; and the host of the actions on
// its posts, so a deletion leaves this list only. Not a widget: the board builds the page
// view and the table and hands them over.
class KTMessageBoardList : public QObject, public KTPostHost {
    Q_OBJECT
public:
    using ItemList = QList<KTMessageTableItemPtr>;
    enum class Kind { Newest, Hottest };

    KTMessageBoardList(Kind kind, QObject* parent);

    bool isNewest() const { return m_kind == Kind::Newest; }
    // The page name of its page-view records ("KTMessageBoard", "KTMessageBoard2").
    QString pageName() const;

    void setView(kit::View* view) { m_view = view; }
    void setTable(kit::TableView* table);
    kit::View* view() const { return m_view; }
    kit::TableView* table() const { return m_table; }

    // The rows; on first access the cached first page.
    ItemList& items() { return m_paging.rows(); }
    // The cached first page as new records (the newest list's cursor follows it).
    ItemList cachedItems() { return m_paging.cachedRows(); }
    KTMessageTableItemPtr itemAt(qint64 row);
    double rowHeight(qint64 row);
    // Removes the post by id; false when the list no longer holds it.
    bool removePostWithID(const QString& postID);
    // Rows edited in place: measure again and reload the table.
    void reloadTable();

    // The actions on its posts; the pages they open go to `pusher`.
    KTPostActions& actions() { return *m_actions; }
    void setPusher(std::function<void(kit::ViewController*, bool animated)> pusher)
    {
        m_pusher = std::move(pusher);
    }
    kit::View* postNoticeView() override { return m_view; }
    KTMessageTableItemPtr postWithID(const QString& postID) override;
    void reloadPost(const KTMessageTableItemPtr&) override { reloadTable(); }
    void removePost(const QString& postID) override { removePostWithID(postID); }
    void pushScreen(kit::ViewController* screen, bool animated) override;

    void reload() { m_paging.reload(); }
    bool loadMore() { return m_paging.loadMore(); }
    bool requestPage(qint64 page) { return m_paging.requestPage(page); }
    void resetPaging() { m_paging.resetPaging(); }
    qint64 pageIndex() const { return m_paging.pageIndex(); }
    // The newest list's last id ("0" for a first page); always "0" for the hottest list.
    QString lastId() const { return m_paging.cursor(); }

private:
    void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer);

    Kind m_kind;
    KTPagedList<KTMessageTableItemPtr> m_paging;
    QPointer<kit::View> m_view;
    QPointer<kit::TableView> m_table;
    KTPostActions* m_actions;
    std::function<void(kit::ViewController*, bool)> m_pusher;
};

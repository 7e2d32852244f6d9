#pragma once

#include "Post/KTMessageTableItem.h"
#include "Post/KTPostHost.h"
#include "Post/KTPostList.h"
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
class KTMessageBoardList : public KTPostListOf<KTMessageTableItemPtr>, public KTPostHost {
    Q_OBJECT
public:
    using ItemList = Rows;
    enum class Kind { Newest, Hottest };

    KTMessageBoardList(Kind kind, QObject* parent);

    bool isNewest() const { return m_kind == Kind::Newest; }
    // The page name of its page-view records ("KTMessageBoard", "KTMessageBoard2").
    QString pageName() const;

    // The cached first page as new records (the newest list's cursor follows it).
    ItemList cachedItems() { return m_paging.cachedRows(); }

    // The actions on its posts; the pages they open go to `pusher`.
    KTPostActions& actions() { return *m_actions; }
    void setPusher(std::function<void(kit::ViewController*, bool animated)> pusher)
    {
        m_pusher = std::move(pusher);
    }
    kit::View* postNoticeView() override { return view(); }
    KTMessageTableItemPtr postWithID(const QString& postID) override;
    void reloadPost(const KTMessageTableItemPtr&) override { reloadTable(); }
    void removePost(const QString& postID) override;
    void pushScreen(kit::ViewController* screen, bool animated) override;

private:
    void send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer) override;

    Kind m_kind;
    KTPostActions* m_actions;
    std::function<void(kit::ViewController*, bool)> m_pusher;
};

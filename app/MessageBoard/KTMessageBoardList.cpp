/*
 * Sets up one of two post lists on the shared paging code and says how it fetches pages. The
 * constructor fixes the differences by kind: cache key, page head and cursor rule for the newest
 * list, skipping of posts already held for the hottest. send then issues the request for a page
 * and wires its answer back, while the remaining methods serve the actions that work on the list's
 * posts.
 */
#include "MessageBoard/KTMessageBoardList.h"

#include "Common/KTHotMessageInterface.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "Post/KTPostActions.h"
#include "kit/core/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"
#include "kit/ui/ViewController.h"

KTMessageBoardList::KTMessageBoardList(Kind kind, QObject* parent)
    : KTPostListOf(parent), m_kind(kind), m_actions(new KTPostActions(*this, this))
{
    const bool newest = isNewest();
    m_paging.setCacheKey(newest ? QStringLiteral("kRecordNewMessageHistoryInfo")
                                : QStringLiteral("kRecordHotMessageHistoryInfo"));
    setTransferFailedText(QStringLiteral("网络不太顺畅哦~ "));
    readPostsFor<KTMessageTableCell>();
    if (newest) {
        // The pinned post comes first; the next page follows the last post shown.
        m_paging.setPageHead([](const QJsonValue& objlist) {
            // A missing or non-object superdata gives an empty head, so the page simply starts
            // with its ordinary posts.
            const QJsonValue superdata = objlist[QStringLiteral("superdata")];
            return superdata.isObject() ? ItemList{KTMessageTableItem::detailModelWithDict(superdata)}
                                        : ItemList{};
        });
        // A last post without an id ("(null)" or "<null>" as text) is no cursor: the list
        // keeps paging from the last good one.
        m_paging.setCursorRule([](const ItemList& items) {
            // items must hold at least one post here, since last() has no answer for an empty
            // list.
            const QString id = items.last()->postID();
            const bool absent = id == kit::describe(QJsonValue(QJsonValue::Undefined)) ||
                                id == kit::describe(QJsonValue(QJsonValue::Null));
            return absent ? QString() : id;
        });
    } else {
        skipPostsHeld();
    }
}

QString KTMessageBoardList::pageName() const
{
    return isNewest() ? QStringLiteral("KTMessageBoard") : QStringLiteral("KTMessageBoard2");
}

void KTMessageBoardList::send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer)
{
    KTHotMessageInterface::shareInterface().getPostListWithOrder(
        isNewest() ? QStringLiteral("1") : QStringLiteral("2"), QString::number(request.page), request.cursor,
        replyTo(answer), failTo(answer, QStringLiteral("getPostList")), this);
}

KTMessageTableItemPtr KTMessageBoardList::postWithID(const QString& postID)
{
    return findPost(items(), postID);
}

void KTMessageBoardList::pushScreen(kit::ViewController* screen, bool animated)
{
    // The caller gives the screen away: with no pusher set it is released here instead of leaking.
    if (m_pusher)
        m_pusher(screen, animated);
    else
        kit::releaseController(screen);
}

void KTMessageBoardList::removePost(const QString& postID)
{
    removePostWithID(postID);
}

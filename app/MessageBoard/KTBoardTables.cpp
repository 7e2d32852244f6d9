/*
 * Builds the tables for the two board lists and routes table events back to the right list. Each
 * table gets this object as the handler of its rows and of its long press, so one object serves
 * both, and the table's address alone tells which list an event belongs to. That lookup works only
 * after make() has stored the table in its list.
 */
#include "MessageBoard/KTBoardTables.h"

#include "Common/KTListTables.h"
#include "Common/KTViewController.h"
#include "MessageBoard/KTMessageBoardList.h"
#include "Post/KTPostActions.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"

KTBoardTables::KTBoardTables(KTViewController* screen, KTMessageBoardList& newest,
                             KTMessageBoardList& hottest, KTBoardRowOpener::Push push)
    : QObject(screen),
      KTPostTablesOf(QStringLiteral("messageTableCell")),
      m_screen(screen),
      m_new(newest),
      m_hot(hottest),
      m_push(std::move(push))
{
}

kit::TableView* KTBoardTables::make(KTMessageBoardList& list, const QRectF& frame,
                                    std::function<void()> reload, std::function<void()> more)
{
    kit::TableView* table =
        KTListTables::refreshingTable(m_screen, this, this, frame, kit::Color::groupTableViewBackground(),
                                      std::move(reload), std::move(more));
    list.setTable(table);
    auto* press = new kit::LongPressGestureRecognizer;
    press->setDelegate(this);
    press->addTarget(this, &KTBoardTables::handleLongPressTableCell);
    kit::addGestureRecognizer(table, press);
    return table;
}

KTMessageBoardList* KTBoardTables::listOfTable(const QObject* table) const
{
    // The null test keeps a null argument from matching a list whose own table is still null.
    if (table && table == m_new.table())
        return &m_new;
    if (table && table == m_hot.table())
        return &m_hot;
    return nullptr;
}

KTPostTables::PostList* KTBoardTables::postListOf(const QObject* table)
{
    return listOfTable(table);
}

KTPostActions* KTBoardTables::postActionsOf(PostList& list)
{
    // The downcast relies on the list having come from postListOf(), which hands out only
    // KTMessageBoardList objects.
    return &static_cast<KTMessageBoardList&>(list).actions();
}

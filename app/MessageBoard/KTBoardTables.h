#pragma once

#include "MessageBoard/KTBoardRowOpener.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "Post/KTPostTables.h"
#include "kit/ui/GestureRecognizer.h"

#include <QObject>
#include <functional>

class KTMessageBoardList;
class KTViewController;

// The board's two tables and what they show: each list's rows as post cards with the list's
// actions, a tap on a row (KTBoardRowOpener), a long press (the list's actions offer the
// post's deletion or report). The board owns this object and its lists; it says how a table
// reloads and loads more, and how a screen is pushed.
class KTBoardTables : public QObject,
                      public KTPostTablesOf<KTMessageTableCell>,
                      public kit::GestureRecognizerDelegate {
    Q_OBJECT
public:
    // `screen` gives the pull-to-refresh frames and owns this object.
    KTBoardTables(KTViewController* screen, KTMessageBoardList& newest, KTMessageBoardList& hottest,
                  KTBoardRowOpener::Push push);

    // `list`'s table, refreshing and loading more, with the long press; `list` keeps it.
    kit::TableView* make(KTMessageBoardList& list, const QRectF& frame, std::function<void()> reload,
                         std::function<void()> more);
    // The list whose table is `table`; nullptr for any other object.
    KTMessageBoardList* listOfTable(const QObject* table) const;

protected:
    PostList* postListOf(const QObject* table) override;
    KTPostActions* postActionsOf(PostList& list) override;
    // A tapped row opens as KTBoardRowOpener says (a promotion's page or the post's).
    void openRow(const KTMessageTableItemPtr& post) override { KTBoardRowOpener::open(*post, m_push); }

private:
    KTViewController* m_screen;
    KTMessageBoardList& m_new;
    KTMessageBoardList& m_hot;
    KTBoardRowOpener::Push m_push;
};

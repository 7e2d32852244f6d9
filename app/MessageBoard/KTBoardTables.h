#pragma once

#include "MessageBoard/KTBoardRowOpener.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/TableView.h"

#include <QObject>
#include <functional>

class KTMessageBoardList;
class KTViewController;

// The board's two tables and what they show: each list's rows as post cards with the list's
// actions, a tap on a row (KTBoardRowOpener), a long press (the list's actions offer the
// post's deletion or report). The board owns this object and its lists; it says how a table
// reloads and loads more, and how a screen is pushed.
class KTBoardTables : public QObject,
                      public kit::TableViewDataSource,
                      public kit::TableViewDelegate,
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

    int numberOfRowsInSection(kit::TableView* tableView, int section) override;
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    void handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer);

private:
    KTViewController* m_screen;
    KTMessageBoardList& m_new;
    KTMessageBoardList& m_hot;
    KTBoardRowOpener::Push m_push;
};

#pragma once

#include "Post/KTMessageTableItem.h"
#include "Post/KTPostList.h"
#include "kit/ui/TableView.h"

#include <QString>

class KTPostActions;

// A table's source and delegate over a list of posts: a row per post, as high as its card,
// a tap opens the post, a long press goes to the list's actions (deletion or report). Not a
// widget; the owner says which list a table shows, whose actions act on it and how a post
// opens, and KTPostTablesOf adds the cell.
class KTPostTables : public kit::TableViewDataSource, public kit::TableViewDelegate {
public:
    using PostList = KTPostListOf<KTMessageTableItemPtr>;

    int numberOfRowsInSection(kit::TableView* tableView, int section) override;
    double heightForRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath) override;
    void handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer);

protected:
    // The list `table` shows; nullptr when it shows none.
    virtual PostList* postListOf(const QObject* table) = 0;
    // The actions on `list`'s posts.
    virtual KTPostActions* postActionsOf(PostList& list) = 0;
    // Opens the post of a tapped row.
    virtual void openRow(const KTMessageTableItemPtr& post) = 0;

    // The post at `indexPath` of the list `table` shows, with that list; nulls for none.
    KTMessageTableItemPtr postAt(kit::TableView* table, const kit::IndexPath& indexPath, PostList** list);
};

// The same, with rows drawn by `Cell` (a KTPostCellOf) reused under one identifier.
template <typename Cell>
class KTPostTablesOf : public KTPostTables {
public:
    kit::TableViewCell* cellForRowAtIndexPath(kit::TableView* tableView,
                                              const kit::IndexPath& indexPath) override
    {
        auto* cell = qobject_cast<Cell*>(tableView->dequeueReusableCell(m_cellIdentifier));
        if (!cell)
            cell = new Cell(kit::TableViewCell::StyleDefault, m_cellIdentifier);
        PostList* list = nullptr;
        const KTMessageTableItemPtr item = postAt(tableView, indexPath, &list);
        if (!item)
            return cell;
        cell->setActions(postActionsOf(*list));
        cell->setMessageItem(item);
        return cell;
    }

protected:
    explicit KTPostTablesOf(QString cellIdentifier) : m_cellIdentifier(std::move(cellIdentifier)) {}

private:
    QString m_cellIdentifier;
};

/*
 * Answers a table's questions from the post list its owner maps it to, asking postListOf() anew on
 * each call, so one object can serve several tables. A table without a list has no rows.
 */
#include "Post/KTPostTables.h"

#include "Post/KTPostActions.h"
#include "kit/ui/GestureRecognizer.h"

int KTPostTables::numberOfRowsInSection(kit::TableView* tableView, int)
{
    PostList* list = postListOf(tableView);
    return list ? int(list->items().size()) : 0;
}

double KTPostTables::heightForRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    PostList* list = postListOf(tableView);
    return list ? list->rowHeight(indexPath.row) : 0;
}

void KTPostTables::didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    // Deselects first, even when no post is found, so the highlight does not stay.
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (const KTMessageTableItemPtr item = postAt(tableView, indexPath, nullptr))
        openRow(item);
}

void KTPostTables::handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer)
{
    if (PostList* list = recognizer ? postListOf(recognizer->view()) : nullptr)
        postActionsOf(*list)->longPress(recognizer,
                                        [list](kit::TableView*, qint64 row) { return list->itemAt(row); });
}

KTMessageTableItemPtr KTPostTables::postAt(kit::TableView* table, const kit::IndexPath& indexPath,
                                           PostList** list)
{
    PostList* shown = postListOf(table);
    // Written even when null, so the caller's pointer matches the result; a caller that needs only
    // the post passes nullptr.
    if (list)
        *list = shown;
    return shown ? shown->itemAt(indexPath.row) : nullptr;
}

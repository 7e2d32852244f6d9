/*
 * Puts one post's page on screen and gives tests handles on its cells, comment ids and toasts. The
 * base class sets up servers and session first; the constructor here adds the comment replies, and
 * showPage then pushes the page and waits for its data.
 */
#include "CommentEnvironment.h"

#include "Common/KTNavigationController.h"
#include "MessageBoard/KTCommentTableCell.h"
#include "MessageBoard/KTMessageTableCell.h"
#include "MessageBoard/KTUserComment.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"

#include <QTest>

namespace kt::test {

CommentEnvironment::CommentEnvironment() : comments(fixtures::commentFixtureData(kNow))
{
    fixtures::installCommentFixtures(communityServer, comments);
    fixtures::installBoardFixtures(communityServer, data);
}

KTUserComment* CommentEnvironment::showPage(const QString& postId, const QString& commentUserId,
                                            const QString& toNickname, bool waitForAnswer)
{
    page = new KTUserComment;
    page->setPostID(postId);
    // A null string leaves the field unset, while an empty but non-null one is still passed on.
    if (!commentUserId.isNull())
        page->setCommentUserId(commentUserId);
    if (!toNickname.isNull())
        page->setToNickname(toNickname);
    // The counter tells a block that never ran from one that ran with false, the initial value of
    // dismissedWith.
    page->setDismissBlock([this](bool isCollection) {
        dismissedWith = isCollection;
        ++dismissCount;
    });
    nav = new KTNavigationController(new kit::ViewController);
    window->setRootViewController(nav);
    settle();
    nav->pushViewController(page, false);
    settle();
    if (waitForAnswer)
        waitForPages(1);
    return page;
}

// Counts every page request so far, so a second page needs 2. A page destroyed meanwhile counts as
// finished, because the QPointer turns null.
void CommentEnvironment::waitForPages(int count)
{
    QTRY_VERIFY(communityServer.requests(pages()).size() >= count);
    // The answer travels back over loopback; a loaded machine takes a while.
    QTRY_VERIFY(!page || !page->list().isLoading());
    settle();
}

KTMessageTableCell* CommentEnvironment::postCell()
{
    // Section 0 holds the post and section 1 the comments; scrolling without animation brings the
    // row into view before its cell is asked for.
    page->commentTable()->scrollToRowAtIndexPath({0, 0}, kit::TableView::ScrollPositionTop, false);
    return qobject_cast<KTMessageTableCell*>(page->commentTable()->cellForRowAtIndexPath({0, 0}));
}

KTCommentTableCell* CommentEnvironment::commentCell(int row)
{
    kit::TableView* table = page->commentTable();
    table->scrollToRowAtIndexPath({1, row}, kit::TableView::ScrollPositionTop, false);
    return qobject_cast<KTCommentTableCell*>(table->cellForRowAtIndexPath({1, row}));
}

void CommentEnvironment::tap(kit::Button* button)
{
    QVERIFY(button);
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
}

QStringList CommentEnvironment::commentIds()
{
    QStringList ids;
    for (const auto& comment : page->commentArray())
        ids << comment->commentID();
    return ids;
}

QStringList CommentEnvironment::pageToasts()
{
    return toasts(page->viewBg());
}

}  // namespace kt::test

/*
 * Shows one user's list of posts and lets tests read its rows, toasts and action sheets or press
 * on a row. Replies are installed in the constructor, so showPage can push the page and wait for
 * its first answer straight away.
 */
#include "PostsEnvironment.h"

#include "Common/KTActionSheet.h"
#include "Common/KTNavigationController.h"
#include "MessageBoard/KTUserReleaseMessage.h"
#include "MessageBoard/KTUserReleaseTableCell.h"
#include "kit/ui/Button.h"
#include "kit/ui/TableView.h"
#include "support/TablePress.h"

namespace kt::test {

PostsEnvironment::PostsEnvironment() : posts(fixtures::postsFixtureData(kNow))
{
    fixtures::installPostsFixtures(communityServer, posts);
    fixtures::installBoardFixtures(communityServer, data);
}

KTUserReleaseMessage* PostsEnvironment::showPage(const QString& userId, bool waitForAnswer)
{
    page = new KTUserReleaseMessage;
    if (!userId.isNull())
        page->setUserReleaseID(userId);
    nav = new KTNavigationController(new kit::ViewController);
    window->setRootViewController(nav);
    settle();
    nav->pushViewController(page, false);
    settle();
    if (waitForAnswer)
        waitForPages(1);
    return page;
}

void PostsEnvironment::waitForPages(int count)
{
    waitFor(communityServer, pages(), count);
}

KTUserReleaseTableCell* PostsEnvironment::cell(int row)
{
    kit::TableView* table = page->tableView();
    table->scrollToRowAtIndexPath({0, row}, kit::TableView::ScrollPositionTop, false);
    return qobject_cast<KTUserReleaseTableCell*>(table->cellForRowAtIndexPath({0, row}));
}

void PostsEnvironment::tap(kit::Button* button)
{
    QVERIFY(button);
    button->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
}

QStringList PostsEnvironment::postIds()
{
    QStringList ids;
    // Reads the page's data, not its cells, so posts scrolled out of view are listed too.
    for (const auto& item : page->dataArray())
        ids << item->postID();
    return ids;
}

QStringList PostsEnvironment::pageToasts()
{
    return toasts(page->backGround());
}

KTActionSheet* PostsEnvironment::openSheet() const
{
    // Several sheets may sit under the window; the last one found is taken, and null means there
    // is none.
    const auto sheets = window->findChildren<KTActionSheet*>();
    return sheets.isEmpty() ? nullptr : sheets.last();
}

void PostsEnvironment::pressRow(int row)
{
    kit::TableView* table = page->tableView();
    table->scrollToRowAtIndexPath({0, row}, kit::TableView::ScrollPositionTop, false);
    // Measured after the scroll. The press lands 3 units in from the left edge, halfway down: a
    // row at left 0, top 200 and height 80 is pressed at (3, 240).
    const QRectF rect = table->rectForRowAtIndexPath({0, row});
    kt::test::pressAndHold(table, QPointF(rect.left() + 3, rect.top() + rect.height() / 2), clock, 1);
    settle();
}

kit::ViewController* PostsEnvironment::top() const
{
    // nav is null until showPage has run, and turns null again if the controller is destroyed.
    return nav ? nav->topViewController() : nullptr;
}

}  // namespace kt::test

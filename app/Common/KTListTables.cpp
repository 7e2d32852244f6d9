/*
 * Builds and configures the shared pieces of the list screens, leaving their placement to the
 * caller. A tab with several lists takes a sideways scroll view and fills it with pages cut from
 * its bounds, while a table comes with its refresh header and load-more footer already attached.
 * The functions keep no state of their own: what a table does on refresh or at its end comes in as
 * callbacks, which are moved into the header and footer.
 */
#include "Common/KTListTables.h"

#include "Common/KTStyle.h"
#include "Common/KTViewController.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/TableView.h"

namespace KTListTables {

kit::ScrollView* listsContentView(kit::ScrollViewDelegate* delegate, int lists)
{
    const QRectF screen = kit::Screen::mainScreen().bounds();
    const double w = screen.width();
    // The height left over once the tab bar and the top bars are taken off the screen.
    auto* view = new kit::ScrollView(
        QRectF(0, 0, w, screen.height() - KTStyle::kTabBarHeight - KTStyle::kTopBarsHeight));
    view->setBackgroundColor(Qt::transparent);
    view->setPagingEnabled(true);
    view->setDelegate(delegate);
    view->setShowsHorizontalScrollIndicator(false);
    view->setBounces(false);
    view->setScrollsToTop(false);
    view->setContentOffset(QPointF(0, 0));
    // Three lists on a screen 320 wide give a content width of 960. The height of 0 leaves nothing
    // to scroll vertically, so vertical drags are left to the tables inside.
    view->setContentSize(QSizeF(lists * w, 0));
    view->setObjectName(QStringLiteral("contentView"));
    return view;
}

kit::View* listPage(kit::ScrollView* contentView, int index, const QString& name)
{
    const QRectF bounds = contentView->bounds();
    // Shifts the view's own bounds by whole widths: with bounds starting at 0 and 320 wide, index
    // 2 starts at x = 640. The width must match the one used for the content size, or pages and
    // paging stops drift apart.
    auto* page = new kit::View(bounds.translated(index * bounds.width(), 0));
    page->setBackgroundColor(Qt::transparent);
    page->setObjectName(name);
    return page;
}

kit::SegmentedControl* titleSegments(const QStringList& titles, const QRectF& frame, const QString& name)
{
    auto* control = new kit::SegmentedControl(titles);
    control->setObjectName(name);
    control->setFrame(frame);
    control->setBackgroundColor(Qt::transparent);
    // Half of the 30-high control, which makes its ends round; the mask below clips the segments
    // to that shape.
    control->setCornerRadius(15);
    control->setMasksToBounds(true);
    control->setBorderColor(Qt::white);
    control->setBorderWidth(1);
    control->setSelectedSegmentIndex(0);
    return control;
}

kit::TableView* refreshingTable(KTViewController* screen, kit::TableViewDataSource* dataSource,
                                kit::TableViewDelegate* delegate, const QRectF& frame,
                                const QColor& background, std::function<void()> reload,
                                std::function<void()> more)
{
    auto* table = new kit::TableView(frame, kit::TableView::Plain);
    table->setBackgroundColor(background);
    table->setSeparatorStyle(kit::TableView::SeparatorNone);
    table->setDelegate(delegate);
    table->setDataSource(dataSource);
    // An empty footer keeps the table from drawing lines below its last row.
    table->setTableFooterView(new kit::View(QRectF()));
    kit::RefreshHeader* header = animatedHeader(screen, std::move(reload));
    table->setRefreshHeader(header);
    table->setLoadMoreFooter(new kit::LoadMoreFooter(std::move(more), screen));
    // Comes last, so the data source, header and footer are all in place before the first reload
    // is asked for.
    header->beginRefreshing();
    return table;
}

kit::RefreshHeader* animatedHeader(KTViewController* screen, std::function<void()> action)
{
    auto* header = new kit::RefreshHeader(std::move(action), screen);
    // The images come from the screen, so `screen` must not be null.
    header->setImages(screen->headerIdleImageArray(), kit::RefreshHeader::Idle);
    header->setImages(screen->headerPullingImageArray(), kit::RefreshHeader::Pulling);
    header->setImages(screen->headerRefreshingImageArray(), kit::RefreshHeader::Refreshing);
    return header;
}

std::optional<kit::IndexPath> pressedRow(kit::GestureRecognizer* recognizer, kit::TableView** table)
{
    // A long press reports several states as it goes on; answering only to Began makes one press
    // act once.
    if (!recognizer || recognizer->state() != kit::GestureRecognizer::Began)
        return std::nullopt;
    auto* pressed = qobject_cast<kit::TableView*>(recognizer->view());
    if (!pressed)
        return std::nullopt;
    // Written before the row is looked up, so the caller can get a table even if no row lies under
    // the press. On the earlier returns `table` is left untouched.
    if (table)
        *table = pressed;
    return pressed->indexPathForRowAtPoint(recognizer->locationInView(pressed->contentContainer()));
}

}  // namespace KTListTables

/*
 * Runs a list screen from its first load to its empty and failed states. The table, page and label
 * are built on first use, and the table's header and footer call back into refreshData() and
 * loadMoreData(), which hand over to the subclass's paging(). When an answer or a failure comes
 * in, the row count decides whether the table's footer shows the label. The m_empty flag keeps
 * scrolling and footer in step, so both change only through setEmptyState().
 */
#include "Common/KTListScreen.h"

#include "Common/KTCommonResources.h"
#include "Common/KTListTables.h"
#include "Common/KTPushScreen.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTStyle.h"
#include "kit/core/Clock.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"

#include <initializer_list>

namespace {

using KTStyle::H;
using KTStyle::W;

}  // namespace

KTListScreen::KTListScreen(const Look& look, QObject* parent) : KTViewController(parent), m_look(look) {}

KTListScreen::~KTListScreen()
{
    // The label gets a parent only once it is shown as the footer, and the page only once it is
    // added to the screen's view. A widget with a parent is deleted by that parent, so only
    // parentless ones are deleted here.
    for (QWidget* view : std::initializer_list<QWidget*>{m_emptyLabel, m_pageView})
        if (view && !view->parentWidget())
            delete view;
}

void KTListScreen::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setTitle(m_look.title);
    // Comes before the back button below, whose image is looked up by name.
    KTCommonResources::load();
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTListScreen::onClickLeftButtonItem));
    view()->addSubview(pageView());
    pageView()->addSubview(listTable());
}

void KTListScreen::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// --- views ------------------------------------------------------------------------------

kit::View* KTListScreen::pageView()
{
    if (!m_pageView) {
        m_pageView = new kit::View(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight));
        m_pageView->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_pageView;
}

kit::TableView* KTListScreen::listTable()
{
    if (!m_table) {
        // The screen is passed three times because it plays three parts: owner of the refresh
        // images, data source and delegate.
        m_table = KTListTables::refreshingTable(
            this, this, this, pageView()->bounds(), kit::Color::clear(), [this] { refreshData(); },
            [this] { loadMoreData(); });
        m_table->setSeparatorStyle(kit::TableView::SeparatorSingleLine);
        // m_table is already set at this point, so an override of tableBuilt() may call
        // listTable() without building a second table.
        tableBuilt(m_table);
        paging().attach(m_table);
    }
    return m_table;
}

kit::Label* KTListScreen::emptyLabel()
{
    if (!m_emptyLabel) {
        m_emptyLabel = new kit::Label(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight));
        m_emptyLabel->setText(m_look.emptyText);
        m_emptyLabel->setTextColor(m_look.emptyColor);
        if (m_look.emptyFont)
            m_emptyLabel->setFont(*m_look.emptyFont);
        m_emptyLabel->setTextAlignment(kit::TextAlignment::Center);
        m_emptyLabel->setBackgroundColor(kit::Color::clear());
    }
    return m_emptyLabel;
}

// --- the empty state --------------------------------------------------------------------

void KTListScreen::setEmptyState(bool empty)
{
    // Without this return, each answer that brings rows would put a new blank footer view on the
    // table.
    if (empty == m_empty)
        return;
    m_empty = empty;
    listTable()->setScrollEnabled(!empty);
    listTable()->setTableFooterView(empty ? static_cast<QWidget*>(emptyLabel()) : new kit::View);
    // A failure's text is shown only until the list has rows again.
    if (!empty)
        emptyLabel()->setText(m_look.emptyText);
}

void KTListScreen::emptyStateFollowsAnswer()
{
    // Waits for the next turn so that the rows are counted after the answer has been taken in.
    // With 20 rows listed, an empty second page leaves the list as it is; with no rows, only an
    // answer to the first page's request shows the label.
    kit::onNextTurn(this, [this] {
        if (listedRows() > 0)
            setEmptyState(false);
        else if (paging().answeredRequest().isFirstPage())
            setEmptyState(true);
    });
}

void KTListScreen::showLoadFailed()
{
    KTScreenFeedback::showNetworkToast(pageView());
    // Rows from an earlier answer stay on screen, and the toast alone tells of the failure.
    if (listedRows() > 0)
        return;
    setEmptyState(true);
    // Set here and not in setEmptyState(), which returns early when the list is already empty; the
    // failure's text must replace the usual one in that case too.
    emptyLabel()->setText(QStringLiteral("加载失败，请重试！"));
}

// --- paging and pages -------------------------------------------------------------------

void KTListScreen::refreshData()
{
    paging().reload();
}

void KTListScreen::loadMoreData()
{
    // On false the footer is stopped at once; on true it is left running.
    if (!paging().loadMore()) {
        if (kit::LoadMoreFooter* footer = listTable()->loadMoreFooter())
            footer->endRefreshing();
    }
}

void KTListScreen::pushRowPage(kit::ViewController* page)
{
    if (!page)
        return;
    page->setHidesBottomBarWhenPushed(true);
    KTPushScreen(this, page);
}

std::function<void(bool)> KTListScreen::reloadWhenChanged()
{
    // The row's page may call back after this screen has been deleted. The QPointer is then null
    // and the call does nothing, where a captured `this` would dangle.
    QPointer<KTListScreen> self(this);
    return [self](bool changed) {
        if (changed && self)
            self->refreshData();
    };
}

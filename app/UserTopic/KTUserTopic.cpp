/*
 * Runs two topic lists side by side, all topics and the followed ones, under a segmented switch.
 * Each KTTopicList holds its own page view, table, header label and rows; this screen builds the
 * views on first use, hands them to the list and forwards loading to it. Table callbacks find
 * their list through listOfTable(). A tap on the switch moves the scroll view and a swipe moves
 * the switch, and both end in settingCurrentScrollsToTop(), which reports the page view and picks
 * the table that scrolls to the top.
 */
#include "UserTopic/KTUserTopic.h"

#include "Common/KTInnerListPageView.h"
#include "Common/KTListTables.h"
#include "Common/KTStyle.h"
#include "Common/KTVlogSingleton.h"
#include "UserTopic/KTTopicDetail.h"
#include "UserTopic/KTTopicFollows.h"
#include "UserTopic/KTTopicList.h"
#include "UserTopic/KTTopicListCell.h"
#include "kit/core/Strings.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SegmentedControl.h"

namespace {

const QString kUserTopicCell = QStringLiteral("userTopic");

}  // namespace

KTUserTopic::KTUserTopic(QObject* parent)
    : KTViewController(parent),
      m_all(new KTTopicList(KTTopicList::Kind::All, this)),
      m_followed(new KTTopicList(KTTopicList::Kind::Followed, this))
{
}

KTUserTopic::~KTUserTopic() = default;

void KTUserTopic::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setNavigationBar();
    initSubViews();
}

void KTUserTopic::setNavigationBar()
{
    navigationItem()->setTitleView(segmented());
}

void KTUserTopic::initSubViews()
{
    // Each accessor builds its view when first called, and the tables take their size from their
    // pages, so a page is made before its table. The headers come last, as they need the tables to
    // sit on.
    view()->addSubview(contentView());
    contentView()->addSubview(allTopicView());
    contentView()->addSubview(myAttentionView());
    allTopicView()->addSubview(allTopicTable());
    myAttentionView()->addSubview(myAttentionTable());
    allTopicTable()->setTableHeaderView(allTopicHeaderBG());
    myAttentionTable()->setTableHeaderView(myAttentionHeaderBG());
}

kit::ScrollView* KTUserTopic::contentView()
{
    if (!m_contentView)
        m_contentView = KTListTables::listsContentView(this, 2);
    return m_contentView;
}

kit::View* KTUserTopic::allTopicView()
{
    // The list keeps the page view, so its being set is the sign that the page was already built.
    // This is page 0 of the scroll view, matching segment 0.
    if (!m_all->view()) {
        m_all->setView(KTListTables::listPage(contentView(), 0, QStringLiteral("allTopicView")));
    }
    return m_all->view();
}

kit::View* KTUserTopic::myAttentionView()
{
    if (!m_followed->view()) {
        // Page 1, matching segment 1; the offset arithmetic in onSwitchSegmented() relies on the
        // two orders agreeing.
        m_followed->setView(KTListTables::listPage(contentView(), 1, QStringLiteral("myAttentionView")));
    }
    return m_followed->view();
}

kit::SegmentedControl* KTUserTopic::segmented()
{
    if (!m_segmented) {
        const double w = KTStyle::W();
        // Half the screen wide and centred: at a width of 320 it starts at 80 and is 160 wide.
        m_segmented = KTListTables::titleSegments({QStringLiteral("所有话题"), QStringLiteral("我关注的")},
                                                  QRectF(w / 4, 0, w / 2, 30), QStringLiteral("segmented"));
        m_segmented->addTarget(this, &KTUserTopic::onSwitchSegmented, kit::ControlEventValueChanged);
    }
    return m_segmented;
}

kit::TableView* KTUserTopic::makeTable(KTTopicList& list, kit::View* page, void (KTUserTopic::*reload)(),
                                       void (KTUserTopic::*more)())
{
    // The two member pointers tell the tables' callbacks apart: each table reloads and extends
    // just its own list.
    kit::TableView* table = KTListTables::refreshingTable(
        this, this, this, page->bounds(), Qt::transparent, [this, reload] { (this->*reload)(); },
        [this, more] { (this->*more)(); });
    // Must be done before the table asks for rows, since listOfTable() recognises a table by what
    // its list holds.
    list.setTable(table);
    return table;
}

kit::TableView* KTUserTopic::allTopicTable()
{
    if (!m_all->table()) {
        kit::TableView* table = makeTable(*m_all, allTopicView(), &KTUserTopic::loadAllTopicData,
                                          &KTUserTopic::loadAllTopicMoreInfo);
        table->setObjectName(QStringLiteral("allTopicTable"));
    }
    return m_all->table();
}

kit::TableView* KTUserTopic::myAttentionTable()
{
    if (!m_followed->table()) {
        kit::TableView* table = makeTable(*m_followed, myAttentionView(), &KTUserTopic::loadMyAttentionData,
                                          &KTUserTopic::loadMyAttentionMoreInfo);
        // The first list is in view at the start, so this one must not answer a scroll to the top
        // until the switch selects it.
        table->setScrollsToTop(false);
        table->setObjectName(QStringLiteral("myAttentionTable"));
    }
    return m_followed->table();
}

kit::View* KTUserTopic::makeHeader(KTTopicList& list)
{
    const double w = KTStyle::W();
    // Scales with the screen: 30 high at a width of 320, 60 at 640.
    const double h = 30 * w / 320;
    auto* background = new kit::View(QRectF(0, 0, w, h));
    background->setBackgroundColor(kit::Color::groupTableViewBackground());
    auto* label = new kit::Label(QRectF(10, 0, w - 10, h), background);
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(kit::TextAlignment::Left);
    label->setFont(KTStyle::secondaryFont());
    label->setTextColor(kit::Color::darkGray());
    background->addSubview(label);
    // The list gets the label so that it can write later counts into it.
    list.setHeaderLabel(label);
    // The cached answer's count shows until the first answer comes.
    label->setText(list.cachedHeaderText());
    return background;
}

kit::View* KTUserTopic::allTopicHeaderBG()
{
    if (!m_allTopicHeaderBG) {
        m_allTopicHeaderBG = makeHeader(*m_all);
        m_allTopicHeaderBG->setObjectName(QStringLiteral("allTopicHeaderBG"));
        m_all->headerLabel()->setObjectName(QStringLiteral("allTopicHeader"));
    }
    return m_allTopicHeaderBG;
}

kit::Label* KTUserTopic::allTopicHeader()
{
    // Called for its effect: building the header is what gives the list its label, which would
    // otherwise still be null.
    allTopicHeaderBG();
    return m_all->headerLabel();
}

kit::View* KTUserTopic::myAttentionHeaderBG()
{
    if (!m_myAttentionHeaderBG) {
        m_myAttentionHeaderBG = makeHeader(*m_followed);
        m_myAttentionHeaderBG->setObjectName(QStringLiteral("myAttentionHeaderBG"));
        m_followed->headerLabel()->setObjectName(QStringLiteral("myAttentionHeader"));
    }
    return m_myAttentionHeaderBG;
}

kit::Label* KTUserTopic::myAttentionHeader()
{
    myAttentionHeaderBG();
    return m_followed->headerLabel();
}

KTUserTopic::ItemList& KTUserTopic::allTopicArray()
{
    return m_all->items();
}

KTUserTopic::ItemList& KTUserTopic::myAttentionArray()
{
    return m_followed->items();
}

qint64 KTUserTopic::allTopicPage() const
{
    return m_all->pageIndex();
}

qint64 KTUserTopic::myAttentionPage() const
{
    return m_followed->pageIndex();
}

KTTopicList* KTUserTopic::listOfTable(const QObject* table) const
{
    // The null test matters while the tables are unbuilt: a null argument would equal a list's
    // null table and pick that list.
    if (table && table == m_all->table())
        return m_all;
    if (table && table == m_followed->table())
        return m_followed;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Switching lists and page views

void KTUserTopic::onSwitchSegmented(kit::SegmentedControl* control)
{
    // One screen width per segment: at 320, segment 1 goes to offset 320. The jump is not
    // animated.
    contentView()->setContentOffset(QPointF(control->selectedSegmentIndex() * KTStyle::W(), 0), false);
    settingCurrentScrollsToTop();
}

void KTUserTopic::selectList(int index)
{
    // Setting the index is followed by the handler itself, so the scroll view, tag and page view
    // change without a tap.
    segmented()->setSelectedSegmentIndex(index);
    onSwitchSegmented(segmented());
}

void KTUserTopic::scrollViewDidEndDecelerating(kit::ScrollView* scrollView)
{
    // Other scroll views may report here too, the tables among them; their offsets say nothing
    // about the selected segment.
    if (scrollView != m_contentView)
        return;
    // The cast cuts off the fraction: at a width of 320, offset 320 gives segment 1 and 319 gives
    // 0, so the view is expected to have come to rest on a page.
    segmented()->setSelectedSegmentIndex(int(contentView()->contentOffset().x() / KTStyle::W()));
    settingCurrentScrollsToTop();
}

void KTUserTopic::settingCurrentScrollsToTop()
{
    const int index = segmented()->selectedSegmentIndex();
    tapUserTopicIndex(kit::Strings::format("%li", long(index)));
    // Exactly one table may scroll to the top, the one in view, so both are set on each switch.
    allTopicTable()->setScrollsToTop(index == 0);
    myAttentionTable()->setScrollsToTop(index != 0);
    const QString page = index == 0 ? QStringLiteral("KTUserTopic") : QStringLiteral("KTUserTopic2");
    // The tag is kept for later: upLoadLogWithIndex() reads it back to name the page when more
    // rows are loaded. The page view sent here carries index "0", a list's start.
    KTVlogSingleton::shareKTVlogSingleton().setPv_page_tag(page);
    KTSendInnerListPageView(page, QStringLiteral("0"));
}

void KTUserTopic::upLoadLogWithIndex(const QString& pageIndex)
{
    // Logs under the tag last set in the shared singleton, so the tag has to be that of the list
    // being extended.
    KTSendInnerListPageView(KTVlogSingleton::shareKTVlogSingleton().pv_page_tag(), pageIndex);
}

// ---------------------------------------------------------------------------------------
// Loading: each list pages on its own, one request at a time

void KTUserTopic::loadAllTopicData()
{
    m_all->reload();
}

void KTUserTopic::loadMyAttentionData()
{
    m_followed->reload();
}

void KTUserTopic::loadMore(KTTopicList& list)
{
    // Read before loadMore(), so that the logged index is the one from before the request,
    // whatever the call does to it.
    const QString page = kit::Strings::format("%li", long(list.pageIndex()));
    // Not sent while the list's reload is out: that answer decides what the next page is.
    if (list.loadMore())
        upLoadLogWithIndex(page);
}

void KTUserTopic::loadAllTopicMoreInfo()
{
    loadMore(*m_all);
}

void KTUserTopic::loadMyAttentionMoreInfo()
{
    loadMore(*m_followed);
}

KTUserTopic::ItemList KTUserTopic::allTopicArrayHistory()
{
    // The cached items come back by value, so changing them leaves the list's rows alone.
    return m_all->cachedItems();
}

KTUserTopic::ItemList KTUserTopic::myAttentionArrayHistory()
{
    return m_followed->cachedItems();
}

// ---------------------------------------------------------------------------------------
// Rows

int KTUserTopic::numberOfRowsInSection(kit::TableView* tableView, int)
{
    KTTopicList* list = listOfTable(tableView);
    // A table that belongs to neither list has no rows.
    return list ? int(list->items().size()) : 0;
}

kit::TableViewCell* KTUserTopic::cellForRowAtIndexPath(kit::TableView* tableView,
                                                       const kit::IndexPath& indexPath)
{
    // Both tables use one identifier and one cell class; each dequeues from itself.
    auto* cell = qobject_cast<KTTopicListCell*>(tableView->dequeueReusableCell(kUserTopicCell));
    if (!cell)
        cell = new KTTopicListCell(kit::TableViewCell::StyleDefault, kUserTopicCell);
    KTTopicList* list = listOfTable(tableView);
    // Without a list or an item at this row, the cell is returned as it is, because the table
    // needs one in any case.
    if (const KTTopicListItemPtr item = list ? list->itemAt(indexPath.row) : nullptr)
        cell->setListItem(item);
    return cell;
}

double KTUserTopic::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&)
{
    return KTTopicListCell::rowHeight();
}

void KTUserTopic::didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    KTTopicList* list = listOfTable(tableView);
    const KTTopicListItemPtr item = list ? list->itemAt(indexPath.row) : nullptr;
    // Nothing is opened for a row without an item; the highlight has been cleared by then.
    if (!item)
        return;
    // Made without a parent, so the end of this method has to give it to the navigation controller
    // or release it.
    auto* page = new KTTopicDetail;
    page->setTopicId(item->topic_id());
    page->setHidesBottomBarWhenPushed(true);
    // A follow or an introduction seen there may have changed the followed topics: the
    // list is asked for once the server has taken the follow.
    QPointer<KTTopicList> followed(m_followed);
    page->setDismissBlock([followed](bool changed) {
        if (!changed)
            return;
        // The followed list is tested when the answer comes, not when the page closes: this screen
        // may be destroyed in between.
        KTTopicFollows::whenAnswered([followed] {
            if (followed)
                followed->reload();
        });
    });
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(page, true);
    else
        kit::releaseController(page);
}

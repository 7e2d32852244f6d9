/*
 * Runs the screen of one user's posts by joining the paged list, the banner header, the table and
 * the shared post actions. Accessors make the views on first use, and initSubViews puts them
 * together and sets the list's callbacks before it starts the first refresh. Pulling down or
 * reaching the end asks the list for a page, and the first page's answer fills the header and
 * decides whether paging may go on. Taps on posts go to m_postActions, which comes back through
 * postWithID, reloadPost and removePost. Header, navigation bar, sheet and empty view report here
 * as delegates.
 */
#include "MessageBoard/KTUserReleaseMessage.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTDisplayAlert.h"
#include "Common/KTNavigator.h"
#include "Common/KTStyle.h"
#include "MessageBoard/KTNewMessage.h"
#include "MessageBoard/KTReleaseMessage.h"
#include "MessageBoard/KTUserReleaseTableCell.h"
#include "Post/KTPostActions.h"
#include "kit/core/Value.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/RefreshHeader.h"

namespace {

// Used both to dequeue and to create cells; the two must match, or no cell is ever reused.
const QString kReleasedPostCell = QStringLiteral("messageHotTableCell");

using KTStyle::H;
using KTStyle::W;

}  // namespace

KTUserReleaseMessage::KTUserReleaseMessage(QObject* parent)
    : KTViewController(parent),
      m_list(new KTUserReleaseList(this)),
      m_postActions(new KTPostActions(*this, this))
{
}

// The table's pointers to this page are cleared first, so it cannot call a page being destroyed.
// The loop then works on raw pointers copied beforehand, so children must stand before their
// parents: a child is checked while its parent still exists and is left for that parent to delete.
// A view added to the table therefore belongs ahead of m_tableView, and m_backGround stays last.
KTUserReleaseMessage::~KTUserReleaseMessage()
{
    if (m_tableView) {
        m_tableView->setDelegate(nullptr);
        m_tableView->setDataSource(nullptr);
    }
    // Views made but never put into the screen's view belong to no parent.
    for (QWidget* view :
         std::initializer_list<QWidget*>{m_footView, m_emptyShowInfo, m_emptyView, m_releaseHeader,
                                         m_tableView, m_navigationBar, m_backGround})
        if (view && !view->parentWidget())
            delete view;
}

// An empty id counts as the user's own because the list replaces it with the signed-in uuid only
// when a load starts. The answer is thus the same before and after the first request.
bool KTUserReleaseMessage::isOwnPage() const
{
    const QString id = userReleaseID();
    return id.isEmpty() || id == KTAccessNetInfo::shareKTAccessNetInfo().uuid();
}

// ---------------------------------------------------------------------------------------
// Start-up and the views

void KTUserReleaseMessage::viewDidLoad()
{
    KTViewController::viewDidLoad();
    initSubViews();
}

// The callbacks must be in place before beginRefreshing at the end, since the list calls the first
// of them as soon as a request goes out.
void KTUserReleaseMessage::initSubViews()
{
    view()->addSubview(backGround());
    view()->addSubview(navigationBar());
    m_list->setView(backGround());
    // The failure label goes away with each new request and returns only if that transfer fails.
    m_list->setOnLoad([this] { emptyShowInfo()->setHidden(true); });
    m_list->setOnFailed([this] { emptyShowInfo()->setHidden(false); });
    // Runs for later pages as well as the first. The count changes the header's height, so the
    // table is given the header again right after.
    m_list->setOnNewComment([this](const QString& count) {
        if (!isOwnPage())
            return;
        releaseHeader()->setMessageCount(count);
        resetTableHeader();
    });
    m_list->setOnFirstPage([this](qint64 pageCount, const QJsonObject* info) { firstPage(pageCount, info); });
    backGround()->addSubview(tableView());
    tableView()->setTableHeaderView(releaseHeader());
    // Builds the access notice without attaching it; showTableFootView hands it to the table if it
    // is needed.
    footView();
    // Inside the table, so it scrolls along with the banner above it.
    tableView()->addSubview(emptyView());
    navigationBar()->rightBarItem()->setHidden(!isOwnPage());
    if (isOwnPage())
        navigationBar()->rightBarItem()->setImage(kit::Image::named(QStringLiteral("RightNavigationBar")),
                                                  kit::ControlStateNormal);
    // Added after the table so that it lies over it.
    backGround()->addSubview(emptyShowInfo());
    // The header starts refreshing at once: the first page leaves during start-up.
    tableView()->refreshHeader()->beginRefreshing();
}

// The page draws its own navigation bar, so the controller's bar is hidden while it shows and
// restored in viewWillDisappear for the next screen.
void KTUserReleaseMessage::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    if (kit::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(true, false);
}

void KTUserReleaseMessage::viewWillDisappear(bool animated)
{
    KTViewController::viewWillDisappear(animated);
    if (kit::NavigationController* nav = navigationController())
        nav->setNavigationBarHidden(false, false);
}

kit::View* KTUserReleaseMessage::backGround()
{
    if (!m_backGround) {
        // Starts 20 above the view's top and is 20 taller, so the bottom edge stays at H(): with
        // H() = 568, -20 + 588 = 568.
        m_backGround = new kit::View(QRectF(0, -20, W(), H() + 20));
        m_backGround->setObjectName(QStringLiteral("backGround"));
    }
    return m_backGround;
}

KTNavigationView* KTUserReleaseMessage::navigationBar()
{
    if (!m_navigationBar) {
        m_navigationBar = new KTNavigationView;
        m_navigationBar->setDelegate(this);
        m_navigationBar->setObjectName(QStringLiteral("navigationBar"));
    }
    return m_navigationBar;
}

KTUserReleaseHeader* KTUserReleaseMessage::releaseHeader()
{
    if (!m_releaseHeader) {
        m_releaseHeader = new KTUserReleaseHeader;
        m_releaseHeader->setDelegate(this);
        m_releaseHeader->setObjectName(QStringLiteral("releaseHeader"));
    }
    return m_releaseHeader;
}

kit::TableView* KTUserReleaseMessage::tableView()
{
    if (!m_tableView) {
        auto* table = new kit::TableView(backGround()->bounds(), kit::TableView::Plain);
        table->setSeparatorStyle(kit::TableView::SeparatorNone);
        table->setBackgroundColor(kit::Color::clear());
        table->setObjectName(QStringLiteral("tableView"));
        table->setDataSource(this);
        table->setDelegate(this);
        auto* header = new kit::RefreshHeader([this] { refreshData(); }, this);
        header->setImages(headerIdleImageArray(), kit::RefreshHeader::Idle);
        header->setImages(headerPullingImageArray(), kit::RefreshHeader::Pulling);
        header->setImages(headerRefreshingImageArray(), kit::RefreshHeader::Refreshing);
        table->setRefreshHeader(header);
        table->setLoadMoreFooter(new kit::LoadMoreFooter([this] { loadMoreData(); }, this));
        // One recognizer serves the whole table instead of one per cell; handleLongPressTableCell
        // supplies the lookup from row to post.
        auto* press = new kit::LongPressGestureRecognizer;
        press->setDelegate(this);
        press->addTarget(this, &KTUserReleaseMessage::handleLongPressTableCell);
        kit::addGestureRecognizer(table, press);
        // Stored before the list receives the table, so a call back into this accessor would find
        // it and not build a second one.
        m_tableView = table;
        m_list->setTable(table);
    }
    return m_tableView;
}

KTMyInfoEmptyView* KTUserReleaseMessage::emptyView()
{
    if (!m_emptyView) {
        const double header = KTUserReleaseHeader::bannerHeight();
        // Fills the screen below the banner: at 320 by 568 it starts at 192 and is 376 high.
        m_emptyView = new KTMyInfoEmptyView(QRectF(0, header, W(), H() - header));
        m_emptyView->setHidden(true);
        m_emptyView->setDelegate(this);
        m_emptyView->setObjectName(QStringLiteral("emptyView"));
    }
    return m_emptyView;
}

kit::Label* KTUserReleaseMessage::emptyShowInfo()
{
    if (!m_emptyShowInfo) {
        const double header = KTUserReleaseHeader::bannerHeight();
        m_emptyShowInfo = new kit::Label(QRectF(0, header + 20, W(), H() - header - 20));
        m_emptyShowInfo->setText(QStringLiteral("网络不给力,请设置网络！"));
        m_emptyShowInfo->setTextAlignment(kit::TextAlignment::Center);
        m_emptyShowInfo->setTextColor(kit::Color::darkGray());
        m_emptyShowInfo->setFont(KTStyle::secondaryFont());
        m_emptyShowInfo->setBackgroundColor(kit::Color::clear());
        m_emptyShowInfo->setHidden(true);
        m_emptyShowInfo->setObjectName(QStringLiteral("emptyShowInfo"));
    }
    return m_emptyShowInfo;
}

kit::View* KTUserReleaseMessage::footView()
{
    if (!m_footView) {
        const double w = W();
        // The empty frame is replaced in showTableFootView, just before the table takes the view.
        m_footView = new kit::View(QRectF());
        m_footView->setBackgroundColor(kit::Color::groupTableViewBackground());
        m_footView->setObjectName(QStringLiteral("footView"));
        // A rule, the text and another rule share the width as 1/4, 1/2 and 1/4: 0 to 80, 80 to
        // 240 and 240 to 320 at W = 320. At y = 25 the rules sit in the middle of the 51-high
        // notice, with 25 on each side.
        m_footLeftView = new kit::View(QRectF(0, 25, w / 4, 1), m_footView);
        m_footRightView = new kit::View(QRectF(3 * w / 4, 25, w / 4, 1), m_footView);
        for (kit::View* line : {m_footLeftView.data(), m_footRightView.data()}) {
            line->setBackgroundColor(kit::Color::lightGray());
            line->setHidden(true);
            m_footView->addSubview(line);
        }
        m_footInfo = new kit::Label(QRectF(w / 4, 0, w / 2, 51), m_footView);
        m_footInfo->setText(QStringLiteral("仅可查看10条热聊\n相互关注可查看更多内容"));
        m_footInfo->setTextAlignment(kit::TextAlignment::Center);
        m_footInfo->setTextColor(kit::Color::lightGray());
        m_footInfo->setFont(KTStyle::detailFont());
        m_footInfo->setBackgroundColor(kit::Color::clear());
        // The text contains a line break, so the label must not be held to one line.
        m_footInfo->setNumberOfLines(0);
        m_footInfo->setHidden(true);
        m_footInfo->setObjectName(QStringLiteral("footInfo"));
        m_footView->addSubview(m_footInfo);
    }
    return m_footView;
}

// This accessor and the two after it call footView() first, because the parts are null until it
// has built them.
kit::View* KTUserReleaseMessage::footLeftView()
{
    footView();
    return m_footLeftView;
}

kit::View* KTUserReleaseMessage::footRightView()
{
    footView();
    return m_footRightView;
}

kit::Label* KTUserReleaseMessage::footInfo()
{
    footView();
    return m_footInfo;
}

// ---------------------------------------------------------------------------------------
// Loading

void KTUserReleaseMessage::refreshData()
{
    m_list->reload();
}

void KTUserReleaseMessage::loadMoreData()
{
    // Nothing after the access notice ended the list; nothing while a reload is out, as
    // that answer decides what the next page is.
    const kit::LoadMoreFooter* more = tableView()->loadMoreFooter();
    // showTableFootView removes the footer, and that state is what keeps further pages from being
    // asked for here.
    if (more && more->state() == kit::LoadMoreFooter::Removed)
        return;
    m_list->loadMore();
}

// Takes the page number as decimal text and goes straight to the list, without the footer check of
// loadMoreData.
void KTUserReleaseMessage::getMoreListWithPageIndex(const QString& page)
{
    m_list->requestPage(kit::integerValue(page));
}

// The list calls this before it passes the answer on to its paging, so m_list->items() does not
// hold the new posts yet. That is why the empty view goes by pageCount and not by the rows.
// Without a profile, the header and paging stay as they were.
void KTUserReleaseMessage::firstPage(qint64 pageCount, const QJsonObject* personalInfo)
{
    emptyView()->setHidden(pageCount > 0);
    if (!personalInfo)
        return;
    settingHeaderViewWithDic(*personalInfo);
    const QString isattention = kit::describe(personalInfo->value(QStringLiteral("isattention")));
    // Only the own page ("-1") and users who follow each other ("3") page further.
    if (isattention != QLatin1String("-1") && isattention != QLatin1String("3"))
        showTableFootView();
}

void KTUserReleaseMessage::settingHeaderViewWithDic(const QJsonObject& personalInfo)
{
    const auto text = [&personalInfo](const char* key) {
        return kit::describe(personalInfo.value(QLatin1String(key)));
    };
    // A user without a nickname, age or signature shows none, not "(null)".
    const auto shown = [&personalInfo](const char* key) {
        const QJsonValue value = personalInfo.value(QLatin1String(key));
        return kit::isAbsent(value) ? QStringLiteral("") : kit::describe(value);
    };
    KTUserReleaseHeader* header = releaseHeader();
    header->setAvatarUrl(text("avatar"));
    header->setNickName(shown("nickname"));
    header->setSex(text("sex"));
    header->setAge(shown("age"));
    header->setSign(shown("sign"));
    // Kept for scrollViewDidScroll, which shows it as the title of another user's page.
    m_titleName = shown("nickname");
}

void KTUserReleaseMessage::showTableFootView()
{
    // The notice needs its height of 51 before the table takes it, as it was built with an empty
    // frame.
    footView()->setFrame(QRectF(0, 0, W(), 51));
    footLeftView()->setHidden(false);
    footRightView()->setHidden(false);
    footInfo()->setHidden(false);
    tableView()->setTableFooterView(footView());
    // For good: the list holds the first page only.
    if (kit::LoadMoreFooter* more = tableView()->loadMoreFooter())
        more->remove();
}

// The header's height depends on the comment count. Handing over the same view again makes the
// table take the new height, so call this after every setMessageCount.
void KTUserReleaseMessage::resetTableHeader()
{
    tableView()->setTableHeaderView(releaseHeader());
}

// Takes over the screen: the navigation controller receives it, or it is released here when there
// is none. Callers must not use it afterwards.
void KTUserReleaseMessage::pushScreen(kit::ViewController* screen, bool animated)
{
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(screen, animated);
    else
        kit::releaseController(screen);
}

// ---------------------------------------------------------------------------------------
// Answers

void KTUserReleaseMessage::onClickNavigationViewLeftBarItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void KTUserReleaseMessage::onClickNavigationViewRightBarItem()
{
    KTActionSheetWithOthersButtonTitlesAndTag({QStringLiteral("评论信息")}, this, kNewMessageSheetTag);
}

void KTUserReleaseMessage::KTActionSheet_clickedButtonAtIndex(KTActionSheet* actionSheet, int)
{
    // The sheet is known by the tag it was opened with. This way in asks for the maximum number of
    // comments, while the header's strip asks for just the count it shows.
    if (actionSheet && actionSheet->tag() == kNewMessageSheetTag)
        openNewMessages(QString::fromLatin1(kKTNewMessageMax));
}

void KTUserReleaseMessage::KTUserReleaseHeader_withEvent(KTUserReleaseHeader*, unsigned event)
{
    if (event == 1) {
        openNewMessages(releaseHeader()->messageCount());
    } else if (event == 0) {
        const QString id = userReleaseID();
        // An id still empty stands for the signed-in user. When no profile screen comes back,
        // nothing is pushed.
        if (kit::ViewController* info = KTNavigator::shared().profile(
                id.isEmpty() ? KTAccessNetInfo::shareKTAccessNetInfo().uuid() : id))
            pushScreen(info);
    }
}

void KTUserReleaseMessage::openNewMessages(const QString& pageSize)
{
    auto* notices = new KTNewMessage;
    // The notices keep this block and may outlive the page, so it holds a guarded pointer that
    // turns null when the page is destroyed.
    QPointer<KTUserReleaseMessage> self(this);
    notices->setDismissBlock([self] {
        // Closing the notices clears the count of the own page's header.
        if (!self || !self->isOwnPage())
            return;
        // "0" also folds the strip away, so the table needs the header again.
        self->releaseHeader()->setMessageCount(QStringLiteral("0"));
        self->resetTableHeader();
    });
    notices->setMaxPageSize(pageSize);
    pushScreen(notices);
}

void KTUserReleaseMessage::onClickKTMyInfoEmptyViewButton()
{
    auto* composer = new KTReleaseMessage;
    composer->setReleaseFrom(0);
    composer->setTopicId(QStringLiteral(""));
    composer->setTopicName(QStringLiteral(""));
    composer->setShowTemplateURL(QStringLiteral(""));
    QPointer<KTUserReleaseMessage> self(this);
    // Reloading on dismissal lets a post just written appear in the list. The guarded pointer
    // covers a page that is gone by then.
    composer->setDismissBlock([self] {
        if (self)
            self->refreshData();
    });
    pushScreen(composer);
}

// ---------------------------------------------------------------------------------------
// The table

int KTUserReleaseMessage::numberOfRowsInSection(kit::TableView*, int)
{
    return int(m_list->items().size());
}

kit::TableViewCell* KTUserReleaseMessage::cellForRowAtIndexPath(kit::TableView* tableView,
                                                                const kit::IndexPath& indexPath)
{
    // The cast gives null both when no cell is waiting and when the one returned is of another
    // class; either way a new cell is made.
    auto* cell = qobject_cast<KTUserReleaseTableCell*>(tableView->dequeueReusableCell(kReleasedPostCell));
    if (!cell)
        cell = new KTUserReleaseTableCell(kit::TableViewCell::StyleDefault, kReleasedPostCell);
    if (const KTUserReleaseItemPtr item = m_list->itemAt(indexPath.row))
        cell->setMessageItem(item);
    // Set on reused and new cells alike, so the taps of each row reach this page's actions.
    cell->setActions(m_postActions);
    return cell;
}

double KTUserReleaseMessage::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    return m_list->rowHeight(indexPath.row);
}

void KTUserReleaseMessage::didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    m_postActions->openPost(m_list->itemAt(indexPath.row));
}

// Fades the bar in as the banner scrolls under it. With a banner of 192 and bars of 64, say, t is
// 128: an offset of 32 gives an alpha of 0.25, and from 128 on the bar is solid and carries the
// title.
void KTUserReleaseMessage::scrollViewDidScroll(kit::ScrollView* scrollView)
{
    if (scrollView != m_tableView)
        return;
    const double y = scrollView->contentOffset().y();
    const double t = KTUserReleaseHeader::bannerHeight() - KTStyle::kTopBarsHeight;
    QColor colour = KTStyle::green();
    if (y < t) {
        // Pulling down makes y negative, which must not become an alpha. Within this branch a
        // positive y is below t, so t is above 0 and the quotient stays under 1.
        colour.setAlphaF(y > 0 ? y / t : 0);
        navigationBar()->setBackgroundColor(colour);
        navigationBar()->naviagtionTitle()->setText(QString());
        return;
    }
    navigationBar()->setBackgroundColor(colour);
    navigationBar()->naviagtionTitle()->setText(isOwnPage() ? QStringLiteral("个人动态") : m_titleName);
}

// ---------------------------------------------------------------------------------------
// The posts' host

void KTUserReleaseMessage::handleLongPressTableCell(kit::LongPressGestureRecognizer* recognizer)
{
    // The actions know nothing of the list, so the lambda turns the pressed row into its post.
    m_postActions->longPress(recognizer, [this](kit::TableView*, qint64 row) { return m_list->itemAt(row); });
}

// Looking up by id and not by row still finds the right post when the rows have moved while an
// answer was on its way.
KTMessageTableItemPtr KTUserReleaseMessage::postWithID(const QString& postID)
{
    return findPost(m_list->items(), postID);
}

void KTUserReleaseMessage::reloadPost(const KTMessageTableItemPtr&)
{
    // The whole table is reloaded, so the post passed in is not needed.
    m_list->reloadTable();
}

void KTUserReleaseMessage::removePost(const QString& postID)
{
    // Reloads only if this call removed a post and none is left. The empty view is shown or hidden
    // in firstPage alone, so it takes a fresh first page to bring it up.
    if (m_list->removePostWithID(postID) && m_list->items().isEmpty())
        refreshData();
}

/*
 * Runs a screen with a paged list of recommended apps, a banner carousel as the list's header, and
 * a keyword search whose results lie over both. m_list does the paging and calls back here: send()
 * makes its request, tookPage() judges a page that came, and two handlers report a refusal or a
 * failure. The same table methods serve the list and the results, and tell them apart by comparing
 * the table with m_searchResultTableView. A search goes its own way: it takes a number from
 * m_search, and its answer counts only while that number is current. The overlay is built when the
 * search bar is entered and dropped on cancel, which also outdates a search still running.
 */
#include "UserCenter/KTAPPRecomend/KTAppRecommendController.h"

#include "Common/KTAppInterface.h"
#include "Common/KTCommonResources.h"
#include "Common/KTListTables.h"
#include "Common/KTOwnedViews.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTStyle.h"
#include "UserCenter/KTAPPRecomend/KTRecommendCell.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Value.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/LoadMoreFooter.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Toast.h"
#include "kit/ui/UrlOpener.h"

namespace {

using KTStyle::H;
using KTStyle::W;

// Shared by the search bar, the list, the results overlay and the label's frame, which have to
// agree on where the bar ends.
constexpr double kSearchBarHeight = 49;

const QString kListCell = QStringLiteral("AppRecomendCell");
const QString kSearchCell = QStringLiteral("SearchAppCell");

}  // namespace

KTAppRecommendController::KTAppRecommendController(QObject* parent) : KTViewController(parent)
{
    // "objlist" is the list itself; the list ends when the answer says its page is the last.
    m_list.setListKey(QString());
    m_list.setFailureEndsList(false);
    m_list.setSender([this](const auto& request, const auto& answer) { send(request, answer); });
    m_list.setRecordReader(
        [](const QJsonValue& element) { return KTRecommendModel::detailWithDictionary(element); });
    m_list.setEndRule([this](int received, const KTReply& answer) { return tookPage(received, answer); });
    // The server answered but said no, so its own message is shown. The table is then drawn again
    // from the rows as they now stand.
    m_list.setOnRefused([this](const KTReply& answer) {
        KTScreenFeedback::showNotice(backgroundView(), backgroundView()->frame(), answer.message(), 0);
        recomendTableView()->reloadData();
    });
    // No usable answer came: the details go to the log and the user sees the general network
    // toast.
    m_list.setOnFailed([this](const kit::HttpError& error) {
        KT_LOG(QStringLiteral("获取推荐应用列表数据:Error:") + error.message);
        KTScreenFeedback::showNetworkToast(backgroundView());
    });
}

// The result label, for one, loses its parent whenever a search is cancelled, so deleting the view
// tree would not reach it.
KTAppRecommendController::~KTAppRecommendController()
{
    // Views not (or no longer) in the screen's tree are the screen's own.
    KTDeleteUnparented(m_translucenceView, m_backgroundView, m_headerView, m_searchReaultLabel);
}

void KTAppRecommendController::viewDidLoad()
{
    KTViewController::viewDidLoad();
    kit::NotificationCenter::defaultCenter().addObserver(
        this, kit::UIKeyboardWillShowNotification,
        [this](const kit::Notification& n) { notificationKeyBored(n); });
    setNavigationBarItem();
    initSubviews();
}

void KTAppRecommendController::setNavigationBarItem()
{
    // The images have to be registered before the button below looks its own up by name.
    KTCommonResources::load();
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTAppRecommendController::popToVC));
}

void KTAppRecommendController::popToVC()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void KTAppRecommendController::initSubviews()
{
    setTitle(QStringLiteral("应用推荐"));
    view()->addSubview(backgroundView());
    backgroundView()->addSubview(searchBar());
    backgroundView()->addSubview(recomendTableView());
}

// --- views ------------------------------------------------------------------------------

kit::View* KTAppRecommendController::backgroundView()
{
    if (!m_backgroundView) {
        // Measured from view(), which therefore has to have its size before the first call.
        m_backgroundView =
            new kit::View(QRectF(0, 0, W(), view()->bounds().height() - KTStyle::kTopBarsHeight));
        m_backgroundView->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_backgroundView;
}

kit::SearchBar* KTAppRecommendController::searchBar()
{
    if (!m_searchBar) {
        m_searchBar = new kit::SearchBar(QRectF(0, 0, W(), kSearchBarHeight));
        m_searchBar->setPlaceholder(QStringLiteral("请输入关键字搜索"));
        m_searchBar->setDelegate(this);
    }
    return m_searchBar;
}

kit::TableView* KTAppRecommendController::recomendTableView()
{
    // Built once. The two lambdas are the refresh and load-more actions, and attach() ties this
    // table to m_list, so a second table would need attaching again.
    if (!m_recomendTableView) {
        const QRectF frame(0, kSearchBarHeight, W(), H() - KTStyle::kTopBarsHeight - kSearchBarHeight);
        m_recomendTableView = KTListTables::refreshingTable(
            this, this, this, frame, kit::Color::clear(), [this] { loadData(); }, [this] { loadMoreData(); });
        m_recomendTableView->setSeparatorStyle(kit::TableView::SeparatorSingleLine);
        m_list.attach(m_recomendTableView);
    }
    return m_recomendTableView;
}

RunLoopView* KTAppRecommendController::headerView()
{
    if (!m_headerView) {
        // Keeps the shape of 320 by 200: a width of 640 gives a height of 400.
        m_headerView = new RunLoopView(QRectF(0, 0, W(), W() / 320 * 200));
        m_headerView->setDelegate(this);
    }
    return m_headerView;
}

// Made without a frame or a parent. notificationKeyBored() gives it the frame and
// searchBarShouldBeginEditing() the parent; both call this method, so either may come first.
kit::Label* KTAppRecommendController::ensureSearchReaultLabel()
{
    if (!m_searchReaultLabel) {
        m_searchReaultLabel = new kit::Label;
        m_searchReaultLabel->setTextAlignment(kit::TextAlignment::Center);
        m_searchReaultLabel->setTextColor(kit::Color::gray());
        m_searchReaultLabel->setBackgroundColor(kit::Color::clear());
    }
    return m_searchReaultLabel;
}

// While a search is open its overlay lies above the background view and would cover a notice shown
// there.
QWidget* KTAppRecommendController::noticeView()
{
    return m_translucenceView ? static_cast<QWidget*>(m_translucenceView) : backgroundView();
}

// --- the list ---------------------------------------------------------------------------

void KTAppRecommendController::loadData()
{
    // The rows go at once; the banners that fill the carousel stay with it.
    m_list.rows().clear();
    // Told at once, so the table does not go on showing rows the list no longer has while the
    // request is out.
    recomendTableView()->reloadData();
    m_list.reload();
}

void KTAppRecommendController::loadMoreData()
{
    // False means that no request went out. No answer will come to stop the footer's spinner, so
    // it is stopped here.
    if (!m_list.loadMore()) {
        if (kit::LoadMoreFooter* footer = recomendTableView()->loadMoreFooter())
            footer->endRefreshing();
    }
}

// Carries out m_list's requests. Both callbacks switch the indicator off before they pass the
// result on, and they hold a copy of `answer` but no pointer to this screen.
void KTAppRecommendController::send(const KTPagedListCore::Request& request,
                                    const KTPagedListCore::Answer& answer)
{
    setStatusBarNetworkActivity(true);
    // No context: the indicator goes off on every answer, also after the screen has gone.
    KTAppInterface::shareKTAppInterface().getListWithPageIndex(
        QString::number(request.page),
        [answer](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("获取推荐应用列表数据:") + kit::describe(reply));
            setStatusBarNetworkActivity(false);
            answer.reply(reply);
        },
        [answer](const kit::HttpError& error) {
            setStatusBarNetworkActivity(false);
            answer.failed(error);
        });
}

// Called by m_list as its end rule: the result says whether this was the last page. The carousel
// is filled here too, because the banners travel in the same reply as the first page.
bool KTAppRecommendController::tookPage(int received, const KTReply& answer)
{
    // A first page without banners leaves m_imageURLArray empty, so a later refresh tries again.
    if (m_list.answeredRequest().isFirstPage() && m_imageURLArray.isEmpty()) {
        const QList<KTRecommendBanner> banners = KTRecommendBanner::listOf(answer.raw());
        if (!banners.isEmpty()) {
            // Taps open the links of the list that fills the carousel: the carousel keeps
            // its first images for good, so later lists would open other banners.
            QStringList images;
            // Same order and length as `banners`, so the index of a tapped image also finds its
            // link.
            for (const KTRecommendBanner& banner : banners)
                images.append(banner.img);
            m_imageURLArray = banners;
            headerView()->setImageURLArray(images);
            // Set only once there are banners, so a list without them has no blank area on top.
            recomendTableView()->setTableHeaderView(headerView());
        }
    }
    if (received == 0)
        kit::Toast::show(backgroundView(), QString());
    // Compared as text, so 3 and "3" count as equal. Page 2 of 3 goes on and page 3 of 3 ends the
    // list; a reply with neither key ends it too, as two missing values give the same text.
    return kit::describe(answer.value(QStringLiteral("pagecount"))) ==
           kit::describe(answer.value(QStringLiteral("pageidx")));
}

// --- rows -------------------------------------------------------------------------------

int KTAppRecommendController::numberOfRowsInSection(kit::TableView* table, int)
{
    // After a cancel m_searchResultTableView is null, so the main list always falls to m_list.
    return table == m_searchResultTableView ? int(m_searchResultArray.size()) : m_list.count();
}

double KTAppRecommendController::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&)
{
    return KTRecommendCell::rowHeight();
}

kit::TableViewCell* KTAppRecommendController::cellForRowAtIndexPath(kit::TableView* table,
                                                                    const kit::IndexPath& indexPath)
{
    const bool results = table == m_searchResultTableView;
    const QString identifier = results ? kSearchCell : kListCell;
    auto* cell = qobject_cast<KTRecommendCell*>(table->dequeueReusableCell(identifier));
    if (!cell)
        cell = new KTRecommendCell(kit::TableViewCell::StyleDefault, identifier);
    const QList<KTRecommendModelPtr>& list = results ? m_searchResultArray : m_list.rows();
    // A row beyond the list still gets a cell, because the table needs one back; it is just not
    // filled here.
    if (indexPath.row >= 0 && indexPath.row < list.size()) {
        const KTRecommendModelPtr& app = list.at(indexPath.row);
        cell->setAvaterURL(app->avaterURL, app->appName, app->appIntroduce);
    }
    return cell;
}

void KTAppRecommendController::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    // Done first, so the row is not left highlighted when the user comes back from the opened
    // page.
    table->deselectRowAtIndexPath(indexPath, true);
    const QList<KTRecommendModelPtr>& list =
        table == m_searchResultTableView ? m_searchResultArray : m_list.rows();
    // A new search empties m_searchResultArray without reloading the table, so old rows can still
    // be on show. A tap on one finds no entry and opens nothing.
    if (indexPath.row >= 0 && indexPath.row < list.size())
        open(list.at(indexPath.row)->downurl);
}

void KTAppRecommendController::RunLoopView_onClickAtIndex(RunLoopView*, int index)
{
    KT_LOG(QStringLiteral("index = %1").arg(index));
    if (index >= 0 && index < m_imageURLArray.size())
        open(m_imageURLArray.at(index).link);
}

void KTAppRecommendController::open(const QString& address)
{
    // The opener takes http and https only: a download page or a banner's link.
    const QUrl url(address);
    // An empty or relative address has no scheme and is dropped silently, as "ftp" would be;
    // "HTTPS" passes.
    const QString scheme = url.scheme().toLower();
    if (scheme == u"http" || scheme == u"https")
        kit::UrlOpener::openURL(url);
}

// --- search -----------------------------------------------------------------------------

bool KTAppRecommendController::searchBarShouldBeginEditing(kit::SearchBar* bar)
{
    // Entering the bar again starts afresh: the last results go before the overlay is shown.
    m_searchResultArray.clear();
    if (m_searchResultTableView)
        m_searchResultTableView->reloadData();
    bar->setShowsCancelButton(true);
    // Built on the first entry and kept until removeTranslucenceView() clears the pointer, so
    // entering the bar again without a cancel reuses it.
    if (!m_translucenceView) {
        const QRectF frame(0, searchBar()->frame().bottom(), W(),
                           H() - KTStyle::kTopBarsHeight - kSearchBarHeight);
        m_translucenceView = new kit::View(frame);
        m_translucenceView->setBackgroundColor(KTStyle::translucentCover());
        m_searchResultTableView = new kit::TableView(m_translucenceView->bounds(), kit::TableView::Plain);
        m_searchResultTableView->setBackgroundColor(kit::Color::clear());
        m_searchResultTableView->setTableFooterView(new kit::View(QRectF()));
        m_searchResultTableView->setDataSource(this);
        m_searchResultTableView->setDelegate(this);
    }
    view()->addSubview(m_translucenceView);
    // The label goes in before the table and so lies beneath it; the table's clear background lets
    // the label's text show through. It has to be added on each entry because a cancel takes it
    // out of the overlay.
    m_translucenceView->addSubview(ensureSearchReaultLabel());
    m_translucenceView->addSubview(m_searchResultTableView);
    return true;
}

void KTAppRecommendController::notificationKeyBored(const kit::Notification& notification)
{
    const double keyboard = notification.userInfo.value(kit::UIKeyboardHeightKey).toDouble();
    // The label covers what the keyboard leaves free below the search bar, so its text is not
    // hidden behind the keys. Without a height in the notification the keyboard counts as 0.
    ensureSearchReaultLabel()->setFrame(
        QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight - keyboard - kSearchBarHeight));
}

void KTAppRecommendController::searchBarSearchButtonClicked(kit::SearchBar* bar)
{
    searchRecommendAppWithAppname(bar->text());
    // From here the results stand on the plain ground colour and no longer on the dimmed list. A
    // cancel drops the overlay, so the next one starts dimmed again.
    if (m_translucenceView)
        m_translucenceView->setBackgroundColor(kit::Color::groupTableViewBackground());
}

void KTAppRecommendController::searchRecommendAppWithAppname(const QString& key)
{
    m_searchResultArray.clear();
    // The new number outdates earlier searches. If search 1 answers after search 2 was sent, its
    // reply is ignored, whichever arrives first.
    const quint64 search = ++m_search;
    setStatusBarNetworkActivity(true);
    // The reply may come after the screen has been destroyed. The guard is then null and the
    // answer is dropped, but the indicator has already been switched off.
    QPointer<KTAppRecommendController> self(this);
    KTAppInterface::shareKTAppInterface().searchAppWithSearchkey(
        key,
        [self, search](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("搜索匹配 获取应用:") + kit::describe(reply));
            setStatusBarNetworkActivity(false);
            if (self)
                self->searchAnswered(search, reply);
        },
        [self, search](const kit::HttpError& error) {
            KT_LOG(QStringLiteral("搜索匹配 获取应用:Error:") + error.message);
            setStatusBarNetworkActivity(false);
            if (self)
                self->searchFailed(search);
        });
}

void KTAppRecommendController::searchAnswered(quint64 search, const QJsonValue& reply)
{
    // Comes before the notice as well, so an outdated search shows neither results nor a refusal.
    if (!isCurrentSearch(search))
        return;
    const KTReply answer = KTReply::status(reply);
    if (!answer.isSuccess()) {
        KTScreenFeedback::showNotice(noticeView(), noticeView()->rect(), answer.message(), 0);
        return;
    }
    // An "objlist" that is missing or not a list reads as empty and so leads to the "nothing
    // found" text.
    const QJsonArray apps = answer.value(QStringLiteral("objlist")).toArray();
    m_searchResultArray.clear();
    for (const QJsonValue& element : apps)
        m_searchResultArray.append(KTRecommendModel::detailWithDictionary(element));
    // Cleared when there are results, because the text would otherwise show through between the
    // rows.
    ensureSearchReaultLabel()->setText(apps.isEmpty() ? QStringLiteral("没有为您找到应用") : QString());
    // Needs no null check after a search made over the overlay: a cancel raises m_search before it
    // clears this pointer, so such an answer has already been turned away above.
    m_searchResultTableView->reloadData();
}

void KTAppRecommendController::searchFailed(quint64 search)
{
    // A failure of an outdated search stays silent, since its user has moved on to another search
    // or closed the overlay.
    if (isCurrentSearch(search))
        KTScreenFeedback::showNetworkToast(noticeView());
}

void KTAppRecommendController::searchBarCancelButtonClicked(kit::SearchBar*)
{
    removeTranslucenceView();
}

// Closes the search and puts the bar back as it was. The label has to leave the overlay before the
// overlay is deleted, because a Qt parent deletes its children.
void KTAppRecommendController::removeTranslucenceView()
{
    ++m_search;  // a search still out answers no one now
    searchBar()->setShowsCancelButton(false);
    searchBar()->setText(QString());
    if (m_searchReaultLabel)
        m_searchReaultLabel->setText(QString());
    // The label is kept for the keyboard's next frame; the overlay and its table go.
    if (m_searchReaultLabel)
        m_searchReaultLabel->setParent(nullptr);
    if (m_translucenceView) {
        m_translucenceView->removeFromSuperview();
        // Deleted later and not at once, since this runs inside a call from the search bar. The
        // results table goes with it as its child.
        m_translucenceView->deleteLater();
    }
    // Cleared by hand because the deletion is still to come: until then noticeView() would pick
    // the removed overlay, and the next entry into the bar would reuse it.
    m_translucenceView = nullptr;
    m_searchResultTableView = nullptr;
    searchBar()->resignFirstResponder();
}

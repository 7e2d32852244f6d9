/*
 * Shows a topic's participants in a paged table and lets the user follow them from their rows. The
 * table's refresh and load-more callbacks go to m_paging, which calls send() for a page and has
 * each record of the answer read into an item; the table then draws its rows from joinListArray().
 * A tap on a follow button finds its item through the button's tag, changes the item's relation
 * and redraws at once, and leaves the request to KTFollowHelper.
 */
#include "UserTopic/KTUserJoinTopic.h"

#include "Common/KTAlertView.h"
#include "Common/KTAppState.h"
#include "Common/KTFollowHelper.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTListTables.h"
#include "UserTopic/KTTopicResources.h"
#include "UserTopic/KTUserJoinCell.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Image.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toast.h"

namespace {

const QString kJoinedTopicCell = QStringLiteral("userTopic");

}  // namespace

KTUserJoinTopic::KTUserJoinTopic(QObject* parent) : KTViewController(parent)
{
    KTTopicResources::load();
    m_paging.setListKey(QString());
    m_paging.setRefusalEndsList(true);
    // The callbacks capture this unguarded: m_paging is a member and is destroyed with the screen.
    m_paging.setSender([this](const auto& request, const auto& answer) { send(request, answer); });
    m_paging.setRecordReader(
        [](const QJsonValue& join) { return KTUserJoinListItem::detailModelWithDict(join); });
    // Switches off the activity indicator that send() switches on for each request.
    m_paging.setOnSettled([] { KTViewController::setStatusBarNetworkActivity(false); });
    // A refusal is an answer from the server and shows that answer's own message; a transfer error
    // has none, so the handler below shows a fixed text.
    m_paging.setOnRefused([this](const KTReply& answer) {
        auto* notice = new KTAlertView(viewBG()->bounds(), answer.message(), 1);
        notice->show(viewBG(), [] {});
    });
    m_paging.setOnFailed(
        [this](const kit::HttpError&) { kit::Toast::show(viewBG(), QStringLiteral("网络不太顺畅哦~")); });
}

KTUserJoinTopic::~KTUserJoinTopic() = default;

void KTUserJoinTopic::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setNavigationBar();
    initSubViews();
}

void KTUserJoinTopic::setNavigationBar()
{
    setTitle(QStringLiteral("TA们在这里"));
    navigationItem()->setLeftBarButtonItem(new kit::BarButtonItem(
        kit::Image::named(QStringLiteral("LeftNavigationBar")), kit::BarButtonItem::StylePlain, this,
        &KTUserJoinTopic::onClickLeftButtonItem));
}

void KTUserJoinTopic::initSubViews()
{
    view()->addSubview(viewBG());
    viewBG()->addSubview(joinHereTable());
}

kit::View* KTUserJoinTopic::viewBG()
{
    // Built on first use and kept in a QPointer, which turns null if the view is destroyed; the
    // next call would then build a new one.
    if (!m_viewBG) {
        const QRectF screen = kit::Screen::mainScreen().bounds();
        m_viewBG = new kit::View(QRectF(0, 0, screen.width(), screen.height() - 64));
        m_viewBG->setBackgroundColor(kit::Color::whiteColor());
        m_viewBG->setObjectName(QStringLiteral("viewBG"));
    }
    return m_viewBG;
}

kit::TableView* KTUserJoinTopic::joinHereTable()
{
    if (!m_joinHereTable) {
        m_joinHereTable = KTListTables::refreshingTable(
            this, this, this, viewBG()->bounds(), Qt::transparent, [this] { loadJoinTopicData(); },
            [this] { loadJoinTopicMoreInfo(); });
        m_joinHereTable->setObjectName(QStringLiteral("joinHereTable"));
        // Attached where the table is built, so that each table made here is the one the paging
        // works on.
        m_paging.attach(m_joinHereTable);
    }
    return m_joinHereTable;
}

void KTUserJoinTopic::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// ---------------------------------------------------------------------------------------
// Paging

void KTUserJoinTopic::loadJoinTopicData()
{
    m_paging.reload();
}

void KTUserJoinTopic::loadJoinTopicMoreInfo()
{
    m_paging.loadMore();
}

void KTUserJoinTopic::send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer)
{
    // Switched on before the request goes out, so that an answer, however early, finds it on to
    // switch off.
    KTViewController::setStatusBarNetworkActivity(true);
    // The topic is read at this moment and the page comes from the request. Both callbacks hold
    // their own copy of answer, as they run after send() has returned; one of them has to reach it
    // for the paging to learn how the request ended.
    KTHotMessageInterface::shareInterface().getTopicJoinsWithID(
        m_topicID, QString::number(request.page), [answer](const QJsonValue& reply) { answer.reply(reply); },
        [answer](const kit::HttpError& error) {
            KT_LOG(QStringLiteral("getTopicJoins failed: ") + error.message);
            answer.failed(error);
        },
        this);
}

void KTUserJoinTopic::reloadRows()
{
    // Tests the member instead of calling joinHereTable(), which would build the table just to
    // reload it.
    if (m_joinHereTable)
        m_joinHereTable->reloadData();
}

// ---------------------------------------------------------------------------------------
// Rows

int KTUserJoinTopic::numberOfRowsInSection(kit::TableView*, int)
{
    return int(joinListArray().size());
}

kit::TableViewCell* KTUserJoinTopic::cellForRowAtIndexPath(kit::TableView* tableView,
                                                           const kit::IndexPath& indexPath)
{
    auto* cell = qobject_cast<KTUserJoinCell*>(tableView->dequeueReusableCell(kJoinedTopicCell));
    if (!cell)
        cell = new KTUserJoinCell(kit::TableViewCell::StyleDefault, kJoinedTopicCell);
    // An index outside the list still has to yield a cell, so it comes back without a new item,
    // target or tag.
    if (indexPath.row < 0 || indexPath.row >= joinListArray().size())
        return cell;
    cell->setListItem(joinListArray().at(indexPath.row));
    cell->attention()->addTarget(this, &KTUserJoinTopic::onClickAttention, kit::ControlEventTouchUpInside);
    // Carries the row to onClickAttention(): row 3 gets tag 8003. It is set on each use because a
    // reused cell still has the tag of its former row.
    cell->attention()->setTag(KTUserJoinCell::kKTUserJoinCellImageButtonTagStart + indexPath.row);
    return cell;
}

double KTUserJoinTopic::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&)
{
    return KTUserJoinCell::rowHeight();
}

void KTUserJoinTopic::didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    // A tap on the row opens nothing; it just loses its highlight.
    tableView->deselectRowAtIndexPath(indexPath, true);
}

// ---------------------------------------------------------------------------------------
// Following a participant

void KTUserJoinTopic::onClickAttention(kit::Button* sender)
{
    // Undoes the tag: 8003 gives row 3. A null sender gives -1 and an untagged button with tag 0
    // gives -8000, both turned away by the range test, as is a row the list has since lost.
    const qint64 row =
        sender ? qint64(sender->tag()) - KTUserJoinCell::kKTUserJoinCellImageButtonTagStart : -1;
    if (row < 0 || row >= joinListArray().size())
        return;
    // A copy of the shared pointer, so the item lives on even if the list is replaced while the
    // follow is under way.
    const KTUserJoinListItemPtr item = joinListArray().at(row);
    // The user's own row shows no button: "-1" does nothing.
    if (item->attention == u"-1")
        return;
    // Tested before anything changes, so that offline the relation and the row stay as they were.
    if (!KTAppState::isNetworkReachable()) {
        kit::Toast::show(viewBG(), QStringLiteral("关注失败，请检查网络设置!"));
        return;
    }
    kit::Toast::show(viewBG(), QStringLiteral("关注成功"));
    // The tap does what the button shows: "＋关注" for every relation but "1" and "3".
    if (item->attention == u"1" || item->attention == u"3")
        attentionUserCancel(item);
    else
        attentionUserAdd(item);
}

void KTUserJoinTopic::attentionUserAdd(const KTUserJoinListItemPtr& item)
{
    // Changed ahead of the server's answer, so the redraw hides the button at once.
    // attentionStatus stays as loaded: for someone who follows the user, attention goes from "2"
    // to "1" while the helper is still given "2".
    item->attention = QStringLiteral("1");
    reloadRows();
    // The last callback may run after the screen has closed, so it holds a guarded pointer and
    // does nothing once the screen is gone.
    QPointer<KTUserJoinTopic> self(this);
    // The notice's follow type is the button's state once the follow is accepted: a second
    // tap meanwhile took the follow back.
    KTFollowHelper::follow(
        {item->userID, item->nameText, item->headerUrl, item->attentionStatus},
        [item] { return kit::intValue(item->attention); }, this,
        [self] {
            if (self)
                self->sendMessageFailAlertView();
        });
}

void KTUserJoinTopic::attentionUserCancel(const KTUserJoinListItemPtr& item)
{
    // Any relation becomes "0", "3" included, and the redraw brings the follow button back without
    // waiting for the server.
    item->attention = QStringLiteral("0");
    reloadRows();
    KTFollowHelper::unfollow(item->userID);
}

void KTUserJoinTopic::sendMessageFailAlertView()
{
    auto* notice = new KTAlertView(viewBG()->bounds(), KTFollowHelper::protectedNoticeText(), 2);
    notice->show(viewBG(), [] {});
}

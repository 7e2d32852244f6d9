/*
 * Shows the official account's messages page by page and opens what a card links to. The
 * constructor wires m_list with callbacks: a pull runs loadOfficialMessageData, m_list calls send,
 * and the reply comes back through read for the end marker, while pageShown places the rows and
 * loadEnded stops the indicators. send stores the row count and whether this is the first page,
 * and pageShown depends on both to choose the scroll position. The end of the paging is kept here
 * in m_recordEmpty, not in the list.
 */
#include "PrivateChat/SubClass/KTOfficialMessage.h"

#include "Common/KTAlertView.h"
#include "Common/KTListTables.h"
#include "Common/KTNavigator.h"
#include "Common/KTNetworkFailer.h"
#include "Common/KTPushScreen.h"
#include "Common/KTReply.h"
#include "Common/KTSettingKeys.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTWebLink.h"
#include "PrivateChat/SubClass/KTOfficialMessageCell.h"
#include "kit/core/Log.h"
#include "kit/core/Settings.h"
#include "kit/core/Value.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Toast.h"
#include "kit/ui/UrlOpener.h"

#include <QJsonArray>

namespace {

const QString kOfficialMessage = QStringLiteral("officialMessage");
const QString kNoMore = QStringLiteral("数据已加载完毕!");
const QString kNetworkTrouble = QStringLiteral("网络不太顺畅哦~ ");

}  // namespace

KTOfficialMessage::KTOfficialMessage(const QString& chatter, int conversationType, QObject* parent)
    : KTViewController(parent), m_chatter(chatter), m_conversationType(conversationType)
{
    // Without a chat manager the conversation stays null. markRead then does nothing, and the
    // notices still load, since they come from the app's own server interface.
    if (kit::ChatManager* chat = kit::Messaging::sharedInstance().chatManager())
        m_conversation = chat->conversationForChatter(chatter, kit::MessageType(conversationType));
    markRead();
    // Every pull asks for the page older than the top card, until the server says none is left.
    m_list.setEnvelope(KTReply::resultEnvelope());
    m_list.setListInReply(true);
    m_list.setListKey(QStringLiteral("msglist"));
    m_list.setPagesGoAbove(true);
    m_list.setFailureEndsList(false);
    // Never true, so the list does not stop by itself on a short or empty page. The stop comes
    // from m_recordEmpty, which is tested before m_list is asked for more.
    m_list.setEndRule([](int, const KTReply&) { return false; });
    m_list.setSender([this](const auto& request, const auto& answer) { send(request, answer); });
    m_list.setRecordReader([](const QJsonValue& element) {
        return KTOfficialMessageModel::detailModelWithDict(element.toObject());
    });
    // Older pages go above, so the first row is the oldest and its stamp is where the next page
    // starts. first() needs a list with at least one row.
    m_list.setCursorRule(
        [](const QList<KTOfficialMessageModelPtr>& rows) { return rows.first()->recordTimeStamp(); });
    m_list.setOnSettled([this] { loadEnded(); });
    m_list.setOnAnswer([this](const KTReply& answer) { read(answer); });
    // A refusal by the server is shown in a box with the server's own message, unlike a network
    // failure, which gives only a short toast.
    m_list.setOnRefused([this](const KTReply& answer) {
        auto* box = new KTAlertView(bgView()->bounds(), answer.message(), 2);
        box->show(bgView(), [] {});
    });
    // Rows and cursor stay: the next pull asks for the same page.
    m_list.setOnFailed([this](const kit::HttpError&) { kit::Toast::show(bgView(), kNetworkTrouble); });
    connect(&m_list, &KTPagedListCore::rowsChanged, this, &KTOfficialMessage::pageShown);
}

// The table calls this object for its rows and taps and may be destroyed later than it. Both links
// are cut here; the guarded pointer is already null if the table went first.
KTOfficialMessage::~KTOfficialMessage()
{
    if (m_messageList) {
        m_messageList->setDataSource(nullptr);
        m_messageList->setDelegate(nullptr);
    }
}

void KTOfficialMessage::markRead()
{
    if (m_conversation)
        m_conversation->markAllMessagesAsRead(true);
}

kit::View* KTOfficialMessage::bgView()
{
    if (!m_bgView) {
        const QRectF screen = kit::Screen::mainScreen().bounds();
        m_bgView = new kit::View(QRectF(0, 0, screen.width(), screen.height() - 64));
        m_bgView->setObjectName(QStringLiteral("bgView"));
        m_bgView->setBackgroundColor(KTStyle::backgroundGrey());
    }
    return m_bgView;
}

// Built on first use and sized from bgView, which is created by the same call if needed. The empty
// 30-high footer view leaves space under the newest card.
kit::TableView* KTOfficialMessage::messageList()
{
    if (!m_messageList) {
        auto* table = new kit::TableView(bgView()->bounds(), kit::TableView::Plain);
        table->setObjectName(QStringLiteral("messageList"));
        table->setBackgroundColor(kit::Color::groupTableViewBackground());
        table->setSeparatorStyle(kit::TableView::SeparatorNone);
        table->setDataSource(this);
        table->setDelegate(this);
        table->setTableFooterView(new kit::View(QRectF(0, 0, KTStyle::W(), 30)));
        table->setRefreshHeader(KTListTables::animatedHeader(this, [this] { loadOfficialMessageData(); }));
        m_messageList = table;
    }
    return m_messageList;
}

void KTOfficialMessage::viewDidLoad()
{
    KTViewController::viewDidLoad();
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, [this] { onClickLeftButtonItem(); }));
    setTitle(kit::Settings::value(KTSettingKeys::kKTOfficialUserName));
    // Cursor and end marker are reset together and before the refresh starts. With a leftover
    // m_recordEmpty the first load would end in the "all loaded" toast without sending a request.
    m_list.resetPaging();
    m_recordEmpty = false;
    view()->addSubview(bgView());
    bgView()->addSubview(messageList());
    // The header's refreshing asks for the first page.
    messageList()->refreshHeader()->beginRefreshing();
}

void KTOfficialMessage::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    markRead();
}

void KTOfficialMessage::onClickLeftButtonItem()
{
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

// Runs after a request and also when a pull needs none, so it must work without a running request
// and before the table exists.
void KTOfficialMessage::loadEnded()
{
    setStatusBarNetworkActivity(false);
    if (m_messageList && m_messageList->refreshHeader())
        m_messageList->refreshHeader()->endRefreshing();
}

void KTOfficialMessage::loadOfficialMessageData()
{
    // The pull has already set the header spinning and no request will follow to stop it, so it is
    // ended by hand.
    if (m_recordEmpty) {
        loadEnded();
        kit::Toast::show(bgView(), kNoMore);
        return;
    }
    m_list.loadMore();
}

void KTOfficialMessage::send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer)
{
    // Both values describe the moment before the page is merged and are too late to take in
    // pageShown, where the count has already grown and the cursor may have moved. A cursor of "0"
    // means nothing has been loaded yet.
    m_rowsBeforePage = m_list.count();
    m_firstPageOut = request.cursor == u"0";
    setStatusBarNetworkActivity(true);
    KTUserAccountInterface::shareKTAppInterface().getPushMsgListWithRecordTimeStamp(
        request.cursor,
        [answer](const QJsonValue& reply) {
            KT_LOG_PRIVATE(QStringLiteral("getPushMsgListWithNumber->") + kit::describe(reply));
            answer.reply(reply);
        },
        [answer](const kit::HttpError& error) { answer.failed(error); }, this);
}

void KTOfficialMessage::read(const KTReply& answer)
{
    if (!answer.isDictionary()) {
        kit::Toast::show(bgView(), kNetworkTrouble);
        return;
    }
    // Read before the result: an error reply that says nothing remains also ends the paging.
    m_recordEmpty = kit::describe(answer.value(QStringLiteral("rest"))) == u"0";
    // A successful reply without a list only gives the toast. Whether later pulls still ask the
    // server depends on "rest" alone.
    if (answer.isSuccess() && !answer.value(QStringLiteral("msglist")).isArray())
        kit::Toast::show(bgView(), kNoMore);
}

void KTOfficialMessage::pageShown()
{
    // With 20 rows before and 30 now, added is 10 and the card that was on top is now row 10, so
    // the view appears not to move. On a first page of 20 the target is row 19, the last and
    // newest. If nothing was added, the position is left alone.
    const int added = m_list.count() - m_rowsBeforePage;
    if (added <= 0)
        return;
    // The first page shows its newest card; a next one keeps the card that was on top.
    messageList()->reloadData();
    // Has to follow reloadData, because the target row may not exist in the table before it. There
    // is no animation, so the jump isn't seen.
    messageList()->selectRowAtIndexPath({0, m_firstPageOut ? added - 1 : added}, false,
                                        kit::TableView::ScrollPositionTop);
}

kit::TableViewCell* KTOfficialMessage::cellForRowAtIndexPath(kit::TableView* table,
                                                             const kit::IndexPath& indexPath)
{
    auto* cell = qobject_cast<KTOfficialMessageCell*>(table->dequeueReusableCell(kOfficialMessage));
    if (!cell)
        cell = new KTOfficialMessageCell(kit::TableViewCell::StyleDefault, kOfficialMessage);
    // value() gives a null pointer for a row outside the list instead of failing, and the cell
    // accepts null.
    cell->setMessageModel(m_list.rows().value(indexPath.row));
    return cell;
}

// Uses the same calculation as the cell's layout, so row and card agree in height. A missing
// message gets height 0.
double KTOfficialMessage::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    const KTOfficialMessageModelPtr message = m_list.rows().value(indexPath.row);
    return message ? KTOfficialMessageCell::rowHeight(*message) : 0;
}

void KTOfficialMessage::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    table->deselectRowAtIndexPath(indexPath, true);
    if (const KTOfficialMessageModelPtr message = m_list.rows().value(indexPath.row))
        open(*message);
}

// The type decides how the target is read: an identifier for 1 to 3, a web address for 4 and 6,
// and not at all for 5. Other types do nothing; that includes 0, for which the cell shows no link
// row.
void KTOfficialMessage::open(const KTOfficialMessageModel& message)
{
    const QString target = message.directInfo();
    switch (message.directType()) {
        case 1:
            KTPushScreen(this, KTNavigator::shared().post(target));
            break;
        case 2:
            KTPushScreen(this, KTNavigator::shared().topic(target));
            break;
        case 3:
            KTPushScreen(this, KTNavigator::shared().profile(target));
            break;
        case 4: {
            // The in-app page opens without the network test; it loads web addresses only.
            const QUrl url = KTWebLink::webURL(target);
            if (!url.isValid()) {
                KT_LOG(QStringLiteral("official message link is not a web address; not opened"));
                return;
            }
            KTPushScreen(this, KTNavigator::shared().webPage(url));
            break;
        }
        case 5:
            KTPushScreen(this, KTNavigator::shared().help());
            break;
        case 6: {
            // Unlike type 4, this one leaves the app through the system's opener, so the gate is
            // tested first and a closed one leads to an error page in place of the browser.
            if (!KTWebLink::internetGateOpen()) {
                auto* failer = new KTNetworkFailer;
                failer->setTitle(QStringLiteral("找不到网页"));
                KTPushScreen(this, failer);
                return;
            }
            const QUrl url = KTWebLink::webURL(target);
            if (url.isValid())
                kit::UrlOpener::openURL(url);
            else
                KT_LOG(QStringLiteral("official message link is not a web address; not opened"));
            break;
        }
        default:
            break;
    }
}

#include "PrivateChat/SubClass/KTOfficialMessage.h"

#include "Common/KTAlertView.h"
#include "Common/KTListTables.h"
#include "Common/KTNetworkFailer.h"
#include "Common/KTReply.h"
#include "Common/KTSettingKeys.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/KTWebLink.h"
#include "External/KTWebViewControl/KTWebViewController.h"
#include "MessageBoard/KTUserComment.h"
#include "PrivateChat/SubClass/KTOfficialMessageCell.h"
#include "Profile/KTUserInfo.h"
#include "UserCenter/KTUserCenterHelp.h"
#include "UserTopic/KTTopicDetail.h"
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
    if (kit::ChatManager* chat = kit::Messaging::sharedInstance().chatManager())
        m_conversation = chat->conversationForChatter(chatter, kit::MessageType(conversationType));
    markRead();
}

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
        m_bgView->setBackgroundColor(kit::Color::rgb(248, 248, 248));
    }
    return m_bgView;
}

kit::TableView* KTOfficialMessage::messageList()
{
    if (!m_messageList) {
        auto* table = new kit::TableView(bgView()->bounds(), kit::TableView::Plain);
        table->setObjectName(QStringLiteral("messageList"));
        table->setBackgroundColor(kit::Color::groupTableViewBackground());
        table->setSeparatorStyle(kit::TableView::SeparatorNone);
        table->setDataSource(this);
        table->setDelegate(this);
        table->setTableFooterView(
            new kit::View(QRectF(0, 0, kit::Screen::mainScreen().bounds().width(), 30)));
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
    m_recordTimeStamp = QStringLiteral("0");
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

void KTOfficialMessage::loadEnded()
{
    setStatusBarNetworkActivity(false);
    if (m_messageList && m_messageList->refreshHeader())
        m_messageList->refreshHeader()->endRefreshing();
}

void KTOfficialMessage::loadOfficialMessageData()
{
    if (m_recordEmpty) {
        loadEnded();
        kit::Toast::show(bgView(), kNoMore);
        return;
    }
    setStatusBarNetworkActivity(true);
    KTUserAccountInterface::shareKTAppInterface().getPushMsgListWithRecordTimeStamp(
        m_recordTimeStamp, [this](const QJsonValue& reply) { answered(reply); },
        [this](const kit::HttpError&) {
            // Rows and cursor stay: the next pull asks for the same page.
            loadEnded();
            kit::Toast::show(bgView(), kNetworkTrouble);
        },
        this);
}

void KTOfficialMessage::answered(const QJsonValue& reply)
{
    KT_LOG_PRIVATE(QStringLiteral("getPushMsgListWithNumber->") + kit::describe(reply));
    loadEnded();
    const KTReply read = KTReply::result(reply);
    if (!read.isDictionary()) {
        kit::Toast::show(bgView(), kNetworkTrouble);
        return;
    }
    // Read before the result: an error reply that says nothing remains also ends the paging.
    m_recordEmpty = kit::describe(read.value(QStringLiteral("rest"))) == u"0";
    if (!read.isSuccess()) {
        auto* box = new KTAlertView(bgView()->bounds(), read.message(), 2);
        box->show(bgView(), [] {});
        return;
    }
    const QJsonValue list = read.value(QStringLiteral("msglist"));
    if (!list.isArray()) {
        kit::Toast::show(bgView(), kNoMore);
        return;
    }
    const QJsonArray page = list.toArray();
    if (page.isEmpty())
        return;
    const int n = int(page.size());
    const int shown = m_recordTimeStamp == u"0" ? n - 1 : n;
    for (int i = n - 1; i >= 0; --i) {
        const KTOfficialMessageModelPtr message =
            KTOfficialMessageModel::detailModelWithDict(page.at(i).toObject());
        m_listArray.prepend(message);
        m_recordTimeStamp = message->recordTimeStamp();
    }
    messageList()->reloadData();
    messageList()->selectRowAtIndexPath({0, shown}, false, kit::TableView::ScrollPositionTop);
}

kit::TableViewCell* KTOfficialMessage::cellForRowAtIndexPath(kit::TableView* table,
                                                             const kit::IndexPath& indexPath)
{
    auto* cell = qobject_cast<KTOfficialMessageCell*>(table->dequeueReusableCell(kOfficialMessage));
    if (!cell)
        cell = new KTOfficialMessageCell(kit::TableViewCell::StyleDefault, kOfficialMessage);
    cell->setMessageModel(m_listArray.value(indexPath.row));
    return cell;
}

double KTOfficialMessage::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    const KTOfficialMessageModelPtr message = m_listArray.value(indexPath.row);
    return message ? KTOfficialMessageCell::rowHeight(*message) : 0;
}

void KTOfficialMessage::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    table->deselectRowAtIndexPath(indexPath, true);
    if (const KTOfficialMessageModelPtr message = m_listArray.value(indexPath.row))
        open(*message);
}

void KTOfficialMessage::open(const KTOfficialMessageModel& message)
{
    const QString target = message.directInfo();
    switch (message.directType()) {
        case 1: {
            auto* post = new KTUserComment;
            post->setPostID(target);
            post->setDismissBlock([](bool) {});
            push(post);
            break;
        }
        case 2: {
            auto* topic = new KTTopicDetail;
            topic->setTopicId(target);
            topic->setDismissBlock([](bool) {});
            push(topic);
            break;
        }
        case 3: {
            auto* page = new KTUserInfo;
            page->setUUID(target);
            push(page);
            break;
        }
        case 4: {
            // The in-app page opens without the network test; it loads web addresses only.
            const QUrl url = KTWebLink::webURL(target);
            if (!url.isValid()) {
                KT_LOG(QStringLiteral("official message link is not a web address; not opened"));
                return;
            }
            auto* page = new KTWebViewController;
            page->setUrl(url);
            push(page);
            break;
        }
        case 5:
            push(new KTUserCenterHelp);
            break;
        case 6: {
            if (!KTWebLink::internetGateOpen()) {
                auto* failer = new KTNetworkFailer;
                failer->setTitle(QStringLiteral("找不到网页"));
                push(failer);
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

void KTOfficialMessage::push(kit::ViewController* screen)
{
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(screen, true);
    else
        kit::releaseController(screen);
}

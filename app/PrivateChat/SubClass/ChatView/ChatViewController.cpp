/*
 * Puts one conversation on screen and ties its helper objects together. The constructor makes the
 * list, outbox, receipts and playback; the input follows when the toolbar is first asked for. Taps
 * on rows travel as signals from the list to this screen, the playback or the outbox, while
 * app-wide events arrive through notifications registered in viewDidLoad(). Two flags steer the
 * rest: m_isScrollToBottom decides whether the next appearance jumps to the last row, and
 * m_isInvisible tells the helpers whether the chat is in front. An appearance with a known,
 * non-official peer also asks the server about that peer and passes the answer to the outbox.
 */
#include "ChatViewController.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTApp.h"
#include "Common/KTChatMessgeExt.h"
#include "Common/KTNavigator.h"
#include "Common/KTReply.h"
#include "Common/KTSettingKeys.h"
#include "Common/KTStyle.h"
#include "Common/KTUserAccountInterface.h"
#include "Common/UIViewController+HUD.h"
#include "LocationViewController.h"
#include "MessageToolbar/DXChatBarMoreView.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Settings.h"
#include "kit/core/Value.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Toast.h"
#include "kit/ui/UrlOpener.h"

namespace {

using KTApp::chatManager;

}  // namespace

ChatViewController::ChatViewController(const QString& chatter, qint64 conversationType, QObject* parent)
    : KTViewController(parent), m_chatter(chatter), m_conversationType(conversationType)
{
    // Values other than 1 and 2 open a one-to-one conversation: 2 stays 2, while 7 becomes 0.
    const auto type =
        kit::MessageType(m_conversationType == 1 || m_conversationType == 2 ? m_conversationType : 0);
    m_conversation = chatManager()->conversationForChatter(m_chatter, type);
    if (m_conversation)
        m_conversation->markAllMessagesAsRead(true);
    // The list comes first because the outbox, the receipts and the playback get its raw pointer;
    // wireTaps() runs last since it uses all four objects.
    m_list = std::make_unique<KTChatMessageList>(m_chatter, isChatGroup(), m_conversation, this);
    m_outbox = std::make_unique<KTChatOutbox>(m_chatter, m_conversationType, this, m_list.get());
    m_receipts =
        std::make_unique<KTChatReceipts>(m_chatter, m_conversationType, m_conversation, m_list.get(), this);
    m_playback = std::make_unique<KTChatPlayback>(m_list.get(), this);
    wireTaps();
}

// true becomes 1 and false 0. The cast to qint64 picks the constructor above: a plain int would
// convert equally well to qint64 and to bool, and the call would be ambiguous.
ChatViewController::ChatViewController(const QString& chatter, bool isGroup, QObject* parent)
    : ChatViewController(chatter, qint64(isGroup ? 1 : 0), parent)
{
}

ChatViewController::~ChatViewController()
{
    // The observers registered in viewDidLoad() use the objects taken down below, so they have to
    // go first.
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    chatManager()->removeDelegate(this);
    // Each object goes before those it uses.
    m_input.reset();
    m_playback.reset();
    m_receipts.reset();
    m_outbox.reset();
    m_list.reset();
}

void ChatViewController::wireTaps()
{
    KTChatMessageList* list = m_list.get();
    KTChatPlayback* playback = m_playback.get();
    connect(list, &KTChatMessageList::avatarTapped, this, &ChatViewController::chatHeadImagePressed);
    connect(list, &KTChatMessageList::linkTapped, this, &ChatViewController::chatTextCellUrlPressed);
    connect(list, &KTChatMessageList::locationTapped, this,
            &ChatViewController::chatLocationCellBubblePressed);
    connect(list, &KTChatMessageList::voiceTapped, playback, &KTChatPlayback::chatAudioCellBubblePressed);
    connect(list, &KTChatMessageList::imageTapped, playback, &KTChatPlayback::chatImageCellBubblePressed);
    connect(list, &KTChatMessageList::videoTapped, playback, &KTChatPlayback::chatVideoCellPressed);
    connect(list, &KTChatMessageList::resendTapped, m_outbox.get(), &KTChatOutbox::resend);
    connect(list, &KTChatMessageList::dragEnded, this, &ChatViewController::keyBoardHidden);
    connect(playback, &KTChatPlayback::opened, m_receipts.get(), &KTChatReceipts::acknowledgeOpened);
}

QString ChatViewController::officialAccountUUID()
{
    return kit::Settings::value(KTSettingKeys::kKTOfficialUserID);
}

// Built afresh on each call, so a changed session or delegate shows at once. The delegate wins
// over a message extension that holds CHAT_TO_NICKNAME; with neither, knowsPeer is left as
// ChatIdentity sets it.
ChatIdentity ChatViewController::chatIdentity() const
{
    const auto& session = KTAccessNetInfo::shareKTAccessNetInfo();
    ChatIdentity id;
    id.ownId = session.imcloudid();
    id.ownNickname = session.nickname();
    id.ownAvatar = session.avatar();
    const auto& ext = m_outbox->messageExt();
    if (ChatViewControllerDelegate* delegate = m_delelgate.get()) {
        id.knowsPeer = true;
        id.peerNickname = delegate->nickNameWithChatter(m_chatter);
        id.peerAvatar = delegate->avatarWithChatter(m_chatter);
    } else if (ext && ext->contains(CHAT_TO_NICKNAME)) {
        // Opened from a person's page: the nickname and picture the page handed over, so
        // the peer looks as they do everywhere else.
        id.knowsPeer = true;
        id.peerNickname = ext->value(CHAT_TO_NICKNAME).toString();
        id.peerAvatar = ext->value(CHAT_TO_AVATAR).toString();
    }
    return id;
}

void ChatViewController::viewDidLoad()
{
    KTViewController::viewDidLoad();
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, kit::UIApplicationDidBecomeActiveNotification,
                       [this](const kit::Notification&) { m_list->reloadData(); });
    view()->setBackgroundColor(KTStyle::chatBackground());
    setEdgesForExtendedLayout(kit::RectEdgeNone);
    m_playback->start();
    // Taking the delegate off before adding it keeps a single registration if this method runs
    // again.
    chatManager()->removeDelegate(this);
    chatManager()->addDelegate(this, kit::DelegateQueue::Main);
    m_receipts->start();
    center.addObserver(this, QStringLiteral("RemoveAllMessages"),
                       [this](const kit::Notification& n) { m_list->removeAllMessages(&n); });
    center.addObserver(this, QStringLiteral("ExitGroup"), [this](const kit::Notification&) { exitGroup(); });
    center.addObserver(this, QStringLiteral("insertCallMessage"),
                       [this](const kit::Notification& n) { m_receipts->insertCallMessage(n); });
    center.addObserver(this, QStringLiteral("applicationDidEnterBackground"),
                       [this](const kit::Notification&) {
                           input()->cancelRecording();
                           m_receipts->markAllAsRead();
                       });

    // The flag starts as false in the header; set here, it makes the first viewWillAppear() scroll
    // to the last row.
    m_isScrollToBottom = true;
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, [this] { back(); }));

    // tableView() also hands the table to the list, so the list has it by the time m_list->start()
    // runs below.
    view()->addSubview(tableView());
    view()->addSubview(chatToolBar());
    chatToolBar()->show();

    auto* tap = new kit::TapGestureRecognizer(this);
    tap->setCancelsTouchesInView(false);
    tap->addTarget(this, &ChatViewController::keyBoardHidden);
    kit::addGestureRecognizer(view(), tap);

    m_list->start();

    center.addObserver(this, QStringLiteral("callOutWithChatter"),
                       [this](const kit::Notification& n) { handleCallNotification(n); });
    center.addObserver(this, QStringLiteral("callControllerClose"),
                       [this](const kit::Notification& n) { handleCallNotification(n); });
}

// Builds the table on first use and returns the same one afterwards. Its height leaves room for
// the resting toolbar: in a view 600 high with a bar of 50, the table gets 550.
kit::TableView* ChatViewController::tableView()
{
    if (!m_tableView) {
        const QRectF bounds = view()->bounds();
        m_tableView = new kit::TableView(
            QRectF(0, 0, bounds.width(), bounds.height() - DXMessageToolBar::defaultHeight()),
            kit::TableView::Plain);
        m_tableView->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
        m_tableView->setBackgroundColor(KTStyle::chatBackground());
        auto* footer = new kit::View;
        footer->setFrame(QRectF());
        m_tableView->setTableFooterView(footer);
        m_tableView->setSeparatorStyle(kit::TableView::SeparatorNone);
        m_list->setTable(m_tableView);

        // Pulling loads the page before the oldest message; the refresh ends at once.
        m_refreshView = new kit::RefreshHeader(
            [this] {
                m_list->loadOlderPage();
                if (m_refreshView)
                    m_refreshView->endRefreshing();
            },
            this);
        m_refreshView->setImages(headerIdleImageArray(), kit::RefreshHeader::Idle);
        m_refreshView->setImages(headerPullingImageArray(), kit::RefreshHeader::Pulling);
        m_refreshView->setImages(headerRefreshingImageArray(), kit::RefreshHeader::Refreshing);
        m_tableView->setRefreshHeader(m_refreshView);
    }
    return m_tableView;
}

// Builds the bar at the bottom edge on first use, together with m_input, which is its delegate.
// Code that needs m_input goes through input(), because the pointer is null until this has run.
DXMessageToolBar* ChatViewController::chatToolBar()
{
    if (!m_chatToolBar) {
        const QRectF bounds = view()->bounds();
        const double height = DXMessageToolBar::defaultHeight();
        m_chatToolBar = new DXMessageToolBar(QRectF(0, bounds.height() - height, bounds.width(), height));
        m_chatToolBar->setAutoresizingMask(kit::View::FlexibleTopMargin | kit::View::FlexibleRightMargin);
        auto* more = new DXChatBarMoreView(
            QRectF(0, DXMessageToolBar::kStripHeight, m_chatToolBar->frame().width(), 80),
            isChatGroup() ? 1 : 0);
        more->setBackgroundColor(KTStyle::chatMorePanelBackground());
        more->setAutoresizingMask(kit::View::FlexibleTopMargin);
        // The panel has to be in place before KTChatInput is made: its constructor looks up
        // moreView() once to become the panel's delegate too.
        m_chatToolBar->setMoreView(more);
        m_input = std::make_unique<KTChatInput>(m_chatter, m_chatToolBar, m_outbox.get(), m_list.get(), this);
    }
    return m_chatToolBar;
}

KTChatInput* ChatViewController::input()
{
    chatToolBar();
    return m_input.get();
}

void ChatViewController::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    input()->restoreDraft();
    // Starts from the values that allow sending, so an earlier answer about the peer does not
    // linger while a new one is on its way.
    m_outbox->setPeerStatus(0, 1);
    // The test for an empty id matters: a peer without an id would otherwise equal an unset
    // official id, and the toolbar would be hidden.
    if (!m_chatterUUID.isEmpty() && m_chatterUUID == officialAccountUUID())
        chatToolBar()->setHidden(true);  // the official account's chat is read-only
    else
        requestPeerStatus();
    // m_isScrollToBottom works for one appearance: a page that cleared it gets the old scroll
    // position back on return, and the flag is then set again for the next time.
    if (m_isScrollToBottom)
        m_list->scrollViewToBottom(false);
    else
        m_isScrollToBottom = true;
    setIsInvisible(false);
}

void ChatViewController::requestPeerStatus()
{
    // Without the peer's user id there is nobody to ask about; sending stays allowed.
    if (m_chatterUUID.isEmpty())
        return;
    KTUserAccountInterface::shareKTAppInterface().getChatUserInfoWithUUID(
        m_chatterUUID,
        [this](const QJsonValue& reply) {
            const KTReply answer = KTReply::result(reply);
            if (!answer.isDictionary() || !answer.code())
                return;  // no usable "Result" changes nothing
            // Result -2 leads to loginAgain() from the alert's callback. The tracked pointer
            // covers a screen that is gone by then.
            if (answer.hasCode(-2)) {
                auto* box = new KTAlertView(view()->bounds(), answer.message(), 0);
                QPointer<ChatViewController> self(this);
                box->show(view(), [self] {
                    if (self)
                        self->loginAgain();
                });
                return;
            }
            if (!answer.isSuccess())
                return;
            const int chatStatus = kit::intValue(answer.value(QStringLiteral("chat_status")));
            m_outbox->setPeerStatus(kit::intValue(answer.value(QStringLiteral("isdefriend"))), chatStatus);
            // This -2 is the peer-status field, separate from the result code above: a successful
            // reply with chat_status -2 first updates the outbox and then shows the text under
            // punish.
            if (chatStatus == -2) {
                const QJsonObject punish = answer.value(QStringLiteral("punish")).toObject();
                reloadDataFailMsg(punish.value(QStringLiteral("msg")).toString());
            }
        },
        [this](const kit::HttpError&) { getKTAlertViewContentText(QStringLiteral("网络不太顺畅哦~ ")); },
        this);
}

void ChatViewController::reloadDataFailMsg(const QString& text)
{
    auto* box = new KTAlertView(view()->bounds(), text, 2);
    box->show(view(), [] {});
}

void ChatViewController::viewWillDisappear(bool animated)
{
    KTViewController::viewWillDisappear(animated);
    input()->keepDraft();
    m_receipts->markAllAsRead();
    EMCDDeviceManager::sharedInstance().disableProximitySensor();
    setIsInvisible(true);
    tableView()->reloadData();
}

void ChatViewController::setIsInvisible(bool isInvisible)
{
    m_isInvisible = isInvisible;
    if (!isInvisible)
        m_receipts->cameToFront();
}

void ChatViewController::handleCallNotification(const kit::Notification& notification)
{
    // The call actions post a dictionary; the call screen's close posts none.
    setIsInvisible(!notification.userInfo.isEmpty());
}

void ChatViewController::back()
{
    // A conversation opened but still without a message is removed, so it leaves no empty entry
    // behind. This happens on the back button's path; exitGroup() pops without it.
    if (m_conversation && !m_conversation->latestMessage())
        chatManager()->removeConversationByChatter(m_chatter, false, true);
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void ChatViewController::getKTAlertViewContentText(const QString& text)
{
    keyBoardHidden();
    kit::Toast::show(view(), text);
}

void ChatViewController::keyBoardHidden()
{
    // Reads the member instead of calling chatToolBar(), so hiding the keyboard does not build a
    // toolbar.
    if (m_chatToolBar)
        m_chatToolBar->endEditing(true);
}

void ChatViewController::chatHint(const QString& text, bool overInputBar)
{
    // The offset shrinks by a point for each point the bar grows: a bar of 50 gives 0, and a bar
    // of 120 gives -70.
    if (overInputBar)
        UIViewControllerHUD::showHint(this, text, 50 - chatToolBar()->frame().height());
    else
        UIViewControllerHUD::showHint(this, text);
}

// An own message opens the user's own profile with true as second argument, a received one the
// peer's with false. A tap on the official account's picture opens nothing.
void ChatViewController::chatHeadImagePressed(const MessageModelPtr& model)
{
    if (!model)
        return;
    QString uuid;
    bool notAllowChat = false;
    if (model->isSender) {
        uuid = KTAccessNetInfo::shareKTAccessNetInfo().uuid();
    } else {
        if (m_chatterUUID == officialAccountUUID())
            return;
        uuid = m_chatterUUID;
        notAllowChat = true;
    }
    kit::ViewController* page = KTNavigator::shared().profile(uuid, !notAllowChat);
    if (!page)
        return;
    if (auto* nav = navigationController())
        nav->pushViewController(page, true);
}

void ChatViewController::chatTextCellUrlPressed(const QUrl& url)
{
    // The opener takes http and https only.
    if (!url.isEmpty())
        kit::UrlOpener::openURL(url);
}

void ChatViewController::chatLocationCellBubblePressed(const MessageModelPtr& model)
{
    if (!model)
        return;
    // Cleared before the push, so that the viewWillAppear() on the way back leaves the list where
    // the reader had it.
    m_isScrollToBottom = false;
    auto* location = new LocationViewController(kit::Coordinate{model->latitude, model->longitude});
    if (auto* nav = navigationController())
        nav->pushViewController(location, true);
}

void ChatViewController::exitGroup()
{
    if (auto* nav = navigationController()) {
        // The first pop drops whatever lies above this screen, without animation; the second then
        // removes the screen itself. On its own, the second would take away just the topmost page.
        nav->popToViewController(this, false);
        nav->popViewControllerAnimated(true);
    }
}

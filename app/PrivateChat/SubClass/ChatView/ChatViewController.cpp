#include "ChatViewController.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTReply.h"
#include "Common/KTSettingKeys.h"
#include "Common/KTUserAccountInterface.h"
#include "KTChatMemento.h"
#include "MessageToolbar/DXChatBarMoreView.h"
#include "PrivateChat/Common/Custom/XHMessageTextView.h"
#include "kit/core/Log.h"
#include "kit/core/NotificationCenter.h"
#include "kit/core/Settings.h"
#include "kit/core/Value.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Color.h"
#include "kit/ui/EditMenu.h"
#include "kit/ui/GestureRecognizer.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/Toast.h"

#include <QJsonObject>

namespace {

kit::ChatManager* chatManager()
{
    return kit::Messaging::sharedInstance().chatManager();
}

QColor chatBackground()
{
    return kit::Color::rgb(248, 248, 248);
}

}  // namespace

ChatViewController::ChatViewController(const QString& chatter, qint64 conversationType, QObject* parent)
    : KTViewController(parent), m_chatter(chatter), m_conversationType(conversationType)
{
    setUpConversation();
}

ChatViewController::ChatViewController(const QString& chatter, bool isGroup, QObject* parent)
    : ChatViewController(chatter, qint64(isGroup ? 1 : 0), parent)
{
}

void ChatViewController::setUpConversation()
{
    m_isPlayingAudio = false;
    const auto type =
        kit::MessageType(m_conversationType == 1 || m_conversationType == 2 ? m_conversationType : 0);
    m_conversation = chatManager()->conversationForChatter(m_chatter, type);
    if (m_conversation)
        m_conversation->markAllMessagesAsRead(true);
}

ChatViewController::~ChatViewController()
{
    if (m_tableView) {
        m_tableView->setDelegate(nullptr);
        m_tableView->setDataSource(nullptr);
    }
    if (m_chatToolBar)
        m_chatToolBar->setDelegate(nullptr);
    auto& device = EMCDDeviceManager::sharedInstance();
    if (device.delegate() == this) {
        device.stopPlaying();
        device.setDelegate(nullptr);
    }
    kit::NotificationCenter::defaultCenter().removeObserver(this);
    chatManager()->removeDelegate(this);
    if (auto* calls = kit::Messaging::sharedInstance().callManager())
        calls->removeDelegate(this);
    if (m_conversationType == 2 && !m_isKicked) {
        const QString room = m_chatter;
        chatManager()->asyncLeaveChatroom(room, [room](const kit::ChatroomPtr&, const kit::OptionalError&) {
            chatManager()->removeConversationByChatter(room, true, true);
        });
    }
    // Queued jobs still run; their results go nowhere once the queue is gone.
    m_messageQueue.reset();
    delete m_menuController;
}

QString ChatViewController::officialAccountUUID()
{
    return kit::Settings::value(KTSettingKeys::kKTOfficialUserID);
}

void ChatViewController::viewDidLoad()
{
    KTViewController::viewDidLoad();
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, kit::UIApplicationDidBecomeActiveNotification,
                       [this](const kit::Notification&) { reloadData(); });
    view()->setBackgroundColor(chatBackground());
    setEdgesForExtendedLayout(kit::RectEdgeNone);
    EMCDDeviceManager::sharedInstance().setDelegate(this);
    chatManager()->removeDelegate(this);
    chatManager()->addDelegate(this, kit::DelegateQueue::Main);
    if (auto* calls = kit::Messaging::sharedInstance().callManager()) {
        calls->removeDelegate(this);
        calls->addDelegate(this);
    }
    center.addObserver(this, QStringLiteral("RemoveAllMessages"),
                       [this](const kit::Notification& n) { removeAllMessages(&n); });
    center.addObserver(this, QStringLiteral("ExitGroup"), [this](const kit::Notification&) { exitGroup(); });
    center.addObserver(this, QStringLiteral("insertCallMessage"),
                       [this](const kit::Notification& n) { insertCallMessage(n); });
    center.addObserver(this, QStringLiteral("applicationDidEnterBackground"),
                       [this](const kit::Notification&) { applicationDidEnterBackground(); });
    m_messageQueue = std::make_unique<kit::SerialQueue>(QStringLiteral("chat messages"));

    m_isScrollToBottom = true;
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, [this] { back(); }));

    view()->addSubview(tableView());
    view()->addSubview(chatToolBar());
    chatToolBar()->show();
    if (auto* more = qobject_cast<DXChatBarMoreView*>(chatToolBar()->moreView()))
        more->setDelegate(this);

    auto* tap = new kit::TapGestureRecognizer(this);
    tap->setCancelsTouchesInView(false);
    tap->addTarget(this, &ChatViewController::keyBoardHidden);
    kit::addGestureRecognizer(view(), tap);

    loadMoreMessagesFrom(kNewestPage, kPageSize, false);

    center.addObserver(this, QStringLiteral("callOutWithChatter"),
                       [this](const kit::Notification& n) { handleCallNotification(n); });
    center.addObserver(this, QStringLiteral("callControllerClose"),
                       [this](const kit::Notification& n) { handleCallNotification(n); });
    if (m_conversationType == 2)
        joinChatroom(m_chatter);
}

kit::TableView* ChatViewController::tableView()
{
    if (!m_tableView) {
        const QRectF bounds = view()->bounds();
        m_tableView = new kit::TableView(
            QRectF(0, 0, bounds.width(), bounds.height() - DXMessageToolBar::defaultHeight()),
            kit::TableView::Plain);
        m_tableView->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
        m_tableView->setDelegate(this);
        m_tableView->setDataSource(this);
        m_tableView->setBackgroundColor(chatBackground());
        auto* footer = new kit::View;
        footer->setFrame(QRectF());
        m_tableView->setTableFooterView(footer);
        m_tableView->setSeparatorStyle(kit::TableView::SeparatorNone);
        auto* press = new kit::LongPressGestureRecognizer(this);
        press->setMinimumPressDuration(0.5);
        press->addTarget(this, &ChatViewController::handleLongPress);
        kit::addGestureRecognizer(m_tableView, press);

        // Pulling loads the page before the oldest message; the refresh ends at once.
        m_refreshView = new kit::RefreshHeader(
            [this] {
                if (!m_messages.isEmpty() && !m_olderPageQueued)
                    loadMoreMessagesFrom(m_messages.first()->timestamp(), kPageSize, true);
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

DXMessageToolBar* ChatViewController::chatToolBar()
{
    if (!m_chatToolBar) {
        const QRectF bounds = view()->bounds();
        const double height = DXMessageToolBar::defaultHeight();
        m_chatToolBar = new DXMessageToolBar(QRectF(0, bounds.height() - height, bounds.width(), height));
        m_chatToolBar->setAutoresizingMask(kit::View::FlexibleTopMargin | kit::View::FlexibleRightMargin);
        m_chatToolBar->setDelegate(this);
        auto* more = new DXChatBarMoreView(
            QRectF(0, DXMessageToolBar::kStripHeight, m_chatToolBar->frame().width(), 80),
            isChatGroup() ? 1 : 0);
        more->setBackgroundColor(kit::Color::rgb(240, 242, 247));
        more->setAutoresizingMask(kit::View::FlexibleTopMargin);
        m_chatToolBar->setMoreView(more);
    }
    return m_chatToolBar;
}

kit::ImagePicker* ChatViewController::imagePicker()
{
    if (!m_imagePicker) {
        m_imagePicker = new kit::ImagePicker(this);
        m_imagePicker->setModalPresentationStyle(kit::ModalPresentationOverFullScreen);
        m_imagePicker->setDelegate(this);
    }
    return m_imagePicker;
}

void ChatViewController::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    m_chatMessageMeme.clear();
    if (!m_chatter.isEmpty()) {
        const QString draft = KTChatMemento::draftForChatter(m_chatter);
        chatToolBar()->inputTextView()->setText(draft);
        m_chatMessageMeme = draft;
    }
    m_defriendStatus = 0;
    m_chatStatus = 1;
    if (!m_chatterUUID.isEmpty() && m_chatterUUID == officialAccountUUID())
        chatToolBar()->setHidden(true);  // the official account's chat is read-only
    else
        requestPeerStatus();
    if (m_isScrollToBottom)
        scrollViewToBottom(false);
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
            m_defriendStatus = kit::intValue(answer.value(QStringLiteral("isdefriend")));
            m_chatStatus = kit::intValue(answer.value(QStringLiteral("chat_status")));
            if (m_chatStatus == -2) {
                const QJsonObject punish = answer.value(QStringLiteral("punish")).toObject();
                reloadDataFailMsg(punish.value(QStringLiteral("msg")).toString());
            }
        },
        [this](const kit::HttpError&) { getKTAlertViewContentText(QStringLiteral("网络不太顺畅哦~ ")); },
        this);
}

void ChatViewController::viewWillDisappear(bool animated)
{
    KTViewController::viewWillDisappear(animated);
    if (!m_chatter.isEmpty()) {
        if (!m_chatMessageMeme.isEmpty())
            KTChatMemento::setDraft(m_chatMessageMeme, m_chatter);
        else
            KTChatMemento::removeDraft(m_chatter);
    }
    if (m_conversation)
        m_conversation->markAllMessagesAsRead(true);
    EMCDDeviceManager::sharedInstance().disableProximitySensor();
    setIsInvisible(true);
    tableView()->reloadData();
}

void ChatViewController::setIsInvisible(bool isInvisible)
{
    m_isInvisible = isInvisible;
    if (isInvisible)
        return;
    ackMessages(m_messages, false);
    if (m_conversation)
        m_conversation->markAllMessagesAsRead(true);
}

void ChatViewController::handleCallNotification(const kit::Notification& notification)
{
    // The call actions post a dictionary; the call screen's close posts none.
    setIsInvisible(!notification.userInfo.isEmpty());
}

void ChatViewController::back()
{
    if (m_conversation && !m_conversation->latestMessage())
        chatManager()->removeConversationByChatter(m_chatter, false, true);
    if (auto* nav = navigationController())
        nav->popViewControllerAnimated(true);
}

void ChatViewController::hideImagePicker()
{
    imagePicker()->dismissViewControllerAnimated(true);
    setIsInvisible(false);
}

void ChatViewController::getKTAlertViewContentText(const QString& text)
{
    keyBoardHidden();
    kit::Toast::show(view(), text);
}

void ChatViewController::keyBoardHidden()
{
    if (m_chatToolBar)
        m_chatToolBar->endEditing(true);
}

QUrl ChatViewController::convert2Mp4(const QUrl& movieURL)
{
    KT_LOG(QStringLiteral("no exporter for %1").arg(movieURL.fileName()));
    return {};
}

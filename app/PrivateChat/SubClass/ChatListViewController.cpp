#include "PrivateChat/SubClass/ChatListViewController.h"

#include "Common/KTApp.h"
#include "Common/KTChatMessgeExt.h"
#include "Common/KTListTables.h"
#include "Common/KTPushScreen.h"
#include "Common/KTSettingKeys.h"
#include "Common/KTStyle.h"
#include "Common/UIViewController+HUD.h"
#include "PrivateChat/Common/Custom/EMSearchOwner.h"
#include "PrivateChat/Common/KTChatLoginName.h"
#include "PrivateChat/CoreData/UserProfileManager.h"
#include "PrivateChat/SubClass/ChatView/KTChatMemento.h"
#include "PrivateChat/SubClass/KTChatListCell.h"
#include "PrivateChat/SubClass/KTChatListRows.h"
#include "PrivateChat/SubClass/KTOfficialMessage.h"
#include "kit/core/Clock.h"
#include "kit/core/Localization.h"
#include "kit/core/Log.h"
#include "kit/core/Settings.h"
#include "kit/messaging/Messaging.h"
#include "kit/ui/Color.h"
#include "kit/ui/Font.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/RefreshHeader.h"
#include "kit/ui/Screen.h"

namespace {

const QString kChatListCell = QStringLiteral("chatListCell");
const QString kSearchResultCell = QStringLiteral("ChatListCell");
// How often the list on screen looks for a change it was not told of.
constexpr double kLookSeconds = 1;

using KTApp::chatManager;

// The peer's side of what the conversation sends, as the row shows him.
QJsonObject messageExtOf(const KTChatListModel& row)
{
    return KTChatMessgeExt().messageWithMessageExtNickname(row.nickName(), row.imagePath(),
                                                           row.followStatus(), 0, row.buddyUUID(), 0);
}

}  // namespace

ChatListViewController::ChatListViewController(QObject* parent)
    : KTViewController(parent),
      m_search(std::make_unique<EMSearchOwner>([this] { return EMSearchOwner::variants(m_dataSource); },
                                               EMSearchOwner::showNameOf<KTChatListModel>()))
{
    connect(&UserProfileManager::sharedInstance(), &UserProfileManager::profilesChanged, this,
            &ChatListViewController::peopleRenamed);
}

ChatListViewController::~ChatListViewController()
{
    if (m_looks)
        m_looks->invalidate();
    delete m_searchBar.data();
    unregisterNotifications();
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
}

kit::TableView* ChatListViewController::tableView()
{
    if (!m_tableView) {
        const QRectF screen = kit::Screen::mainScreen().bounds();
        auto* table =
            new kit::TableView(QRectF(0, 0, screen.width(), screen.height() - 49), kit::TableView::Plain);
        table->setObjectName(QStringLiteral("chatListTable"));
        table->setBackgroundColor(kit::Color::whiteColor());
        table->setAutoresizingMask(kit::View::FlexibleHeight);
        table->setScrollsToTop(true);
        table->setTableFooterView(new kit::View(QRectF()));
        table->setSeparatorStyle(kit::TableView::SeparatorNone);
        table->registerClass(
            [](const QString& id) { return new KTChatListCell(kit::TableViewCell::StyleDefault, id); },
            kChatListCell);
        table->setDataSource(this);
        table->setDelegate(this);
        kit::RefreshHeader* header = KTListTables::animatedHeader(this, [this] { refreshDataSource(); });
        table->setRefreshHeader(header);
        m_tableView = table;
        header->beginRefreshing();
    }
    return m_tableView;
}

kit::Label* ChatListViewController::noDataLabel()
{
    if (!m_noDataLabel) {
        const QRectF screen = kit::Screen::mainScreen().bounds();
        m_noDataLabel = new kit::Label(QRectF(0, 0, screen.width(), screen.height() - 64));
        m_noDataLabel->setObjectName(QStringLiteral("noDataLabel"));
        m_noDataLabel->setTextAlignment(kit::TextAlignment::Center);
        m_noDataLabel->setText(QStringLiteral("当前没有消息记录!"));
        m_noDataLabel->setTextColor(KTStyle::detailGrey());
    }
    return m_noDataLabel;
}

kit::View* ChatListViewController::networkStateView()
{
    if (!m_networkStateView) {
        const double width = tableView()->frame().width();
        auto* header = new kit::View(QRectF(0, 0, width, 44));
        header->setObjectName(QStringLiteral("networkStateView"));
        header->setBackgroundColor(KTStyle::networkWarningPink());
        auto* image = new kit::ImageView(QRectF(10, (44 - 20) / 2.0, 20, 20), header);
        image->setImage(kit::Image::named(QStringLiteral("messagesendfailure")));
        const double left = 10 + 20 + 5;
        auto* label = new kit::Label(QRectF(left, 0, width - left - 15, 44), header);
        label->setFont(KTStyle::chatListNoticeFont());
        label->setTextColor(kit::Color::gray());
        label->setBackgroundColor(kit::Color::clear());
        label->setText(
            kit::localized(QStringLiteral("network.disconnection"), QStringLiteral("网络连接已断开")));
        m_networkStateView = header;
    }
    return m_networkStateView;
}

void ChatListViewController::viewDidLoad()
{
    KTViewController::viewDidLoad();
    tableView();
    if (kit::ChatManager* manager = chatManager())
        manager->loadAllConversationsFromDatabase(false);
    KTChatListRows::removeEmptyConversationsFromDB();
    view()->addSubview(tableView());
    view()->addSubview(noDataLabel());
    networkStateView();
    searchController();
}

EMSearchBar* ChatListViewController::searchBar()
{
    if (!m_searchBar)
        m_searchBar = EMSearchOwner::makeSearchBar(QRectF(0, 0, view()->frame().width(), 44));
    return m_searchBar;
}

EMSearchDisplayController* ChatListViewController::searchController()
{
    if (!m_searchController) {
        m_searchController = m_search->makeDisplay(searchBar(), this);
        QPointer<ChatListViewController> self(this);
        m_searchController->setCellForRowAtIndexPathCompletion(
            [self](kit::TableView* table, const kit::IndexPath& indexPath) -> kit::TableViewCell* {
                return self ? self->searchResultCell(table, indexPath) : nullptr;
            });
        m_searchController->setHeightForRowAtIndexPathCompletion(
            [](kit::TableView* table, const kit::IndexPath& indexPath) {
                return KTChatListCell::tableView_heightForRowAtIndexPath(table, indexPath);
            });
        m_searchController->setDidSelectRowAtIndexPathCompletion(
            [self](kit::TableView* table, const kit::IndexPath& indexPath) {
                if (!self)
                    return;
                table->deselectRowAtIndexPath(indexPath, true);
                self->searchBar()->resignFirstResponder();
                const QVariant result = self->m_searchController->resultsSource().value(indexPath.row);
                // Results open as conversations, the official account's too.
                if (const auto model = result.value<KTChatListModelPtr>())
                    self->openChat(model);
            });
    }
    return m_searchController;
}

kit::TableViewCell* ChatListViewController::searchResultCell(kit::TableView* table,
                                                             const kit::IndexPath& indexPath)
{
    auto* cell = qobject_cast<KTChatListCell*>(table->dequeueReusableCell(kSearchResultCell));
    if (!cell)
        cell = new KTChatListCell(kit::TableViewCell::StyleDefault, kSearchResultCell);
    cell->setDataForCell(
        m_searchController->resultsSource().value(indexPath.row).value<KTChatListModelPtr>());
    cell->contentView()->setBackgroundColor(indexPath.row % 2 == 1 ? KTStyle::alternateRowGrey()
                                                                   : kit::Color::whiteColor());
    return cell;
}

void ChatListViewController::viewWillAppear(bool animated)
{
    KTViewController::viewWillAppear(animated);
    refreshDataSource();
    registerNotifications();
    // The library tells this process's changes; another process's (a second instance of
    // the app on the same store) show at the next look.
    if (!m_looks || !m_looks->isValid())
        m_looks = kit::Timer::scheduled(
            kLookSeconds, true, [this] { lookForChanges(); }, this);
}

void ChatListViewController::viewWillDisappear(bool animated)
{
    KTViewController::viewWillDisappear(animated);
    unregisterNotifications();
    if (m_looks)
        m_looks->invalidate();
    m_looks.reset();
}

void ChatListViewController::lookForChanges()
{
    if (std::optional<kit::ConversationChanges> changes = KTChatListRows::listChanges(m_rowCache))
        refreshWith(std::move(changes));
}

void ChatListViewController::viewDidDisappear(bool animated)
{
    KTViewController::viewDidDisappear(animated);
    setStatusBarNetworkActivity(false);
    if (m_tableView && m_tableView->refreshHeader())
        m_tableView->refreshHeader()->endRefreshing();
}

void ChatListViewController::refreshDataSource()
{
    refreshWith(std::nullopt);
}

void ChatListViewController::refreshWith(std::optional<kit::ConversationChanges> changes)
{
    // The rows are the cache's own list: let go of it first, so that the cache changes the
    // rows that changed in place instead of copying the whole list.
    m_dataSource = {};
    m_dataSource = loadDataSource(std::move(changes));
    showNoData();
    UIViewControllerHUD::hideHud(this);
    if (m_tableView)
        m_tableView->reloadData();
}

QList<KTChatListModelPtr> ChatListViewController::loadDataSource(
    std::optional<kit::ConversationChanges> changes)
{
    KTChatListRows::Rows rows =
        KTChatListRows::loadRows(KTChatMemento::drafts(), &m_rowCache, std::move(changes));
    setChatTabBadgeValue(KTChatListRows::badgeText(rows.unreadTotal));
    setStatusBarNetworkActivity(false);
    if (m_tableView && m_tableView->refreshHeader())
        m_tableView->refreshHeader()->endRefreshing();
    return rows.rows;
}

void ChatListViewController::showNoData()
{
    if (isViewLoaded())
        noDataLabel()->setHidden(!m_dataSource.isEmpty());
}

void ChatListViewController::networkChanged(int connectionState)
{
    tableView()->setTableHeaderView(
        connectionState == int(kit::ConnectionState::Disconnected) ? networkStateView() : nullptr);
}

void ChatListViewController::isConnect(bool connected)
{
    tableView()->setTableHeaderView(connected ? nullptr : networkStateView());
}

QString ChatListViewController::avatarWithChatter(const QString& chatter)
{
    return chatter.isNull() ? QString() : m_avatarImage;
}

QString ChatListViewController::nickNameWithChatter(const QString& chatter)
{
    return chatter.isNull() ? QString() : m_nickName;
}

int ChatListViewController::followStatusWithChatter(const QString&)
{
    return 0;
}

void ChatListViewController::didUnreadMessagesCountChanged()
{
    refreshDataSource();
}

void ChatListViewController::didUpdateGroupList(const QList<kit::GroupPtr>&, const kit::OptionalError&)
{
    refreshDataSource();
}

void ChatListViewController::willReceiveOfflineMessages()
{
    KT_LOG(kit::localized(QStringLiteral("message.beginReceiveOffine"), QStringLiteral("开始接收离线消息")));
}

void ChatListViewController::didReceiveOfflineMessages(const QList<kit::MessagePtr>&)
{
    refreshDataSource();
}

void ChatListViewController::didFinishedReceiveOfflineMessages(const QList<kit::MessagePtr>&)
{
    KT_LOG(kit::localized(QStringLiteral("message.endReceiveOffine"), QStringLiteral("离线消息接收完成")));
}

int ChatListViewController::numberOfRowsInSection(kit::TableView*, int)
{
    return int(m_dataSource.size());
}

kit::TableViewCell* ChatListViewController::cellForRowAtIndexPath(kit::TableView* table,
                                                                  const kit::IndexPath& indexPath)
{
    auto* cell = qobject_cast<KTChatListCell*>(table->dequeueReusableCell(kChatListCell));
    if (!cell)
        cell = new KTChatListCell(kit::TableViewCell::StyleDefault, kChatListCell);
    cell->setDataForCell(m_dataSource.value(indexPath.row));
    return cell;
}

double ChatListViewController::heightForRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    return KTChatListCell::tableView_heightForRowAtIndexPath(table, indexPath);
}

void ChatListViewController::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    table->deselectRowAtIndexPath(indexPath, true);
    const KTChatListModelPtr model = m_dataSource.value(indexPath.row);
    if (!model)
        return;
    if (model->buddyUUID() == kit::Settings::value(KTSettingKeys::kKTOfficialUserID)) {
        push(new KTOfficialMessage(model->imcloudid(), int(model->conversationType())));
        return;
    }
    openChat(model);
}

void ChatListViewController::openChat(const KTChatListModelPtr& model)
{
    auto* screen = new ChatViewController(model->imcloudid(), kit::MessageType(model->conversationType()));
    screen->setMessageExt(messageExtOf(*model));
    m_nickName = model->nickName();
    m_avatarImage = model->imagePath();
    screen->setDelelgate(this);
    screen->setChatterUUID(model->buddyUUID());
    screen->setTitle(model->nickName());
    m_openChat = screen;
    push(screen);
}

void ChatListViewController::peopleRenamed()
{
    if (!isViewLoaded())
        return;
    refreshDataSource();
    // A conversation titled otherwise (a group's subject) keeps its title.
    if (!m_openChat || m_openChat->title() != m_nickName)
        return;
    for (const KTChatListModelPtr& row : std::as_const(m_dataSource)) {
        if (row->imcloudid() != m_openChat->chatter())
            continue;
        if (row->nickName() == m_nickName && row->imagePath() == m_avatarImage)
            return;
        m_nickName = row->nickName();
        m_avatarImage = row->imagePath();
        m_openChat->setTitle(m_nickName);
        m_openChat->setMessageExt(messageExtOf(*row));
        return;
    }
}

void ChatListViewController::push(kit::ViewController* screen)
{
    screen->setHidesBottomBarWhenPushed(true);
    KTPushScreen(this, screen);
}

void ChatListViewController::commitEditingStyle(kit::TableView* table, kit::TableViewCell::EditingStyle style,
                                                const kit::IndexPath& indexPath)
{
    const KTChatListModelPtr model = m_dataSource.value(indexPath.row);
    if (style != kit::TableViewCell::EditingStyleDelete || !model)
        return;
    kit::ChatManager* manager = chatManager();
    // A log-in record without a user name keeps the conversation, and the row with it.
    const auto info = manager ? manager->loginInfo() : std::nullopt;
    const bool hasUsername = !info || info->contains(QStringLiteral("username"));
    if (manager && hasUsername) {
        manager->removeConversationByChatter(model->imcloudid(), true, true);
        m_dataSource.removeAt(indexPath.row);
        table->beginUpdates();
        table->deleteRowsAtIndexPaths({indexPath}, kit::TableView::RowAnimationFade);
        table->endUpdates();
        // The badge never counts a conversation that is gone.
        qint64 total = 0;
        for (const KTChatListModelPtr& row : m_dataSource)
            total += row->unreadCount();
        setChatTabBadgeValue(KTChatListRows::badgeText(total));
    }
    showNoData();
    table->reloadData();
}

#include "MessageBoard/KTNewMessage.h"

#include "Common/KTAlertView.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTReply.h"
#include "Common/KTStyle.h"
#include "MessageBoard/KTNewMessageCell.h"
#include "MessageBoard/KTUserComment.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/NavigationItem.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Toast.h"

namespace {

const QString kCell = QStringLiteral("messageCell");
const QString kLoading = QStringLiteral("评论正在加载...");
const QString kMore = QStringLiteral("查看更多评论");
const QString kNoMore = QStringLiteral("没有更多评论了");
const QString kNoNetwork = QStringLiteral("网络不给力,请设置网络！");

double W()
{
    return kit::Screen::mainScreen().bounds().width();
}

double H()
{
    return kit::Screen::mainScreen().bounds().height();
}

}  // namespace

KTNewMessage::KTNewMessage(QObject* parent) : KTViewController(parent) {}

KTNewMessage::~KTNewMessage()
{
    if (m_messageTable) {
        m_messageTable->setDelegate(nullptr);
        m_messageTable->setDataSource(nullptr);
    }
    // Views made for an early answer but never put into the screen's view have no parent.
    for (QWidget* view : std::initializer_list<QWidget*>{m_tableFootButton, m_emptyShowInfo, m_viewBg})
        if (view && !view->parentWidget())
            delete view;
}

void KTNewMessage::setMaxPageSize(const QString& size)
{
    m_maxPageSize = size;
    m_isClickMoreComment = false;
    getDataWithPageSize(size,
                        size == QLatin1String(kKTNewMessageMax) ? QStringLiteral("0") : QStringLiteral("1"));
}

void KTNewMessage::viewDidLoad()
{
    KTViewController::viewDidLoad();
    setNavigationBar();
    initSubViews();
}

void KTNewMessage::setNavigationBar()
{
    setTitle(QStringLiteral("评论信息"));
    navigationItem()->setLeftBarButtonItem(
        new kit::BarButtonItem(kit::Image::named(QStringLiteral("LeftNavigationBar")),
                               kit::BarButtonItem::StylePlain, this, &KTNewMessage::onClickLeftButtonItem));
}

void KTNewMessage::initSubViews()
{
    view()->addSubview(viewBg());
}

kit::ScrollView* KTNewMessage::viewBg()
{
    if (!m_viewBg) {
        m_viewBg = new kit::ScrollView(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight));
        m_viewBg->setBackgroundColor(kit::Color::whiteColor());
        m_viewBg->setObjectName(QStringLiteral("viewBg"));
        m_viewBg->addSubview(messageTable());
        m_viewBg->addSubview(emptyShowInfo());
    }
    return m_viewBg;
}

kit::TableView* KTNewMessage::messageTable()
{
    if (!m_messageTable) {
        auto* table =
            new kit::TableView(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight), kit::TableView::Plain);
        table->setBackgroundColor(kit::Color::clear());
        table->setSeparatorStyle(kit::TableView::SeparatorNone);
        table->setObjectName(QStringLiteral("messageTable"));
        table->setDataSource(this);
        table->setDelegate(this);
        m_messageTable = table;
        table->setTableFooterView(tableFootButton());
    }
    return m_messageTable;
}

kit::Label* KTNewMessage::emptyShowInfo()
{
    if (!m_emptyShowInfo) {
        m_emptyShowInfo = new kit::Label(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight));
        m_emptyShowInfo->setBackgroundColor(kit::Color::whiteColor());
        m_emptyShowInfo->setFont(KTStyle::secondaryFont());
        m_emptyShowInfo->setTextAlignment(kit::TextAlignment::Center);
        m_emptyShowInfo->setTextColor(kit::Color::darkGray());
        m_emptyShowInfo->setText(kNoNetwork);
        m_emptyShowInfo->setHidden(true);
        m_emptyShowInfo->setObjectName(QStringLiteral("emptyShowInfo"));
    }
    return m_emptyShowInfo;
}

kit::Button* KTNewMessage::tableFootButton()
{
    if (!m_tableFootButton) {
        m_tableFootButton = new kit::Button(QRectF(0, 0, W(), 40));
        m_tableFootButton->titleLabel()->setFont(KTStyle::secondaryFont());
        m_tableFootButton->setTitle(kMore);
        m_tableFootButton->setTitleColor(kit::Color::darkGray());
        m_tableFootButton->setObjectName(QStringLiteral("tableFootButton"));
        m_tableFootButton->addTarget(this, &KTNewMessage::onClickMoreComment, kit::ControlEventTouchUpInside);
    }
    return m_tableFootButton;
}

// ---------------------------------------------------------------------------------------
// Loading

void KTNewMessage::getDataWithPageSize(const QString& pageSize, const QString& onlyNew)
{
    setStatusBarNetworkActivity(true);
    tableFootButton()->setTitle(kLoading);
    emptyShowInfo()->setHidden(true);
    KTHotMessageInterface::shareInterface().getNewCommentListWithPageSize(
        pageSize, onlyNew, [this](const QJsonValue& reply) { answered(reply); },
        [this](const kit::HttpError& error) {
            KT_LOG(QStringLiteral("getCommentList failed: ") + error.message);
            failed();
        },
        this);
}

void KTNewMessage::answered(const QJsonValue& reply)
{
    KT_LOG(QStringLiteral("getNewCommentListWithPageSize = ") + kit::describe(reply));
    setStatusBarNetworkActivity(false);
    const KTReply read = KTReply::status(reply);
    // An answer that is no dictionary says nothing: the footer keeps its loading title.
    if (!read.isDictionary())
        return;
    if (!read.isSuccess()) {
        tableFootButton()->setTitle(kNoMore);
        auto* notice = new KTAlertView(viewBg()->bounds(), read.message(), 0);
        notice->show(viewBg(), [] {});
        return;
    }
    const bool all = m_isClickMoreComment || m_maxPageSize == QLatin1String(kKTNewMessageMax);
    tableFootButton()->setTitle(all ? kNoMore : kMore);
    m_messageArray.clear();
    const QJsonValue objlist = read.payload();
    for (const QJsonValue& element : objlist.toArray())
        if (element.isObject())
            m_messageArray.append(KTNewMessageItem::detailModelWithDict(element));
    messageTable()->reloadData();
}

void KTNewMessage::failed()
{
    setStatusBarNetworkActivity(false);
    // The notice covers the rows and the footer; only the back item is left.
    emptyShowInfo()->setHidden(false);
    tableFootButton()->setTitle(kNoNetwork);
    kit::Toast::show(viewBg(), QStringLiteral("网络不太顺畅哦~"));
}

void KTNewMessage::onClickMoreComment(kit::Button* sender)
{
    if (!sender || sender->titleForState(kit::ControlStateNormal) != kMore)
        return;
    m_isClickMoreComment = true;
    getDataWithPageSize(QString::fromLatin1(kKTNewMessageMax), QStringLiteral(""));
}

void KTNewMessage::onClickLeftButtonItem()
{
    // The block may outlive this screen once it is popped.
    const std::function<void()> block = m_dismissBlock;
    if (kit::NavigationController* nav = navigationController())
        nav->popViewControllerAnimated(true);
    if (block)
        block();
}

// ---------------------------------------------------------------------------------------
// The table

int KTNewMessage::numberOfRowsInSection(kit::TableView*, int)
{
    return int(m_messageArray.size());
}

kit::TableViewCell* KTNewMessage::cellForRowAtIndexPath(kit::TableView* tableView,
                                                        const kit::IndexPath& indexPath)
{
    auto* cell = qobject_cast<KTNewMessageCell*>(tableView->dequeueReusableCell(kCell));
    if (!cell)
        cell = new KTNewMessageCell(kit::TableViewCell::StyleDefault, kCell);
    if (indexPath.row >= 0 && indexPath.row < m_messageArray.size())
        cell->setMessageItem(m_messageArray.at(indexPath.row));
    return cell;
}

double KTNewMessage::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= m_messageArray.size())
        return 0;
    return KTNewMessageCell::rowHeight(*m_messageArray.at(indexPath.row));
}

void KTNewMessage::didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= m_messageArray.size())
        return;
    const KTNewMessageItemPtr item = m_messageArray.at(indexPath.row);
    auto* page = new KTUserComment;
    page->setPostID(item->postID());
    page->setCommentUserId(item->userId());
    page->setToNickname(item->nickName());
    page->setDismissBlock([](bool) {});
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(page, true);
    else
        kit::releaseController(page);
}

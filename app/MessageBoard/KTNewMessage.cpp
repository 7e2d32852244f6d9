/*
 * Shows a list of comments that arrives in one answer and is replaced as a whole. Setting the page
 * size or tapping the footer leads to getDataWithPageSize(), which stores the two request
 * parameters and reloads the paged list. The list calls back send(), which reads those parameters
 * and returns the reply to the list; then answered(), the refusal callback or failed() sets the
 * footer. The footer's title doubles as state, since a tap counts only while it offers more
 * comments. Views are built on first use, so a request may start before viewDidLoad().
 */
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
#include "kit/ui/ScrollView.h"
#include "kit/ui/Toast.h"

namespace {

const QString kNewMessageCell = QStringLiteral("messageCell");
const QString kLoading = QStringLiteral("评论正在加载...");
const QString kMore = QStringLiteral("查看更多评论");
const QString kNoMore = QStringLiteral("没有更多评论了");
const QString kNoNetwork = QStringLiteral("网络不给力,请设置网络！");

using KTStyle::H;
using KTStyle::W;

}  // namespace

KTNewMessage::KTNewMessage(QObject* parent) : KTViewController(parent)
{
    // One answer holds every comment asked for: it is always the whole list.
    m_list.setListKey(QString());
    m_list.setListMayBeMissing(true);
    // Whatever arrives ends the list, so there is no second page to ask for. More comments come
    // from a fresh reload with a larger page size instead.
    m_list.setEndRule([](int, const KTReply&) { return true; });
    m_list.setSender([this](const auto&, const auto& answer) { send(answer); });
    m_list.setRecordReader(
        [](const QJsonValue& element) { return KTNewMessageItem::detailModelWithDict(element); });
    m_list.setHeightRule([](const KTNewMessageItemPtr& item) { return KTNewMessageCell::rowHeight(*item); });
    // Switches off the indicator that getDataWithPageSize() switched on.
    m_list.setOnSettled([] { setStatusBarNetworkActivity(false); });
    // The title set on a refusal is not the one that onClickMoreComment() accepts, so the footer
    // stops reacting to taps until another load changes it.
    m_list.setOnRefused([this](const KTReply& answer) {
        tableFootButton()->setTitle(kNoMore);
        auto* notice = new KTAlertView(viewBg()->bounds(), answer.message(), 0);
        notice->show(viewBg(), [] {});
    });
    m_list.setOnFailed([this](const kit::HttpError&) { failed(); });
    connect(&m_list, &KTPagedListCore::rowsChanged, this, &KTNewMessage::answered);
}

KTNewMessage::~KTNewMessage()
{
    // The table is held by a QPointer and may still exist at this point. It has this screen as
    // delegate and data source, so both are cleared before the screen goes.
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
    // Cleared before the request, so that answered() judges this load by its page size and not by
    // an earlier tap on the footer.
    m_isClickMoreComment = false;
    // The full size goes with "0" and any other size with "1": a size of "5" asks for five
    // comments with the only-new value "1".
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
    // One call builds the whole tree: the scroll view asks for the table, and the table asks for
    // its footer button.
    if (!m_viewBg) {
        m_viewBg = new kit::ScrollView(QRectF(0, 0, W(), H() - KTStyle::kTopBarsHeight));
        m_viewBg->setBackgroundColor(kit::Color::whiteColor());
        m_viewBg->setObjectName(QStringLiteral("viewBg"));
        m_viewBg->addSubview(messageTable());
        // Added after the table so that it lies on top and hides the rows when failed() shows it.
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
        m_list.attach(table);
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
    // Besides informing the user, this title blocks a second request, because onClickMoreComment()
    // ignores the footer while it is shown.
    tableFootButton()->setTitle(kLoading);
    emptyShowInfo()->setHidden(true);
    // Both values must be stored before reload(): send() takes them from these fields, as the list
    // passes it only the answer object.
    m_pageSize = pageSize;
    m_onlyNew = onlyNew;
    m_list.reload();
}

void KTNewMessage::send(const KTPagedListCore::Answer& answer)
{
    // The callbacks copy the answer object, because the reference passed in need not last until
    // the reply comes.
    KTHotMessageInterface::shareInterface().getNewCommentListWithPageSize(
        m_pageSize, m_onlyNew,
        [answer](const QJsonValue& reply) {
            KT_LOG_PRIVATE(QStringLiteral("getNewCommentListWithPageSize = ") + kit::describe(reply));
            answer.reply(reply);
        },
        [answer](const kit::HttpError& error) {
            KT_LOG(QStringLiteral("getCommentList failed: ") + error.message);
            answer.failed(error);
        },
        this);
}

// An answer that is no dictionary says nothing: the footer keeps its loading title.
void KTNewMessage::answered()
{
    // An early answer makes the table, as every view is made on first use.
    if (!m_messageTable)
        messageTable()->reloadData();
    // Nothing is left to offer after a tap on the footer or when the screen was opened with the
    // full size. Opened with "5", the first answer gives the title for more; after the tap the
    // flag is set and the next answer gives the closing title.
    const bool all = m_isClickMoreComment || m_maxPageSize == QLatin1String(kKTNewMessageMax);
    tableFootButton()->setTitle(all ? kNoMore : kMore);
}

void KTNewMessage::failed()
{
    // The notice covers the rows and the footer; only the back item is left.
    emptyShowInfo()->setHidden(false);
    // This title also fails the test in onClickMoreComment(), so the footer cannot start a retry.
    tableFootButton()->setTitle(kNoNetwork);
    kit::Toast::show(viewBg(), QStringLiteral("网络不太顺畅哦~"));
}

void KTNewMessage::onClickMoreComment(kit::Button* sender)
{
    // Compares the visible title, so taps during a load, after the full list, after a refusal or
    // after a failure are dropped. Changing how kMore is shown on the button would disable the
    // footer.
    if (!sender || sender->titleForState(kit::ControlStateNormal) != kMore)
        return;
    // Set before the request because answered() reads it to choose the footer's title.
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
    return m_list.count();
}

kit::TableViewCell* KTNewMessage::cellForRowAtIndexPath(kit::TableView* tableView,
                                                        const kit::IndexPath& indexPath)
{
    // The cast yields null both when no cell waits for reuse and when the waiting one has another
    // type; either way a new cell is made.
    auto* cell = qobject_cast<KTNewMessageCell*>(tableView->dequeueReusableCell(kNewMessageCell));
    if (!cell)
        cell = new KTNewMessageCell(kit::TableViewCell::StyleDefault, kNewMessageCell);
    // A row outside the list still returns a cell, since the table needs one, but binds nothing to
    // it.
    if (m_list.contains(indexPath.row))
        cell->setMessageItem(m_list.rows().at(indexPath.row));
    return cell;
}

double KTNewMessage::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath& indexPath)
{
    // The height comes from the rule set in the constructor, KTNewMessageCell::rowHeight(), which
    // must agree with the cell's own layout.
    return m_list.rowHeight(indexPath.row);
}

void KTNewMessage::didSelectRowAtIndexPath(kit::TableView* tableView, const kit::IndexPath& indexPath)
{
    tableView->deselectRowAtIndexPath(indexPath, true);
    if (!m_list.contains(indexPath.row))
        return;
    const KTNewMessageItemPtr item = m_list.rows().at(indexPath.row);
    auto* page = new KTUserComment;
    page->setPostID(item->postID());
    page->setCommentUserId(item->userId());
    page->setToNickname(item->nickName());
    page->setDismissBlock([](bool) {});
    // Pushing hands the page to the navigation controller. Without one nobody takes it over, so it
    // is released here.
    if (kit::NavigationController* nav = navigationController())
        nav->pushViewController(page, true);
    else
        kit::releaseController(page);
}

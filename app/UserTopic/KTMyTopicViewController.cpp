/*
 * Shows the followed topics as a paged list under a header label with their count. The constructor
 * wires the paging core: send() makes the request, its callbacks hand the reply or error back to
 * m_list, and the handlers set there update the rows, the count and the empty state. Refused
 * answers go to refused() and failed requests to failed(), which correct the count themselves. The
 * table methods read the rows straight from m_list, and a tapped row opens that topic's page.
 */
#include "UserTopic/KTMyTopicViewController.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTNavigator.h"
#include "Common/KTScreenFeedback.h"
#include "Common/KTStyle.h"
#include "UserTopic/KTTopicListCell.h"
#include "kit/core/Clock.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/ui/Application.h"
#include "kit/ui/Color.h"
#include "kit/ui/Label.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/Window.h"

namespace {

using KTStyle::W;

using KTStyle::s;

// The number goes in as the text it came as, so "12" gives "共12个话题".
QString countText(const QString& topicnum)
{
    return QStringLiteral("共") + topicnum + QStringLiteral("个话题");
}

}  // namespace

KTMyTopicViewController::KTMyTopicViewController(QObject* parent)
    : KTListScreenOf({QStringLiteral("我的话题"), QStringLiteral("暂无关注话题!"), kit::Color::gray()},
                     parent)
{
    m_list.setListKey(QString());
    // An empty page only ends the list: the topics listed stay.
    m_list.setEmptyPageKeepsRows(true);
    m_list.setRefusalEndsList(true);
    m_list.setSender([this](const auto& request, const auto& answer) { send(request, answer); });
    m_list.setRecordReader(
        [](const QJsonValue& topic) { return KTTopicListItem::detailModelWithDict(topic); });
    // Besides deciding the end, this rule keeps the reply's topicnum for the rowsChanged handler
    // to show. With ten topics a page, 7 received end the list and 10 do not; when the last page
    // is exactly full, one more request brings an empty page, which ends the list without clearing
    // it.
    m_list.setEndRule([this](int received, const KTReply& answer) {
        m_topicnum = kit::describe(answer.value(QStringLiteral("topicnum")));
        return received < m_list.pageSize();
    });
    m_list.setOnSettled([this] {
        setStatusBarNetworkActivity(false);
        emptyStateFollowsAnswer();
    });
    // Only a first page rewrites the count, so the label stays as it is while further pages are
    // appended.
    connect(&m_list, &KTPagedListCore::rowsChanged, this, [this] {
        if (m_list.answeredRequest().isFirstPage())
            myAttentionHeaderLabel()->setText(countText(m_topicnum));
    });
    m_list.setOnRefused([this](const KTReply& answer) { refused(answer); });
    m_list.setOnFailed([this](const kit::HttpError&) { failed(); });
}

// --- views ------------------------------------------------------------------------------

kit::View* KTMyTopicViewController::myAttentionHeaderBG()
{
    // The pointer is a QPointer, so it turns null if the view is destroyed, and the next call
    // builds a new one.
    if (!m_myAttentionHeaderBG) {
        m_myAttentionHeaderBG = new kit::View(QRectF(0, 0, W(), 30 * s()));
        m_myAttentionHeaderBG->setBackgroundColor(kit::Color::groupTableViewBackground());
    }
    return m_myAttentionHeaderBG;
}

kit::Label* KTMyTopicViewController::myAttentionHeaderLabel()
{
    if (!m_myAttentionHeaderLabel) {
        // The label starts 10 in and is 10 narrower than the screen, so it ends at the right edge:
        // at a width of 320, 10 + 310.
        m_myAttentionHeaderLabel = new kit::Label(QRectF(10, 0, W() - 10, 30 * s()));
        m_myAttentionHeaderLabel->setBackgroundColor(kit::Color::clear());
        m_myAttentionHeaderLabel->setTextAlignment(kit::TextAlignment::Left);
        m_myAttentionHeaderLabel->setTextColor(kit::Color::darkGray());
        m_myAttentionHeaderLabel->setFont(KTStyle::secondaryFont());
    }
    return m_myAttentionHeaderLabel;
}

void KTMyTopicViewController::tableBuilt(kit::TableView* table)
{
    myAttentionHeaderBG()->addSubview(myAttentionHeaderLabel());
    // As the table's header view, the count scrolls away with the rows instead of staying fixed
    // above them.
    table->setTableHeaderView(myAttentionHeaderBG());
}

// --- paging -----------------------------------------------------------------------------

void KTMyTopicViewController::send(const KTPagedListCore::Request& request,
                                   const KTPagedListCore::Answer& answer)
{
    setStatusBarNetworkActivity(true);
    // Both callbacks hold their own copy of answer, because they run after this method has
    // returned.
    KTHotMessageInterface::shareInterface().getRecommendedTopicWithUserid(
        KTAccessNetInfo::shareKTAccessNetInfo().uuid(), QStringLiteral("3"), QString(""),
        QString::number(request.page),
        [answer](const QJsonValue& reply) {
            KT_LOG(QStringLiteral("getMyAttentioDataWithPage ->") + kit::describe(reply));
            answer.reply(reply);
        },
        [answer](const kit::HttpError& error) {
            setStatusBarNetworkActivity(false);
            answer.failed(error);
        },
        this);
}

void KTMyTopicViewController::refused(const KTReply& answer)
{
    const bool firstPage = m_list.answeredRequest().isFirstPage();
    const bool tokenGone = answer.hasCode(-2);
    const bool noneFollowed = answer.hasCode(402);
    // A new log-in still follows when the user has left before the notice went.
    if (tokenGone) {
        // The tab controller is fetched now, while this screen can still reach it. The timer hangs
        // on the application and holds only a guarded pointer to the tabs, so it does not depend
        // on this screen living another 1.5 seconds.
        QPointer<kit::TabBarController> tabs(tabBarController());
        kit::after(&kit::Application::sharedApplication(), 1.5, [tabs] { loginAgainFrom(tabs); });
    }
    // The notice's closure runs later, when the screen may already be gone, hence the guarded
    // pointer. The request's facts are read beforehand, since m_list may have moved on by then.
    QPointer<KTMyTopicViewController> self(this);
    KTScreenFeedback::showNotice(
        pageView(), pageView()->bounds(), answer.message(), 0, [self, firstPage, noneFollowed] {
            if (!self)
                return;
            if (firstPage)
                self->myAttentionHeaderLabel()->setText(countText(QStringLiteral("0")));
            // Code 402 empties the list only on the first page; on a later page the topics already
            // listed are still valid and stay.
            if (noneFollowed && firstPage) {
                self->m_list.rows().clear();
                self->setEmptyState(true);
            }
            // The reload must follow the clearing, or the table would go on showing rows that
            // m_list no longer has.
            self->listTable()->reloadData();
        });
}

void KTMyTopicViewController::failed()
{
    showLoadFailed();
    // Zero is shown only when nothing is listed. If a later page fails, the rows stay and so does
    // their count.
    if (m_list.count() == 0)
        myAttentionHeaderLabel()->setText(countText(QStringLiteral("0")));
}

// --- rows -------------------------------------------------------------------------------

double KTMyTopicViewController::heightForRowAtIndexPath(kit::TableView*, const kit::IndexPath&)
{
    return KTTopicListCell::rowHeight();
}

kit::TableViewCell* KTMyTopicViewController::cellForRowAtIndexPath(kit::TableView* table,
                                                                   const kit::IndexPath& indexPath)
{
    const QString identifier = QStringLiteral("identifier");
    auto* cell = qobject_cast<KTTopicListCell*>(table->dequeueReusableCell(identifier));
    if (!cell)
        cell = new KTTopicListCell(kit::TableViewCell::StyleDefault, identifier);
    // The table needs a cell back in every case, so a row outside the list only skips the filling.
    if (m_list.contains(indexPath.row))
        cell->setListItem(m_list.rows().at(indexPath.row));
    return cell;
}

void KTMyTopicViewController::didSelectRowAtIndexPath(kit::TableView* table, const kit::IndexPath& indexPath)
{
    // Deselecting comes before the range check, so the highlight goes even when no page opens.
    table->deselectRowAtIndexPath(indexPath, true);
    if (!m_list.contains(indexPath.row))
        return;
    // The topic page gets a callback from reloadWhenChanged(), through which a follow changed
    // there reloads this list.
    pushRowPage(
        KTNavigator::shared().topic(m_list.rows().at(indexPath.row)->topic_id(), reloadWhenChanged()));
}

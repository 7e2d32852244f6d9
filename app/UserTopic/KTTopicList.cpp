/*
 * Feeds one paged list of topics and keeps its count header in step with the answers. The
 * constructor hands the paging core its rules and callbacks; a load then goes through send(), and
 * its outcome comes back to those callbacks. They share m_topicnum, which the end rule fills and
 * the row-change handler puts in the header. The view, table and header label are weak pointers
 * set from outside, so the callbacks check them before use.
 */
#include "UserTopic/KTTopicList.h"

#include "Common/KTAccessNetInfo.h"
#include "Common/KTAlertView.h"
#include "Common/KTHotMessageInterface.h"
#include "Common/KTUtility.h"
#include "Common/KTViewController.h"
#include "kit/core/Log.h"
#include "kit/core/Value.h"
#include "kit/net/HttpClient.h"
#include "kit/ui/Label.h"
#include "kit/ui/TableView.h"
#include "kit/ui/Toast.h"

#include <QJsonObject>

KTTopicList::KTTopicList(Kind kind, QObject* parent) : QObject(parent), m_kind(kind)
{
    // "objlist" is the list itself; the cache keeps the whole answer for its "topicnum".
    m_paging.setListKey(QString());
    m_paging.setCacheKey(cacheKey());
    m_paging.setCachesWholeReply(true);
    m_paging.setEmptyPageKeepsRows(true);
    m_paging.setRefusalEndsList(true);
    m_paging.setSender([this](const auto& request, const auto& answer) { send(request, answer); });
    m_paging.setRecordReader(
        [](const QJsonValue& topic) { return KTTopicListItem::detailModelWithDict(topic); });
    // Besides deciding the end, this rule keeps the answer's count for the header. With a page
    // size of 10, 9 topics received end the list and 10 leave it open for another page.
    m_paging.setEndRule([this](int received, const KTReply& answer) {
        m_topicnum = kit::describe(answer.value(QStringLiteral("topicnum")));
        return received < m_paging.pageSize();
    });
    connect(&m_paging, &KTPagedListCore::rowsChanged, this, [this] {
        // Of the row changes, only those of a first page rewrite the header; rows from later pages
        // leave the count as it is.
        if (m_paging.answeredRequest().isFirstPage())
            setHeaderText(headerText(m_topicnum));
    });
    m_paging.setOnSettled([] { KTViewController::setStatusBarNetworkActivity(false); });
    m_paging.setOnRefused([this](const KTReply& answer) {
        if (!m_view)
            return;
        // Read now and captured, because by the time the notice's callback runs another request
        // may have been answered.
        const bool firstPage = m_paging.answeredRequest().isFirstPage();
        // The list may be destroyed while the notice is still up; the callback then does nothing.
        QPointer<KTTopicList> self(this);
        auto* notice = new KTAlertView(m_view->bounds(), answer.message(), 1);
        notice->show(m_view, [self, firstPage] {
            if (!self)
                return;
            if (!self->isFollowed()) {
                self->setHeaderText(headerText(QStringLiteral("0")));
                return;
            }
            // A refused first page of followed topics: the user follows none of them now.
            if (!firstPage)
                return;
            self->items().clear();
            // The cached answer goes too; otherwise cachedItems() and cachedHeaderText() would
            // still give the old topics and count.
            KTUtility::removeObjectForKey(self->cacheKey());
            if (self->m_table)
                self->m_table->reloadData();
            self->setHeaderText(headerText(QStringLiteral("0")));
        });
    });
    m_paging.setOnFailed([this](const kit::HttpError&) {
        if (m_view)
            kit::Toast::show(m_view, QStringLiteral("网络不太顺畅哦~"));
        if (isFollowed())
            setHeaderText(headerText(QStringLiteral("0")));
    });
}

kit::TableView* KTTopicList::table() const
{
    return m_table;
}

QString KTTopicList::cacheKey() const
{
    return isFollowed() ? QStringLiteral("kRecordMyattentionHistoryInfo")
                        : QStringLiteral("kRecordAllTopicHistoryInfo");
}

QString KTTopicList::headerText(const QString& topicnum)
{
    return QStringLiteral("共") + topicnum + QStringLiteral("个话题");
}

QString KTTopicList::cachedHeaderText() const
{
    const QJsonValue cached = KTUtility::getUserDefaults(cacheKey());
    if (!cached.isObject())
        return headerText(QStringLiteral("0"));
    return headerText(kit::describe(cached.toObject().value(QStringLiteral("topicnum"))));
}

void KTTopicList::setTable(kit::TableView* table)
{
    m_table = table;
    m_paging.attach(table);
}

void KTTopicList::setHeaderLabel(kit::Label* label)
{
    m_header = label;
}

void KTTopicList::setHeaderText(const QString& text)
{
    if (m_header)
        m_header->setText(text);
}

KTTopicListItemPtr KTTopicList::itemAt(qint64 row)
{
    const ItemList& rows = items();
    // items() may first fill the rows from the cache, so the range is checked against that result;
    // a negative or too large row gives nullptr.
    return row >= 0 && row < rows.size() ? rows.at(row) : nullptr;
}

void KTTopicList::send(const KTPagedListCore::Request& request, const KTPagedListCore::Answer& answer)
{
    // Switched off again by the settled callback set in the constructor.
    KTViewController::setStatusBarNetworkActivity(true);
    const QString userid = isFollowed() ? KTAccessNetInfo::shareKTAccessNetInfo().uuid() : QString("");
    KTHotMessageInterface::shareInterface().getRecommendedTopicWithUserid(
        userid, isFollowed() ? QStringLiteral("3") : QStringLiteral("1"), QString(""),
        QString::number(request.page), [answer](const QJsonValue& reply) { answer.reply(reply); },
        [answer](const kit::HttpError& error) {
            KT_LOG(QStringLiteral("getTopicList failed: ") + error.message);
            answer.failed(error);
        },
        this);
}
